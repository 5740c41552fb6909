/*
 * Checks that chat, private and student records survive being written as text and read back, first
 * through their own parsers and then inside envelopes. An envelope test packs a record or a raw
 * payload, unpacks it with TQMessagePackagingService and inspects the TQActionsFromNet it gets.
 * The rows ending in _data feed the slot of the same name, and init() flushes the log before a row
 * so that captured lines belong to it. Ownership is manual in places: messages inside a public
 * record are freed by deleteMessages(), and records or partitions taken out of a result belong to
 * the test.
 */
#include "ActionTestSupport.h"

#include "actions/TQActionsFromNet.h"
#include "actions/TQMessagePackagingService.h"
#include "utils/log/SenderLog.h"
#include "actions/message/TQPrivateMessageAction.h"
#include "actions/message/TQPublicMessageAction.h"
#include "actions/message/TQStudentDurationAction.h"
#include "actions/message/TQStudentJoinAction.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/communications/binary/TQBinaryPartition.h"

#include "TestClock.h"
#include "TestLogCapture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// The mark stands between a message's header and its body, the separator between two messages. The
// expected texts below spell both out literally, so a change here must be made there too.
const std::string kMark = "&#12&+-X?";
const std::string kSeparator = "!;<&8&yc$";

// Returns a message the caller owns; fields not set here keep their defaults, which the tests rely
// on for the name and the read flag.
TQInClassMessage *message(qint64 index, int from, qint64 seq, const std::string &body)
{
    auto *m = new TQInClassMessage;
    m->mIndexStamp = index;
    m->mFromUserID = from;
    m->mFromSeqNum = seq;
    m->mMessageBody = body;
    return m;
}

// A public record that frees its messages with it, for the tests.
struct OwnedPublic
{
    // The destructor body runs before the unique_ptr member is destroyed, so the record still
    // exists while its messages are freed. The null test covers parsers that return no record.
    ~OwnedPublic()
    {
        if (action)
            action->deleteMessages();
    }
    std::unique_ptr<TQPublicMessageAction> action;
};

// Builds the envelope by hand so that payloads a packed record would not produce, such as an empty
// one for type 2, can reach the parsers. The numbers are written as JSON text, and receiver and
// time are fixed because no caller checks them.
std::string envelopeOfType(int type, const std::string &payload)
{
    QJsonObject object;
    object.insert("tqMsg", QString::fromStdString(payload));
    object.insert("tqRec", "-1");
    object.insert("tqTm", "5");
    object.insert("tqType", QString::number(type));
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

// Chat and duration records, and the envelope types that carry them.
class TestMessageActions : public QObject
{
    Q_OBJECT

private slots:
    // Each row's lines are written afresh, not merged into the last row's.
    void init() { SenderLog::flush(); }
    void publicMessageText();
    // Qt Test calls a slot whose name ends in _data first and then runs the slot without that
    // ending once for each row.
    void publicBodies_data();
    void publicBodies();
    void publicPiecesThatAreNoMessage();
    void publicFromText();
    void privateMessage();
    void privateMessageNames();
    void durationAndJoin_data();
    void durationAndJoin();
    void envelopeTypes();
    void partitionEnvelopes_data();
    void partitionEnvelopes();
    void unclaimedMessagesAreFreed();
};

void TestMessageActions::publicMessageText()
{
    OwnedPublic record{std::make_unique<TQPublicMessageAction>()};
    // A record without messages writes an empty text, not a lone header.
    QCOMPARE(textOf(*record.action), QString());
    record.action->mMessages = {message(3, 5, 0, "hi"), message(4, 6, 0, "yo")};
    const QString text = textOf(*record.action);
    // One message is index, sender and sequence number, each followed by a comma, then the mark
    // and the body. The separator goes between messages, with none after the last.
    QCOMPARE(text, QStringLiteral("3,5,0,&#12&+-X?hi!;<&8&yc$4,6,0,&#12&+-X?yo"));

    // The receiving time is taken from the clock while parsing, not from the text, so the clock
    // must be fixed before the parser runs.
    TestClock clock(1700000000000);
    OwnedPublic parsed{std::unique_ptr<TQPublicMessageAction>(
        TQPublicMessageAction::publicMessagesFromString(text.toStdString()))};
    QCOMPARE(parsed.action->mMessages.size(), size_t(2));
    const TQInClassMessage *second = parsed.action->mMessages[1];
    QCOMPARE(second->mIndexStamp, 4);
    QCOMPARE(second->mFromUserID, 6);
    QCOMPARE(second->mFromSeqNum, 0);
    QCOMPARE(second->mMessageBody, std::string("yo"));
    QCOMPARE(second->mAlreadyRead, false);
    // The text carries no sender name, so a parsed message has an empty one even where the writer
    // knew it.
    QCOMPARE(second->mFromUserName, std::string());
    QCOMPARE(second->mReceivingTimeStamp, 1700000000000);
}

// Bodies written and parsed again: what comes back, message by message.
void TestMessageActions::publicBodies_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("back");
    // Commas and brackets divide records elsewhere, but here the body is cut only at the mark and
    // the separator.
    QTest::newRow("commas and brackets") << "a,b],[c" << QStringList{"a,b],[c"};
    QTest::newRow("chinese") << "同学们好，请看黑板" << QStringList{"同学们好，请看黑板"};
    QTest::newRow("base64 text") << "5L2g5aW9LF0=" << QStringList{"5L2g5aW9LF0="};
    QTest::newRow("empty") << "" << QStringList{""};
    // The body is written without escaping, so the reader sees two pieces: the header with "x",
    // and "y". The second has no mark and is dropped, which leaves one message.
    QTest::newRow("separator cuts in two") << QString::fromStdString("x" + kSeparator + "y")
                                           << QStringList{"x"};
    // A second mark splits the piece into three parts; the body is the part between the marks, and
    // "y" is lost.
    QTest::newRow("mark drops the rest") << QString::fromStdString("x" + kMark + "y") << QStringList{"x"};
}

