/*
 * Simulates mixing one audio file by keeping a position against the clock; no sound is decoded.
 * Callers change the state under mMutex and wake the thread in loop(), which probes a newly
 * started file, sleeps until its end and then returns to Idle. A change that is reported also
 * holds mReportMutex from before the change until the report has gone out. Where both mutexes are
 * needed, mReportMutex comes first; the opposite order could deadlock.
 */
#include "AudioMixer.h"

#include <algorithm>
#include <cstdio>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

namespace rtsdk {

AudioMixer::AudioMixer(Report report)
    : mReport(std::move(report))
{
}

AudioMixer::~AudioMixer()
{
    shutDown();
}

// Prefers the audio stream's own length and falls back to the container's. A stream of 441000
// ticks at 1/44100 s gives 10000 ms. With audio but no known length the result is 0, not -1, so
// such a file starts playing and completes at once.
long long AudioMixer::probeDurationMs(const std::string &path)
{
    AVFormatContext *format = nullptr;
    // FFmpeg allocates the context and frees it itself when opening fails, so this early return
    // has nothing to close.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return -1;
    long long ms = -1;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index >= 0) {
            const AVStream *stream = format->streams[index];
            if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
                ms = av_rescale_q(stream->duration, stream->time_base, AVRational { 1, 1000 });
            else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
                ms = av_rescale(format->duration, 1000, AV_TIME_BASE);
            else
                ms = 0;
        }
    }
    avformat_close_input(&format);
    return ms;
}

// Called with mMutex held: a new thread blocks on its first lock until start() is done. The thread
// then serves later files too.
void AudioMixer::ensureThread()
{
    if (!mThread.joinable())
        mThread = std::thread([this] { loop(); });
}

void AudioMixer::tell(int state, int reason)
{
    if (mReport)
        mReport(state, reason);
}

int AudioMixer::start(const std::string &path)
{
    // A missing or unreadable file is refused at once, as the real SDK
    // refuses it; what FFmpeg makes of a readable one comes later.
    if (path.empty())
        return kErrInvalid;
    if (FILE *f = std::fopen(path.c_str(), "rb"))
        std::fclose(f);
    else
        return kErrInvalid;
    // Waits for a report already going out, so no report of the replaced mixing can follow this
    // call's return.
    std::lock_guard<std::mutex> order(mReportMutex);
    std::lock_guard<std::mutex> lock(mMutex);
    if (mShutDown)
        return kErrInvalid;
    mState = State::Opening;
    mPath = path;
    // Lets loop() tell this file from one it is still probing; both would be in the Opening state,
    // so the state alone is not enough.
    ++mGeneration;
    mDurationMs = 0;
    mPositionMs = 0;
    ensureThread();
    mWake.notify_all();
    return 0;
}

int AudioMixer::pause()
{
    return switchTo(State::Paused);
}

int AudioMixer::resume()
{
    return switchTo(State::Playing);
}

int AudioMixer::switchTo(State to)
{
    std::lock_guard<std::mutex> order(mReportMutex);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mState == State::Idle)
            return kErrNotMixing;
        // Pausing what does not play, or resuming what is not paused (a
        // file still being opened included), changes nothing.
        if (mState != (to == State::Paused ? State::Playing : State::Paused))
            return 0;
        const auto now = Clock::now();
        // Must run before mState changes, since positionLocked() adds elapsed time only while
        // Playing. Playing from 2000 for 1500 ms stores 3500; resuming resets only mSince and
        // counts on from 3500.
        if (to == State::Paused)
            mPositionMs = positionLocked(now);
        else
            mSince = now;
        mState = to;
        mWake.notify_all();
    }
    // mMutex is free by now, so the report function can call position(), duration() or
    // setPosition(), which take that mutex alone.
    tell(to == State::Paused ? kStatePaused : kStatePlaying, kReasonNone);
    return 0;
}

int AudioMixer::stop()
{
    std::lock_guard<std::mutex> order(mReportMutex);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mState == State::Idle)
            return kErrNotMixing;
        mState = State::Idle;
        // Makes a probe still under way worthless: loop() sees the changed number and drops its
        // result.
        ++mGeneration;
        mPositionMs = 0;
        mDurationMs = 0;
        mWake.notify_all();
    }
    tell(kStateStopped, kReasonStoppedByUser);
    return 0;
}

