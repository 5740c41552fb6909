/*
 * Tests the static helpers of CDataHelper: turning JSON values into numbers and text, comparing
 * versions, checking phone numbers and codes, reading digits out of text, testing for a folder and
 * keeping a device id. Most tests are pairs, where a _data method fills a table and the method of
 * the same name runs once for each row. Two tests lean on state outside the call:
 * versionComparisonLogs reads the log file text, and deviceIdIsMadeOnceAndKept changes the id kept
 * in KV, so its steps depend on their order.
 */
#include "TestLogCapture.h"
#include "utils/CDataHelper.h"
#include "utils/storage/KV.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

class TestDataHelper : public QObject
{
    Q_OBJECT

private slots:
    void coercions_data();
    void coercions();
    void stdStringIsUtf8();
    void versionComparison_data();
    void versionComparison();
    void versionComparisonLogs();
    void checkPhone_data();
    void checkPhone();
    void checkVerifyCode();
    void intFromString_data();
    void intFromString();
    void allDigits_data();
    void allDigits();
    void dirExists();
    void deviceIdIsMadeOnceAndKept();
};

void TestDataHelper::coercions_data()
{
    // Each row gives one JSON value and what the five conversions must make of it. asInt and
    // asLong are both 32 bits wide but have columns of their own, because they differ on numbers
    // with a fraction.
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<qint32>("asLong");
    QTest::addColumn<qint64>("asLongLong");
    QTest::addColumn<double>("asDouble");
    QTest::addColumn<QString>("asString");

    // 2^31 is one more than the largest 32-bit int, and 2^53 is the end of the range in which a
    // double holds each whole number exactly.
    const double two31 = 2147483648.0;
    const double two53 = 9007199254740992.0;

    QTest::newRow("true") << QJsonValue(true) << 1 << 1 << qint64(1) << 1.0 << "1";
    QTest::newRow("false") << QJsonValue(false) << 0 << 0 << qint64(0) << 0.0 << "0";
    QTest::newRow("null") << QJsonValue() << 0 << 0 << qint64(0) << 0.0 << "";
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 0 << 0 << qint64(0) << 0.0 << "";

    QTest::newRow("text 42") << QJsonValue("42") << 42 << 42 << qint64(42) << 42.0 << "42";
    // Blanks around the number are skipped when it is read as a number, but the text form keeps
    // them.
    QTest::newRow("text blanks and sign") << QJsonValue(" -7 ") << -7 << -7 << qint64(-7) << -7.0 << " -7 ";
    QTest::newRow("text plus") << QJsonValue("+5") << 5 << 5 << qint64(5) << 5.0 << "+5";
    QTest::newRow("text 4x") << QJsonValue("4x") << 0 << 0 << qint64(0) << 0.0 << "4x";
    // Text with a fraction or an exponent is no whole number, so the integer conversions give 0
    // and do not cut it to 2; the double conversion does read it.
    QTest::newRow("text fraction") << QJsonValue("2.5") << 0 << 0 << qint64(0) << 2.5 << "2.5";
    QTest::newRow("text exponent") << QJsonValue("1e3") << 0 << 0 << qint64(0) << 1000.0 << "1e3";
    // Out of range means 0, not a wrapped or clamped value: 2^31 fails for the 32-bit types and
    // still fits in qint64.
    QTest::newRow("text 2^31") << QJsonValue("2147483648") << 0 << 0 << qint64(2147483648LL) << two31 << "2147483648";
    // This is 2^63, one more than the largest qint64, so just the double and the text keep it.
    QTest::newRow("text beyond 64 bit") << QJsonValue("9223372036854775808") << 0 << 0 << qint64(0)
                                        << 9223372036854775808.0 << "9223372036854775808";
    QTest::newRow("text empty") << QJsonValue("") << 0 << 0 << qint64(0) << 0.0 << "";
    QTest::newRow("text nan") << QJsonValue("nan") << 0 << 0 << qint64(0) << 0.0 << "nan";
    QTest::newRow("text chinese") << QJsonValue("王's") << 0 << 0 << qint64(0) << 0.0 << "王's";

    QTest::newRow("number 42.0") << QJsonValue(42.0) << 42 << 42 << qint64(42) << 42.0 << "42";
    // For a JSON number with a fraction, asInt is 0, while asLong and asLongLong cut towards zero:
    // 2.5 gives 2 and -2.5 gives -2, not -3.
    QTest::newRow("number 2.5") << QJsonValue(2.5) << 0 << 2 << qint64(2) << 2.5 << "2.5";
    QTest::newRow("number -2.5") << QJsonValue(-2.5) << 0 << -2 << qint64(-2) << -2.5 << "-2.5";
    QTest::newRow("number 0.25") << QJsonValue(0.25) << 0 << 0 << qint64(0) << 0.25 << "0.25";
    // The sign of a negative zero must not show in the text.
    QTest::newRow("number -0") << QJsonValue(-0.0) << 0 << 0 << qint64(0) << -0.0 << "0";
    QTest::newRow("number 2^31") << QJsonValue(two31) << 0 << 0 << qint64(2147483648LL) << two31 << "2147483648";
    // The 32-bit range reaches one further below zero than above, so -2^31 is kept where 2^31 in
    // the row before gives 0.
    QTest::newRow("number -2^31") << QJsonValue(-two31) << int(INT_MIN) << qint32(INT_MIN) << qint64(INT_MIN)
                                  << -two31 << "-2147483648";
    // Ids and times read as text stay exact up to 2^53.
    QTest::newRow("user id") << QJsonValue(12345678) << 12345678 << 12345678 << qint64(12345678) << 12345678.0
                             << "12345678";
    QTest::newRow("seven digits") << QJsonValue(1234567) << 1234567 << 1234567 << qint64(1234567) << 1234567.0
                                  << "1234567";
    QTest::newRow("millisecond time") << QJsonValue(1609459200123.0) << 0 << 0 << qint64(1609459200123LL)
                                      << 1609459200123.0 << "1609459200123";
    QTest::newRow("2^53") << QJsonValue(two53) << 0 << 0 << qint64(9007199254740992LL) << two53
                          << "9007199254740992";
    QTest::newRow("-2^53") << QJsonValue(-two53) << 0 << 0 << qint64(-9007199254740992LL) << -two53
                           << "-9007199254740992";
    // Past 2^53 the text form changes to six significant digits, although qint64 still holds the
    // number exactly.
    QTest::newRow("beyond 2^53") << QJsonValue(two53 + 2) << 0 << 0 << qint64(9007199254740994LL) << two53 + 2
                                 << "9.0072e+15";
    QTest::newRow("1e20") << QJsonValue(1e20) << 0 << 0 << qint64(0) << 1e20 << "1e+20";
    // Numbers with a fraction are written with six significant digits, so 123456.75 is rounded to
    // 123457; with seven digits before the point, as in the next row, the exponent form takes
    // over.
    QTest::newRow("six significant") << QJsonValue(123456.75) << 0 << 123456 << qint64(123456) << 123456.75
                                     << "123457";
    QTest::newRow("fraction above 1e6") << QJsonValue(1234567.5) << 0 << 1234567 << qint64(1234567) << 1234567.5
                                        << "1.23457e+06";
    QTest::newRow("1e-4") << QJsonValue(0.0001) << 0 << 0 << qint64(0) << 0.0001 << "0.0001";
    // Small numbers change to the exponent form between 1e-4 and 1e-5, as with printf's %g.
    QTest::newRow("1e-5") << QJsonValue(0.00001) << 0 << 0 << qint64(0) << 0.00001 << "1e-05";

    // Objects and arrays count as 0 in the numeric conversions, and their text is compact JSON
    // without blanks between the parts.
    QTest::newRow("object") << QJsonValue(QJsonObject{{"a", 1}, {"b", "x y"}}) << 0 << 0 << qint64(0) << 0.0
                            << "{\"a\":1,\"b\":\"x y\"}";
    QTest::newRow("array") << QJsonValue(QJsonArray{1, "二", true}) << 0 << 0 << qint64(0) << 0.0
                           << "[1,\"二\",true]";
    QTest::newRow("empty object") << QJsonValue(QJsonObject()) << 0 << 0 << qint64(0) << 0.0 << "{}";
}

