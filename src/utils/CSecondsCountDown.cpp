/*
 * Stores an end time and derives the seconds left from it.
 */
#include "utils/CSecondsCountDown.h"

#include "utils/TimeUtils.h"

void CSecondsCountDown::start(int seconds)
{
    m_total = qMax(0, seconds);
    m_endMillis = currentTimeMillis() + qint64(m_total) * 1000;
}

int CSecondsCountDown::remaining() const
{
    const qint64 left = m_endMillis - currentTimeMillis();
    if (left <= 0)
        return 0;
    // 1500 ms left reads 2, 1499 reads 1.
    return int(qMin<qint64>(m_total, (left + 500) / 1000));
}
