#include "VisibleQuickItem.h"

#include <QQuickItem>

QQuickItem *visibleQuickItem(QQuickItem *under, const QString &name)
{
    if (!under)
        return nullptr;
    for (QQuickItem *child : under->childItems()) {
        if (child->objectName() == name && child->isVisible())
            return child;
        if (QQuickItem *found = visibleQuickItem(child, name))
            return found;
    }
    return nullptr;
}

QPoint quickItemCentre(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}
