#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"

#include "actions/message/TQPrivateMessageAction.h"
#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/popover/TQPopoverResponseData.h"
#include "modules/login/LoginManager.h"
#include "utils/CLog.h"

#include <memory>

TQBroadCastPopoverInterface::TQBroadCastPopoverInterface(TQBroadCastMethodService *methodService,
                                                         TQLiveBroadCastContext *context)
    : TQLiveClassAccess(methodService, context)
{
}

void TQBroadCastPopoverInterface::refreshStudentPopover(long userId)
{
    Q_UNUSED(userId)
}

void TQBroadCastPopoverInterface::responseFromPopover(TQPopoverResponseData *response, int popoverType)
{
    Q_UNUSED(popoverType)
    if (!response)
        return;
    CLog::printf("TQBroadCastPopoverInterface::responseFromPopover code=%d from userId=%ld", response->responseCode,
                 long(response->userId));
}

void TQBroadCastPopoverInterface::sendPrivateMessage(std::string text, int userId)
{
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course)
        return;
    const QByteArray simplified = QString::fromStdString(text).simplified().toUtf8();
    if (simplified.isEmpty())
        return;
    std::unique_ptr<TQPrivateMessageAction> action(TQPrivateMessageAction::privateMessageFromString(
        simplified.toStdString(), LoginManager::getUserID().toInt(nullptr, 10)));
    if (!action)
        return;
    CParticipantBean *participant = course->getParticipant(userId);
    TQRealTimeManager *realTime = liveContext() ? liveContext()->m_pRealTimeManager : nullptr;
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
    copy->mFromUserName = "老师";
    course->keepPrivateMessage(copy);
    participant->mArrayOfPrivateMessages.append(copy);
    action->receiver = userId;
    realTime->sendPrivateMessage(action.release());

    TQLiveBroadCastActivity *window = methodService() ? methodService()->getActivity() : nullptr;
    if (TQTeachingAssistant *assistant = window ? window->getTeachingAssistant() : nullptr)
        assistant->addPrivateMessage(*copy);
}
