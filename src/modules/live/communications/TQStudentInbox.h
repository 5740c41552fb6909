#pragma once

#include "utils/log/LogPace.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// What the students' programs sent, and their comings and goings, between
// the SDK threads that receive them and the GUI thread that handles them.
// Each sender's messages keep their order of arrival; the senders take
// turns, one message each, so that however much some send, a student who
// sends one message waits for one of each other sender's at most; students
// on the class's list take theirs before any other id, and ids that joined
// the message channel before ids that never did, so that a crowd of made-up
// ids never makes them wait. What
// waits is bounded per sender (kMaxWaitingPerSender for a student on the
// class's list or in the message channel, kMaxWaitingPerUnlisted for an id
// that never joined it) and in all
// (kMaxWaiting messages, kMaxWaitingBytes). Beyond the bound in all the
// inbox drops from those it knows least first: ids that never joined the
// message channel (the one whose turn comes next), then ids that joined it
// but are not listed (the latest to join first), and listed students' only
// when nothing else waits (the one holding the most first); a sender's
// oldest envelope goes, his presence notices last. So made-up ids, however
// many, never push out a listed student, nor a late student who joined the
// channel before them. The log says what was dropped in one line a minute.
// The GUI thread handles messages in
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
    static constexpr int kMaxWaitingPerUnlisted = 200;
    static constexpr int kMaxWaiting = 2000;
    // Ids whose join of the message channel is remembered, in join order;
    // later joiners count as never joined.
    static constexpr int kMostJoinedRemembered = 4096;
    static constexpr qint64 kMaxWaitingBytes = 32ll << 20;
    static constexpr int kSliceMs = 20;

    // `handle` is called on the GUI thread for each message.
    explicit TQStudentInbox(Handler handle, QObject *parent = nullptr);
    ~TQStudentInbox() override;

    // Any thread. A Joined or Left of the main channel also tells the inbox
    // the sender's place in the channel's join order.
    void put(Message message);
    // The students on the class's list now (replaces the last list).
    void setListed(const std::vector<long> &uids);
    // His place in the main channel's join order as the joins and leaves
    // arrived (a rejoin goes last); 0 when he is not in it.
    quint64 joinOrder(long uid) const;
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
    // Who a sender is to the class, the least known first: dropped from in
    // this order.
    enum Standing { NeverJoined, Joined, Listed };
    struct Sender
    {
        std::deque<Message> queue;
        qint64 bytes = 0;
        Standing standing = NeverJoined;
        quint64 joinedAs = 0; // his place in the join order while Joined
    };

    void drain();
    bool take(Message *message);
    // Under m_mutex.
    void dropWhileOver(long uid);
    void dropOne(long uid);
    long heaviestSender(bool byBytes) const;
    void noteJoin(long uid, Message::Kind kind);
    void standOf(long uid, Sender *sender);
    void logDrops(bool now);
    static qint64 costOf(const Message &message);

    Handler m_handle;
    mutable std::mutex m_mutex;
    std::unordered_map<long, Sender> m_senders; // only senders with messages waiting
    std::deque<long> m_turns[3];                 // those senders, in turn order, by standing
    int m_waiting = 0;
    qint64 m_waitingBytes = 0;
    quint64 m_taken = 0;
    std::unordered_set<long> m_listed;
    std::unordered_map<long, quint64> m_joinOrder; // in the main channel now
    quint64 m_joins = 0;
    // Dropped since the last log line, per sender.
    std::map<long, int> m_dropped;
    int m_droppedOthers = 0; // of senders beyond the ones counted apart
    LogPace m_dropPace; // GUI thread
    QBasicTimer m_drainTimer;
};
