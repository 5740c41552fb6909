/*
 * Checks the way from records to an envelope and back through TQMessagePackagingService. Packing
 * joins the record texts, takes type and receiver from the first record and stamps a rising time;
 * unpacking checks size, key names and type, reads the header leniently and rebuilds the records
 * one by one. Tables of raw envelopes fix what is refused, what is read as 0 and what is skipped,
 * while round trips compare whole texts. The factory that reads a single record also serves as the
 * yardstick for the faster reading of many lines in one envelope. Results own their records until
 * takeActions() hands them over.
 */
#include "ActionTestSupport.h"

#include "actions/TQActionsFromNet.h"
#include "actions/TQControlAction.h"
#include "actions/TQMessageEnvelope.h"
#include "actions/TQMessagePackagingService.h"
#include "utils/log/SenderLog.h"
#include "actions/control/TQControlRandomSelectIDsAndRolls.h"
#include "actions/control/TQControlSilence.h"
#include "actions/message/TQPrivateMessageAction.h"
#include "actions/message/TQPublicMessageAction.h"
#include "actions/message/TQStudentDurationAction.h"
#include "actions/status/TQSessionStatus.h"
#include "actions/status/TQStatusActionCameraVideo.h"
#include "actions/drawing/TQDrawingActionDrawText.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/communications/binary/TQBinaryPartition.h"
#include "actions/drawing/TQDrawingActionLine.h"
#include "actions/drawing/TQDrawingActionNone.h"

#include "TestClock.h"
#include "TestLogCapture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// The four arguments are raw JSON pieces, so callers supply the quotes themselves and can pass
// numbers, null or arrays. This form of arg() fills all places in one pass, so a percent sign in a
// payload is not taken for a place.
QString envelope(const QString &msg, const QString &rec, const QString &tm, const QString &type)
{
    return QStringLiteral("{\"tqMsg\":%1,\"tqRec\":%2,\"tqTm\":%3,\"tqType\":%4}").arg(msg, rec, tm, type);
}

// A valid envelope of exactly `bytes` bytes holding one placeholder record.
std::string envelopeOfSize(int bytes)
{
    // The envelope without padding has 57 bytes, so 20480 bytes need 20423 blanks. They follow the
    // comma after the record and form a piece that yields no record. All characters are ASCII, so
    // the QString size equals the size in bytes; bytes must not be below 57.
    const QString empty = envelope("\"[1,9,0],\"", "\"-1\"", "\"5\"", "\"0\"");
    const QString padded = envelope("\"[1,9,0]," + QString(bytes - empty.size(), ' ') + "\"", "\"-1\"", "\"5\"",
                                    "\"0\"");
    return padded.toStdString();
}

// Compares records by their written text, in list order, so no comparison operators are needed for
// the record classes.
QStringList textsOf(const TQActionsFromNet &result)
{
    QStringList texts;
    for (const TQAction *action : result.mActionArray)
        texts << textOf(*action);
    return texts;
}

std::unique_ptr<TQDrawingActionLine> someLine()
{
    auto line = std::make_unique<TQDrawingActionLine>();
    line->strokeId = 3;
    line->points = {TQPointW(1, 2), TQPointW(3, 4)};
    return line;
}

} // namespace

// The envelope, the packaging service and the action factory.
class TestPackaging : public QObject
{
    Q_OBJECT

private slots:
    // Each row's lines are written afresh, not merged into the last row's.
    void init() { SenderLog::flush(); }
    void unpacks_data();
    void unpacks();
    void packsExactEnvelope();
    void packRoundTrip();
    void packTypeFollowsFirstAction();
    void packSeparators();
    void emptyPackKeepsTimestamp();
    void timestampsIncrease();
    void partitionEnvelope();
    void envelopeCoercions_data();
    void envelopeCoercions();
    void factory_data();
    void factory();
    void resultOwnsActions();
    void linesReadAsWhenAlone_data();
    void linesReadAsWhenAlone();
    void everyEnvelopeTypeRoundTrips_data();
    void everyEnvelopeTypeRoundTrips();
};

