#include "modules/record/TQLiveRecorderManager.h"

#include "modules/live/videoprocess/TQCaptureVideoMainThread.h"
#include "utils/CLog.h"

#include <QTimerEvent>

TQLiveRecorderManager::TQLiveRecorderManager(QObject *classWindow)
    : m_pClassWindow(classWindow)
{
    // Nothing is recorded yet, so nothing waits to be finished when the
    // window goes.
    if (classWindow)
        connect(classWindow, &QObject::destroyed, this, &QObject::deleteLater);
}

TQCaptureVideoMainThread *TQLiveRecorderManager::boardSource() const
{
    return dynamic_cast<TQCaptureVideoMainThread *>(m_pClassWindow.data());
}

void TQLiveRecorderManager::startRecord()
{
    CLog::printf("%s:TQLiveRecorderManager::startRecord()", "[VideoRecord]");
    mRecording = true;
    if (TQCaptureVideoMainThread *source = boardSource()) {
        source->setCaptureFrameRate(10);
        source->startCapture();
    }
    notifyState(true);
    mTickTimer.start(1000, Qt::PreciseTimer, this);
}

void TQLiveRecorderManager::stopRecord()
{
    if (!mRecording)
        return;
    CLog::printf("%s:TQLiveRecorderManager::stopRecord()", "[VideoRecord]");
    mRecording = false;
    if (TQCaptureVideoMainThread *source = boardSource())
        source->stopCapture();
    notifyState(false);
    mTickTimer.stop();
}

void TQLiveRecorderManager::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != mTickTimer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    ++mRecordCount;
    // The window is reached by name: the recorder sits below the class.
    if (m_pClassWindow)
        QMetaObject::invokeMethod(m_pClassWindow, "notifyRecordVideoTimeUpdate", Qt::DirectConnection,
                                  Q_ARG(int, int(mRecordCount)));
}

void TQLiveRecorderManager::notifyState(bool recording)
{
    if (m_pClassWindow)
        QMetaObject::invokeMethod(m_pClassWindow, "notifyRecordVideoRecordState", Qt::DirectConnection,
                                  Q_ARG(bool, recording));
}
