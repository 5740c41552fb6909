// The time a chat message is shown with: its send time (seconds since the
// protocol's reference date) when it carries one near its arrival, else the
// time it arrived.
#include "modules/live/bean/TQInClassMessage.h"
#include "utils/TimeUtils.h"

#include <QDateTime>
#include <QJsonObject>
#include <QtTest>

class TestInClassMessage : public QObject
{
    Q_OBJECT

private slots:
    void shownTime_data();
    void shownTime();
    void jsonKeys();
};

void TestInClassMessage::shownTime_data()
{
    // Seconds after the reference date: the message arrived at 10:00:00 of a
    // day in the 2020s, or not at all (0).
    QTest::addColumn<qint64>("sequence");
    QTest::addColumn<qint64>("arrivalSecs");
    QTest::addColumn<qint64>("shownSecs"); // -1: now

    const qint64 arrival = 1500 * 86400LL + 10 * 3600;
    QTest::newRow("sent a minute before it arrived") << arrival - 60 << arrival << arrival - 60;
    QTest::newRow("sent as it arrived") << arrival << arrival << arrival;
    QTest::newRow("a day off, still the sender's time") << arrival - 86400 << arrival << arrival - 86400;
    // A sender that writes a counter: shown as "00:00:01" before.
    QTest::newRow("a counter, no time") << qint64(1) << arrival << arrival;
    QTest::newRow("a clock two days ahead") << arrival + 2 * 86400 << arrival << arrival;
    QTest::newRow("no sequence number") << qint64(0) << arrival << arrival;
    QTest::newRow("a negative number") << qint64(-5) << arrival << arrival;
    QTest::newRow("no arrival time") << arrival - 60 << qint64(0) << arrival - 60;
    QTest::newRow("neither") << qint64(0) << qint64(0) << qint64(-1);
}

void TestInClassMessage::shownTime()
{
    QFETCH(qint64, sequence);
    QFETCH(qint64, arrivalSecs);
    QFETCH(qint64, shownSecs);

    TQInClassMessage message;
    message.mFromSeqNum = sequence;
    message.mReceivingTimeStamp = arrivalSecs > 0 ? referenceSecsToMillis(arrivalSecs) : 0;
    const qint64 shown = shownSecs >= 0 ? referenceSecsToMillis(shownSecs) : 0;
    QCOMPARE(message.shownTimeMillis(), shown);
    const QString format = QStringLiteral("hh:mm:ss");
    if (shown > 0) {
        QCOMPARE(message.toJson().value(QStringLiteral("messageTime")).toString(), formatTimeMillis(format, shown));
    } else {
        // Now: the second the call began or the one it ended in.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const QString time = message.toJson().value(QStringLiteral("messageTime")).toString();
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QVERIFY2(time == formatTimeMillis(format, before) || time == formatTimeMillis(format, after),
                 qPrintable(time));
    }
}

// Every value is text, for the assistant's message lists.
void TestInClassMessage::jsonKeys()
{
    TQInClassMessage message;
    message.mMessageBody = "老师好";
    message.mFromUserID = 20001;
    message.mFromSeqNum = 0;
    message.mAlreadyRead = false;
    message.mIndexStamp = 7;
    message.mReceivingTimeStamp = referenceSecsToMillis(1500 * 86400LL + 10 * 3600 + 5);
    message.mFromUserName = "小明";
    const QJsonObject json = message.toJson();
    QCOMPARE(json.size(), 8);
    for (const QJsonValue &value : json)
        QVERIFY(value.isString());
    QCOMPARE(json.value("userID").toString(), QStringLiteral("20001"));
    QCOMPARE(json.value("fromSeqNum").toString(), QStringLiteral("0"));
    QCOMPARE(json.value("userName").toString(), QStringLiteral("小明"));
    QCOMPARE(json.value("alreadyRead").toString(), QStringLiteral("0"));
    QCOMPARE(json.value("indexStamp").toString(), QStringLiteral("7"));
    QCOMPARE(json.value("receivingTimeStamp").toString(), QString::number(message.mReceivingTimeStamp));
    QCOMPARE(json.value("messageTime").toString(),
             formatTimeMillis(QStringLiteral("hh:mm:ss"), message.mReceivingTimeStamp));
    QCOMPARE(json.value("messageBody").toString(), QStringLiteral("老师好"));
    message.mAlreadyRead = true;
    QCOMPARE(message.toJson().value("alreadyRead").toString(), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestInClassMessage)
#include "tst_inclassmessage.moc"
