#pragma once

#include <QString>

// Classes of honest students and one client that presses without reading
// the class, their touches' arrival times drawn at random and handed to
// TQContestPresses as the class window hands them: starts held as the
// dialogs hold them (startDueAt), each touch read a moment after it came
// (the inbox's slices), a touch counted for the interaction the rule names.
// No window, no clock: it runs in simulated milliseconds.
//
// A class: `interactions` of them, each a question (2 in 5), a sign-in
// (1 in 5) or a contest (2 in 5); the teacher asks for the next one
// 0.5-60 s (uniform) after the last one ended, or, back to back, 0.5-5 s
// after (so the rule holds every start). A question runs 10-40 s and is
// told at the next status tick (0-1 s); a sign-in runs 20-60 s and a
// contest 15 s at most, both told at once; a contest ends 3 s after its
// first counted press or its time (its closing seconds). Each of the
// `students` honest students has a line of 20-150 ms each way (1 in 10 a
// slow one, 300-800 ms), plus up to 50 ms of jitter per message; he touches
// 300-1,500 ms (uniform) after the interaction reached him: every one
// answers a question (3 in 10 change it once, 1-15 s later, sent only
// while the question is still shown to him), signs in (1 in 5 taps twice,
// 100-400 ms apart) and presses in a contest. After each end, what was sent
// before the end reached him comes late: 1 in 20 students sends a touch
// arriving 0-5 s after the end (a changed answer or a double tap that came
// late, a resent one), 1 in 50 a tail arriving 0-9 s after it (resent three
// times, or held by a drop of his line), and 1 in 100 a resent queue of
// 3 touches, the first 0-6.5 s after the end and the last 1-2.5 s after the
// first. One student of each class is on a phone's hotspot that drops for
// seconds: after every other end his last touches come as one such tail
// 4-9 s late, or such a queue starting 4-6.5 s after the end, and he draws
// no other late touch. In each gap 1 in 100 students sends a stray touch at
// a random moment of it.
class TouchRuleSimulation
{
public:
    // How the blind client presses (arrival times at the teacher).
    enum class Schedule {
        Every,             // every `periodMs`, whatever runs
        InsideLateWindows, // every 20 ms, only within 5 s after each end
        BurstAfterWindows, // every 20 ms for 1.5 s right after each late window (into a held start)
        // Not blind: no rule on arrival times can stop these.
        ReadsTheStarts, // once, 300 ms after each start reached him (a fast line)
        ReadsTheEnds,   // once, 100 ms after the moment a held start comes
    };

    struct Client
    {
        Schedule schedule = Schedule::Every;
        qint64 periodMs = 20;
        QString name() const;
    };

    struct Setup
    {
        int classes = 200;
        int interactions = 40;
        int students = 30;
        // The teacher asks for each interaction as soon as the last ended.
        bool backToBack = false;
        quint64 seed = 1;
    };

    struct Figures
    {
        int questions = 0;
        int signIns = 0;
        int contests = 0;
        // The blind client's answers set, sign-ins set and contests won.
        int answersSet = 0;
        int signInsSet = 0;
        int contestsWon = 0;
        // Honest touches: sent while the interaction was shown to him and
        // come before its end, and those of them that did not count for it
        // (beyond what the rule says his stray touch costs him).
        qint64 honestTouches = 0;
        qint64 honestDropped = 0;
        // Late touches (come after the end of the interaction they were
        // sent for), those of them that came past the late window, those
        // that marked him (the rule says none does), and those that counted
        // for a later interaction (only a tail past a held start can) and
        // the contests they won.
        qint64 lateTouches = 0;
        qint64 pastTheWindow = 0;
        qint64 lateMarked = 0;
        qint64 lateCounted = 0;
        int contestsWonLate = 0;
        // Stray touches, and the interactions they cost their senders.
        qint64 strays = 0;
        qint64 lostToStrays = 0;
        // Starts the rule held, and the longest and mean wait of those.
        int starts = 0;
        int held = 0;
        qint64 longestHoldMs = 0;
        double meanHoldMs = 0;
    };

    static Figures run(const Setup &setup, const Client &blind);
};
