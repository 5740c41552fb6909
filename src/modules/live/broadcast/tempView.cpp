/*
 * Feeds pen tablet events to the board's touch layer while a target is set. A press resets the
 * stroke's state, moves are forwarded only between press and release, and repeated positions are
 * thinned out. The early presses are also timed and logged on release.
 */
#include "modules/live/broadcast/tempView.h"

#include "modules/live/draws/TQDrawTouchView.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <QTabletEvent>

tempView::tempView()
    : QQuickView()
{
}

void tempView::tabletEvent(QTabletEvent *event)
{
    // Left unaccepted until there is a board: Qt then makes mouse input out
    // of the pen.
    if (!touchTarget)
        return;
    const QPoint position = event->globalPos();
    switch (event->type()) {
    case QEvent::TabletPress:
        // Forgets the last stroke's position, so a first move at that same spot is not taken for a
        // repeat.
        lastPoint = QPoint(-1, -1);
        repeatCount = 0;
        pressed = true;
        moveCount = 0;
        ++pressCount;
        movesSincePress = 0;
        // The count was raised just before, so presses 1 to 19 are timed.
        if (pressCount < kTimedPresses)
            pressTime = currentTimeMillis();
        forwardToTarget(position, QEvent::TabletPress);
        break;
    case QEvent::TabletMove:
        ++moveCount;
        // Counted before the filters below, so the logged number includes moves that are not
        // forwarded.
        ++movesSincePress;
        if (!pressed)
            break;
        if (position == lastPoint) {
            // A resting pen repeats its position; one repeat is enough.
            if (++repeatCount > 1)
                break;
        } else {
            // Positions A, A, A, B forward A, A, B.
            repeatCount = 0;
        }
        lastPoint = position;
        forwardToTarget(position, QEvent::TabletMove);
        break;
    case QEvent::TabletRelease:
        // A release without a press is not forwarded.
        if (pressed) {
            lastPoint = position;
            pressed = false;
            forwardToTarget(position, QEvent::TabletRelease);
        }
        if (pressCount < kTimedPresses)
            CLog::log(QStringLiteral("touch event %1-%2 get point %3")
                          .arg(pressTime)
                          .arg(currentTimeMillis())
                          .arg(movesSincePress),
                      QStringLiteral("%1 ").arg(QStringLiteral("tempView::tabletEvent")));
        break;
    default:
        break;
    }
    // Taken: Qt makes no mouse events out of it.
    event->accept();
}

void tempView::forwardToTarget(QPoint globalPos, int type)
{
    // Needs a target; tabletEvent returns early without one.
    touchTarget->globalTabletEvent_slot(globalPos, type);
}
