/*
 * Runs one sign-in: counts the time down, collects who has signed in and sends their ids when the
 * dialog goes. setupStudentList() hands the students to the panel and leaves the count-down to
 * startWhenDue(); once started, a one-second timer drives tick(), which updates mRemainingSeconds
 * for the panel and for fillStatus(). updateStudentSignIn() gathers the ids that report() turns
 * into text. Reaching zero neither closes the dialog nor sends the report; that is left to
 * dismiss() and the destructor, which share sendReport().
 */
#include "modules/live/exercises/signin/TQSignInRunningDialog.h"

#include "actions/status/TQSessionStatus.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQBroadcastViewModel.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"
#include "utils/TimeUtils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimerEvent>

namespace {
constexpr int kSignInKind = 3;
}

TQSignInRunningDialog::TQSignInRunningDialog(TQBroadCastMethodService *methodService,
                                             TQLiveBroadCastContext *context)
    : TQClassroomDialog(methodService, context)
{
    init(QStringLiteral("signInRunningDialog"), QStringLiteral("qrc:///Qml/Panel/SignInRunningPannel.qml"));
}

TQSignInRunningDialog::~TQSignInRunningDialog()
{
    mTimer.stop();
    // Covers a dialog that goes without dismiss(); if a report has already gone out, mReportSent
    // turns this call into a no-op.
    sendReport();
    if (TQLiveBroadCastContext *context = liveContext())
        forget(context->m_pRunningSignIn);
    if (TQLiveBroadCastActivity *window = activity())
        window->composeSessionStatusAndSend();
}

void TQSignInRunningDialog::setupStudentList(int timeSec, const std::vector<Student> &students, int signInId,
                                             const QString &scheduleId)
{
    mSignInId = signInId;
    mRemainingSeconds = timeSec;
    mScheduleId = scheduleId;
    QJsonArray array;
    for (const Student &s : students)
        array.append(QJsonObject{{"user_name", QString::fromStdString(s.name)},
                                 {"user_id", QString::number(s.userId)},
                                 {"is_sign", s.isSigned}});
    emit setupStudentList_qml_signal(timeSec, array);
    // The panel has the list already, but the clock and the timer start only in this callback. The
    // status is composed last because fillStatus() adds nothing while startedAtMillis() is 0.
    startWhenDue([this, timeSec] {
        mCountDown.start(timeSec);
        markStarted(TQContestPresses::Kind::SignIn);
        mTimer.start(1000, Qt::PreciseTimer, this);
        if (TQLiveBroadCastActivity *window = activity())
            window->composeSessionStatusAndSend();
    });
}

void TQSignInRunningDialog::updateStudentSignIn(int userId, const QString &userName)
{
    const QString id = QString::number(userId);
    // A repeated sign-in is logged and dropped, so an id appears once in the report and the panel
    // is told once.
    if (mSignedInIds.contains(id)) {
        SenderLog::write(CLog::LEVEL_DEBUG, QString(), userId, QStringLiteral("sign-ins repeated"), 0,
                         QStringLiteral("TQSignInRunningDialog::updateStudentSignIn %1 signed in before").arg(userId));
        return;
    }
    mSignedInIds << id;
    emit updateStudentSignInStatus_qml_signal(userId, userName);
}

void TQSignInRunningDialog::tick()
{
    if (startedAtMillis() == 0)
        return;
    // A count-down never counts up, whatever the clock did.
    const int left = qMin(mCountDown.remaining(), mRemainingSeconds);
    // The timer may fire before the count has moved: with 30 left, a reading of 30 or 31 ends
    // here, and a reading of 29 goes on to the panel.
    if (left == mRemainingSeconds)
        return;
    mRemainingSeconds = left;
    if (mRemainingSeconds == 0) {
        mEnded = true;
        emit updateRemainTimes(QStringLiteral("00:00"), true);
        mTimer.stop();
        // Time can run out while the dialog is folded, or folding can come after the end; this
        // check handles the first case and setFolded() the second.
        if (mFolded)
            hide();
        return;
    }
    emit updateRemainTimes(formatRemaining(mRemainingSeconds), false);
}

void TQSignInRunningDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == mTimer.timerId())
        tick();
    else
        CCommonDialog::timerEvent(event);
}

QByteArray TQSignInRunningDialog::report() const
{
    QJsonArray uids;
    for (const QString &id : mSignedInIds)
        uids.append(id);
    // The division drops the milliseconds, so 5999 is sent as the text "5".
    const QJsonObject object{{"timestamp", QString::number(currentTimeMillis() / 1000)}, {"uids", uids}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void TQSignInRunningDialog::fillStatus(TQSessionStatus *status) const
{
    // Held, the students are not told of it yet.
    if (startedAtMillis() == 0)
        return;
    status->interactionType = kSignInKind;
    status->interactionOptions = 1;
    status->interactionID = mSignInId;
    status->interactionTime = qMax(0, mRemainingSeconds);
}

void TQSignInRunningDialog::showAsMini()
{
    showMinimized();
}

void TQSignInRunningDialog::setFolded(bool folded)
{
    mFolded = folded;
    if (mFolded && mEnded)
        hide();
}

void TQSignInRunningDialog::sendReport()
{
    // Without a single sign-in nothing is sent, and the flag stays unset.
    if (mReportSent || mSignedInIds.isEmpty())
        return;
    mReportSent = true;
    const QString text = QString::fromUtf8(report());
    if (TQBroadcastViewModel *model = liveContext() ? liveContext()->m_pViewModel : nullptr)
        model->sendSignInStatistics(mScheduleId.toInt(), text);
    CLog::log(QStringLiteral("close %1").arg(text), QStringLiteral("TQSignInRunningDialog::dismiss "));
}

void TQSignInRunningDialog::dismiss()
{
    // Closed, it takes no more sign-ins from now on, though its deletion
    // comes later.
    markEnded();
    sendReport();
    close();
}