void TestDataHelper::coercions()
{
    QFETCH(QJsonValue, value);
    QFETCH(int, asInt);
    QFETCH(qint32, asLong);
    QFETCH(qint64, asLongLong);
    QFETCH(double, asDouble);
    QFETCH(QString, asString);

    QCOMPARE(CDataHelper::jsonValueToInt(value), asInt);
    QCOMPARE(CDataHelper::jsonValueToLong(value), asLong);
    QCOMPARE(CDataHelper::jsonValueToLongLong(value), asLongLong);
    QCOMPARE(CDataHelper::jsonValueToDouble(value), asDouble);
    QCOMPARE(CDataHelper::jsonValueToString(value), asString);

    // The same member read out of a parsed object gives the same results.
    const QJsonObject holder{{"v", value}};
    // An undefined value stands for an absent key and cannot be stored as a member, so that row is
    // left out here.
    if (!value.isUndefined())
        QCOMPARE(CDataHelper::jsonValueToString(holder.value("v")), asString);
}

void TestDataHelper::stdStringIsUtf8()
{
    // The expected bytes are the UTF-8 form of the two characters, three bytes for each.
    QCOMPARE(CDataHelper::jsonValueToStdString(QJsonValue("课件")), std::string("\xe8\xaf\xbe\xe4\xbb\xb6"));
    QCOMPARE(CDataHelper::jsonValueToStdString(QJsonObject().value("missing")), std::string());
}

