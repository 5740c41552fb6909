#pragma once

#include <QPoint>
#include <QString>

class QQuickItem;

// The first visible item of that object name below `under` (depth first,
// `under` itself not included), or null. Hidden items are skipped because
// cards and panels keep alternatives of one name and show only one.
QQuickItem *visibleQuickItem(QQuickItem *under, const QString &name);

// The middle of an item in its window's coordinates, where a click on it lands.
QPoint quickItemCentre(const QQuickItem *item);
