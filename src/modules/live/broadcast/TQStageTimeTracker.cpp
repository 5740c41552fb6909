/*
 * Collects time reports per user, converts them from milliseconds to seconds and passes them to
 * that user's record, which does the merging. The other adding and closing calls all end in
 * addSpan, so records are created there alone.
 */
#include "modules/live/broadcast/TQStageTimeTracker.h"

#include "utils/log/CLog.h"

#include <climits>

namespace {

// Milliseconds to whole seconds toward zero; -1 stays -1, and a value beyond
// the int range (received times are untrusted) is kept within it.
int toSecs(qint64 ms)
{
    // Dividing would turn -1 into 0, which for the class span means "up to now".
    if (ms == -1)
        return -1;
    // 1999 ms becomes 1 s.
    return int(qBound<qint64>(INT_MIN, ms / 1000, INT_MAX));
}

} // namespace

void TQStageTimeTracker::addSpan(int userId, int type, qint64 startMs, qint64 endMs)
{
    CLog::printf("userId=%d,type=%d startTime=%lld endTime=%lld", userId, type, static_cast<long long>(startMs),
                 static_cast<long long>(endMs));
    // Tested before the map is touched, so an empty report creates no record.
    if (startMs == -1 && endMs == -1)
        return;
    std::unique_ptr<TQStageTimeRecord> &slot = records[userId];
    if (!slot)
        slot.reset(new TQStageTimeRecord(userId));
    slot->addSpan(type, toSecs(startMs), toSecs(endMs));
}

void TQStageTimeTracker::addSpanForUsers(const QList<int> &userIds, int type, qint64 startMs, qint64 endMs)
{
    for (int userId : userIds)
        addSpan(userId, type, startMs, endMs);
}

void TQStageTimeTracker::closeOpenSpan(int userId, int type, qint64 endMs)
{
    const TQStageTimeRecord *found = record(userId);
    if (!found)
        return;
    // find, unlike operator[], adds no empty list for a type never reported.
    const auto spans = found->spans.find(type);
    if (spans == found->spans.end() || spans->second.isEmpty() || spans->second.last().end != -1)
        return;
    // A start of -1 makes this an end report for the last span.
    addSpan(userId, type, -1, endMs);
}

TQStageTimeRecord *TQStageTimeTracker::record(int userId) const
{
    const auto found = records.find(userId);
    return found == records.end() ? nullptr : found->second.get();
}