void TestMessageActions::publicBodies()
{
    QFETCH(QString, body);
    QFETCH(QStringList, back);
    OwnedPublic record{std::make_unique<TQPublicMessageAction>()};
    record.action->mMessages = {message(1700000000123LL, 5, 9, body.toStdString())};
    OwnedPublic parsed{std::unique_ptr<TQPublicMessageAction>(
        TQPublicMessageAction::publicMessagesFromString(textOf(*record.action).toStdString()))};
    QStringList bodies;
    for (const TQInClassMessage *m : parsed.action->mMessages)
        bodies << QString::fromStdString(m->mMessageBody);
    QCOMPARE(bodies, back);
    // This index needs more than 32 bits, so it shows that the index is kept as a 64-bit number on
    // both ways.
    QCOMPARE(parsed.action->mMessages.front()->mIndexStamp, 1700000000123LL);
    QCOMPARE(parsed.action->mMessages.front()->mFromSeqNum, 9);
}

void TestMessageActions::publicPiecesThatAreNoMessage()
{
    // Four pieces and an empty tail: "1,2" has two header elements instead of three, "no mark" has
    // no header at all, and the tail is empty, so these are dropped. "x,y,z" has three elements;
    // they are no numbers and are read as 0, and the message stays.
    const std::string text = "1,2" + kMark + "short header" + kSeparator + "no mark" + kSeparator + "x,y,z" + kMark
        + "words read 0" + kSeparator + "";
    OwnedPublic parsed{std::unique_ptr<TQPublicMessageAction>(TQPublicMessageAction::publicMessagesFromString(text))};
    QCOMPARE(parsed.action->mMessages.size(), size_t(1));
    QCOMPARE(parsed.action->mMessages[0]->mMessageBody, std::string("words read 0"));
    QCOMPARE(parsed.action->mMessages[0]->mFromUserID, 0);
    // An empty text yields a record without messages, not null, so callers of this parser test the
    // list. publicMessageFromText below differs: it returns null for an empty text.
    OwnedPublic empty{std::unique_ptr<TQPublicMessageAction>(TQPublicMessageAction::publicMessagesFromString(""))};
    QVERIFY(empty.action);
    QVERIFY(empty.action->mMessages.empty());
}

