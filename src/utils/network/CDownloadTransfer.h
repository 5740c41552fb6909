#pragma once

#include "utils/network/CNetworkThread.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <chrono>
#include <memory>
#include <mutex>

#include <sys/types.h>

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
//
// One asked to give its place (standBack), or one that failed midway (its
// connection lost, its body cut short), keeps its ".part" where the server
// can send the rest: it sends ranges ("Accept-Ranges: bytes"), names the
// file's version (a strong ETag or its Last-Modified date) and its length,
// and sends it unpacked. A transfer started with that Resume asks for the
// rest ("Range", "If-Range") and appends a 206 whose Content-Range starts
// where the part ends and runs to the end of a file of the length the part
// is of; it stores the file only when the body ends exactly there. A 200
// (the file changed, or the server sends no ranges) replaces the part; any
// other answer to the range, and a 206 that ends anywhere else, asks the
// downloader to start over: one file is never stored from two versions.
// Its bound counts the whole file, the part too.
class CDownloadTransfer : public QObject
{
    Q_OBJECT

public:
    // Where a body that gave way is taken up again.
    struct Resume
    {
        qint64 offset = 0;    // the bytes kept at the start of the ".part"; 0: none
        QByteArray validator; // "If-Range": the file's strong ETag, else its Last-Modified date
        qint64 total = -1;    // the whole file's length, as the server named it
    };

    // A file on disk as the system knows it, whatever its name is since.
    struct FileId
    {
        bool valid = false;
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileId &other) const
        {
            return valid && other.valid && device == other.device && inode == other.inode;
        }
    };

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
        // It gave its place (standBack).
        bool gaveWay = false;
        // Where it may be taken up again, after it gave its place or failed
        // midway: its ".part" kept when the offset is not 0.
        Resume resume;
        // The answer to a resumed request fits no part kept, or ended short
        // of its range: the whole file is to be asked for again.
        bool startOver = false;

        // Whether the body is the whole file: no error, a 2xx status, all
        // of it (as announced, and a packed one to its end).
        bool isWholeFile() const;
    };

    // What has come, as the lane saw it.
    struct Activity
    {
        qint64 received = 0; // of the whole file, the part taken up too
        qint64 arrived = 0;  // body bytes this transfer received
        // Since its body last grew by kMovingBytes, or since it was made.
        qint64 silentMs = 0;
        bool resumable = false; // what has come would be kept if it gave way
    };
    // A body that grows by less than this in a while is silent all that
    // while: a trickle under a second's worth of a student's download's
    // floor (CFileDownloader::kOwnerFloorBytesPerSecond).
    static constexpr qint64 kMovingBytes = 4 * 1024;

    // `path`: where the file goes; the body arrives at "<path>.part", after
    // the part `resume` names (the caller's request asks for the rest).
    CDownloadTransfer(CNetworkThread::Lane lane, const QString &path, qint64 maxBytes, const Resume &resume);
    ~CDownloadTransfer() override;

    // On the lane's thread.
    void start(const QNetworkRequest &request);
    // On the lane's thread: ends the transfer to give its place (or, under
    // its floor, for another try), keeping what came where it may be taken
    // up; it reports (gaveWay) unless it ended first.
    void standBack();

    // Whether a reply's body is the file: Qt leaves redirections and other
    // non-2xx answers without an error.
    static bool isFileStatus(int statusCode);

    // Any thread: the newest progress since the last take; false when none.
    bool takeProgress(qint64 *bytesReceived, qint64 *bytesTotal);
    // Any thread: the outcome, once; false before it is there.
    bool takeOutcome(Outcome *outcome);
    // Any thread.
    Activity activity() const;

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
    // Reads, once, how the server answered: its ranges and the file's
    // version for a later resume, and whether the body goes after the part
    // taken up; before any byte is taken.
    void takeAnswer(QNetworkReply *reply);
    // The answer fits no part kept: ends it, for the downloader to ask again.
    void startOver(const QString &why);
    // What has come could be taken up again: the server sends ranges of a
    // version it names, of a length it named.
    bool resumable() const;
    bool writePart(const char *data, qint64 size, QString *problem);
    // Aborts the transfer as failed, with a log line saying why.
    void giveUp(const QString &problem);
    void replyFinished(QNetworkReply *reply);
    // Moves the ".part" file into place; "" when done, else why not.
    QString store();
    // Removes the ".part" this transfer holds: written, or taken up.
    void removePart();

private slots:
    // Connected by name: Qt's network thread may free the reply's
    // connections, and a slot object of this side's made on the lane would
    // be freed there.
    void reportProgress(qint64 bytesReceived, qint64 bytesTotal);

private:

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
    Resume m_resume;        // the part taken up
    bool m_ownsPart = false; // a ".part" of this transfer is on disk (taken up or written)
    bool m_answerTaken = false;
    bool m_appending = false; // the body goes after the part taken up
    bool m_rangesServed = false;
    QByteArray m_validator; // of the file being sent
    qint64 m_total = -1;    // the file's whole length as the server names it; -1: unknown
    bool m_standingBack = false;
    bool m_startOver = false;
    bool m_keptPart = false; // its ".part" left for a later resume
    // The file of its ".part" (and, once placed, of its file): it removes
    // only that one, never another's put under the same name since.
    FileId m_partId;

    mutable std::mutex m_reportMutex;
    bool m_progressWaits = false; // under m_reportMutex, and the two below
    qint64 m_progressReceived = 0;
    qint64 m_progressTotal = 0;
    bool m_outcomeWaits = false; // under m_reportMutex, and the one below
    Outcome m_outcome;
    qint64 m_activityReceived = 0; // under m_reportMutex, and the four below
    qint64 m_activityArrived = 0;
    std::chrono::steady_clock::time_point m_lastArrival; // when it last grew by kMovingBytes
    qint64 m_arrivedThen = 0;                            // of its body, then
    bool m_activityResumable = false;
};
