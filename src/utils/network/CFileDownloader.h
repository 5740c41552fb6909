#pragma once

#include "utils/network/CDownloadTransfer.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class QTimer;
class QNetworkReply;
class QUrl;

// Fetches one file by its address into the resource cache of the data folder
// and tells its listeners when it is there. GUI thread only.
//
// The class's own files (what the course lists, what the board asks for)
// live at the path FileUtils::getResourceFileFromUrl gives the address; what
// a student names (an owner's address) lives apart, at ownerFilePath, with a
// download of its own: an owner's download never joins, fails, replaces or
// removes a file or download of the class, even of the same address.
//
// The transfers run on network lanes of their own (the class's files, the
// students'), where the replies' headers are read and the bodies written:
// only their outcome comes to this thread. A student's transfer goes to the
// students' lane where his others run, else to the one with the fewest
// students running (then the fewest transfers), so that what his servers
// answer holds up his own files, not his classmates' (as far as there are
// lanes); its reply's headers are bounded before they are read
// (CBoundedHttpReply). All downloads share one queue: at most
// kMaxRunning transfers at a time, at most kMaxRunningPerOwner of one owner
// (a student whose addresses they are); the class's own downloads (no
// owner) are started first. An owner's download has kOwnerDeadlineMs in
// all; a later one of the same owner and purpose drops his interest in the
// earlier one, queued or running: one nobody else named ends as superseded,
// one another student named too goes on for him (and counts in his share).
//
// A body goes to "<cache path>.part" as it arrives (a packed one unpacked on
// the way), at most its bound of bytes (setMaxBytes): one whose header
// announces more is refused there, one that grows past it is aborted; either
// is a failed download, and a failed download leaves neither the file nor
// its ".part" behind.
//
// Use: getDownloaderWork(address) (getOwnerDownloaderWork for a student's),
// connect the signals, optionally
// setReportProgress(true), then download(true). Every download() ends in
// filedownloader_downloaded_signal (after filedownloader_downlaoded_failed_signal
// when it failed), possibly before download() returns, and the downloader then
// deletes itself. Callers never delete a downloader.
class CFileDownloader : public QObject
{
    Q_OBJECT

public:
    // Inactivity time-out of a transfer: a request that receives nothing for
    // this long fails.
    static constexpr int kDefaultTransferTimeoutMs = 30000;
    static constexpr int kMaxRunning = 16;
    static constexpr int kMaxRunningPerOwner = 4;
    static constexpr int kOwnerDeadlineMs = 30000;
    // The bound of a download whose caller names none.
    static constexpr qint64 kDefaultMaxBytes = 1024LL * 1024 * 1024;
    // What a transfer holds in memory before its bytes are written out.
    static constexpr qint64 kReadBufferBytes = 1024 * 1024;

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

    // What students' addresses bring to the cache is bounded in all: a file
    // superseded by a later address of the same owner and purpose goes, and
    // past kOwnerFilesCapBytes the oldest go first, with a line in the log
    // at most once a minute. A file in use (pinned: shown, open, being
    // marked) never goes: a superseded one goes when its last pin does (and
    // meanwhile is not counted, so that it never keeps out the file that
    // superseded it), and a new file that does not fit beside the pinned
    // ones is refused (a failed download, logged) rather than one in use
    // dropped. The next start removes them all (removeEarlierOwnerFiles):
    // they are fetched again when asked for.
    static constexpr qint64 kOwnerFilesCapBytes = 256LL * 1024 * 1024;
    static void setOwnerFilesCapForTesting(qint64 bytes); // 0 or less: the default
    static qint64 ownerFilesBytes();
    // Removes the students' files an earlier run kept; returns how many. At start.
    static int removeEarlierOwnerFiles();
    // Where a student's file of `fileUrl` is kept (whether or not it is there).
    static QString ownerFilePath(const QString &fileUrl);
    // The student's file of `fileUrl` when it is there, else "". Never downloads.
    static QString getDownloadedOwnerFile(const QString &fileUrl);
    // A user of a student's file (its path) holds it while the file is in
    // use; every pin is released once. Other paths are ignored.
    static void pinOwnerFile(const QString &path);
    static void unpinOwnerFile(const QString &path);
    static bool isOwnerFilePinned(const QString &path);
    // Removes the student's file of `fileUrl` (one that is no picture),
    // unless it is in use; false when it stays or is not there.
    static bool removeOwnerFile(const QString &fileUrl);
    // The teacher put a student's picture on the board: it becomes the
    // class's, copied to the class's path of `fileUrl` unless a file is
    // there already (which is kept). False when there is no such file.
    static bool adoptOwnerFile(const QString &fileUrl);

