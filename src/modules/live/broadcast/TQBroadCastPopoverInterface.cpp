/*
 * Takes the response code a popover hands over, finds its row in a constant table, runs the row's
 * checks in order and then calls the handler through a member pointer. What a handler needs to
 * know (the course, the participant, whether the id is the teacher's) is gathered once into a
 * Response on the stack. Messages and clicks arrive by their own methods and look the ongoing
 * course up themselves. Managers are reached through the class context at the moment of use, and a
 * request that finds its manager missing is dropped.
 */
#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"

#include "actions/TQAction.h"
#include "actions/message/TQPrivateMessageAction.h"
#include "actions/message/TQPublicMessageAction.h"
#include "base/dialog/CDialogManager.h"
#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/popover/TQPopoverRequestDataStudentIcon.h"
#include "modules/live/popover/TQPopoverResponseData.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"

#include <memory>

namespace {

using Self = TQBroadCastPopoverInterface;
using Check = TQBroadCastPopoverInterface::Check;

const char kTeacherName[] = "老师";
const char kTooFewToPick[] = "在线人数不足2人，不能进行随机选。";

// The signed-in teacher's id; false when nobody is signed in.
bool teacherId(int *id)
{
    // A failed conversion gives 0, so *id is written in either case; a caller that ignores the
    // result goes on with id 0.
    bool ok = false;
    *id = LoginManager::getUserID().toInt(&ok, 10);
    return ok;
}

} // namespace

// The response codes. A code missing here (4, 5, 10, 16 to 18, 24 to 39, 48,
// 49, 52 to 59, 62 to 69, 71 and everything above 77) does nothing.
const Self::Route Self::kRoutes[] = {
    {0, &Self::voiceSwitch, {}, nullptr},
    {1, &Self::voiceSwitch, {}, nullptr},
    {2, &Self::videoSwitch, {}, nullptr},
    {3, &Self::videoSwitch, {}, nullptr},
    {6, &Self::grantWriting, {}, nullptr},
    {7, &Self::revokeWriting, {}, nullptr},
    {8, &Self::takePhoto, {Check::Busy}, nullptr},
    {9, &Self::award, {}, nullptr},
    {11, &Self::goOnStage, {}, nullptr},
    {12, &Self::goOffStage, {}, nullptr},
    {13, &Self::choiceQuestion, {Check::Busy, Check::Nobody}, kNobodyForExercise},
    {14, &Self::onsiteHomework, {Check::Busy, Check::Nobody}, kNobodyForExercise},
    {15, &Self::randomPick, {Check::Busy, Check::TooFewToPick}, kTooFewToPick},
    {19, &Self::coverBoard, {}, nullptr},
    {20, &Self::choiceQuestion, {Check::Busy, Check::Nobody}, kNobodyForExercise},
    {21, &Self::countDown, {Check::CountDownOpen, Check::Busy}, nullptr},
    {22, &Self::signIn, {Check::SignInMinimised, Check::Busy, Check::Nobody}, kNobodyForSignIn},
    {23, &Self::competitiveAnswer, {Check::ContestOpen, Check::Busy, Check::Nobody}, kNobodyForContest},
    {40, &Self::colourProfile, {}, nullptr},
    {41, &Self::colourProfile, {}, nullptr},
    {42, &Self::colourProfile, {}, nullptr},
    {43, &Self::colourProfile, {}, nullptr},
    {44, &Self::colourProfile, {}, nullptr},
    // The classroom-setting panel's record button: no live sender, and the
    // context flag it would clear is set nowhere.
    {45, nullptr, {}, nullptr},
    {46, &Self::fullScreenVideo, {}, nullptr},
    {47, &Self::leaveFullScreenVideo, {}, nullptr},
    {50, &Self::chatFreeTalk, {}, nullptr},
    {51, &Self::chatFreeTalk, {}, nullptr},
    {60, &Self::freeTalkOn, {}, nullptr},
    {61, &Self::freeTalkOff, {}, nullptr},
    {70, &Self::toInteractiveArea, {}, nullptr},
    {72, &Self::toBlackRoom, {}, nullptr},
    {73, &Self::toListenArea, {}, nullptr},
    {74, &Self::cameraSmoothing, {}, nullptr},
    {75, &Self::cameraSmoothing, {}, nullptr},
    {76, &Self::cameraMirror, {}, nullptr},
    {77, &Self::cameraMirror, {}, nullptr},
};

