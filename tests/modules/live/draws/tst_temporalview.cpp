// The pending-ink layer with the clock held by the test: the 30/50 ms
// throttle, the freeze of a long stroke into the second pixmap (line and
// calligraphy overlap), the empty hand-over that clears both pixmaps, where
// a pending stroke lands after scrolling, and the adaptation of the points
// per line to injected drawing times. Hand-overs are drawn later and only
// where they changed something: the picture after a series of hand-overs is
// the picture of the last list drawn from scratch, and a burst of hand-overs
// is drawn once. Through the draw manager, a class's sequence of strokes
// growing, a figure dragged, a stroke committed and a scroll leaves after
// every frame the picture a drawing from scratch leaves.
#include "ShapeHarness.h"
#include "SketchFixture.h"
#include "TestClock.h"
#include "TestLogCapture.h"
#include "TestPictures.h"

#include "modules/live/draws/TQBoardSize.h"
#include "modules/live/draws/TQDrawTemporalView.h"
#include "modules/live/draws/TQPathCircle.h"
#include "modules/live/draws/TQPathLinePenContent.h"
#include "modules/live/draws/TQPenFactory.h"
#include "shapes/TQShapeFactory.h"

#include <QtTest>

#include <map>
#include <memory>

namespace {

const QSize kSize(400, 300);
const TQBrushStyle kInk(1, kBrushColorDefault, 41, 0);

// A stroke of `count` points along row 100, as the pen leaves it.
TQPath *strokeOf(int strokeId, int count, bool calligraphy = false)
{
    std::vector<TQPointWF> feed;
    for (int i = 0; i < count; ++i) {
        TQPointWF p(20.0f + float(i % 360), 100.0f + float(i / 360));
        p.refWidth = kSize.width();
        p.refHeight = kSize.height();
        p.pressure = 4;
        feed.push_back(p);
    }
    TQPath *path = calligraphy ? static_cast<TQPath *>(new TQPathLinePenContent(TQBrushStyle(2, 101, 3, 0), strokeId))
                               : new TQPathLine(kInk, strokeId, 0, 0, 0, true, 0, 0, 0);
    path->setPoints(feed);
    return path;
}

struct Layer
{
    Layer()
    {
        setBoardSize(kSize.width(), kSize.height());
        view.setSize(QSizeF(kSize));
        view.init(&pens, kSize);
    }
    // Hands over one pending path (owned by the test until the next hand-over).
    void handOver(TQPath *path, int topOffset = 0)
    {
        pending.reset(path);
        std::vector<TQPath *> list;
        if (path)
            list.push_back(path);
        view.setPaths(list, topOffset, 0, 1.0f);
    }
    int contentAlpha(int x, int y) const { return qAlpha(view.contentImage().pixel(x, y)); }
    int frozenAlpha(int x, int y) const { return qAlpha(view.uncompletedImage().pixel(x, y)); }

    TQPenFactory pens;
    TQDrawTemporalView view;
    std::unique_ptr<TQPath> pending;
};

// Pending paths by name, as the manager replaces them: "A" and "A+" are the
// same stroke before and after it grew (two objects), "B" crosses "A", "C"
// crosses both, "O" is a filled circle over them and "P" a fountain-pen
// outline. Smoothed lines, so that curves and joins are drawn.
TQPath *namedPath(const QString &name)
{
    const TQBrushStyle ink(1, kBrushColorDefault, 82, 0);
    if (name == QLatin1String("A"))
        return strokeThrough(1, ink, {{20, 100}, {120, 90}, {200, 110}}, kSize, false);
    if (name == QLatin1String("A+"))
        return strokeThrough(1, ink, {{20, 100}, {120, 90}, {200, 110}, {300, 95}, {380, 120}}, kSize, false);
    if (name == QLatin1String("B"))
        return strokeThrough(2, TQBrushStyle(1, 102, 41, 0), {{200, 20}, {190, 150}, {210, 280}}, kSize, false);
    if (name == QLatin1String("C"))
        return strokeThrough(3, TQBrushStyle(1, 103, 123, 0), {{40, 40}, {200, 130}, {360, 260}}, kSize, false);
    if (name == QLatin1String("O")) {
        auto *circle = new TQPathCircle(TQBrushStyle(1, 104, 41, 0), 4, QRectF(150, 60, 100, 100), 0, 360, false, true);
        circle->setCanvasSize(kSize.width(), kSize.height());
        return circle;
    }
    std::vector<TQPointWF> feed;
    for (int i = 0; i < 30; ++i) {
        TQPointWF p(60.0f + 5 * i, 200.0f - 2 * i);
        p.refWidth = kSize.width();
        p.refHeight = kSize.height();
        p.pressure = 4;
        feed.push_back(p);
    }
    auto *pen = new TQPathLinePenContent(TQBrushStyle(2, 101, 3, 0), 5);
    pen->setPoints(feed);
    return pen;
}

} // namespace

