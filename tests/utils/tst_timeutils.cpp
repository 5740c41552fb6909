/*
 * Checks the time helpers against fixed instants, the real clock and a stepped clock, and also the
 * MD5 and date parsing helpers. A TestClock on the stack sets what the helpers take as now, and a
 * WallClockStep shifts it by an offset; both act until they leave scope. The expected numbers hold
 * for local time at UTC+8, so another time zone would fail the tests. Tests without a TestClock
 * run on the computer's own time.
 */
#include "TestClock.h"
#include "WallClockStep.h"
#include "utils/TimeUtils.h"

#include <QtTest>

#include <chrono>

// Runs with TZ=Asia/Shanghai (UTC+8, no daylight saving).
class TestTimeUtils : public QObject
{
    Q_OBJECT

private slots:
    void referenceDate();
    void instants_data();
    void instants();
    void nowMeansClock();
    void realClock();
    void wallClockStepsMonotonicDoesNot();
    void md5_data();
    void md5();
    void parsing_data();
    void parsing();
};

void TestTimeUtils::referenceDate()
{
    // 2019-05-01 00:00 at UTC+8, which is 16:00 UTC on the day before. Seconds and milliseconds
    // "since the reference" count from here.
    QCOMPARE(referenceDateMillis(), Q_INT64_C(1556640000000));
    QCOMPARE(loadedReferenceDateMillis(), Q_INT64_C(1556640000000));
    QCOMPARE(referenceSecsToMillis(0), Q_INT64_C(1556640000000));
    // Negative offsets are allowed: 86400 s before the reference is 2019-04-30 00:00 local time.
    QCOMPARE(referenceSecsToMillis(-86400), Q_INT64_C(1556553600000));
}

void TestTimeUtils::instants_data()
{
    QTest::addColumn<qint64>("millis");
    QTest::addColumn<QString>("local");
    QTest::addColumn<qint64>("sinceReference");

    QTest::newRow("reference midnight") << Q_INT64_C(1556640000000) << "2019-05-01 00:00:00.000" << Q_INT64_C(0);
    // Before the reference the distance is negative: -1000 ms, which becomes -1 s in instants().
    QTest::newRow("one second before") << Q_INT64_C(1556639999000) << "2019-04-30 23:59:59.000" << Q_INT64_C(-1000);
    QTest::newRow("2019-10-12 09:41:05.123") << Q_INT64_C(1570844465123) << "2019-10-12 09:41:05.123"
                                             << Q_INT64_C(14204465123);
    QTest::newRow("leap day 2024") << Q_INT64_C(1709136000000) << "2024-02-29 00:00:00.000" << Q_INT64_C(152496000000);
    QTest::newRow("end of 2026") << Q_INT64_C(1798732799999) << "2026-12-31 23:59:59.999" << Q_INT64_C(242092799999);
}

