#pragma once

#include "utils/pictures/CPictureLoader.h"

#include <QObject>

#include <atomic>
#include <future>
#include <memory>

// Holds every thread of one lane of the picture loader with work that waits
// until release() or the holder's end: what is queued on that lane meanwhile
// waits, what is queued on another does not. Made on the GUI thread; the
// constructor returns once every thread is held, or after a wait of 10 s
// (held() says which).
class HeldPictureLane
{
public:
    explicit HeldPictureLane(CPictureLoader::Lane lane = CPictureLoader::Lane::Shared);
    ~HeldPictureLane();
    HeldPictureLane(const HeldPictureLane &) = delete;
    HeldPictureLane &operator=(const HeldPictureLane &) = delete;

    bool held() const { return mAllHeld; }
    void release();

    // Waits until everything queued on `lane` before the call has run and been
    // answered on this thread; false after `timeoutMs` without it.
    static bool passedThrough(CPictureLoader::Lane lane, int timeoutMs = 10000);

private:
    QObject mContext;
    std::promise<void> mGate;
    bool mReleased = false;
    bool mAllHeld = false;
};
