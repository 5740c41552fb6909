/*
 * Builds the row of buttons and turns clicks into callback calls. The row has two layouts, idle
 * and drawing, and showDrawTools switches between them by showing one set of items, hiding the
 * other and changing the fixed width. The selected marks on the pens and the eraser are the row's
 * only record of the current tool, and the pen handlers read them to skip a repeated choice. The
 * handlers are also called directly, by the row itself and by its owner.
 */
#include "modules/live/sharescreen/CScreenRecordTool.h"

#include "modules/live/sharescreen/CScreenRecordToolCallback.h"
#include "utils/widgets/CClickLabel.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// Row widths in units: without and with the drawing tools; the row is three
// units high.
constexpr int kIdleWidth = 24;
// Drawing swaps one item for four, each two units wide: 24 - 2 + 8 = 30.
constexpr int kDrawingWidth = 30;
constexpr int kHeight = 3;

} // namespace

CScreenRecordTool::CScreenRecordTool(CScreenRecordToolCallback *callback, QWidget *parent)
    : CScreenDrawTool(parent)
    , m_pCallback(callback)
{
    // Has to come first: the fixed size here and the item sizes in initUi are multiples of unit().
    measureUnit(Qt::Vertical);
    setFixedSize(kIdleWidth * unit(), kHeight * unit());
    initUi();
}

CScreenRecordTool::~CScreenRecordTool() = default;

void CScreenRecordTool::initUi()
{
    rowLayout()->setSpacing(0);
    m_pCloseDrawItem = addItem(QStringLiteral("关闭涂鸦"), QStringLiteral("ic_exit_draw"),
                               &CScreenRecordTool::itemCloseDrawClicked_slot);
    m_pPenRedItem = addItem(QStringLiteral("画笔(红色)"), QStringLiteral("ic_pen_red"),
                            &CScreenRecordTool::itemPenRedClicked_slot);
    m_pPenBlueItem = addItem(QStringLiteral("画笔(蓝色)"), QStringLiteral("ic_pen_blue"),
                             &CScreenRecordTool::itemPenClicked_slot);
    m_pRubberItem = addItem(QStringLiteral("橡皮擦"), QStringLiteral("ic_rubber"),
                            &CScreenRecordTool::itemRubberClicked_slot);
    m_pStartDrawItem = addItem(QStringLiteral("开始涂鸦"), QStringLiteral("ic_start_draw"),
                               &CScreenRecordTool::itemOpenDrawClicked_slot);
    // Kept in a member because it is hidden and shown together with the start item; the second
    // divider always stays, so its pointer is dropped.
    m_pFirstSeparator = addSeparator();
    m_pSingleChoiceItem = addItem(QStringLiteral("单选"), QStringLiteral("ic_single_choice"),
                                  &CScreenRecordTool::itemSingleChoiceClicked_slot);
    m_pMultiChoiceItem = addItem(QStringLiteral("多选"), QStringLiteral("ic_multiple_choice"),
                                 &CScreenRecordTool::itemMutileChoiceClicked_slot);
    m_pCountDownItem = addItem(QStringLiteral("倒计时"), QStringLiteral("ic_countdown"),
                               &CScreenRecordTool::itemCountDownClicked_slot);
    addSeparator();
    m_pFullscreenItem = addItem(QStringLiteral("全屏"), QStringLiteral("ic_fullscreen"),
                                &CScreenRecordTool::itemFullscreenClicked_slot);
    // Starts the row in its idle form, matching the kIdleWidth set in the constructor.
    for (CClickLabel *item : {m_pCloseDrawItem, m_pPenRedItem, m_pPenBlueItem, m_pRubberItem})
        item->hide();
}

// Wraps the base class's addItem, adding the picture paths, the size and the click connection. The
// slot is a member pointer, so a handler of the wrong type fails to compile.
CClickLabel *CScreenRecordTool::addItem(const QString &toolTip, const QString &name,
                                        void (CScreenRecordTool::*slot)())
{
    const QString base = QStringLiteral(":/res/screen_share_menu/") + name;
    CClickLabel *item = CScreenDrawTool::addItem(
        {toolTip, base + QStringLiteral("_n.png"), base + QStringLiteral("_s.png"), QString()},
        QSize(2 * unit(), 2 * unit()));
    item->setStyleSheet(QStringLiteral("QToolTip{color:white};background-color:#00000000;"));
    connect(item, &CClickLabel::clicked_signal, this, slot);
    return item;
}