    // Transfers running and waiting now, in all and of one owner.
    static int runningCount() { return s_running.size(); }
    static int queuedCount() { return s_queue.size(); }
    static int runningCountOf(const QString &owner);
    // The students' lane (0 to CNetworkThread::kStudentFilesLanes - 1) where
    // `owner`'s transfers run now; -1 when none runs.
    static int studentLaneOf(const QString &owner);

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

    // The size the server announces for `url` (0 when it names none), asked
    // with a HEAD request in a nested event loop.
    static qint64 getFileSize(const QUrl &url);

    // The transfer time-out of every later request; values below 1 ms count as 1 ms.
    static void setTransferTimeout(int msecs);
    static int transferTimeout();

signals:
    void filedownloader_downloaded_signal(QString fileUrl);
    void filedownloader_downlaoded_failed_signal(QString fileUrl);
    void filedownloader_download_progress_signal(qlonglong bytesReceived, qlonglong bytesTotal);

private slots:
    void filedownloader_fileDownloaded_slot();
    void filedownloader_deadline_slot();
    void filedownloader_transferProgress_slot();
    void filedownloader_progress_slot(qlonglong bytesReceived, qlonglong bytesTotal);

private:
    enum class State { Idle, Running, Done };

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

    // A student (owner) and what he named an address for ("photo").
    struct Interest
    {
        QString owner;
        QString purpose;
        bool operator==(const Interest &other) const { return owner == other.owner && purpose == other.purpose; }
    };

    // Reports what `running` (another downloader of the same address)
    // reports; the students this one serves are served by it.
    void follow(CFileDownloader *running);
    // One more student who named this address, and what for.
    void addInterest(const Interest &interest);
    // Drops the interest of `interest`'s owner and purpose in every other
    // address's download: a download nobody wants any more ends as
    // superseded.
    void dropSupersededBy(const Interest &interest);
    // Leaves the work map, emits the ending signals and schedules deletion.
    void finish(bool failed);
    // Sends the request now; the queue decided it may go.
    void startTransfer();
    // Leaves the queue and the running set.
    void leaveQueue();
    // Starts what the queue allows.
    static void startQueued();
    // The students' lane for a transfer of `owner` now.
    int studentLaneFor(const QString &owner) const;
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
    QTimer *m_pDeadline = nullptr; // owned (child); owners' downloads only
    QString m_fileUrl;
    QString m_path; // where the file goes: the class's or the students' cache path
    bool m_reportProgress = false;
    QString m_requestUrl; // the address actually requested (http after a fallback)
    qint64 m_maxBytes = kDefaultMaxBytes;
    QString m_partPath; // where the running transfer writes the body
    State m_state = State::Idle;

    static QMap<QString, CFileDownloader *> s_works; // by cache path
    // A new downloader of `fileUrl` into `path`, or the one under way there.
    static CFileDownloader *workFor(const QString &fileUrl, const QString &path);
    static QList<CFileDownloader *> s_queue;
    static QList<CFileDownloader *> s_running;
    static QSet<CFileDownloader *> s_all; // every downloader not yet deleted
    struct OwnerFile
    {
        QString url;
        QString path;
        QList<Interest> interests; // whom it serves; none once all superseded it
        qint64 bytes = 0;
        bool superseded = false; // goes when its last pin goes
    };
    // Counts the file just stored for an owner, dropping what it supersedes
    // and what no longer fits; false (the file removed) when it does not fit
    // beside the files in use.
    bool keepOwnerFile();
    // Removes the file of the entry at `index` now, or marks it to go with
    // its last pin.
    static void dropOwnerFile(int index);
    static void writeOwnerFilesIndex();
    static QList<OwnerFile> s_ownerFiles; // oldest first
    static QHash<QString, int> s_ownerFilePins; // by path
    static qint64 s_ownerFilesCap;
    static int s_httpsFailures;
    static int s_transferTimeoutMs;
};
