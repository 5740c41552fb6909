#pragma once

class QObject;
class QQuickItem;
class TQDrawBackgroundLayout;
class TQDrawForegroundLayout;
class TQDrawShadeView;
class TQDrawSketchView;
class TQDrawTemporalLayout;
class TQDrawTemporalView;
class TQDrawTouchView;

// The layer items of one board's QML stack (ViewLiveClassDrawLayout.qml),
// found by their object names below an item. The class board and the
// homework review board are two such stacks; none of the items is owned.
struct TQDrawBoardItems
{
    static TQDrawBoardItems findUnder(QObject *under);
    // Every layer was found: a board can be built over them.
    bool complete() const;

    TQDrawTemporalView *temporalView = nullptr;
    TQDrawSketchView *sketchView = nullptr;
    TQDrawShadeView *shadeView = nullptr;
    TQDrawTemporalLayout *temporalLayout = nullptr;
    TQDrawTouchView *touchView = nullptr;
    TQDrawBackgroundLayout *backgroundLayout = nullptr;
    TQDrawForegroundLayout *foregroundLayout = nullptr;
    QQuickItem *containerItem = nullptr;
    QQuickItem *boardContainer = nullptr;
};
