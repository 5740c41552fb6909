/*
 * Joins the texts of action records into JSON envelopes for the class's data channel, and turns
 * received envelopes back into actions. On the way out the records become one payload, the first
 * action decides type and receiver, and a fresh time stamp is added. On the way in unpackMessage
 * checks size, form and type before it allocates a result. It then either cuts the payload at its
 * brackets and gives each record to the factory, or reads it whole as one chat, duration or
 * partition. The last time stamp given out is the only state kept between calls, and receiving
 * does not touch it.
 */
#include "actions/TQMessagePackagingService.h"

#include "actions/TQActionFields.h"
#include "actions/TQActionParsers.h"
#include "actions/TQActionsFromNet.h"
#include "actions/TQControlAction.h"
#include "actions/TQDrawingAction.h"
#include "actions/TQMessageEnvelope.h"
#include "actions/TQOnsiteHomeworkAction.h"
#include "actions/TQStatusAction.h"
#include "actions/control/TQControlBulkMessage.h"
#include "actions/message/TQPrivateMessageAction.h"
#include "actions/message/TQPublicMessageAction.h"
#include "actions/message/TQStudentDurationAction.h"
#include "modules/live/communications/binary/TQBinaryPartition.h"
#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"
#include "utils/TimeUtils.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <cstring>
#include <functional>
#include <iterator>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Searched for only when readCompact has turned the text down; the order does not matter.
const char *const kEnvelopeKeys[] = {"tqMsg", "tqType", "tqRec", "tqTm"};

// A refused envelope is logged by its sender, size and a short sample,
// merged per sender and reason.
void refuseEnvelope(int from, const std::string &text, const QString &kind, const char *why)
{
    const qint64 length = qint64(text.size());
    SenderLog::write(CLog::LEVEL_DEBUG, QString(), from, kind, length,
                     QStringLiteral("TQMessagePackagingService::unpackMessage strFromNetwork is %1, from %2, message "
                                    "length %3, %4")
                         .arg(SenderLog::sample(text), QString::number(from), QString::number(length),
                              QLatin1String(why)));
}

// The first "]" from start on (end when none), and in *lastOpen the last "["
// before it (null when none): one pass, sixteen bytes at a time.
const char *closeAndLastOpen(const char *start, const char *end, const char **lastOpen)
{
    const char *at = start;
    *lastOpen = nullptr;
#if defined(__SSE2__)
    // Comparing single bytes is enough in UTF-8 text: the bytes of multi-byte characters all lie
    // above 0x7F and cannot match a bracket.
    const __m128i close = _mm_set1_epi8(']');
    const __m128i open = _mm_set1_epi8('[');
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const unsigned closes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, close)));
        unsigned opens = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, open)));
        // An open bracket behind the first close belongs to a later piece. With the close at bit 5
        // the mask is 31, which keeps bits 0 to 4.
        if (closes)
            opens &= (1u << __builtin_ctz(closes)) - 1;
        // The highest bit left is the last open bracket of this block: bits 2 and 9 give 31 - 22 =
        // 9. A find in a later block replaces the one from an earlier block, and it has to be
        // stored before the return below.
        if (opens)
            *lastOpen = at + (31 - __builtin_clz(opens));
        if (closes)
            return at + __builtin_ctz(closes);
    }
#endif
    // Handles the last bytes, fewer than sixteen, or the whole text where SSE2 is not available.
    for (; at < end && *at != ']'; ++at) {
        if (*at == '[')
            *lastOpen = at;
    }
    return at;
}

// The order of the casts matters: TQControlBulkMessage is also a TQControlAction, so it has to be
// tested first or it would travel as Control. An action of no family listed here is sent as
// drawing.
int payloadTypeOf(const TQAction *first)
{
    if (dynamic_cast<const TQDrawingAction *>(first))
        return TQMessageEnvelope::Drawing;
    if (dynamic_cast<const TQStatusAction *>(first))
        return TQMessageEnvelope::Status;
    if (dynamic_cast<const TQOnsiteHomeworkAction *>(first))
        return TQMessageEnvelope::OnsiteHomework;
    if (dynamic_cast<const TQPrivateMessageAction *>(first))
        return TQMessageEnvelope::PrivateMessage;
    // The board history answer is a control action that travels as drawing.
    if (dynamic_cast<const TQControlBulkMessage *>(first))
        return TQMessageEnvelope::Drawing;
    if (dynamic_cast<const TQControlAction *>(first))
        return TQMessageEnvelope::Control;
    if (dynamic_cast<const TQPublicMessageAction *>(first))
        return TQMessageEnvelope::PublicMessage;
    if (dynamic_cast<const TQStudentDurationAction *>(first))
        return TQMessageEnvelope::StudentDuration;
    return TQMessageEnvelope::Drawing;
}

} // namespace

