#pragma once

#include <QQuickPaintedItem>

// The painted items of the class window. A painted item's scene-graph node
// keeps pictures of the item's whole size (the software scene graph two of
// them: the one it paints into and the first one, still held by the node's
// texture), also while the item is hidden. Many of the window's painted
// items stay hidden for a whole class (a second board, the cameras' preview
// under each tile, the players): this one lets its node go while hidden and
// is painted whole when it is shown again.
class TQPaintedItem : public QQuickPaintedItem
{
    Q_OBJECT

public:
    explicit TQPaintedItem(QQuickItem *parent = nullptr);

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
};
