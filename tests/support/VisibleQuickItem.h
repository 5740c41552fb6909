#pragma once

#include <QPoint>
#include <QString>

#include <functional>

class QQuickItem;

// The first visible item of that object name below `under` (depth first,
// `under` itself not included), or null. Hidden items are skipped because
// cards and panels keep alternatives of one name and show only one.
QQuickItem *visibleQuickItem(QQuickItem *under, const QString &name);
// The same, of the items that also pass `also`.
QQuickItem *visibleQuickItem(QQuickItem *under, const QString &name, const std::function<bool(QQuickItem *)> &also);

// The middle of an item in its window's coordinates, where a click on it lands.
QPoint quickItemCentre(const QQuickItem *item);