// Received envelopes: null (with the log line) or the header and the texts of
// the rebuilt records.
void TestPackaging::unpacks_data()
{
    // A row marked refused is checked for null and its log line only; its type, receipt, time and
    // texts are fillers.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("receipt");
    QTest::addColumn<qint64>("tm");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("log");

    const QString ok = "\"[1,9,0]\"";
    // The limit is inclusive: 20480 bytes pass and 20481 are refused.
    QTest::newRow("exactly 20480 bytes") << QByteArray::fromStdString(envelopeOfSize(20480)) << false << 0 << -1
                                         << qint64(5) << QStringList{"[1,9,0]"} << "";
    QTest::newRow("20481 bytes") << QByteArray::fromStdString(envelopeOfSize(20481)) << true << 0 << 0 << qint64(0)
                                 << QStringList{}
                                 << "from 42, message length 20481, message too large";
    QTest::newRow("far too large keeps its line short") << QByteArray::fromStdString(envelopeOfSize(100000)) << true
                                                        << 0 << 0 << qint64(0) << QStringList{}
                                                        << "message length 100000, message too large";
    QTest::newRow("numbers as JSON numbers and a string type")
        << envelope(ok, "-1", "5", "\"0\"").toUtf8() << false << 0 << -1 << qint64(5) << QStringList{"[1,9,0]"}
        << "";
    // true is read as 1 and false as 0, for the type as well as for the receiver.
    QTest::newRow("booleans") << envelope(ok, "true", "false", "true").toUtf8() << false << 1 << 1 << qint64(0)
                              << QStringList{"[1,9,0]"} << "";
    QTest::newRow("nulls") << envelope(ok, "null", "null", "null").toUtf8() << false << 0 << 0 << qint64(0)
                           << QStringList{"[1,9,0]"} << "";
    // Text must be a whole number from end to end. "5s" is not read as 5 and "3.0" is not read as
    // 3; both give 0.
    QTest::newRow("words read as 0") << envelope(ok, "\"x\"", "\"5s\"", "\"3.0\"").toUtf8() << false << 0 << 0
                                     << qint64(0) << QStringList{"[1,9,0]"} << "";
    // The two widths differ: the receiver 2.5 becomes 0, while the 64-bit time loses its fraction,
    // 1600000000123.9 giving 1600000000123.
    QTest::newRow("fractions") << envelope(ok, "2.5", "1600000000123.9", "3").toUtf8() << false << 3 << 0
                               << qint64(1600000000123) << QStringList{"[1,9,0]"} << "";
    // A time beyond 64 bits becomes 0 instead of being cut to the largest value.
    QTest::newRow("huge time") << envelope(ok, "1", "1e300", "0").toUtf8() << false << 0 << 1 << qint64(0)
                               << QStringList{"[1,9,0]"} << "";
    // This is 2 to the power 53 plus 1, which a double cannot hold. It comes back exact only if
    // the text is read as an integer.
    QTest::newRow("64-bit time text") << envelope(ok, "1", "\"9007199254740993\"", "0").toUtf8() << false << 0 << 1
                                      << qint64(9007199254740993LL) << QStringList{"[1,9,0]"} << "";
    // A payload of another JSON type counts as empty; the header is still read and the result is
    // not null.
    QTest::newRow("message not a string") << envelope("[1]", "1", "1", "0").toUtf8() << false << 0 << 1 << qint64(1)
                                          << QStringList{} << "";
    // The four key names are looked for anywhere in the text, not as members. Here they stand
    // inside the payload, so the envelope passes that test and the absent members are read as 0.
    QTest::newRow("keys only inside tqMsg") << QByteArray("{\"tqMsg\":\"tqType tqRec tqTm\"}") << false << 0 << 0
                                            << qint64(0) << QStringList{} << "";
    // tqTm occurs nowhere in this text, so it is refused before its values matter.
    QTest::newRow("key missing") << QByteArray("{\"tqMsg\":\"[1,9,0]\",\"tqType\":0,\"tqRec\":1}") << true << 0 << 0
                                 << qint64(0) << QStringList{}
                                 << "does not contain tqMsg, tqType, tqRec, or tqTm";
    // Text that contains the four names but is no JSON object is not refused: it gives a result
    // with zeros and no records. Callers must not take a non-null result as proof of a well-formed
    // envelope.
    QTest::newRow("not JSON") << QByteArray("tqMsg tqType tqRec tqTm [1,9,0]") << false << 0 << 0 << qint64(0)
                              << QStringList{} << "";
    QTest::newRow("JSON array") << QByteArray("[\"tqMsg\",\"tqType\",\"tqRec\",\"tqTm\"]") << false << 0 << 0
                                << qint64(0) << QStringList{} << "";
    // 8 and -1 lie just outside the valid types. Contrast the unreadable type above, which becomes
    // 0 and is accepted.
    QTest::newRow("type 8") << envelope(ok, "1", "1", "\"8\"").toUtf8() << true << 0 << 0 << qint64(0)
                            << QStringList{} << "meta type is not valid.";
    QTest::newRow("type -1") << envelope(ok, "1", "1", "\"-1\"").toUtf8() << true << 0 << 0 << qint64(0)
                             << QStringList{} << "meta type is not valid.";
    // Two commas in a row leave an empty piece, which is skipped. Packing can produce this, as
    // packSeparators shows.
    QTest::newRow("empty piece between records") << envelope("\"[1,9,0],,[2,9,0]\"", "1", "1", "0").toUtf8() << false
                                                 << 0 << 1 << qint64(1) << QStringList{"[1,9,0]", "[2,9,0]"} << "";
    QTest::newRow("trailing open bracket") << envelope("\"[1,9,0][\"", "1", "1", "0").toUtf8() << false << 0 << 1
                                           << qint64(1) << QStringList{"[1,9,0]"} << "";
    // One unreadable record costs only itself; the records before and after it are kept in order.
    QTest::newRow("bad record skipped") << envelope("\"[1,9,0],[2,4,x,0,0,0],[3,9,0]\"", "1", "1", "0").toUtf8()
                                        << false << 0 << 1 << qint64(1) << QStringList{"[1,9,0]", "[3,9,0]"} << "";
    QTest::newRow("nested brackets") << envelope("\"[[[1,9,0]]]\"", "1", "1", "3").toUtf8() << false << 3 << 1
                                     << qint64(1) << QStringList{"[1,9,0]"} << "";
    // What peers send is read in place; every other form goes through the JSON parser, with the same result.
    const QByteArray compact("{\"tqMsg\":\"[1,9,0]\",\"tqRec\":\"-1\",\"tqTm\":\"5\",\"tqType\":\"3\"}");
    QTest::newRow("compact") << compact << false << 3 << -1 << qint64(5) << QStringList{"[1,9,0]"} << "";
    // Text numbers may have blanks around them and a plus sign, so " +4 " is 4. The direct reading
    // must accept the same spellings as the JSON route.
    QTest::newRow("compact, blanks and signs in numbers")
        << QByteArray("{\"tqMsg\":\"[1,9,0]\",\"tqRec\":\" +4 \",\"tqTm\":\"-6\",\"tqType\":\"1\"}") << false << 1 << 4
        << qint64(-6) << QStringList{"[1,9,0]"} << "";
    QTest::newRow("blank after the object") << compact + " \r\n" << false << 3 << -1 << qint64(5)
                                            << QStringList{"[1,9,0]"} << "";
    // One stray character after the object makes the whole text invalid JSON, so even the header
    // read so far is dropped: type 3 and time 5 become 0. White space in the same place does no
    // harm.
    QTest::newRow("text after the object") << compact + "x" << false << 0 << 0 << qint64(0) << QStringList{} << "";
    // The missing brace has the same effect, so reading in place must check the end before it
    // trusts the members.
    QTest::newRow("no closing brace") << compact.left(compact.size() - 1) << false << 0 << 0 << qint64(0)
                                      << QStringList{} << "";
    // Strict JSON forbids an unescaped tab inside a string, yet this payload is accepted. The tab
    // ends up behind the record and adds none.
    QTest::newRow("raw control character in the payload")
        << QByteArray("{\"tqMsg\":\"[1,9,0]\t\",\"tqRec\":\"1\",\"tqTm\":\"1\",\"tqType\":\"3\"}") << false << 3 << 1
        << qint64(1) << QStringList{"[1,9,0]"} << "";
    QTest::newRow("raw UTF-8 in the payload")
        << QByteArray("{\"tqMsg\":\"[-1,151,5,\xe5\x9b\xbe.png,77]\",\"tqRec\":\"1\",\"tqTm\":\"1\",\"tqType\":\"3\"}")
        << false << 3 << 1 << qint64(1) << QStringList{QString::fromUtf8("[-1,151,5,\xe5\x9b\xbe.png,77]")} << "";
    QTest::newRow("members in another order")
        << QByteArray("{\"tqRec\":\"1\",\"tqType\":\"3\",\"tqTm\":\"2\",\"tqMsg\":\"[1,9,0]\"}") << false << 3 << 1
        << qint64(2) << QStringList{"[1,9,0]"} << "";
    // The type is first "3" and then "0", and 0 is the result. A reader that stopped at the first
    // match would disagree with the JSON parser.
    QTest::newRow("member given twice: the last counts") << compact.left(compact.size() - 1) + ",\"tqType\":\"0\"}" << false
                                        << 0 << -1 << qint64(5) << QStringList{"[1,9,0]"} << "";
    // The JSON escapes are undone before the payload is split into records, so the record sees a
    // plain quote, one backslash and the decoded letter.
    QTest::newRow("escaped text") << envelope("\"[5,14,0,0,0,0,0,0,0,0,0,0,0,,\\\"q\\\\,f\\u00e9,0,0]\"", "1", "1", "0")
                                         .toUtf8()
                                  << false << 0 << 1 << qint64(1)
                                  << QStringList{QString::fromUtf8("[5,14,0,0,0,0,0,0,0,0,0,0,0,,\"q\\,f\xc3\xa9,0,0]")}
                                  << "";
}

