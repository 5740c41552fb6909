#include "utils/text/OutsideText.h"
#include "utils/text/TextMetrics.h"

#include "TestPictures.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtTest>

// Names from outside keep no character that draws nothing: two names the
// teacher sees drawn alike are the same name, and two the class tells apart
// are drawn apart; a letter composed or decomposed is the same letter, and
// keeps so few marks that the name draws within its line. Emoji sequences,
// flags and letters that join keep what they are made of.
class TestOutsideText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void invisibleCharacters_data();
    void invisibleCharacters();
    void drawnAlikeIsTheSameName_data();
    void drawnAlikeIsTheSameName();
    void marksStayWithinTheLine_data();
    void marksStayWithinTheLine();
    void lookAlikeNames_data();
    void lookAlikeNames();
    void cutFallsBetweenCharacters_data();
    void cutFallsBetweenCharacters();
};

namespace {

QString u(uint c)
{
    return QString::fromUcs4(&c, 1);
}

const QString kFamily = u(0x1F468) + u(0x200D) + u(0x1F469) + u(0x200D) + u(0x1F467);
const QString kHeart = u(0x2764) + u(0xFE0F);
const QString kKiss = u(0x1F469) + u(0x1F3FB) + u(0x200D) + u(0x2764) + u(0xFE0F) + u(0x200D) + u(0x1F48B) + u(0x200D)
                      + u(0x1F468) + u(0x1F3FC);
const QString kScotland = u(0x1F3F4) + u(0xE0067) + u(0xE0062) + u(0xE0073) + u(0xE0063) + u(0xE0074) + u(0xE007F);
// Persian: the non-joiner keeps two letters from joining.
const QString kPersian = QString::fromUtf8("\xd9\x85\xdb\x8c") + u(0x200C) + QString::fromUtf8("\xd8\xae\xd9\x88");

// The name as drawn in a label's font, on white.
QImage drawn(const QString &text)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(20);
    QImage picture(240, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(picture.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
    return picture;
}

} // namespace

void TestOutsideText::invisibleCharacters_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("kept");
    QTest::newRow("zero width space") << "小刚" + u(0x200B) << "小刚";
    QTest::newRow("word joiner inside") << "小" + u(0x2060) + "刚" << "小刚";
    QTest::newRow("byte order mark, soft hyphen, filler") << u(0xFEFF) + "小" + u(0xAD) + "刚" + u(0x3164) << "小刚";
    QTest::newRow("joiners between letters") << "小" + u(0x200D) + "刚" + u(0x200C) << "小刚";
    QTest::newRow("joiner after an emoji, before a letter") << u(0x1F600) + u(0x200D) + "刚" << u(0x1F600) + "刚";
    QTest::newRow("variation selector after a letter") << "小刚" + u(0xFE0F) << "小刚";
    QTest::newRow("variation selector of the ideographs") << "小刚" + u(0xE0100) << "小刚";
    QTest::newRow("tags without a flag") << "小刚" + u(0xE0061) + u(0xE007F) << "小刚";
    QTest::newRow("a flag's tags not closed") << u(0x1F3F4) + u(0xE0067) + "刚" << u(0x1F3F4) + "刚";
    QTest::newRow("invisible operators and format controls") << "小" + u(0x2062) + u(0x206B) + u(0x1D173) + "刚"
                                                             << "小刚";
    QTest::newRow("blanks around") << " " + u(0x3000) + "小刚" + u(0xA0) + " " << "小刚";
    QTest::newRow("a blank inside stays") << "小 刚" << "小 刚";
    // What a sequence is made of stays.
    QTest::newRow("emoji sequence") << kFamily << kFamily;
    QTest::newRow("emoji presentation") << kHeart + "小刚" << kHeart + "小刚";
    QTest::newRow("keycap") << "1" + u(0xFE0F) + u(0x20E3) << "1" + u(0xFE0F) + u(0x20E3);
    QTest::newRow("a flag's tag sequence") << kScotland << kScotland;
    QTest::newRow("letters that join") << kPersian << u(0x2068) + kPersian + u(0x2069);
    QTest::newRow("only what draws nothing") << u(0x200B) + u(0x2060) + u(0xFE0F) << QString();
    QTest::newRow("braille blank") << u(0x2800) << QString();
    QTest::newRow("Hangul fillers") << u(0x3164) + u(0xFFA0) << QString();
    QTest::newRow("braille blank inside") << "小" + u(0x2800) + "刚" << "小刚";
    // Whatever block they come from: ICU says which draw nothing.
    QTest::newRow("interlinear annotation marks") << "An" + u(0xFFF9) + "n" + u(0xFFFA) + "a" + u(0xFFFB) << "Anna";
    QTest::newRow("language tag, noncharacters") << u(0xE0001) + "An" + u(0xFFFE) + "na" + u(0xFDD0) << "Anna";
    QTest::newRow("Khmer inherent vowels, Hangul choseong filler")
        << u(0x17B4) + "An" + u(0x17B5) + "na" + u(0x115F) << "Anna";
    QTest::newRow("shorthand format controls") << "An" + u(0x1BCA0) + "na" + u(0x1BCA3) << "Anna";
    // Format characters that draw: the Arabic number sign stands over the digits after it.
    QTest::newRow("Arabic number sign") << u(0x0600) + "12" << u(0x0600) + "12";
    // Mongolian's selectors and vowel separator shape its letters; elsewhere they go.
    QTest::newRow("Mongolian vowel separator") << u(0x1828) + u(0x180E) + u(0x1820) << u(0x1828) + u(0x180E) + u(0x1820);
    QTest::newRow("object replacement") << "An" + u(0xFFFC) + "na" + u(0xFFFC) << "Anna";
    // Reh joins nothing after it, hamza nothing before it: a non-joiner
    // there parts nothing.
    QTest::newRow("non-joiner after a letter that joins nothing after it")
        << u(0x631) + u(0x200C) + u(0x628) << u(0x2068) + u(0x631) + u(0x628) + u(0x2069);
    QTest::newRow("non-joiner before a letter that joins nothing before it")
        << u(0x628) + u(0x200C) + u(0x621) << u(0x2068) + u(0x628) + u(0x621) + u(0x2069);
    QTest::newRow("non-joiner after a mark of a letter that joins")
        << u(0x628) + u(0x64E) + u(0x200C) + u(0x628) << u(0x2068) + u(0x628) + u(0x64E) + u(0x200C) + u(0x628) + u(0x2069);
    QTest::newRow("joiner after a letter that joins") << u(0x628) + u(0x200D) << u(0x2068) + u(0x628) + u(0x200D) + u(0x2069);
    QTest::newRow("non-joiner after a virama") << u(0x915) + u(0x94D) + u(0x200C) + u(0x937)
                                               << u(0x915) + u(0x94D) + u(0x200C) + u(0x937);
    QTest::newRow("joiner between pictographs of no sequence") << u(0x1F600) + u(0x200D) + u(0x1F600)
                                                               << u(0x1F600) + u(0x1F600);
    QTest::newRow("joiner after a sequence") << kFamily + u(0x200D) + u(0x1F600) << kFamily + u(0x1F600);
    QTest::newRow("rainbow flag without its selector")
        << u(0x1F3F3) + u(0x200D) + u(0x1F308) << u(0x1F3F3) + u(0x200D) + u(0x1F308);
    QTest::newRow("kiss with skin tones") << kKiss << kKiss;
    QTest::newRow("Mongolian selector after Latin") << "An" + u(0x180E) + "na" + u(0x180B) << "Anna";
}

