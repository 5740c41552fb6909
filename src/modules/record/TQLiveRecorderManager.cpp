#include "modules/record/TQLiveRecorderManager.h"
#include "modules/record/VideoRecordTopic.h"

#include "base/dialog/CDialogManager.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/videoprocess/TQCaptureVideoMainThread.h"
#include "modules/login/LoginManager.h"
#include "modules/record/TQRecordingHandOver.h"
#include "modules/record/TQScreenRecord.h"
#include "utils/log/CLog.h"
#include "utils/storage/FileUtils.h"
#include "utils/TimeUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QTimerEvent>

namespace {

constexpr int kFrameRate = 10;
const char *const kStartFailedToast = "录制启动失败，请检查磁盘空间后重试";
const char *const kWriteFailedToast = "录制文件写入失败，录制已停止，请检查磁盘空间";

} // namespace

TQLiveRecorderManager::TQLiveRecorderManager(QObject *classWindow)
    : m_pClassWindow(classWindow)
    , m_pBoardSource(dynamic_cast<TQCaptureVideoMainThread *>(classWindow))
{
    if (classWindow)
        connect(classWindow, &QObject::destroyed, this, &TQLiveRecorderManager::onWindowDestroyed);
    // A program that ends while recording finishes its files first.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &TQLiveRecorderManager::deleteSegments);
}

TQLiveRecorderManager::~TQLiveRecorderManager()
{
    deleteSegments();
}

void TQLiveRecorderManager::deleteSegments()
{
    mTickTimer.stop();
    // Each file is finished and handed on before the program ends; the
    // uploader takes it at the next sign-in.
    QList<TQScreenRecord *> segments = mFinishing;
    mFinishing.clear();
    if (m_pCurrent)
        segments.append(m_pCurrent);
    m_pCurrent = nullptr;
    for (TQScreenRecord *segment : qAsConst(segments)) {
        const bool wasRecording = segment->isRecording();
        const bool complete = segment->finishNow();
        if (wasRecording)
            TQRecordingHandOver::passOn(segment->fileName(), complete);
        delete segment;
    }
}

void TQLiveRecorderManager::setTiming(int tickMs, int cutTicks)
{
    mTickMs = qMax(1, tickMs);
    mCutTicks = qMax(1, cutTicks);
}

bool TQLiveRecorderManager::isRecording() const
{
    return m_pCurrent && m_pCurrent->isRecording();
}

void TQLiveRecorderManager::startRecord()
{
    if (mWindowGone)
        return;
    if (m_pCurrent && m_pCurrent->isRecording() && !m_pCurrent->isStopping()) {
        // Replacing it would leave it recording with nobody to stop it.
        CLog::printf("%s:TQLiveRecorderManager::startRecord() already recording", VideoRecord::kTopic);
        return;
    }
    if (!startSegment(currentTimeMicros(), nullptr)) {
        mTickTimer.stop();
        notifyState(false);
        CDialogManager::toast(nullptr, QString::fromUtf8(kStartFailedToast), 3000);
        return;
    }
    notifyState(true);
    mTickTimer.start(mTickMs, Qt::PreciseTimer, this);
}

bool TQLiveRecorderManager::startSegment(qint64 startMicros, std::shared_ptr<TQSegmentBaton> baton)
{
    if (!m_pCurrent || m_pCurrent->isRecording()) {
        // A segment still being finished keeps its file; a new one takes over.
        if (m_pCurrent)
            mFinishing.append(m_pCurrent);
        m_pCurrent = new TQScreenRecord();
        connect(m_pCurrent, &TQScreenRecord::onRecordFinish, this, &TQLiveRecorderManager::onRecordFinish);
        connect(m_pCurrent, &TQScreenRecord::onRecordError, this, &TQLiveRecorderManager::onRecordError);
        connect(m_pCurrent, &TQScreenRecord::onStartFailed, this, &TQLiveRecorderManager::onStartFailed);
        CLog::printf("%s:TQLiveRecorderManager::startRecord() current record is null or busy", VideoRecord::kTopic);
    }
    CLog::printf("%s:TQLiveRecorderManager::startRecord()", VideoRecord::kTopic);
    CLog::log(QStringLiteral("this->m_pMainUICapture=%1").arg(quintptr(m_pBoardSource), 0, 16),
              QStringLiteral("TQLiveRecorderManager::startRecord "));

    m_pCurrent->setCaptureSource(m_pBoardSource);
    m_pCurrent->setAudioSource(m_pAudioSource);
    m_pCurrent->setFrameRate(kFrameRate);
    const QString fileName = fileNameAt(startMicros / 1000);
    const bool started = baton ? m_pCurrent->continueRecord(fileName, startMicros, std::move(baton))
                               : m_pCurrent->startRecord(fileName, false, startMicros);
    if (!started)
        CLog::printf("%s:TQLiveRecorderManager::startRecord() cannot record %s", VideoRecord::kTopic,
                     fileName.toUtf8().constData());
    return started;
}

void TQLiveRecorderManager::stopRecord()
{
    if (!isRecording())
        return;
    CLog::printf("%s:TQLiveRecorderManager::stopRecord()", VideoRecord::kTopic);
    m_pCurrent->stopRecord();
    notifyState(false);
    mTickTimer.stop();
}

