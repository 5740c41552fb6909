#include "WheelTurn.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

bool turnWheelOver(QQuickWindow *view, QQuickItem *list, bool up)
{
    // A list already at the end the wheel turns towards cannot move; waiting
    // out the second below would only tell the same, slowly.
    if (list->property(up ? "atYBeginning" : "atYEnd").toBool())
        return false;
    const QPointF centre = list->mapRectToScene(QRectF(0, 0, list->width(), list->height())).center();
    QTest::mouseMove(view, centre.toPoint());
    const qreal before = list->property("contentY").toReal();
    QWheelEvent wheel(centre, view->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    const bool turned = QTest::qWaitFor([&] { return list->property("contentY").toReal() != before; }, 1000);
    // A flick the wheel started comes to rest first.
    (void)QTest::qWaitFor([&] { return !list->property("moving").toBool(); }, 2000);
    return turned;
}