void TestPackaging::unpacks()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, refused);
    QFETCH(int, type);
    QFETCH(int, receipt);
    QFETCH(qint64, tm);
    QFETCH(QStringList, texts);
    QFETCH(QString, log);

    // The capture has to exist before unpackMessage runs, or its lines would be missed.
    TestLogCapture capture;
    TQMessagePackagingService service;
    std::unique_ptr<TQActionsFromNet> result(service.unpackMessage(input.toStdString(), nullptr, 42));
    QCOMPARE(!result, refused);
    // Rows without an expected line leave the log unchecked apart from the length limit below.
    if (!log.isEmpty())
        QVERIFY2(capture.messages().join('\n').contains("TQMessagePackagingService::unpackMessage strFromNetwork is ")
                     && capture.messages().join('\n').contains(log),
                 qPrintable(capture.messages().join('\n').left(400)));
    // What was refused is quoted by its start, never whole.
    for (const QString &line : capture.messages())
        QVERIFY2(line.size() < 400, qPrintable(line.left(400)));
    if (refused)
        return;
    // The sender comes from the argument 42; the envelope has no member for it.
    QCOMPARE(result->from, 42);
    QCOMPARE(result->type, type);
    QCOMPARE(result->mReceiptID, receipt);
    QCOMPARE(result->tm, tm);
    QCOMPARE(result->isChasingEnd, false);
    QCOMPARE(textsOf(*result), texts);
}

