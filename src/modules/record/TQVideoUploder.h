#pragma once

#include "platform/http/Failure.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

class CommonService;
class QTimer;
class TQUploadVideoService;

// Uploads finished class recordings from the data folder's "/record", one at
// a time, oldest start time first, and only the signed-in user's. A file the
// service accepted moves to "/record_cache" (deleted 30 days after it was
// recorded); a failed upload stays in "/record" and is tried again later,
// each time after a longer pause. Files whose name values are unusable, that
// are too small or that are no playable MP4 go to "/record_temp" and are not
// uploaded. The folders, the names and the retry pauses are the whole state.
// GUI thread only.
class TQVideoUploder : public QObject
{
    Q_OBJECT

public:
    // The process-wide uploader, created on the first call.
    static TQVideoUploder *instance();

    // Uploads the waiting recording with the smallest start time above
    // `after` (milliseconds; -1 for every file); with none waiting, clears
    // the expired cache instead.
    void checkUploadVideo(qint64 after);
    bool isVideoValid(const QString &path);
    // Whether FFmpeg reads the file as an MP4 with an H.264 picture in it.
    // Any thread.
    static bool isPlayableMp4(const QString &path);
    // A file in "/record" that was found playable elsewhere (the hand-over
    // checks each segment on its worker) when it had this size and time:
    // while it still has them, the upload does not read it again on the
    // GUI thread.
    void notePlayable(const QString &path, qint64 size, const QDateTime &modified);
    void checkClearCache();

    // Frees the upload service and its request group, dropping the result of
    // an upload in flight. The next upload creates them again.
    void release();
    // No upload in flight and no retry waiting: "/record" is not scanned
    // again until something asks for it.
    bool isIdle() const;

    // The pause before the first retry of a failed upload, doubled for each
    // failure after it up to maxMs.
    void setRetryDelay(int firstMs, int maxMs);
    static constexpr int kFirstRetryMs = 30 * 1000;
    static constexpr int kMaxRetryMs = 30 * 60 * 1000;

public slots:
    void onVideoUploadSuccess(QJsonObject &result, QString filePath, long courseID, long courseScheduleID,
                              qlonglong sketchNum);
    void onVideoUploadFailed(Failure &f, QString filePath, long courseID, long courseScheduleID, qlonglong sketchNum);

private:
    TQVideoUploder();
    ~TQVideoUploder() override;

    struct Retry
    {
        int failures = 0;
        qint64 dueMillis = 0;
    };

    void createService();
    void finishUpload(const QString &filePath, long courseID, long courseScheduleID, qlonglong sketchNum);
    bool isDue(const QString &path) const;
    // After an upload's result: the scan goes on with newer files.
    void continueScan(qint64 after);
    void scheduleRetry();

    // Declared before the service, which keeps a pointer to it.
    std::unique_ptr<CommonService> m_pCommonService;
    std::unique_ptr<TQUploadVideoService> m_pUploadVideoService;
    // The recording being uploaded, empty when none is: a scan meanwhile must
    // not send it a second time.
    QString m_inFlightPath;
    // A scan was asked for while an upload was in flight.
    bool m_rescanPending = false;
    // Failed uploads waiting for their next try, by path.
    QHash<QString, Retry> m_retries;
    struct Stamp
    {
        qint64 size = 0;
        QDateTime modified;
    };
    // Files found playable, by path; forgotten when they are gone.
    QHash<QString, Stamp> m_playable;
    QTimer *m_pRetryTimer = nullptr; // child
    int mFirstRetryMs = kFirstRetryMs;
    int mMaxRetryMs = kMaxRetryMs;
};
