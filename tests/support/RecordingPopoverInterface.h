#pragma once

#include "modules/live/popover/TQPopoverInterface.h"

#include <QString>
#include <QStringList>

// A popover interface that keeps everything a panel, a card or a manager
// hands it, in order, as short texts:
//   "type/code/user"             a response ("type/code/user@opened" when the
//                                popover type passed along differs from the
//                                record's, which no sender should do);
//   "privateMessage/kind/user"   the conversation with a student opened;
//   "send/text/user"             a private message sent;
//   "prompt/user", "icon/user"   a message notice, a student icon clicked.
class RecordingPopoverInterface : public TQPopoverInterface
{
public:
    QStringList calls;

    void responseFromPopover(TQPopoverResponseData *response, int popoverType) override
    {
        QString text = QStringLiteral("%1/%2/%3").arg(response->popoverType).arg(response->responseCode).arg(
            response->userId);
        if (popoverType != response->popoverType)
            text += QStringLiteral("@%1").arg(popoverType);
        calls << text;
    }
    void privateMessageClicked(int kind, int userId) override
    {
        calls << QStringLiteral("privateMessage/%1/%2").arg(kind).arg(userId);
    }
    void sendPrivateMessage(std::string text, int userId) override
    {
        calls << QStringLiteral("send/%1/%2").arg(QString::fromStdString(text)).arg(userId);
    }
    void messagePromptClicked(int userId) override { calls << QStringLiteral("prompt/%1").arg(userId); }
    void studentIconClicked(int userId) override { calls << QStringLiteral("icon/%1").arg(userId); }
    void changeCamera() override {}
};