void TestDataHelper::versionComparison_data()
{
    QTest::addColumn<QString>("version1");
    QTest::addColumn<QString>("version2");
    QTest::addColumn<bool>("bigger");
    // "bigger" is true when version2 is newer than version1. Parts are compared as numbers, so 10
    // beats 9 here, where comparing text would put "10" before "9".
    QTest::newRow("numbers not texts") << "5.10.0" << "5.9.9" << false;
    QTest::newRow("newer minor") << "5.9.9" << "5.10.0" << true;
    QTest::newRow("equal") << "1.2" << "1.2" << false;
    QTest::newRow("shorter but newer") << "1.2.1" << "1.3" << true;
    // Comparing ends with the shorter version: after 1 and 2 match, the remaining 3.4 is not
    // looked at and the versions count as equal.
    QTest::newRow("extra parts ignored") << "1.2" << "1.2.3.4" << false;
    QTest::newRow("fewer parts") << "1.2.3" << "1.2" << false;
    QTest::newRow("older major") << "10.0" << "9.99" << false;
    // An empty part counts as 0, so the middle parts tie and 2 against 3 decides. The two rows
    // below follow the same rule: "a" and an empty version are read as 0, which is less than 1.
    QTest::newRow("empty middle part") << "1..2" << "1.0.3" << true;
    QTest::newRow("non-number part") << "1.a" << "1.1" << true;
    QTest::newRow("empty first") << "" << "1" << true;
}

void TestDataHelper::versionComparison()
{
    QFETCH(QString, version1);
    QFETCH(QString, version2);
    QFETCH(bool, bigger);
    QCOMPARE(CDataHelper::isVersion2Bigger(version1, version2), bigger);
}

void TestDataHelper::versionComparisonLogs()
{
    // The result is dropped on purpose, since the log line is what is tested; the 1 after the
    // arrow in it is the answer true.
    CDataHelper::isVersion2Bigger("5.9.9", "5.10.0");
    QVERIFY(TestLogCapture::currentLogFileText().contains(
        "CDataHelper::isVersion2Bigger [DEBUG] compare 5.9.9,5.10.0=>1\r\n"));
}

