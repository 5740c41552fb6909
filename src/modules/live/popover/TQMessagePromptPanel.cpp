/*
 * Publishes the ongoing course's private-message log as JSON and hands the teacher's clicks on a
 * notice to the popover interface. Each method here that needs the log reads it through the global
 * course pointer at the moment of the call, so the panel keeps no copy. Marking entries read
 * changes the course's log itself but emits no new list; refreshPanel has to run before the view
 * receives the changed flags.
 */
#include "modules/live/popover/TQMessagePromptPanel.h"

#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/popover/TQPopoverInterface.h"
#include "utils/TimeUtils.h"

#include <QJsonArray>

TQMessagePromptPanel::TQMessagePromptPanel()
    : TQBasePopupWindowPanel(0, nullptr, 0, nullptr)
{
}

QJsonObject TQMessagePromptPanel::messageData()
{
    QJsonArray messages;
    if (const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse) {
        // The log's time is in seconds and is widened to 64 bits before the multiplication:
        // 1700000000 * 1000 would overflow a 32-bit int.
        for (const TQPrivateMessageLogEntry &entry : course->mTeacherMessageLogs.privateMessages)
            messages.append(QJsonObject{
                {QStringLiteral("userID"), entry.userID},
                {QStringLiteral("userName"), QString::fromStdString(entry.userName)},
                {QStringLiteral("messageType"), entry.messageType},
                {QStringLiteral("messageTime"),
                 formatTimeMillis(QStringLiteral("yyyy-MM-dd hh:mm:ss"), qint64(entry.messageTime) * 1000)},
                {QStringLiteral("message"), QString::fromStdString(entry.message)},
                {QStringLiteral("alreadyRead"), entry.alreadyRead},
            });
    }
    return QJsonObject{{QStringLiteral("messages"), messages}};
}

void TQMessagePromptPanel::refreshPanel()
{
    emit setMessageData(messageData());
}

void TQMessagePromptPanel::studentMesssageClicked(int messageType, long userID)
{
    if (!m_pPopoverInterface)
        return;
    // Type 4 takes the student icon's route; every other value, unknown ones included, counts as a
    // conversation notice.
    if (messageType == kHandRaisedMessage)
        m_pPopoverInterface->studentIconClicked(int(userID));
    else
        m_pPopoverInterface->messagePromptClicked(int(userID));
}

void TQMessagePromptPanel::markAllRead()
{
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course)
        return;
    for (TQPrivateMessageLogEntry &entry : course->mTeacherMessageLogs.privateMessages)
        entry.alreadyRead = true;
}

void TQMessagePromptPanel::dismiss()
{
    // Marking comes before the signal, so a directly connected receiver that reads the log already
    // finds the entries read.
    markAllRead();
    emit popupWindowDismiss_signal();
}
