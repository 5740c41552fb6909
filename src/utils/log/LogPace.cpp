/*
 * Spaces out a log line by the time of its last granted call.
 */
#include "utils/log/LogPace.h"

#include <chrono>

bool LogPace::due(qint64 nowMs)
{
    // Refusals keep the old stamp, so constant calls cannot postpone the next line.
    if (m_written && nowMs >= m_writtenAtMs && nowMs - m_writtenAtMs < m_intervalMs)
        return false;
    m_written = true;
    m_writtenAtMs = nowMs;
    return true;
}

bool LogPace::due()
{
    using namespace std::chrono;
    return due(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