void TestOutsideText::invisibleCharacters()
{
    QFETCH(QString, given);
    QFETCH(QString, kept);
    QCOMPARE(OutsideText::name(given), kept);
}

void TestOutsideText::drawnAlikeIsTheSameName_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("alike");
    QTest::newRow("a zero width space after") << "小刚" << "小刚" + u(0x200B) << true;
    QTest::newRow("a word joiner inside") << "小刚" << "小" + u(0x2060) + "刚" << true;
    QTest::newRow("a zero width joiner inside") << "小刚" << "小" + u(0x200D) + "刚" << true;
    QTest::newRow("a variation selector after") << "小刚" << "小刚" + u(0xFE0E) << true;
    QTest::newRow("a tag after") << "小刚" << "小刚" + u(0xE0041) << true;
    QTest::newRow("a line separator inside") << "小刚" << "小" + u(0x2028) + "刚" << true;
    QTest::newRow("a blank after") << "Li Gang" << "Li Gang " << true;
    QTest::newRow("another letter") << "Li Gang" << "Li Gong" << false;
    QTest::newRow("composed and decomposed") << "Jos" + u(0xE9) << "Jose" + u(0x301) << true;
    QTest::newRow("composed and decomposed, two marks") << "Nguy" + u(0x1EC5) + "n" << "Nguye" + u(0x302) + u(0x303) + "n"
                                                        << true;
    QTest::newRow("a third mark on a letter that has two") << "Nguy" + u(0x1EC5) + "n"
                                                           << "Nguy" + u(0x1EC5) + u(0x301) + "n" << true;
    QTest::newRow("a braille blank after") << "Li Gang" << "Li Gang" + u(0x2800) << true;
    QTest::newRow("an interlinear annotation mark inside") << "Anna" << "An" + u(0xFFF9) + "na" << true;
    QTest::newRow("a blank inside") << "LiGang" << "Li Gang" << false;
    QTest::newRow("an object replacement inside") << "Anna" << "An" + u(0xFFFC) + "na" << true;
    QTest::newRow("a non-joiner after reh") << u(0x631) + u(0x628) << u(0x631) + u(0x200C) + u(0x628) << true;
    QTest::newRow("a joiner between two smileys") << u(0x263A) + u(0x263A) << u(0x263A) + u(0x200D) + u(0x263A) << true;
}

