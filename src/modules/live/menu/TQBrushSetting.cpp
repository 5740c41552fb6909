/*
 * Builds the pen menu as JSON from fixed tables and turns clicks in it into changes of the board's
 * brush. initData() reads the brush, so an opened menu shows what the board currently has; each
 * click handler reads the brush again, changes its own part and stores the whole through
 * writeBrush(). The brush type doesn't tell the highlighter from the hard pen, so m_iMenuPen and
 * m_highlighterBrush keep that choice here between calls.
 */
#include "modules/live/menu/TQBrushSetting.h"

#include "actions/TQBrushColor.h"
#include "modules/live/draws/TQDrawManager.h"
#include "utils/log/CLog.h"

#include <QJsonArray>

namespace {

// Exists only as a menu index: toPenType(8) gives 1, so the board gets no type 8 from here.
constexpr int kHighlighter = 8;
const QString kIconFolder = QStringLiteral("../../res/live_menu/");

// colorTag and sizeTag name keys of the menu JSON, so each has to match a list that initData()
// inserts.
struct Style
{
    int type;
    const char *name;
    const char *icon;
    const char *colorTag;
    const char *sizeTag;
};

// The pen styles in the order the menu shows them.
const Style kStyles[] = {
    {1, "硬笔(实)", "menu_yingbi.png", "colorForPen", "sizeForPen"},
    {0, "硬笔(虚)", "menu_yingbi_dot.png", "colorForPen", "sizeForDash"},
    {2, "钢笔", "menu_pen.png", "colorForPen", "sizeForBrush"},
    {3, "毛笔", "menu_maobi.png", "colorForPen", "sizeForBrush"},
    {5, "粉笔", "menu_fenbi.png", "colorForPen", "sizeForBrush"},
    {kHighlighter, "荧光笔", "menu_yingguangbi.png", "colorForHightLightPen", "sizeForHightLightPen"},
};

// The position is the colour code, from 0 for the first name to 11 for the last, so reordering
// would attach names to other colours.
const char *const kPenColorNames[] = {"黑色", "红色", "橙色", "黄色", "绿色", "紫色",
                                      "浅蓝", "深蓝", "紫色", "深绿", "灰色", "白色"};

struct Size
{
    int type;
    const char *icon;
    const char *name;
};

QJsonObject colorEntry(int code, const QString &name)
{
    return {{QStringLiteral("type"), code},
            {QStringLiteral("color"), QString::fromStdString(brushColorToRgbaString(code))},
            {QStringLiteral("name"), name}};
}

QJsonArray sizeList(std::initializer_list<Size> sizes)
{
    QJsonArray list;
    for (const Size &size : sizes)
        list.append(QJsonObject{{QStringLiteral("type"), size.type},
                                {QStringLiteral("path"), kIconFolder + QLatin1String(size.icon)},
                                {QStringLiteral("name"), QString::fromUtf8(size.name)}});
    return list;
}

} // namespace

TQBrushSetting::TQBrushSetting() = default;

// The default also catches 1 itself, the highlighter's 8 and negative values.
int TQBrushSetting::toPenType(int index)
{
    switch (index) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 100:
    case 101:
        return index;
    default:
        return 1;
    }
}

// The range covers both colour lists of the menu: 0-11 for the pens and 12-16 for the highlighter.
int TQBrushSetting::toColorCode(int index)
{
    return index >= 0 && index <= 16 ? index : 0;
}

// A click on a size entry of type 1 falls to the default and sets width 3, while the 260 of the
// middle hard pen passes unchanged.
int TQBrushSetting::toSizeCode(int index)
{
    switch (index) {
    case 41:
    case 82:
    case 123:
    case 130:
    case 260:
        return index;
    default:
        return 3;
    }
}

int TQBrushSetting::toExtraFlag(int index)
{
    return index == 1 ? 1 : 0;
}

void TQBrushSetting::setDrawManager(TQDrawManager *drawManager)
{
    m_pDrawManager = drawManager;
}

// The QPointer turns null when the manager is destroyed, so callers test the result each time and
// don't hold on to it. The static_cast is valid because setDrawManager() alone writes the pointer.
TQDrawManager *TQBrushSetting::drawManager() const
{
    return static_cast<TQDrawManager *>(m_pDrawManager.data());
}

void TQBrushSetting::showBrushSetting()
{
    initData();
    emit showBrushSetting_signal(m_jsonMenu);
}

