/*
 * Moves an object to a thread and deletes it there from a directly connected handler of
 * finished(), which runs on the ending thread. The destructor quits, waits, then takes the lock
 * that handler took last.
 */
#include "ObjectThread.h"

#include <QObject>

ObjectThread::ObjectThread(QObject *object, const QString &name)
    : m_object(object)
{
    m_thread.setObjectName(name);
    QObject::connect(
        &m_thread, &QThread::finished, &m_thread,
        [this] {
            delete m_object;
            std::lock_guard<std::mutex> lock(m_ended);
        },
        Qt::DirectConnection);
}

ObjectThread::~ObjectThread()
{
    if (!m_thread.isRunning() && !m_thread.isFinished()) {
        delete m_object; // never started
        return;
    }
    m_thread.quit();
    m_thread.wait();
    std::lock_guard<std::mutex> lock(m_ended);
}

void ObjectThread::start()
{
    m_object->moveToThread(&m_thread);
    m_thread.start();
}
