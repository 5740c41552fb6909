/*
 * Runs the text cutting and student name code over tables of inputs and expected results. Each
 * test has a _data function that fills the rows, and its body fetches one row and compares. For
 * cutting, a row goes through both a static function and a method of an instance, so the two forms
 * must agree. One measure counts whole characters, the other counts UTF-16 units but still ends on
 * a whole character; a name is cut by characters, with its number left out of the count. The last
 * table settles which names read as if they already carried a number in brackets.
 */
#include "utils/text/TextCut.h"

#include "utils/text/StudentName.h"

#include <QtTest>

// Shown text is cut where a whole character ends: never between the two
// UTF-16 units of one code point, nor inside a letter with its accents or
// an emoji sequence. A student's name is cut before his number, which stays
// whole.
class TestTextCut : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot with the _data suffix before the slot it belongs to, then runs the
    // test once per row. The pairing is by name, so renaming one of the two means renaming the
    // other.
    void firstChars_data();
    void firstChars();
    void withinUnits_data();
    void withinUnits();
    void studentNameHead_data();
    void studentNameHead();
    void imitatedNumbers_data();
    void imitatedNumbers();
};

namespace {

// The four bytes are one code point above U+FFFF, which a QString stores as a surrogate pair:
// size() is 2, yet it is one character.
const QString kJi = QString::fromUtf8("\xf0\xa0\xae\xb7"); // 𠮷, two units
// Three emoji of two units each, tied by two zero-width joiners of one unit: 2 + 1 + 2 + 1 + 2 = 8
// units that count as one character.
const QString kFamily = QString::fromUtf8("\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7");
// A plain "e" followed by a combining acute accent: two code points and two units, but one
// character.
const QString kAccented = QStringLiteral("e") + QChar(0x0301);

} // namespace

void TestTextCut::firstChars_data()
{
    // The limit and the result are counted in whole characters, so a head may hold more UTF-16
    // units than "chars" says.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("chars");
    QTest::addColumn<QString>("head");
    QTest::newRow("shorter") << QStringLiteral("小明") << 8 << QStringLiteral("小明");
    QTest::newRow("as long") << QStringLiteral("12345678") << 8 << QStringLiteral("12345678");
    QTest::newRow("longer") << QStringLiteral("123456789") << 8 << QStringLiteral("12345678");
    // Eleven units, six characters: nothing to cut.
    QTest::newRow("pairs, fewer characters than units") << QStringLiteral("王") + kJi.repeated(5) << 8
                                                        << QStringLiteral("王") + kJi.repeated(5);
    // Nine characters in 17 units. The eighth ends after 1 + 7 * 2 = 15 units; a cut after 8 units
    // would instead split the fourth pair.
    QTest::newRow("pairs at the cut") << QStringLiteral("王") + kJi.repeated(8) << 8
                                      << QStringLiteral("王") + kJi.repeated(7);
    // Nine letters of two units each: eight of them are 16 units, and the cut falls after an
    // accent, not before it.
    QTest::newRow("accents stay on their letter") << kAccented.repeated(9) << 8 << kAccented.repeated(8);
    // The family is the first character and "a" the second, so the head is 8 + 1 = 9 units long
    // and just "b" goes.
    QTest::newRow("an emoji sequence is one character") << kFamily + QStringLiteral("ab") << 2 << kFamily + "a";
    // A limit of zero gives an empty text rather than the whole one.
    QTest::newRow("none") << QStringLiteral("abc") << 0 << QString();
}

void TestTextCut::firstChars()
{
    QFETCH(QString, text);
    QFETCH(int, chars);
    QFETCH(QString, head);
    // The static function and the instance's method share the same rows, so a change to one that
    // the other does not follow fails here.
    QCOMPARE(TextCut::firstChars(text, chars), head);
    TextCut cut;
    QCOMPARE(cut.head(text, chars), head);
}

