// The screenshot tool from the top menu's "截图": it covers the screen with
// the frozen desktop, Escape leaves it, and a click takes the whole picture
// onto the board.
#include "ClassWalk.h"

#include "ScreensWalk.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/draws/TQDrawManager.h"
#include "utils/screenShot/CScreenShot.h"

#include "TopLevelWidgets.h"

#include <QPointer>
#include <QQuickItem>
#include <QTest>

using namespace ScreensWalk;

namespace {

QPointer<CScreenShot> openScreenShot(ClassWalk &walk)
{
    walk.click(QStringLiteral("screenShotItem"));
    QPointer<CScreenShot> shot;
    waitFor([&] {
        const QList<CScreenShot *> open = topLevelWidgetsOf<CScreenShot>();
        shot = open.isEmpty() ? nullptr : open.first();
        return shot && shot->isVisible();
    }, "the screenshot tool");
    return shot;
}

} // namespace

void walkScreenShot(ClassWalk &walk)
{
    QPointer<CScreenShot> shot = openScreenShot(walk);
    if (!shot)
        return;
    QTest::qWait(500);
    walk.saveScreen(QStringLiteral("class_screenshot"));
    QTest::keyClick(shot.data(), Qt::Key_Escape);
    waitFor([&] { return shot.isNull(); }, "Escape to close the screenshot tool");
    QTest::qWait(300);
    walk.saveScreen(QStringLiteral("class_screenshot_escaped"));

    // A click takes the whole picture onto the drawing area.
    shot = openScreenShot(walk);
    if (!shot)
        return;
    QTest::mouseClick(shot.data(), Qt::LeftButton, Qt::NoModifier, shot->rect().center());
    waitFor([&] { return shot.isNull(); }, "a click to take the picture");
    // The board holds its students' pens back for a moment under a shade,
    // then offers the picture for placing.
    QQuickItem *shade = walk.item(QStringLiteral("mTemporalShade0"));
    waitFor([&] { return shade && shade->isVisible(); }, "the board to take the picture");
    waitFor([&] { return !shade->isVisible(); }, "the board to offer the picture", 10000);
    QTest::qWait(500);
    walk.saveScreen(QStringLiteral("class_screenshot_taken"));
}
