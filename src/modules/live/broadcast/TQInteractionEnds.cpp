/*
 * Keeps one end time per schedule and drops outdated ones at the start of both public calls, so no
 * timer is needed and a look-up finds only ends younger than kTailMs.
 */
#include "modules/live/broadcast/TQInteractionEnds.h"

#include "modules/live/exercises/competitiveanswer/TQContestPresses.h"
#include "utils/TimeUtils.h"

void TQInteractionEnds::keep(int scheduleId, qint64 endedAt)
{
    const qint64 now = monotonicMillis();
    forgetPast(now);
    // An end of 0, or one already too old, also erases what an earlier entry of this schedule
    // left.
    if (endedAt > 0 && now - endedAt < TQContestPresses::kTailMs)
        mEnds[scheduleId] = endedAt;
    else
        mEnds.erase(scheduleId);
}

qint64 TQInteractionEnds::lastEndOf(int scheduleId)
{
    forgetPast(monotonicMillis());
    const auto found = mEnds.find(scheduleId);
    return found == mEnds.end() ? 0 : found->second;
}

void TQInteractionEnds::forgetPast(qint64 now)
{
    for (auto it = mEnds.begin(); it != mEnds.end();) {
        if (now - it->second >= TQContestPresses::kTailMs)
            it = mEnds.erase(it);
        else
            ++it;
    }
}
