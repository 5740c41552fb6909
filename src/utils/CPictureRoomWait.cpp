/*
 * Polls the loader's byte count on a timer and calls the retry once it drops below the starting
 * count.
 */
#include "utils/CPictureRoomWait.h"

#include "utils/CPictureLoader.h"

#include <utility>

CPictureRoomWait::CPictureRoomWait(std::function<void()> retry)
    : m_retry(std::move(retry))
{
    m_check.setInterval(kCheckMs);
    QObject::connect(&m_check, &QTimer::timeout, [this] { look(); });
}

void CPictureRoomWait::untilRoomFrees()
{
    m_heldAtStart = CPictureLoader::heldBytes();
    m_nextLook = false;
    m_check.start();
}

void CPictureRoomWait::untilNextLook()
{
    m_nextLook = true;
    m_check.start();
}

void CPictureRoomWait::look()
{
    if (!m_nextLook && CPictureLoader::heldBytes() >= m_heldAtStart)
        return;
    // Stopped first, so that a retry which begins another wait keeps its timer running.
    m_check.stop();
    m_retry();
}
