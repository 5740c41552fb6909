#include "modules/live/exercises/competitiveanswer/TQContestPresses.h"

#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"

namespace {

QString kindName(TQContestPresses::Kind kind)
{
    switch (kind) {
    case TQContestPresses::Kind::Question:
        return QStringLiteral("question");
    case TQContestPresses::Kind::SignIn:
        return QStringLiteral("sign-in");
    case TQContestPresses::Kind::Contest:
        break;
    }
    return QStringLiteral("contest");
}

} // namespace

TQContestPresses::Round TQContestPresses::started(Kind kind, qint64 at)
{
    // The stretch before this start where touches are blind: from the end
    // of the last one's late window (one still running ends here: none).
    // Long enough and untouched by a marked student, it lifts his mark.
    const qint64 openFrom = mRunning ? at : mLastEndedAt > 0 ? mLastEndedAt + kLateMs : 0;
    if (mRunning)
        mLastEndedAt = at;
    mRunning = true;
    if (at - openFrom >= kQuietMs) {
        for (auto it = mMarked.begin(); it != mMarked.end();) {
            if (it->second.lastBlindAt < openFrom)
                it = mMarked.erase(it);
            else
                ++it;
        }
    }
    Round round;
    round.interaction = ++mInteractions;
    round.kind = kind;
    round.startedAt = at;
    return round;
}

void TQContestPresses::ended(const Round &round, qint64 at)
{
    if (!mRunning || round.interaction != mInteractions)
        return;
    mRunning = false;
    mLastEndedAt = at;
}

TQContestPresses::Verdict TQContestPresses::touched(int sender, qint64 arrivedAt, const Round *running)
{
    if (running && arrivedAt >= running->startedAt + kSeeAndPressMs) {
        const auto found = mMarked.find(sender);
        if (found == mMarked.end())
            return Verdict::Counts;
        if (found->second.told != running->interaction) {
            found->second.told = running->interaction;
            SenderLog::write(CLog::LEVEL_LOG, QString(), sender, QStringLiteral("blind presses dropped"), 0,
                             QStringLiteral("TQContestPresses user %1 pressed blind before %2 %3 reached him: his "
                                            "touches in it are dropped")
                                 .arg(sender)
                                 .arg(kindName(running->kind))
                                 .arg(running->interaction),
                             SenderLog::kTracedPerMinute);
        }
        return Verdict::Marked;
    }
    // Nothing takes touches, or the start cannot have reached him yet: sent
    // before the last end reached him, or blind.
    if (mLastEndedAt > 0 && arrivedAt < mLastEndedAt + kLateMs) {
        SenderLog::write(CLog::LEVEL_DEBUG, QString(), sender, QStringLiteral("late presses"), 0,
                         QStringLiteral("TQContestPresses user %1 pressed after the end, taken as late, dropped (%2 "
                                        "ms after it)")
                             .arg(sender)
                             .arg(arrivedAt - mLastEndedAt),
                         SenderLog::kTracedPerMinute);
        return Verdict::Late;
    }
    return markBlind(sender, arrivedAt, running);
}

TQContestPresses::Verdict TQContestPresses::markBlind(int sender, qint64 at, const Round *running)
{
    auto found = mMarked.find(sender);
    if (found == mMarked.end()) {
        if (int(mMarked.size()) >= kMostSenders) {
            SenderLog::write(CLog::LEVEL_LOG, QString(), sender, QStringLiteral("blind presses beyond those marked"), 0,
                             QStringLiteral("TQContestPresses user %1 pressed blind while %2 pressers are marked, "
                                            "dropped")
                                 .arg(sender)
                                 .arg(kMostSenders));
            return Verdict::Blind;
        }
        found = mMarked.emplace(sender, Mark()).first;
        SenderLog::write(CLog::LEVEL_LOG, QString(), sender, QStringLiteral("blind presses"), 0,
                         QStringLiteral("TQContestPresses user %1 pressed %2: his touches are dropped until a "
                                        "second between interactions passes without one")
                             .arg(sender)
                             .arg(running ? QStringLiteral("before %1 %2 could reach him")
                                                .arg(kindName(running->kind))
                                                .arg(running->interaction)
                                          : QStringLiteral("while nothing was shown to him")),
                         SenderLog::kTracedPerMinute);
    }
    found->second.lastBlindAt = qMax(found->second.lastBlindAt, at);
    return Verdict::Blind;
}
