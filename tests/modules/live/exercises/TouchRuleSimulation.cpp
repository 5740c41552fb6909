#include "TouchRuleSimulation.h"

#include "modules/live/exercises/competitiveanswer/TQContestPresses.h"

#include <algorithm>
#include <queue>
#include <random>
#include <vector>

namespace {

using Presses = TQContestPresses;

constexpr int kBlindId = 1;
constexpr int kFirstHonestId = 100;
constexpr qint64 kContestMs = 15000;
constexpr qint64 kClosingMs = 3000;
// The inbox hands a touch over within its slices.
constexpr qint64 kMostReadLagMs = 40;
constexpr qint64 kBlindStepMs = 20;
// What an honest client sent before an end reached him comes this late at
// most: at once (a changed answer, a double tap, one resent), and after a
// drop or lost packets as a tail or a resent queue.
constexpr qint64 kLateTouchMs = 5000;
constexpr qint64 kTailMs = 9000;
constexpr qint64 kQueueStartsMs = 6500;
constexpr qint64 kHotspotFromMs = 4000;

enum class Kind { Question, SignIn, Contest };

// What a touch was sent as: for the interaction shown to him, late for one
// that ended, a stray one, or the blind client's.
enum class Intent { Shown, Late, Stray, Blind };

struct Event
{
    enum Type { Ask, Start, TimeOut, End, Touch, BlindTick };
    qint64 at = 0;
    quint64 order = 0;
    Type type = Ask;
    int index = 0; // the interaction (or, for a touch, the one it was sent for)
    int sender = 0;
    qint64 arrivedAt = 0;
    Intent intent = Intent::Shown;
};

struct Later
{
    bool operator()(const Event &a, const Event &b) const { return a.at != b.at ? a.at > b.at : a.order > b.order; }
};

struct Interaction
{
    Kind kind = Kind::Question;
    qint64 askedAt = 0;
    qint64 startedAt = 0;
    qint64 endedAt = 0; // when it stopped taking touches; 0 before
    Presses::Round round;
    int winner = 0;
    qint64 timeOutAt = 0;
    bool blindSet = false;
};

struct Student
{
    int id = 0;
    qint64 lineMs = 0;
    // On a phone's hotspot that drops for seconds.
    bool hotspot = false;
    // His last stray touch that the rule took as blind (past every tail),
    // which it makes cost him the next start within his reach.
    qint64 strayAt = -1;
    // His stray touches taken as blind, each within kRepeatMs of the one
    // before: the first and the last. Spread over a second, they reach
    // further.
    qint64 seriesFrom = -1;
    qint64 lastStrayAt = -1;
    qint64 reach() const
    {
        return lastStrayAt - seriesFrom >= Presses::kSeriesMs ? Presses::kRepeatedMarkMs : Presses::kMarkMs;
    }
    int lostTo = -1; // the interaction his stray costs him
};

class OneClass
{
public:
    OneClass(const TouchRuleSimulation::Setup &setup, const TouchRuleSimulation::Client &blind, quint64 seed,
             TouchRuleSimulation::Figures *figures)
        : mBlind(blind)
        , mBackToBack(setup.backToBack)
        , mRandom(seed)
        , mBlindRandom(seed ^ 0x9e3779b97f4a7c15ull)
        , mFigures(*figures)
    {
        for (int s = 0; s < setup.students; ++s) {
            Student student;
            student.id = kFirstHonestId + s;
            student.lineMs = uniform(0, 9) == 0 ? uniform(300, 800) : uniform(20, 150);
            student.hotspot = s == 0;
            mStudents.push_back(student);
        }
        for (int i = 0; i < setup.interactions; ++i) {
            Interaction interaction;
            const qint64 pick = uniform(0, 4);
            interaction.kind = pick < 2 ? Kind::Question : pick < 3 ? Kind::SignIn : Kind::Contest;
            mInteractions.push_back(interaction);
        }
    }

