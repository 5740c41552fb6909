#include "modules/record/TQRecordingHandOver.h"
#include "modules/record/VideoRecordTopic.h"

#include "modules/record/TQScreenRecord.h"
#include "modules/record/TQVideoUploder.h"
#include "utils/log/CLog.h"
#include "utils/storage/FileUtils.h"
#include "utils/TimeUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <utility>

namespace {

QString copyAndDeleteFile(const QString &fileName)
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
        return target;
    }
    if (!QFile::exists(fileName))
        CLog::log(QStringLiteral("file %1 not exists").arg(fileName), tag);
    CLog::log(QStringLiteral("%1 copy %2=>%3 failed").arg(topic, fileName, target), tag);
    return QString();
}

QString setAside(const QString &fileName)
{
    // A file that does not play is never passed on as a recording, nor lost.
    QString target = FileUtils::getRecordTempDir() + QLatin1Char('/') + QFileInfo(fileName).fileName();
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        target += QStringLiteral(".incomplete") + QString::number(currentTimeMillis());
    const bool moved = QFile::rename(fileName, target);
    CLog::error(QStringLiteral("%1 incomplete %2=>%3 %4").arg(QLatin1String(VideoRecord::kTopic), fileName, target,
                                                              moved ? QStringLiteral("ok") : QStringLiteral("failed")),
                QStringLiteral("TQLiveRecorderManager::setAside "));
    return moved ? target : QString();
}

} // namespace

TQRecordingHandOver *TQRecordingHandOver::instance()
{
    static QPointer<TQRecordingHandOver> handOver;
    if (!handOver) {
        handOver = new TQRecordingHandOver();
        // Deleted with the application, after its jobs have run.
        if (QCoreApplication *app = QCoreApplication::instance())
            handOver->setParent(app);
    }
    return handOver;
}

TQRecordingHandOver::TQRecordingHandOver()
{
    // One job at a time: two jobs never work on one file.
    mWorker.setMaxThreadCount(1);
    mWorker.setExpiryTimeout(5000);
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &TQRecordingHandOver::waitForDone);
    connect(this, &TQRecordingHandOver::resultsWaiting, this, &TQRecordingHandOver::takeResults, Qt::QueuedConnection);
}

TQRecordingHandOver::~TQRecordingHandOver()
{
    mWorker.waitForDone();
}

void TQRecordingHandOver::handOver(const QString &path, bool complete)
{
    queue(path, complete);
}

void TQRecordingHandOver::recoverLeftovers()
{
    const QString dir = FileUtils::getRecordingDir();
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    int queued = 0;
    for (const QString &name : names) {
        const QString path = dir + QLatin1Char('/') + name;
        if (TQScreenRecord::isWritingFile(path))
            continue;
        CLog::printf("%s:TQRecordingHandOver::recoverLeftovers() %s", VideoRecord::kTopic, path.toUtf8().constData());
        queue(path, true);
        ++queued;
    }
    if (queued == 0)
        TQVideoUploder::instance()->checkUploadVideo(-1);
}

void TQRecordingHandOver::queue(const QString &path, bool complete)
{
    // Created here, on the GUI thread, before a job reports to it.
    TQVideoUploder::instance();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Job job;
        job.path = path;
        job.complete = complete;
        mJobs.append(job);
    }
    // The destructor waits for the jobs, so `this` outlives them.
    mWorker.start([this] { runOneJob(); });
}

void TQRecordingHandOver::runOneJob()
{
    Job job;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mJobs.isEmpty())
            return;
        job = mJobs.takeFirst();
    }
    job.target = passOn(job.path, job.complete);
    const QFileInfo target(job.target);
    if (!job.target.isEmpty() && target.absolutePath() == QFileInfo(FileUtils::getRecordDir()).absoluteFilePath()) {
        job.playable = true;
        job.size = target.size();
        job.modified = target.lastModified();
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mResults.append(job);
    }
    emit resultsWaiting();
}

void TQRecordingHandOver::takeResults()
{
    QList<Job> results;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        results.swap(mResults);
    }
    if (results.isEmpty())
        return;
    for (const Job &job : qAsConst(results)) {
        // Checked on the worker already: the uploader need not read it again
        // on the GUI thread.
        if (job.playable)
            TQVideoUploder::instance()->notePlayable(job.target, job.size, job.modified);
        emit handedOver(job.path, job.target);
    }
    TQVideoUploder::instance()->checkUploadVideo(-1);
}

void TQRecordingHandOver::waitForDone()
{
    mWorker.waitForDone();
}

QString TQRecordingHandOver::passOn(const QString &path, bool complete)
{
    const QFileInfo info(path);
    // Handed over already, or moved away by hand.
    if (!info.isFile() || info.isSymLink())
        return QString();
    if (complete && TQVideoUploder::isPlayableMp4(path))
        return copyAndDeleteFile(path);
    return setAside(path);
}
