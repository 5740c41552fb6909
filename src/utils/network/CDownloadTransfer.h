#pragma once

#include "utils/network/CNetworkThread.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>

class CBoundedInflater;
class QFile;

// One GET of a CFileDownloader, run on a network lane (the class's files or
// one of the students'): the reply's headers are read there (a student's
// within CBoundedHttpReply's bounds), and its body goes to
// "<path>.part" as it arrives, unpacked when packed, within its bound. The
// downloader moves it there, starts it with a call posted to the lane,
// hears of its progress and outcome through queued signals, takes them and
// lets it go with the lane's deleteOnLane(). Before it reports, the whole file is moved into place (a
// file of the same size found there is kept) and anything else written is
// removed; one let go before it reported removes what it wrote as it goes,
// and one let go before its outcome was taken removes the file it placed.
// Its progress and outcome wait under its own std::mutex (which
// ThreadSanitizer sees, Qt's event queue is not) for the downloader to take.
class CDownloadTransfer : public QObject
{
    Q_OBJECT

public:
    struct Outcome
    {
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorString;
        int statusCode = 0;     // 0: no HTTP status (another scheme)
        QVariant announced;     // the Content-Length header
        qint64 received = 0;    // body bytes as sent
        bool packedCutShort = false;
        QString problem; // why this side gave the transfer up; "" if it did not
        // The file is in place (the transfer stored it), or why storing it failed.
        bool stored = false;
        QString storeProblem;

        // Whether the body is the whole file: no error, a 2xx status, all
        // of it (as announced, and a packed one to its end).
        bool isWholeFile() const;
    };

    // `path`: where the file goes; the body arrives at "<path>.part".
    CDownloadTransfer(CNetworkThread::Lane lane, const QString &path, qint64 maxBytes);
    ~CDownloadTransfer() override;

    // On the lane's thread.
    void start(const QNetworkRequest &request);

    // Whether a reply's body is the file: Qt leaves redirections and other
    // non-2xx answers without an error.
    static bool isFileStatus(int statusCode);

    // Any thread: the newest progress since the last take; false when none.
    bool takeProgress(qint64 *bytesReceived, qint64 *bytesTotal);
    // Any thread: the outcome, once; false before it is there.
    bool takeOutcome(Outcome *outcome);

signals:
    // Progress waits to be taken.
    void progressed();
    // The outcome waits to be taken.
    void finished();

private:
    // Refuses a body whose announced length is over the bound; prepares
    // the unpacking of a packed one.
    void readHeader(QNetworkReply *reply);
    // Writes what has arrived of a 2xx body to the ".part" file, within the bound.
    void takeBody(QNetworkReply *reply);
    bool writePart(const char *data, qint64 size, QString *problem);
    // Aborts the transfer as failed, with a log line saying why.
    void giveUp(const QString &problem);
    void replyFinished(QNetworkReply *reply);
    // Moves the ".part" file into place; "" when done, else why not.
    QString store();
    void removePart();
    void reportProgress(qint64 bytesReceived, qint64 bytesTotal);

    CNetworkThread::Lane m_lane;
    QString m_path;
    QString m_partPath;
    qint64 m_maxBytes;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_part;
    qint64 m_received = 0;
    qint64 m_stored = 0;
    std::unique_ptr<CBoundedInflater> m_inflater;
    QString m_problem;
    bool m_reported = false;
    bool m_placed = false; // the file at m_path is the one this transfer moved there

    std::mutex m_reportMutex;
    bool m_progressWaits = false; // under m_reportMutex, and the two below
    qint64 m_progressReceived = 0;
    qint64 m_progressTotal = 0;
    bool m_outcomeWaits = false; // under m_reportMutex, and the one below
    Outcome m_outcome;
};
