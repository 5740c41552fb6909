/*
 * Checks the measuring of text on which layouts are based, with Chinese characters as the
 * yardstick. Font substitutions are installed once, before the first measurement, and remain in
 * force for the whole program. The tests then compare sizes with one another instead of with fixed
 * pixel counts, since the fonts and screen differ between machines.
 */
#include "utils/text/TextMetrics.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QtTest>

class TestTextMetrics : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots. Substitutions are global to QFont, so the later
    // tests find them without any setup of their own.
    void initTestCase() { installFontSubstitutions(); }
    void unitIsOneCjkCharacter();
    void familiesMapToCjk_data();
    void familiesMapToCjk();
    void interfaceFamilyDrawsAsSimSun();
};

void TestTextMetrics::unitIsOneCjkCharacter()
{
    const QSize unit = layoutUnit();
    // A plausible range instead of an exact width, which depends on the installed font and the
    // resolution.
    QVERIFY2(unit.width() >= 8 && unit.width() <= 40, qPrintable(QString::number(unit.width())));
    // An empty text measures as one full-width character, so a size derived from it is not zero.
    QCOMPARE(getTextSize(9, QString(), QString()), getTextSize(9, QStringLiteral("好"), QString()));
    // Two characters are exactly twice the layout unit, which ties the unit to the 9 point size.
    QCOMPARE(getTextSize(9, QStringLiteral("好好"), QString()).width(), 2 * unit.width());
    QVERIFY(getTextSize(18, QString(), QString()).width() > unit.width());
    QVERIFY(!getTextBoundingSize(9, QStringLiteral("Veltro 课堂"), QString()).isEmpty());
    QVERIFY(getDevicePixelRatio() >= 1.0);
}

void TestTextMetrics::familiesMapToCjk_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("Microsoft YaHei") << "Microsoft YaHei";
    QTest::newRow("SimSun") << "SimSun";
}

void TestTextMetrics::familiesMapToCjk()
{
    QFETCH(QString, family);
    // An empty list would mean that no substitution was registered for this family.
    QVERIFY(!QFont::substitutes(family).isEmpty());
    // The substituted family measures a CJK character at full width, not as a box of a Latin font.
    const QSize cjk = getTextSize(12, QStringLiteral("好"), family);
    const QSize latin = getTextSize(12, QStringLiteral("a"), family);
    // Both widths come from the same family and size, so the comparison holds whichever font is
    // really used.
    QVERIFY2(cjk.width() > latin.width(), qPrintable(QStringLiteral("%1 vs %2").arg(cjk.width()).arg(latin.width())));
}

void TestTextMetrics::interfaceFamilyDrawsAsSimSun()
{
    // Named directly, it draws what a font naming "SimSun" draws, in each
    // size and weight; it is "SimSun" only where that is installed.
    for (const int pointSize : {9, 12}) {
        for (const bool bold : {false, true}) {
            QFont named(interfaceFamily(), pointSize);
            QFont simSun(QStringLiteral("SimSun"), pointSize);
            named.setBold(bold);
            simSun.setBold(bold);
            // QFontInfo reports the font that was matched, not the one asked for, so this compares
            // what is drawn even where the two names differ.
            QCOMPARE(QFontInfo(named).family(), QFontInfo(simSun).family());
            QCOMPARE(QFontInfo(named).bold(), QFontInfo(simSun).bold());
            // The sample mixes Chinese, a blank, Latin letters and a digit, because a substitute
            // may take these from different fonts.
            QCOMPARE(QFontMetricsF(named).horizontalAdvance(QStringLiteral("课堂 Ab1")),
                     QFontMetricsF(simSun).horizontalAdvance(QStringLiteral("课堂 Ab1")));
        }
    }
    // Compares two truth values, so it fails both when "SimSun" is named but absent and when it is
    // present but not named.
    QCOMPARE(interfaceFamily() == QLatin1String("SimSun"), QFontDatabase().hasFamily(QStringLiteral("SimSun")));
}

// Fonts need a GUI application, which this macro creates before the tests run.
QTEST_MAIN(TestTextMetrics)
#include "tst_textmetrics.moc"
