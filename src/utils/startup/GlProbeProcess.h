#pragma once

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <atomic>

#include <sys/types.h>

// How long a probe may take before it counts as hung.
constexpr int kGlProbeTimeoutMs = 10000;

// What a probe program answered.
struct GlProbeAnswer
{
    enum Outcome {
        Answered,  // ended normally; renderer may be empty (no OpenGL)
        Failed,    // crashed, hung past its time or ended with an error
        NotRun,    // could not be started (missing program)
        Cancelled, // ended by cancel() before it answered
    };
    Outcome outcome = NotRun;
    QString renderer;
    // The shared objects the probe loaded for its answer.
    QStringList driverFiles;
};

// One run of the OpenGL probe program: a child started with posix_spawn (no
// Qt object is needed, so it may start before the application object) whose
// standard output is read through a pipe. start() and finish() belong to one
// thread; cancel() may come from any other. Destroying it ends the child.
class GlProbeProcess
{
public:
    GlProbeProcess();
    ~GlProbeProcess();

    GlProbeProcess(const GlProbeProcess &) = delete;
    GlProbeProcess &operator=(const GlProbeProcess &) = delete;

    // Starts `program` with VELTRO_GL_PROBE set and this environment but
    // `leftOut`, without waiting; a child still running is ended first. It
    // is ended when it has not answered within timeoutMs of its start.
    void start(const QString &program, int timeoutMs, const QByteArrayList &leftOut = {});
    // Whether start() was called since the last finish().
    bool isStarted() const { return mStarted; }
    // Waits for the answer within the time from start; the child is gone
    // after it.
    GlProbeAnswer finish();
    // Ends the child at once, unheard.
    void stop();
    // From another thread: ends the child at once, before it answers, and
    // any started later; finish() returns Cancelled.
    void cancel();

private:
    void end();

    pid_t mPid = -1;
    int mOutput = -1;
    // Written by cancel() to wake finish() from its wait.
    int mWake[2] = {-1, -1};
    std::atomic<bool> mCancelled{false};
    QDeadlineTimer mDeadline;
    bool mStarted = false;
};
