#pragma once

#include <QtGlobal>

// The pace of a merged log line that counts what a sender from outside
// caused ("37 reports ... dropped"): it is due at once the first time, then
// no more than once an interval, so a flood costs the log one line a minute.
// A clock that went back makes it due again rather than silent. Not locked:
// its owner's lock or thread keeps it.
class LogPace
{
public:
    static constexpr qint64 kMinuteMs = 60000;

    explicit LogPace(qint64 intervalMs = kMinuteMs) : m_intervalMs(intervalMs) {}

    // Whether the line is due at `nowMs` (the owner's clock); when it is, it
    // counts as written.
    bool due(qint64 nowMs);
    // due() on a monotonic clock.
    bool due();

private:
    qint64 m_intervalMs;
    qint64 m_writtenAtMs = 0;
    bool m_written = false;
};
