/*
 * Passes the animation player's callbacks on to the live window: a new height goes to its draw
 * layout, while a time change and a pause both make the window compose the play status afresh and
 * send it.
 */
#include "modules/live/broadcast/TQBroadCastPPTPlayerInterface.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/draws/TQDrawLayout.h"

TQBroadCastPPTPlayerInterface::TQBroadCastPPTPlayerInterface(TQBroadCastMethodService *methodService,
                                                             TQLiveBroadCastContext *context)
    : TQLiveClassAccess(methodService, context)
{
}

void TQBroadCastPPTPlayerInterface::pptPlayerSizeChanged(int width, int height)
{
    Q_UNUSED(width)
    TQLiveBroadCastActivity *window = activity();
    // The window or its draw layout may be absent; the height is then dropped here and not kept
    // for later.
    if (window && window->getDrawLayout())
        window->getDrawLayout()->setPPTAnimationVisibleHeight(height);
}

void TQBroadCastPPTPlayerInterface::pptPlayerTimeChanged(int msPosition, int nextStopTime)
{
    Q_UNUSED(msPosition)
    Q_UNUSED(nextStopTime)
    if (TQLiveBroadCastActivity *window = activity())
        window->composePPTPlayStatusAndSend();
}

void TQBroadCastPPTPlayerInterface::pptPlayerPaused(int msPosition)
{
    Q_UNUSED(msPosition)
    if (TQLiveBroadCastActivity *window = activity())
        window->composePPTPlayStatusAndSend();
}
