/*
 * Collects the layer items of a board by searching the object tree below a given item, so that
 * other code can hold typed pointers to them. Each lookup stands alone and leaves null where
 * nothing fits, and the completeness test then tells whether the whole set is there. The pointers
 * are a snapshot: they don't follow items created or destroyed later.
 */
#include "modules/live/draws/TQDrawBoardItems.h"

#include "modules/live/draws/TQDrawBackgroundLayout.h"
#include "modules/live/draws/TQDrawForegroundLayout.h"
#include "modules/live/draws/TQDrawShadeView.h"
#include "modules/live/draws/TQDrawSketchView.h"
#include "modules/live/draws/TQDrawTemporalLayout.h"
#include "modules/live/draws/TQDrawTemporalView.h"
#include "modules/live/draws/TQDrawTouchView.h"

namespace {

template <typename T>
T *findNamed(QObject *under, const char *name)
{
    // findChild searches the whole subtree by QObject parentage, leaving out `under` itself. Name
    // and type must both match, so an item with the right name but another class gives null, as
    // does a null `under`.
    return under ? under->findChild<T *>(QLatin1String(name)) : nullptr;
}

} // namespace

TQDrawBoardItems TQDrawBoardItems::findUnder(QObject *under)
{
    TQDrawBoardItems items;
    items.temporalView = findNamed<TQDrawTemporalView>(under, "tqdrawtemporalview0");
    items.sketchView = findNamed<TQDrawSketchView>(under, "tqdrawsketchview0");
    items.shadeView = findNamed<TQDrawShadeView>(under, "mTemporalShade0");
    items.temporalLayout = findNamed<TQDrawTemporalLayout>(under, "mTemporalLayout0");
    items.touchView = findNamed<TQDrawTouchView>(under, "touchView0");
    items.backgroundLayout = findNamed<TQDrawBackgroundLayout>(under, "tqdrawbackgroundLayout");
    // Names are compared exactly, case and spelling included, so this string has to change
    // together with the item's objectName.
    items.foregroundLayout = findNamed<TQDrawForegroundLayout>(under, "tqdrawforgroundLayout");
    items.containerItem = findNamed<QQuickItem>(under, "containerItem0");
    items.boardContainer = findNamed<QQuickItem>(under, "draw_board_container");
    return items;
}

bool TQDrawBoardItems::complete() const
{
    return temporalView && sketchView && shadeView && temporalLayout && touchView && backgroundLayout
           && foregroundLayout && containerItem && boardContainer;
}