qint64 TQMessagePackagingService::nextTimestamp()
{
    // If 1000 was the last stamp and the clock still reads 1000, the result is 1001; after a step
    // back to 900 the next one is 1002. The stamps run ahead like this until the clock has passed
    // them.
    qint64 now = currentTimeMillis();
    if (now <= m_lastTimestamp)
        now = m_lastTimestamp + 1;
    m_lastTimestamp = now;
    return now;
}

std::string TQMessagePackagingService::packMessage(const std::vector<TQAction *> &actions)
{
    if (actions.empty())
        return std::string();
    std::string payload;
    // The buffer is reused from record to record, so each toString has to replace what it finds
    // there; one that only appended would send the earlier records again.
    std::string text;
    for (const TQAction *action : actions) {
        action->toString(text);
        appendRecord(payload, text);
    }
    // Only the first action's family and receiver reach the envelope, so the actions of one list
    // have to belong together in both.
    return packPayload(actions.front(), std::move(payload));
}

// Joins records as "[a],[b]". An empty record leaves an empty payload empty, but behind "[a]" it
// still adds its comma.
void TQMessagePackagingService::appendRecord(std::string &payload, const std::string &record)
{
    // No separator while the payload is still shorter than two characters.
    if (payload.size() >= 2)
        payload += ',';
    payload += record;
}

std::string TQMessagePackagingService::packPayload(const TQAction *first, std::string payload)
{
    TQMessageEnvelope envelope;
    envelope.tqType = payloadTypeOf(first);
    envelope.tqMsg = std::move(payload);
    envelope.tqRec = first->receiver;
    // The stamp is taken when the envelope is built, so stamps follow the order of packing, not
    // the order in which the records were made.
    envelope.tqTm = nextTimestamp();
    return envelope.toJson();
}

// There is no action here to take type and receiver from, so the type is fixed and the caller
// names the receiver. The stamp comes from the same sequence as that of packPayload.
std::string TQMessagePackagingService::packPartitionMessage(const std::string &partitionJson, int receiver)
{
    TQMessageEnvelope envelope;
    envelope.tqMsg = partitionJson;
    envelope.tqType = TQMessageEnvelope::Partition;
    envelope.tqRec = receiver;
    envelope.tqTm = nextTimestamp();
    return envelope.toJson();
}