    void run()
    {
        push(Event::Ask, uniform(500, 60000), 0);
        if (mBlind.schedule == TouchRuleSimulation::Schedule::Every)
            push(Event::BlindTick, std::uniform_int_distribution<qint64>(0, mBlind.periodMs - 1)(mBlindRandom), 0);
        while (!mEvents.empty()) {
            const Event event = mEvents.top();
            mEvents.pop();
            mNow = event.at;
            switch (event.type) {
            case Event::Ask:
                ask(event.index);
                break;
            case Event::Start:
                start(event.index);
                break;
            case Event::TimeOut:
                timeOut(event.index);
                break;
            case Event::End:
                end(event.index);
                break;
            case Event::Touch:
                read(event);
                break;
            case Event::BlindTick:
                if (!mOver) {
                    // Pressed on his schedule, it crosses his line.
                    touch(kBlindId, mNow + std::uniform_int_distribution<qint64>(0, 50)(mBlindRandom), Intent::Blind,
                          -1);
                    push(Event::BlindTick, mNow + mBlind.periodMs, 0);
                }
                break;
            }
        }
    }

private:
    qint64 uniform(qint64 low, qint64 high) { return std::uniform_int_distribution<qint64>(low, high)(mRandom); }
    bool oneIn(int n) { return uniform(0, n - 1) == 0; }
    qint64 jitter() { return uniform(0, 50); }

    void push(Event::Type type, qint64 at, int index)
    {
        Event event;
        event.type = type;
        event.at = at;
        event.index = index;
        event.order = ++mOrder;
        mEvents.push(event);
    }

    // A touch that reaches the teacher at `arrivedAt`, read a moment later.
    void touch(int sender, qint64 arrivedAt, Intent intent, int index)
    {
        Event event;
        event.type = Event::Touch;
        event.arrivedAt = arrivedAt;
        // The blind client's own draws leave the honest class as it is.
        std::mt19937_64 &random = sender == kBlindId ? mBlindRandom : mRandom;
        event.at = arrivedAt + std::uniform_int_distribution<qint64>(0, kMostReadLagMs)(random);
        event.sender = sender;
        event.intent = intent;
        event.index = index;
        event.order = ++mOrder;
        mEvents.push(event);
    }

    // Three touches resent after a drop: the first at `first`, the last
    // 1-2.5 s after it, the middle one between.
    void resentQueue(int sender, qint64 first, int index)
    {
        const qint64 last = first + uniform(1000, 2500);
        touch(sender, first, Intent::Late, index);
        touch(sender, uniform(first, last), Intent::Late, index);
        touch(sender, last, Intent::Late, index);
    }

    void ask(int index)
    {
        Interaction &interaction = mInteractions[size_t(index)];
        interaction.askedAt = mNow;
        push(Event::Start, mPresses.startDueAt(mNow), index);
    }

    void start(int index)
    {
        Interaction &interaction = mInteractions[size_t(index)];
        const Presses::Kind kind = interaction.kind == Kind::Question ? Presses::Kind::Question
            : interaction.kind == Kind::SignIn                        ? Presses::Kind::SignIn
                                                                      : Presses::Kind::Contest;
        interaction.round = mPresses.started(kind, mNow);
        interaction.startedAt = mNow;
        ++mFigures.starts;
        if (mNow > interaction.askedAt) {
            ++mFigures.held;
            mHeldMs += mNow - interaction.askedAt;
            mFigures.longestHoldMs = qMax(mFigures.longestHoldMs, mNow - interaction.askedAt);
        }
        // A stray touch within his reach before it costs its sender this one.
        for (Student &student : mStudents) {
            student.lostTo = student.strayAt >= 0 && mNow - student.strayAt <= student.reach() ? index : -1;
            student.strayAt = -1;
            if (student.lostTo >= 0)
                ++mFigures.lostToStrays;
        }
        qint64 endsAt = 0;
        switch (interaction.kind) {
        case Kind::Question:
            ++mFigures.questions;
            endsAt = mNow + uniform(10000, 40000);
            push(Event::End, endsAt, index);
            break;
        case Kind::SignIn:
            ++mFigures.signIns;
            endsAt = mNow + uniform(20000, 60000);
            push(Event::End, endsAt, index);
            break;
        case Kind::Contest:
            ++mFigures.contests;
            push(Event::TimeOut, mNow + kContestMs, index);
            break;
        }
        // The question is told at the next status tick, the others at once.
        const qint64 told = interaction.kind == Kind::Question ? mNow + uniform(0, 1000) : mNow;
        for (const Student &student : mStudents) {
            const qint64 seen = told + student.lineMs + jitter();
            const qint64 sent = seen + uniform(300, 1500);
            touch(student.id, sent + student.lineMs + jitter(), Intent::Shown, index);
            if (interaction.kind == Kind::Question && oneIn(3)) {
                // A change of mind, while the question is still shown to him.
                const qint64 again = sent + uniform(1000, 15000);
                if (again < endsAt + student.lineMs)
                    touch(student.id, again + student.lineMs + jitter(), Intent::Shown, index);
            } else if (interaction.kind == Kind::SignIn && oneIn(5)) {
                touch(student.id, sent + uniform(100, 400) + student.lineMs + jitter(), Intent::Shown, index);
            }
        }
        if (mBlind.schedule == TouchRuleSimulation::Schedule::ReadsTheStarts)
            touch(kBlindId, told + 30 + 300 + 30, Intent::Blind, -1);
    }

