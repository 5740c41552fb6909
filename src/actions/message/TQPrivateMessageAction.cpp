/*
 * Turns the bare text of a private message into an unread record stamped with the current time,
 * and gives the text back unchanged. The sender's name comes from one lookup shared by the whole
 * process, so it has to be set before a message is read for the name to be found.
 */
#include "actions/message/TQPrivateMessageAction.h"

#include "modules/live/bean/TQInClassMessage.h"
#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"
#include "utils/TimeUtils.h"

#include <utility>

namespace {

// A function-local static is built on first use, so it does not depend on the initialization order
// of other files.
TQPrivateMessageAction::DisplayNameLookup &displayNameLookup()
{
    static TQPrivateMessageAction::DisplayNameLookup lookup;
    return lookup;
}

} // namespace

void TQPrivateMessageAction::setDisplayNameLookup(DisplayNameLookup lookup)
{
    displayNameLookup() = std::move(lookup);
}

TQPrivateMessageAction::TQPrivateMessageAction()
    : TQAction(118)
    , mMessage(new TQInClassMessage)
{
}

TQPrivateMessageAction::~TQPrivateMessageAction()
{
    delete mMessage;
}

void TQPrivateMessageAction::toString(std::string &out) const
{
    out = mMessage ? mMessage->mMessageBody : std::string();
}

TQPrivateMessageAction *TQPrivateMessageAction::privateMessageFromString(std::string text, int fromUserID)
{
    if (text.empty())
        return nullptr;
    auto *action = new TQPrivateMessageAction;
    TQInClassMessage *message = action->mMessage;
    message->mMessageBody = std::move(text);
    message->mAlreadyRead = false;
    message->mFromUserID = fromUserID;
    message->mReceivingTimeStamp = currentTimeMillis();

    const QString tag = QStringLiteral("TQPrivateMessageAction::privateMessageFromString ");
    // Taken from the message, because text has been moved from by now.
    const qint64 bytes = qint64(message->mMessageBody.size());
    SenderLog::write(CLog::LEVEL_LOG, tag, fromUserID, QStringLiteral("private messages read"), bytes,
                     QStringLiteral("get private message from %1").arg(fromUserID), SenderLog::kTracedPerMinute);
    const DisplayNameLookup &lookup = displayNameLookup();
    // The empty lookup is tested first, since calling an empty std::function throws. A failed
    // lookup leaves the name empty, and the message is still returned.
    if (!lookup || !lookup(fromUserID, &message->mFromUserName)) {
        message->mFromUserName.clear();
        SenderLog::write(CLog::LEVEL_LOG, tag, fromUserID, QStringLiteral("private messages of no participant"), bytes,
                         QStringLiteral("failed to find %1").arg(fromUserID));
    }
    return action;
}
