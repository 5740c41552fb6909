#pragma once

#include "modules/live/popover/TQBasePopupWindowPanel.h"

#include <QJsonObject>
#include <QString>

// The private conversation popover with the panel's student: his history and
// the teacher's answer. No class page shows it yet.
class TQPrivateMessagePanel : public TQBasePopupWindowPanel
{
    Q_OBJECT

public:
    TQPrivateMessagePanel();

    // Sends `message` to the panel's student.
    Q_INVOKABLE void btnSendClicked(QString message);
    // {"messages": [...]} of the student's conversation in the ongoing
    // course, oldest first; no messages when he is not in it.
    Q_INVOKABLE QJsonObject getMessageData() const;
};
