#include "modules/live/communications/TQStudentInbox.h"

#include "utils/CLog.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>
#include <utility>

TQStudentInbox::TQStudentInbox(Handler handle, QObject *parent)
    : QObject(parent)
    , m_handle(std::move(handle))
{
    connect(this, &TQStudentInbox::filled, this, &TQStudentInbox::drain, Qt::QueuedConnection);
}

void TQStudentInbox::put(Message message)
{
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const long uid = message.uid;
        int &waiting = m_waiting[uid];
        if (waiting >= kMaxWaitingPerSender) {
            const auto oldest = std::find_if(m_queue.begin(), m_queue.end(),
                                             [uid](const Message &m) { return m.uid == uid; });
            if (oldest != m_queue.end()) {
                m_queue.erase(oldest);
                --waiting;
                ++m_dropped[uid];
            }
        }
        wasEmpty = m_queue.empty();
        m_queue.push_back(std::move(message));
        ++waiting;
    }
    if (wasEmpty)
        emit filled();
}

int TQStudentInbox::waiting() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_queue.size());
}

bool TQStudentInbox::take(Message *message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty())
        return false;
    *message = std::move(m_queue.front());
    m_queue.pop_front();
    const auto waiting = m_waiting.find(message->uid);
    if (waiting != m_waiting.end() && --waiting->second <= 0)
        m_waiting.erase(waiting);
    return true;
}

void TQStudentInbox::drain()
{
    QPointer<TQStudentInbox> self(this);
    QElapsedTimer slice;
    slice.start();
    Message message;
    while (slice.elapsed() < kSliceMs && take(&message)) {
        m_handle(message);
        // A message may end the class, and the inbox with it.
        if (!self)
            return;
    }
    logDrops();
    if (waiting() > 0)
        m_drainTimer.start(0, this);
    else
        m_drainTimer.stop();
}

void TQStudentInbox::logDrops()
{
    std::map<long, int> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_dropped);
    }
    for (const auto &sender : dropped)
        CLog::printf("TQStudentInbox: %d messages of %ld dropped unread, he sends faster than the class reads",
                     sender.second, sender.first);
}

void TQStudentInbox::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_drainTimer.timerId())
        drain();
    else
        QObject::timerEvent(event);
}
