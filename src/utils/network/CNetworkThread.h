#pragma once

#include <QObject>
#include <QThread>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class QNetworkAccessManager;

// A thread of its own for network transfers, with the network manager that
// lives on it. Qt reads a reply's headers on its manager's thread (each
// Set-Cookie line again for every one, so thousands of them take seconds):
// there, what a server answers never holds the thread that asked for it.
// Lanes apart, so that an address a student names never delays the service's
// calls or the class's own files, and one student's addresses never delay
// another's: the students' files have kStudentFilesLanes lanes of their own
// (studentFilesLane), a student's transfers on one of them at a time
// (CDownloadQueue chooses which), so a class of any size costs a fixed
// number of threads.
//
// Objects that handle a reply are moved to thread(); their owner hands them
// work with post() and lets them go with deleteOnLane(), never directly. They
// tell their owner through queued signals without arguments, and the owner
// takes what they have for it under their own lock. Everything crosses
// between the threads under std::mutex, where ThreadSanitizer sees it (Qt's
// event queue hands over under a lock it cannot see).
//
// A lane starts on first use and stops as the application goes: its manager
// is deleted on it (with the replies still under way) after what was posted
// before, then the thread ends and is joined, its thread-local clean-up
// (OpenSSL's among them, which takes locks OpenSSL frees at exit) done
// before the lane is reported ended. A stopped lane stays (never run again):
// what is posted to it then is dropped, and manager() is null.
class CNetworkThread : public QObject
{
    Q_OBJECT

public:
    // A few, however large the class: CDownloadQueue spreads the students
    // over them, the fewest students on a lane first.
    static constexpr int kStudentFilesLanes = 4;
    // StudentFiles is the first of the students' lanes.
    enum Lane { Service, ClassFiles, StudentFiles, LaneCount = StudentFiles + kStudentFilesLanes };

    static CNetworkThread &lane(Lane lane);
    // The students' lane `index` (0 to kStudentFilesLanes - 1).
    static Lane studentFilesLane(int index);
    static bool isStudentFilesLane(Lane lane) { return lane >= StudentFiles && lane < LaneCount; }
    // Stops every lane started. At quit.
    static void stopAll();
    // Returns once every lane started has run what was posted to it before.
    static void waitForAllPosted();

    // Any thread: runs `call` on the lane, after what was posted before.
    void post(std::function<void()> call);
    // Any thread: deletes `object` (living on the lane) there, after what was
    // posted before; on the caller's thread once the lane has ended.
    void deleteOnLane(QObject *object);
    // Returns once the lane has run what was posted to it before (deletions
    // included); at once when it has ended, or on the lane itself.
    void waitForPosted();
    // On the lane only: made on first use there, null once stopped.
    QNetworkAccessManager *manager();

    CNetworkThread(const CNetworkThread &) = delete;
    CNetworkThread &operator=(const CNetworkThread &) = delete;

private:
    CNetworkThread(Lane lane, bool start);
    ~CNetworkThread() override;
    void stop();
    // Returns once the lane's thread has ended, its thread-local clean-up
    // included; at once when it never started.
    void join();
    // Queues `call` unless the lane is stopping; `last` stops it.
    bool enqueue(std::function<void()> call, bool last);
    Q_INVOKABLE void runPosted();
    bool onLane() const { return std::this_thread::get_id() == m_threadId; }

    // A thread of its own rather than a QThread, whose own wait returns
    // before the thread's thread-local clean-up has run: Qt takes it for
    // one of its own (QThread::currentThread() there) and runs its events.
    std::thread m_thread;
    std::thread::id m_threadId;
    std::mutex m_joinMutex;                     // one joins, the others wait
    QNetworkAccessManager *m_manager = nullptr; // on the lane only
    bool m_managerGone = false;                 // on the lane only

    std::mutex m_mutex;
    std::condition_variable m_ran;
    std::deque<std::function<void()>> m_posted; // under m_mutex
    std::uint64_t m_postedCount = 0;            // under m_mutex
    std::uint64_t m_ranCount = 0;               // under m_mutex
    bool m_stopping = false;                    // under m_mutex: nothing more is queued
    bool m_ended = false;                       // under m_mutex: the lane ran its last call
};