void TestPackaging::packsExactEnvelope()
{
    // The time is part of the compared text, so it must be fixed; a new service uses the clock's
    // value unchanged for its first stamp.
    TestClock clock(1700000000000);
    auto line = someLine();
    line->drawingIndex = 7;
    TQDrawingActionNone none(8);
    TQDrawingActionDrawText text;
    // A line break would end the record at a receiver: records keep none.
    text.fontFamily = "A \"quoted\" \\ family";
    text.colour = "红";
    TQMessagePackagingService service;
    // The records are passed as borrowed pointers, two of them to objects on the stack, so packing
    // must not delete them.
    const std::string packed = service.packMessage({line.get(), &none, &text});
    // Records are joined by single commas in the order given. Quotes and backslashes are escaped
    // for JSON, while the Chinese character stays as raw UTF-8. The header numbers are written as
    // text.
    QCOMPARE(QString::fromStdString(packed),
             QString::fromUtf8("{\"tqMsg\":\"[7,0,0,0,0,0,0,0,3,1,0,0,0,3,000000FF,0,(1,2,0),(3,4,0)],[8,9,0],"
                               "[0,14,0,0,0,0,0,0,0,0,0,0,0,,红,A \\\"quoted\\\" \\\\ family,0,0]\","
                               "\"tqRec\":\"-1\",\"tqTm\":\"1700000000000\",\"tqType\":\"0\"}"));
    // Qt's reader agrees with our writer.
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(packed)).object();
    QCOMPARE(object.value("tqMsg").toString().toStdString(),
             TQMessageEnvelope::fromJson(object).tqMsg);
    QVERIFY(object.value("tqMsg").toString().endsWith(QString::fromUtf8("红,A \"quoted\" \\ family,0,0]")));

    // Control characters travel escaped in a private message's bare text.
    std::unique_ptr<TQPrivateMessageAction> message(TQPrivateMessageAction::privateMessageFromString("a\nb\t\x01", 1));
    QVERIFY(message);
    const std::string privatePacked = service.packMessage({message.get()});
    QVERIFY(QString::fromStdString(privatePacked).startsWith(QStringLiteral("{\"tqMsg\":\"a\\nb\\t\\u")));
    QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(privatePacked)).object().value("tqMsg").toString(),
             QStringLiteral("a\nb\t\x01"));
}

void TestPackaging::packRoundTrip()
{
    auto line = someLine();
    TQDrawingActionNone none(8);
    TQDrawingActionDrawText text;
    // The text holds a quote, a backslash, a comma and a bracket, which mean something to JSON or
    // to the record format. It must come back unchanged through both layers.
    text.text = "引号\"和\\,]";
    text.fontFamily = "Microsoft YaHei";
    TQMessagePackagingService sender;
    const std::string packed = sender.packMessage({line.get(), &none, &text});
    // A second service is used so that nothing remembered by the sender can help the reading.
    TQMessagePackagingService receiver;
    std::unique_ptr<TQActionsFromNet> result(receiver.unpackMessage(packed, nullptr, 9));
    QVERIFY(result);
    QCOMPARE(textsOf(*result), (QStringList{textOf(*line), textOf(none), textOf(text)}));
    QCOMPARE(static_cast<TQDrawingActionDrawText *>(result->mActionArray[2])->text, text.text);
}

void TestPackaging::packTypeFollowsFirstAction()
{
    // An envelope has one type and one receiver, both taken from the first record. With the
    // control first they are 3 and 77; with the line first they are 0 and -1, and the control's
    // receiver 77 is not sent. Callers must therefore group records by type and receiver before
    // packing.
    TQMessagePackagingService service;
    TQControlAction control(119);
    control.receiver = 77;
    auto line = someLine();
    const QJsonObject controlFirst =
        QJsonDocument::fromJson(QByteArray::fromStdString(service.packMessage({&control, line.get()}))).object();
    QCOMPARE(controlFirst.value("tqType").toString(), QStringLiteral("3"));
    QCOMPARE(controlFirst.value("tqRec").toString(), QStringLiteral("77"));
    const QJsonObject lineFirst =
        QJsonDocument::fromJson(QByteArray::fromStdString(service.packMessage({line.get(), &control}))).object();
    QCOMPARE(lineFirst.value("tqType").toString(), QStringLiteral("0"));
    QCOMPARE(lineFirst.value("tqRec").toString(), QStringLiteral("-1"));
    // A code that no class here uses falls back to type 0 instead of failing.
    TQAction bare(500);
    const QJsonObject unknown =
        QJsonDocument::fromJson(QByteArray::fromStdString(service.packMessage({&bare}))).object();
    QCOMPARE(unknown.value("tqType").toString(), QStringLiteral("0"));
}