void TestTextCut::withinUnits_data()
{
    // Here the limit is in UTF-16 units and is an upper bound: when it falls inside a character,
    // the result is shorter than the limit.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("units");
    QTest::addColumn<QString>("fitted");
    QTest::newRow("within") << QStringLiteral("abc") << 3 << QStringLiteral("abc");
    QTest::newRow("cut") << QStringLiteral("abcd") << 3 << QStringLiteral("abc");
    // The pair takes up units 2 and 3, so a limit of 2 falls between its halves and the whole pair
    // goes.
    QTest::newRow("a pair at the limit is left out") << QStringLiteral("a") + kJi + "b" << 2 << QStringLiteral("a");
    QTest::newRow("a pair within the limit stays") << QStringLiteral("a") + kJi + "b" << 3 << QStringLiteral("a") + kJi;
    // The first three units are "abe", which would show the letter without its accent. The letter
    // and its accent end at unit 4, so both go.
    QTest::newRow("an accent at the limit takes its letter") << QStringLiteral("ab") + kAccented << 3
                                                             << QStringLiteral("ab");
    // The sequence runs from unit 2 to unit 9. A limit of 6 falls just after a joiner, where whole
    // code points end but the character does not.
    QTest::newRow("a sequence across the limit") << QStringLiteral("x") + kFamily << 6 << QStringLiteral("x");
    // The first character alone needs 8 units and 4 are allowed, so nothing fits. Callers must be
    // ready for an empty result from a text that is not empty.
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

void TestTextCut::studentNameHead_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint64>("userId");
    QTest::addColumn<QString>("head"); // of 8 characters
    // Seven letters of one unit each. Written twice they make a name of 14 characters, long enough
    // to be cut at 8.
    const QString arabic = QString::fromUtf8("\xd8\xb9\xd8\xa8\xd8\xaf\xd8\xa7\xd9\x84\xd9\x84\xd9\x87");
    // The first strong isolate and the pop that closes it: invisible marks that keep the name's
    // direction from reordering the number behind it.
    const QChar isolate(0x2068);
    const QChar pop(0x2069);
    // The whole text has 11 characters, but the name has 4. The limit of 8 applies to the name, so
    // nothing is cut.
    QTest::newRow("short, with his number") << QStringLiteral("Anna（20001）") << qint64(20001)
                                            << QStringLiteral("Anna（20001）");
    // The name's 16 characters become the first 8, "Anna Mar". The dots and the number are added
    // on top of the limit.
    QTest::newRow("long: the name is cut, the number stays")
        << QStringLiteral("Anna Maria Lopez（20001）") << qint64(20001) << QStringLiteral("Anna Mar...（20001）");
    QTest::newRow("without a number") << QStringLiteral("Anna Maria Lopez") << qint64(20001)
                                      << QStringLiteral("Anna Mar...");
    // Another's number is only text of the name.
    QTest::newRow("a number not his") << QStringLiteral("Anna Maria（999）") << qint64(20001)
                                      << QStringLiteral("Anna Mar...");
    // The name has nine characters in 17 units; eight of them stay, which leaves out just the last
    // pair.
    QTest::newRow("a pair of units at the cut") << QStringLiteral("王") + kJi.repeated(8) + QStringLiteral("（3）")
                                                << qint64(3) << QStringLiteral("王") + kJi.repeated(7) + QStringLiteral("...（3）");
    // Neither isolate mark counts as a character: 7 + 1 letters remain. The dots go before the
    // closing mark, so they follow the name's direction and the isolate stays balanced.
    QTest::newRow("a right-to-left name stays set apart")
        << isolate + arabic + arabic + pop + QStringLiteral("（7）") << qint64(7)
        << isolate + arabic + arabic.left(1) + QStringLiteral("...") + pop + QStringLiteral("（7）");
}

