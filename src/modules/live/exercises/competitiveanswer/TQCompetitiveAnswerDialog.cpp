/*
 * Takes one contest through its states: not started, answering, finished, then closed.
 * startCountDown opens the answering window, and finish ends it, called by the first press in
 * updateUserCome or by tick when the time is out. One timer and one count-down serve both the
 * answering and the closing seconds, and mState tells tick which of them it is counting. mWinnerId
 * stays below 1 until somebody wins; it decides the result text, whether an earlier press read
 * late can still win, and whether anyone goes on stage.
 */
#include "modules/live/exercises/competitiveanswer/TQCompetitiveAnswerDialog.h"

#include "actions/TQActionHelpers.h"
#include "actions/status/TQSessionStatus.h"
#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/popover/TQPopoverResponseData.h"
#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"
#include "utils/TimeUtils.h"

#include <QTimerEvent>

namespace {
constexpr int kContestKind = 4;
// The winner goes on stage as from his student icon.
constexpr int kStudentIconPopover = 1;
constexpr int kOnStageCode = 11;
} // namespace

TQCompetitiveAnswerDialog::TQCompetitiveAnswerDialog(TQBroadCastMethodService *methodService,
                                                     TQLiveBroadCastContext *context)
    : TQClassroomDialog(methodService, context)
{
    init(QStringLiteral("competitiveAnswerDialog"), QStringLiteral("qrc:///Qml/Panel/CompetitiveAnswerPanel.qml"));
}

TQCompetitiveAnswerDialog::~TQCompetitiveAnswerDialog()
{
    mTimer.stop();
    // The context gives up its pointer first, so the status composed next no longer finds a
    // contest here. That status is what tells the students it is over.
    if (TQLiveBroadCastContext *context = liveContext())
        forget(context->m_pCompetitiveAnswerDialog);
    if (TQLiveBroadCastActivity *window = activity())
        window->composeSessionStatusAndSend();
}

void TQCompetitiveAnswerDialog::startCountDown(int continueTime)
{
    // While a start is held the state is still kNotStarted, so the state alone would let a second
    // click ask for another start.
    if (mState != kNotStarted || isStartHeld())
        return;
    mRemainingSeconds = continueTime;
    startWhenDue([this, continueTime] {
        // The id is drawn only when the contest really starts. Until then it is 0, which keeps
        // fillStatus from reporting a contest that is merely waiting.
        mContestId = nextSequenceNumber(true);
        mCountDown.start(continueTime);
        markStarted(TQContestPresses::Kind::Contest);
        mState = kAnswering;
        mTimer.start(1000, Qt::PreciseTimer, this);
        if (TQLiveBroadCastActivity *window = activity())
            window->composeSessionStatusAndSend();
    });
}

void TQCompetitiveAnswerDialog::dismiss()
{
    close();
}

void TQCompetitiveAnswerDialog::updateUserCome(int userId, const QString &userName, qint64 arrivedAt)
{
    // Out of time with nobody: a press that came before the time ran out
    // still wins.
    const bool cameInTime = mWinnerId < 1 && mTimeOutAt > 0 && arrivedAt < mTimeOutAt;
    if (mState == kFinished && !cameInTime) {
        SenderLog::write(CLog::LEVEL_DEBUG, QString(), userId, QStringLiteral("contest presses after the first"), 0,
                         QStringLiteral("TQCompetitiveAnswerDialog::updateUserCome %1 not number one").arg(userId));
        return;
    }
    if (mState == kNotStarted) {
        SenderLog::write(CLog::LEVEL_DEBUG, QString(), userId, QStringLiteral("contest presses before the start"), 0,
                         QStringLiteral("TQCompetitiveAnswerDialog::updateUserCome %1 before the start").arg(userId));
        return;
    }
    mWinnerId = userId;
    mWinnerName = userName;
    CLog::printf("TQCompetitiveAnswerDialog::updateUserCome %d is number one", userId);
    // Only the text changes from nobody to the winner. Calling finish again would start the
    // closing seconds afresh.
    if (mState == kFinished) {
        // Its closing seconds run on.
        showResult();
        return;
    }
    finish();
}

void TQCompetitiveAnswerDialog::tick()
{
    // Each phase's count-down never counts up, whatever the clock did.
    const int left = mCountDown.remaining();
    if (mState == kAnswering) {
        if (left >= mRemainingSeconds)
            return;
        mRemainingSeconds = left;
        emit updateCountDown(mRemainingSeconds);
        if (mRemainingSeconds <= 0)
            finish();
    } else if (mState == kFinished) {
        if (left >= mClosingSeconds)
            return;
        mClosingSeconds = left;
        emit updateFinishCountDown(mClosingSeconds);
        if (mClosingSeconds <= 0) {
            // Stopped before the winner is put on stage and the dialog closes, so no further tick
            // can do either again.
            mTimer.stop();
            closeWithWinner();
        }
    }
}

void TQCompetitiveAnswerDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == mTimer.timerId())
        tick();
    else
        CCommonDialog::timerEvent(event);
}

void TQCompetitiveAnswerDialog::finish()
{
    mState = kFinished;
    // No winner at this point means the time ran out. The moment is kept so that a press already
    // under way can be compared with it.
    if (mWinnerId < 1)
        mTimeOutAt = monotonicMillis();
    showResult();
    // mRemainingSeconds is left alone, so during the closing seconds fillStatus goes on giving the
    // answering time that was left, not the closing count.
    mClosingSeconds = kClosingSeconds;
    mCountDown.start(kClosingSeconds);
    mTimer.start(1000, Qt::PreciseTimer, this);
}

void TQCompetitiveAnswerDialog::showResult()
{
    emit updateWinnerName(mWinnerId >= 1 ? mWinnerName + QStringLiteral("抢答成功")
                                         : QString::fromUtf8(kNobodyAnswered));
}

void TQCompetitiveAnswerDialog::closeWithWinner()
{
    TQLiveBroadCastContext *context = liveContext();
    // Without a winner, or without a context and popover interface to ask, the stage move is
    // skipped and the dialog just closes.
    if (mWinnerId > 0 && context && context->m_pPopoverInterface) {
        TQPopoverResponseData response;
        response.popoverType = kStudentIconPopover;
        response.responseCode = kOnStageCode;
        response.userId = mWinnerId;
        // The stage move refuses on its own terms (already on stage, stage
        // full); the dialog closes all the same.
        context->m_pPopoverInterface->responseFromPopover(&response, kStudentIconPopover);
    }
    close();
}

void TQCompetitiveAnswerDialog::fillStatus(TQSessionStatus *status) const
{
    if (mContestId == 0)
        return;
    status->interactionType = kContestKind;
    status->interactionOptions = 1;
    status->interactionID = mContestId;
    status->interactionTime = qMax(0, mRemainingSeconds);
}