void TQLiveRecorderManager::onProcessQuit()
{
    CLog::log(QStringLiteral("uninitialize for %1,%2")
                  .arg(quintptr(mFinishing.isEmpty() ? nullptr : mFinishing.last()), 0, 16)
                  .arg(quintptr(m_pCurrent), 0, 16),
              QStringLiteral("TQLiveRecorderManager::onProcessQuit "));
    if (m_pCurrent && m_pCurrent->isRecording() && !m_pCurrent->isStopping())
        stopRecord();
    mTickTimer.stop();
    detachSources();
}

void TQLiveRecorderManager::detachSources()
{
    m_pBoardSource = nullptr;
    m_pAudioSource = nullptr;
    for (TQScreenRecord *segment : qAsConst(mFinishing))
        segment->detachSources();
    if (m_pCurrent)
        m_pCurrent->detachSources();
}

void TQLiveRecorderManager::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != mTickTimer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    ++mRecordCount;
    notifyTime(int(mRecordCount));
    checkCutVideo();
}

void TQLiveRecorderManager::checkCutVideo()
{
    if (mRecordCount == 0 || mRecordCount % mCutTicks != 0 || !m_pCurrent || !m_pCurrent->isRecording()
        || m_pCurrent->isStopping())
        return;
    CLog::printf("%s:TQLiveRecorderManager::checkCutVideo()", VideoRecord::kTopic);
    // Nothing here waits for the encoders: the next segment opens its file,
    // and the cut one closes its own, on their threads.
    // The running segment takes nothing from the queues after the cut; what
    // they hold from then on, and what the board and the engine go on
    // capturing, is the next segment's.
    // The cut is taken by the running segment itself, so that nothing it
    // already took was captured after it.
    std::shared_ptr<TQSegmentBaton> baton = m_pCurrent->handOver();
    if (!startSegment(m_pCurrent->cutMicros(), std::move(baton))) {
        // The cut segment is finished all the same; nothing records now.
        mTickTimer.stop();
        notifyState(false);
        CDialogManager::toast(nullptr, QString::fromUtf8(kStartFailedToast), 3000);
        return;
    }
    notifyState(true);
}

QString TQLiveRecorderManager::fileNameAt(qint64 startMillis) const
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    return QStringLiteral("%1/%2_%3_%4_%5.mp4")
        .arg(FileUtils::getRecordingDir(), LoginManager::getUserID(),
             course ? QString::fromStdString(course->course_id) : QString(),
             course ? QString::fromStdString(course->course_schedule_id) : QString(),
             QString::number(startMillis));
}

void TQLiveRecorderManager::onRecordFinish(TQScreenRecord *sender, QString fileName)
{
    CLog::printf("%s:TQLiveRecorderManager::onRecordFinish() fileName=%s", VideoRecord::kTopic, fileName.toUtf8().constData());
    // Checked and copied on a worker; the uploader looks for work after it.
    TQRecordingHandOver::instance()->handOver(fileName, sender && sender->fileComplete());
    if (sender && sender != m_pCurrent && mFinishing.removeAll(sender) > 0)
        sender->deleteLater();
    deleteWhenDone();
}

void TQLiveRecorderManager::onStartFailed(TQScreenRecord *sender)
{
    CLog::printf("%s:TQLiveRecorderManager::onStartFailed() %s", VideoRecord::kTopic, sender->fileName().toUtf8().constData());
    if (sender == m_pCurrent) {
        // The segment cut before it is finished all the same; nothing
        // records now.
        mTickTimer.stop();
        notifyState(false);
        CDialogManager::toast(nullptr, QString::fromUtf8(kStartFailedToast), 3000);
    } else if (mFinishing.removeAll(sender) > 0) {
        sender->deleteLater();
    }
    deleteWhenDone();
}

void TQLiveRecorderManager::onRecordError(TQScreenRecord *sender)
{
    if (sender != m_pCurrent || !isRecording())
        return;
    CLog::printf("%s:TQLiveRecorderManager::onRecordError() %s", VideoRecord::kTopic, sender->fileName().toUtf8().constData());
    // The disk takes nothing more: recording on, or cutting new segments,
    // would only lose more.
    stopRecord();
    CDialogManager::toast(nullptr, QString::fromUtf8(kWriteFailedToast), 3000);
}

void TQLiveRecorderManager::notifyState(bool recording)
{
    raiseOnWindow("recordVideoRecordState_signal(bool)", Q_ARG(bool, recording));
}

void TQLiveRecorderManager::notifyTime(int seconds)
{
    raiseOnWindow("recordVideoTimeUpdate_signal(int)", Q_ARG(int, seconds));
}

void TQLiveRecorderManager::raiseOnWindow(const char *signal, QGenericArgument argument)
{
    QObject *window = m_pClassWindow;
    if (!window)
        return;
    // The window's own signals, found by name: the recorder sits below the
    // class and does not include it.
    const QMetaObject *meta = window->metaObject();
    const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(signal).constData());
    if (index >= 0)
        meta->method(index).invoke(window, Qt::DirectConnection, argument);
}

void TQLiveRecorderManager::onWindowDestroyed()
{
    // The window should have stopped and detached the recording
    // (onProcessQuit); whatever it left goes on without its queues.
    mWindowGone = true;
    // Before the stop, which would otherwise stop the gone window's queue.
    detachSources();
    if (m_pCurrent && m_pCurrent->isRecording() && !m_pCurrent->isStopping())
        m_pCurrent->stopRecord();
    mTickTimer.stop();
    deleteWhenDone();
}

void TQLiveRecorderManager::deleteWhenDone()
{
    if (mWindowGone && !isRecording() && mFinishing.isEmpty())
        deleteLater();
}
