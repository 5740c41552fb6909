#pragma once

class QQuickItem;
class QQuickWindow;

// One turn of the mouse wheel over the middle of a scrolling list, as the
// teacher turns it (the pointer rests there first): up when `up`, else down.
// Waits until the list moved and came to rest; false when it did not move
// (at its end, or the turn swallowed by the end of an earlier flick).
bool turnWheelOver(QQuickWindow *view, QQuickItem *list, bool up);