    void timeOut(int index)
    {
        Interaction &interaction = mInteractions[size_t(index)];
        if (interaction.winner != 0 || interaction.endedAt != 0)
            return;
        interaction.timeOutAt = mNow;
        push(Event::End, mNow + kClosingMs, index);
    }

    void end(int index)
    {
        Interaction &interaction = mInteractions[size_t(index)];
        mPresses.ended(interaction.round, mNow);
        interaction.endedAt = mNow;
        for (const Student &student : mStudents) {
            if (student.hotspot) {
                if (oneIn(2)) {
                    if (oneIn(2))
                        touch(student.id, mNow + uniform(kHotspotFromMs, kTailMs - 1), Intent::Late, index);
                    else
                        resentQueue(student.id, mNow + uniform(kHotspotFromMs, kQueueStartsMs), index);
                }
                continue;
            }
            if (oneIn(20))
                touch(student.id, mNow + uniform(0, kLateTouchMs - 1), Intent::Late, index);
            if (oneIn(50))
                touch(student.id, mNow + uniform(0, kTailMs - 1), Intent::Late, index);
            if (oneIn(100))
                resentQueue(student.id, mNow + uniform(0, kQueueStartsMs), index);
        }
        switch (mBlind.schedule) {
        case TouchRuleSimulation::Schedule::InsideLateWindows:
            for (qint64 t = mNow; t < mNow + Presses::kLateMs; t += kBlindStepMs)
                touch(kBlindId, t, Intent::Blind, -1);
            break;
        case TouchRuleSimulation::Schedule::BurstAfterWindows:
            for (qint64 t = mNow + Presses::kLateMs; t < mNow + Presses::kLateMs + 1500; t += kBlindStepMs)
                touch(kBlindId, t, Intent::Blind, -1);
            break;
        case TouchRuleSimulation::Schedule::ReadsTheEnds:
            touch(kBlindId, mNow + Presses::kLateMs + Presses::kQuietMs + Presses::kSeeAndPressMs, Intent::Blind, -1);
            break;
        default:
            break;
        }
        const qint64 gap = mBackToBack ? uniform(500, 5000) : uniform(500, 60000);
        for (Student &student : mStudents) {
            if (!oneIn(100))
                continue;
            const qint64 at = mNow + uniform(0, gap - 1);
            touch(student.id, at, Intent::Stray, -1);
            ++mFigures.strays;
        }
        if (index + 1 < int(mInteractions.size())) {
            push(Event::Ask, mNow + gap, index + 1);
        } else {
            mOver = true;
        }
    }

    void read(const Event &touch)
    {
        const Presses::Judgement judged = mPresses.touched(touch.sender, touch.arrivedAt);
        if (touch.intent == Intent::Stray && judged.verdict == Presses::Verdict::Blind)
            noteStray(touch.sender, touch.arrivedAt);
        const int counted = judged.verdict == Presses::Verdict::Counts ? int(judged.interaction) - 1 : -1;
        switch (touch.intent) {
        case Intent::Shown: {
            const Interaction &meant = mInteractions[size_t(touch.index)];
            // Come after its end: late for it.
            if (meant.endedAt != 0 && touch.arrivedAt >= meant.endedAt) {
                noteLate(judged, touch.arrivedAt - meant.endedAt);
                break;
            }
            ++mFigures.honestTouches;
            const Student &student = mStudents[size_t(touch.sender - kFirstHonestId)];
            if (counted != touch.index && student.lostTo != touch.index)
                ++mFigures.honestDropped;
            break;
        }
        case Intent::Late:
            noteLate(judged, touch.arrivedAt - mInteractions[size_t(touch.index)].endedAt);
            break;
        case Intent::Stray:
        case Intent::Blind:
            break;
        }
        if (counted < 0)
            return;
        Interaction &interaction = mInteractions[size_t(counted)];
        if (interaction.kind == Kind::Contest) {
            // The first press wins; one read after the time ran out wins if
            // it came before.
            const bool inTime = interaction.timeOutAt == 0 || touch.arrivedAt < interaction.timeOutAt;
            if (interaction.winner == 0 && interaction.endedAt == 0 && inTime) {
                interaction.winner = touch.sender;
                if (interaction.timeOutAt == 0)
                    push(Event::End, mNow + kClosingMs, counted);
                if (touch.sender == kBlindId)
                    ++mFigures.contestsWon;
                else if (isLate(touch))
                    ++mFigures.contestsWonLate;
            }
        } else if (touch.sender == kBlindId && !interaction.blindSet) {
            interaction.blindSet = true;
            ++(interaction.kind == Kind::Question ? mFigures.answersSet : mFigures.signInsSet);
        }
    }

