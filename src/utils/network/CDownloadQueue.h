#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

class CFileDownloader;

// Places every transfer of the file downloads, when and on which lane, so
// that no few students hold the class's downloads. At most kMaxRunning run
// at a time (each a connection); kClassPlaces of them are the class's own
// files' (no owner), which no student's transfer takes, and the class's own
// are started first. A student (the owner of an address) runs at most
// kMaxRunningPerOwner, and a student with nothing running gets a place
// before anyone's second: the students' places go to whoever has the fewest
// running (in turn of arrival among equals), and when none is free, the
// youngest transfer of whoever holds most is ended and queued again for him.
// So a student whose servers answer nothing holds one place at most while
// classmates wait, and honest work goes on beside him.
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

    // Queues `downloader` and starts what may start.
    static void enqueue(CFileDownloader *downloader);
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
    // The students' transfers running now.
    static int studentsRunningCount();
    // The students' lane (0 to CNetworkThread::kStudentFilesLanes - 1) where
    // `owner`'s transfers run now; -1 when none runs.
    static int studentLaneOf(const QString &owner);

private:
    // How many transfers each student runs now.
    static QHash<QString, int> runningByOwner();
    // The student's download to start next: of whoever has the fewest
    // running, below his share, first come; null when none may.
    static CFileDownloader *nextOfAStudent();
    // Ends the youngest transfer of the student who runs the most (two or
    // more) and queues it again; false when nobody runs two.
    static bool requeueYoungestOfTheMost();
    static void start(CFileDownloader *downloader);
    // The students' lane for a transfer of `downloader`'s owner now.
    static int studentLaneFor(const CFileDownloader *downloader);

    static QList<CFileDownloader *> s_queue; // in turn of arrival
    static QList<CFileDownloader *> s_running; // in turn of starting
    static std::uint64_t s_arrivals;
};
