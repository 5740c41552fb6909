/*
 * Judges each touch by the time it arrived, not the time it is read, against the remembered spans
 * of recent interactions. started opens a span, ended closes it, and startDueAt holds the next
 * start back until late touches have passed. touched asks in a fixed order: late for an end, older
 * than what is remembered, within an interaction, or in a gap. What a sender did blind is kept in
 * his Mark, and it costs him his touches in one interaction. Starts, ends and arrivals must come
 * from the same clock.
 */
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
    // Interaction 0 is the last one of the class's earlier entry.
    if (round.interaction == 0)
        return QStringLiteral("the class's last interaction before it was entered again");
    return QStringLiteral("%1 %2").arg(kindName(round.kind)).arg(round.interaction);
}

} // namespace

qint64 TQContestPresses::startDueAt(qint64 askedAt) const
{
    // With nothing remembered, or the last interaction still running, there is no end to wait for.
    // Otherwise a request made too soon after the end is moved to the end plus kLateMs and
    // kQuietMs, and a later one keeps its own time.
    if (mSpans.empty() || mSpans.back().endedAt == 0)
        return askedAt;
    return qMax(askedAt, mSpans.back().endedAt + kLateMs + kQuietMs);
}

TQContestPresses::Round TQContestPresses::started(Kind kind, qint64 at)
{
    // A start ends whatever still runs at that same instant, so spans never overlap and only the
    // newest can be open.
    if (!mSpans.empty() && mSpans.back().endedAt == 0)
        mSpans.back().endedAt = at;
    Span span;
    span.round.interaction = ++mInteractions;
    span.round.kind = kind;
    span.round.startedAt = at;
    mSpans.push_back(span);
    while (int(mSpans.size()) > kRoundsKept) {
        // The oldest span has an end by now, since a later start closed it. Touches from before
        // the end of its late window can no longer be matched to an interaction, so touched takes
        // them as late.
        mForgottenUntil = mSpans.front().endedAt + kLateMs;
        mSpans.pop_front();
    }
    // A blind touch marks its sender for this start if it came within his
    // reach before it, and for none later. What showed a schedule of his is
    // remembered as long as its series is; what he touched after the last
    // end is read afresh should a tail of it come now.
    for (auto it = mMarked.begin(); it != mMarked.end();) {
        Mark &mark = it->second;
        // With a reach of 3000, a blind touch at 5000 marks its sender for a start at 8000 but not
        // for one at 8001. Either way the pending touch is used up by this start.
        if (mark.pendingAt > 0 && at - mark.pendingAt <= mark.pendingReach)
            mark.markedFor = span.round.interaction;
        mark.pendingAt = 0;
        // The map holds a limited number of senders, so an entry goes once it marks nobody for
        // this interaction and both its series are too old to be continued.
        const bool forgotten = (mark.idle.last == 0 || at - mark.idle.last > kRepeatMs)
            && (mark.shown.last == 0 || at - mark.shown.last > kShownRepeatMs);
        if (mark.markedFor != span.round.interaction && forgotten)
            it = mMarked.erase(it);
        else
            ++it;
    }
    return span.round;
}

void TQContestPresses::ended(const Round &round, qint64 at)
{
    for (Span &span : mSpans) {
        // Matched by number, and only while still open: ending a round twice keeps the first end,
        // and a round already forgotten changes nothing.
        if (span.round.interaction == round.interaction && span.endedAt == 0)
            span.endedAt = at;
    }
}

qint64 TQContestPresses::lastEndedAt() const
{
    qint64 last = 0;
    for (const Span &span : mSpans)
        last = qMax(last, span.endedAt);
    return last;
}

void TQContestPresses::continueAfter(qint64 endedAt)
{
    // Applies only before the first start here. The span begins and ends at the same instant, so
    // no touch can fall within it; it only supplies a late window and a tail.
    if (endedAt <= 0 || !mSpans.empty())
        return;
    // As an interaction of its own, numbered 0, that ended then.
    Span span;
    span.round.startedAt = endedAt;
    span.endedAt = endedAt;
    mSpans.push_back(span);
}

