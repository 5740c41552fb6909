#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <mutex>

// Passes class recordings from the data folder's "/recording" on to the
// uploader's "/record": the file of every segment that finished, and at
// sign-in every file that a segment of an earlier run left there (a crash,
// a kill, a shutdown) and that no segment of this process writes. A file
// FFmpeg reads as a playable MP4 is copied into "/record" and then removed;
// one that is not (or whose writing failed) is set aside in "/record_temp",
// never deleted. The checks and copies run one at a time on a worker thread,
// never on the GUI thread; after each the uploader looks for work.
//
// The instance lives on the GUI thread and is called there.
class TQRecordingHandOver : public QObject
{
    Q_OBJECT

public:
    static TQRecordingHandOver *instance();
    ~TQRecordingHandOver() override;

    // A segment's finished file; `complete` is false when writing it failed.
    void handOver(const QString &path, bool complete);
    // Every file in "/recording" that no segment of this process writes.
    // The uploader looks for work afterwards, also when there was none.
    void recoverLeftovers();
    // Waits until every job queued so far has run (the program's quit).
    void waitForDone();

    // The hand-over itself, on the calling thread: the target path in
    // "/record" or "/record_temp", or empty when the file stayed.
    static QString passOn(const QString &path, bool complete);

signals:
    // On the GUI thread, after each job.
    void handedOver(QString path, QString target);
    // On the worker: results wait (carries nothing; they go under the lock).
    void resultsWaiting();

private:
    struct Job
    {
        QString path;
        bool complete = false;
        QString target;
        // The copy in "/record" as it was when it was found playable.
        bool playable = false;
        qint64 size = 0;
        QDateTime modified;
    };

    TQRecordingHandOver();
    void queue(const QString &path, bool complete);
    void runOneJob();
    void takeResults();

    // Jobs and results pass between the threads under this lock only.
    std::mutex mMutex;
    QList<Job> mJobs;
    QList<Job> mResults;
    QThreadPool mWorker;
};
