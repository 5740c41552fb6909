#include "utils/widgets/TQPaintedItem.h"

// Deleting the node needs its whole type: with only the forward declaration
// the delete frees the memory without running the destructor, which is what
// unlinks the node from the scene graph.
#include <QSGNode>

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