void TestTimeUtils::instants()
{
    QFETCH(qint64, millis);
    QFETCH(QString, local);
    QFETCH(qint64, sinceReference);

    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
    QCOMPARE(formatTimeMillis(format, millis), local);
    // A time in whole seconds cannot carry milliseconds, so the rows ending in .123 and .999 would
    // not match their local text here.
    if (millis % 1000 == 0)
        QCOMPARE(formatTimeSecs(format, qint32(millis / 1000)), local);

    // From here on the helpers read the row's instant as the current time.
    TestClock clock(millis);
    QCOMPARE(currentTimeMillis(), millis);
    QCOMPARE(currentTimeMicros(), millis * 1000);
    QCOMPARE(millisSinceReferenceDate(), sinceReference);
    QCOMPARE(secsSinceReferenceDate(), sinceReference / 1000); // truncated toward zero
    // The way to seconds and back loses the milliseconds: 14204465123 ms gives 14204465 s, and
    // adding the reference gives 1570844465000.
    QCOMPARE(referenceSecsToMillis(secsSinceReferenceDate()) / 1000 * 1000,
             Q_INT64_C(1556640000000) + sinceReference / 1000 * 1000);
    // Seconds since local midnight of the same day: at 09:41:05.123 that is 9 * 3600 + 41 * 60 + 5
    // = 34865.
    QCOMPARE(secsSinceDate(local.left(10)), qint32((millis - QDateTime::fromString(local.left(10), "yyyy-MM-dd").toMSecsSinceEpoch()) / 1000));
    // The first 19 characters leave out the ".zzz" part, which the format passed here does not
    // have.
    QCOMPARE(dateStringToSecs(local.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss")), qint32(millis / 1000));
}

void TestTimeUtils::nowMeansClock()
{
    TestClock clock(1570844465123);
    // Zero and negative times stand for the current time, so these helpers cannot format
    // 1970-01-01 00:00 UTC or earlier.
    for (qint64 now : {Q_INT64_C(0), Q_INT64_C(-5)}) {
        QCOMPARE(formatTimeMillis(QStringLiteral("yyyy-MM-dd hh:mm dddd"), now), QStringLiteral("2019-10-12 09:41 星期六"));
        QCOMPARE(formatTimeSecs(QStringLiteral("MMMM"), qint32(now)), QStringLiteral("十月"));
    }
    // Without a third argument the names of days and months came out in Chinese; a locale name
    // changes that.
    QCOMPARE(formatTimeMillis(QStringLiteral("dddd MMMM"), 0, QStringLiteral("en_US")), QStringLiteral("Saturday October"));
    clock.advance(1000);
    QCOMPARE(millisSinceReferenceDate(), Q_INT64_C(14204466123));
}

void TestTimeUtils::realClock()
{
    using namespace std::chrono;
    // Reading the system clock on both sides brackets the helper's value without allowing for a
    // tolerance.
    const qint64 before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const qint64 now = currentTimeMillis();
    const qint64 after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    QVERIFY(before <= now && now <= after);
    QVERIFY(qAbs(currentTimeMicros() / 1000 - now) < 1000);
    QVERIFY(millisSinceReferenceDate() > 0);
}

void TestTimeUtils::wallClockStepsMonotonicDoesNot()
{
    using namespace std::chrono;
    // Read straight from the system clock, which WallClockStep leaves alone, so it serves as the
    // unshifted time to compare with.
    const auto systemNow = [] { return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count(); };
    // It starts at the wall clock's time: log lines and stamps compare.
    QVERIFY(qAbs(monotonicMillis() - systemNow()) < 60000);
    const qint64 before = monotonicMillis();
    {
        // The teacher's computer puts its clock back a minute, then 3 s forward.
        WallClockStep step(-60000);
        // Taken before the helper's reading, so low - 60000 is the least it may return; the later
        // systemNow() - 60000 is the most.
        qint64 low = systemNow();
        qint64 now = currentTimeMillis();
        QVERIFY(now >= low - 60000 && now <= systemNow() - 60000);
        QVERIFY(currentDateTime().toMSecsSinceEpoch() <= systemNow() - 60000);
        // Steps add up: -60000 + 63000 leaves the clock 3000 ms ahead.
        step.step(63000);
        low = systemNow();
        now = currentTimeMillis();
        QVERIFY(now >= low + 3000 && now <= systemNow() + 3000);
        QVERIFY(qAbs(currentTimeMicros() / 1000 - now) < 1000);
        // A fixed test clock is stepped too; the clock that never steps
        // follows neither.
        TestClock fixed(1570844465123);
        // The fixed time plus the 3000 ms still in force: 1570844465123 + 3000.
        QCOMPARE(currentTimeMillis(), Q_INT64_C(1570844468123));
        QCOMPARE(currentDateTime().toMSecsSinceEpoch(), Q_INT64_C(1570844468123));
        const qint64 during = monotonicMillis();
        // Following the fixed clock would throw this reading back to 2019 and fail the first half.
        QVERIFY(during >= before && during - before < 60000);
    }
    // Both objects are gone, so the helper is back on the system's time.
    QVERIFY(qAbs(currentTimeMillis() - systemNow()) < 1000);
    QVERIFY(monotonicMillis() >= before);
}

void TestTimeUtils::md5_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << QByteArray() << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("abc") << QByteArray("abc") << "900150983cd24fb0d6963f7d28e17f72";
    // The digest is taken over the character's three UTF-8 bytes.
    QTest::newRow("chinese") << QString("中").toUtf8() << "aed1dfbc31703955e64806b799b67645";
}

void TestTimeUtils::md5()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, digest);
    QCOMPARE(md5Hex(data), digest);
    QCOMPARE(md5Hex(data), md5Hex(data).toLower());
}

void TestTimeUtils::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<qint32>("secs");
    QTest::newRow("date") << "2019-05-01" << "yyyy-MM-dd" << qint32(1556640000);
    // Text that does not fit the format gives 0, as empty text does; no error is reported
    // otherwise.
    QTest::newRow("not a date") << "yesterday" << "yyyy-MM-dd" << qint32(0);
    QTest::newRow("empty") << "" << "yyyy-MM-dd" << qint32(0);
}

void TestTimeUtils::parsing()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(qint32, secs);
    QCOMPARE(dateStringToSecs(text, format), secs);
    // Such text must give 0 here too, not the seconds from 1970 to now. The valid date is left out
    // because its result grows with the real clock.
    if (secs == 0)
        QCOMPARE(secsSinceDate(text), qint32(0));
}

QTEST_GUILESS_MAIN(TestTimeUtils)
#include "tst_timeutils.moc"