class TestTemporalView : public QObject
{
    Q_OBJECT

private slots:
    void throttle_data();
    void throttle();
    void freeze_data();
    void freeze();
    void emptyHandOverClearsBoth();
    void pendingStrokeFollowsTheScroll();
    void pastePreview();
    void adaptation_data();
    void adaptation();
    void drawingOnlyWhatChanged_data();
    void drawingOnlyWhatChanged();
    void burstDrawnOnce();
    void classSequenceMatchesDrawingFromScratch();
};

void TestTemporalView::throttle_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<bool>("updated");
    QTest::newRow("10 ms: skipped") << 20 << 10 << false;
    QTest::newRow("30 ms: drawn") << 20 << 30 << true;
    QTest::newRow("long stroke, 40 ms: skipped") << 200 << 40 << false;
    QTest::newRow("long stroke, 50 ms: drawn") << 200 << 50 << true;
}

void TestTemporalView::throttle()
{
    QFETCH(int, points);
    QFETCH(int, gapMs);
    QFETCH(bool, updated);
    TestClock clock(1700000000000);
    Layer layer;
    layer.handOver(strokeOf(7, points));  // a new stroke
    clock.advance(60);
    layer.handOver(strokeOf(7, points));  // same stroke, counted
    QCOMPARE(layer.view.lastPointCount(), points);
    clock.advance(gapMs);
    layer.handOver(strokeOf(7, points + 5));
    QCOMPARE(layer.view.lastPointCount(), updated ? points + 5 : points);

    // A path added or removed is never held back.
    clock.advance(1);
    layer.handOver(nullptr);
    QCOMPARE(layer.view.strokePathCount(), 0);
}

void TestTemporalView::freeze_data()
{
    QTest::addColumn<bool>("calligraphy");
    QTest::addColumn<int>("drawnBase");
    QTest::newRow("line") << false << 479;
    QTest::newRow("calligraphy") << true << 476;
}

void TestTemporalView::freeze()
{
    QFETCH(bool, calligraphy);
    QFETCH(int, drawnBase);
    TestClock clock(1700000000000);
    Layer layer;
    layer.handOver(strokeOf(9, 10, calligraphy));
    clock.advance(60);
    layer.handOver(strokeOf(9, 480, calligraphy));
    QCOMPARE(layer.view.drawnBase(), 0);
    QCOMPARE(layer.view.lastPointCount(), 480);
    QVERIFY(layer.contentAlpha(30, 100) > 0);
    QCOMPARE(layer.frozenAlpha(30, 100), 0);

    // 520 - 0 > 500: the picture so far is frozen and only the tail is drawn.
    clock.advance(60);
    layer.handOver(strokeOf(9, 520, calligraphy));
    QCOMPARE(layer.view.drawnBase(), drawnBase);
    QCOMPARE(layer.view.lastPointCount(), 480);
    QVERIFY(layer.frozenAlpha(30, 100) > 0);
    QCOMPARE(layer.contentAlpha(30, 100), 0);

    // The next update that does not freeze counts again.
    clock.advance(60);
    layer.handOver(strokeOf(9, 530, calligraphy));
    QCOMPARE(layer.view.drawnBase(), drawnBase);
    QCOMPARE(layer.view.lastPointCount(), 530);
}

