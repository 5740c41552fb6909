/*
 * Makes the native items and two text helpers available to QML as version 1.0 of two modules. One
 * call_once covers the whole list, so later calls do nothing and callers that arrive during the
 * first one wait until the list is complete. QML creates the items itself, while the helpers come
 * from factory lambdas that run when an engine first needs them.
 */
#include "QmlTypes.h"

#include "modules/live/draws/TQDrawBackgroundLayout.h"
#include "modules/live/draws/TQDrawForegroundLayout.h"
#include "modules/live/draws/TQDrawShadeView.h"
#include "modules/live/draws/TQDrawSketchView.h"
#include "modules/live/draws/TQDrawTemporalLayout.h"
#include "modules/live/draws/TQDrawTemporalView.h"
#include "modules/live/draws/TQDrawTouchView.h"
#include "modules/live/player/TQVideoFrameView.h"
#include "modules/live/userlist/TQAgoraVideoWidget.h"
#include "modules/live/videoprocess/TQPreviewView.h"
#include "utils/widgets/CQrEncodeWidget.h"
#include "utils/text/StudentName.h"
#include "utils/text/TextCut.h"

#include <QtQml>

#include <mutex>

void registerClassQmlTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The one item whose QML name differs from its class name; QML files depend on the string,
        // so renaming the class does not affect them.
        qmlRegisterType<TQAgoraVideoWidget>(kVideoWidgetModule, 1, 0, "AVideoWidget");
        qmlRegisterType<CQrEncodeWidget>(kControlsModule, 1, 0, "CQrEncodeWidget");
        qmlRegisterType<TQDrawForegroundLayout>(kControlsModule, 1, 0, "TQDrawForegroundLayout");
        qmlRegisterType<TQDrawTemporalView>(kControlsModule, 1, 0, "TQDrawTemporalView");
        qmlRegisterType<TQDrawSketchView>(kControlsModule, 1, 0, "TQDrawSketchView");
        qmlRegisterType<TQDrawBackgroundLayout>(kControlsModule, 1, 0, "TQDrawBackgroundLayout");
        qmlRegisterType<TQDrawShadeView>(kControlsModule, 1, 0, "TQDrawShadeView");
        qmlRegisterType<TQDrawTemporalLayout>(kControlsModule, 1, 0, "TQDrawTemporalLayout");
        qmlRegisterType<TQDrawTouchView>(kControlsModule, 1, 0, "TQDrawTouchView");
        qmlRegisterType<TQPreviewView>(kControlsModule, 1, 0, "TQPreviewView");
        qmlRegisterType<TQVideoFrameView>(kControlsModule, 1, 0, "TQVideoFrameView");
        // Each engine owns the one it asked for.
        qmlRegisterSingletonType<TextCut>(kControlsModule, 1, 0, "TextCut",
                                          [](QQmlEngine *, QJSEngine *) -> QObject * { return new TextCut; });
        // Returns a new object on each call, because an engine deletes its singleton when it goes;
        // a shared one would vanish for the other engines.
        qmlRegisterSingletonType<StudentName>(kControlsModule, 1, 0, "StudentName",
                                              [](QQmlEngine *, QJSEngine *) -> QObject * { return new StudentName; });
    });
}
