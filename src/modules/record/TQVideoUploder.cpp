#include "modules/record/TQVideoUploder.h"
#include "modules/record/VideoRecordTopic.h"

#include "common/CommonService.h"
#include "common/uploadfile/TQUploadVideoService.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"
#include "utils/storage/FileUtils.h"
#include "utils/TimeUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

constexpr qint64 kMinVideoBytes = 2048;
constexpr qint64 kCacheKeepSecs = 30 * 24 * 3600;

// The values a recording's name carries: "<user>_<course>_<schedule>_<start ms>.mp4".
// Unreadable numbers are 0.
struct RecordName
{
    bool valid = false; // at least four parts
    QString userID;
    long courseID = 0;
    long courseScheduleID = 0;
    qint64 startMillis = 0;

    RecordName() = default;
    explicit RecordName(const QString &name)
    {
        const QStringList parts = name.split(QLatin1Char('_'));
        if (parts.size() < 4)
            return;
        valid = true;
        userID = parts.at(0);
        courseID = parts.at(1).toInt();
        courseScheduleID = parts.at(2).toInt();
        startMillis = parts.at(3).section(QLatin1Char('.'), 0, 0).toLongLong();
    }
};

// Every entry of a folder but "." and "..", in the folder's default order.
QStringList folderEntries(const QString &dir)
{
    QStringList names = QDir(dir).entryList();
    names.removeAll(QStringLiteral("."));
    names.removeAll(QStringLiteral(".."));
    return names;
}

} // namespace