void TestMessageActions::publicFromText()
{
    QVERIFY(!TQPublicMessageAction::publicMessageFromText("", 1, "老师"));
    TestClock clock(1234);
    OwnedPublic record{std::unique_ptr<TQPublicMessageAction>(
        TQPublicMessageAction::publicMessageFromText("hello", 100, "老师"))};
    QCOMPARE(record.action->mMessages.size(), size_t(1));
    const TQInClassMessage *m = record.action->mMessages.front();
    QCOMPARE(m->mFromUserName, std::string("老师"));
    QCOMPARE(m->mReceivingTimeStamp, 1234);
    // A message made from typed text starts with index 0; the name and the time are filled in at
    // once, as nothing later in this path supplies them.
    QCOMPARE(m->mIndexStamp, 0);
    QCOMPARE(record.action->receiver, TQAction::GENERAL_AUDIENCE);
}

void TestMessageActions::privateMessage()
{
    TQPrivateMessageAction action;
    // A private message is its bare body, without header or brackets, so an empty body gives an
    // empty text. The parser refuses that text with null.
    QCOMPARE(textOf(action), QString());
    action.mMessage->mMessageBody = "a, b";
    QCOMPARE(textOf(action), QStringLiteral("a, b"));
    QVERIFY(!TQPrivateMessageAction::privateMessageFromString("", 7));
}

void TestMessageActions::privateMessageNames()
{
    TestClock clock(777);
    TestLogCapture capture;
    // No lookup is set yet, so the name stays empty and the failure is logged, but the message
    // itself is still delivered.
    std::unique_ptr<TQPrivateMessageAction> unknown(TQPrivateMessageAction::privateMessageFromString("hi", 7));
    QVERIFY(unknown);
    QCOMPARE(unknown->mMessage->mMessageBody, std::string("hi"));
    QCOMPARE(unknown->mMessage->mFromUserID, 7);
    QCOMPARE(unknown->mMessage->mFromUserName, std::string());
    QCOMPARE(unknown->mMessage->mReceivingTimeStamp, 777);
    QCOMPARE(unknown->mMessage->mAlreadyRead, false);
    const QString lines = capture.messages().join('\n');
    QVERIFY(lines.contains("[LOG] TQPrivateMessageAction::privateMessageFromString get private message from 7"));
    QVERIFY(lines.contains("[LOG] TQPrivateMessageAction::privateMessageFromString failed to find 7"));

    // The lookup returns whether it knows the user and writes the name only then. For 9 it returns
    // false and leaves the name alone, which must come out as an empty name.
    TQPrivateMessageAction::setDisplayNameLookup([](int userId, std::string *name) {
        if (userId != 8)
            return false;
        *name = "小明";
        return true;
    });
    // The line logged for user 7 has to go, or the check for "failed to find" would see it and
    // fail for user 8.
    capture.clear();
    std::unique_ptr<TQPrivateMessageAction> known(TQPrivateMessageAction::privateMessageFromString("hi", 8));
    QCOMPARE(known->mMessage->mFromUserName, std::string("小明"));
    QVERIFY(!capture.messages().join('\n').contains("failed to find"));
    std::unique_ptr<TQPrivateMessageAction> other(TQPrivateMessageAction::privateMessageFromString("hi", 9));
    QCOMPARE(other->mMessage->mFromUserName, std::string());
    // The lookup is static and outlives this test; clearing it lets later tests in the process
    // start without one.
    TQPrivateMessageAction::setDisplayNameLookup(nullptr);
}

void TestMessageActions::durationAndJoin_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QString>("student");
    QTest::addColumn<int>("duration");
    QTest::addColumn<QString>("key");
    // The key joins student and duration with an underscore: "abc" and 120 give "abc_120".
    QTest::newRow("whole payload") << "[-1,162,abc,120]" << true << "abc" << 120 << "abc_120";
    // The count of elements must be exactly four; one fewer or one more refuses the text.
    QTest::newRow("three elements") << "[-1,162,abc]" << false << "" << 0 << "";
    QTest::newRow("five elements") << "[-1,162,abc,1,2]" << false << "" << 0 << "";
    // A duration that is no number is read as 0 and the record is kept, so the key becomes
    // "abc_0".
    QTest::newRow("word duration") << "[-1,162,abc,x]" << true << "abc" << 0 << "abc_0";
    // The brackets may be missing, and an empty last element still counts as the fourth.
    QTest::newRow("empty duration") << "-1,162,abc," << true << "abc" << 0 << "abc_0";
}