void TestDataHelper::checkPhone_data()
{
    QTest::addColumn<QString>("phone");
    // The code is 0 for a valid number and otherwise names the first thing found wrong: 11 empty,
    // 12 too long, 13 too short, 14 a character that is no digit.
    QTest::addColumn<int>("code");
    QTest::newRow("empty") << "" << 11;
    QTest::newRow("ten digits") << "1380013800" << 13;
    QTest::newRow("twelve digits") << "138001380001" << 12;
    // Eleven characters long, so the length passes and the last character is what fails.
    QTest::newRow("letter") << "1380013800a" << 14;
    // These are eleven digits to Unicode, and QChar::isDigit would accept them; the phone check
    // takes ASCII digits alone.
    QTest::newRow("full-width digits") << "１３８００１３８０００" << 14;
    QTest::newRow("valid") << "13800138000" << 0;
}

void TestDataHelper::checkPhone()
{
    QFETCH(QString, phone);
    QFETCH(int, code);
    QCOMPARE(CDataHelper::checkPhone(phone), code);
}

void TestDataHelper::checkVerifyCode()
{
    QCOMPARE(CDataHelper::checkVerifyCode(""), 21);
    QCOMPARE(CDataHelper::checkVerifyCode("1234"), 0);
}

void TestDataHelper::intFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("empty") << "" << 0;
    // Characters before the digits are skipped and reading ends after them, so "id12x" below gives
    // 12. A minus sign is skipped like a letter, which makes "-5" a positive 5.
    QTest::newRow("x5") << "x5" << 5;
    QTest::newRow("id12x") << "id12x" << 12;
    QTest::newRow("sign not part") << "-5" << 5;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("no digit") << "abc" << 0;
    QTest::newRow("int max") << "2147483647" << 2147483647;
    // A number too big for int gives 0, the same as text without a digit, so the caller cannot
    // tell the two apart.
    QTest::newRow("beyond int") << "99999999999" << 0;
}

void TestDataHelper::intFromString()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(CDataHelper::getIntFromString(text.toStdString()), number);
}

void TestDataHelper::allDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("digits");
    // Empty text has no wrong character in it, yet it must not count as all digits.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("digits") << "0123456789" << true;
    QTest::newRow("letter") << "12a" << false;
    QTest::newRow("sign") << "-1" << false;
    QTest::newRow("blank") << "1 2" << false;
}

void TestDataHelper::allDigits()
{
    QFETCH(QString, text);
    QFETCH(bool, digits);
    QCOMPARE(CDataHelper::isAllDigits(text.toStdString()), digits);
}

void TestDataHelper::dirExists()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(CDataHelper::isDirExists(dir.path()));
    // Opening it for writing creates the file, so the path exists and the check below fails just
    // because it is no folder. The temporary folder removes it at the end.
    QFile file(dir.filePath("f"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(!CDataHelper::isDirExists(file.fileName()));
    QVERIFY(!CDataHelper::isDirExists(dir.filePath("missing")));
    QVERIFY(!CDataHelper::isDirExists(""));
}

void TestDataHelper::deviceIdIsMadeOnceAndKept()
{
    QCOMPARE(CDataHelper::deviceIdKey(), std::string("key_deviece_id"));
    // Drops an id kept by an earlier run, so that the next call has to make a new one.
    QVERIFY(KV::remove(CDataHelper::deviceIdKey()));

    const QString first = CDataHelper::getDeviceId();
    QVERIFY(!first.isEmpty());
    QVERIFY(!first.contains(':') && !first.contains('-') && !first.contains('_'));
    QCOMPARE(KV::get(CDataHelper::deviceIdKey()), first);
    QCOMPARE(CDataHelper::getDeviceId(), first);

    // Once stored, the stored id is the id: the interfaces are not asked again.
    QVERIFY(KV::set(CDataHelper::deviceIdKey(), "stored-id"));
    QCOMPARE(CDataHelper::getDeviceId(), QStringLiteral("stored-id"));
}

QTEST_GUILESS_MAIN(TestDataHelper)
#include "tst_datahelper.moc"
