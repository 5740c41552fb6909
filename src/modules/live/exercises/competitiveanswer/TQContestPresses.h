#pragma once

#include <QtGlobal>

#include <unordered_map>

// Which presses of the competitive answer come from students who saw it.
// A press names no interaction and is judged by when it reached the
// teacher, so a client that presses blind every few ms, contest or not,
// would land one just after every start, before the start has even reached
// his classmates. An honest client shows its button only while a contest,
// a question or a sign-in is shown to him: a press that reaches the teacher
// while none runs, or in the moments before a contest could have reached
// him and his press come back, was sent blind, and marks its sender for the
// next contest: his presses in it are dropped (logged once). A late press or
// answer (sent before the end reached him, on a slow line) is no blind one:
// each sender's first after an interaction ends is taken for it, unless he
// already pressed or answered in it. Answers to a question and sign-ins
// never mark. Every classroom interaction that takes presses numbers itself
// here as it starts. GUI thread only.
class TQContestPresses
{
public:
    // The numbers of an interaction that started: its place among them all,
    // and among the contests (0 for a question or a sign-in).
    struct Round
    {
        quint64 interaction = 0;
        quint64 contest = 0;
    };

    // No one sees a button and presses it within a tenth of a second (the
    // false-start bound of a sprint), and the start still has to reach him
    // and his press to come back: a press that reaches the teacher sooner
    // after the start was sent before the start reached him.
    static constexpr qint64 kSeeAndPressMs = 100;
    // Senders remembered; the class's participants bound them far below.
    static constexpr int kMostSenders = 4096;

    Round started(bool contest);

    // A press that reached the teacher while no interaction took presses,
    // or while a contest was not started yet: marks him for the next
    // contest unless it is his late press for the last interaction.
    void pressedWhileNothingRan(int sender);
    // A press that reached the teacher before the interaction `started`
    // began, handled after: as above, for the interactions before it.
    void pressedBefore(int sender, const Round &started);
    // A press at the contest `round`, started at `startedAt` and not yet
    // closed, that reached the teacher at `arrivedAt` (both on the clock
    // that never steps): whether it counts.
    bool contestPressCounts(int sender, const Round &round, qint64 startedAt, qint64 arrivedAt);
    // A running question or sign-in took his answer or touch.
    void answered(int sender, const Round &round);

    // Whether his presses in the contest `round` are dropped.
    bool isMarkedFor(int sender, const Round &round) const;
    int sendersRemembered() const { return int(mSenders.size()); }

private:
    struct Sender
    {
        quint64 markedFor = 0; // the contest his presses are dropped in; 0: none
        bool told = false;     // a drop there was logged
        quint64 tookPart = 0;  // the last interaction he pressed or answered in
        quint64 lateFor = 0;   // the last interaction a late press of his was taken for
    };

    // His entry, made if there is room; null when kMostSenders are all
    // still of use.
    Sender *entry(int sender);
    // A press sent before anything reached him, the last interaction that
    // began before it being `last` and the contest it would hit `next`.
    void blind(int sender, quint64 last, quint64 next);
    // Forgets senders whose marks and presses no longer matter.
    void prune();

    quint64 mInteractions = 0;
    quint64 mContests = 0;
    std::unordered_map<int, Sender> mSenders;
};
