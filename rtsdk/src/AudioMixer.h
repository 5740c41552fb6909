#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace rtsdk {

/** The audio mixing of one engine: a file mixed into the published audio.
 *  The file is opened and its length read with FFmpeg on the mixer's own
 *  thread, as the real SDKs open it off the caller's thread; from then on
 *  the mixing position runs with the clock until the file's end. Every
 *  change of state is told through the report function (state, reason),
 *  called on the mixer's thread or the caller's, never with a lock held. */
class AudioMixer
{
public:
    // Mixing states and reasons as the real SDKs report them.
    static const int kStatePlaying = 710;
    static const int kStatePaused = 711;
    static const int kStateStopped = 713;
    static const int kStateFailed = 714;
    static const int kReasonNone = 0;
    static const int kReasonCannotOpen = 701;
    static const int kReasonAllLoopsCompleted = 723;
    static const int kReasonStoppedByUser = 724;
    static const int kErrInvalid = -2;
    static const int kErrNotMixing = -3;

    using Report = std::function<void(int state, int reason)>;

    explicit AudioMixer(Report report);
    /** Stops the thread; no report comes afterwards. */
    ~AudioMixer();
    AudioMixer(const AudioMixer &) = delete;
    AudioMixer &operator=(const AudioMixer &) = delete;

    /** 0 for a file that can be read (it is opened afterwards: a file
     *  FFmpeg cannot read is reported as failed), -2 otherwise. A mixing
     *  under way is replaced without a report. */
    int start(const std::string &path);
    /** Each -3 when nothing mixes. */
    int pause();
    int resume();
    int stop();
    int setPosition(int ms);
    /** 0 when nothing mixes or the file is still being opened. */
    int position();
    int duration();
    /** Ends the thread and every report (the engine's release). */
    void shutDown();

    /** The length in ms of the audio of a file, -1 when FFmpeg cannot read
     *  it or it holds no audio. */
    static long long probeDurationMs(const std::string &path);

private:
    enum class State { Idle, Opening, Playing, Paused };
    using Clock = std::chrono::steady_clock;

    void loop();
    /** Pause (to Paused) or resume (to Playing), with its report. */
    int switchTo(State to);
    /** The position now; mMutex held. */
    long long positionLocked(Clock::time_point now) const;
    void ensureThread();
    void tell(int state, int reason);

    Report mReport;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::thread mThread;
    bool mShutDown = false;
    State mState = State::Idle;
    std::string mPath;
    unsigned long long mGeneration = 0;
    long long mDurationMs = 0;
    // Playing: the position at mSince; paused or opening: the position.
    long long mPositionMs = 0;
    Clock::time_point mSince;
    // Serialises reports, so that they leave in the order of the changes.
    std::mutex mReportMutex;
};

} // namespace rtsdk
