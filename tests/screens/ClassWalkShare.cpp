// Screen sharing from the top menu's "屏幕共享": the class window becomes
// the compact, stay-on-top student list with its stop control beside the
// region frame; stopping brings the whole class back.
#include "ClassWalk.h"

#include "ModalAnswerer.h"
#include "ScreensWalk.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/sharescreen/TQShareScreenManager.h"

#include <QQuickItem>
#include <QTest>

using namespace ScreensWalk;

void walkShareScreen(ClassWalk &walk)
{
    TQLiveBroadCastActivity *live = walk.live;
    const QSize classSize = live->size();
    // The notice before sharing has one button, "开始分享".
    const ModalAnswerer::Answer before = walk.boxes->answer();
    walk.boxes->setAnswer(ModalAnswerer::PressFirst);
    walk.click(QStringLiteral("shareScreenItem"));
    walk.boxes->setAnswer(before);
    QQuickItem *stop = nullptr;
    if (!waitFor([&] {
            stop = walk.item(QStringLiteral("stopShareButton"));
            return live->shareScreenManager() && live->shareScreenManager()->isSelectRectVisible() && stop
                   && stop->isVisible() && live->isVisible();
        }, "the compact share window"))
        return;
    QTest::qWait(1000);
    walk.saveScreen(QStringLiteral("class_sharing"));
    walk.savePage(QStringLiteral("class_sharing_window"));

    walk.click(QStringLiteral("stopShareButton"));
    waitFor([&] { return !live->shareScreenManager()->isSelectRectVisible() && live->size() == classSize; },
            "the class to come back after sharing");
    QTest::qWait(1000);
    walk.saveScreen(QStringLiteral("class_share_stopped"));
    walk.savePage(QStringLiteral("class_after_share"));
}
