#include "VisibleQuickItem.h"

#include <QQuickItem>

QQuickItem *visibleQuickItem(QQuickItem *under, const QString &name)
{
    return visibleQuickItem(under, name, nullptr);
}

QQuickItem *visibleQuickItem(QQuickItem *under, const QString &name, const std::function<bool(QQuickItem *)> &also)
{
    if (!under)
        return nullptr;
    for (QQuickItem *child : under->childItems()) {
        if (child->objectName() == name && child->isVisible() && (!also || also(child)))
            return child;
        if (QQuickItem *found = visibleQuickItem(child, name, also))
            return found;
    }
    return nullptr;
}

QPoint quickItemCentre(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}