QLabel *CScreenRecordTool::addSeparator()
{
    auto *separator = new QLabel(this);
    // The sizes are cut to whole pixels: with a unit of 14 the divider is 8 wide and 22 high, and
    // the picture is stretched to fill it.
    separator->setFixedSize(int(0.6 * unit()), int(1.6 * unit()));
    separator->setScaledContents(true);
    separator->setPixmap(QPixmap(QStringLiteral(":/res/screen_share_menu/ic_dividerline.png")));
    separator->setStyleSheet(QStringLiteral("background-color:#00000000"));
    rowLayout()->addWidget(separator);
    return separator;
}

// Leaves the row's fixed width alone; only showDrawTools changes that.
void CScreenRecordTool::hideStartDraw()
{
    m_pStartDrawItem->hide();
    m_pFirstSeparator->hide();
}

void CScreenRecordTool::showStartDraw()
{
    m_pStartDrawItem->show();
    m_pFirstSeparator->show();
}

void CScreenRecordTool::showDrawTools(bool shown)
{
    for (CClickLabel *item : {m_pCloseDrawItem, m_pPenRedItem, m_pPenBlueItem, m_pRubberItem})
        item->setVisible(shown);
    // The first divider is not touched, so in drawing mode it separates the drawing tools from the
    // question buttons.
    m_pStartDrawItem->setVisible(!shown);
    setFixedSize((shown ? kDrawingWidth : kIdleWidth) * unit(), kHeight * unit());
}

void CScreenRecordTool::itemOpenDrawClicked_slot()
{
    // The owner hears of drawing mode before it hears of the pen. If blue or the eraser was left
    // marked from last time, red takes over; if red was, only onStartDrawClick is sent.
    showDrawTools(true);
    m_pCallback->onStartDrawClick();
    // Drawing starts with the red pen; one still chosen is not announced
    // again.
    itemPenRedClicked_slot();
}

void CScreenRecordTool::itemCloseDrawClicked_slot()
{
    // The pen and eraser marks stay for the next time drawing opens.
    showDrawTools(false);
    // The owner also calls this slot itself when a share ends, so onExitDrawClick can arrive when
    // drawing was never on.
    m_pCallback->onExitDrawClick();
}

void CScreenRecordTool::itemPenRedClicked_slot()
{
    // The mark doubles as the state: a second click on the chosen pen stops here. Otherwise all
    // three marks are set, so that one tool at most is marked.
    if (m_pPenRedItem->isSelected())
        return;
    m_pPenRedItem->setSelected(true);
    m_pPenBlueItem->setSelected(false);
    m_pRubberItem->setSelected(false);
    m_pCallback->onPenClick(true);
}

void CScreenRecordTool::itemPenClicked_slot()
{
    if (m_pPenBlueItem->isSelected())
        return;
    m_pPenBlueItem->setSelected(true);
    m_pPenRedItem->setSelected(false);
    m_pRubberItem->setSelected(false);
    m_pCallback->onPenClick(false);
}

void CScreenRecordTool::itemRubberClicked_slot()
{
    // Unlike the pens there is no early return, so every click reaches the callback, even with the
    // eraser already marked.
    m_pCallback->onRubberClick();
    m_pPenRedItem->setSelected(false);
    m_pPenBlueItem->setSelected(false);
    m_pRubberItem->setSelected(true);
}

void CScreenRecordTool::itemSingleChoiceClicked_slot()
{
    // This and the three handlers below pass a request on and mark nothing, so the chosen pen or
    // eraser stays as it is.
    m_pCallback->onSingleChoiceClick();
}

void CScreenRecordTool::itemMutileChoiceClicked_slot()
{
    m_pCallback->onMutileChoiceClick();
}

void CScreenRecordTool::itemCountDownClicked_slot()
{
    m_pCallback->onCountDownClick();
}

void CScreenRecordTool::itemFullscreenClicked_slot()
{
    m_pCallback->onFullscreenClick();
}
