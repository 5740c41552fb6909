#pragma once

#include <QTimer>

#include <functional>

// The wait of a view whose picture the loader refused for no room at the
// moment (or put off at a busy moment): a look every kCheckMs, and one call
// of `retry` once the loader holds less than it did when the wait began (or
// at the next look). Lives on the thread of the view that owns it.
class CPictureRoomWait
{
public:
    static constexpr int kCheckMs = 250;

    explicit CPictureRoomWait(std::function<void()> retry);

    // Calls back once the loader holds less than it does now.
    void untilRoomFrees();
    // Calls back at the next look, whatever the loader holds.
    void untilNextLook();
    void stop() { m_check.stop(); }
    bool isWaiting() const { return m_check.isActive(); }

private:
    void look();

    std::function<void()> m_retry;
    qint64 m_heldAtStart = 0;
    bool m_nextLook = false;
    QTimer m_check;
};
