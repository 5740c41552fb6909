/*
 * Checks two ways of shortening text: to a number of characters as a reader counts them, and to a
 * number of UTF-16 units. Each table row gives a text, a limit and the expected start of the text.
 * Each test asks twice, through a static function and through a fresh TextCut object, so the two
 * must agree.
 */
#include "utils/TextCut.h"

#include <QtTest>

// Shown text is cut where a whole character ends: never between the two
// UTF-16 units of one code point, nor inside a letter with its accents or
// an emoji sequence.
class TestTextCut : public QObject
{
    Q_OBJECT

private slots:
    void firstChars_data();
    void firstChars();
    void withinUnits_data();
    void withinUnits();
};

namespace {

const QString kJi = QString::fromUtf8("\xf0\xa0\xae\xb7"); // 𠮷, two units
// Three emoji of two units each, held together by two zero-width joiners (U+200D): eight units
// that count as one character.
const QString kFamily = QString::fromUtf8("\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7");
const QString kAccented = QStringLiteral("e") + QChar(0x0301);

} // namespace

void TestTextCut::firstChars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("chars");
    QTest::addColumn<QString>("head");
    QTest::newRow("shorter") << QStringLiteral("小明") << 8 << QStringLiteral("小明");
    QTest::newRow("as long") << QStringLiteral("12345678") << 8 << QStringLiteral("12345678");
    QTest::newRow("longer") << QStringLiteral("123456789") << 8 << QStringLiteral("12345678");
    // Eleven units, six characters: nothing to cut.
    QTest::newRow("pairs, fewer characters than units") << QStringLiteral("王") + kJi.repeated(5) << 8
                                                        << QStringLiteral("王") + kJi.repeated(5);
    // Nine characters in 17 units. Eight characters take 15 units; a limit counted in units would
    // end inside the fourth pair.
    QTest::newRow("pairs at the cut") << QStringLiteral("王") + kJi.repeated(8) << 8
                                      << QStringLiteral("王") + kJi.repeated(7);
    QTest::newRow("accents stay on their letter") << kAccented.repeated(9) << 8 << kAccented.repeated(8);
    QTest::newRow("an emoji sequence is one character") << kFamily + QStringLiteral("ab") << 2 << kFamily + "a";
    QTest::newRow("none") << QStringLiteral("abc") << 0 << QString();
}

void TestTextCut::firstChars()
{
    QFETCH(QString, text);
    QFETCH(int, chars);
    QFETCH(QString, head);
    QCOMPARE(TextCut::firstChars(text, chars), head);
    TextCut cut;
    QCOMPARE(cut.head(text, chars), head);
}

void TestTextCut::withinUnits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("units");
    QTest::addColumn<QString>("fitted");
    QTest::newRow("within") << QStringLiteral("abc") << 3 << QStringLiteral("abc");
    QTest::newRow("cut") << QStringLiteral("abcd") << 3 << QStringLiteral("abc");
    // Four units in all; a limit of two falls between the halves of the pair, so the result is one
    // unit shorter than allowed.
    QTest::newRow("a pair at the limit is left out") << QStringLiteral("a") + kJi + "b" << 2 << QStringLiteral("a");
    QTest::newRow("a pair within the limit stays") << QStringLiteral("a") + kJi + "b" << 3 << QStringLiteral("a") + kJi;
    QTest::newRow("an accent at the limit takes its letter") << QStringLiteral("ab") + kAccented << 3
                                                             << QStringLiteral("ab");
    // The first six of nine units end after the second emoji, inside the sequence, so the whole
    // sequence goes.
    QTest::newRow("a sequence across the limit") << QStringLiteral("x") + kFamily << 6 << QStringLiteral("x");
    // Eight units cannot fit in four, so text that is not empty can yield an empty result.
    QTest::newRow("one character longer than the limit") << kFamily << 4 << QString();
}

void TestTextCut::withinUnits()
{
    QFETCH(QString, text);
    QFETCH(int, units);
    QFETCH(QString, fitted);
    QCOMPARE(TextCut::withinUnits(text, units), fitted);
    TextCut cut;
    QCOMPARE(cut.fit(text, units), fitted);
}

QTEST_GUILESS_MAIN(TestTextCut)
#include "tst_textcut.moc"
