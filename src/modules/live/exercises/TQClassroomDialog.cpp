/*
 * Carries a classroom interaction from a start that may be held back to its end. startWhenDue runs
 * the start callback at once or stores it; followHeldStart then re-arms a one-shot timer until it
 * is due, and closing the dialog drops it. markStarted opens a round in the press record shared
 * through the class context, and markEnded or the destructor closes that round once. Without a
 * context or press record no start is held, and the round lives in the dialog alone.
 */
#include "modules/live/exercises/TQClassroomDialog.h"

#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <QCloseEvent>

TQClassroomDialog::TQClassroomDialog(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context)
    : CCommonDialog(methodService ? methodService->getActivity() : nullptr)
    , TQLiveClassAccess(methodService, context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    mStartTimer.setSingleShot(true);
    // Qt's default coarse timer may be off by up to 5 percent, enough to miss the moment the shown
    // second changes.
    mStartTimer.setTimerType(Qt::PreciseTimer);
    connect(&mStartTimer, &QTimer::timeout, this, &TQClassroomDialog::followHeldStart);
}

QString TQClassroomDialog::formatRemaining(int seconds)
{
    seconds = qMax(0, seconds);
    // Two digits are a minimum and minutes are not folded into hours: 3600 reads "60:00".
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

TQClassroomDialog::~TQClassroomDialog()
{
    // False, because the context must not be left pointing at a dialog that is being destroyed.
    endTouches(false);
}

QString TQClassroomDialog::startWaitText() const
{
    if (!mHeldStart)
        return QString();
    const qint64 left = qMax<qint64>(0, mStartDueAt - monotonicMillis());
    // Rounded up, so that the text does not reach 0 while time is left: 4001 ms shows 5, 4000 ms
    // shows 4.
    return QStringLiteral("%1秒后开始").arg((left + 999) / 1000);
}

void TQClassroomDialog::startWhenDue(std::function<void()> start)
{
    const qint64 now = monotonicMillis();
    TQLiveBroadCastContext *context = liveContext();
    const qint64 due = context && context->m_pContestPresses ? context->m_pContestPresses->startDueAt(now) : now;
    if (due <= now) {
        start();
        return;
    }
    CLog::log(QStringLiteral("start held %1 ms, until the last interaction's late touches have passed").arg(due - now),
              QStringLiteral("TQClassroomDialog::startWhenDue "));
    mHeldStart = std::move(start);
    mStartDueAt = due;
    // Called directly rather than left to the timer: it shows the wait at once and sets the first
    // tick.
    followHeldStart();
}

void TQClassroomDialog::followHeldStart()
{
    if (!mHeldStart)
        return;
    const qint64 left = mStartDueAt - monotonicMillis();
    if (left <= 0) {
        // Cleared first: the start may close the dialog.
        const std::function<void()> start = std::move(mHeldStart);
        // A moved-from std::function has an unspecified value, so only this makes isStartHeld()
        // reliably false before the signal goes out.
        mHeldStart = nullptr;
        emit startWaitChanged();
        start();
        return;
    }
    // With 4300 ms left the text shows 5 and the timer below gets 300 ms, which lands on 4000,
    // where the text turns to 4. At exactly 4000 it gets a full 1000.
    emit startWaitChanged();
    // Again when the seconds shown change, or when it is due.
    mStartTimer.start(int((left - 1) % 1000 + 1));
}

void TQClassroomDialog::cancelHeldStart()
{
    if (!mHeldStart)
        return;
    mHeldStart = nullptr;
    mStartTimer.stop();
    emit startWaitChanged();
}

void TQClassroomDialog::closeEvent(QCloseEvent *event)
{
    // Closed while it waited: the students never hear of it.
    cancelHeldStart();
    CCommonDialog::closeEvent(event);
}

void TQClassroomDialog::markStarted(TQContestPresses::Kind kind)
{
    const qint64 now = monotonicMillis();
    // Cleared for each new round; left set by an earlier end, it would make endTouches skip this
    // one.
    mTouchesEnded = false;
    TQLiveBroadCastContext *context = liveContext();
    if (context && context->m_pContestPresses) {
        mRound = context->m_pContestPresses->started(kind, now);
    } else {
        mRound = TQContestPresses::Round();
        mRound.kind = kind;
        mRound.startedAt = now;
    }
}

void TQClassroomDialog::markEnded()
{
    endTouches(true);
}

void TQClassroomDialog::endTouches(bool stillReachable)
{
    // Lets the end through once: markEnded followed by the destructor reports a single end, and a
    // dialog that never started reports none.
    if (mTouchesEnded || mRound.startedAt == 0)
        return;
    mTouchesEnded = true;
    TQLiveBroadCastContext *context = liveContext();
    if (!context)
        return;
    if (context->m_pContestPresses)
        context->m_pContestPresses->ended(mRound, monotonicMillis());
    // Touches that came before its end and are read after still reach it.
    if (stillReachable)
        context->m_pEndedInteraction = this;
}
