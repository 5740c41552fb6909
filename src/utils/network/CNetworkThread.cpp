#include "utils/network/CNetworkThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>

#include <array>
#include <future>

#include <pthread.h>

namespace {

// std::mutex rather than QMutex: ThreadSanitizer sees it.
struct NetworkLanes
{
    std::mutex mutex;
    std::array<CNetworkThread *, CNetworkThread::LaneCount> lanes{};
    bool stopped = false;
};

NetworkLanes &networkLanes()
{
    static NetworkLanes instance;
    return instance;
}

QString laneName(CNetworkThread::Lane lane)
{
    switch (lane) {
    case CNetworkThread::Service:
        return QStringLiteral("network: service");
    case CNetworkThread::ClassFiles:
        return QStringLiteral("network: class files");
    default:
        return QStringLiteral("network: student files %1").arg(int(lane) - int(CNetworkThread::StudentFiles) + 1);
    }
}

} // namespace

CNetworkThread::CNetworkThread(Lane lane, bool start)
{
    if (!start) {
        m_stopping = true;
        m_ended = true;
        return;
    }
    std::promise<QThread *> started;
    std::future<QThread *> qtThread = started.get_future();
    m_thread = std::thread([name = laneName(lane), started = std::move(started)]() mutable {
        // As a QThread names its thread (the system keeps 15 bytes).
        ::pthread_setname_np(::pthread_self(), name.toUtf8().left(15).constData());
        QThread *self = QThread::currentThread();
        self->setObjectName(name);
        started.set_value(self);
        // Until the last call posted quits it (stop()).
        QEventLoop events;
        events.exec();
    });
    m_threadId = m_thread.get_id();
    // Lives where it runs what is posted to it.
    moveToThread(qtThread.get());
}

CNetworkThread::~CNetworkThread()
{
    stop();
}

void CNetworkThread::post(std::function<void()> call)
{
    enqueue(std::move(call), false);
}

bool CNetworkThread::enqueue(std::function<void()> call, bool last)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return false;
        m_posted.push_back(std::move(call));
        ++m_postedCount;
        m_stopping = last;
        // One wake-up for what gathers before the lane turns to it.
        if (m_posted.size() > 1)
            return true;
    }
    // By name: no functor made here is read there, all it takes is under m_mutex.
    QMetaObject::invokeMethod(this, "runPosted", Qt::QueuedConnection);
    return true;
}

void CNetworkThread::runPosted()
{
    for (;;) {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            calls.swap(m_posted);
        }
        if (calls.empty())
            return;
        for (std::function<void()> &call : calls) {
            call();
            call = nullptr; // what it holds goes before the lane says it ran
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ranCount += calls.size();
        m_ran.notify_all();
    }
}

void CNetworkThread::deleteOnLane(QObject *object)
{
    if (!object || enqueue([object] { delete object; }, false))
        return;
    // The lane ends, or has: once it has, nothing runs there any more.
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ran.wait(lock, [this] { return m_ended; });
    }
    join();
    delete object;
}

void CNetworkThread::waitForPosted()
{
    if (onLane())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::uint64_t posted = m_postedCount;
    m_ran.wait(lock, [this, posted] { return m_ended || m_ranCount >= posted; });
}

QNetworkAccessManager *CNetworkThread::manager()
{
    Q_ASSERT(onLane());
    // Made on its thread, as Qt wants a manager.
    if (!m_manager && !m_managerGone)
        m_manager = new QNetworkAccessManager;
    return m_manager;
}

void CNetworkThread::stop()
{
    // Queued behind what owners posted before (the deletion of their reply
    // handlers): those go first, then the manager with what is left.
    enqueue(
        [this] {
            delete m_manager;
            m_manager = nullptr;
            m_managerGone = true;
            QThread::currentThread()->quit();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ended = true;
            m_ran.notify_all();
        },
        true);
    // Stopped already by another: it has ended, or is about to.
    join();
}

void CNetworkThread::join()
{
    if (onLane())
        return;
    std::lock_guard<std::mutex> lock(m_joinMutex);
    if (m_thread.joinable())
        m_thread.join();
}

CNetworkThread &CNetworkThread::lane(Lane lane)
{
    NetworkLanes &all = networkLanes();
    std::lock_guard<std::mutex> lock(all.mutex);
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

CNetworkThread::Lane CNetworkThread::studentFilesLane(int index)
{
    Q_ASSERT(index >= 0 && index < kStudentFilesLanes);
    return Lane(StudentFiles + qBound(0, index, kStudentFilesLanes - 1));
}

void CNetworkThread::waitForAllPosted()
{
    std::array<CNetworkThread *, LaneCount> started;
    {
        NetworkLanes &all = networkLanes();
        std::lock_guard<std::mutex> lock(all.mutex);
        started = all.lanes;
    }
    for (CNetworkThread *lane : started)
        if (lane)
            lane->waitForPosted();
}

void CNetworkThread::stopAll()
{
    // The lanes stay, stopped: what is posted to one later is never run,
    // which at the very end is what it should be. Stopped outside the lock:
    // what a lane runs meanwhile may ask for a lane.
    std::array<CNetworkThread *, LaneCount> started;
    {
        NetworkLanes &all = networkLanes();
        std::lock_guard<std::mutex> lock(all.mutex);
        all.stopped = true;
        started = all.lanes;
    }
    for (CNetworkThread *lane : started)
        if (lane)
            lane->stop();
}
