#pragma once

#include "utils/network/CDownloadTransfer.h"
#include "utils/network/CHttpClient.h"
#include "utils/network/CStudentFileCache.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

class QTimer;
class QNetworkReply;
class QUrl;

// Fetches one file by its address into the resource cache of the data folder
// and tells its listeners when it is there. GUI thread only.
//
// The class's own files (what the course lists, what the board asks for)
// live at the path FileUtils::getResourceFileFromUrl gives the address; what
// a student names (an owner's address) lives apart, in the students' file
// cache (CStudentFileCache), with a download of its own: an owner's download
// never joins, fails, replaces or removes a file or download of the class,
// even of the same address.
//
// The transfers run on network lanes of their own (the class's files, the
// students'), where the replies' headers are read and the bodies written:
// only their outcome comes to this thread. CDownloadQueue places every
// transfer: when it starts and on which lane. A student's reply's headers
// are bounded before they are read (CBoundedHttpReply). An owner's download
// is judged by its progress, never by its age: it goes on while its server
// sends at least kOwnerFloorBytesPerSecond over the last kOwnerWindowMs of
// its running (the time it waits after it gave its place, or for its next
// try, does not count), and ends below that; a later one of the same owner
// and purpose drops his interest in the earlier one, queued or running: one
// nobody else named ends as superseded, one another student named too goes
// on for him (and counts in his share).
//
// A body goes to "<cache path>.part" as it arrives (a packed one unpacked on
// the way), at most its bound of bytes (setMaxBytes): one whose header
// announces more is refused there, one that grows past it is aborted; either
// is a failed download, and a failed download leaves neither the file nor
// its ".part" behind. A download may be tried again after a failed transfer
// (setRetries), after kRetryMs, doubled each time. A transfer that gave its
// place, or that failed and is tried again, keeps its ".part" while it
// waits, where the server can send the rest (CDownloadTransfer), all such
// parts together at most kWaitingPartsBytes; it is taken up when the
// transfer starts again ("Range", "If-Range"), so that a try loses nothing
// of what came before it.
//
// Use: getDownloaderWork(address) (getOwnerDownloaderWork for a student's),
// connect the signals, optionally
// setReportProgress(true), then download(true). Every download() ends in
// filedownloader_downloaded_signal (after filedownloader_downlaoded_failed_signal
// when it failed), possibly before download() returns, and the downloader then
// deletes itself. Callers never delete a downloader. The failure carries the
// transfer's network error and Qt's text of it (a proxy that asks for a
// password: ProxyAuthenticationRequiredError); NoError and "" when it failed
// for anything else (the server's status, a bound, the floor, superseded).
class CFileDownloader : public QObject
{
    Q_OBJECT

public:
    // Inactivity time-out of a transfer: a request that receives nothing for
    // this long fails.
    static constexpr int kDefaultTransferTimeoutMs = 30000;
    // A student's download's floor and window. The floor is the one uploads
    // are held to, the slowest line the client serves at all: a class's
    // honest files come at tens of times that, even on a line 16 transfers
    // share. The window is the transfer time-out: a download's bytes are
    // seen as they arrive, so it need only outlast an honest line's pauses.
    // A server that trickles under the floor, however it spreads its bytes,
    // ends once a window of running has gone by under it, and from its first
    // second under the floor's pace holds no place (CDownloadQueue); one just
    // above the floor is a slow line, ended only by its bound of bytes.
    static constexpr qint64 kOwnerFloorBytesPerSecond = CHttpClient::kUploadFloorBytesPerSecond;
    static constexpr int kOwnerWindowMs = kDefaultTransferTimeoutMs;
    // The wait before a download's next try, doubled after each.
    static constexpr int kRetryMs = 500;
    // The bound of a download whose caller names none.
    static constexpr qint64 kDefaultMaxBytes = 1024LL * 1024 * 1024;
    // What a transfer holds in memory before its bytes are written out.
    static constexpr qint64 kReadBufferBytes = 1024 * 1024;
    // The ".part" files kept for transfers waiting to go on, all together.
    static constexpr qint64 kWaitingPartsBytes = 256LL * 1024 * 1024;

    // The downloader already fetching `fileUrl` for the class, or a new one for it.
    static CFileDownloader *getDownloaderWork(const QString &fileUrl);
    // The same for an address a student (`owner`) named, for `purpose`
    // ("photo"): fetched into the students' files. One already fetching the
    // address for another student is shared: it serves every student and
    // purpose that named it, and a later address of one of them drops only
    // his interest (the download goes on while anyone else's remains).
    static CFileDownloader *getOwnerDownloaderWork(const QString &fileUrl, const QString &owner,
                                                   const QString &purpose);

