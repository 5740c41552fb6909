#include "utils/CNetworkThread.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QSemaphore>

#include <array>

namespace {

struct NetworkLanes
{
    QMutex mutex;
    std::array<CNetworkThread *, CNetworkThread::LaneCount> lanes{};
    bool stopped = false;
};

NetworkLanes &networkLanes()
{
    static NetworkLanes instance;
    return instance;
}

const char *laneName(CNetworkThread::Lane lane)
{
    switch (lane) {
    case CNetworkThread::Service:
        return "network: service";
    case CNetworkThread::ClassFiles:
        return "network: class files";
    default:
        return "network: student files";
    }
}

} // namespace

CNetworkThread::CNetworkThread(Lane lane, bool start)
{
    m_thread.setObjectName(QString::fromLatin1(laneName(lane)));
    if (!start)
        return;
    // Made on its thread, as Qt wants a manager: before that thread's event
    // loop runs anything posted to it.
    QSemaphore made;
    QObject::connect(
        &m_thread, &QThread::started, &m_thread,
        [this, &made] {
            m_manager = new QNetworkAccessManager;
            made.release();
        },
        Qt::DirectConnection);
    m_thread.start();
    made.acquire();
}

CNetworkThread::~CNetworkThread()
{
    stop();
}

void CNetworkThread::stop()
{
    if (!m_thread.isRunning())
        return;
    // Queued behind what owners posted before (the deletion of their reply
    // handlers): those go first, then the manager with what is left.
    QMetaObject::invokeMethod(m_manager, [this] {
        delete m_manager;
        m_manager = nullptr;
        QThread::currentThread()->quit();
    });
    m_thread.wait();
}

void CNetworkThread::waitForPosted()
{
    if (!m_thread.isRunning() || QThread::currentThread() == &m_thread)
        return;
    QMetaObject::invokeMethod(m_manager, [] {}, Qt::BlockingQueuedConnection);
}

CNetworkThread &CNetworkThread::lane(Lane lane)
{
    NetworkLanes &all = networkLanes();
    QMutexLocker lock(&all.mutex);
    CNetworkThread *&slot = all.lanes[size_t(lane)];
    if (!slot) {
        // A thread must end before the application object goes.
        static const bool stopsAtQuit = [] {
            qAddPostRoutine(&CNetworkThread::stopAll);
            return true;
        }();
        Q_UNUSED(stopsAtQuit)
        slot = new CNetworkThread(lane, !all.stopped);
    }
    return *slot;
}

void CNetworkThread::stopAll()
{
    // The lanes stay, stopped: what is posted to one later is never run,
    // which at the very end is what it should be.
    NetworkLanes &all = networkLanes();
    QMutexLocker lock(&all.mutex);
    all.stopped = true;
    for (CNetworkThread *lane : all.lanes)
        if (lane)
            lane->stop();
}
