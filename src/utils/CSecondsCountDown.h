#pragma once

#include <QtGlobal>

// The seconds left of a count-down, read from the product's clock
// (currentTimeMillis) rather than counted in timer ticks: a busy thread or a
// late tick never makes a count-down run slow, and the time shown is the
// time left. Its one-second timer only asks when to look again; while the
// clock stands still (a test's settable clock), nothing changes.
class CSecondsCountDown
{
public:
    // Counts `seconds` down from now.
    void start(int seconds);
    // Seconds left, to the nearest second (a tick a little early or late
    // reads the second it was meant for), from the start value down to 0.
    int remaining() const;
    int total() const { return m_total; }

private:
    qint64 m_endMillis = 0;
    int m_total = 0;
};
