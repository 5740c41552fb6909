// The teacher's own tools from the class's top menu: the pens on the board,
// the brush card under "更多", the shape menu on its first opening, and
// typing onto the board.
#include "ClassWalk.h"

#include "ScreensWalk.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/draws/TQDrawManager.h"

#include <QQuickItem>
#include <QTest>

#include <cmath>

using namespace ScreensWalk;

namespace {

// A wave across the board, dragged with the left button held, as a teacher
// writes with the mouse.
void drawWave(ClassWalk &walk, qreal row)
{
    QQuickItem *board = walk.item(QStringLiteral("touchView0"));
    if (!board) {
        fail(QStringLiteral("no board to write on"));
        return;
    }
    const QPointF origin = board->mapToScene(QPointF(board->width() * 0.15, board->height() * row));
    const qreal span = board->width() * 0.6;
    QTest::mousePress(walk.view(), Qt::LeftButton, Qt::NoModifier, origin.toPoint());
    for (int step = 1; step <= 40; ++step) {
        const qreal x = span * step / 40;
        const qreal y = std::sin(step * 0.3) * board->height() * 0.06;
        QTest::mouseMove(walk.view(), (origin + QPointF(x, y)).toPoint(), 10);
    }
    QTest::mouseRelease(walk.view(), Qt::LeftButton, Qt::NoModifier, (origin + QPointF(span, 0)).toPoint());
}

void waitForBoard(ClassWalk &walk)
{
    waitFor([&] { return walk.live->drawManager() && walk.live->drawManager()->queuedActionCount() == 0; },
            "the board to draw");
}

} // namespace

void walkWritingTools(ClassWalk &walk)
{
    walk.click(QStringLiteral("linePenItem"));
    drawWave(walk, 0.3);
    walk.click(QStringLiteral("penItem"));
    drawWave(walk, 0.45);
    waitForBoard(walk);
    walk.savePage(QStringLiteral("class_pens"));
}

void walkBrushMenu(ClassWalk &walk)
{
    walk.click(QStringLiteral("morePenItem"));
    QQuickItem *card = walk.item(QStringLiteral("brushMenu"));
    if (!waitFor([&] { return card && card->isVisible() && find(card, QStringLiteral("brushStyle3")); },
                 "the brush card"))
        return;
    // The calligraphy brush, red, thick.
    for (const char *choice : {"brushStyle3", "brushColor1", "brushSize41"}) {
        QQuickItem *item = nullptr;
        if (!waitFor([&] { return (item = find(card, QString::fromLatin1(choice))) && item->width() > 0; },
                     choice))
            return;
        // The card lays out what a choice changed on its next frame.
        QTest::qWait(200);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(walk.view(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    QTest::qWait(300);
    walk.savePage(QStringLiteral("class_brush_menu"));
    // "更多" again closes the card; the brush writes as chosen.
    walk.click(QStringLiteral("morePenItem"));
    waitFor([&] { return !card->isVisible(); }, "the brush card to close");
    drawWave(walk, 0.6);
    waitForBoard(walk);
    walk.savePage(QStringLiteral("class_brush_drawn"));
}

void walkShapeMenu(ClassWalk &walk)
{
    // The first opening in this class: the menu must come with its subjects.
    walk.click(QStringLiteral("teachingShapeItem"));
    QQuickItem *tabs = nullptr;
    waitFor([&] {
        tabs = walk.item(QStringLiteral("subjectTabs"));
        return tabs && tabs->isVisible() && walk.item(QStringLiteral("subject_0"));
    }, "the shape menu with its subjects");
    walk.savePage(QStringLiteral("class_shape_menu"));
    // Pressed again, the item closes its menu.
    walk.click(QStringLiteral("teachingShapeItem"));
    waitFor([&] { return !tabs || !tabs->isVisible(); }, "the shape menu to close");
}

void walkTyping(ClassWalk &walk)
{
    walk.click(QStringLiteral("typeWordItem"));
    QQuickItem *panel = walk.item(QStringLiteral("typingTextPanel"));
    if (!waitFor([&] { return panel && panel->isVisible(); }, "the typing panel"))
        return;
    // A click on the board places the text; the teacher types.
    QQuickItem *board = walk.item(QStringLiteral("touchView0"));
    const QPointF spot = board->mapToScene(QPointF(board->width() * 0.2, board->height() * 0.65));
    QTest::mouseClick(walk.view(), Qt::LeftButton, Qt::NoModifier, spot.toPoint());
    for (char key : QByteArray("y = x^2 - 2x + 1"))
        QTest::keyClick(walk.view(), key);
    QTest::qWait(1000);
    walk.savePage(QStringLiteral("class_typing"));
    // "打字" again closes the panel; the text stays on the board as a picture.
    walk.click(QStringLiteral("typeWordItem"));
    waitFor([&] { return !panel->isVisible(); }, "the typing panel to close");
    waitForBoard(walk);
    QTest::qWait(800);
    walk.savePage(QStringLiteral("class_typed"));
}
