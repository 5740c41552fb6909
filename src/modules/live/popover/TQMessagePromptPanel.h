#pragma once

#include "modules/live/popover/TQBasePopupWindowPanel.h"

#include <QJsonObject>

// The message notices popover: the private messages of the ongoing course's
// message log, which the teacher opens one by one or marks read. No class
// page shows it yet.
class TQMessagePromptPanel : public TQBasePopupWindowPanel
{
    Q_OBJECT

public:
    // A raised hand: the student's own popover is opened for it.
    static constexpr int kHandRaisedMessage = 4;

    TQMessagePromptPanel();

    // A raised hand opens the student's popover, any other notice the
    // conversation it belongs to.
    Q_INVOKABLE void studentMesssageClicked(int messageType, long userID);
    // Every logged message becomes read.
    Q_INVOKABLE void markAllRead();
    // The notices were seen: all become read, and the panel closes.
    Q_INVOKABLE void dismiss();

    // {"messages": [...]} of the course's message log, oldest first; empty
    // without a course.
    static QJsonObject messageData();

signals:
    void setMessageData(QJsonObject messages);

protected:
    void refreshPanel() override;
};
