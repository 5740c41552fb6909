/*
 * Queues messages per sender under one mutex and hands them out in turns on the inbox's own
 * thread. A put into an empty inbox emits a queued signal that starts a drain; the drain takes one
 * message at a time, calls the handler with the mutex free, and arms a zero timer while anything
 * still waits. A sender is kept only while his queue holds something, with exactly one place in
 * the turn list of his standing, so code that fills, empties or re-ranks a queue must keep both in
 * step, and the totals too.
 */
#include "modules/live/communications/TQStudentInbox.h"

#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Senders named one by one in the drop count; the others are summed.
constexpr size_t kDropCountSenders = 1000;
// The log line names this many senders, those who lost the most.
constexpr int kDropLineSenders = 3;

} // namespace

TQStudentInbox::TQStudentInbox(Handler handle, QObject *parent)
    : QObject(parent)
    , m_handle(std::move(handle))
{
    // Queued, so that put() on an SDK thread only posts an event, and put() on the inbox's own
    // thread returns before anything is handled.
    connect(this, &TQStudentInbox::filled, this, &TQStudentInbox::drain, Qt::QueuedConnection);
}

TQStudentInbox::~TQStudentInbox()
{
    logDrops(true);
}

qint64 TQStudentInbox::costOf(const Message &message)
{
    // The fixed part gives even an empty message a cost. A body of 100 characters with 50 bytes of
    // data costs sizeof(Message) + 250.
    return qint64(sizeof(Message)) + qint64(message.body.size()) * qint64(sizeof(QChar)) + message.data.size();
}

void TQStudentInbox::put(Message message)
{
    if (message.arrivedAtMs == 0)
        message.arrivedAtMs = monotonicMillis();
    // Cost and uid are read before the message is moved into the queue, which leaves its contents
    // unspecified.
    const qint64 cost = costOf(message);
    const long uid = message.uid;
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only a put that finds nothing waiting signals; later messages are reached by the drain
        // already due.
        wasEmpty = m_waiting == 0;
        // Done before the sender is looked up, so that a join already counts for the standing its
        // own notice is queued under.
        if (message.kind != Message::Envelope && message.inMain)
            noteJoin(uid, message.kind);
        auto sender = m_senders.find(uid);
        if (sender == m_senders.end()) {
            sender = m_senders.emplace(uid, Sender()).first;
            // His id is in no turn list yet, so this only sets his standing; his one place is
            // added next.
            standOf(uid, &sender->second);
            m_turns[sender->second.standing].push_back(uid);
        }
        sender->second.queue.push_back(std::move(message));
        sender->second.bytes += cost;
        ++m_waiting;
        m_waitingBytes += cost;
        // The new message is already counted, so it may be the one dropped; a drain that then
        // finds nothing simply ends.
        dropWhileOver(uid);
    }
    if (wasEmpty)
        emit filled();
}

void TQStudentInbox::noteJoin(long uid, Message::Kind kind)
{
    if (kind == Message::Left) {
        m_joinOrder.erase(uid);
    } else if (m_joinOrder.count(uid) == 0 && m_joinOrder.size() < size_t(kMostJoinedRemembered)) {
        // Numbers start at 1, leaving 0 for "not joined", and are not reused: ids joining as 1 and
        // 2, the first returns as 3. A repeated join keeps its place.
        m_joinOrder.emplace(uid, ++m_joins);
    }
    const auto sender = m_senders.find(uid);
    if (sender != m_senders.end())
        standOf(uid, &sender->second);
}

void TQStudentInbox::standOf(long uid, Sender *sender)
{
    const auto joined = m_joinOrder.find(uid);
    sender->joinedAs = joined != m_joinOrder.end() ? joined->second : 0;
    // The list outranks the channel: a listed student stays Listed after he leaves it.
    const Standing standing = m_listed.count(uid) ? Listed : joined != m_joinOrder.end() ? Joined : NeverJoined;
    if (standing == sender->standing)
        return;
    // A sender with messages waiting takes his turns with his new standing.
    std::deque<long> &turns = m_turns[sender->standing];
    const auto turn = std::find(turns.begin(), turns.end(), uid);
    if (turn != turns.end()) {
        turns.erase(turn);
        m_turns[standing].push_back(uid);
    }
    sender->standing = standing;
}