// Whether FFmpeg reads the file as an MP4 with an H.264 picture in it: a
// recording the service can play, not a name on a broken file.
bool TQVideoUploder::isPlayableMp4(const QString &path)
{
    AVFormatContext *input = nullptr;
    if (avformat_open_input(&input, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return false;
    bool playable = QByteArray(input->iformat->name).contains("mp4") && avformat_find_stream_info(input, nullptr) >= 0;
    const int video = playable ? av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    playable = video >= 0 && input->streams[video]->codecpar->codec_id == AV_CODEC_ID_H264;
    AVPacket *packet = playable ? av_packet_alloc() : nullptr;
    if (packet) {
        playable = false;
        // Within the first few packets a picture must come.
        for (int i = 0; i < 64 && av_read_frame(input, packet) >= 0; ++i) {
            const bool picture = packet->stream_index == video && packet->size > 0;
            av_packet_unref(packet);
            if (picture) {
                playable = true;
                break;
            }
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&input);
    return playable;
}

TQVideoUploder *TQVideoUploder::instance()
{
    static TQVideoUploder uploader;
    return &uploader;
}

TQVideoUploder::TQVideoUploder()
{
    createService();
    m_pRetryTimer = new QTimer(this);
    m_pRetryTimer->setSingleShot(true);
    connect(m_pRetryTimer, &QTimer::timeout, this, [this] { checkUploadVideo(-1); });
    // The instance outlives the application object: an upload running at the
    // quit ends with the event loop, not after the network code is gone.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            m_pRetryTimer->stop();
            release();
        });
}

void TQVideoUploder::setRetryDelay(int firstMs, int maxMs)
{
    mFirstRetryMs = qMax(1, firstMs);
    mMaxRetryMs = qMax(mFirstRetryMs, maxMs);
}

TQVideoUploder::~TQVideoUploder() = default;

void TQVideoUploder::createService()
{
    m_pCommonService = std::make_unique<CommonService>();
    m_pUploadVideoService = std::make_unique<TQUploadVideoService>(m_pCommonService.get());
    connect(m_pUploadVideoService.get(), &TQUploadVideoService::uploadClassVideoSuccess_signal, this,
            &TQVideoUploder::onVideoUploadSuccess);
    connect(m_pUploadVideoService.get(), &TQUploadVideoService::uploadClassVideoFailed_signal, this,
            &TQVideoUploder::onVideoUploadFailed);
}

void TQVideoUploder::release()
{
    // The service goes first: it keeps a pointer to the request group.
    if (m_pUploadVideoService)
        m_pUploadVideoService->disconnect();
    m_pUploadVideoService.reset();
    m_pCommonService.reset();
    // Its result can no longer arrive; the file is still in "/record" for a later scan.
    m_inFlightPath.clear();
}

bool TQVideoUploder::isIdle() const
{
    return m_inFlightPath.isEmpty() && !m_pRetryTimer->isActive();
}

void TQVideoUploder::checkUploadVideo(qint64 after)
{
    const QString recordDir = FileUtils::getRecordDir();
    if (after < 0) {
        // Retries of files that are gone (deleted, moved by hand) are forgotten.
        for (auto retry = m_retries.begin(); retry != m_retries.end();)
            retry = QFileInfo::exists(retry.key()) ? std::next(retry) : m_retries.erase(retry);
        for (auto known = m_playable.begin(); known != m_playable.end();)
            known = QFileInfo::exists(known.key()) ? std::next(known) : m_playable.erase(known);
    }
    if (!m_inFlightPath.isEmpty()) {
        // One upload at a time: a second one could pick the file in flight
        // again once the first result moved the mark. The result goes on
        // with a scan from the start instead.
        CLog::printf("%s:TQVideoUploder::checkUploadVideo() %s is uploading", VideoRecord::kTopic, m_inFlightPath.toUtf8().constData());
        m_rescanPending = true;
        return;
    }
    // Another user's recordings wait for that user; nobody's go while
    // nobody is signed in.
    const QString user = LoginManager::getUserID();
    // A rejected file is set aside and the scan goes on with the next newer one.
    for (;;) {
        QString path;
        RecordName found;
        for (const QString &name : folderEntries(recordDir)) {
            const RecordName record(name);
            if (!record.valid) {
                CLog::printf("%s:TQVideoUploder::checkUploadVideo get error file %s in RecordDir", VideoRecord::kTopic,
                             name.toUtf8().constData());
                continue;
            }
            if (user.isEmpty() || record.userID != user || !isDue(recordDir + QLatin1Char('/') + name))
                continue;
            if (record.startMillis > after && (path.isEmpty() || record.startMillis < found.startMillis)) {
                found = record;
                path = recordDir + QLatin1Char('/') + name;
            }
        }

        if (path.isEmpty()) {
            CLog::printf("%s:TQVideoUploder::checkUploadVideo() upload done", VideoRecord::kTopic);
            checkClearCache();
            return;
        }
        if (isVideoValid(path) && found.startMillis > 0 && found.courseID > 0 && found.courseScheduleID > 0) {
            CLog::printf("%s:TQVideoUploder::checkUploadVideo() upload file is:%s courseId=%d courseScheduleId=%d "
                         "sketchNum=%lld",
                         VideoRecord::kTopic, path.toUtf8().constData(), int(found.courseID), int(found.courseScheduleID),
                         static_cast<long long>(found.startMillis));
            if (!m_pUploadVideoService)
                createService();
            m_inFlightPath = path;
            m_pUploadVideoService->uploadClassVideo(path, found.courseID, found.courseScheduleID, found.startMillis);
            return;
        }

        const QString tag = QStringLiteral("%1 ").arg(QStringLiteral("TQVideoUploder::checkUploadVideo"));
        const QString topic = QLatin1String(VideoRecord::kTopic);
        const QString target = FileUtils::getRecordTempDir() + QLatin1Char('/') + QFileInfo(path).fileName();
        if (QFileInfo::exists(target)) {
            // Makes room; the rejected file moves at a later scan.
            QFile existing(target);
            if (existing.remove())
                CLog::error(QStringLiteral("%1 exists %2 remove ok").arg(topic, target), tag);
            else
                CLog::error(QStringLiteral("%1 exists %2 remove %3 error video fail")
                                .arg(topic, target, existing.errorString()),
                            tag);
        } else if (QFile::rename(path, target)) {
            CLog::error(QStringLiteral("%1 rename %2=>%3 ok").arg(topic, path, target), tag);
        } else {
            CLog::error(QStringLiteral("%1 rename %2=>%3 error video fail").arg(topic, path, target), tag);
        }

        if (found.startMillis <= 0)
            return;
        after = found.startMillis;
    }
}

bool TQVideoUploder::isVideoValid(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1String("/.")) || path.endsWith(QLatin1String("/..")))
        return false;
    const QFileInfo info(path);
    if (!info.exists()) {
        CLog::printf("%s:TQVideoUploder::isVideoValid() video=%s not exists", VideoRecord::kTopic, path.toUtf8().constData());
        return false;
    }
    if (!info.isFile() || info.size() < kMinVideoBytes)
        return false;
    const auto known = m_playable.constFind(path);
    if (known != m_playable.constEnd() && known->size == info.size() && known->modified == info.lastModified())
        return true;
    if (!isPlayableMp4(path)) {
        CLog::printf("%s:TQVideoUploder::isVideoValid() video=%s is no playable MP4", VideoRecord::kTopic, path.toUtf8().constData());
        return false;
    }
    return true;
}