void TestMessageActions::durationAndJoin()
{
    QFETCH(QString, text);
    QFETCH(bool, parsed);
    QFETCH(QString, student);
    QFETCH(int, duration);
    QFETCH(QString, key);
    std::unique_ptr<TQStudentDurationAction> action(TQStudentDurationAction::durationFromString(text.toStdString()));
    QCOMPARE(bool(action), parsed);
    if (!action)
        return;
    QCOMPARE(QString::fromStdString(action->studentID), student);
    QCOMPARE(action->duration, duration);
    QCOMPARE(QString::fromStdString(action->durationKey), key);

    // Writing is checked against fixed texts, independent of the row, so a reader and a writer
    // that were wrong in the same way would not pass.
    TQStudentDurationAction written;
    written.studentID = "abc";
    written.duration = 120;
    QCOMPARE(textOf(written), QStringLiteral("[-1,162,abc,120]"));
    TQStudentJoinAction join;
    join.studentID = "abc";
    QCOMPARE(textOf(join), QStringLiteral("[-1,163,abc]"));
}

// Types 2, 5 and 7 go to their own parsers with the whole payload, packed by
// the same service.
void TestMessageActions::envelopeTypes()
{
    TQMessagePackagingService service;
    TQPrivateMessageAction outgoing;
    // The receiver travels in the envelope and comes back as mReceiptID. The sender does not: it
    // is the third argument of unpackMessage and ends up in mFromUserID.
    outgoing.receiver = 31;
    outgoing.mMessage->mMessageBody = "私聊, [1,9,0] \"quoted\"";
    const std::string privateEnvelope = service.packMessage({&outgoing});
    std::unique_ptr<TQActionsFromNet> result(service.unpackMessage(privateEnvelope, nullptr, 31));
    QCOMPARE(result->type, 2);
    QCOMPARE(result->mReceiptID, 31);
    QCOMPARE(result->mActionArray.size(), size_t(1));
    auto *incoming = dynamic_cast<TQPrivateMessageAction *>(result->mActionArray.front());
    QVERIFY(incoming);
    QCOMPARE(incoming->mMessage->mMessageBody, outgoing.mMessage->mMessageBody);
    QCOMPARE(incoming->mMessage->mFromUserID, 31);

    OwnedPublic chat{std::unique_ptr<TQPublicMessageAction>(
        TQPublicMessageAction::publicMessageFromText("大家好, [ok]", 100, "老师"))};
    // reset() frees the previous result with its records, so pointers such as incoming must not be
    // used after this.
    result.reset(service.unpackMessage(service.packMessage({chat.action.get()}), nullptr, 100));
    QCOMPARE(result->type, 5);
    auto *publicIncoming = dynamic_cast<TQPublicMessageAction *>(result->mActionArray.front());
    QVERIFY(publicIncoming);
    QCOMPARE(publicIncoming->mMessages.front()->mMessageBody, std::string("大家好, [ok]"));

    TQStudentDurationAction duration;
    duration.studentID = "55";
    duration.duration = 600;
    result.reset(service.unpackMessage(service.packMessage({&duration}), nullptr, 55));
    QCOMPARE(result->type, 7);
    // The key is not sent; the parser builds it again from the student and the duration.
    QCOMPARE(dynamic_cast<TQStudentDurationAction *>(result->mActionArray.front())->durationKey,
             std::string("55_600"));

    // A payload its parser refuses still gives a result, without actions.
    result.reset(service.unpackMessage(envelopeOfType(2, ""), nullptr, 1));
    QVERIFY(result && result->mActionArray.empty());
    result.reset(service.unpackMessage(envelopeOfType(7, "[-1,162,abc]"), nullptr, 1));
    QVERIFY(result && result->mActionArray.empty());
}