quint64 TQStudentInbox::joinOrder(long uid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto joined = m_joinOrder.find(uid);
    return joined == m_joinOrder.end() ? 0 : joined->second;
}

void TQStudentInbox::setListed(const std::vector<long> &uids)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listed = std::unordered_set<long>(uids.begin(), uids.end());
    // standOf() moves ids between turn lists but leaves m_senders itself alone, so this loop stays
    // valid.
    for (auto &sender : m_senders)
        standOf(sender.first, &sender.second);
}

void TQStudentInbox::dropWhileOver(long uid)
{
    const auto sender = m_senders.find(uid);
    const size_t own = sender == m_senders.end() || sender->second.standing != NeverJoined
                           ? size_t(kMaxWaitingPerSender)
                           : size_t(kMaxWaitingPerUnlisted);
    // His own bound comes first, at his own expense: a listed sender's 501st message costs him one
    // of his, whatever the others hold.
    if (sender != m_senders.end() && sender->second.queue.size() > own)
        dropOne(uid);
    while (m_waiting > kMaxWaiting)
        dropOne(heaviestSender(false));
    while (m_waitingBytes > kMaxWaitingBytes)
        dropOne(heaviestSender(true));
}

// Expects at least one message waiting. byBytes matters only among listed students: 2 messages of
// 5 MB outweigh 10 small ones by bytes, but not by count.
long TQStudentInbox::heaviestSender(bool byBytes) const
{
    // Ids that never joined the channel give way first, the one whose turn
    // comes next: made-up ids put once each, and this costs next to nothing
    // however many wait (each holds kMaxWaitingPerUnlisted at most).
    // His presence notices go last: the first with an envelope.
    for (const long uid : m_turns[NeverJoined]) {
        const std::deque<Message> &queue = m_senders.at(uid).queue;
        if (std::any_of(queue.begin(), queue.end(), [](const Message &m) { return m.kind == Message::Envelope; }))
            return uid;
    }
    if (!m_turns[NeverJoined].empty())
        return m_turns[NeverJoined].front();
    // Then the latest to join the channel; listed students last, the one
    // holding the most. Linear, over those of one standing.
    const bool joined = !m_turns[Joined].empty();
    long heaviest = 0;
    std::pair<qint64, qint64> most(-1, -1);
    for (const long uid : m_turns[joined ? Joined : Listed]) {
        const Sender &sender = m_senders.at(uid);
        const qint64 count = qint64(sender.queue.size());
        // Join numbers are unique, so the latest joiner wins outright; among the listed, the
        // second value settles ties.
        const std::pair<qint64, qint64> weight = joined    ? std::make_pair(qint64(sender.joinedAs), count)
                                                 : byBytes ? std::make_pair(sender.bytes, count)
                                                           : std::make_pair(count, sender.bytes);
        if (weight > most) {
            most = weight;
            heaviest = uid;
        }
    }
    return heaviest;
}

void TQStudentInbox::dropOne(long uid)
{
    const auto sender = m_senders.find(uid);
    if (sender == m_senders.end() || sender->second.queue.empty())
        return;
    std::deque<Message> &queue = sender->second.queue;
    // His presence notices keep his online state right: his envelopes go first.
    auto victim = std::find_if(queue.begin(), queue.end(),
                               [](const Message &m) { return m.kind == Message::Envelope; });
    if (victim == queue.end())
        victim = queue.begin();
    // Measured before the erase, which destroys the message.
    const qint64 cost = costOf(*victim);
    queue.erase(victim);
    sender->second.bytes -= cost;
    --m_waiting;
    m_waitingBytes -= cost;
    // Past the limit, ids already counted keep their own count; new ones share one sum, so the map
    // stays bounded.
    if (m_dropped.size() < kDropCountSenders || m_dropped.count(uid))
        ++m_dropped[uid];
    else
        ++m_droppedOthers;
    // An emptied sender loses his turn as well, since take() reads the front of a queue without
    // checking it.
    if (queue.empty()) {
        std::deque<long> &turns = m_turns[sender->second.standing];
        turns.erase(std::find(turns.begin(), turns.end(), uid));
        m_senders.erase(sender);
    }
}