void TQVideoUploder::notePlayable(const QString &path, qint64 size, const QDateTime &modified)
{
    m_playable.insert(path, Stamp{size, modified});
}

bool TQVideoUploder::isDue(const QString &path) const
{
    const auto retry = m_retries.constFind(path);
    return retry == m_retries.constEnd() || retry->dueMillis <= currentTimeMillis();
}

void TQVideoUploder::scheduleRetry()
{
    if (m_retries.isEmpty()) {
        m_pRetryTimer->stop();
        return;
    }
    qint64 due = m_retries.constBegin()->dueMillis;
    for (const Retry &retry : qAsConst(m_retries))
        due = qMin(due, retry.dueMillis);
    m_pRetryTimer->start(int(qBound<qint64>(0, due - currentTimeMillis(), mMaxRetryMs)));
}

void TQVideoUploder::checkClearCache()
{
    const QString cacheDir = FileUtils::getRecordCacheDir();
    const qint64 now = currentTimeMillis();
    for (const QString &name : folderEntries(cacheDir)) {
        const RecordName record(name);
        if (!record.valid) {
            CLog::printf("%s:TQVideoUploder::checkClearCache() get error file %s in RecordCacheDi", VideoRecord::kTopic,
                         name.toUtf8().constData());
            continue;
        }
        if ((now - record.startMillis) / 1000 > kCacheKeepSecs)
            QFile::remove(cacheDir + QLatin1Char('/') + name);
    }
}

void TQVideoUploder::onVideoUploadSuccess(QJsonObject &result, QString filePath, long courseID,
                                          long courseScheduleID, qlonglong sketchNum)
{
    Q_UNUSED(result)
    CLog::printf("%s:TQVideoUploder::onVideoUploadSuccess() %s %d %d %lld", VideoRecord::kTopic, filePath.toUtf8().constData(),
                 int(courseID), int(courseScheduleID), static_cast<long long>(sketchNum));
    finishUpload(filePath, courseID, courseScheduleID, sketchNum);
}

void TQVideoUploder::onVideoUploadFailed(Failure &f, QString filePath, long courseID, long courseScheduleID,
                                         qlonglong sketchNum)
{
    Q_UNUSED(f)
    CLog::printf("%s:TQVideoUploder::onVideoUploadFailed() %s %d %d %lld", VideoRecord::kTopic, filePath.toUtf8().constData(),
                 int(courseID), int(courseScheduleID), static_cast<long long>(sketchNum));
    if (filePath == m_inFlightPath)
        m_inFlightPath.clear();
    // The recording stays in "/record" and is tried again after a pause that
    // doubles with each failure; meanwhile the scan goes on with newer ones.
    Retry &retry = m_retries[filePath];
    ++retry.failures;
    const qint64 pause = qMin<qint64>(qint64(mFirstRetryMs) << qMin(retry.failures - 1, 20), mMaxRetryMs);
    retry.dueMillis = currentTimeMillis() + pause;
    CLog::printf("%s:TQVideoUploder::onVideoUploadFailed() retry %d of %s in %lld ms", VideoRecord::kTopic, retry.failures,
                 filePath.toUtf8().constData(), static_cast<long long>(pause));
    scheduleRetry();
    continueScan(sketchNum);
}

void TQVideoUploder::finishUpload(const QString &filePath, long courseID, long courseScheduleID,
                                  qlonglong sketchNum)
{
    Q_UNUSED(courseID)
    Q_UNUSED(courseScheduleID)
    if (filePath == m_inFlightPath)
        m_inFlightPath.clear();
    if (m_retries.remove(filePath) > 0)
        scheduleRetry();
    const QString target = FileUtils::getRecordCacheDir() + QLatin1Char('/') + QFileInfo(filePath).fileName();
    if (!QFile::rename(filePath, target))
        QFile::rename(filePath, target + QStringLiteral(".cache") + QString::number(currentTimeMillis()));
    continueScan(sketchNum);
}

void TQVideoUploder::continueScan(qint64 after)
{
    // A scan asked for during the upload starts again from the oldest file.
    const bool fromStart = m_rescanPending;
    m_rescanPending = false;
    checkUploadVideo(fromStart ? -1 : after);
}
