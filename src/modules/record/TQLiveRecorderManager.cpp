#include "modules/record/TQLiveRecorderManager.h"
#include "modules/record/VideoRecordTopic.h"

#include "base/dialog/CDialogManager.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/videoprocess/TQCaptureVideoMainThread.h"
#include "modules/login/LoginManager.h"
#include "modules/record/TQScreenRecord.h"
#include "modules/record/TQVideoUploder.h"
#include "utils/CLog.h"
#include "utils/FileUtils.h"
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
    qDeleteAll(mFinishing);
    mFinishing.clear();
    delete m_pCurrent;
    m_pCurrent = nullptr;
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
    if (!m_pCurrent || m_pCurrent->isRecording()) {
        // A segment still being finished keeps its file; a new one takes over.
        if (m_pCurrent)
            mFinishing.append(m_pCurrent);
        m_pCurrent = new TQScreenRecord();
        connect(m_pCurrent, &TQScreenRecord::onRecordFinish, this, &TQLiveRecorderManager::onRecordFinish);
        connect(m_pCurrent, &TQScreenRecord::onRecordError, this, &TQLiveRecorderManager::onRecordError);
        CLog::printf("%s:TQLiveRecorderManager::startRecord() current record is null or busy", VideoRecord::kTopic);
    }
    CLog::printf("%s:TQLiveRecorderManager::startRecord()", VideoRecord::kTopic);
    CLog::log(QStringLiteral("this->m_pMainUICapture=%1").arg(quintptr(m_pBoardSource), 0, 16),
              QStringLiteral("TQLiveRecorderManager::startRecord "));

    m_pCurrent->setCaptureSource(m_pBoardSource);
    m_pCurrent->setAudioSource(m_pAudioSource);
    m_pCurrent->setFrameRate(kFrameRate);
    const QString fileName = nextFileName();
    if (!m_pCurrent->startRecord(fileName, false)) {
        CLog::printf("%s:TQLiveRecorderManager::startRecord() cannot record %s", VideoRecord::kTopic,
                     fileName.toUtf8().constData());
        mTickTimer.stop();
        mRestartPending = false;
        notifyState(false);
        CDialogManager::toast(nullptr, QString::fromUtf8(kStartFailedToast), 3000);
        return;
    }
    notifyState(true);
    mTickTimer.start(mTickMs, Qt::PreciseTimer, this);
}

void TQLiveRecorderManager::stopRecord()
{
    // A stop in the second after a cut also cancels the restart, and the
    // teacher is told the recording stopped even if the cut segment has
    // already finished.
    const bool restartPending = mRestartPending;
    mRestartPending = false;
    if (!isRecording()) {
        if (restartPending) {
            mTickTimer.stop();
            notifyState(false);
        }
        return;
    }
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
    mRestartPending = false;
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
    if (mRestartPending) {
        mTickTimer.stop();
        mRestartPending = false;
        startRecord();
    }
    checkCutVideo();
}

void TQLiveRecorderManager::checkCutVideo()
{
    if (mRecordCount == 0 || mRecordCount % mCutTicks != 0 || !m_pCurrent || !m_pCurrent->isRecording()
        || m_pCurrent->isStopping())
        return;
    CLog::printf("%s:TQLiveRecorderManager::checkCutVideo()", VideoRecord::kTopic);
    // The next tick comes a whole tick from now and starts the next segment.
    mTickTimer.start(mTickMs, Qt::PreciseTimer, this);
    mRestartPending = true;
    m_pCurrent->stopRecord();
}

QString TQLiveRecorderManager::nextFileName() const
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    return QStringLiteral("%1/%2_%3_%4_%5.mp4")
        .arg(FileUtils::getRecordingDir(), LoginManager::getUserID(),
             course ? QString::fromStdString(course->course_id) : QString(),
             course ? QString::fromStdString(course->course_schedule_id) : QString(),
             QString::number(currentTimeMillis()));
}

void TQLiveRecorderManager::onRecordFinish(TQScreenRecord *sender, QString fileName)
{
    CLog::printf("%s:TQLiveRecorderManager::onRecordFinish() fileName=%s", VideoRecord::kTopic, fileName.toUtf8().constData());
    if (sender && sender->fileComplete())
        copyAndDeleteFile(fileName);
    else
        setAside(fileName);
    TQVideoUploder::instance()->checkUploadVideo(-1);
    if (sender && sender != m_pCurrent && mFinishing.removeAll(sender) > 0)
        sender->deleteLater();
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

void TQLiveRecorderManager::copyAndDeleteFile(const QString &fileName)
{
    const QString tag = QStringLiteral("TQLiveRecorderManager::copyAndDeleteFile ");
    const QString topic = QLatin1String(VideoRecord::kTopic);
    // The target is made of the folder and the name, never by editing the
    // whole path (the data folder itself may hold "/recording/").
    const QString target = FileUtils::getRecordDir() + QLatin1Char('/') + QFileInfo(fileName).fileName();
    // QFile::copy refuses an existing target and goes through a temporary
    // file, so the uploader never sees half a copy.
    if (QFile::copy(fileName, target)) {
        CLog::log(QStringLiteral("%1 copy %2=>%3 success").arg(topic, fileName, target), tag);
        if (QFile::remove(fileName))
            CLog::log(QStringLiteral("remove %1 success").arg(fileName), tag);
        else
            CLog::log(QStringLiteral("remove %1 filaed").arg(fileName), tag);
        return;
    }
    if (!QFile::exists(fileName))
        CLog::log(QStringLiteral("file %1 not exists").arg(fileName), tag);
    CLog::log(QStringLiteral("%1 copy %2=>%3 failed").arg(topic, fileName, target), tag);
}

void TQLiveRecorderManager::setAside(const QString &fileName)
{
    // An incomplete file is never passed on as a recording.
    QString target = FileUtils::getRecordTempDir() + QLatin1Char('/') + QFileInfo(fileName).fileName();
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        target += QStringLiteral(".incomplete") + QString::number(currentTimeMillis());
    const bool moved = QFile::rename(fileName, target);
    CLog::error(QStringLiteral("%1 incomplete %2=>%3 %4").arg(QLatin1String(VideoRecord::kTopic), fileName, target,
                                                              moved ? QStringLiteral("ok") : QStringLiteral("failed")),
                QStringLiteral("TQLiveRecorderManager::setAside "));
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
    mRestartPending = false;
    deleteWhenDone();
}

void TQLiveRecorderManager::deleteWhenDone()
{
    if (mWindowGone && !isRecording() && mFinishing.isEmpty())
        deleteLater();
}
