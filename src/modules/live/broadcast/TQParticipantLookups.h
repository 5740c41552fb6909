#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>

class Failure;

// The look-ups with the service of users seen in class without a list entry:
// in the order they were asked for, users whose login is in the class's
// message channel ahead of the others (a made-up id that only sends never
// gets there first), each asked at most once at a time, and no more than
// CourseDetailBean::kLookupsPerMinute a minute however many ids speak (a
// flood of ids is never passed on to the service one for one). A look-up
// that fails for a passing reason (no answer, an HTTP error, the service busy)
// is asked again after a back-off that doubles, kAttempts times in all; only
// the service's own "not a participant of this class" ends it at once. Its
// clock never steps. GUI thread only.
class TQParticipantLookups : public QObject
{
public:
    // The service's code for a user who is no participant of the class.
    static constexpr int kNotParticipantCode = 1404;
    // Tries of one user before he is given up, and the first pause between
    // two of them (then 2 s, 4 s).
    static constexpr int kAttempts = 4;
    static constexpr qint64 kFirstBackOffMs = 1000;

    // `send` asks the service for one user; its answer comes back through
    // answered or failed.
    explicit TQParticipantLookups(std::function<void(int userId)> send, QObject *parent = nullptr);

    // True for the service's refusal; anything else is passing.
    static bool isRefusal(const Failure &f);

    // Asks for `userId` unless he is asked for already; `inChannel`: his
    // login is in the class's message channel.
    void ask(int userId, bool inChannel);
    // The service answered for him, or the class no longer waits for him.
    void answered(int userId);
    // His look-up failed for a passing reason: true when he is asked again
    // after a back-off, false when his tries are used up (he is forgotten).
    bool failed(int userId);

    // Users waiting to be asked for (in a back-off or for their turn), and
    // those the service is being asked for now.
    int waiting() const;
    int asking() const;

private:
    struct Entry
    {
        bool inChannel = false;
        bool asking = false;
        int attempts = 0;
        qint64 dueAtMs = -1; // in a back-off until then
    };

    // Sends what the minute's allowance lets go, in turn, and sets the timer
    // for the next one due.
    void pump();
    // Refills the allowance for the time passed; true when one look-up may go.
    bool takeAllowance(qint64 nowMs);
    qint64 msUntilAllowance() const;

    std::function<void(int)> m_send;
    std::map<int, Entry> m_entries;
    // Ready to be asked for, in turn: those in the channel, then the others.
    std::deque<int> m_channelQueue;
    std::deque<int> m_otherQueue;
    QElapsedTimer m_clock;
    double m_allowance = 0;
    qint64 m_allowanceAtMs = 0;
    QTimer m_timer;
};
