// Starting the classroom interactions from the top menu and the student card:
// questions, homework, photo, random pick, cover board, count-down, sign-in,
// competitive answer and awards. At most one of homework, photo, question,
// sign-in and competitive answer runs at a time.
#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"

#include "actions/control/TQControlSendMedal.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "utils/CLog.h"

namespace {

const char kRunningTag[] = "TQBroadCastPopoverInterface::isInteractionRunning ";

// The classroom dialogs and layouts these open are not offered yet: the
// request is logged and nothing opens.
void notOpened(const char *what, int code)
{
    CLog::log(QStringLiteral("no %1 for code %2").arg(QLatin1String(what)).arg(code),
              QStringLiteral("TQBroadCastPopoverInterface::responseFromPopover "));
}

} // namespace

bool TQBroadCastPopoverInterface::isInteractionRunning() const
{
    const TQLiveBroadCastContext *context = liveContext();
    if (!context)
        return false;
    if (context->m_pRunningOnsiteHomework) {
        CLog::log(QStringLiteral("onsite homework is working"), QLatin1String(kRunningTag));
        return true;
    }
    if (context->m_pRunningTakePicture) {
        CLog::log(QStringLiteral("take photo is working"), QLatin1String(kRunningTag));
        return true;
    }
    if (context->m_pRunningMultiChoice) {
        CLog::log(QStringLiteral("multi choice is working"), QLatin1String(kRunningTag));
        return true;
    }
    return context->m_pRunningSignIn || context->m_pCompetitiveAnswerDialog;
}

void TQBroadCastPopoverInterface::award(const Response &response)
{
    const QString tag = QStringLiteral("TQBroadCastPopoverInterface::responseFromPopover ");
    CLog::log(QStringLiteral("response reward"), tag);
    CParticipantBean *student = response.participant;
    if (!student) {
        CLog::log(QStringLiteral("student not found"), tag);
        return;
    }
    // Everybody sees the award.
    auto *medal = new TQControlSendMedal;
    medal->targetUserId = response.userId;
    sendControl(medal);
    student->goldCupNum += 1;
    if (TQUserListManager *list = liveContext() ? liveContext()->m_pUserListManager : nullptr)
        list->updateStudentVideoSession(false);
    if (TQLiveBroadCastActivity *window = activity())
        window->startMomentCapture(QString::number(response.userId));
}

void TQBroadCastPopoverInterface::takePhoto(const Response &response)
{
    notOpened("photo", response.code);
}

void TQBroadCastPopoverInterface::multiChoiceQuestion(const Response &response)
{
    notOpened("multiple-choice question", response.code);
}

void TQBroadCastPopoverInterface::onsiteHomework(const Response &response)
{
    notOpened("onsite homework", response.code);
}

void TQBroadCastPopoverInterface::randomPick(const Response &response)
{
    notOpened("random pick", response.code);
}

void TQBroadCastPopoverInterface::coverBoard(const Response &response)
{
    notOpened("cover board", response.code);
}

void TQBroadCastPopoverInterface::singleChoiceQuestion(const Response &response)
{
    notOpened("single-choice question", response.code);
}

void TQBroadCastPopoverInterface::countDown(const Response &response)
{
    notOpened("count-down", response.code);
}

void TQBroadCastPopoverInterface::signIn(const Response &response)
{
    notOpened("sign-in", response.code);
}

void TQBroadCastPopoverInterface::competitiveAnswer(const Response &response)
{
    notOpened("competitive answer", response.code);
}

bool TQBroadCastPopoverInterface::restoreMinimisedSignIn()
{
    // No sign-in window runs in this build, so none can be minimised.
    return false;
}

void TQBroadCastPopoverInterface::startMultiChoiceQuestion_slot(int answerMachineType, QJsonArray correctAnswers,
                                                                int optionsNumber, int timeSec,
                                                                bool isNoticeAnswerCount)
{
    Q_UNUSED(answerMachineType)
    Q_UNUSED(correctAnswers)
    Q_UNUSED(optionsNumber)
    Q_UNUSED(timeSec)
    Q_UNUSED(isNoticeAnswerCount)
}

void TQBroadCastPopoverInterface::startSignIn_slot(int timeInMs)
{
    Q_UNUSED(timeInMs)
}
