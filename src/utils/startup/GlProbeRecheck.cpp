/*
 * Asks the OpenGL probe again on a worker thread that uses this object's members, so the object
 * must outlive that thread.
 */
#include "utils/startup/GlProbeRecheck.h"

#include "utils/startup/QuickBackend.h"

GlProbeRecheck::GlProbeRecheck(const QString &program, int timeoutMs)
    : mProgram(program)
    , mTimeoutMs(timeoutMs)
{
}

GlProbeRecheck::~GlProbeRecheck()
{
    // Cancelled first, or wait() could block for the rest of the probe's time.
    mProcess.cancel();
    wait();
}

void GlProbeRecheck::start()
{
    if (mThread || !glProbeAnswerWasKept())
        return;
    mThread.reset(QThread::create([this] {
        probeAndKeep(mProcess, mProgram, mTimeoutMs);
        mDone.store(true, std::memory_order_release);
    }));
    mThread->setObjectName(QStringLiteral("OpenGL probe"));
    mThread->start();
}

void GlProbeRecheck::wait()
{
    if (mThread) {
        mThread->wait();
        (void)mDone.load(std::memory_order_acquire);
    }
}
