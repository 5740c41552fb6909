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

void TQClassroomDialog::markStarted(bool contest)
{
    mStartedAtMs = monotonicMillis();
    if (TQLiveBroadCastContext *context = liveContext())
        mRound = context->m_pContestPresses->started(contest);
}
