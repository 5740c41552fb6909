#pragma once

#include <QBasicTimer>
#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <mutex>

// What the students' programs sent, between the SDK threads that receive it
// and the GUI thread that handles it. Messages keep their order of arrival;
// one sender has at most kMaxWaitingPerSender of them waiting (beyond it his
// oldest waiting one is dropped, and the log says whose and how many), and
// the GUI thread handles them in slices of about kSliceMs, with its timers,
// input and painting in between, so that no sender can hold it for long.
// Lives on the GUI thread; put() may be called on any thread.
class TQStudentInbox : public QObject
{
    Q_OBJECT

public:
    struct Message
    {
        QString body;
        QByteArray data;
        long uid = 0;
        bool inMain = false;
    };
    using Handler = std::function<void(const Message &)>;

    static constexpr int kMaxWaitingPerSender = 500;
    static constexpr int kSliceMs = 20;

    // `handle` is called on the GUI thread for each message, in order.
    explicit TQStudentInbox(Handler handle, QObject *parent = nullptr);

    // Any thread.
    void put(Message message);
    int waiting() const;

signals:
    // The inbox was empty: a drain is due on the GUI thread.
    void filled();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void drain();
    bool take(Message *message);
    void logDrops();

    Handler m_handle;
    mutable std::mutex m_mutex;
    std::deque<Message> m_queue;
    // Messages waiting per sender, and dropped since the last log line.
    std::map<long, int> m_waiting;
    std::map<long, int> m_dropped;
    QBasicTimer m_drainTimer;
};