void TestTemporalView::emptyHandOverClearsBoth()
{
    TestClock clock(1700000000000);
    Layer layer;
    layer.handOver(strokeOf(3, 10));
    for (int n : {480, 520}) {
        clock.advance(60);
        layer.handOver(strokeOf(3, n));
    }
    QVERIFY(layer.frozenAlpha(30, 100) > 0);
    clock.advance(60);
    layer.handOver(nullptr);
    QCOMPARE(layer.view.drawnBase(), 0);
    QCOMPARE(layer.view.contentImage(), [] { QImage i(kSize, QImage::Format_ARGB32_Premultiplied); i.fill(Qt::transparent); return i; }());
    QCOMPARE(layer.frozenAlpha(30, 100), 0);
}

void TestTemporalView::pendingStrokeFollowsTheScroll()
{
    TestClock clock(1700000000000);
    Layer layer;
    // Page row 250 seen from a window scrolled to page row 200: item row 50.
    layer.handOver(strokeThrough(4, kInk, {{20, 250}, {380, 250}}, kSize), 200);
    QCOMPARE(layer.contentAlpha(200, 50), 255);
    QCOMPARE(layer.contentAlpha(200, 250), 0);
    QCOMPARE(layer.pending->drawnCount, 0);
}

void TestTemporalView::pastePreview()
{
    Layer layer;
    QPixmap picture(10, 10);
    picture.fill(Qt::red);
    layer.view.showPastePreview(&picture, QRect(100, 50, 40, 20));
    QCOMPARE(paintedBounds(layer.view.uncompletedImage()), QRect(100, 50, 40, 20));
    layer.view.showPastePreview(&picture, QRect(0, 0, 5, 5));
    QCOMPARE(paintedBounds(layer.view.uncompletedImage()), QRect(0, 0, 5, 5));
}

void TestTemporalView::adaptation_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("copyMs");
    QTest::addColumn<int>("drawMs");
    QTest::addColumn<int>("after");
    QTest::newRow("fast: unchanged") << 500 << 10 << 10 << 500;
    QTest::newRow("25 ms drawing: -10") << 500 << 0 << 25 << 490;
    QTest::newRow("25 ms copying: -10") << 500 << 25 << 3 << 490;
    QTest::newRow("35 ms: halved") << 500 << 0 << 35 << 250;
    QTest::newRow("halved below 30") << 40 << 0 << 35 << 30;
    QTest::newRow("-10 below 30") << 30 << 0 << 25 << 30;
}

void TestTemporalView::adaptation()
{
    QFETCH(int, start);
    QFETCH(int, copyMs);
    QFETCH(int, drawMs);
    QFETCH(int, after);
    Layer layer;
    // Bring the limit down to `start` by slow paths of 25 ms.
    while (layer.view.maxPointsPerLine() > start)
        layer.view.adaptToDrawingTimes(0, 25, 0);
    QCOMPARE(layer.view.maxPointsPerLine(), start);
    TestLogCapture log;
    layer.view.adaptToDrawingTimes(copyMs, drawMs, 77);
    QCOMPARE(layer.view.maxPointsPerLine(), after);
    const bool slow = copyMs > 10 || drawMs > 10;
    QCOMPARE(log.messages().filter("point count 77").size(), slow ? 1 : 0);
}

void TestTemporalView::drawingOnlyWhatChanged_data()
{
    // Hand-overs separated by "|", each a list of named paths and, after
    // "@", the top offset; the last list is also drawn from scratch on a
    // second layer and the two pictures must be the same.
    QTest::addColumn<QString>("handOvers");
    QTest::addColumn<bool>("fromScratch");
    QTest::newRow("add") << "A | A B" << false;
    QTest::newRow("add two") << "A | A B O P" << false;
    QTest::newRow("extend") << "A | A+" << false;
    QTest::newRow("extend under others") << "B C A | B C A+" << false;
    QTest::newRow("remove crossed") << "A B C | A C" << false;
    QTest::newRow("remove the first") << "B C O | C O" << false;
    QTest::newRow("remove and add") << "A B | A C" << false;
    QTest::newRow("remove all") << "A B P | " << false;
    QTest::newRow("grown path moves last") << "A B | B A+" << false;
    QTest::newRow("reordered") << "A B | B A" << true;
    QTest::newRow("scroll") << "A B | A B @40" << true;
}

