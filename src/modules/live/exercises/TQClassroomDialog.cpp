#include "modules/live/exercises/TQClassroomDialog.h"

#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "utils/TimeUtils.h"

TQClassroomDialog::TQClassroomDialog(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context)
    : CCommonDialog(methodService ? methodService->getActivity() : nullptr)
    , TQLiveClassAccess(methodService, context)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

QString TQClassroomDialog::formatRemaining(int seconds)
{
    seconds = qMax(0, seconds);
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

TQClassroomDialog::~TQClassroomDialog()
{
    markEnded();
}

void TQClassroomDialog::markStarted(TQContestPresses::Kind kind)
{
    const qint64 now = monotonicMillis();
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
    if (mTouchesEnded || mRound.startedAt == 0)
        return;
    mTouchesEnded = true;
    TQLiveBroadCastContext *context = liveContext();
    if (context && context->m_pContestPresses)
        context->m_pContestPresses->ended(mRound, monotonicMillis());
}
