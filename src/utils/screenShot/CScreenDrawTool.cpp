/*
 * Gives tool bars a shared row of image buttons: addItem() creates the row on demand and records
 * each button, and selectItem() walks that record.
 */
#include "utils/screenShot/CScreenDrawTool.h"

#include "utils/widgets/CClickLabel.h"
#include "utils/text/TextMetrics.h"

#include <QHBoxLayout>

CScreenDrawTool::CScreenDrawTool(QWidget *parent)
    : QWidget(parent)
{
}

CScreenDrawTool::~CScreenDrawTool() = default;

void CScreenDrawTool::setUndoEnabled(bool enabled)
{
    Q_UNUSED(enabled)
}

void CScreenDrawTool::onTextCommitted()
{
}

void CScreenDrawTool::measureUnit(Qt::Orientation side)
{
    const QSize character = layoutUnit();
    const int measured = side == Qt::Horizontal ? character.width() : character.height();
    // A failed measurement keeps the previous unit, so it never becomes zero.
    if (measured > 0)
        m_unit = measured;
}

QHBoxLayout *CScreenDrawTool::rowLayout()
{
    if (!m_pLayout) {
        m_pLayout = new QHBoxLayout(this);
        m_pLayout->setContentsMargins(0, 0, 0, 0);
    }
    return m_pLayout;
}

CClickLabel *CScreenDrawTool::addItem(const ItemLook &look, const QSize &size)
{
    // The bar is the Qt parent and deletes the button; m_items only refers to it.
    auto *item = new CClickLabel(this);
    item->setFixedSize(size);
    item->setPixmaps(look.normal, look.hover, look.toolTip, look.disabled);
    rowLayout()->addWidget(item, 0, Qt::AlignVCenter);
    m_items.append(item);
    return item;
}

void CScreenDrawTool::selectItem(CClickLabel *item)
{
    // A null item matches no button and so clears the choice.
    for (CClickLabel *each : qAsConst(m_items))
        each->setSelected(each == item);
}