TQBroadCastPopoverInterface::TQBroadCastPopoverInterface(TQBroadCastMethodService *methodService,
                                                         TQLiveBroadCastContext *context)
    : TQLiveClassAccess(methodService, context)
{
}

TQBroadCastPopoverInterface::~TQBroadCastPopoverInterface() = default;

// Searches the table from the top, so a code must have one row only: a second one would not be
// reached. Code 5 runs through the loop and gives null, while code 45 gives a row whose handler is
// null; a caller has to test for both.
const TQBroadCastPopoverInterface::Route *TQBroadCastPopoverInterface::route(int code)
{
    if (code < 0 || code > kLastCode)
        return nullptr;
    for (const Route &route : kRoutes)
        if (route.code == code)
            return &route;
    return nullptr;
}

// The dispatcher ---------------------------------------------------------------------

void TQBroadCastPopoverInterface::responseFromPopover(TQPopoverResponseData *response, int popoverType)
{
    Q_UNUSED(popoverType)
    if (!response)
        return;
    // Logged before the course is looked at, so a response that leads to nothing still leaves a
    // trace.
    CLog::printf("TQBroadCastPopoverInterface::responseFromPopover code=%d from userId=%ld", response->responseCode,
                 long(response->userId));
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course)
        return;
    if (!course->isLiveMode()) {
        CDialogManager::showOneButtonDialog(window(), QString(), QString::fromUtf8(kRecordedLessonRefusal),
                                            QStringLiteral("确定"), kNoticeSeconds);
        return;
    }
    Response r;
    r.code = response->responseCode;
    r.userId = response->userId;
    r.course = course;
    // Null is not refused here. The handlers of codes 19 and 21 do not read the participant, and
    // those that need one, such as award and takePhoto, test it themselves.
    r.participant = course->getParticipant(r.userId);
    int teacher = 0;
    // The conversion's success is tested too: a failed one leaves teacher at 0, and a response
    // with user id 0 would otherwise pass as the teacher's own.
    r.isTeacher = teacherId(&teacher) && teacher == r.userId;

    const Route *found = route(r.code);
    if (!found || !found->handler)
        return;
    // A row with fewer than three checks has the rest filled with None, the enum's zero value,
    // which passes: code 8 is tested as Busy, None, None. The first refusal ends the response, so
    // the order in a row matters. Code 22 asks SignInMinimised before Busy because a minimised
    // sign-in also counts as running, and Busy would answer with its toast instead of bringing it
    // back.
    for (Check check : found->checks)
        if (!passes(check, *found, r))
            return;
    (this->*(found->handler))(r);
}

// A case either returns its verdict or breaks out to the notice below the switch, which shows the
// route's text. Only Nobody and TooFewToPick break out, so a row that lists one of them must
// supply nobodyText; a null there would give a box without words.
bool TQBroadCastPopoverInterface::passes(Check check, const Route &route, const Response &response)
{
    TQLiveBroadCastContext *context = liveContext();
    switch (check) {
    case Check::None:
        return true;
    // The result is turned round: true from the restore means the sign-in is back in view and no
    // new one is to be set up.
    case Check::SignInMinimised:
        return !restoreMinimisedSignIn();
    // An open competitive answer would fail the Busy check as well; asked first, this one refuses
    // without a toast.
    case Check::ContestOpen:
        return !(context && context->m_pCompetitiveAnswerDialog);
    // A count-down is not among the interactions that Busy looks at, so a second one has to be
    // stopped here.
    case Check::CountDownOpen:
        if (context && context->m_pCountDownLayout) {
            toast(kCountDownRunning);
            return false;
        }
        return true;
    case Check::Busy:
        // A sign-in whose time ran out is over: it closes (its report goes,
        // as her "关闭" sends it) and makes way for what she starts.
        closeEndedSignIn();
        // Asked only after the ended sign-in is out of the way: isInteractionRunning counts a
        // sign-in entry whether its time ran out or not, and the other order would refuse the
        // click.
        if (isInteractionRunning()) {
            toast(kBusyRefusal);
            return false;
        }
        return true;
    case Check::Nobody:
        if (response.course->hasOnlineStudent())
            return true;
        break;
    case Check::TooFewToPick:
        // Three students online with two of them in the black room leave one, so the pick is
        // refused.
        if (response.course->getOnlineStudentsNotInBlackRoom().size() >= 2)
            return true;
        break;
    }
    // A notice with one button: whether it is pressed or the box dismissed,
    // the response stops here.
    CDialogManager::oneButtonDialog(window(), QString(), QString::fromUtf8(route.nobodyText), QStringLiteral("知道了"),
                                    -1);
    return false;
}

