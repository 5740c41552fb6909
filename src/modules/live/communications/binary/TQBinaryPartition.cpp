/*
 * Turns one slice record into the JSON that travels with it and back again. Both directions use
 * the same eight keys; the raw bytes and the sender's id stay out of the JSON and are set on the
 * object separately. Reading fills a new object first and checks it afterwards, so a caller gets
 * either a record whose index and total agree or null.
 */
#include "modules/live/communications/binary/TQBinaryPartition.h"

#include "actions/TQJsonValues.h"
#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"

#include <QJsonDocument>

#include <utility>

// The body, raw bytes and sender id start empty. `md` may be empty too: sliceRawData knows the tag
// only once the last slice is cut, and fills it in afterwards.
TQBinaryPartition::TQBinaryPartition(std::string url, std::string md, int index, int total, int format,
                                     int receiptID, int useageType)
    : serverURL(std::move(url))
    , partitionMD(std::move(md))
    , partitionIndex(index)
    , partitionTotal(total)
    , partitionFormat(format)
    , receiptID(receiptID)
    , useageType(useageType)
{
}

std::string TQBinaryPartition::toJson() const
{
    QJsonObject object;
    // The key spellings must stay those fromJson looks up.
    object.insert(QStringLiteral("serverURL"), QString::fromStdString(serverURL));
    object.insert(QStringLiteral("partitionBody"), QString::fromStdString(partitionBody));
    object.insert(QStringLiteral("partitionMD"), QString::fromStdString(partitionMD));
    object.insert(QStringLiteral("partitionIndex"), QString::number(partitionIndex));
    object.insert(QStringLiteral("partitionTotal"), QString::number(partitionTotal));
    object.insert(QStringLiteral("partitionFormat"), QString::number(partitionFormat));
    object.insert(QStringLiteral("receiptID"), QString::number(receiptID));
    object.insert(QStringLiteral("useageType"), QString::number(useageType));
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

TQBinaryPartition *TQBinaryPartition::fromJson(const QJsonObject &object)
{
    auto *partition = new TQBinaryPartition;
    partition->serverURL = jsonToStdString(object.value(QLatin1String("serverURL")));
    partition->partitionBody = jsonToStdString(object.value(QLatin1String("partitionBody")));
    partition->partitionMD = jsonToStdString(object.value(QLatin1String("partitionMD")));
    partition->partitionIndex = jsonToInt(object.value(QLatin1String("partitionIndex")));
    partition->partitionTotal = jsonToInt(object.value(QLatin1String("partitionTotal")));
    partition->partitionFormat = jsonToInt(object.value(QLatin1String("partitionFormat")));
    partition->receiptID = jsonToLong(object.value(QLatin1String("receiptID")));
    partition->useageType = jsonToInt(object.value(QLatin1String("useageType")));

    // The receiver collects slices by index until it holds total of them: a
    // wrong index or total would make it wait forever or index past the end.
    QString fault;
    // The total is checked first because the index is judged against it: a total of 3 admits
    // indexes 0 to 2, so index 3 is refused. An empty body passes, as it does when the bytes
    // travel raw. The Base64 check needs the abort option, since Qt's default decoding skips
    // invalid characters; only its status is used here, the decoded bytes are dropped.
    if (partition->partitionTotal < 1 || partition->partitionTotal > kMaxTotal)
        fault = QStringLiteral("total %1 out of range").arg(partition->partitionTotal);
    else if (partition->partitionIndex < 0 || partition->partitionIndex >= partition->partitionTotal)
        fault = QStringLiteral("index %1 outside total %2").arg(partition->partitionIndex).arg(partition->partitionTotal);
    else if (!partition->partitionBody.empty()
             && QByteArray::fromBase64Encoding(QByteArray::fromStdString(partition->partitionBody),
                                               QByteArray::AbortOnBase64DecodingErrors)
                        .decodingStatus
                 != QByteArray::Base64DecodingStatus::Ok)
        fault = QStringLiteral("body is not base64");
    if (fault.isEmpty())
        return partition;
    SenderLog::writeInScope(CLog::LEVEL_ERROR, QStringLiteral("TQBinaryPartition::fromJson "),
                            QStringLiteral("partitions refused as malformed"), qint64(partition->partitionBody.size()),
                            QStringLiteral("refused partition of %1: %2").arg(SenderLog::sample(partition->serverURL), fault));
    // Freed only after the log line, which still reads the body size and URL from it.
    delete partition;
    return nullptr;
}
