/*
 * Paces participant look-ups so that a full class does not exceed the allowed rate. Each user has
 * one entry, which is queued, being asked or backing off after a failure. Only pump sends: it
 * requeues users whose back-off is over, serves the channel queue before the other one, and sets
 * the timer when something must wait. The owner reports each result through answered or failed,
 * which ends the entry or schedules another try.
 */
#include "modules/live/broadcast/TQParticipantLookups.h"

#include "modules/live/bean/CourseDetailBean.h"
#include "platform/http/Failure.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// As many look-ups at once as the class has places for users it waits for;
// then the minute's allowance, spread evenly.
constexpr double kMostAtOnce = CourseDetailBean::kMostPlaceholders + CourseDetailBean::kChannelPlaceholders;
// Allowance regained per millisecond: a limit of 60 a minute, for example, would give 0.001, one
// look-up a second.
constexpr double kPerMs = CourseDetailBean::kLookupsPerMinute / 60000.0;

} // namespace

TQParticipantLookups::TQParticipantLookups(std::function<void(int)> send, QObject *parent)
    : QObject(parent), m_send(std::move(send)), m_allowance(kMostAtOnce)
{
    m_clock.start();
    // Single shot: each pump works out the next wake-up itself, and none is set when nothing waits
    // for time.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TQParticipantLookups::pump);
}

bool TQParticipantLookups::isRefusal(const Failure &f)
{
    return f.isOperationError() && f.getCode() == kNotParticipantCode;
}

// A user who already has an entry is not queued twice; a repeated call can only raise him to the
// channel queue.
void TQParticipantLookups::ask(int userId, bool inChannel)
{
    const auto found = m_entries.find(userId);
    if (found != m_entries.end()) {
        // Heard in the channel since: his turn comes with theirs.
        Entry &entry = found->second;
        if (inChannel && !entry.inChannel) {
            entry.inChannel = true;
            // A user being asked or backing off is in neither queue; the flag alone then decides
            // where pump puts him later.
            const auto queued = std::find(m_otherQueue.begin(), m_otherQueue.end(), userId);
            if (queued != m_otherQueue.end()) {
                m_otherQueue.erase(queued);
                m_channelQueue.push_back(userId);
                pump();
            }
        }
        return;
    }
    Entry &entry = m_entries[userId];
    entry.inChannel = inChannel;
    (inChannel ? m_channelQueue : m_otherQueue).push_back(userId);
    pump();
}

// The id must leave the queue along with the entry, or pump would create a fresh entry for it and
// ask again.
void TQParticipantLookups::answered(int userId)
{
    const auto found = m_entries.find(userId);
    if (found == m_entries.end())
        return;
    std::deque<int> &queue = found->second.inChannel ? m_channelQueue : m_otherQueue;
    queue.erase(std::remove(queue.begin(), queue.end(), userId), queue.end());
    m_entries.erase(found);
}

// True means the user is still being looked up; false means he is unknown here or has used up his
// attempts and was dropped.
bool TQParticipantLookups::failed(int userId)
{
    const auto found = m_entries.find(userId);
    if (found == m_entries.end())
        return false;
    Entry &entry = found->second;
    if (!entry.asking)
        return true; // asked again already
    entry.asking = false;
    if (entry.attempts >= kAttempts) {
        m_entries.erase(found);
        return false;
    }
    // The wait doubles with each failure: kFirstBackOffMs after the first attempt, twice that
    // after the second.
    entry.dueAtMs = m_clock.elapsed() + (kFirstBackOffMs << (entry.attempts - 1));
    pump();
    return true;
}

// Counts both queued users and those backing off.
int TQParticipantLookups::waiting() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const auto &e) { return !e.second.asking; }));
}

int TQParticipantLookups::asking() const
{
    return int(m_entries.size()) - waiting();
}

// Adds what has accrued since the last call, capped at kMostAtOnce, then takes one whole look-up
// if there is one; a fraction is kept for next time.
bool TQParticipantLookups::takeAllowance(qint64 nowMs)
{
    m_allowance = std::min(kMostAtOnce, m_allowance + double(nowMs - m_allowanceAtMs) * kPerMs);
    m_allowanceAtMs = nowMs;
    if (m_allowance < 1.0)
        return false;
    m_allowance -= 1.0;
    return true;
}

// Meant for right after takeAllowance refused, when the allowance is below 1. With 0.25 left it is
// the time to regain 0.75, rounded up so that the timer does not fire too early.
qint64 TQParticipantLookups::msUntilAllowance() const
{
    return qint64(std::ceil((1.0 - m_allowance) / kPerMs));
}

void TQParticipantLookups::pump()
{
    const qint64 now = m_clock.elapsed();
    // Those whose back-off is over take their turn again, ahead of those who
    // spoke after them.
    qint64 nextDue = -1;
    for (auto &[userId, entry] : m_entries) {
        if (entry.dueAtMs < 0)
            continue;
        if (entry.dueAtMs <= now) {
            entry.dueAtMs = -1;
            (entry.inChannel ? m_channelQueue : m_otherQueue).push_front(userId);
        } else if (nextDue < 0 || entry.dueAtMs < nextDue) {
            nextDue = entry.dueAtMs;
        }
    }
    // Users left when the allowance runs out stay queued, and the wake-up becomes the earlier of
    // the next allowance and the next back-off end.
    while (!m_channelQueue.empty() || !m_otherQueue.empty()) {
        if (!takeAllowance(now)) {
            const qint64 at = now + msUntilAllowance();
            nextDue = nextDue < 0 ? at : std::min(nextDue, at);
            break;
        }
        std::deque<int> &queue = m_channelQueue.empty() ? m_otherQueue : m_channelQueue;
        const int userId = queue.front();
        queue.pop_front();
        Entry &entry = m_entries[userId];
        // The entry is updated before sending, because an immediate failed call reads both fields
        // and an immediate answered call erases the entry.
        entry.asking = true;
        ++entry.attempts;
        // The sender's reply may come back at once and change the queues.
        m_send(userId);
    }
    if (nextDue >= 0)
        m_timer.start(int(std::max<qint64>(1, nextDue - now)));
}