// No "," while the payload is shorter than two characters: an empty text
// (the bare control base) swallows the separator before the next one.
void TestPackaging::packSeparators()
{
    TQMessagePackagingService service;
    TQControlAction empty(119);
    TQDrawingActionNone none(1);
    const auto payload = [&service](const std::vector<TQAction *> &actions) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(service.packMessage(actions)))
            .object()
            .value("tqMsg")
            .toString();
    };
    // The payload is still empty after the first record, so no comma is added before the second.
    QCOMPARE(payload({&empty, &none}), QStringLiteral("[1,9,0]"));
    // After the first record the payload has seven characters, so a comma goes in before the empty
    // text and another before the last record. The reader skips the empty piece between them.
    QCOMPARE(payload({&none, &empty, &none}), QStringLiteral("[1,9,0],,[1,9,0]"));
}

void TestPackaging::emptyPackKeepsTimestamp()
{
    TestClock clock(1000);
    TQMessagePackagingService service;
    // Packing nothing returns an empty string and uses up no stamp: the next one is still 1000,
    // where a consumed stamp would have made it 1001.
    QCOMPARE(service.packMessage({}), std::string());
    QCOMPARE(service.nextTimestamp(), 1000);
}

void TestPackaging::timestampsIncrease()
{
    TestClock clock(5000);
    TQMessagePackagingService service;
    TQDrawingActionNone none(1);
    // Packs one record and returns the time it was sent with, so a call also advances the
    // service's stamp.
    const auto stamp = [&service, &none]() {
        return QJsonDocument::fromJson(QByteArray::fromStdString(service.packMessage({&none})))
            .object()
            .value("tqTm")
            .toString()
            .toLongLong();
    };
    // A stamp is the clock's value or the last stamp plus 1, whichever is larger. The clock stands
    // at 5000, so 5000 and 5001 follow; set back to 4000 it gives 5002; at 9000 it leads again.
    // Stamps of one service thus never repeat or go back.
    QCOMPARE(stamp(), 5000);
    QCOMPARE(stamp(), 5001);
    clock.set(4000);
    QCOMPARE(stamp(), 5002);
    clock.set(9000);
    QCOMPARE(stamp(), 9000);
}

void TestPackaging::partitionEnvelope()
{
    TestClock clock(77);
    TQMessagePackagingService service;
    // The partition's JSON is carried as an escaped string in tqMsg, not as a nested object, with
    // type 6 and the receiver given by the caller.
    QCOMPARE(QString::fromStdString(service.packPartitionMessage("{\"serverURL\":\"u\"}", 12)),
             QStringLiteral("{\"tqMsg\":\"{\\\"serverURL\\\":\\\"u\\\"}\",\"tqRec\":\"12\",\"tqTm\":\"77\",\"tqType\":\"6\"}"));
}

void TestPackaging::envelopeCoercions_data()
{
    // These rows go straight to TQMessageEnvelope::fromJson, so the service's checks of size, key
    // names and type do not apply.
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("receiver");
    QTest::addColumn<qint64>("time");
    // 2147483648 is one above the largest int and becomes 0, while -2147483648 is the smallest int
    // and is kept.
    QTest::newRow("int range") << "{\"tqType\":2147483648,\"tqRec\":-2147483648,\"tqTm\":-5}" << 0 << INT_MIN
                               << qint64(-5);
    QTest::newRow("blanks in text") << "{\"tqType\":\" 3 \",\"tqRec\":\"+4\",\"tqTm\":\" -6\"}" << 3 << 4 << qint64(-6);
    // Objects and arrays count as 0, even an array that holds a single number.
    QTest::newRow("objects") << "{\"tqType\":{},\"tqRec\":[1],\"tqTm\":{\"a\":1}}" << 0 << 0 << qint64(0);
    // 2 to the power 63 is one more than a signed 64-bit number can hold, so it is read as 0 and
    // not cut. The missing type and receiver are 0 as well.
    QTest::newRow("64-bit text overflow") << "{\"tqTm\":\"9223372036854775808\"}" << 0 << 0 << qint64(0);
    QTest::newRow("negative huge time") << "{\"tqTm\":-1e19}" << 0 << 0 << qint64(0);
}

void TestPackaging::envelopeCoercions()
{
    QFETCH(QString, json);
    QFETCH(int, type);
    QFETCH(int, receiver);
    QFETCH(qint64, time);
    // The conversion cannot fail: it always returns an envelope, with defaults for what it could
    // not read.
    const TQMessageEnvelope envelope =
        TQMessageEnvelope::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
    QCOMPARE(envelope.tqType, type);
    QCOMPARE(envelope.tqRec, receiver);
    QCOMPARE(envelope.tqTm, time);
    QCOMPARE(envelope.tqMsg, std::string());
}