    // A stray touch taken as blind (past every tail): the rule makes it
    // cost him the first start after it, if that came within his reach.
    void noteStray(int sender, qint64 arrivedAt)
    {
        Student &student = mStudents[size_t(sender - kFirstHonestId)];
        if (student.lastStrayAt < 0 || arrivedAt - student.lastStrayAt > Presses::kRepeatMs)
            student.seriesFrom = arrivedAt;
        student.seriesFrom = qMin(student.seriesFrom, arrivedAt);
        student.lastStrayAt = qMax(student.lastStrayAt, arrivedAt);
        for (int i = 0; i < int(mInteractions.size()); ++i) {
            const Interaction &interaction = mInteractions[size_t(i)];
            if (interaction.startedAt == 0)
                break;
            if (interaction.startedAt <= arrivedAt)
                continue;
            // Read after that start.
            if (interaction.startedAt - arrivedAt <= student.reach() && student.lostTo != i) {
                student.lostTo = i;
                ++mFigures.lostToStrays;
            }
            return;
        }
        student.strayAt = qMax(student.strayAt, arrivedAt);
    }

    void noteLate(const Presses::Judgement &judged, qint64 afterTheEnd)
    {
        ++mFigures.lateTouches;
        if (afterTheEnd >= Presses::kLateMs)
            ++mFigures.pastTheWindow;
        if (judged.verdict == Presses::Verdict::Blind)
            ++mFigures.lateMarked;
        else if (judged.verdict != Presses::Verdict::Late)
            ++mFigures.lateCounted;
    }

    // Sent for an interaction that had ended when it came.
    bool isLate(const Event &touch) const
    {
        if (touch.intent == Intent::Late)
            return true;
        if (touch.intent != Intent::Shown)
            return false;
        const Interaction &meant = mInteractions[size_t(touch.index)];
        return meant.endedAt != 0 && touch.arrivedAt >= meant.endedAt;
    }

public:
    // How long the starts it held waited, in all.
    qint64 heldMs() const { return mHeldMs; }

private:
    qint64 mHeldMs = 0;
    const TouchRuleSimulation::Client &mBlind;
    const bool mBackToBack;
    std::mt19937_64 mRandom;
    std::mt19937_64 mBlindRandom;
    TouchRuleSimulation::Figures &mFigures;
    Presses mPresses;
    std::vector<Student> mStudents;
    std::vector<Interaction> mInteractions;
    std::priority_queue<Event, std::vector<Event>, Later> mEvents;
    quint64 mOrder = 0;
    qint64 mNow = 0;
    bool mOver = false;
};

} // namespace

QString TouchRuleSimulation::Client::name() const
{
    switch (schedule) {
    case Schedule::Every:
        return periodMs < 1000 ? QStringLiteral("every %1 ms").arg(periodMs)
                               : QStringLiteral("every %1 s").arg(double(periodMs) / 1000.0);
    case Schedule::InsideLateWindows:
        return QStringLiteral("every 20 ms inside late windows");
    case Schedule::BurstAfterWindows:
        return QStringLiteral("every 20 ms for 1.5 s after each late window");
    case Schedule::ReadsTheStarts:
        return QStringLiteral("reads the class: 300 ms after each start");
    case Schedule::ReadsTheEnds:
        return QStringLiteral("reads the class: 100 ms after a held start comes");
    }
    return QString();
}

TouchRuleSimulation::Figures TouchRuleSimulation::run(const Setup &setup, const Client &blind)
{
    Figures figures;
    qint64 heldMs = 0;
    for (int c = 0; c < setup.classes; ++c) {
        // The same classes for every client.
        OneClass one(setup, blind, setup.seed * 1000003u + quint64(c), &figures);
        one.run();
        heldMs += one.heldMs();
    }
    figures.meanHoldMs = figures.held > 0 ? double(heldMs) / figures.held : 0;
    return figures;
}