TQActionsFromNet *TQMessagePackagingService::unpackMessage(const std::string &strFromNetwork,
                                                           QByteArray *messageDataArray, long fromUserID)
{
    const int from = int(fromUserID);
    const SenderLog::Scope scope(from);
    // Comes before any parsing, so no later step works on more than 20480 bytes and the size fits
    // the int that QByteArray takes below. A text of exactly 20480 bytes is still accepted.
    if (strFromNetwork.size() > size_t(kMaxReceivedBytes)) {
        refuseEnvelope(from, strFromNetwork, QStringLiteral("envelopes refused as too large"), "message too large");
        return nullptr;
    }
    // What peers send is read in place (its members name every key);
    // anything else must name them all somewhere and goes through the JSON
    // parser, and text that is not a JSON object reads as an empty envelope.
    TQMessageEnvelope envelope;
    // Views either strFromNetwork or envelope.tqMsg, depending on the way taken below, so neither
    // may change while the payload is still being read.
    std::string_view payload;
    if (!TQMessageEnvelope::readCompact(strFromNetwork, &envelope, &payload)) {
        // A key that only occurs inside some value passes this test too; the member that is really
        // missing then reads as "" or 0.
        for (const char *key : kEnvelopeKeys) {
            if (strFromNetwork.find(key) == std::string::npos) {
                refuseEnvelope(from, strFromNetwork, QStringLiteral("envelopes refused without their keys"),
                               "does not contain tqMsg, tqType, tqRec, or tqTm");
                return nullptr;
            }
        }
        // fromRawData wraps the text without copying it, which works because strFromNetwork
        // outlives the parse.
        const QJsonDocument document = QJsonDocument::fromJson(
            QByteArray::fromRawData(strFromNetwork.data(), int(strFromNetwork.size())));
        envelope = TQMessageEnvelope::fromJson(document.object());
        payload = envelope.tqMsg;
    }
    // The casts fold both bounds into one comparison: -1 becomes 4294967295 and is refused just as
    // 8 is.
    if (unsigned(envelope.tqType) > unsigned(TQMessageEnvelope::StudentDuration)) {
        refuseEnvelope(from, strFromNetwork, QStringLiteral("envelopes refused for their type"),
                       "meta type is not valid.");
        return nullptr;
    }

    // From here on every way out has to return the result or delete it, as the refused partition
    // does.
    auto *result = new TQActionsFromNet;
    result->from = from;
    result->tm = envelope.tqTm;
    result->type = envelope.tqType;
    // The receiver also goes into contentKey below, so the same payload sent to two receivers
    // gives two keys. The time stamp stays out of it, so copies that differ only in their stamp
    // share a key.
    result->mReceiptID = envelope.tqRec;
    // Only kinds that travel twice are told apart from their copies: drawing
    // (most bytes by far) comes one way and is never hashed.
    if (envelope.tqType != TQMessageEnvelope::Drawing)
        result->contentKey = quint64(std::hash<std::string_view>{}(payload))
            ^ (quint64(unsigned(envelope.tqType)) * 0x9E3779B97F4A7C15ULL) ^ (quint64(unsigned(envelope.tqRec)) << 17);
    switch (envelope.tqType) {
    case TQMessageEnvelope::Drawing:
    case TQMessageEnvelope::Status:
    case TQMessageEnvelope::Control:
    case TQMessageEnvelope::OnsiteHomework:
        // Records that do not parse are dropped without failing the envelope, so the result may
        // come back with an empty action list.
        splitIntoActions(payload, from, result);
        break;
    default:
        // readCompact leaves tqMsg empty and gives only a view, while the readers behind
        // unpackMessagePayload are handed tqMsg. After the JSON parser the text is already there
        // and is not copied again.
        if (envelope.tqMsg.empty())
            envelope.tqMsg = std::string(payload);
        if (!unpackMessagePayload(envelope, messageDataArray, from, result)) {
            refuseEnvelope(from, strFromNetwork, QStringLiteral("partitions refused"), "partition is not valid.");
            delete result;
            return nullptr;
        }
        break;
    }
    return result;
}

bool TQMessagePackagingService::unpackMessagePayload(const TQMessageEnvelope &envelope,
                                                     QByteArray *messageDataArray, int fromUserID,
                                                     TQActionsFromNet *result)
{
    TQAction *action = nullptr;
    switch (envelope.tqType) {
    case TQMessageEnvelope::PrivateMessage:
        action = TQPrivateMessageAction::privateMessageFromString(envelope.tqMsg, fromUserID);
        break;
    case TQMessageEnvelope::PublicMessage:
        action = TQPublicMessageAction::publicMessagesFromString(envelope.tqMsg);
        break;
    case TQMessageEnvelope::StudentDuration:
        action = TQStudentDurationAction::durationFromString(envelope.tqMsg);
        break;
    case TQMessageEnvelope::Partition:
        result->partition = unpackPartition(envelope.tqMsg);
        if (!result->partition)
            return false;
        if (messageDataArray)
            result->partition->raw = *messageDataArray;
        result->partition->fromId = std::to_string(fromUserID);
        break;
    default:
        break;
    }
    // A chat or duration text that gives no action is not a refusal: the envelope is still
    // returned, with an empty list.
    if (action)
        result->mActionArray.push_back(action);
    return true;
}

