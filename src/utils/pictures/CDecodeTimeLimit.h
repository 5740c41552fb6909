#pragma once

#include <QtGlobal>

#include <ctime>

// The time one decode may take, counted on the thread that decodes it: its
// own processor time up to a limit, so that a machine busy with other work
// never makes an honest picture late, and the wall clock as a backstop far
// beyond that, so that a decode starved of the processor still ends. Started
// on the decoding thread; the one waiting for the decode may read it from
// another thread while the decoding thread is still in it (its clock goes
// with the thread).
class CDecodeTimeLimit
{
public:
    // No limit: never expires.
    CDecodeTimeLimit() = default;
    // From now, on the calling thread.
    static CDecodeTimeLimit startOnThisThread(int processorMs, int wallMs);

    bool limited() const { return mLimited; }
    bool hasExpired() const { return msLeft() <= 0; }
    // At least this long in wall time before it may expire: the processor
    // time left (a thread's clock runs no faster than the wall's) or the
    // backstop's, whichever is less; 0 once expired. Large when unlimited.
    qint64 msLeft() const;
    // The decoding thread's processor time since the start.
    qint64 processorMs() const;

private:
    bool mLimited = false;
    clockid_t mThreadClock = CLOCK_THREAD_CPUTIME_ID;
    qint64 mProcessorStartNs = 0;
    qint64 mWallStartNs = 0;
    qint64 mProcessorLimitNs = 0;
    qint64 mWallLimitNs = 0;
};
