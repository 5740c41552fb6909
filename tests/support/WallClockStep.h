#pragma once

#include "utils/TimeUtils.h"

// Puts the product's wall clock right (or wrong) by a step for the lifetime
// of the object, as a teacher's computer does when it syncs its time: every
// wall-clock reading moves by the step, the clock that never steps does not.
// Steps add up; the wall clock reads true again when the object goes.
class WallClockStep
{
public:
    WallClockStep() = default;
    explicit WallClockStep(qint64 millis) { step(millis); }
    ~WallClockStep() { setTestWallClockStepMillis(0); }
    WallClockStep(const WallClockStep &) = delete;
    WallClockStep &operator=(const WallClockStep &) = delete;

    void step(qint64 millis)
    {
        m_total += millis;
        setTestWallClockStepMillis(m_total);
    }
    qint64 total() const { return m_total; }

private:
    qint64 m_total = 0;
};