// Texts given to the factory: the class's code, or null with or without the
// "not parsed" line.
void TestPackaging::factory_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("logged");
    // Without a readable code in the second element there is nothing to name in the log, so these
    // texts give null silently.
    QTest::newRow("empty") << "" << -1 << false;
    QTest::newRow("one element") << "7" << -1 << false;
    QTest::newRow("word code") << "7,x" << -1 << false;
    QTest::newRow("empty code") << "7," << -1 << false;
    // The code is readable but the factory builds nothing for it, and that is logged.
    QTest::newRow("page zoom has no parser") << "1,13,0,0,0,0,0,0" << -1 << true;
    QTest::newRow("7") << "1,7,0" << -1 << true;
    // Private, public and duration payloads are read whole by their own parsers, chosen by the
    // envelope's type, so the factory does not build them from a single record.
    QTest::newRow("private message") << "0,118,5" << -1 << true;
    QTest::newRow("public message") << "0,129,5" << -1 << true;
    QTest::newRow("duration") << "-1,162,5,5" << -1 << true;
    QTest::newRow("join") << "-1,163,5" << -1 << true;
    QTest::newRow("negative") << "-1,-5,0" << -1 << true;
    // 4294967296 is 2 to the power 32; cut to 32 bits it would be 0, the code of a line. It counts
    // as unreadable instead.
    QTest::newRow("code beyond 32 bits") << "-1,4294967296,0" << -1 << false;
    QTest::newRow("placeholder") << "3,9,0" << 9 << false;
    QTest::newRow("code with blanks") << "3, 9 ,0" << 9 << false;
    // Here the class is known but its parser wants three elements and gets four. The result is
    // null without the "not parsed" line, so a missing line does not prove success.
    QTest::newRow("refused by its parser") << "3,9,0,0" << -1 << false;
}

void TestPackaging::factory()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(bool, logged);
    TestLogCapture capture;
    TQMessagePackagingService service;
    std::unique_ptr<TQAction> action(service.constructionActionFromStr(text.toStdString(), 66));
    // -1 in the code column stands for a null result.
    QCOMPARE(action ? action->type : -1, code);
    if (action)
        QCOMPARE(action->receiver, TQAction::GENERAL_AUDIENCE);
    const QString line = capture.messages().join('\n');
    QCOMPARE(line.contains("TQMessagePackagingService::constructionActionFromStr: message type"), logged);
    if (logged) {
        const QStringList elements = text.split(',');
        // The line names code, sender and the whole text, for example "message type 7 from 66 not
        // parsed 1,7,0".
        QVERIFY2(line.contains(QStringLiteral("message type %1 from 66 not parsed %2").arg(elements[1], text)),
                 qPrintable(line));
    }
}

void TestPackaging::resultOwnsActions()
{
    TQMessagePackagingService service;
    const std::string packed = envelope("\"[1,9,0],[2,9,0]\"", "1", "1", "0").toStdString();
    std::unique_ptr<TQActionsFromNet> result(service.unpackMessage(packed, nullptr, 1));
    QVERIFY(result);
    // The list in the result is emptied by the call, so the result frees nothing afterwards and
    // the caller deletes the records.
    std::vector<TQAction *> taken = result->takeActions();
    QCOMPARE(taken.size(), size_t(2));
    QVERIFY(result->mActionArray.empty());
    for (TQAction *action : taken)
        delete action;
}