int AudioMixer::setPosition(int ms)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mState == State::Idle)
        return kErrNotMixing;
    long long to = ms < 0 ? 0 : ms;
    // While opening, the length is still unknown, so the wish is kept as it is and loop() cuts it
    // later: 90000 asked for a 60000 ms file becomes 60000.
    if (mState != State::Opening && to > mDurationMs)
        to = mDurationMs;
    mPositionMs = to;
    mSince = Clock::now();
    mWake.notify_all();
    return 0;
}

int AudioMixer::position()
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mState == State::Idle || mState == State::Opening)
        return 0;
    return int(positionLocked(Clock::now()));
}

int AudioMixer::duration()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mState == State::Playing || mState == State::Paused ? int(mDurationMs) : 0;
}

long long AudioMixer::positionLocked(Clock::time_point now) const
{
    if (mState != State::Playing)
        return mPositionMs;
    // With 5000 stored at mSince and 1200 ms gone by, the position is 6200, capped at the file's
    // length.
    const long long ran = std::chrono::duration_cast<std::chrono::milliseconds>(now - mSince).count();
    return std::min(mDurationMs, mPositionMs + ran);
}

void AudioMixer::shutDown()
{
    {
        std::lock_guard<std::mutex> order(mReportMutex);
        std::lock_guard<std::mutex> lock(mMutex);
        mShutDown = true;
        mState = State::Idle;
        ++mGeneration;
        mWake.notify_all();
    }
    // Both locks are released before the join, because loop() may need either one to reach its
    // mShutDown test. The thread is not joinable if no file was ever started or an earlier call
    // joined it.
    if (mThread.joinable() && std::this_thread::get_id() != mThread.get_id())
        mThread.join();
}

void AudioMixer::loop()
{
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mShutDown) {
        if (mState == State::Opening) {
            const std::string path = mPath;
            const unsigned long long generation = mGeneration;
            // Probing reads the file and can be slow; unlocked, it does not hold up callers asking
            // for the position or stopping.
            lock.unlock();
            const long long duration = probeDurationMs(path);
            std::lock_guard<std::mutex> order(mReportMutex);
            lock.lock();
            // Stopped, replaced or shut down while the file was opened.
            if (mShutDown || generation != mGeneration || mState != State::Opening)
                continue;
            if (duration < 0) {
                mState = State::Idle;
                lock.unlock();
                tell(kStateFailed, kReasonCannotOpen);
            } else {
                mDurationMs = duration;
                if (mPositionMs > duration)
                    mPositionMs = duration;
                mSince = Clock::now();
                mState = State::Playing;
                lock.unlock();
                tell(kStatePlaying, kReasonNone);
            }
            lock.lock();
            continue;
        }
        // Idle and Paused have no deadline, so the thread sleeps until a caller notifies it; a
        // spurious wake just repeats the tests.
        if (mState != State::Playing) {
            mWake.wait(lock);
            continue;
        }
        const auto now = Clock::now();
        const long long left = mDurationMs - positionLocked(now);
        if (left > 0) {
            mWake.wait_for(lock, std::chrono::milliseconds(left));
            continue;
        }
        // The file's end: the one loop asked for is complete.
        const unsigned long long generation = mGeneration;
        // mMutex is given up to take mReportMutex first, which leaves a gap where a caller can
        // step in. A seek back changes neither state nor generation, so the remaining time is
        // measured again as well.
        lock.unlock();
        std::lock_guard<std::mutex> order(mReportMutex);
        lock.lock();
        if (mShutDown || generation != mGeneration || mState != State::Playing
            || mDurationMs - positionLocked(Clock::now()) > 0)
            continue;
        mState = State::Idle;
        mPositionMs = 0;
        mDurationMs = 0;
        ++mGeneration;
        lock.unlock();
        tell(kStateStopped, kReasonAllLoopsCompleted);
        lock.lock();
    }
}

} // namespace rtsdk
