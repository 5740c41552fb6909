#pragma once

#include <QThread>

class QNetworkAccessManager;

// A thread of its own for network transfers, with the network manager that
// lives on it. Qt reads a reply's headers on its manager's thread (each
// Set-Cookie line again for every one, so thousands of them take seconds):
// there, what a server answers never holds the thread that asked for it.
// Three lanes, so that an address a student names never delays the service's
// calls or the class's own files.
//
// Objects that handle a reply are moved to thread() and talk to their owner
// through queued signals; the owner deletes them with deleteLater() (thread
// safe), never directly. A lane starts on first use and stops as the
// application goes: its manager is deleted on it (with the replies still
// under way) after what was posted before, then the thread ends. A stopped
// lane stays (never run again): manager() is then null.
class CNetworkThread
{
public:
    enum Lane { Service, ClassFiles, StudentFiles, LaneCount };

    static CNetworkThread &lane(Lane lane);
    // Stops every lane started. At quit.
    static void stopAll();

    QThread *thread() { return &m_thread; }
    // Returns once the lane has run what was posted to it before (deletions
    // included); at once when it is stopped. Never on the lane itself.
    void waitForPosted();
    // Lives on thread(); only used there, where it is null once stopped.
    QNetworkAccessManager *manager() const { return m_manager; }

    CNetworkThread(const CNetworkThread &) = delete;
    CNetworkThread &operator=(const CNetworkThread &) = delete;

private:
    CNetworkThread(Lane lane, bool start);
    ~CNetworkThread();
    void stop();

    QThread m_thread;
    QNetworkAccessManager *m_manager = nullptr; // deleted on m_thread by stop()
};
