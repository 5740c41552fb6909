/*
 * Blocks a lane's threads on one shared gate, and counts them as they arrive to know when the lane
 * is full.
 */
#include "HeldPictureLane.h"

#include <QTest>

HeldPictureLane::HeldPictureLane(CPictureLoader::Lane lane)
{
    const int threads = lane == CPictureLoader::Lane::Shared ? CPictureLoader::kThreads
                                                              : CPictureLoader::kTeacherPageThreads;
    const std::shared_future<void> opened = mGate.get_future().share();
    // The jobs share ownership of the count, so one that starts after the constructor's wait has
    // timed out still has a valid counter.
    auto held = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < threads; ++i)
        CPictureLoader::runLater(
            [opened, held] {
                ++*held;
                opened.wait();
            },
            &mContext, [] {}, lane);
    mAllHeld = QTest::qWaitFor([&] { return held->load() == threads; }, 10000);
}

HeldPictureLane::~HeldPictureLane()
{
    release();
}

void HeldPictureLane::release()
{
    // The destructor releases again, and setting a promise twice would throw.
    if (mReleased)
        return;
    mReleased = true;
    mGate.set_value();
}

bool HeldPictureLane::passedThrough(CPictureLoader::Lane lane, int timeoutMs)
{
    QObject context;
    bool answered = false;
    CPictureLoader::runLater([] {}, &context, [&answered] { answered = true; }, lane);
    return QTest::qWaitFor([&] { return answered; }, timeoutMs);
}