    // Starts the download, or joins the one under way for the same address
    // when `joinRunning` is true (every caller outside this class passes true).
    void download(bool joinRunning);
    void setReportProgress(bool reportProgress);
    // The most bytes the body may have (kDefaultMaxBytes unless set), before
    // download(); no effect on a downloader already under way.
    void setMaxBytes(qint64 bytes);
    // How often a failed transfer is tried again before the download fails
    // (0 unless set; never where a proxy asked for its password), before
    // download(); no effect on a downloader already under way.
    void setRetries(int retries);

    // Ends the class's download of `fileUrl` under way, queued or running, as
    // a failure its listeners hear; false when there is none.
    static bool cancel(const QString &fileUrl);

    // Ends every download under way, queued or running, and removes what
    // their bodies left, without their signals: at quit (the first
    // downloader ties it to the application's aboutToQuit).
    static void endAll();
    // Removes the unfinished bodies in the cache that no download of this
    // program is writing: what a program that ended abruptly left. Returns
    // how many. At start.
    static int removeStaleParts();

    // The cache path of `fileUrl` when a file is there, else "". Never downloads.
    static QString getDownloadedFile(const QString &fileUrl);
    // Whether an answer of getDownloadedFile names a file: a cached file's
    // path is never shorter than 3 characters.
    static bool isCachedPath(const QString &path) { return path.size() >= 3; }
    // Puts a local file into the cache under `fileUrl`, in place of any file
    // held there: the file just uploaded to that address.
    static bool copyLocalFileToResourceUrl(const QString &localFile, const QString &fileUrl);

    // A path for a new temporary file in the data folder's "/tmp": the name
    // in decimal (the current milliseconds when it is 0) followed by the
    // suffix, which gets a leading "." when it has none. The file is not
    // created.
    static QString getTempFilePath(const QString &suffix, qint64 name);

    // Whether a failed https download is retried once over plain http: only
    // for Qt's unclassified error, while the process has retries left and the
    // settings allow plain http.
    static bool retriesOverHttp(const QString &fileUrl, const QString &requestUrl, QNetworkReply::NetworkError error);
    // Tests only: the process-wide count of https failures.
    static void setHttpsFailureCountForTesting(int count);
    // Tests only: the floor and window of a later student's download (0 or
    // less: kOwnerFloorBytesPerSecond, kOwnerWindowMs).
    static void setOwnerFloorForTesting(qint64 bytesPerSecond, int windowMs);

    // The size the server announces for `url` (0 when it names none), asked
    // with a HEAD request in a nested event loop.
    static qint64 getFileSize(const QUrl &url);

    // The transfer time-out of every later request; values below 1 ms count as 1 ms.
    static void setTransferTimeout(int msecs);
    static int transferTimeout();

signals:
    void filedownloader_downloaded_signal(QString fileUrl);
    void filedownloader_downlaoded_failed_signal(QString fileUrl, QNetworkReply::NetworkError error, QString errorText);
    void filedownloader_download_progress_signal(qlonglong bytesReceived, qlonglong bytesTotal);

private slots:
    void filedownloader_fileDownloaded_slot();
    void filedownloader_floor_slot();
    void filedownloader_transferProgress_slot();
    void filedownloader_progress_slot(qlonglong bytesReceived, qlonglong bytesTotal);

private:
    friend class CDownloadQueue;
    enum class State { Idle, Running, Done };
    using Interest = CStudentFileCache::Interest;

    CFileDownloader();
    // Private: a downloader goes away by itself once it has reported, so that
    // nobody deletes it while its reply or the work map still refers to it.
    ~CFileDownloader() override;

    // Forgets the ".part" file of a transfer that ended.
    void discardPart();
    // Ends the download under way, queued or running, as failed, at once:
    // a running transfer is let go (it removes what it wrote).
    void giveUp();
    void dropTransfer();

