// The touch view on top of the board's real QML stack in a shown QQuickView:
// mouse, tablet and wheel events sent through the window, on a fixed clock,
// and what reached the draw manager's current tool (a recording tool, or the
// real pen for the queued actions), its scroll position and the toasts.
#include "BoardSceneFixture.h"
#include "TestClock.h"

#include "actions/drawing/TQDrawingActionLine.h"
#include "actions/drawing/TQDrawingActionMoveUpDown.h"
#include "modules/live/draws/TQTouchInputProcessor.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

// Script times count from this base: play() adds it when it sets the clock and samplesText() takes
// it off again, so "@10" means the same 10 ms in a script and in the expected text.
constexpr qint64 kStart = 1000000;

// "p 10,10 @0; m 20,20 @10; r 20,20 @30": press, move, release (mouse) or
// P, M, R (tablet, in view coordinates) at a position and a time in ms
// after kStart.
void play(BoardSceneFixture &f, TestClock &clock, const QString &script)
{
    // A step must hold exactly a kind, a position and a time, since parts.at(1) and parts.at(2)
    // are read unchecked. Empty parts are skipped, so a script may end in ";" but not in "; ",
    // which would leave a blank step.
    for (const QString &step : script.split(';', Qt::SkipEmptyParts)) {
        const QStringList parts = step.simplified().split(' ');
        const QStringList xy = parts.at(1).split(',');
        const QPoint at(xy.at(0).toInt(), xy.at(1).toInt());
        // The clock is set before the event goes out, because the view reads the time while
        // handling it. mid(1) drops the "@".
        clock.set(kStart + parts.at(2).mid(1).toLongLong());
        const QString kind = parts.at(0);
        // Mouse kinds go through the window; the rest call the view's tablet slot directly with
        // global coordinates. The last branch takes any letter other than P and M as a tablet
        // release, so a mistyped kind is not reported.
        if (kind == "p")
            f.mouse(QEvent::MouseButtonPress, at);
        else if (kind == "m")
            f.mouse(QEvent::MouseMove, at);
        else if (kind == "r")
            f.mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
        else
            f.touchView()->globalTabletEvent_slot(f.global(at), kind == "P"   ? TQDrawTouchView::kTabletPress
                                                                 : kind == "M" ? TQDrawTouchView::kTabletMove
                                                                               : TQDrawTouchView::kTabletRelease);
    }
}

// The tool's samples as "phase x,y @t" joined by "; ".
QString samplesText(const std::vector<ToolSample> &samples)
{
    QStringList out;
    for (const ToolSample &s : samples)
        out << QStringLiteral("%1 %2,%3 @%4").arg(s.phase).arg(s.x).arg(s.y).arg(s.time - kStart);
    return out.join("; ");
}

