/*
 * Converts between the class chat's text and a list of messages. Writing puts a header of three
 * numbers, the body mark and the body for each message; reading splits first at the message
 * separator and then at the body mark. A message typed locally skips the text form and becomes a
 * list of one. The messages are allocated here but outlive the record, so whoever takes the list
 * must keep or delete them.
 */
#include "actions/message/TQPublicMessageAction.h"

#include "actions/TQActionFields.h"
#include "actions/TQActionTextWriter.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "utils/GlobalConstants.h"
#include "utils/TimeUtils.h"

#include <utility>

namespace {

std::string_view view(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

} // namespace

TQPublicMessageAction::TQPublicMessageAction()
    : TQAction(kCode)
{
}

void TQPublicMessageAction::toString(std::string &out) const
{
    out.clear();
    for (const TQInClassMessage *message : mMessages) {
        // Each written message leaves at least its three commas in out, so this is false only
        // before the first message.
        if (out.size() >= 3)
            out += view(kMessageSeparatorSecond);
        TQActionTextWriter::appendNumber(out, message->mIndexStamp);
        out += ',';
        TQActionTextWriter::appendNumber(out, message->mFromUserID);
        out += ',';
        TQActionTextWriter::appendNumber(out, message->mFromSeqNum);
        out += ',';
        out += view(kMessageSeparatorFirst);
        out += message->mMessageBody;
    }
}

TQPublicMessageAction *TQPublicMessageAction::publicMessagesFromString(std::string text)
{
    auto *action = new TQPublicMessageAction;
    // Read once, so that all messages of one text get the same receiving time.
    const qint64 now = currentTimeMillis();
    for (std::string_view piece : splitKeepingEmpty(text, view(kMessageSeparatorSecond))) {
        const std::vector<std::string_view> parts = splitKeepingEmpty(piece, view(kMessageSeparatorFirst));
        const TQActionFields header(parts.front());
        // A piece without a body mark or a full header is no message.
        if (parts.size() < 2 || header.size() < 3)
            continue;
        // The text carries no sender name, so mFromUserName is not set here.
        auto *message = new TQInClassMessage;
        message->mIndexStamp = header.toInt64(0);
        message->mFromUserID = header.toInt(1);
        message->mFromSeqNum = header.toInt(2);
        message->mAlreadyRead = false;
        message->mReceivingTimeStamp = now;
        message->mMessageBody = std::string(parts[1]);
        action->mMessages.push_back(message);
    }
    return action;
}

TQPublicMessageAction *TQPublicMessageAction::publicMessageFromText(std::string text, int fromUserID,
                                                                    std::string fromUserName)
{
    if (text.empty())
        return nullptr;
    // Index stamp and sequence number are not set for a local message.
    auto *message = new TQInClassMessage;
    message->mMessageBody = std::move(text);
    message->mAlreadyRead = false;
    message->mFromUserID = fromUserID;
    message->mFromUserName = std::move(fromUserName);
    message->mReceivingTimeStamp = currentTimeMillis();
    auto *action = new TQPublicMessageAction;
    action->mMessages.push_back(message);
    return action;
}

void TQPublicMessageAction::deleteMessages()
{
    for (TQInClassMessage *message : mMessages)
        delete message;
    // Clearing drops the dangling pointers, so a second call deletes nothing.
    mMessages.clear();
}
