#pragma once

#include <QString>
#include <QThread>

#include <mutex>

class QObject;

// One object of a test's (a server, a line) run on a thread of its own, so
// that what it does keeps its pace whatever the test's thread does: made
// and set up on the caller's thread, moved there by start(), and deleted
// there as the thread ends (here when it never started). Owns the object.
class ObjectThread
{
public:
    ObjectThread(QObject *object, const QString &name);
    ~ObjectThread();
    ObjectThread(const ObjectThread &) = delete;
    ObjectThread &operator=(const ObjectThread &) = delete;

    void start();
    bool isRunning() const { return m_thread.isRunning(); }

private:
    QObject *m_object;
    QThread m_thread;
    // Taken last on the object's thread and here after it ended:
    // QThread::wait joins in a way thread checkers cannot see.
    std::mutex m_ended;
};