// Only the angle delta is filled in, with the pixel delta left null. The event goes to the window,
// so Qt Quick finds the item under the point as it would for real input.
void wheel(BoardSceneFixture &f, int delta)
{
    const QPoint at(400, 300);
    QWheelEvent event(at, f.global(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(&f.view, &event);
}

// Takes the offset in view pixels and queues it in quarter pixels, so 100 goes in as 400. The new
// position holds only after drain() has applied the queue.
void scrollTo(BoardSceneFixture &f, int top)
{
    f.manager()->queueMoveUpDown(501, 0, 4 * BoardSceneFixture::kWidth, 4 * BoardSceneFixture::kHeight, top * 4,
                                 top * 4, 0, 0, false, BoardSceneFixture::kTeacher);
    f.drain();
}

} // namespace

// Qt Test calls a test function once per row of the _data slot with the same name. Each call
// builds its own scene or view, so no stroke, scroll position or toast carries over between rows.
class TestDrawTouchView : public QObject
{
    Q_OBJECT

private slots:
    void mouseReachesTool_data();
    void mouseReachesTool();
    void tabletStroke_data();
    void tabletStroke();
    void disabledDropsInput_data();
    void disabledDropsInput();
    void wheelScrolls_data();
    void wheelScrolls();
    void contentYScrolls();
    void releaseHidesPointer();
    void penStrokeQueuesLine();
    void inputBeforeInitIsDropped();
};

void TestDrawTouchView::mouseReachesTool_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("delivered");

    QTest::newRow("stroke") << "p 10,10 @0; m 20,20 @10; m 30,25 @20; r 30,25 @30"
                            << "0 10,10 @0; 1 20,20 @10; 1 30,25 @20; 2 30,25 @30";
    // The move at 13 ms is dropped, yet its position counts as the last one:
    // the next move to it is a first repeat, the one after a second.
    QTest::newRow("moves 3 ms apart") << "p 10,10 @0; m 20,20 @10; m 30,30 @13; m 30,30 @20; m 30,30 @30"
                                      << "0 10,10 @0; 1 20,20 @10; 1 30,30 @20";
    // The move at 14 ms comes 4 ms after the one before it and is lost; the move at 19 ms comes 5
    // ms after that lost one and 9 ms after the last delivered one.
    QTest::newRow("4 ms dropped, 5 ms kept") << "p 0,0 @0; m 1,1 @10; m 2,2 @14; m 3,3 @19"
                                             << "0 0,0 @0; 1 1,1 @10; 1 3,3 @19";
    QTest::newRow("three repeats after a move elsewhere")
        << "p 0,0 @0; m 5,5 @10; m 9,9 @20; m 9,9 @30; m 9,9 @40"
        << "0 0,0 @0; 1 5,5 @10; 1 9,9 @20; 1 9,9 @30";
    // Here the very first repeat is dropped, unlike a repeat of a move, which passes once: the
    // position has already been delivered as the press.
    QTest::newRow("move at the press position") << "p 10,10 @0; m 10,10 @10; m 11,10 @20"
                                                << "0 10,10 @0; 1 11,10 @20";
}

void TestDrawTouchView::mouseReachesTool()
{
    QFETCH(QString, script);
    QFETCH(QString, delivered);
    BoardSceneFixture f;
    QVERIFY(f.ready());
    f.recordTool();
    TestClock clock(kStart);

    play(f, clock, script);

    // No drain() is needed: the samples reach the recording tool while the event is being sent,
    // not through the action queue.
    QCOMPARE(samplesText(f.samples), delivered);
}

void TestDrawTouchView::tabletStroke_data()
{
    // Tablet samples are held until the mouse press at 20 ms, so the first three all carry that
    // time. From then on tablet moves pass at once, as at 30 ms. The tablet release at 40 ms only
    // supplies the position; the stroke ends with the mouse release at 50 ms.
    QTest::addColumn<int>("brushType");
    QTest::addColumn<QString>("delivered");

    // Two tablet moves before the system's late mouse press, one after it;
    // the system's own positions (300,300 and on) are not the pen's.
    const QString pen = "0 100,100 @20; 1 110,100 @20; 1 120,100 @20; 1 130,100 @30; 2 140,100 @50";
    QTest::newRow("dotted hard pen") << 0 << pen;
    QTest::newRow("solid hard pen") << 1 << pen;
    QTest::newRow("calligraphy brush keeps the mouse")
        << 2 << "0 300,300 @20; 1 301,301 @35; 2 302,302 @50";
}

void TestDrawTouchView::tabletStroke()
{
    QFETCH(int, brushType);
    QFETCH(QString, delivered);
    BoardSceneFixture f;
    QVERIFY(f.ready());
    f.recordTool();
    // The brush type decides whether the samples come from the tablet or the mouse, so it is set
    // before the stroke begins.
    f.manager()->setBrush(TQBrushStyle(brushType, kBrushColorDefault, 3, 0));
    TestClock clock(kStart);

    play(f, clock,
         "P 100,100 @0; M 110,100 @5; M 120,100 @10; p 300,300 @20; M 130,100 @30; m 301,301 @35; "
         "R 140,100 @40; r 302,302 @50");

    QCOMPARE(samplesText(f.samples), delivered);
    // The next stroke is a plain mouse stroke again.
    f.samples.clear();
    // This fails if tablet state outlives the stroke, since the old pen position would then
    // replace 50,50 or 60,60.
    play(f, clock, "p 50,50 @100; r 60,60 @120");
    QCOMPARE(samplesText(f.samples), QStringLiteral("0 50,50 @100; 2 60,60 @120"));
}