int TQStudentInbox::waiting() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waiting;
}

qint64 TQStudentInbox::waitingBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waitingBytes;
}

quint64 TQStudentInbox::taken() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_taken;
}

bool TQStudentInbox::take(Message *message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Listed students first, then ids in the channel, then the others.
    int standing = Listed;
    while (standing >= NeverJoined && m_turns[standing].empty())
        --standing;
    if (standing < NeverJoined)
        return false;
    std::deque<long> &turns = m_turns[standing];
    const long uid = turns.front();
    turns.pop_front();
    const auto sender = m_senders.find(uid);
    *message = std::move(sender->second.queue.front());
    sender->second.queue.pop_front();
    // Measured on the message moved out, which now holds the body and data, so it equals what
    // put() added.
    const qint64 cost = costOf(*message);
    sender->second.bytes -= cost;
    --m_waiting;
    m_waitingBytes -= cost;
    ++m_taken;
    if (sender->second.queue.empty())
        m_senders.erase(sender);
    else
        turns.push_back(uid);
    return true;
}

void TQStudentInbox::drain()
{
    QPointer<TQStudentInbox> self(this);
    QElapsedTimer slice;
    slice.start();
    Message message;
    // The time is checked first, so no message is taken and then left unhandled. The handler runs
    // unlocked and may call put() or joinOrder().
    while (slice.elapsed() < kSliceMs && take(&message)) {
        m_handle(message);
        // A message may end the class, and the inbox with it.
        if (!self)
            return;
    }
    logDrops(false);
    // A zero timer lets pending events run before the next slice.
    if (waiting() > 0)
        m_drainTimer.start(0, this);
    else
        m_drainTimer.stop();
}

void TQStudentInbox::logDrops(bool now)
{
    std::map<long, int> dropped;
    int others = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_dropped.empty())
            return;
        // The first drops are told at once, later ones once a minute.
        if (!m_dropPace.due() && !now)
            return;
        // Only the swap needs the mutex; sorting and logging happen after it, so put() isn't held
        // up.
        dropped.swap(m_dropped);
        others = std::exchange(m_droppedOthers, 0);
    }
    std::vector<std::pair<int, long>> bySize;
    int total = others;
    for (const auto &sender : dropped) {
        total += sender.second;
        bySize.emplace_back(sender.second, sender.first);
    }
    // Only the named few need sorting. Drops of 9, 4, 2 and 1 log as 16 messages of 4 senders,
    // naming the first three.
    const size_t named = std::min(bySize.size(), size_t(kDropLineSenders));
    std::partial_sort(bySize.begin(), bySize.begin() + long(named), bySize.end(),
                      [](const auto &a, const auto &b) { return a.first > b.first; });
    QString most;
    for (size_t i = 0; i < named; ++i)
        most += QStringLiteral("%1%2 from %3")
                    .arg(i ? QStringLiteral(", ") : QString())
                    .arg(bySize[i].first)
                    .arg(bySize[i].second);
    if (others > 0)
        most += QStringLiteral(", %1 from senders not counted apart").arg(others);
    CLog::printf("TQStudentInbox: %d messages of %d senders dropped unread (%s), they send faster than the class "
                 "reads",
                 total, int(dropped.size()) + (others > 0 ? 1 : 0), most.toUtf8().constData());
}

void TQStudentInbox::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_drainTimer.timerId())
        drain();
    else
        QObject::timerEvent(event);
}
