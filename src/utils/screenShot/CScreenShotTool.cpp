/*
 * Builds the screenshot's row of buttons and turns each click into a signal. The constructor
 * measures the unit, sizes the bar from it and creates the items, each wired to its own slot. The
 * slots of the six drawing tools mark their item as chosen before they emit, while undo, cancel
 * and the two pastes only emit and leave the chosen tool as it is. Calls from outside reach the
 * same items: setUndoEnabled() switches the undo button and onTextCommitted() replays a click on
 * the pen.
 */
#include "utils/screenShot/CScreenShotTool.h"

#include "utils/widgets/CClickLabel.h"
#include "utils/log/CLog.h"

#include <QPalette>

namespace {

const QString kImages = QStringLiteral(":/res/screen_shot/");

// The look of a drawing tool, undo or cancel: "<name>.png", hovered or
// chosen "<name>_focus.png".
CScreenDrawTool::ItemLook toolLook(const char *toolTip, const char *name, const QString &disabled = QString())
{
    // For "ss_draw_arrow" this gives ":/res/screen_shot/ss_draw_arrow.png" and, hovered or chosen,
    // ":/res/screen_shot/ss_draw_arrow_focus.png".
    const QString base = kImages + QLatin1String(name);
    return {QString::fromUtf8(toolTip), base + QStringLiteral(".png"), base + QStringLiteral("_focus.png"), disabled};
}

// A paste: "<name>.png", hovered "<name>_s.png".
CScreenDrawTool::ItemLook pasteLook(const char *toolTip, const char *name)
{
    const QString base = kImages + QLatin1String(name);
    return {QString::fromUtf8(toolTip), base + QStringLiteral(".png"), base + QStringLiteral("_s.png"), QString()};
}

void logSlot(const char *slot, const char *message)
{
    CLog::log(QLatin1String(message), QStringLiteral("%1 ").arg(QLatin1String(slot)));
}

} // namespace

CScreenShotTool::CScreenShotTool(QWidget *parent)
    : CScreenDrawTool(parent)
{
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    // The unit must be measured before anything reads unit(): the fixed size below and every item
    // made by initUi() are multiples of it.
    measureUnit(Qt::Horizontal);
    // Eight items of 2 units and two of 4 take 24 of the 36 units across, which leaves 12 for gaps
    // and margins.
    setFixedSize(36 * unit(), 3 * unit());
    initUi();
    // Nothing to undo yet.
    CScreenShotTool::setUndoEnabled(false);
}

CScreenShotTool::~CScreenShotTool() = default;

CClickLabel *CScreenShotTool::addItem(const ItemLook &look, int widthFactor, void (CScreenShotTool::*slot)())
{
    // With a unit of 10 pixels, factor 1 gives an item of 20 x 20 and factor 2 one of 40 x 20.
    CClickLabel *item = CScreenDrawTool::addItem(look, QSize(2 * unit() * widthFactor, 2 * unit()));
    connect(item, &CClickLabel::clicked_signal, this, slot);
    return item;
}

void CScreenShotTool::initUi()
{
    m_pRectangleItem = addItem(toolLook("方框", "ss_draw_rectangle"), 1, &CScreenShotTool::imageRectClicked_slot);
    m_pEllipseItem = addItem(toolLook("椭圆", "ss_draw_ellipse"), 1, &CScreenShotTool::imageEllipseClicked_slot);
    m_pArrowItem = addItem(toolLook("箭头", "ss_draw_arrow"), 1, &CScreenShotTool::imageArrowClicked_slot);
    m_pPenItem = addItem(toolLook("画笔", "ss_free_draw"), 1, &CScreenShotTool::imagePenClicked_slot);
    m_pEraserItem = addItem(toolLook("橡皮", "ss_mosaic"), 1, &CScreenShotTool::imageEraserClicked_slot);
    m_pTextItem = addItem(toolLook("文字", "ss_draw_text"), 1, &CScreenShotTool::imageTextClicked_slot);
    // Undo is the one item with a picture for the disabled state, as it is the one that
    // setUndoEnabled() switches.
    m_pBackItem = addItem(toolLook("后退", "ss_move_back", kImages + QStringLiteral("ss_move_back_disable.png")), 1,
                          &CScreenShotTool::imageBackClicked_slot);
    m_pCloseItem = addItem(toolLook("取消", "ss_close"), 1, &CScreenShotTool::imageCloseClicked_slot);
    m_pBlackBoardItem = addItem(pasteLook("贴到小黑板", "past_blackboard"), 2,
                                &CScreenShotTool::imageCompleteForBlackBoardClicked_slot);
    m_pDrawAreaItem = addItem(pasteLook("贴到讲义区", "past_drawarea"), 2,
                              &CScreenShotTool::imageCompleteForDrawAreaClicked_slot);
}

void CScreenShotTool::setUndoEnabled(bool enabled)
{
    // Needs the item that initUi() creates, so the constructor calls this only after it.
    m_pBackItem->setEnableState(enabled);
}

// The pen is the tool again after every text.
void CScreenShotTool::onTextCommitted()
{
    // Going through the click slot both marks the pen and emits its signal, so the bar and the
    // canvas agree on the tool.
    imagePenClicked_slot();
}

void CScreenShotTool::imageRectClicked_slot()
{
    selectItem(m_pRectangleItem);
    emit screenShotDrawRectangle_signal();
}

void CScreenShotTool::imageEllipseClicked_slot()
{
    selectItem(m_pEllipseItem);
    emit screenShotDrawEllipse_signal();
}

void CScreenShotTool::imageArrowClicked_slot()
{
    selectItem(m_pArrowItem);
    emit screenShotDrawArrow_signal();
}

void CScreenShotTool::imagePenClicked_slot()
{
    selectItem(m_pPenItem);
    emit screenShotDrawLine_signal();
}

void CScreenShotTool::imageEraserClicked_slot()
{
    selectItem(m_pEraserItem);
    emit screenShotDrawEraser_signal();
}

void CScreenShotTool::imageTextClicked_slot()
{
    selectItem(m_pTextItem);
    emit screenShotDrawText_signal();
}

void CScreenShotTool::imageBackClicked_slot()
{
    emit screenShotMoveBack_signal();
}

void CScreenShotTool::imageCloseClicked_slot()
{
    logSlot("CScreenShotTool::imageCloseClicked_slot", "closed screen shot");
    emit screenShotClose_signal();
}

void CScreenShotTool::imageCompleteForBlackBoardClicked_slot()
{
    logSlot("CScreenShotTool::imageCompleteForBlackBoardClicked_slot", "need past in blackboard");
    emit screenShotComplete_signal(true);
}

void CScreenShotTool::imageCompleteForDrawAreaClicked_slot()
{
    logSlot("CScreenShotTool::imageCompleteForDrawAreaClicked_slot", "need past in drawarea");
    emit screenShotComplete_signal(false);
}