void TestTextCut::studentNameHead()
{
    QFETCH(QString, shown);
    QFETCH(qint64, userId);
    QFETCH(QString, head);
    // The static form takes the number as an integer, the method as its digits. Both get the same
    // limit of 8 and the same text to mark the cut.
    QCOMPARE(StudentName::head(shown, userId, 8, QStringLiteral("...")), head);
    StudentName names;
    QCOMPARE(names.cut(shown, QString::number(userId), 8, QStringLiteral("...")), head);
}

void TestTextCut::imitatedNumbers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("imitates");
    // True rows are names in which a reader could see a number in brackets, however it is spelled;
    // false rows keep ordinary names from being caught.
    QTest::newRow("the number's own form") << QStringLiteral("Anna（501）") << true;
    QTest::newRow("plain brackets") << QStringLiteral("Anna(501)") << true;
    QTest::newRow("full-width digits") << QStringLiteral("Anna（５０１）") << true;
    // Blanks between the brackets and the digits, or after the closing bracket, do not hide the
    // number.
    QTest::newRow("blanks inside") << QStringLiteral("Anna ( 501 ) ") << true;
    // A small "l" passes for 1 and a capital "O" for 0, so the content is compared by how it
    // looks, not just by digit value.
    QTest::newRow("letters drawn as digits") << QStringLiteral("Anna(lO1)") << true;
    // One code point that already contains the digit and both brackets, so a search for separate
    // bracket characters would miss it.
    QTest::newRow("a parenthesised digit") << QStringLiteral("Anna⑴") << true;
    QTest::newRow("a number alone") << QStringLiteral("（7）") << true;
    // The number stands inside the isolate, so the last unit of the name is the closing mark and
    // not the bracket.
    QTest::newRow("set apart for right-to-left letters") << QChar(0x2068) + QStringLiteral("שרה（1）") + QChar(0x2069)
                                                         << true;
    // Whatever follows it, a number reads as one.
    QTest::newRow("a stop after it") << QStringLiteral("Anna（1）.") << true;
    // The combining dot joins the closing bracket into one character of two units, which must
    // still be taken for a bracket.
    QTest::newRow("a mark under its bracket") << QStringLiteral("Anna（1）") + QChar(0x0323) << true;
    QTest::newRow("a modifier line after it") << QStringLiteral("Anna（1）") + QChar(0x02CC) << true;
    QTest::newRow("a half-width comma after it") << QStringLiteral("Anna（1）") + QChar(0xFF64) << true;
    QTest::newRow("a number before a letter") << QStringLiteral("Anna（501）x") << true;
    QTest::newRow("a number before the name") << QStringLiteral("(501) Anna") << true;
    // A combining mark sits between the digit and the closing bracket, and must not count as
    // foreign content.
    QTest::newRow("a mark on a digit") << QStringLiteral("Anna（1") + QChar(0x0358) + QStringLiteral("）") << true;
    // Digits by their value: a Devanagari zero's look-alike key is "o".
    QTest::newRow("a Devanagari digit") << QStringLiteral("Anna（5") + QChar(0x0966) + QStringLiteral("1）") << true;
    // These are the digits 5 and 1 in another script, between plain brackets: the kind of digit
    // and the kind of bracket are independent.
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("Anna(") + QChar(0x0665) + QChar(0x0661) + ")" << true;
    // Every bracket drawn as one: opening and closing punctuation, whatever
    // its shape or form, the quotation marks that open and close, either
    // way, what is drawn as a paired bracket, the pieces of tall brackets
    // and corners, and the ornate parentheses either way.
    const struct
    {
        const char *name;
        // Code points rather than QChar, so that one field type could also hold a bracket outside
        // the 16-bit range.
        uint open;
        uint close;
    } brackets[] = {
        {"flattened parenthesis ornaments", 0x276A, 0x276B},
        {"flattened parentheses", 0x27EE, 0x27EF},
        {"white parentheses", 0x2985, 0x2986},
        {"double parentheses", 0x2E28, 0x2E29},
        {"square brackets", '[', ']'},
        {"lenticular brackets", 0x3010, 0x3011},
        {"corner brackets", 0x300C, 0x300D},
        {"ornate parentheses", 0xFD3E, 0xFD3F},
        {"ornate parentheses the other way", 0xFD3F, 0xFD3E},
        {"parenthesis upper hooks", 0x239B, 0x239E},
        {"parenthesis lower hooks", 0x239D, 0x23A0},
        {"an upper and a lower hook", 0x239B, 0x23A0},
        {"square bracket corners", 0x23A1, 0x23A6},
        {"curly bracket middle pieces", 0x23A8, 0x23AC},
        {"curly bracket sections", 0x23B0, 0x23B1},
        {"top and bottom parentheses", 0x23DC, 0x23DD},
        {"corners", 0x231C, 0x231F},
        {"half brackets", 0x2E22, 0x2E25},
        {"vertical parentheses", 0xFE35, 0xFE36},
        {"vertical square brackets", 0xFE47, 0xFE48},
        {"small parentheses", 0xFE59, 0xFE5A},
        {"full-width white parentheses", 0xFF5F, 0xFF60},
        {"half-width corner brackets", 0xFF62, 0xFF63},
        {"medium parenthesis ornaments", 0x2768, 0x2769},
        {"less-than and greater-than signs", '<', '>'},
        {"subset and superset signs", 0x2282, 0x2283},
        {"guillemets", 0xAB, 0xBB},
        {"guillemets the other way", 0xBB, 0xAB},
        {"single guillemets", 0x2039, 0x203A},
        {"substitution brackets", 0x2E02, 0x2E03},
    };
    // Each pair makes two rows: with digits inside it imitates a number, with words inside it does
    // not. The bracket alone is therefore not enough.
    for (const auto &pair : brackets) {
        const QString open = QString::fromUcs4(&pair.open, 1);
        const QString close = QString::fromUcs4(&pair.close, 1);
        QTest::addRow("%s", pair.name) << QStringLiteral("Anna") + open + QStringLiteral("501") + close << true;
        QTest::addRow("words in %s", pair.name) << QStringLiteral("小明") + open + QStringLiteral("三班") + close
                                                << false;
    }
    // The mark U+1ABE draws both parentheses around the character before it, so the 5 looks
    // bracketed though no bracket character is there.
    QTest::newRow("parentheses drawn around a digit") << QStringLiteral("Anna 5") + QChar(0x1ABE) << true;
    // The same mark around a letter is no number.
    QTest::newRow("parentheses drawn around a letter") << QStringLiteral("Anna a") + QChar(0x1ABE) << false;
    QTest::newRow("words in brackets") << QStringLiteral("小明（三班）") << false;
    // "<" is an opening bracket in the table above, but nothing closes it here, so the digits
    // after it are plain text.
    QTest::newRow("a heart and a number") << QStringLiteral("Anna <3 2") << false;
    QTest::newRow("an apostrophe and a comma") << QStringLiteral("O'Neil 1,2") << false;
    // An "x" does not pass for a digit, unlike the "l" and "O" above, and one such letter makes
    // the content something other than a number.
    QTest::newRow("a letter among the digits") << QStringLiteral("Anna（5x1）") << false;
    // These parentheses must open before they close. The ornate ones and the guillemets above are
    // accepted in both orders.
    QTest::newRow("brackets the wrong way") << QStringLiteral("Anna）1（") << false;
    QTest::newRow("empty brackets") << QStringLiteral("Anna（）") << false;
    QTest::newRow("digits without brackets") << QStringLiteral("Anna501") << false;
    QTest::newRow("no name") << QString() << false;
}

void TestTextCut::imitatedNumbers()
{
    QFETCH(QString, name);
    QFETCH(bool, imitates);
    QCOMPARE(StudentName::imitatesNumber(name), imitates);
}

// Runs with a core application and no GUI: nothing here measures or draws text.
QTEST_GUILESS_MAIN(TestTextCut)
#include "tst_textcut.moc"