void TestOutsideText::drawnAlikeIsTheSameName()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, alike);
    const QString a = OutsideText::name(first);
    const QString b = OutsideText::name(second);
    QCOMPARE(drawn(a) == drawn(b), alike);
    QCOMPARE(a == b, alike);
}

void TestOutsideText::marksStayWithinTheLine_data()
{
    QTest::addColumn<QString>("letter"); // with its marks
    QTest::addColumn<int>("marksKept");

    QTest::newRow("a hundred accents over a letter") << "a" + u(0x301).repeated(100) << 2;
    QTest::newRow("a hundred accents over a capital") << "A" + u(0x301).repeated(100) << 2;
    QTest::newRow("a hundred dots under a letter") << "n" + u(0x323).repeated(100) << 2;
    QTest::newRow("Vietnamese: two") << "e" + u(0x302) + u(0x303) << 2;
    QTest::newRow("one") << "e" + u(0x301) << 1;
}

void TestOutsideText::marksStayWithinTheLine()
{
    // A name of 64 such letters: each keeps `marksKept` marks, and the name
    // draws within the height of its line.
    QFETCH(QString, letter);
    QFETCH(int, marksKept);
    const QString name = OutsideText::name(letter.repeated(64));
    const QVector<uint> points = name.normalized(QString::NormalizationForm_D).toUcs4();
    int letters = 0;
    int most = 0;
    int run = 0;
    for (uint c : points) {
        if (QChar::category(c) == QChar::Mark_NonSpacing) {
            most = std::max(most, ++run);
        } else {
            run = 0;
            ++letters;
        }
    }
    QCOMPARE(most, marksKept);
    QVERIFY2(letters > 1, qPrintable(QString::number(letters)));

    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    // The line, with as much room above and below.
    const int line = metrics.height();
    QImage picture(metrics.horizontalAdvance(name) + 20, 3 * line, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(10, line + metrics.ascent()), name);
    }
    const QRect ink = paintedBounds(picture);
    const int top = ink.top();
    const int bottom = ink.bottom();
    QVERIFY(!ink.isEmpty());
    QVERIFY2(top >= line && bottom < 2 * line,
             qPrintable(QStringLiteral("ink over rows %1-%2 of the line %3-%4").arg(top).arg(bottom).arg(line).arg(2 * line - 1)));
}

