#pragma once

#include <condition_variable>
#include <mutex>

// The end of a QThread's run, told through a lock of our own: QThread::wait
// joins inside Qt, where ThreadSanitizer cannot see that everything the
// thread did happened before the wait returned. A thread marks its end as
// the last thing it does; the owner waits for the mark before it reads the
// thread's results or deletes what the thread used.
class TQThreadEnd
{
public:
    // Before the thread starts.
    void reset()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEnded = false;
    }
    // The thread's last step.
    void mark()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEnded = true;
        mWake.notify_all();
    }
    // Returns at once when the thread never started.
    void wait()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mWake.wait(lock, [this] { return mEnded; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mEnded = true;
};
