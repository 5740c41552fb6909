#include "modules/live/exercises/countdown/TQCountDownLayout.h"

#include "actions/status/TQSessionStatus.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "utils/CLog.h"

TQCountDownLayout::TQCountDownLayout(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context)
    : TQClassroomDialog(methodService, context)
{
    init(QStringLiteral("countDownLayout"), QStringLiteral("qrc:///Qml/Panel/CountDownRunning.qml"));
}

TQCountDownLayout::~TQCountDownLayout()
{
    if (TQLiveBroadCastContext *context = liveContext())
        forget(context->m_pCountDownLayout);
}

void TQCountDownLayout::fillStatus(TQSessionStatus *status) const
{
    if (mState == kNone)
        return;
    status->countDownState = mState;
    status->countDownTotal = mTotalSeconds;
    status->countDownCurrent = mCurrentSeconds;
    status->countDownTitle = mTitle.toStdString();
}

void TQCountDownLayout::showCountDown(int timeSec, QString title)
{
    mTotalSeconds = timeSec;
    mTitle = title;
    emit showCountDown_signal(timeSec, title);
    CCommonDialog::showSelf();
}

void TQCountDownLayout::countDownSettingOK_slot(int timeSec, QString title)
{
    CLog::log(QStringLiteral("show count down running"), QStringLiteral("TQCountDownLayout::countDownSettingOK_slot "));
    showCountDown(timeSec, title);
}

void TQCountDownLayout::countDownRunningAt(int timeSec, bool newStart)
{
    mState = kRunning;
    mCurrentSeconds = timeSec;
    if (newStart)
        oweSnapshot();
}

void TQCountDownLayout::countDownPauseAt(int timeSec)
{
    mState = kPaused;
    mCurrentSeconds = timeSec;
    oweSnapshot();
}

void TQCountDownLayout::countDownDismiss()
{
    mCurrentSeconds = 0;
    mTotalSeconds = 0;
    mState = kNone;
    oweSnapshot();
    close();
}

void TQCountDownLayout::oweSnapshot() const
{
    if (CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse)
        course->mSessionStatusDue += 1;
}
