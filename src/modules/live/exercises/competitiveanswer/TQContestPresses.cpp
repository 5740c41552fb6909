#include "modules/live/exercises/competitiveanswer/TQContestPresses.h"

#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"

namespace {

void tooMany(int sender)
{
    SenderLog::write(CLog::LEVEL_LOG, QString(), sender, QStringLiteral("contest presses beyond those remembered"), 0,
                     QStringLiteral("TQContestPresses user %1 pressed while %2 pressers are remembered, dropped")
                         .arg(sender)
                         .arg(TQContestPresses::kMostSenders));
}

} // namespace

TQContestPresses::Round TQContestPresses::started(bool contest)
{
    Round round;
    round.interaction = ++mInteractions;
    round.contest = contest ? ++mContests : 0;
    prune();
    return round;
}

void TQContestPresses::pressedWhileNothingRan(int sender)
{
    blind(sender, mInteractions, mContests + 1);
}

void TQContestPresses::pressedBefore(int sender, const Round &started)
{
    blind(sender, started.interaction - 1, started.contest > 0 ? started.contest : mContests + 1);
}

bool TQContestPresses::contestPressCounts(int sender, const Round &round, qint64 startedAt, qint64 arrivedAt)
{
    Sender *his = entry(sender);
    if (!his) {
        tooMany(sender);
        return false;
    }
    if (his->markedFor != round.contest && arrivedAt < startedAt + kSeeAndPressMs) {
        pressedBefore(sender, round);
        return false;
    }
    his->tookPart = round.interaction;
    if (his->markedFor != round.contest)
        return true;
    if (!his->told) {
        his->told = true;
        SenderLog::write(CLog::LEVEL_LOG, QString(), sender, QStringLiteral("blind presses dropped"), 0,
                         QStringLiteral("TQContestPresses user %1 pressed blind before contest %2 reached him: his "
                                        "presses in it are dropped")
                             .arg(sender)
                             .arg(round.contest),
                         SenderLog::kTracedPerMinute);
    }
    return false;
}

void TQContestPresses::answered(int sender, const Round &round)
{
    if (Sender *his = entry(sender))
        his->tookPart = round.interaction;
}

bool TQContestPresses::isMarkedFor(int sender, const Round &round) const
{
    const auto found = mSenders.find(sender);
    return round.contest > 0 && found != mSenders.end() && found->second.markedFor == round.contest;
}

TQContestPresses::Sender *TQContestPresses::entry(int sender)
{
    const auto found = mSenders.find(sender);
    if (found != mSenders.end())
        return &found->second;
    if (int(mSenders.size()) >= kMostSenders)
        prune();
    if (int(mSenders.size()) >= kMostSenders)
        return nullptr;
    return &mSenders[sender];
}

void TQContestPresses::blind(int sender, quint64 last, quint64 next)
{
    Sender *his = entry(sender);
    if (!his) {
        tooMany(sender);
        return;
    }
    // His press or answer for the last interaction, sent before its end
    // reached him: one is taken for it, if he gave none while it ran.
    if (last > 0 && his->tookPart != last && his->lateFor != last) {
        his->lateFor = last;
        SenderLog::write(CLog::LEVEL_DEBUG, QString(), sender, QStringLiteral("late presses"), 0,
                         QStringLiteral("TQContestPresses user %1 pressed after the end, taken as late, dropped")
                             .arg(sender),
                         SenderLog::kTracedPerMinute);
        return;
    }
    if (his->markedFor == next)
        return;
    his->markedFor = next;
    his->told = false;
    SenderLog::write(CLog::LEVEL_LOG, QString(), sender, QStringLiteral("blind presses"), 0,
                     QStringLiteral("TQContestPresses user %1 pressed while no contest was shown to him: his presses "
                                    "in the next are dropped")
                         .arg(sender),
                     SenderLog::kTracedPerMinute);
}

void TQContestPresses::prune()
{
    for (auto it = mSenders.begin(); it != mSenders.end();) {
        const Sender &s = it->second;
        // A mark for the running contest or one to come, a press in the last
        // two interactions (the one running and the one before it).
        const bool marked = s.markedFor >= mContests && s.markedFor > 0;
        const bool recent = s.tookPart + 1 >= mInteractions || s.lateFor + 1 >= mInteractions;
        if (marked || recent)
            ++it;
        else
            it = mSenders.erase(it);
    }
}