void TestDrawTouchView::disabledDropsInput_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("toasts");

    // A hint of no more than one byte counts as none. Otherwise every dropped event raises its own
    // toast, so press, move and release give three.
    QTest::newRow("no hint") << "" << 0;
    QTest::newRow("one byte hint") << "x" << 0;
    QTest::newRow("hint") << "老师已关闭书写" << 3;
}

void TestDrawTouchView::disabledDropsInput()
{
    QFETCH(QString, hint);
    QFETCH(int, toasts);
    BoardSceneFixture f;
    QVERIFY(f.ready());
    f.recordTool();
    TestClock clock(kStart);

    f.layout.setDrawingEnabled(false, hint.toStdString());
    play(f, clock, "p 10,10 @0; m 20,20 @10; r 20,20 @20");

    QVERIFY(f.samples.empty());
    QStringList expected;
    for (int i = 0; i < toasts; ++i)
        expected << hint + " 301 1000";
    QCOMPARE(f.source.toasts, expected);

    // Enabling again takes effect at the next press, with nothing left over from the dropped
    // stroke.
    f.layout.setDrawingEnabled(true, std::string());
    play(f, clock, "p 10,10 @30");
    QCOMPARE(samplesText(f.samples), QStringLiteral("0 10,10 @30"));
}

void TestDrawTouchView::wheelScrolls_data()
{
    QTest::addColumn<bool>("wheelEnabled");
    QTest::addColumn<bool>("drawingEnabled");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("top");

    // A positive delta lowers the offset. Sizes below 20 count as pixels, larger ones are divided
    // by ten: 19 gives 100 - 19 = 81, but 20 gives 100 - 2 = 98. A delta of 0 moves up 520 / 4 =
    // 130, from 200 to 70.
    QTest::newRow("120 up 12") << true << true << 100 << 120 << 88;
    QTest::newRow("-15 down 15") << true << true << 100 << -15 << 115;
    QTest::newRow("19 up 19") << true << true << 100 << 19 << 81;
    QTest::newRow("20 up 2") << true << true << 100 << 20 << 98;
    QTest::newRow("-20 down 2") << true << true << 100 << -20 << 102;
    QTest::newRow("-200 down 20") << true << true << 100 << -200 << 120;
    // A step of 0 is a quarter of the 520-pixel board.
    QTest::newRow("0 up a quarter") << true << true << 200 << 0 << 70;
    QTest::newRow("live board: wheel off") << false << true << 100 << 120 << 100;
    QTest::newRow("drawing disabled") << true << false << 100 << 120 << 100;
}

void TestDrawTouchView::wheelScrolls()
{
    QFETCH(bool, wheelEnabled);
    QFETCH(bool, drawingEnabled);
    QFETCH(int, start);
    QFETCH(int, delta);
    QFETCH(int, top);
    BoardSceneFixture f;
    QVERIFY(f.ready());
    scrollTo(f, start);
    // Confirms the starting offset first, otherwise the rows that expect no scrolling could pass
    // for the wrong reason.
    QCOMPARE(f.manager()->topOffset(), start);

    f.touchView()->setWheelScrollEnabled(wheelEnabled);
    f.layout.setDrawingEnabled(drawingEnabled, std::string());
    wheel(f, delta);
    // The wheel only queues a scroll, so the offset is read after the queue has been applied.
    f.drain();

    QCOMPARE(f.manager()->topOffset(), top);
}

void TestDrawTouchView::contentYScrolls()
{
    BoardSceneFixture f;
    QVERIFY(f.ready());

    // Goes through the property system as a QML binding would; setProperty() returns true only for
    // a declared property.
    QVERIFY(f.touchView()->setProperty("contentY", 260));
    f.drain();

    QCOMPARE(f.touchView()->contentY(), 260);
    QCOMPARE(f.manager()->topOffset(), 260);
    std::vector<int> tops;
    // Comparing the whole list also catches a second scroll action sent for the same change.
    for (TQDrawingAction *a : f.services.sentActions) {
        if (auto *move = dynamic_cast<TQDrawingActionMoveUpDown *>(a))
            tops.push_back(move->topOffset);
    }
    // Published in quarter pixels.
    QCOMPARE(tops, std::vector<int>{1040});
}