TQContestPresses::Judgement TQContestPresses::touched(int sender, qint64 arrivedAt)
{
    // Late for an end: it may have been sent for the one that ended, and
    // counts for no other, whatever started since.
    for (auto it = mSpans.rbegin(); it != mSpans.rend(); ++it) {
        // Tested before the running interaction, so a touch just after an end is late even if the
        // next one has already started. The end itself belongs to this window: with kLateMs at 500
        // and an end at 10000, arrivals from 10000 to 10499 are late.
        if (it->endedAt > 0 && arrivedAt >= it->endedAt && arrivedAt < it->endedAt + kLateMs)
            return afterEnd(sender, arrivedAt, *it);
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
        // Too soon after the start for him to have seen it and pressed, so this touch cannot be an
        // answer to it.
        if (arrivedAt < span.round.startedAt + kSeeAndPressMs)
            return atStart(sender, arrivedAt, span);
        const auto found = mMarked.find(sender);
        // The mark holds an interaction's number, not a flag, so it lapses by itself when the next
        // one starts.
        if (found == mMarked.end() || found->second.markedFor != span.round.interaction)
            return {Verdict::Counts, span.round.interaction};
        // Only the first dropped touch in an interaction is logged; the later ones get the same
        // verdict silently.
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
    // Nothing ran: in the tail of the last end, or past it.
    for (auto it = mSpans.rbegin(); it != mSpans.rend(); ++it) {
        // Going backwards, the first end found is the latest before the touch. Older ends have
        // tails that ran out sooner, so the search stops there.
        if (it->endedAt > 0 && it->endedAt <= arrivedAt) {
            if (arrivedAt < it->endedAt + kTailMs)
                return afterEnd(sender, arrivedAt, *it);
            break;
        }
    }
    return idle(sender, arrivedAt);
}

TQContestPresses::Mark *TQContestPresses::markOf(int sender)
{
    auto found = mMarked.find(sender);
    if (found != mMarked.end())
        return &found->second;
    // The limit keeps a flood of sender ids from growing the map. Senders already known are still
    // found when it is full. A new one gets null, which callers must handle: he is still judged
    // late after an end, and blind elsewhere.
    if (int(mMarked.size()) >= kMostSenders) {
        SenderLog::write(CLog::LEVEL_LOG, QString(), sender, QStringLiteral("blind presses beyond those marked"), 0,
                         QStringLiteral("TQContestPresses user %1 touched while %2 pressers are remembered, "
                                        "dropped")
                             .arg(sender)
                             .arg(kMostSenders));
        return nullptr;
    }
    return &mMarked.emplace(sender, Mark()).first->second;
}

const TQContestPresses::Span *TQContestPresses::nextAfter(qint64 at) const
{
    // Spans stand in order of their start, so the first match is the next interaction. It exists
    // only when the touch is read after a start that followed it. Number 0 is passed over because
    // nobody could take part in it here.
    for (const Span &span : mSpans) {
        if (span.round.startedAt > at && span.round.interaction != 0)
            return &span;
    }
    return nullptr;
}

void TQContestPresses::logBlind(int sender, const QString &how, const QString &cost)
{
    SenderLog::write(CLog::LEVEL_LOG, QString(), sender, QStringLiteral("blind presses"), 0,
                     QStringLiteral("TQContestPresses user %1 pressed %2: %3").arg(sender).arg(how, cost),
                     SenderLog::kTracedPerMinute);
}

TQContestPresses::Judgement TQContestPresses::atStart(int sender, qint64 at, const Span &span)
{
    Mark *mark = markOf(sender);
    // The tail of the end before it, one resent run past its late window,
    // may come as it starts: late for that one.
    const Span *before = nullptr;
    // The last match wins, which is the nearest end at or before this start.
    for (const Span &earlier : mSpans) {
        if (earlier.endedAt > 0 && earlier.endedAt <= span.round.startedAt)
            before = &earlier;
    }
    if (mark && before && at < before->endedAt + kTailMs) {
        noteGap(*mark, before->endedAt, at);
        // A few touches close together past the late window look like one press resent, and count
        // as late for the earlier interaction. gapEnd must equal that end, because noteGap ignores
        // ends older than the one it holds and its counts would then describe another gap.
        const bool oneRun = mark->gapEnd == before->endedAt && mark->tailTouches <= kBurstTouches
            && at - mark->tailFirst <= kBurstMs;
        if (oneRun && !pressesOn(*mark, at)) {
            logLate(sender, at, *before);
            return {Verdict::Late, before->round.interaction};
        }
    }
    return markBlind(sender, mark, at, span);
}

TQContestPresses::Judgement TQContestPresses::markBlind(int sender, Mark *mark, qint64 at, const Span &span)
{
    if (!mark)
        return {Verdict::Blind, 0};
    // Told when it marks him anew: a client pressing blind without a pause
    // is told of once an interaction.
    if (mark->markedFor != span.round.interaction) {
        // Counted only when the mark is new, so a flood of touches at one start adds a single
        // showing here.
        seen(mark->shown, at, kShownRepeatMs);
        logBlind(sender, QStringLiteral("before %1 could reach him").arg(nameOf(span.round)),
                 QStringLiteral("his touches in it are dropped"));
    }
    mark->markedFor = span.round.interaction;
    return {Verdict::Blind, span.round.interaction};
}

TQContestPresses::Judgement TQContestPresses::afterEnd(int sender, qint64 at, const Span &end)
{
    Mark *mark = markOf(sender);
    if (mark) {
        // The touch is noted before it is judged, so it can itself complete the schedule. A sender
        // who presses on regardless of what is shown is then marked for the next interaction
        // instead of being excused as late.
        noteGap(*mark, end.endedAt, at);
        if (pressesOn(*mark, at))
            return markNext(sender, *mark, at, kRepeatedMarkMs);
    }
    logLate(sender, at, end);
    return {Verdict::Late, end.round.interaction};
}

TQContestPresses::Judgement TQContestPresses::idle(int sender, qint64 at)
{
    Mark *mark = markOf(sender);
    if (!mark)
        return {Verdict::Blind, 0};
    // This touch is included in the count, so the 2 below means one earlier touch at least
    // kSeriesMs away. A lone touch, or a quick double one, gets the reach kMarkMs unless pressesOn
    // holds.
    seen(mark->idle, at, kRepeatMs);
    const bool schedule = onSchedule(mark->idle, at, 2, kRepeatMs) || pressesOn(*mark, at);
    return markNext(sender, *mark, at, schedule ? kRepeatedMarkMs : kMarkMs);
}

TQContestPresses::Judgement TQContestPresses::markNext(int sender, Mark &mark, qint64 at, qint64 reach)
{
    const QString how = QStringLiteral("while nothing was shown to him");
    // The following start has already run and can no longer pick up a pending touch, so the same
    // rule of reach is applied here directly.
    if (const Span *next = nextAfter(at)) {
        // Read after the start that followed it.
        if (next->round.startedAt - at > reach) {
            logBlind(sender, how, QStringLiteral("dropped"));
            return {Verdict::Blind, 0};
        }
        if (mark.markedFor != next->round.interaction)
            logBlind(sender, how, QStringLiteral("his touches in %1 are dropped").arg(nameOf(next->round)));
        mark.markedFor = next->round.interaction;
        return {Verdict::Blind, next->round.interaction};
    }
    // Logged for the first touch since the last start and again when the reach changes, not for
    // each touch.
    if (mark.pendingAt == 0 || reach != mark.pendingReach)
        logBlind(sender, how,
                 QStringLiteral("his touches in an interaction starting within %1 ms are dropped").arg(reach));
    // Touches may be read out of order, so the latest arrival is kept. The next call of started
    // turns it into a mark or drops it.
    mark.pendingAt = qMax(mark.pendingAt, at);
    mark.pendingReach = reach;
    return {Verdict::Blind, 0};
}

bool TQContestPresses::noteGap(Mark &mark, qint64 end, qint64 at)
{
    if (end < mark.gapEnd)
        return false; // after an earlier end, read late: nothing more to learn
    // The first touch after a newer end begins a fresh record; what earlier gaps showed survives
    // only in the series.
    if (end != mark.gapEnd) {
        mark.gapEnd = end;
        mark.gapFirst = mark.gapLast = at;
        mark.gapTouches = 0;
        mark.tailFirst = 0;
        mark.tailTouches = 0;
        mark.gapSeen = false;
    }
    mark.gapFirst = qMin(mark.gapFirst, at);
    mark.gapLast = qMax(mark.gapLast, at);
    ++mark.gapTouches;
    // Touches past the late window are counted apart, since those within it are expected from
    // anyone who pressed as the interaction ended.
    if (at >= end + kLateMs) {
        mark.tailFirst = mark.tailTouches == 0 ? at : qMin(mark.tailFirst, at);
        ++mark.tailTouches;
    }
    // A gap is counted once at most, and only when its touches spread over more than kBurstMs or
    // more than kBurstTouches of them came in the tail. Anything less may be a single press that
    // was resent.
    if (mark.gapSeen || (mark.gapLast - mark.gapFirst <= kBurstMs && mark.tailTouches <= kBurstTouches))
        return false;
    mark.gapSeen = true;
    seen(mark.shown, at, kShownRepeatMs);
    return true;
}

void TQContestPresses::seen(Mark::Series &series, qint64 at, qint64 memoryMs)
{
    // With a memory of 60000, touches at 1000 and 5000 make one series of two. The next at 70000
    // comes 65000 after the last and starts a new series of one.
    if (series.last == 0 || at - series.last > memoryMs) {
        series.from = at;
        series.count = 0;
    }
    ++series.count;
    // A touch read late may be older than those already counted, so both ends are widened rather
    // than overwritten.
    series.from = qMin(series.from, at);
    series.last = qMax(series.last, at);
}

bool TQContestPresses::onSchedule(const Mark::Series &series, qint64 at, int times, qint64 memoryMs)
{
    // All three must hold: enough touches, spread over at least kSeriesMs so that one burst is not
    // enough, and the last of them recent enough.
    return series.count >= times && series.last - series.from >= kSeriesMs && at - series.last <= memoryMs;
}

bool TQContestPresses::pressesOn(const Mark &mark, qint64 at)
{
    // Either sign is enough: blind presses around several interactions, or touches that keep
    // coming while nothing runs.
    return onSchedule(mark.shown, at, kShownTimes, kShownRepeatMs)
        || onSchedule(mark.idle, at, kGoingOnTouches, kRepeatMs);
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
    // Moving every remembered time back has the same effect as the clock moving on. A 0 means not
    // set and must stay 0, or it would be read as a real time.
    for (Span &span : mSpans) {
        span.round.startedAt -= ms;
        if (span.endedAt > 0)
            span.endedAt -= ms;
    }
    if (mForgottenUntil > 0)
        mForgottenUntil -= ms;
    for (auto &entry : mMarked) {
        Mark &mark = entry.second;
        for (qint64 *at : {&mark.pendingAt, &mark.idle.from, &mark.idle.last, &mark.shown.from, &mark.shown.last,
                           &mark.gapFirst, &mark.gapLast, &mark.tailFirst}) {
            if (*at > 0)
                *at -= ms;
        }
        // Moved along with the ends of the spans, because atStart compares the two for equality.
        if (mark.gapEnd > 0)
            mark.gapEnd -= ms;
    }
}
