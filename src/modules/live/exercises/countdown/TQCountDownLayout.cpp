/*
 * Runs the class's count-down. showCountDown sets a time and leaves it standing still;
 * startCounting hands the time left to mCountDown and starts a timer whose ticks read the
 * remaining time back instead of subtracting one, so a late tick costs no accuracy. What the
 * students are told is kept apart from what the panel shows, in mState and mCurrentSeconds, which
 * fillStatus copies out. A start, a pause and an end also owe a snapshot; the ticks between them
 * only update those fields.
 */
#include "modules/live/exercises/countdown/TQCountDownLayout.h"

#include "actions/status/TQSessionStatus.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "utils/log/CLog.h"

#include <QTimerEvent>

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
    mTimer.stop();
    setCounting(false);
    mTimeLeft = timeSec;
    emit timeLeftChanged();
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

void TQCountDownLayout::startCounting()
{
    if (mCounting)
        return;
    // Nothing is reported yet when time is left. From 10, the first tick that reads 9 reports the
    // new start and owes the snapshot; 8, 7 and so on then pass false and owe none.
    mNewStart = true;
    mCountDown.start(mTimeLeft);
    setCounting(true);
    if (mTimeLeft > 0) {
        mTimer.start(1000, Qt::PreciseTimer, this);
        return;
    }
    // Started at 0: the students learn at once that it runs, out of time.
    countDownRunningAt(0, true);
    mNewStart = false;
}

void TQCountDownLayout::pauseCounting()
{
    if (!mCounting)
        return;
    mTimer.stop();
    setCounting(false);
    // mTimeLeft stays as it is, so the next startCounting goes on from there and the paused time
    // is not counted.
    countDownPauseAt(mTimeLeft);
}

void TQCountDownLayout::tick()
{
    if (!mTimer.isActive())
        return;
    // A count-down never counts up, whatever the clock did.
    const int left = qMin(mCountDown.remaining(), mTimeLeft);
    // A tick that finds the same second reports nothing and leaves mNewStart set, so the new start
    // waits for the first real change.
    if (left == mTimeLeft)
        return;
    mTimeLeft = left;
    // Out of time it stays counting at 0 until the teacher ends or pauses it.
    if (mTimeLeft <= 0)
        mTimer.stop();
    emit timeLeftChanged();
    countDownRunningAt(mTimeLeft, mNewStart);
    mNewStart = false;
}

void TQCountDownLayout::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == mTimer.timerId())
        tick();
    else
        TQClassroomDialog::timerEvent(event);
}

void TQCountDownLayout::setCounting(bool counting)
{
    if (mCounting == counting)
        return;
    mCounting = counting;
    emit countingChanged();
}

void TQCountDownLayout::countDownDismiss()
{
    mTimer.stop();
    setCounting(false);
    mCurrentSeconds = 0;
    mTotalSeconds = 0;
    // Back to kNone before the snapshot is owed: fillStatus then adds nothing about a count-down.
    mState = kNone;
    oweSnapshot();
    close();
}

void TQCountDownLayout::oweSnapshot() const
{
    if (CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse)
        course->mSessionStatusDue += 1;
}
