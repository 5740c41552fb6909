#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"

TQOnsiteHomeworkLayout::TQOnsiteHomeworkLayout(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context)
    : TQLiveClassAccess(methodService, context)
{
}

void TQOnsiteHomeworkLayout::onTimerTick(int tick)
{
    Q_UNUSED(tick)
}
