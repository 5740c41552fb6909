/*
 * Serves one student's private conversation, the student being the one whose id the panel holds in
 * mUserId. Sending passes the text and that id to the popover interface; reading looks the student
 * up in the ongoing course on each call and converts his messages afresh.
 */
#include "modules/live/popover/TQPrivateMessagePanel.h"

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/popover/TQPopoverInterface.h"

#include <QJsonArray>

TQPrivateMessagePanel::TQPrivateMessagePanel()
    : TQBasePopupWindowPanel(0, nullptr, 0, nullptr)
{
}

void TQPrivateMessagePanel::btnSendClicked(QString message)
{
    // Without an interface the text is dropped silently.
    if (m_pPopoverInterface)
        m_pPopoverInterface->sendPrivateMessage(message.toStdString(), mUserId);
}

QJsonObject TQPrivateMessagePanel::getMessageData() const
{
    QJsonArray messages;
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    // A missing course and an unknown student both end as null here, so the caller still gets a
    // "messages" array, just an empty one.
    if (const CParticipantBean *student = course ? course->getParticipant(mUserId) : nullptr) {
        for (const TQInClassMessage *message : student->mArrayOfPrivateMessages) {
            // The chat's own form of the message, under this panel's keys.
            const QJsonObject chat = message->toJson();
            // "messageBody" is renamed to "message"; the other four keys keep their names. A key
            // the chat form lacks is left out of the entry, as QJsonObject does not store
            // undefined values.
            messages.append(QJsonObject{
                {QStringLiteral("userID"), chat.value(QStringLiteral("userID"))},
                {QStringLiteral("userName"), chat.value(QStringLiteral("userName"))},
                {QStringLiteral("messageTime"), chat.value(QStringLiteral("messageTime"))},
                {QStringLiteral("message"), chat.value(QStringLiteral("messageBody"))},
                {QStringLiteral("alreadyRead"), chat.value(QStringLiteral("alreadyRead"))},
            });
        }
    }
    return QJsonObject{{QStringLiteral("messages"), messages}};
}
