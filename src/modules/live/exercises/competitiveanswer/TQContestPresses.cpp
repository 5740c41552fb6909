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

QString nameOf(const TQContestPresses::Round &round)
{
    return QStringLiteral("%1 %2").arg(kindName(round.kind)).arg(round.interaction);
}

} // namespace

qint64 TQContestPresses::startDueAt(qint64 askedAt) const
{
    if (mSpans.empty() || mSpans.back().endedAt == 0)
        return askedAt;
    return qMax(askedAt, mSpans.back().endedAt + kLateMs + kQuietMs);
}

TQContestPresses::Round TQContestPresses::started(Kind kind, qint64 at)
{
    if (!mSpans.empty() && mSpans.back().endedAt == 0)
        mSpans.back().endedAt = at;
    Span span;
    span.round.interaction = ++mInteractions;
    span.round.kind = kind;
    span.round.startedAt = at;
    mSpans.push_back(span);
    while (int(mSpans.size()) > kRoundsKept) {
        mForgottenUntil = mSpans.front().endedAt + kLateMs;
        mSpans.pop_front();
    }
    // A blind touch marks its sender for this start if it came within his
    // reach before it, and for none later; his series of touches while
    // nothing ran is remembered kRepeatMs.
    for (auto it = mMarked.begin(); it != mMarked.end();) {
        Mark &mark = it->second;
        if (mark.pendingAt > 0 && at - mark.pendingAt <= mark.pendingReach)
            mark.markedFor = span.round.interaction;
        mark.pendingAt = 0;
        if (mark.markedFor != span.round.interaction && at - mark.lastIdleAt > kRepeatMs)
            it = mMarked.erase(it);
        else
            ++it;
    }
    return span.round;
}

void TQContestPresses::ended(const Round &round, qint64 at)
{
    for (Span &span : mSpans) {
        if (span.round.interaction == round.interaction && span.endedAt == 0)
            span.endedAt = at;
    }
}

TQContestPresses::Judgement TQContestPresses::touched(int sender, qint64 arrivedAt)
{
    // Late for an end: it may have been sent for the one that ended, and
    // counts for no other, whatever started since.
    for (auto it = mSpans.rbegin(); it != mSpans.rend(); ++it) {
        if (it->endedAt > 0 && arrivedAt >= it->endedAt && arrivedAt < it->endedAt + kLateMs) {
            logLate(sender, arrivedAt, *it);
            return {Verdict::Late, it->round.interaction};
        }
    }
    if (arrivedAt < mForgottenUntil) {
        SenderLog::write(CLog::LEVEL_DEBUG, QString(), sender, QStringLiteral("late presses"), 0,
                         QStringLiteral("TQContestPresses user %1 pressed before the interactions remembered, taken "
                                        "as late, dropped")
                             .arg(sender),
                         SenderLog::kTracedPerMinute);
        return {Verdict::Late, 0};
    }
    // Within an interaction: for that one, unless sent before its start
    // could reach him, or he is marked for it.
    for (auto it = mSpans.rbegin(); it != mSpans.rend(); ++it) {
        const Span &span = *it;
        if (arrivedAt < span.round.startedAt || (span.endedAt > 0 && arrivedAt >= span.endedAt))
            continue;
        if (arrivedAt < span.round.startedAt + kSeeAndPressMs)
            return markBlind(sender, span);
        const auto found = mMarked.find(sender);
        if (found == mMarked.end() || found->second.markedFor != span.round.interaction)
            return {Verdict::Counts, span.round.interaction};
        if (found->second.told != span.round.interaction) {
            found->second.told = span.round.interaction;
            SenderLog::write(CLog::LEVEL_LOG, QString(), sender, QStringLiteral("blind presses dropped"), 0,
                             QStringLiteral("TQContestPresses user %1 pressed blind before %2 reached him: his "
                                            "touches in it are dropped")
                                 .arg(sender)
                                 .arg(nameOf(span.round)),
                             SenderLog::kTracedPerMinute);
        }
        return {Verdict::Marked, span.round.interaction};
    }
    // Nothing ran, outside every late window: sent blind. It marks him for
    // the first start after it, if that came within his reach.
    for (const Span &span : mSpans) {
        if (span.round.startedAt > arrivedAt)
            return markIdle(sender, arrivedAt, &span);
    }
    return markIdle(sender, arrivedAt, nullptr);
}