    // Reports what `running` (another downloader of the same address)
    // reports; the students this one serves are served by it.
    void follow(CFileDownloader *running);
    // One more student who named this address, and what for.
    void addInterest(const Interest &interest);
    // Drops the interest of `interest`'s owner and purpose in every other
    // address's download: a download nobody wants any more ends as
    // superseded.
    void dropSupersededBy(const Interest &interest);
    // Leaves the work map, emits the ending signals and schedules deletion;
    // a failure's network error and its text go with it.
    void finish(bool failed, QNetworkReply::NetworkError error = QNetworkReply::NoError, const QString &errorText = QString());
    // Sends the request now, on the students' lane `studentLane` (-1: the
    // class's files lane): the queue decided it may go, and where.
    void startTransfer(int studentLane);
    // Leaves the queue and the running set.
    void leaveQueue();
    // Why a running transfer gives its place.
    enum class GiveWay { ForClassmate, Silent };
    // Ends the running transfer, to be started again later (the queue holds
    // it meanwhile): its place goes to another. Its window waits.
    void standBack(GiveWay why);
    // Its transfer that gave way has ended: it waits for its turn, with the
    // part it holds.
    void waitAgain();
    // Takes up the part a transfer kept for a resume, as `resume` says.
    void holdPart(const CDownloadTransfer::Resume &resume);
    // Its transfer failed: it waits kRetryMs (doubled after each try) and
    // for its turn, with the part it holds; false when it has no try left
    // or the failure would come again.
    bool tryAgain(QNetworkReply::NetworkError error);
    // Its transfer took less than the floor over the window: ended, to be
    // tried again from what came, or failed at once when no try is left.
    void endUnderFloor(qint64 moved, int windowMs, qint64 floor);
    // Its running time: of its transfers so far, the one running too.
    qint64 runningMs() const;
    // Body bytes its transfers received, all of them together.
    qint64 arrivedBytes() const;
    void pauseRunningClock();
    // What its transfer has received and how long it has been silent;
    // nothing when none runs.
    CDownloadTransfer::Activity activity() const;
    // Removes the part kept for a resume while no transfer holds it.
    void dropWaitingPart();
    // Drops the interests this download's students had in other addresses.
    void dropSuperseded();
    // Puts a copy of `localFile` in place of the cache file `target`.
    static bool replaceCachedFile(const QString &localFile, const QString &target);

    // Lives on a network lane, m_pTransferLane; deleted there (deleteOnLane).
    CDownloadTransfer *m_pTransfer = nullptr;
    CNetworkThread *m_pTransferLane = nullptr;
    int m_studentLane = -1; // the students' lane of the transfer; -1: the class's
    // The student in whose share the download runs (the first whose
    // interest remains); "" for the class's own.
    QString m_owner;
    QList<Interest> m_interests; // every student who named the address
    // Judges the floor while a transfer runs; owned (child), owners' downloads only.
    QTimer *m_pFloorCheck = nullptr;
    // What its transfers had received at moments of its running: (ms of
    // running, bytes), back to the last one before the window; of this try.
    std::deque<std::pair<qint64, qint64>> m_progress;
    QElapsedTimer m_runClock; // since its transfer started; invalid while none runs
    qint64 m_ranMs = 0;       // before that
    qint64 m_arrivedBefore = 0; // body bytes of its transfers that ended
    qint64 m_floorBytesPerSecond = kOwnerFloorBytesPerSecond;
    int m_windowMs = kOwnerWindowMs;
    bool m_endingUnderFloor = false;
    int m_retries = 0;
    int m_failures = 0;
    QTimer *m_pRetry = nullptr; // owned (child): the wait before its next try
    bool m_retryWaits = false;  // queued, its next try not yet due
    bool m_startedOver = false; // asked for whole again once: its ranges fit no part kept
    QString m_fileUrl;
    QString m_path; // where the file goes: the class's or the students' cache path
    bool m_reportProgress = false;
    QString m_requestUrl; // the address actually requested (http after a fallback)
    qint64 m_maxBytes = kDefaultMaxBytes;
    QString m_partPath; // where the running transfer writes the body
    State m_state = State::Idle;
    std::uint64_t m_arrival = 0; // its turn in the queue
    // Where its next transfer takes up the body; the part is this
    // downloader's while m_holdsPart (no transfer holds it).
    CDownloadTransfer::Resume m_resume;
    bool m_holdsPart = false;
    bool m_standingBack = false; // its transfer was asked to give way and has not ended
    int m_gaveWayForClassmates = 0;
    bool m_gaveWaySilent = false;
    QString m_server; // "scheme://host:port" of the request

    static QMap<QString, CFileDownloader *> s_works; // by cache path
    // A new downloader of `fileUrl` into `path`, or the one under way there.
    static CFileDownloader *workFor(const QString &fileUrl, const QString &path);
    static QSet<CFileDownloader *> s_all; // every downloader not yet deleted
    static int s_httpsFailures;
    static int s_transferTimeoutMs;
    static qint64 s_ownerFloorBytesPerSecond;
    static int s_ownerWindowMs;
    static qint64 s_waitingPartBytes; // of the parts downloaders hold
};