TQBinaryPartition *TQMessagePackagingService::unpackPartition(const std::string &partitionJson)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(partitionJson.data(), int(partitionJson.size())));
    // For text that is not a JSON object, object() is empty, so TQBinaryPartition::fromJson
    // decides about that case as well.
    return TQBinaryPartition::fromJson(document.object());
}

void TQMessagePackagingService::splitIntoActions(std::string_view payload, int fromUserID,
                                                 TQActionsFromNet *result)
{
    // "[a],[b]" gives the pieces "[a", ",[b" and "": the text after a piece's
    // last "[" is one record without its brackets. One pass, no copies.
    // The records are gathered here and join the list in one allocation of
    // the size they turned out to be, made after their own: a large block
    // asked for first makes the allocator merge the small ones the last
    // envelope's records freed, and every record would then be carved anew.
    TQAction *gathered[256];
    // Number of records waiting in gathered. They move to the list whenever 256 are reached and
    // once more after the loop, so 300 parsed records take two inserts, of 256 and 44.
    size_t count = 0;
    std::vector<TQAction *> &actions = result->mActionArray;
    // Starts fresh for each payload and is shared by its lines, so nothing carries over from an
    // earlier envelope.
    TQDrawingActionLine::HeaderMemo lineMemo;
    const char *start = payload.data();
    const char *const end = start + payload.size();
    while (start < end) {
        const char *open = nullptr;
        const char *const pieceEnd = closeAndLastOpen(start, end, &open);
        // An empty piece, as before the second bracket of "[a]]", holds no record and is skipped.
        if (pieceEnd > start) {
            // Without an open bracket the whole piece is tried as a record.
            const char *const recordStart = open ? open + 1 : start;
            if (TQAction *action =
                    actionFromText(std::string_view(recordStart, size_t(pieceEnd - recordStart)), fromUserID,
                                   &lineMemo)) {
                gathered[count++] = action;
                if (count == std::size(gathered)) {
                    actions.insert(actions.end(), gathered, gathered + count);
                    count = 0;
                }
            }
        }
        start = pieceEnd + 1;
    }
    actions.insert(actions.end(), gathered, gathered + count);
}

TQAction *TQMessagePackagingService::constructionActionFromStr(std::string text, int fromUserID)
{
    const SenderLog::Scope scope(fromUserID);
    // No memo is passed, so a line goes through the parser of its code like any other record.
    return actionFromText(text, fromUserID);
}

TQAction *TQMessagePackagingService::actionFromText(std::string_view text, int fromUserID,
                                                   TQDrawingActionLine::HeaderMemo *lineMemo)
{
    if (text.empty())
        return nullptr;
    const size_t firstComma = text.find(',');
    if (firstComma == std::string_view::npos)
        return nullptr;
    // Lines are most of what arrives: their code is written "0".
    if (lineMemo && text.size() > firstComma + 2 && text[firstComma + 1] == '0' && text[firstComma + 2] == ',')
        return TQDrawingActionLine::lineFromText(text, lineMemo);
    // The code is the second element: in "-1,116,65_67" the commas stand at 2 and 6, so three
    // characters are read from position 3. Without a second comma the length is cut off at the end
    // of the text, and "-1,119" still gives 119.
    const size_t secondComma = text.find(',', firstComma + 1);
    int code = 0;
    // A code that is not a number is dropped without a log line, unlike an unknown number below.
    if (!TQActionFields::parseInt32(text.substr(firstComma + 1, secondComma - firstComma - 1), &code))
        return nullptr;
    // Other spellings of 0 (" 0", "00") are lines too.
    if (code == 0 && lineMemo)
        return TQDrawingActionLine::lineFromText(text, lineMemo);
    const TQActionParser parse = actionParserForCode(code);
    if (!parse) {
        SenderLog::write(CLog::LEVEL_DEBUG, QString(), fromUserID, QStringLiteral("records of unknown codes"),
                         qint64(text.size()),
                         QStringLiteral("TQMessagePackagingService::constructionActionFromStr: message type %1 from %2 "
                                        "not parsed %3")
                             .arg(QString::number(code), QString::number(fromUserID), SenderLog::sample(text)));
        // An unknown record costs only itself: splitIntoActions leaves it out and goes on with the
        // next piece.
        return nullptr;
    }
    return parse(text);
}