void TQBrushSetting::initData()
{
    QJsonArray styles;
    for (const Style &style : kStyles)
        styles.append(QJsonObject{{QStringLiteral("type"), style.type},
                                  {QStringLiteral("path"), kIconFolder + QLatin1String(style.icon)},
                                  {QStringLiteral("name"), QString::fromUtf8(style.name)},
                                  {QStringLiteral("colorTag"), QLatin1String(style.colorTag)},
                                  {QStringLiteral("sizeTag"), QLatin1String(style.sizeTag)}});
    QJsonArray penColors;
    for (int code = 0; code < int(std::size(kPenColorNames)); ++code)
        penColors.append(colorEntry(code, QString::fromUtf8(kPenColorNames[code])));
    QJsonArray highlighterColors;
    for (int code = 12; code <= 16; ++code)
        highlighterColors.append(colorEntry(code, QString()));

    m_jsonMenu = QJsonObject();
    m_jsonMenu.insert(QStringLiteral("style"), styles);
    m_jsonMenu.insert(QStringLiteral("colorForPen"), penColors);
    m_jsonMenu.insert(QStringLiteral("colorForHightLightPen"), highlighterColors);
    m_jsonMenu.insert(QStringLiteral("sizeForPen"),
                      sizeList({{1, "menu_line1.png", "细"}, {260, "menu_line2.png", "中"}, {130, "menu_line3.png", "粗"}}));
    m_jsonMenu.insert(QStringLiteral("sizeForBrush"),
                      sizeList({{82, "menu_line2.png", "中"}, {41, "menu_line3.png", "粗"}}));
    m_jsonMenu.insert(QStringLiteral("sizeForDash"), sizeList({{1, "menu_line1.png", "细"}}));
    m_jsonMenu.insert(QStringLiteral("sizeForHightLightPen"),
                      sizeList({{123, "menu_yingguangbi.png", "细"},
                                {82, "menu_yingguangbi.png", "中"},
                                {41, "menu_yingguangbi.png", "粗"}}));

    // Without a board the menu still opens, on the default brush.
    const TQDrawManager *manager = drawManager();
    const TQBrushStyle brush = manager ? manager->brush() : TQBrushStyle();
    // The highlighter draws with type 1: only the menu knows it was chosen,
    // and only as long as nothing else changed the brush since.
    if (m_iMenuPen != kHighlighter || brush != m_highlighterBrush)
        m_iMenuPen = brush.type;
    // With the highlighter still in force this is 8 although brush.type is 1. Had the tool bar
    // meanwhile set a type 7 brush, it would be 7.
    m_jsonMenu.insert(QStringLiteral("selectedStyle"), m_iMenuPen);
    m_jsonMenu.insert(QStringLiteral("selectedColor"), brush.colour);
    m_jsonMenu.insert(QStringLiteral("selectedSize"), brush.width);
    CLog::log(QStringLiteral("selected Style %1, selected Size %2").arg(m_iMenuPen).arg(brush.width),
              QStringLiteral("TQBrushSetting::initData "));
}

void TQBrushSetting::penIconClicked(int iPen)
{
    CLog::log(QStringLiteral("change pen %1").arg(iPen), QStringLiteral("TQBrushSetting::penIconClicked "));
    // Set before writeBrush(), which reads it to decide whether to remember the brush. The choice
    // is stored even without a board.
    m_iMenuPen = iPen;
    if (TQDrawManager *manager = drawManager()) {
        TQBrushStyle brush = manager->brush();
        brush.type = toPenType(iPen);
        writeBrush(manager, brush);
    }
}

void TQBrushSetting::colorIconClicked(int iColor)
{
    if (TQDrawManager *manager = drawManager()) {
        TQBrushStyle brush = manager->brush();
        brush.colour = toColorCode(iColor);
        writeBrush(manager, brush);
    }
}

void TQBrushSetting::sizeIconClicked(int iSize)
{
    CLog::log(QStringLiteral("change size %1").arg(iSize), QStringLiteral("TQBrushSetting::sizeIconClicked "));
    TQDrawManager *manager = drawManager();
    if (!manager)
        return;
    // Starting from the current brush keeps its type and colour. For menu pens 0, 1 and 8 the
    // extra flag it already had stays as well; the menu pen decides this, not brush.type.
    TQBrushStyle brush = manager->brush();
    brush.width = toSizeCode(iSize);
    // Only the calligraphy pens carry the width variant.
    if (m_iMenuPen != 0 && m_iMenuPen != 1 && m_iMenuPen != kHighlighter)
        brush.extra = toExtraFlag(iSize);
    writeBrush(manager, brush);
}

// Reads the brush back instead of keeping the argument, so initData() later compares with what the
// manager really holds.
void TQBrushSetting::writeBrush(TQDrawManager *manager, const TQBrushStyle &brush)
{
    manager->setBrush(brush);
    if (m_iMenuPen == kHighlighter)
        m_highlighterBrush = manager->brush();
}
