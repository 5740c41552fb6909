/*
 * Times picture decodes by the calling thread's processor clock, so time spent asleep or preempted
 * is left out, and keeps the least.
 */
#include "DecodeCost.h"

#include "utils/pictures/CPictureLoader.h"

#include <algorithm>
#include <limits>

#include <time.h>

namespace {

double threadProcessorMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

double leastDecodeProcessorMs(const QByteArray &picture, QSize shown, int decodes)
{
    const int limitBefore = CPictureLoader::timeLimitMs();
    CPictureLoader::setTimeLimitForTesting(10 * 60 * 1000);
    double least = std::numeric_limits<double>::max();
    for (int i = 0; i < decodes; ++i) {
        const double start = threadProcessorMs();
        const bool decoded = CPictureLoader::decodeBytes(picture, shown).decoded();
        const double spent = threadProcessorMs() - start;
        // A failed decode may stop early and look cheap, so it is not counted; if none succeeds,
        // `least` keeps its starting value and the result is 0.
        if (decoded)
            least = std::min(least, spent);
    }
    CPictureLoader::setTimeLimitForTesting(limitBefore);
    return least == std::numeric_limits<double>::max() ? 0 : least;
}
