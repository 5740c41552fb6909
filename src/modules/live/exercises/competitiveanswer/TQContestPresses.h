#pragma once

#include <QString>

#include <unordered_map>

// Which touches of the students (a contest press, a choice answer, a
// sign-in: one action for all three) count. A touch names no interaction
// and is judged by when it reached the teacher, on her clock that never
// steps. An honest client shows its button only while a question, a
// sign-in or a contest is shown to him, so he touches only after a start
// reached him and until its end did; a modified client may press blind
// every few ms, whatever runs.
// - A touch that reaches the teacher within kLateMs after an interaction
//   ended is late for it: dropped, and it marks nothing (a changed answer
//   crossing the end, a double tap at a close), whether or not he took part.
// - A touch outside every such window while nothing takes touches, or one
//   that came before a start could have reached him and his touch come back
//   (before it or within kSeeAndPressMs of it), was sent blind: it sets
//   nothing and marks him.
// - A marked student's touches set nothing (logged once an interaction)
//   until a stretch between two interactions, outside the late window, of
//   at least kQuietMs passes without a touch of his, as every stretch does
//   for an honest client.
// - Any other touch counts for the interaction running.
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
        Counts, // for the interaction running
        Late,   // within the late window after an end: dropped, marks nothing
        Blind,  // sent before anything reached him: dropped, and he is marked
        Marked, // he is marked as pressing blind: dropped
    };

    // No one sees a button and presses it within a tenth of a second (the
    // false-start bound of a sprint), and the start still has to reach him
    // and his touch to come back: one that reaches the teacher sooner after
    // the start was sent before the start reached him.
    static constexpr qint64 kSeeAndPressMs = 100;
    // Students learn of an end only from the next class snapshot, at most a
    // second later (the status tick), and the snapshot's way to him and his
    // touch's way back take up to a second more on a slow line: a touch he
    // sent before the end reached him comes within two seconds of it.
    static constexpr qint64 kLateMs = 2000;
    // The shortest stretch between interactions, outside the late window,
    // that lifts a mark when it passes without his touch: a client pressing
    // blind more often keeps it, however soon the teacher starts the next.
    static constexpr qint64 kQuietMs = 1000;
    // Senders marked at once; the class's participants bound them far below.
    static constexpr int kMostSenders = 4096;

    // An interaction starts taking touches at `at` (monotonicMillis); one
    // still running ends there.
    Round started(Kind kind, qint64 at);
    // The interaction `round` stopped taking touches at `at`.
    void ended(const Round &round, qint64 at);

    // A touch of `sender` that reached the teacher at `arrivedAt`, the
    // interaction `running` taking touches then, or null when none does (a
    // contest not started yet takes none).
    Verdict touched(int sender, qint64 arrivedAt, const Round *running);

    // Whether his touches are dropped as he pressed blind.
    bool isMarked(int sender) const { return mMarked.count(sender) > 0; }
    int sendersMarked() const { return int(mMarked.size()); }

private:
    struct Mark
    {
        qint64 lastBlindAt = 0;
        quint64 told = 0; // the last interaction a drop of his was logged in
    };

    // A blind touch of his at `at`, `running` the interaction it hit.
    Verdict markBlind(int sender, qint64 at, const Round *running);

    quint64 mInteractions = 0;
    bool mRunning = false;
    qint64 mLastEndedAt = 0; // 0: none ended yet
    std::unordered_map<int, Mark> mMarked;
};