void TestTemporalView::drawingOnlyWhatChanged()
{
    QFETCH(QString, handOvers);
    QFETCH(bool, fromScratch);
    TestClock clock(1700000000000);
    std::map<QString, std::unique_ptr<TQPath>> made;
    const auto listOf = [&](QString text, int *top) {
        *top = 0;
        const int at = text.indexOf(QLatin1Char('@'));
        if (at >= 0) {
            *top = text.mid(at + 1).toInt();
            text = text.left(at);
        }
        std::vector<TQPath *> list;
        for (const QString &name : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            std::unique_ptr<TQPath> &path = made[name];
            if (!path)
                path.reset(namedPath(name));
            list.push_back(path.get());
        }
        return list;
    };

    Layer layer;
    const QStringList steps = handOvers.split(QLatin1Char('|'));
    int top = 0;
    std::vector<TQPath *> list;
    int scratchBefore = 0;
    for (const QString &step : steps) {
        clock.advance(60);
        scratchBefore = layer.view.drawingsFromScratch();
        list = listOf(step, &top);
        layer.view.setPaths(list, top, 0, 1.0f);
        // A frame between the hand-overs.
        layer.view.contentImage();
    }
    QCOMPARE(layer.view.drawingsFromScratch() > scratchBefore, fromScratch);

    Layer whole;
    whole.view.setPaths(list, top, 0, 1.0f);
    const QImage expected = whole.view.contentImage();
    QCOMPARE(layer.view.contentImage(), expected);
    if (!list.empty())
        QVERIFY(!paintedBounds(expected).isEmpty());
}

void TestTemporalView::burstDrawnOnce()
{
    // Strokes that come and go between two frames are never drawn; the
    // frame draws what is pending then, once, and only where it changed.
    TestClock clock(1700000000000);
    Layer layer;
    std::vector<std::unique_ptr<TQPath>> strokes;
    std::vector<TQPath *> list;
    for (int i = 0; i < 20; ++i) {
        strokes.emplace_back(strokeThrough(10 + i, kInk, {{20.0, 10.0 + 10 * i}, {300.0, 10.0 + 10 * i}}, kSize));
        list.push_back(strokes.back().get());
        layer.view.setPaths(list, 0, 0, 1.0f);
        if (i % 2 == 1) {
            list.pop_back();
            layer.view.setPaths(list, 0, 0, 1.0f);
        }
    }
    QCOMPARE(layer.view.drawingsFromScratch(), 0);
    layer.view.drawWithoutFrames();
    QCOMPARE(layer.view.drawingsFromScratch(), 1);
    // The strokes taken back in the burst left nothing; the others are there.
    const QImage picture = layer.view.uncompletedImage();
    const QImage content = layer.view.contentImage();
    QCOMPARE(qAlpha(content.pixel(200, 10)), 255);
    QCOMPARE(qAlpha(content.pixel(200, 20)), 0);
    QCOMPARE(paintedBounds(picture), QRect());

    // One more stroke: drawn on top, nothing drawn from scratch.
    strokes.emplace_back(strokeThrough(99, kInk, {{20, 250}, {380, 250}}, kSize));
    list.push_back(strokes.back().get());
    clock.advance(60);
    layer.view.setPaths(list, 0, 0, 1.0f);
    layer.view.drawWithoutFrames();
    QCOMPARE(layer.view.drawingsFromScratch(), 1);
    QCOMPARE(qAlpha(layer.view.contentImage().pixel(200, 250)), 255);
}