void TestPackaging::linesReadAsWhenAlone_data()
{
    // The lines of one envelope, each read as the factory reads it alone:
    // repeated headers are taken from the line before, nothing else is.
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<int>("actions");
    // The places are, in order, the index, the last element of the repeated header, a number that
    // differs from line to line, the colour and the flag. Points are appended after them.
    const QString line("%1,0,123456,3,4000,4000,3280,2080,3,1,0,100234,%2,%3,%4,%5");
    const auto lineOf = [&line](int index, const QString &straight, const QString &colour, const QString &flag,
                                const QString &points) {
        // Chained arg() calls fill the lowest place left, so their order must match the template.
        // Index 2 gives the number 500002, which must be read afresh even where the rest of the
        // header repeats.
        return line.arg(index).arg(straight).arg(500000 + index).arg(colour).arg(flag) + "," + points;
    };
    const QString points("(1200,800,0),(1207,803,0)");
    const QString a = lineOf(1, "0", "000000FF", "0", points);
    const QString b = lineOf(2, "0", "000000FF", "0", "(5,6,1),(7,8,1),(9,10,1)");
    // The second line has three points instead of two, so a reader that reused more than the
    // header would show it.
    QTest::newRow("header repeated") << QStringList{a, b, lineOf(3, "0", "000000FF", "0", points)} << 3;
    // The third line returns to the first line's header, after one that differed in its thirteenth
    // element.
    QTest::newRow("last header element differs") << QStringList{a, lineOf(2, "1", "000000FF", "0", points), b} << 3;
    QTest::newRow("colour and flag differ")
        << QStringList{a, lineOf(2, "0", "FF0000FF", "0", points), lineOf(3, "0", "FF0000FF", "1", points), b} << 4;
    // The replacement works on a copy, so the first and the third record remain the same line.
    QTest::newRow("material differs") << QStringList{a, QString(a).replace(",123456,", ",123457,"), a} << 3;
    QTest::newRow("short colour repeated")
        << QStringList{lineOf(1, "0", "0", "0", points), lineOf(2, "0", "0", "0", points), lineOf(3, "0", "1", "0", points)}
        << 3;
    // "05" begins with the "0" of the line before. A comparison that stopped after the known
    // characters would misread where the flag ends.
    QTest::newRow("flag that starts as the last one did") << QStringList{a, lineOf(2, "0", "000000FF", "05", points)}
                                                         << 2;
    // Fifteen elements: the first point follows the colour.
    const QString withoutFlag = line.arg(4).arg("0").arg(500004).arg("000000FF").arg(points);
    // Without the flag the first point stands where the flag was, so what was learned from one
    // form of line must not be applied to the other. The following rows try both orders.
    QTest::newRow("flag left out after a line with it") << QStringList{a, withoutFlag, b} << 3;
    QTest::newRow("flag left out before a line with it") << QStringList{withoutFlag, a, withoutFlag} << 3;
    QTest::newRow("flag left out twice") << QStringList{withoutFlag, withoutFlag, a} << 3;
    // The brush: the width is in the first part of the header, the colour in the second.
    QString wide = lineOf(5, "0", "000000FF", "0", points);
    wide.replace(",2080,3,", ",2080,20,");
    QTest::newRow("width differs") << QStringList{a, wide, wide, a} << 4;
    const QString redWithoutFlag = line.arg(6).arg("0").arg(500006).arg("FF0000FF").arg(points);
    QTest::newRow("colour of a line without the flag between")
        << QStringList{a, redWithoutFlag, lineOf(7, "0", "000000FF", "0", points)} << 3;
    // The first broken line has a bad point, the second a bad header element and the third lacks
    // the number and the colour. All three are dropped, and the last line must still be read as if
    // they were not there, which leaves 2.
    QTest::newRow("broken lines between")
        << QStringList{a, lineOf(2, "0", "000000FF", "0", "(1,x,0),(3,4,0)"), lineOf(3, "x", "000000FF", "0", points),
                       "9,0,123456,3,4000,4000,3280,2080,3,1,0,100234,0,(1,2,0),(3,4,0)", b}
        << 2;
    // Records of other kinds between two lines must neither disturb the remembered header nor lose
    // their place in the order.
    QTest::newRow("other records between") << QStringList{a, "8,9,0", "1,101,1,2", b} << 4;
    // This line ends right after the shared header, so reading on from there must notice that the
    // text is over.
    QTest::newRow("header longer than the rest") << QStringList{a, "5,0,123456,3,4000,4000,3280,2080,3,1,0,100234,0,"}
                                                 << 1;
    // A point's third number "0" is read at a glance; other spellings of it
    // and other numbers as a number.
    QTest::newRow("third numbers of points")
        << QStringList{a, lineOf(2, "0", "000000FF", "0", "(1,2,00),(3,4,-0),(5,6,0 ),(7,8,01),(9,10,0)")} << 2;
    // A missing bracket after the last point refuses the whole line, not just that point, so one
    // record is left.
    QTest::newRow("a last point not closed") << QStringList{a, lineOf(3, "0", "000000FF", "0", "(1,2,0),(3,4,0")}
                                             << 1;
    // More records than are gathered before they join the list, in order.
    QStringList many;
    // Lines fall on the indexes 0, 50 and so on up to 550, 12 in all, among 588 placeholders. Each
    // record carries its own index, so a swapped or lost one shows in the comparison.
    for (int i = 0; i < 600; ++i)
        many << (i % 50 == 0 ? lineOf(i, "0", "000000FF", "0", points) : QStringLiteral("%1,9,0").arg(i));
    QTest::newRow("600 records") << many << 600;
}

void TestPackaging::linesReadAsWhenAlone()
{
    QFETCH(QStringList, records);
    QFETCH(int, actions);
    TQMessagePackagingService service;
    QStringList alone;
    for (const QString &record : records) {
        // The record is freed at the end of each round; refused ones leave no entry, just as they
        // leave none in an envelope.
        if (std::unique_ptr<TQAction> action{service.constructionActionFromStr(record.toStdString(), 1)})
            alone << textOf(*action);
    }
    // Guards the comparison below: if both ways refused everything, their lists would be equal and
    // prove nothing.
    QCOMPARE(alone.size(), actions);
    // The records are pasted into the JSON without escaping, so a row must not contain quotes or
    // backslashes.
    const std::string packed =
        envelope("\"[" + records.join("],[") + "]\"", "\"1\"", "\"1\"", "\"0\"").toStdString();
    std::unique_ptr<TQActionsFromNet> result(service.unpackMessage(packed, nullptr, 1));
    QVERIFY(result);
    QCOMPARE(textsOf(*result), alone);
}

