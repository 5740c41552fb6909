/*
 * Checks the base records as they are before a subclass adds fields, then the helpers records
 * share: field checks, number parsing, joining, cloning, sequence numbers and the count of
 * seconds. Number parsing has no fixed expected values; each text is also converted by Qt at run
 * time and the two results must agree. The sequence tests work on one shared counter and set it
 * before they read it, so they do not depend on their order. Where the result depends on the time,
 * a TestClock supplies it.
 */
#include "ActionTestSupport.h"

#include "actions/TQActionFields.h"
#include "actions/TQActionHelpers.h"
#include "actions/TQControlAction.h"
#include "actions/TQDrawingAction.h"
#include "actions/TQStatusAction.h"
#include "actions/drawing/TQDrawingActionLine.h"

#include "TestClock.h"

#include <QtTest>

// The base classes of the action family and the small functions they share.
class TestActionBase : public QObject
{
    Q_OBJECT

private slots:
    void baseTexts();
    void kind_data();
    void kind();
    void findNonNumericField_data();
    void findNonNumericField();
    void numbersReadLikeQt_data();
    void numbersReadLikeQt();
    void everyCharacterAroundANumberReadsLikeQt();
    void joinWithUnderscore_data();
    void joinWithUnderscore();
    void cloneResetsRefresh();
    void sequenceWrapsPastZero();
    void sequenceSeededFromClock();
    void secondsSinceReference();
};

void TestActionBase::baseTexts()
{
    QCOMPARE(textOf(TQAction(5)), QStringLiteral("TQAction"));
    QCOMPARE(textOf(TQDrawingAction()), QStringLiteral("TQDrawingAction"));
    // The control and status bases write an empty text, while the two records above write their
    // class name.
    QCOMPARE(textOf(TQControlAction(101)), QString());
    QCOMPARE(textOf(TQStatusAction(109)), QString());

    const TQControlAction control(101);
    QCOMPARE(control.receiver, TQAction::GENERAL_AUDIENCE);
    QCOMPARE(control.targetUserId, 0);
    const TQDrawingAction drawing;
    QVERIFY(drawing.publish);
    QVERIFY(drawing.refresh);
    QCOMPARE(drawing.receivedAt, 0);
    // The base refuses a merge even when it is offered itself.
    QVERIFY(!drawing.mergeWith(&drawing));
}

// The rows 99 and 100 sit on either side of the border between kind 0 and kind 3. The row -1 shows
// that the range of kind 0 also ends below: a negative code is kind 3.
void TestActionBase::kind_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("kind");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("14") << 14 << 0;
    QTest::newRow("99") << 99 << 0;
    QTest::newRow("100") << 100 << 3;
    QTest::newRow("101") << 101 << 3;
    QTest::newRow("-1") << -1 << 3;
}

void TestActionBase::kind()
{
    QFETCH(int, code);
    QFETCH(int, kind);
    QCOMPARE(TQAction(code).kind(), kind);
}

// The result is the index of the first element that is no number, -1 if there is none, -2 if a
// bound lies outside the list and -3 if the bounds are reversed. The upper bound is inclusive: in
// the three-element sample, 0 to 2 reaches "x" and returns 2, while an upper bound of 3 is already
// outside.
void TestActionBase::findNonNumericField_data()
{
    QTest::addColumn<QStringList>("elements");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("result");
    const QStringList sample{"-1", "12", "x"};
    QTest::newRow("finds 2") << sample << 0 << 2 << 2;
    QTest::newRow("all numeric") << sample << 0 << 1 << -1;
    QTest::newRow("to past the end") << sample << 1 << 3 << -2;
    QTest::newRow("from past the end") << sample << 3 << 3 << -2;
    QTest::newRow("to before from") << sample << 2 << 1 << -3;
    QTest::newRow("negative from") << sample << -1 << 1 << -2;
    QTest::newRow("empty element") << QStringList{"1", ""} << 0 << 1 << 1;
    // One above the largest 32-bit value counts as non-numeric, so the answer is its index, 0.
    QTest::newRow("beyond 32 bits") << QStringList{"2147483648"} << 0 << 0 << 0;
    QTest::newRow("blanks and sign") << QStringList{" +7 ", "-2147483648"} << 0 << 1 << -1;
}