TQContestPresses::Mark *TQContestPresses::markOf(int sender)
{
    auto found = mMarked.find(sender);
    if (found != mMarked.end())
        return &found->second;
    if (int(mMarked.size()) >= kMostSenders) {
        SenderLog::write(CLog::LEVEL_LOG, QString(), sender, QStringLiteral("blind presses beyond those marked"), 0,
                         QStringLiteral("TQContestPresses user %1 pressed blind while %2 pressers are marked, "
                                        "dropped")
                             .arg(sender)
                             .arg(kMostSenders));
        return nullptr;
    }
    return &mMarked.emplace(sender, Mark()).first->second;
}

void TQContestPresses::logBlind(int sender, const QString &how, const QString &cost)
{
    SenderLog::write(CLog::LEVEL_LOG, QString(), sender, QStringLiteral("blind presses"), 0,
                     QStringLiteral("TQContestPresses user %1 pressed %2: %3").arg(sender).arg(how, cost),
                     SenderLog::kTracedPerMinute);
}

TQContestPresses::Judgement TQContestPresses::markBlind(int sender, const Span &span)
{
    Mark *mark = markOf(sender);
    if (!mark)
        return {Verdict::Blind, 0};
    // Told when it marks him anew: a client pressing blind without a pause
    // is told of once an interaction.
    if (mark->markedFor != span.round.interaction)
        logBlind(sender, QStringLiteral("before %1 could reach him").arg(nameOf(span.round)),
                 QStringLiteral("his touches in it are dropped"));
    mark->markedFor = span.round.interaction;
    return {Verdict::Blind, span.round.interaction};
}

TQContestPresses::Judgement TQContestPresses::markIdle(int sender, qint64 at, const Span *next)
{
    const QString how = QStringLiteral("while nothing was shown to him");
    Mark *mark = markOf(sender);
    if (!mark)
        return {Verdict::Blind, 0};
    if (mark->lastIdleAt == 0 || at - mark->lastIdleAt > kRepeatMs)
        mark->seriesFrom = at;
    mark->seriesFrom = qMin(mark->seriesFrom, at);
    mark->lastIdleAt = qMax(mark->lastIdleAt, at);
    const qint64 reach = reachOf(*mark);
    if (next) {
        // Read after the start that followed it.
        if (next->round.startedAt - at > reach) {
            logBlind(sender, how, QStringLiteral("dropped"));
            return {Verdict::Blind, 0};
        }
        if (mark->markedFor != next->round.interaction)
            logBlind(sender, how, QStringLiteral("his touches in %1 are dropped").arg(nameOf(next->round)));
        mark->markedFor = next->round.interaction;
        return {Verdict::Blind, next->round.interaction};
    }
    if (mark->pendingAt == 0 || reach != mark->pendingReach)
        logBlind(sender, how,
                 QStringLiteral("his touches in an interaction starting within %1 ms are dropped").arg(reach));
    mark->pendingAt = qMax(mark->pendingAt, at);
    mark->pendingReach = reach;
    return {Verdict::Blind, 0};
}

qint64 TQContestPresses::reachOf(const Mark &mark)
{
    return mark.lastIdleAt - mark.seriesFrom >= kSeriesMs ? kRepeatedMarkMs : kMarkMs;
}

void TQContestPresses::logLate(int sender, qint64 at, const Span &span) const
{
    SenderLog::write(CLog::LEVEL_DEBUG, QString(), sender, QStringLiteral("late presses"), 0,
                     QStringLiteral("TQContestPresses user %1 pressed after the end, taken as late, dropped (%2 ms "
                                    "after %3 ended)")
                         .arg(sender)
                         .arg(at - span.endedAt)
                         .arg(nameOf(span.round)),
                     SenderLog::kTracedPerMinute);
}

void TQContestPresses::skipAheadForTest(qint64 ms)
{
    for (Span &span : mSpans) {
        span.round.startedAt -= ms;
        if (span.endedAt > 0)
            span.endedAt -= ms;
    }
    if (mForgottenUntil > 0)
        mForgottenUntil -= ms;
    for (auto &entry : mMarked) {
        Mark &mark = entry.second;
        for (qint64 *at : {&mark.pendingAt, &mark.seriesFrom, &mark.lastIdleAt}) {
            if (*at > 0)
                *at -= ms;
        }
    }
}
