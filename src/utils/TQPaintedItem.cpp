#include "utils/TQPaintedItem.h"

TQPaintedItem::TQPaintedItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

QSGNode *TQPaintedItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data)
{
    // As the base does for an item without area: the scene graph forgets
    // the node we return none for, and a later pass makes a new one.
    if (!isVisible()) {
        delete oldNode;
        return nullptr;
    }
    return QQuickPaintedItem::updatePaintNode(oldNode, data);
}

void TQPaintedItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    // Hidden (also by a parent): the next pass drops the node. Shown: the
    // next pass paints the whole item into a new one.
    if (change == ItemVisibleHasChanged)
        update();
    QQuickPaintedItem::itemChange(change, value);
}