void TestDrawTouchView::releaseHidesPointer()
{
    BoardSceneFixture f;
    QVERIFY(f.ready());
    f.recordTool();
    auto *overlay = f.item<TQDrawTemporalLayout>("mTemporalLayout0");
    f.manager()->showPointer(true, 0, 101, 0, 0, QPoint(50, 50));
    QVERIFY(overlay->findView(TQDrawTemporalLayout::PointerTag));

    f.mouse(QEvent::MouseButtonPress, QPoint(50, 50));
    QElapsedTimer sinceRelease;
    // Started before the release, so the measured time can't come out shorter than the timer's
    // real wait. This test runs on real time, not on the fixed clock.
    sinceRelease.start();
    f.mouse(QEvent::MouseButtonRelease, QPoint(50, 50), Qt::NoButton);

    // The pointer goes with its timer, not before: measured, not raced
    // against a fixed wait that a loaded machine can stretch past it. A
    // coarse timer may fire up to 5% early.
    QVERIFY(overlay->findView(TQDrawTemporalLayout::PointerTag));
    // Keeps the event loop running so the timer can fire; the 10 seconds are only an upper limit.
    QTRY_VERIFY_WITH_TIMEOUT(!overlay->findView(TQDrawTemporalLayout::PointerTag), 10000);
    const qint64 shownFor = sinceRelease.elapsed();
    QVERIFY2(shownFor >= TQDrawTouchView::kPointerHideMs * 95 / 100 - 1, qPrintable(QString::number(shownFor)));
}

void TestDrawTouchView::penStrokeQueuesLine()
{
    BoardSceneFixture f;
    QVERIFY(f.ready());
    TestClock clock(kStart);

    // With the real pen, the repeat at 30 ms passes the view but adds no segment, as it lies
    // within the pen's 0.1 px limit. The repeat at 40 ms is stopped by the view. Three segments
    // remain, the last one drawn by the release.
    play(f, clock, "p 100,100 @0; m 120,110 @10; m 140,120 @20; m 140,120 @30; m 140,120 @40; r 160,130 @50");
    f.drain();

    std::vector<TQDrawingActionLine *> lines;
    for (TQDrawingAction *a : f.services.sentActions) {
        if (auto *line = dynamic_cast<TQDrawingActionLine *>(a))
            lines.push_back(line);
    }
    QVERIFY(!lines.empty());
    QStringList texts;
    for (const TQDrawingActionLine *line : lines) {
        QStringList points;
        for (const TQPointW &p : line->points)
            points << QStringLiteral("%1,%2").arg(p.x).arg(p.y);
        texts << points.join(' ');
    }
    // One line per segment, in quarter pixels.
    QCOMPARE(texts.join(" | "), QStringLiteral("400,400 480,440 | 480,440 560,480 | 560,480 640,520"));
}

void TestDrawTouchView::inputBeforeInitIsDropped()
{
    // A bare view without a scene: until init() there is no input processor, so events must return
    // early, while contentY is still stored.
    TQDrawTouchView view;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    view.onTouchEvent(&press);
    view.globalTabletEvent_slot(QPoint(1, 1), TQDrawTouchView::kTabletPress);
    view.setContentY(40);
    QCOMPARE(view.contentY(), 40);
    QVERIFY(!view.inputProcessor());

    view.init(nullptr, 820, 520, false);
    // The later size replaces the 820 x 520 given to init() in the processor as well.
    view.setViewSize(410, 260);
    QCOMPARE(view.inputProcessor()->width(), 410);
    QCOMPARE(view.inputProcessor()->height(), 260);
    // init() was given a null pointer, so this press has nowhere to go; the check is that the call
    // returns.
    view.onTouchEvent(&press);
}

// Supplies main() with the application object that windows and events need. The .moc include has
// to follow because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestDrawTouchView)
#include "tst_drawtouchview.moc"
