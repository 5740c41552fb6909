#pragma once

#include "utils/startup/GlProbeProcess.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

// After the first frame of a start that used a kept OpenGL answer: asks the
// probe again on a thread of its own, so that a changed answer is used from
// the next start. Destroying it ends a probe still running and waits for
// the thread.
class GlProbeRecheck
{
public:
    // `program` and `timeoutMs` as for startGlProbe.
    explicit GlProbeRecheck(const QString &program = QString(), int timeoutMs = kGlProbeTimeoutMs);
    ~GlProbeRecheck();

    GlProbeRecheck(const GlProbeRecheck &) = delete;
    GlProbeRecheck &operator=(const GlProbeRecheck &) = delete;

    // Starts the probe when this start used a kept answer; returns at once.
    // Once: later calls do nothing.
    void start();
    // Blocks until the probe has answered and its answer is kept.
    void wait();

private:
    const QString mProgram;
    const int mTimeoutMs;
    GlProbeProcess mProcess;
    std::unique_ptr<QThread> mThread;
    // The thread's last store: QThread::wait joins inside QtCore, unseen by
    // ThreadSanitizer; reading this back after it shows the join.
    std::atomic<bool> mDone{false};
};
