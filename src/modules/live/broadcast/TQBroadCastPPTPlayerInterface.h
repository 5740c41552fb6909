#pragma once

#include "modules/live/broadcast/TQLiveClassAccess.h"
#include "modules/live/pptplayer/TQPPTPlayerInterface.h"

// The class's answer to the PPT animation player: the board keeps the
// player's height free, and the students hear where the animation stands.
class TQBroadCastPPTPlayerInterface : public TQPPTPlayerInterface, public TQLiveClassAccess
{
public:
    TQBroadCastPPTPlayerInterface(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);

    // Only the height matters to the board.
    void pptPlayerSizeChanged(int width, int height) override;
    // Both send the player's own state; the arguments are not read.
    void pptPlayerTimeChanged(int msPosition, int nextStopTime) override;
    void pptPlayerPaused(int msPosition) override;
};