// Shared steps -----------------------------------------------------------------------

QWidget *TQBroadCastPopoverInterface::window() const
{
    return activity();
}

void TQBroadCastPopoverInterface::toast(const char *text) const
{
    CDialogManager::toast(window(), QString::fromUtf8(text), kToastMs);
}

// The caller gives the action up in either case, as it is deleted here when there is no manager.
// Set every field before the call and leave the pointer alone after it.
void TQBroadCastPopoverInterface::sendControl(TQAction *action) const
{
    TQLiveBroadCastContext *context = liveContext();
    if (context && context->m_pRealTimeManager)
        context->m_pRealTimeManager->sendControlAction(action);
    else
        delete action;
}

// The counts add up: a change of the chat's free talk (1) and the start of a photo (2) together
// raise the number by 3.
void TQBroadCastPopoverInterface::oweSnapshots(CourseDetailBean *course, int count)
{
    if (course)
        course->mSessionStatusDue += count;
}

QWidget *TQBroadCastPopoverInterface::getActivityWidget(int unused)
{
    Q_UNUSED(unused)
    return window();
}

// Small handlers ---------------------------------------------------------------------

void TQBroadCastPopoverInterface::grantWriting(const Response &response)
{
    // The service checks the participant; the teacher's own id is no one's.
    if (methodService())
        methodService()->assignWritingRight(response.userId);
}

void TQBroadCastPopoverInterface::revokeWriting(const Response &response)
{
    if (methodService())
        methodService()->revokeStudentWriting(0, response.userId);
}

void TQBroadCastPopoverInterface::chatFreeTalk(const Response &response)
{
    // Code 51 switches free talk on and 50 switches it off. No control action is sent; the
    // students learn of it from the snapshot owed below.
    response.course->mFreeTalkEnabled = response.code == 51;
    oweSnapshots(response.course, 1);
}

void TQBroadCastPopoverInterface::buttonClicked(CustomDialogButtonType type, QString customData)
{
    // The seating confirmations are modal boxes that answer directly; no
    // question of the page's own two-button component comes here.
    Q_UNUSED(type)
    Q_UNUSED(customData)
}

// Messages ---------------------------------------------------------------------------

