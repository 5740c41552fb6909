#pragma once

#include "utils/LogPace.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>

// What the students' programs sent, and their comings and goings, between
// the SDK threads that receive them and the GUI thread that handles them.
// Each sender's messages keep their order of arrival; the senders take
// turns, one message each, so that however much some send, a student who
// sends one message waits for one of each other sender's at most. What
// waits is bounded per sender (kMaxWaitingPerSender) and in all (kMaxWaiting
// messages, kMaxWaitingBytes): beyond a bound the oldest message of the
// sender holding the most is dropped (his presence notices last), and the
// log says so in one line a minute. The GUI thread handles messages in
// slices of about kSliceMs, with its timers, input and painting in between.
// Lives on the GUI thread; put() may be called on any thread.
class TQStudentInbox : public QObject
{
    Q_OBJECT

public:
    struct Message
    {
        // An envelope, or the sender joining or leaving a channel.
        enum Kind { Envelope, Joined, Left };

        QString body;
        QByteArray data;
        long uid = 0;
        bool inMain = false;
        Kind kind = Envelope;
        // When it reached us, on the clock that never steps; put() sets it.
        qint64 arrivedAtMs = 0;
    };
    using Handler = std::function<void(const Message &)>;

    static constexpr int kMaxWaitingPerSender = 500;
    static constexpr int kMaxWaiting = 2000;
    static constexpr qint64 kMaxWaitingBytes = 32ll << 20;
    static constexpr int kSliceMs = 20;

    // `handle` is called on the GUI thread for each message.
    explicit TQStudentInbox(Handler handle, QObject *parent = nullptr);
    ~TQStudentInbox() override;

    // Any thread.
    void put(Message message);
    int waiting() const;
    qint64 waitingBytes() const;
    // Messages handed to the GUI thread so far.
    quint64 taken() const;

signals:
    // The inbox was empty: a drain is due on the GUI thread.
    void filled();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    struct Sender
    {
        std::deque<Message> queue;
        qint64 bytes = 0;
    };

    void drain();
    bool take(Message *message);
    // Under m_mutex.
    void dropWhileOver(long uid);
    void dropOne(long uid);
    long heaviestSender(bool byBytes) const;
    void logDrops(bool now);
    static qint64 costOf(const Message &message);

    Handler m_handle;
    mutable std::mutex m_mutex;
    std::unordered_map<long, Sender> m_senders; // only senders with messages waiting
    std::deque<long> m_turns;                    // those senders, in turn order
    int m_waiting = 0;
    qint64 m_waitingBytes = 0;
    quint64 m_taken = 0;
    // Dropped since the last log line, per sender.
    std::map<long, int> m_dropped;
    int m_droppedOthers = 0; // of senders beyond the ones counted apart
    LogPace m_dropPace; // GUI thread
    QBasicTimer m_drainTimer;
};
