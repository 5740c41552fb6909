#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>

class CFileDownloader;

// Places every transfer of the file downloads, when and on which lane, so
// that no few students hold the class's downloads. Of the kMaxRunning
// places (each a transfer), kClassPlaces are the class's own files' (no
// owner), which no student's transfer takes, and the class's own are started
// first. A student's transfer whose body has grown by less than
// CDownloadTransfer::kMovingBytes for kStallMs (its server answers nothing,
// stopped, or trickles under a second's worth of a student's download's
// floor) holds no place: it runs on, its connection open, while the place
// goes to another; the students' transfers are kMaxStudentTransfers at most,
// places or not. A student (the owner of
// an address) runs at most kMaxRunningPerOwner, and a student with nothing
// running gets a place before anyone's second: the students' places go to
// whoever has the fewest running, then to transfers whose server has none
// of ours stalled now and that never gave way for silence, then in turn of
// arrival. When no place is free, one of whoever holds the most places (two
// or more) gives way to a student with none: of his that never gave way to
// a classmate and lose nothing by it (what came is kept: its server sends
// ranges; or nothing came yet), the one that has received least (the
// youngest of equals), so that none gives way twice; where every second
// place is held by one that may not give way, that place counts as none for
// the student with none, who gets one beyond the places instead of waiting
// behind it. When only connections are lacking, the stalled transfer that
// loses least by it, then the one silent longest, gives way to one whose
// server is not silent.
// One that gave way waits in its turn, its window stopped, and goes on
// where it stopped (CFileDownloader, CDownloadTransfer); one to be tried
// again after a failure waits in its turn too, and for its wait. So
// students whose servers answer nothing, or trickle, hold no place while
// classmates wait, and honest work goes on beside them.
//
// The class's own run on the class's files lane; a student's on the
// students' lane where his others run, else on the one with the fewest
// students running (then the fewest transfers), so that what his servers
// answer holds up his own files, not his classmates' (as far as there are
// lanes). GUI thread.
class CDownloadQueue
{
public:
    static constexpr int kMaxRunning = 16;
    static constexpr int kClassPlaces = 4;
    static constexpr int kMaxRunningStudents = kMaxRunning - kClassPlaces;
    static constexpr int kMaxRunningPerOwner = 4;
    static constexpr int kMaxStudentTransfers = 2 * kMaxRunningStudents;
    // Silence after which a student's transfer holds no place: far under a
    // busy server's first byte, which loses nothing by it.
    static constexpr int kStallMs = 1000;

    // Queues `downloader` and starts what may start.
    static void enqueue(CFileDownloader *downloader);
    // Queues again, in its turn of arrival, a download that ran: first
    // among its student's waiting ones.
    static void requeue(CFileDownloader *downloader);
    // Takes `downloader` out of the queue and the running set.
    static void remove(CFileDownloader *downloader);
    // Starts what may start.
    static void startQueued();
    // The downloads queued and running.
    static QList<CFileDownloader *> underWay() { return s_queue + s_running; }

    // Transfers running and waiting now, in all and of one owner.
    static int runningCount() { return s_running.size(); }
    static int queuedCount() { return s_queue.size(); }
    static int runningCountOf(const QString &owner);
    // The students' transfers running now, and those of them holding a place.
    static int studentsRunningCount();
    static int studentPlacesTaken();
    // The students' lane (0 to CNetworkThread::kStudentFilesLanes - 1) where
    // `owner`'s transfers run now; -1 when none runs.
    static int studentLaneOf(const QString &owner);

private:
    // A student's running transfer whose body has not moved for kStallMs.
    static bool isStalled(const CFileDownloader *downloader);
    // Whether a queued download may start now: it is not waiting for its
    // transfer that gave way to end, nor for its next try.
    static bool isDue(const CFileDownloader *downloader);
    static bool holdsPlace(const CFileDownloader *downloader);
    // The servers ("scheme://host:port") of the stalled transfers.
    static QSet<QString> stalledServers();
    // Whether `downloader`'s server seems to answer nothing: it gave way
    // for silence, or a running transfer to its server is stalled (its
    // server in `stalled`).
    static bool isSuspect(const CFileDownloader *downloader, const QSet<QString> &stalled);
    // How many transfers each student runs now (`places`: only those
    // holding a place).
    static QHash<QString, int> runningByOwner(bool places = false);
    // The student's download to start next: of whoever has the fewest
    // running, below his share, then not suspect, then first come; null
    // when none may.
    static CFileDownloader *nextOfAStudent();
    // Makes a place for a student with none: a transfer of whoever holds
    // most places (two or more) that never gave way to a classmate and
    // loses nothing by it gives way; false when there is none.
    static bool makePlaceOfTheMost();
    // The places students hold beyond their first.
    static int secondPlaces();
    // Makes a connection: the stalled transfer that loses least by it, then
    // the one silent longest, gives way; false when none is stalled.
    static bool makeRoomOfTheSilent();
    // Ends `downloader`'s transfer and queues it again in its turn.
    static void giveWay(CFileDownloader *downloader, bool forClassmate);
    static void start(CFileDownloader *downloader);
    // Runs startQueued when the next running transfer may stall, while a
    // student waits.
    static void watchForStalls();
    // The students' lane for a transfer of `downloader`'s owner now.
    static int studentLaneFor(const CFileDownloader *downloader);

    static QList<CFileDownloader *> s_queue; // in turn of arrival
    static QList<CFileDownloader *> s_running; // in turn of starting
    static std::uint64_t s_arrivals;
};
