/*
 * Makes the window and hands `ends` straight to its constructor; starting it is the caller's step.
 */
#include "modules/live/broadcast/LiveWindowFactory.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"

TQLiveBroadCastActivity *LiveWindowFactory::create(int courseID, int courseScheduleID, TQInteractionEnds *ends)
{
    return new TQLiveBroadCastActivity(courseID, courseScheduleID, ends);
}
