/*
 * Measures text in a plain font of normal weight and maps the Windows font families to an
 * installed Chinese one. The family chosen is kept in a function-local static, which
 * installFontSubstitutions() writes and interfaceFamily() reads. Text measured before the mapping
 * may come out in another font than text drawn after it, so the mapping has to come first.
 */
#include "utils/text/TextMetrics.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

const QString &simSun()
{
    static const QString family = QStringLiteral("SimSun");
    return family;
}

// Set once, on the GUI thread, before the first window.
QString &resolvedInterfaceFamily()
{
    static QString family = simSun();
    return family;
}

QFont measuringFont(int pointSize, const QString &family)
{
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    // QFont takes only point sizes above zero, so anything else is measured at 9.
    font.setPointSize(pointSize > 0 ? pointSize : 9);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

QString measuredText(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("好") : text;
}

} // namespace

QSize getTextSize(int pointSize, const QString &text, const QString &family)
{
    // Without the single-line flag, line breaks count: two lines measure two lines high and as
    // wide as the wider one.
    return QFontMetrics(measuringFont(pointSize, family)).size(0, measuredText(text));
}

QSize getTextBoundingSize(int pointSize, const QString &text, const QString &family)
{
    // This call treats line breaks as ordinary characters, unlike the size() call in
    // getTextSize().
    return QFontMetrics(measuringFont(pointSize, family)).boundingRect(measuredText(text)).size();
}

double getDevicePixelRatio()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

QSize layoutUnit()
{
    return getTextSize(9, QString(), QString());
}

void installFontSubstitutions()
{
    const QStringList installed = QFontDatabase().families(QFontDatabase::SimplifiedChinese);
    const QStringList preferred = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                   QStringLiteral("Noto Sans SC"), QStringLiteral("AR PL UMing CN")};
    QString cjk;
    // The order of the list is the preference: the first installed name wins.
    for (const QString &family : preferred) {
        if (installed.contains(family)) {
            cjk = family;
            break;
        }
    }
    // None of the preferred families is there, so the first one that covers Simplified Chinese has
    // to do.
    if (cjk.isEmpty() && !installed.isEmpty())
        cjk = installed.first();
    if (cjk.isEmpty())
        return;
    for (const QString &windowsFamily : {QStringLiteral("Microsoft YaHei"), simSun()})
        QFont::insertSubstitution(windowsFamily, cjk);
    // As a font naming "SimSun" resolves: the family itself where there is
    // one (a CJK family, listed above, maybe with its foundry), else its
    // first substitute.
    const bool simSunInstalled = std::any_of(installed.cbegin(), installed.cend(), [](const QString &family) {
        // A family may be listed with its foundry in brackets after the name; only the part before
        // " [" is compared, so both forms match.
        return family.section(QStringLiteral(" ["), 0, 0).compare(simSun(), Qt::CaseInsensitive) == 0;
    });
    resolvedInterfaceFamily() = simSunInstalled ? simSun() : cjk;
    // The default family (used when a layout names none) must also cover CJK.
    QFont defaultFont = QGuiApplication::font();
    defaultFont.setFamily(cjk);
    QGuiApplication::setFont(defaultFont);
}

QString interfaceFamily()
{
    return resolvedInterfaceFamily();
}