void TestActionBase::findNonNumericField()
{
    QFETCH(QStringList, elements);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, result);
    // The leading :: is needed: inside the class the plain name finds the test slot, which takes
    // no arguments.
    QCOMPARE(::findNonNumericField(elements, from, to), result);
    const std::string joined = elements.join(',').toStdString();
    // The same question goes to the class that splits the text itself, so both ways must agree on
    // errors too. The elements are joined by commas, so a sample element must not contain one.
    QCOMPARE(TQActionFields(joined).firstNonNumeric(from, to), result);
}

// Peers convert with Qt's base-10 conversion; ours must accept exactly the same texts.
void TestActionBase::numbersReadLikeQt_data()
{
    // The column holds bytes rather than a QString because some rows are not valid UTF-8 and must
    // reach the parser unchanged.
    QTest::addColumn<QByteArray>("text");
    // Some literals are split, as in "\x80" "42", because a hex escape takes in all hex digits
    // that follow it; written together, the 42 would become part of the escape.
    for (const char *text : {"0", "-0", "+5", " 12", "12 ", "\t7\r\n", "007", "2147483647", "-2147483648",
                             "2147483648", "-2147483649", "", " ", "+", "-", "+-5", "--5", "1e3", "0x10", "1 2",
                             "12a", "9223372036854775807", "-9223372036854775808", "9223372036854775808",
                             "\xd9\xa3", "99999999999999999999",
                             // Qt counts U+0085 (NEXT LINE) as white space: a fuzz finding
                             "0\n\xc2\x85", "\xe3\x80\x80" "42" "\xe2\x80\xaf", "\xe2\x88\x92" "17",
                             "\xe2\x88\x92" "2147483648", "\xe2\x88\x92", "\xc2", "5\xc2", "\xe2\x80" "5"})
        QTest::newRow(text) << QByteArray(text);
}

void TestActionBase::numbersReadLikeQt()
{
    QFETCH(QByteArray, text);
    const std::string_view view(text.constData(), size_t(text.size()));
    // The peers split the record as text, so the text's conversion is the
    // reference, not the byte array's (which knows only ASCII blanks).
    const QString unicode = QString::fromUtf8(text);
    bool ok32 = false;
    const int expected32 = unicode.toInt(&ok32, 10);
    // No row has the value -99, so a parser that reports success without storing a number fails
    // the comparison. After a refusal the value is not looked at.
    int value32 = -99;
    QCOMPARE(TQActionFields::parseInt32(view, &value32), ok32);
    if (ok32)
        QCOMPARE(value32, expected32);
    bool ok64 = false;
    const qint64 expected64 = unicode.toLongLong(&ok64, 10);
    qint64 value64 = -99;
    // The widths are judged apart: 2147483648 is refused as 32 bits and accepted as 64, and
    // 9223372036854775808 is refused by both.
    QCOMPARE(TQActionFields::parseInt64(view, &value64), ok64);
    if (ok64)
        QCOMPARE(value64, expected64);
}

// Every character of the Basic Multilingual Plane before, after and around
// a number, as valid UTF-8: the white space and signs Qt skips or reads are
// ours too, nothing more. (No character beyond it is white space or a sign.)
void TestActionBase::everyCharacterAroundANumberReadsLikeQt()
{
    int mismatches = 0;
    QString first;
    // The counter is wider than 16 bits, so it can pass 0xFFFF and end the loop.
    for (char32_t c = 1; c <= 0xFFFF; ++c) {
        // Surrogates are halves of a pair, not characters, and have no valid UTF-8 form alone.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString character = QString::fromUcs4(&c, 1);
        // Position matters: for "+" the texts are "+35", "35+" and "+35+", and a sign is good only
        // in front. A digit makes a longer number in each place, as 5 gives 535, 355 and 5355.
        for (const QString &text : {character + "35", "35" + character, character + "35" + character}) {
            const QByteArray utf8 = text.toUtf8();
            const std::string_view view(utf8.constData(), size_t(utf8.size()));
            bool qtOk = false;
            const int qtValue = text.toInt(&qtOk, 10);
            int value = 0;
            bool qtOk64 = false;
            const qint64 qtValue64 = text.toLongLong(&qtOk64, 10);
            qint64 value64 = 0;
            const bool ok = TQActionFields::parseInt32(view, &value);
            const bool ok64 = TQActionFields::parseInt64(view, &value64);
            if (ok != qtOk || (ok && value != qtValue) || ok64 != qtOk64 || (ok64 && value64 != qtValue64)) {
                // Mismatches are counted and only the first is described, so one failure message
                // shows both the extent and an example.
                if (mismatches++ == 0)
                    first = QString("U+%1 in \"%2\"").arg(uint(c), 4, 16, QChar('0')).arg(QString(utf8.toPercentEncoding()));
            }
        }
    }
    QVERIFY2(mismatches == 0, qPrintable(QString("%1 texts read apart from Qt, the first %2").arg(mismatches).arg(first)));
}