// Type 6: the partition with the raw bytes and the sender, or a refusal.
void TestMessageActions::partitionEnvelopes_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("accepted");
    // Indexes count from 0, so index 1 of total 3 is in range. Numbers may come as text or as JSON
    // numbers.
    QTest::newRow("numbers as text") << R"({"serverURL":"u/1","partitionBody":"","partitionMD":"ab12",)"
                                        R"("partitionIndex":"1","partitionTotal":"3","partitionFormat":"1",)"
                                        R"("receiptID":"-1","useageType":"0"})"
                                     << true;
    QTest::newRow("numbers as numbers") << R"({"serverURL":"u/1","partitionIndex":0,"partitionTotal":1})" << true;
    // With a total of 3 the last index is 2, so 3 is refused.
    QTest::newRow("index equals total") << R"({"serverURL":"u","partitionIndex":"3","partitionTotal":"3"})" << false;
    QTest::newRow("negative index") << R"({"serverURL":"u","partitionIndex":-1,"partitionTotal":3})" << false;
    QTest::newRow("no total") << R"({"serverURL":"u","partitionIndex":0})" << false;
    // The number fits an int and the index is in range, so the refusal comes from an upper limit
    // on the total.
    QTest::newRow("huge total") << R"({"serverURL":"u","partitionIndex":0,"partitionTotal":"2000000000"})" << false;
    QTest::newRow("bad body") << R"({"serverURL":"u","partitionIndex":0,"partitionTotal":1,"partitionBody":"*/"})"
                              << false;
    QTest::newRow("good body") << R"({"serverURL":"u","partitionIndex":0,"partitionTotal":1,"partitionBody":"QW5u"})"
                               << true;
    QTest::newRow("not JSON") << "not json" << false;
}

void TestMessageActions::partitionEnvelopes()
{
    QFETCH(QString, json);
    QFETCH(bool, accepted);
    TestLogCapture capture;
    TQMessagePackagingService service;
    QByteArray raw("raw slice bytes");
    // The JSON is packed without being checked, so even "not json" makes an envelope and the
    // refusal happens on unpacking.
    const std::string envelope = service.packPartitionMessage(json.toStdString(), -1);
    std::unique_ptr<TQActionsFromNet> result(service.unpackMessage(envelope, &raw, 42));
    QCOMPARE(bool(result), accepted);
    // Unlike a refused payload of type 2 or 7, a refused partition gives a null result, with one
    // line from the service and one from the partition's parser.
    if (!accepted) {
        QVERIFY(capture.messages().join('\n').contains("partition is not valid."));
        QVERIFY(capture.messages().join('\n').contains("TQBinaryPartition::fromJson refused partition of"));
        return;
    }
    QCOMPARE(result->type, 6);
    QVERIFY(result->mActionArray.empty());
    QVERIFY(result->partition);
    QCOMPARE(result->partition->raw, raw);
    // The sender's number is stored as text, so 42 becomes "42".
    QCOMPARE(result->partition->fromId, std::string("42"));
    QCOMPARE(result->partition->serverURL.front(), 'u');
    // The partition now belongs to the caller and the result's pointer is null, so it is freed
    // once.
    std::unique_ptr<TQBinaryPartition> taken(result->takePartition());
    QVERIFY(!result->partition);

    // Without raw bytes (the media data stream) the partition has none.
    result.reset(service.unpackMessage(envelope, nullptr, 42));
    QVERIFY(result->partition->raw.isEmpty());
}

// Messages of a received public record that nobody took go with the result
// (the sanitizer build of the fuzz target would report a leak otherwise).
void TestMessageActions::unclaimedMessagesAreFreed()
{
    TQMessagePackagingService service;
    const std::string text = "1,2,3" + kMark + "a" + kSeparator + "4,5,6" + kMark + "b";
    std::unique_ptr<TQActionsFromNet> result(service.unpackMessage(envelopeOfType(5, text), nullptr, 1));
    QCOMPARE(static_cast<TQPublicMessageAction *>(result->mActionArray.front())->mMessages.size(), size_t(2));
    // Taking the records empties the result's hold on them, so the reset that follows must leave
    // the record and both messages alive.
    std::vector<TQAction *> kept = result->takeActions();
    result.reset();
    auto *publicMessages = static_cast<TQPublicMessageAction *>(kept.front());
    QCOMPARE(publicMessages->mMessages.size(), size_t(2));
    // The messages go first, while the record that lists them still exists; deleting the record
    // comes after.
    publicMessages->deleteMessages();
    delete publicMessages;
}

// Creates the main function without a GUI application. The .moc include below is needed because a
// class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(TestMessageActions)
#include "tst_messageactions.moc"