void TestOutsideText::lookAlikeNames_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("alike");

    QTest::newRow("Latin and Cyrillic A") << "Anna" << u(0x410) + "nna" << true;
    QTest::newRow("Latin and Greek O") << "Oscar" << u(0x39F) + "scar" << true;
    QTest::newRow("composed and decomposed") << "Jos" + u(0xE9) << "Jose" + u(0x301) << true;
    QTest::newRow("the same name") << "小刚" << "小刚" << true;
    QTest::newRow("another letter") << "Anna" << "Anne" << false;
    QTest::newRow("Chinese names") << "李明" << "李朋" << false;
}

void TestOutsideText::lookAlikeNames()
{
    // Names kept apart, drawn alike where ICU finds them alike: the key
    // tells which.
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, alike);
    const QString a = OutsideText::name(first);
    const QString b = OutsideText::name(second);
    QCOMPARE(OutsideText::lookAlikeKey(a) == OutsideText::lookAlikeKey(b), alike);
    if (alike)
        QCOMPARE(drawn(a), drawn(b));
}

void TestOutsideText::cutFallsBetweenCharacters_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("codePoints"); // kept before "…", -1 for the whole name kept
    const QString e = u(0xE9);
    QTest::newRow("64 letters") << QString("a").repeated(64) << -1;
    QTest::newRow("64 letters and blanks after") << QString("a").repeated(64) + "  " << -1;
    QTest::newRow("65 letters") << QString("a").repeated(65) << 64;
    QTest::newRow("emoji past the limit") << u(0x1F600).repeated(70) << 64;
    // Each letter's mark was kept from it by a character that goes: the
    // letters compose once it is gone, and the limit counts them composed.
    QTest::newRow("marks split from their letters") << ("e" + u(0x200B) + u(0x301)).repeated(70) << 64;
    // One character longer than the limit: a letter whose mark composes
    // with it once a dropped character goes, then spacing marks beyond the
    // Basic Plane. The cut falls between two of them, never inside one.
    QTest::newRow("one character of more than the limit") << "e" + u(0x200B) + u(0x301) + u(0x110B0).repeated(80) << 64;
}

void TestOutsideText::cutFallsBetweenCharacters()
{
    QFETCH(QString, given);
    QFETCH(int, codePoints);
    const QString name = OutsideText::name(given);
    // The final text: composed, no half of a pair of units.
    QCOMPARE(name, name.normalized(QString::NormalizationForm_C));
    for (int i = 0; i < name.size(); ++i) {
        if (name.at(i).isHighSurrogate())
            QVERIFY2(i + 1 < name.size() && name.at(++i).isLowSurrogate(), qPrintable(QString::number(i)));
        else
            QVERIFY2(!name.at(i).isLowSurrogate(), qPrintable(QString::number(i)));
    }
    if (codePoints < 0) {
        QCOMPARE(name, given.trimmed());
        return;
    }
    QVERIFY(name.endsWith(QChar(0x2026)));
    const QString kept = name.chopped(1);
    QCOMPARE(kept.toUcs4().size(), codePoints);
    // Where the text itself has a boundary there, the cut is a whole character's end.
    QVERIFY(QString(given).remove(QChar(0x200B)).normalized(QString::NormalizationForm_C).startsWith(kept));
}

QTEST_MAIN(TestOutsideText)
#include "tst_outsidetext.moc"
