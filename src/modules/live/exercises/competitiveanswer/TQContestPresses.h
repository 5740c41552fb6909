#pragma once

#include <QString>

#include <deque>
#include <unordered_map>

// Which touches of the students (a contest press, a choice answer, a
// sign-in: one action for all three) count, and for which interaction. A
// touch names no interaction and is judged by when it reached the teacher,
// on her clock that never steps, against when each interaction started and
// ended, however late it is read. An honest client shows its button only
// while a question, a sign-in or a contest is shown to him, so he touches
// only after a start reached him and until its end did; a modified client
// may press blind every few ms, whatever runs.
// - Late: a touch within kLateMs after an end (the students learn of it
//   from the next class snapshot, a second later at most, the way there and
//   back takes up to a second more on a slow line, and a touch his client
//   queued before the end and sent again after a short drop or a lost
//   packet's retransmissions comes up to 3 s after that) is dropped, marks
//   nothing and never counts for any interaction.
// - A start the teacher asks before the last end's late window and a quiet
//   stretch of kQuietMs after it have passed reaches the students only then
//   (startDueAt; the dialogs hold it), so no late touch meets a start, and
//   a client pressing blind without a pause touches in that stretch.
// - A touch that reached the teacher within an interaction (from kSeeAndPressMs
//   after its start until its end) counts for that one, also when it is read
//   after its end.
// - Blind: a touch within kSeeAndPressMs after a start was sent before the
//   start reached him: it marks him for that interaction. A touch outside
//   every late window while nothing ran marks him for the one interaction
//   that starts within kMarkMs after it, if any (kRepeatedMarkMs once such
//   touches of his come on a schedule). A marked student's touches
//   in that interaction are dropped (logged once an interaction); a later
//   start lifts the mark.
// Every classroom interaction that takes touches tells its start and end
// here. GUI thread only.
class TQContestPresses
{
public:
    enum class Kind { Question, SignIn, Contest };

    // An interaction that started: its place among them all and when.
    struct Round
    {
        quint64 interaction = 0;
        Kind kind = Kind::Question;
        qint64 startedAt = 0;
    };

    enum class Verdict {
        Counts, // for `interaction`: the running one, or one that ended since
        Late,   // within the late window after an end: dropped, marks nothing
        Blind,  // sent before anything reached him: dropped, and he is marked
        Marked, // he is marked for `interaction` as pressing blind: dropped
    };

    struct Judgement
    {
        Verdict verdict = Verdict::Late;
        // The interaction it counts for or is dropped from; 0 for none.
        quint64 interaction = 0;
    };

    // No one sees a button and presses it within a tenth of a second (the
    // false-start bound of a sprint), and the start still has to reach him
    // and his touch to come back: one that reaches the teacher sooner after
    // the start was sent before the start reached him.
    static constexpr qint64 kSeeAndPressMs = 100;
    // The next snapshot (1 s), the way there and back on a slow line (1 s),
    // and a touch resent after a short drop or a lost packet (TCP resends
    // after 1 s, then 2 s more): a touch sent before the end reached him
    // comes within this of the end.
    static constexpr qint64 kLateMs = 5000;
    // The stretch after a late window before a held start: a client pressing
    // blind without a pause touches in it and is marked for that start.
    static constexpr qint64 kQuietMs = 1000;
    // A touch while nothing runs marks its sender for an interaction that
    // starts this soon after it, and for none later: an honest client's
    // stray touch (one resent after a drop, a burst of a resent queue) costs
    // him that one at most.
    static constexpr qint64 kMarkMs = 5000;
    // Touches while nothing runs spread over a second or more, each within
    // kRepeatMs of the one before, are a client pressing on a schedule, not
    // a stray: from then on they mark him for an interaction that starts
    // within kRepeatedMarkMs. A client pressing blind every T seconds
    // escapes the mark only with T above that (or above kRepeatMs, where
    // each press is a stray of its own), and then his press lands in a
    // start's first half second (before the quickest hand of a class) once
    // in T / 0.5 starts: under 3 in 100 contests.
    static constexpr qint64 kSeriesMs = 1000;
    static constexpr qint64 kRepeatMs = 60000;
    static constexpr qint64 kRepeatedMarkMs = 15000;
    // Senders marked at once; the class's participants bound them far below.
    static constexpr int kMostSenders = 4096;
    // Interactions remembered to judge a touch read late; starts are 6 s
    // apart at least, so this is more than half a minute of them.
    static constexpr int kRoundsKept = 8;

    // When an interaction the teacher starts at `askedAt` (monotonicMillis)
    // may reach the students: then, or once the last end's late window and
    // the quiet stretch after it have passed. A start asked while one still
    // runs (no dialog does) is not held: that one ends at it, and the new
    // one's touches count only past that end's late window.
    qint64 startDueAt(qint64 askedAt) const;
    // An interaction starts taking touches at `at`; one still running ends
    // there.
    Round started(Kind kind, qint64 at);
    // The interaction `round` stopped taking touches at `at`.
    void ended(const Round &round, qint64 at);

    // A touch of `sender` that reached the teacher at `arrivedAt`.
    Judgement touched(int sender, qint64 arrivedAt);

    // Senders whose blind touches are remembered (marked, or pressing on a
    // schedule).
    int sendersRemembered() const { return int(mMarked.size()); }

    // Test seam: everything remembered (starts, ends, blind touches) moves
    // `ms` into the past, as if that much more time had passed; only while
    // nothing runs. The product never calls it.
    void skipAheadForTest(qint64 ms);

private:
    struct Span
    {
        Round round;
        qint64 endedAt = 0; // 0 while it runs
    };
    struct Mark
    {
        // His last blind touch while nothing ran, for the next start to
        // take, and the reach it had; 0 when none waits.
        qint64 pendingAt = 0;
        qint64 pendingReach = 0;
        // His touches while nothing ran, each within kRepeatMs of the one
        // before: the first and the last.
        qint64 seriesFrom = 0;
        qint64 lastIdleAt = 0;
        quint64 markedFor = 0;
        quint64 told = 0; // the last interaction a drop of his was logged in
    };

    // His mark, made when he has none; null when kMostSenders are marked.
    Mark *markOf(int sender);
    // A touch of his within kSeeAndPressMs of `span`'s start: it marks him
    // for that one.
    Judgement markBlind(int sender, const Span &span);
    // A touch of his at `at` while nothing ran, outside every late window;
    // `next` is the start that came after it and before it was read, if any.
    Judgement markIdle(int sender, qint64 at, const Span *next);
    // How soon after his last touch while nothing ran a start must come
    // for him to be marked for it.
    static qint64 reachOf(const Mark &mark);
    static void logBlind(int sender, const QString &how, const QString &cost);
    void logLate(int sender, qint64 at, const Span &span) const;

    quint64 mInteractions = 0;
    std::deque<Span> mSpans; // the last kRoundsKept, oldest first
    // Touches before this cannot be placed (a forgotten interaction or its
    // late window): taken as late.
    qint64 mForgottenUntil = 0;
    std::unordered_map<int, Mark> mMarked;
};