void TestTemporalView::classSequenceMatchesDrawingFromScratch()
{
    // The manager's layer after each frame against a second layer handed the
    // same pending paths once: every pixel the same.
    ShapeHarness h;
    TQDrawManager &manager = h.board.manager;
    int frames = 0;
    QImage shown;
    // True when the frame's picture is the one drawn from scratch and nothing
    // was frozen (the content is the whole picture); pictures of a mismatch
    // are saved.
    const auto frame = [&] {
        h.clock.advance(60);
        h.board.drain();
        TQPenFactory pens;
        TQDrawTemporalView whole;
        whole.setSize(QSizeF(1000, 640));
        whole.init(&pens, QSize(1000, 640));
        whole.setPaths(manager.pendingPaths(), manager.topOffset(), manager.xOffset(), manager.zoom());
        const QImage expected = whole.contentImage();
        shown = h.board.temporalView.contentImage();
        ++frames;
        if (shown == expected)
            return paintedBounds(h.board.temporalView.uncompletedImage()).isEmpty();
        saveTestPicture(shown, QStringLiteral("temporal-sequence-shown-%1").arg(frames));
        saveTestPicture(expected, QStringLiteral("temporal-sequence-expected-%1").arg(frames));
        return false;
    };
    const int fromStudent = 20002;
    // Two strokes grow piece by piece, a student's under the teacher's.
    const auto piece = [&](int strokeId, int sender, int row, int i) {
        std::vector<TQPointW> points;
        for (int k = 0; k <= 8; ++k)
            points.emplace_back(4 * (60 + 40 * i + 5 * k), 4 * (row + ((i * 8 + k) % 7) * 6), 0);
        manager.queueDrawLine(points, 4000, 2560, 0, 0, 501, 0, TQBrushStyle(1, 102 + strokeId % 3, 41, 0), false,
                              sender != fromStudent, strokeId, sender, 0);
    };
    // Pieces come some 60 ms apart: a growing stroke's hand-overs within
    // 30 ms of each other are not drawn (the throttle), whatever the layer.
    for (int i = 0; i < 6; ++i) {
        piece(70, fromStudent, 300, i);
        h.clock.advance(60);
        h.board.drain();
        if (i < 5)
            piece(71, DrawManagerFixture::kTeacher, 320, i);
        QVERIFY2(frame(), "strokes growing");
    }
    QCOMPARE(manager.pendingPaths().size(), size_t(2));
    // The teacher's stroke is committed, the student's stays pending.
    manager.queueSave(501, 0, 71, DrawManagerFixture::kTeacher);
    QVERIFY2(frame(), "a stroke committed");
    QCOMPARE(manager.pendingPaths().size(), size_t(1));

    // A tight grid dragged by its corner over the student's stroke.
    h.install(createShape(2005, TQShapeParams()));
    const QPointF grip = h.controlPoints().back();
    h.touch(grip, 0);
    QVERIFY2(frame(), "a figure placed");
    for (int i = 1; i <= 5; ++i) {
        h.touch(grip + QPointF(-25 * i, 15 * i), 1);
        QVERIFY2(frame(), "a figure dragged");
    }
    QVERIFY(manager.pendingPaths().size() > 10);
    // The board scrolls with the figure still held, which moves on.
    manager.queueMoveUpDown(501, 0, 4000, 2560, 4 * 80, 4 * 80, 0, 0, false, DrawManagerFixture::kTeacher);
    QVERIFY2(frame(), "a scroll");
    QCOMPARE(manager.topOffset(), 80);
    h.touch(grip + QPointF(-150, 60), 1);
    QVERIFY2(frame(), "a figure dragged after the scroll");
    saveTestPicture(shown, QStringLiteral("temporal-sequence-last"));
    // The grid, narrowed by the drag, is there.
    QVERIFY(paintedBounds(shown).height() > 150);
    h.touch(grip + QPointF(-150, 60), 2);
    QVERIFY2(frame(), "a figure released");
}

QTEST_MAIN(TestTemporalView)
#include "tst_temporalview.moc"
