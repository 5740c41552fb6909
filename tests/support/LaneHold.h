#pragma once

#include "utils/network/CNetworkThread.h"

#include <future>

// Holds a network lane's thread (a call that waits there) from its making
// until release() or its end, as a busy machine or a slow disk holds it:
// what the lane's replies do meanwhile waits.
class LaneHold
{
public:
    explicit LaneHold(CNetworkThread::Lane lane)
    {
        std::shared_future<void> released = m_release.get_future().share();
        CNetworkThread::lane(lane).post([released] { released.wait(); });
    }
    ~LaneHold() { release(); }
    void release()
    {
        if (!m_released)
            m_release.set_value();
        m_released = true;
    }
    LaneHold(const LaneHold &) = delete;
    LaneHold &operator=(const LaneHold &) = delete;

private:
    std::promise<void> m_release;
    bool m_released = false;
};
