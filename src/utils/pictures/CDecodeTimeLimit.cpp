#include "utils/pictures/CDecodeTimeLimit.h"

#include <algorithm>
#include <limits>

#include <pthread.h>

namespace {

qint64 clockNanoseconds(clockid_t clock)
{
    timespec now{};
    if (clock_gettime(clock, &now) != 0)
        return -1;
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

CDecodeTimeLimit CDecodeTimeLimit::startOnThisThread(int processorMs, int wallMs)
{
    CDecodeTimeLimit limit;
    limit.mLimited = true;
    // The thread's own clock by its id, which other threads can read too.
    if (pthread_getcpuclockid(pthread_self(), &limit.mThreadClock) != 0)
        limit.mThreadClock = CLOCK_THREAD_CPUTIME_ID;
    limit.mProcessorStartNs = clockNanoseconds(limit.mThreadClock);
    limit.mWallStartNs = clockNanoseconds(CLOCK_MONOTONIC);
    limit.mProcessorLimitNs = qint64(processorMs) * 1000000;
    limit.mWallLimitNs = qint64(wallMs) * 1000000;
    return limit;
}

qint64 CDecodeTimeLimit::processorMs() const
{
    const qint64 now = clockNanoseconds(mThreadClock);
    return now < 0 ? 0 : (now - mProcessorStartNs) / 1000000;
}

qint64 CDecodeTimeLimit::msLeft() const
{
    if (!mLimited)
        return std::numeric_limits<int>::max();
    const qint64 wallLeft = mWallLimitNs - (clockNanoseconds(CLOCK_MONOTONIC) - mWallStartNs);
    const qint64 processor = clockNanoseconds(mThreadClock);
    // A clock that cannot be read leaves the backstop alone to count.
    const qint64 processorLeft = processor < 0 ? wallLeft : mProcessorLimitNs - (processor - mProcessorStartNs);
    const qint64 left = std::min(wallLeft, processorLeft);
    // Rounded up: what is left of a millisecond is not yet expiry.
    return left <= 0 ? 0 : (left + 999999) / 1000000;
}
