// The screenshot tool from the top menu's "截图": it covers the screen with
// the frozen desktop, Escape leaves it; the teacher drags out a selection,
// annotates it and pastes it onto the drawing area.
#include "ClassWalk.h"

#include "ScreensWalk.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQDrawShadeView.h"
#include "utils/widgets/CClickLabel.h"
#include "utils/screenShot/CScreenShot.h"
#include "utils/screenShot/CScreenShotTextEdit.h"
#include "utils/screenShot/CScreenShotTool.h"

#include "TopLevelWidgets.h"

#include <QInputMethodEvent>
#include <QPointer>
#include <QQuickItem>
#include <QTest>
#include <QWindow>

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

// A drag on the tool through its window, as the pointer does.
void drag(CScreenShot *shot, const QPoint &from, const QPoint &to)
{
    QWindow *window = shot->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(window, from + (to - from) * step / 10, 10);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
}

// A click on the tool bar's item with the tool tip.
bool clickTool(CScreenShot *shot, const char *toolTip)
{
    for (CClickLabel *item : shot->tool()->items()) {
        if (item->toolTip() == QString::fromUtf8(toolTip)) {
            QTest::mouseClick(item, Qt::LeftButton);
            return true;
        }
    }
    fail(QStringLiteral("no %1 on the screenshot tool bar").arg(QString::fromUtf8(toolTip)));
    return false;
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

    // A selection, a box and a word on it, then "贴到讲义区".
    shot = openScreenShot(walk);
    if (!shot)
        return;
    const QRect area = shot->rect();
    const QPoint from(area.width() / 5, area.height() / 5);
    const QPoint to(area.width() * 3 / 5, area.height() * 3 / 5);
    drag(shot, from, to);
    if (!clickTool(shot, "方框"))
        return;
    drag(shot, from + QPoint(40, 40), from + QPoint(260, 160));
    if (!clickTool(shot, "文字"))
        return;
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("看这里"));
    QCoreApplication::sendEvent(shot->textBox(), &typed);
    QTest::qWait(300);
    walk.saveScreen(QStringLiteral("class_screenshot_annotated"));
    if (!clickTool(shot, "贴到讲义区"))
        return;
    waitFor([&] { return shot.isNull(); }, "the pasted screenshot to close");
    // The board holds its students' pens back for a moment under a shade
    // with a message, then offers the picture for placing inside a frame
    // drawn by the same item without one.
    auto *shade = qobject_cast<TQDrawShadeView *>(walk.item(QStringLiteral("mTemporalShade0")));
    const auto waiting = [&] { return shade && shade->isVisible() && !shade->message().empty(); };
    waitFor(waiting, "the board to take the picture");
    waitFor([&] { return !waiting(); }, "the board to offer the picture", 10000);
    QTest::qWait(500);
    walk.saveScreen(QStringLiteral("class_screenshot_taken"));
}
