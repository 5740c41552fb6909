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
// only after a start reached him and until its end did, and what he sent
// before the end reached him comes after it at most kTailMs late: at once,
// or, after a drop or a lost packet, as a resent run of a few touches
// within kBurstMs. A modified client may press blind every few ms, whatever
// runs.
// - Late: a touch within kLateMs after an end, or in the tail after it
//   (until kTailMs) while nothing runs, is dropped, marks nothing and never
//   counts for any interaction.
// - A start the teacher asks before the last end's late window and a quiet
//   stretch of kQuietMs after it have passed reaches the students only then
//   (startDueAt; the dialogs hold it), so no touch of the usual late ones
//   meets a start. A tail past the window may still come within the next
//   interaction: it counts for it, as nothing tells it from a quick hand.
// - A touch that reached the teacher within an interaction (from kSeeAndPressMs
//   after its start until its end) counts for that one, also when it is read
//   after its end.
// - Blind: a touch within kSeeAndPressMs after a start was sent before the
//   start reached him (unless it is the tail of the end before: one run past
//   the late window): it marks him for that interaction. A touch past every
//   tail while nothing runs marks him for the one interaction that starts
//   within kMarkMs after it, if any (kRepeatedMarkMs once such touches of
//   his come on a schedule). A schedule is told from honest late touches by
//   what only a schedule does: touches past every tail that go on, or, end
//   after end, touches spread wider than a resent run (or more of them past
//   the late window than a run holds). From then on every touch of his
//   while nothing runs, late ones too, marks him for the one interaction
//   that starts within kRepeatedMarkMs after it. A marked student's touches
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
        Late,   // after an end (its late window, or its tail): dropped, marks nothing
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
    // after 1 s, then 2 s more): most touches sent before the end reached
    // him come within this of the end. The starts wait for it.
    static constexpr qint64 kLateMs = 5000;
    // The stretch after a late window before a held start.
    static constexpr qint64 kQuietMs = 1000;
    // The latest a touch sent before the end reached him comes: the window's
    // first two seconds and three resends (1, 2 and 4 s), on a phone's
    // hotspot that drops for seconds. Such a tail costs its sender nothing;
    // one that comes past a held start counts for that interaction.
    static constexpr qint64 kTailMs = 9000;
    // A queue of touches resent after a drop comes within this, a few
    // touches at most: touches after one end spread wider, or more of them
    // past the late window, come on a schedule.
    static constexpr qint64 kBurstMs = 2500;
    static constexpr int kBurstTouches = 4;
    // A touch while nothing runs, past every tail, marks its sender for an
    // interaction that starts this soon after it, and for none later: an
    // honest client's stray touch (one resent after a long drop) costs him
    // that one at most.
    static constexpr qint64 kMarkMs = 5000;
    // A touch while nothing runs past every tail, seen again kSeriesMs or
    // more after an earlier one and each within kRepeatMs of the one before,
    // comes on a schedule (or is a second stray): from then on each such
    // touch of his marks him for an interaction that starts within
    // kRepeatedMarkMs. Only touches past every tail do; his late touches
    // too once kGoingOnTouches of them come so (presses that go on).
    static constexpr qint64 kSeriesMs = 1000;
    static constexpr qint64 kRepeatMs = 60000;
    static constexpr qint64 kRepeatedMarkMs = 15000;
    static constexpr int kGoingOnTouches = 3;
    // What no honest student's late touches show however many ends he
    // tails (each comes as one run): an end after which his touches spread
    // wider than a resent run, or more of them past the late window than a
    // run holds, and a touch in a start's first moments. Seen kShownTimes
    // times, each within kShownRepeatMs of the one before (a late touch
    // and a resent queue after one end, twice in a row, is a flaky line),
    // it shows a schedule: from then on each of his touches while nothing
    // runs, late ones too, marks him for an interaction that starts within
    // kRepeatedMarkMs. A client pressing blind every T seconds escapes the
    // mark only where T leaves him one touch after each end and none past
    // its tail, where he looks like a student who tails every end; then
    // his press lands in a start's first half second (before the quickest
    // hand of a class) once in T / 0.4 starts.
    static constexpr int kShownTimes = 3;
    static constexpr qint64 kShownRepeatMs = 300000;
    // Senders remembered at once; the class's participants bound them far
    // below.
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

    // When the last interaction ended; 0 when none has.
    qint64 lastEndedAt() const;
    // The class's last interaction ended at `endedAt`, before this rule
    // began (in the class's earlier entry): its late touches, its tail and
    // the hold of a start after it are judged as that entry would have.
    // Before any start only.
    void continueAfter(qint64 endedAt);

    // Senders remembered (marked, pressing on a schedule, or touching after
    // an end).
    int sendersRemembered() const { return int(mMarked.size()); }

    // Test seam: everything remembered (starts, ends, touches) moves `ms`
    // into the past, as if that much more time had passed (below 0: as if
    // less had); only while nothing runs. The product never calls it.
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
        // What showed a schedule of his, each within the series' memory of
        // the one before: the first and the last, and how many. Touches
        // past every tail make one (`idle`); what no honest student's late
        // touches show makes the other (`shown`).
        struct Series
        {
            qint64 from = 0;
            qint64 last = 0;
            int count = 0;
        };
        Series idle;
        Series shown;
        // His touches after the end he touched after last (until the next
        // start's first moments): the first and the last, how many, and of
        // those past the late window the first and how many.
        qint64 gapEnd = -1;
        qint64 gapFirst = 0;
        qint64 gapLast = 0;
        int gapTouches = 0;
        qint64 tailFirst = 0;
        int tailTouches = 0;
        bool gapSeen = false; // it showed a schedule
        quint64 markedFor = 0;
        quint64 told = 0; // the last interaction a drop of his was logged in
    };

    // His mark, made when he has none; null when kMostSenders are marked.
    Mark *markOf(int sender);
    // A touch of his within kSeeAndPressMs of `span`'s start.
    Judgement atStart(int sender, qint64 at, const Span &span);
    // A touch of his at `at` after `end`, within its late window or its
    // tail, nothing running (or read after the next start).
    Judgement afterEnd(int sender, qint64 at, const Span &end);
    // A touch of his at `at` while nothing ran, past every tail.
    Judgement idle(int sender, qint64 at);
    // Marks him for the next start after `at` within `reach`, the one that
    // came since if any.
    Judgement markNext(int sender, Mark &mark, qint64 at, qint64 reach);
    // Marks him for `span`, which he touched before it could reach him.
    Judgement markBlind(int sender, Mark *mark, qint64 at, const Span &span);
    // His touch at `at` after the end at `end`, into what he touched after
    // it; true when it shows a schedule (a first time in that gap).
    static bool noteGap(Mark &mark, qint64 end, qint64 at);
    // Something of his at `at` showed a schedule, into a series whose
    // events come within `memoryMs` of each other.
    static void seen(Mark::Series &series, qint64 at, qint64 memoryMs);
    // The series shows him pressing on a schedule at `at`: seen `times` at
    // least, the last within `memoryMs`.
    static bool onSchedule(const Mark::Series &series, qint64 at, int times, qint64 memoryMs);
    // What he touches while nothing runs, late touches too, marks him.
    static bool pressesOn(const Mark &mark, qint64 at);
    // The first start after `at`, if one came.
    const Span *nextAfter(qint64 at) const;
    static void logBlind(int sender, const QString &how, const QString &cost);
    void logLate(int sender, qint64 at, const Span &span) const;

    quint64 mInteractions = 0;
    std::deque<Span> mSpans; // the last kRoundsKept, oldest first
    // Touches before this cannot be placed (a forgotten interaction or its
    // late window): taken as late.
    qint64 mForgottenUntil = 0;
    std::unordered_map<int, Mark> mMarked;
};
