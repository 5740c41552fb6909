#pragma once

#include <QList>
#include <QString>

class CFileDownloader;

// Places every transfer of the file downloads, when and on which lane. At
// most kMaxRunning at a time, at most kMaxRunningPerOwner of one owner (a
// student whose addresses they are); the class's own downloads (no owner)
// are started first. The class's own run on the class's files lane; a
// student's on the students' lane where his others run, else on the one
// with the fewest students running (then the fewest transfers), so that
// what his servers answer holds up his own files, not his classmates' (as
// far as there are lanes). GUI thread.
class CDownloadQueue
{
public:
    static constexpr int kMaxRunning = 16;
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
    // The students' lane (0 to CNetworkThread::kStudentFilesLanes - 1) where
    // `owner`'s transfers run now; -1 when none runs.
    static int studentLaneOf(const QString &owner);

private:
    // The students' lane for a transfer of `downloader`'s owner now.
    static int studentLaneFor(const CFileDownloader *downloader);

    static QList<CFileDownloader *> s_queue;
    static QList<CFileDownloader *> s_running;
};
