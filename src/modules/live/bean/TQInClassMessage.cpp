/*
 * Turns a chat message into a debug text and into the JSON the views show. The time shown comes
 * from shownTimeMillis, which weighs the sender's sequence number against the arrival time.
 */
#include "modules/live/bean/TQInClassMessage.h"

#include "utils/text/TextFill.h"
#include "utils/TimeUtils.h"

std::string TQInClassMessage::toString() const
{
    return fillPlaceholders(QStringLiteral("TQInClassMessage(mMessageBody='%1', mFromUserID=%2, mFromSeqNum=%3, "
                                           "mAlreadyRead=%4, mIndexStamp=%5, mReceivingTimeStamp=%6, "
                                           "mFromUserName='%7')"),
                            {QString::fromStdString(mMessageBody), QString::number(mFromUserID),
                             QString::number(mFromSeqNum), QString::number(mAlreadyRead ? 1 : 0),
                             QString::number(mIndexStamp), QString::number(mReceivingTimeStamp),
                             QString::fromStdString(mFromUserName)})
        .toStdString();
}

qint64 TQInClassMessage::shownTimeMillis() const
{
    // A sequence number of 0 or below counts as no send time.
    const qint64 sent = mFromSeqNum > 0 ? referenceSecsToMillis(mFromSeqNum) : 0;
    // Without an arrival time there is nothing to compare with, so the send time is taken
    // unchecked.
    if (mReceivingTimeStamp == 0)
        return sent; // 0: now
    // A sender whose number is no time of this class (a counter, a clock far
    // off) has not said when he sent it: the arrival tells it better.
    if (sent > 0 && qAbs(sent - mReceivingTimeStamp) <= kSendTimeToleranceMs)
        return sent;
    // For example, a send time two hours before the arrival is shown, but one three days off gives
    // way to the arrival. A difference of exactly 24 hours still passes.
    return mReceivingTimeStamp;
}

QJsonObject TQInClassMessage::toJson() const
{
    const qint64 timeMs = shownTimeMillis();
    QJsonObject json;
    json.insert(QStringLiteral("userID"), QString::number(mFromUserID));
    // The raw number goes out even when shownTimeMillis has rejected it as a time, so
    // "messageTime" may not match it.
    json.insert(QStringLiteral("fromSeqNum"), QString::number(mFromSeqNum));
    json.insert(QStringLiteral("userName"), QString::fromStdString(mFromUserName));
    json.insert(QStringLiteral("alreadyRead"), mAlreadyRead ? QStringLiteral("1") : QStringLiteral("0"));
    json.insert(QStringLiteral("indexStamp"), QString::number(mIndexStamp));
    json.insert(QStringLiteral("receivingTimeStamp"), QString::number(mReceivingTimeStamp));
    json.insert(QStringLiteral("messageTime"), formatTimeMillis(QStringLiteral("hh:mm:ss"), timeMs));
    json.insert(QStringLiteral("messageBody"), QString::fromStdString(mMessageBody));
    return json;
}
