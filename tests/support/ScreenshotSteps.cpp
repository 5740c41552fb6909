/*
 * Plays the user's part on an open screenshot: finds its only top-level widget, drags a selection
 * across it, then clicks the tool label whose tooltip equals the requested text.
 */
#include "ScreenshotSteps.h"

#include "TopLevelWidgets.h"

#include "utils/widgets/CClickLabel.h"
#include "utils/screenShot/CScreenShot.h"
#include "utils/screenShot/CScreenShotTool.h"

#include <QWindow>
#include <QtTest>

bool pasteScreenshotSelection(const QString &paste)
{
    const QList<CScreenShot *> shots = topLevelWidgetsOf<CScreenShot>();
    if (shots.size() != 1 || !QTest::qWaitForWindowExposed(shots.first()))
        return false;
    CScreenShot *shot = shots.first();
    const QPoint middle = shot->rect().center();
    QWindow *handle = shot->windowHandle();
    // With the middle at (500, 400), the drag goes from (400, 320) through the middle to (600,
    // 480). The selection must exist before the tool's items are searched.
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, middle - QPoint(100, 80));
    QTest::mouseMove(handle, middle);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, middle + QPoint(100, 80));
    for (CClickLabel *item : shot->tool()->items()) {
        if (item->toolTip() == paste) {
            QTest::mouseClick(item, Qt::LeftButton);
            return true;
        }
    }
    return false;
}