using ActionList = std::vector<ActionPtr>;
// Qt Test stores table values as QVariant, and a type of our own can be a column only after this
// declaration. Values are copied between table and test, so the list holds shared pointers, and
// the copies refer to the same records.
Q_DECLARE_METATYPE(ActionList)

// Envelopes of every type, packed, unpacked and packed again at the same
// instant, are byte for byte the same. (A board-history chunk is not: its
// student list is read by nobody, tst_controlactions shows how it comes apart.)
void TestPackaging::everyEnvelopeTypeRoundTrips_data()
{
    QTest::addColumn<ActionList>("actions");
    QTest::addColumn<int>("type");
    auto line = std::shared_ptr<TQDrawingActionLine>(someLine());
    auto text = std::make_shared<TQDrawingActionDrawText>();
    text->text = "黑板, [1]";
    QTest::newRow("0 drawing") << ActionList{line, std::make_shared<TQDrawingActionNone>(3), text} << 0;
    auto snapshot = std::make_shared<TQSessionStatus>();
    snapshot->userStatuses.push_back(
        new TQSessionStatus::TQUserStatus(7, true, false, true, false, 2, true, false, true, false, "小红"));
    QTest::newRow("1 status") << ActionList{snapshot, std::make_shared<TQStatusActionCameraVideo>()} << 1;
    auto privateMessage = std::make_shared<TQPrivateMessageAction>();
    // Set on the first record of the list, the receiver lands in the envelope's header, so this
    // row also shows that a value other than -1 survives.
    privateMessage->receiver = 31;
    privateMessage->mMessage->mMessageBody = "第3题, \"再想想\" [ok]";
    QTest::newRow("2 private") << ActionList{privateMessage} << 2;
    auto silence = std::make_shared<TQControlSilence>();
    silence->targetUserId = 5;
    silence->receiver = 5;
    auto roll = std::make_shared<TQControlRandomSelectIDsAndRolls>();
    roll->mCandidateIDs = {"11", "12"};
    QTest::newRow("3 control") << ActionList{silence, roll} << 3;
    std::shared_ptr<TQPublicMessageAction> chat(TQPublicMessageAction::publicMessageFromText("同学们好, [ok]", 100, "老师"));
    // A second message, with defaults apart from its body, makes the row cover the separator
    // between messages too.
    chat->mMessages.push_back(new TQInClassMessage);
    chat->mMessages.back()->mMessageBody = "second";
    QTest::newRow("5 public") << ActionList{chat} << 5;
    auto duration = std::make_shared<TQStudentDurationAction>();
    duration->studentID = "55";
    duration->duration = 600;
    QTest::newRow("7 duration") << ActionList{duration} << 7;
}

void TestPackaging::everyEnvelopeTypeRoundTrips()
{
    QFETCH(ActionList, actions);
    QFETCH(int, type);
    // Two services stamp their own envelopes here; with a running clock the times, and so the
    // bytes, could differ.
    TestClock clock(1700000000000);
    std::vector<TQAction *> list;
    for (const ActionPtr &action : actions)
        list.push_back(action.get());
    TQMessagePackagingService sender;
    const std::string packed = sender.packMessage(list);

    // The relay is a new service, so its first stamp equals the sender's first. Both then pack the
    // records and the partition in the same order, which keeps their stamps equal to the end.
    TQMessagePackagingService relay;
    std::unique_ptr<TQActionsFromNet> result(relay.unpackMessage(packed, nullptr, 1));
    QVERIFY(result);
    QCOMPARE(result->type, type);
    QVERIFY(!result->mActionArray.empty());
    // The factory gives rebuilt records the general receiver, and packing takes the receiver from
    // the first record. Without this line a private message for 31 would be packed again for -1.
    result->mActionArray.front()->receiver = result->mReceiptID;
    QCOMPARE(QString::fromStdString(relay.packMessage(result->mActionArray)), QString::fromStdString(packed));
    // The messages are freed after the last comparison that needs them. The cast gives null for
    // the other rows, which have no such messages.
    if (auto *chat = dynamic_cast<TQPublicMessageAction *>(actions.front().get()))
        chat->deleteMessages();

    // The partition envelope, likewise.
    TQBinaryPartition partition("user/image/100/1", "9f3c", 1, 2, 1, -1, 1);
    // The partition is written, packed, unpacked, written and packed again. Its index 1 of total 2
    // is the last valid one; an index of 2 would be refused on the way.
    const std::string partitionEnvelope = sender.packPartitionMessage(partition.toJson(), -1);
    result.reset(relay.unpackMessage(partitionEnvelope, nullptr, 1));
    QVERIFY(result && result->partition);
    // The receiver is passed in again from mReceiptID, as a partition is not a record that could
    // carry it.
    QCOMPARE(relay.packPartitionMessage(result->partition->toJson(), result->mReceiptID), partitionEnvelope);
}

QTEST_GUILESS_MAIN(TestPackaging)
#include "tst_packaging.moc"