void TestActionBase::joinWithUnderscore_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("joined");
    QTest::newRow("two") << QStringList{"A", "C"} << "A_C";
    QTest::newRow("none") << QStringList{} << "";
    QTest::newRow("one") << QStringList{"65"} << "65";
    // Separators stand between parts even when these are empty, so two empty parts give one
    // underscore.
    QTest::newRow("empty parts") << QStringList{"", ""} << "_";
}

void TestActionBase::joinWithUnderscore()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, joined);
    std::vector<std::string> vector;
    for (const QString &part : parts)
        vector.push_back(part.toStdString());
    QCOMPARE(::joinWithUnderscore(vector), joined);
}

// Each number is different, so two swapped fields would show. Two fields are not carried over:
// refresh goes in as false and comes out true, and receiver goes in as 66 and comes out as the
// general audience.
void TestActionBase::cloneResetsRefresh()
{
    TQDrawingAction action(7);
    action.drawingIndex = 11;
    action.senderId = 22;
    action.materialId = 33;
    action.pageIndex = 44;
    action.publish = false;
    action.receivedAt = 55;
    action.refresh = false;
    action.receiver = 66;
    std::unique_ptr<TQDrawingAction> copy(action.clone());
    QCOMPARE(copy->type, 7);
    QCOMPARE(copy->drawingIndex, 11);
    QCOMPARE(copy->senderId, 22);
    QCOMPARE(copy->materialId, 33);
    QCOMPARE(copy->pageIndex, 44);
    QCOMPARE(copy->publish, false);
    QCOMPARE(copy->receivedAt, 55);
    QCOMPARE(copy->refresh, true);
    QCOMPARE(copy->receiver, TQAction::GENERAL_AUDIENCE);
}

// Both forms of the call advance one counter. With true, 999999999 is followed by 1, so 0 is
// skipped. With false the result is 1000000000 higher: the counter wraps to 1 and then 2, giving
// 1000000001 and 1000000002, and the next call with true continues with 3.
void TestActionBase::sequenceWrapsPastZero()
{
    setSequenceCounterForTest(999999998);
    QCOMPARE(nextSequenceNumber(true), 999999999);
    QCOMPARE(nextSequenceNumber(true), 1);
    setSequenceCounterForTest(999999999);
    QCOMPARE(nextSequenceNumber(false), 1000000001);
    QCOMPARE(nextSequenceNumber(false), 1000000002);
    QCOMPARE(nextSequenceNumber(true), 3);
}

void TestActionBase::sequenceSeededFromClock()
{
    TestClock clock(1700000123456);
    // A counter of 0 makes the next call start from the clock: the low digits of the milliseconds,
    // 123456, plus one. At 2000000000000 these digits are zero and the result is 1, so a seeded
    // number is not 0 either.
    setSequenceCounterForTest(0);
    QCOMPARE(nextSequenceNumber(true), 123457);
    clock.set(2000000000000);
    setSequenceCounterForTest(0);
    QCOMPARE(nextSequenceNumber(true), 1);
}

void TestActionBase::secondsSinceReference()
{
    // 2019-05-01 00:00 in Shanghai (the test's time zone) is 2019-04-30 16:00 UTC.
    TestClock clock(1556640000000LL + 90500);
    // The clock stands 90500 ms after the reference, and the half second is dropped, not rounded
    // up to 91.
    QCOMPARE(secondsSinceReferenceDate(), 90);
}

QTEST_GUILESS_MAIN(TestActionBase)
#include "tst_actionbase.moc"