void TQBroadCastPopoverInterface::sendPrivateMessage(std::string text, int userId)
{
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course)
        return;
    // simplified() trims both ends and makes each inner run of white space, line breaks included,
    // one space: "  a \n b " becomes "a b". Blanks alone become empty and stop here, before an
    // action is created.
    const QByteArray simplified = QString::fromStdString(text).simplified().toUtf8();
    if (simplified.isEmpty())
        return;
    int teacher = 0;
    teacherId(&teacher);
    // Held by the unique_ptr until the send, so the early returns below free the action.
    std::unique_ptr<TQPrivateMessageAction> action(
        TQPrivateMessageAction::privateMessageFromString(simplified.toStdString(), teacher));
    if (!action)
        return;
    CParticipantBean *participant = course->getParticipant(userId);
    TQRealTimeManager *realTime = liveContext() ? liveContext()->m_pRealTimeManager : nullptr;
    // Tested before the copy is made: a message that cannot be sent does not show up in the
    // conversation either.
    if (!participant || !realTime) {
        CLog::log(QStringLiteral("no participant %1 to send a private message to").arg(userId),
                  QStringLiteral("TQBroadCastPopoverInterface::sendPrivateMessage "));
        return;
    }
    // The conversation keeps its own copy (the course owns it, the list
    // points at it); the action's goes with the send. The send time comes
    // along, so the conversation opened later shows when it was written.
    auto *copy = new TQInClassMessage;
    copy->mMessageBody = action->mMessage->mMessageBody;
    copy->mFromUserID = action->mMessage->mFromUserID;
    copy->mReceivingTimeStamp = action->mMessage->mReceivingTimeStamp;
    copy->mFromUserName = kTeacherName;
    course->addPrivateMessage(participant, copy);
    action->receiver = userId;
    // The action belongs to the manager from here on. All that the conversation needs from its
    // message has been copied above, because it must not be read after the release.
    realTime->sendPrivateMessage(action.release());

    // The context needs no test here, since a non-null realTime was read from it above. The
    // assistant is given the conversation's copy, not the message that was sent.
    if (TQTeachingAssistant *assistant = liveContext()->m_pTeachingAssistant)
        assistant->addPrivateMessage(*copy);
}

void TQBroadCastPopoverInterface::sendPublicMessage(std::string text, int unused)
{
    Q_UNUSED(unused)
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    TQRealTimeManager *realTime = liveContext() ? liveContext()->m_pRealTimeManager : nullptr;
    if (!course || !realTime)
        return;
    // Unlike the private message, an empty text is still passed on; publicMessageFromText settles
    // what becomes of it, and a null from there ends the method.
    const QByteArray simplified = QString::fromStdString(text).simplified().toUtf8();
    int teacher = 0;
    teacherId(&teacher);
    TQPublicMessageAction *action =
        TQPublicMessageAction::publicMessageFromText(simplified.toStdString(), teacher, kTeacherName);
    if (!action)
        return;
    // The real-time manager sends copies of the messages; the course's
    // discussion keeps the original.
    TQInClassMessage *message = action->mMessages.front();
    action->receiver = TQAction::GENERAL_AUDIENCE;
    // The action is not touched after this call. The message pointer was taken from it beforehand
    // for that reason.
    realTime->sendPublicMessage(action);
    message->mFromUserName = kTeacherName;
    course->addPublicMessage(message);
}

void TQBroadCastPopoverInterface::privateMessageClicked(int kind, int userId)
{
    Q_UNUSED(kind)
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    CParticipantBean *participant = course ? course->getParticipant(userId) : nullptr;
    if (!participant)
        return;
    // The mark goes even when there is no teaching assistant to open the conversation in.
    participant->mHasNewPrivateMessages = false;
    if (TQTeachingAssistant *assistant = liveContext() ? liveContext()->m_pTeachingAssistant : nullptr)
        assistant->goToPrivateMessageToOne(participant->mUserId);
}

void TQBroadCastPopoverInterface::messagePromptClicked(int userId)
{
    // A prompt is treated like a click on the conversation; the 0 is a filler, as the kind is not
    // read there.
    privateMessageClicked(0, userId);
}

void TQBroadCastPopoverInterface::studentIconClicked(int userId)
{
    if (methodService())
        methodService()->commonStudentIconClicked(userId);
}

// The open student card ----------------------------------------------------------------

void TQBroadCastPopoverInterface::refreshStudentPopover(long userId)
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    const CParticipantBean *participant = course ? course->getParticipant(userId) : nullptr;
    TQLivePopoverManager *popovers = liveContext() ? liveContext()->m_pPopoverManager : nullptr;
    if (!participant || !popovers)
        return;
    // Created only once the popover manager is known to be there, since nothing in this method
    // would delete a record left over.
    TQPopoverRequestDataStudentIcon *record = participant->createStudentIconRequestData(true, true);
    // The class type comes from the course and has to be in the record before it is handed on.
    record->classType = course->course_category_type;
    popovers->refreshStudentDialog(TQLivePopoverManager::kStudentIcon, int(userId), record);
}
