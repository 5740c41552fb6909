/*
 * Drives an annotation canvas with synthetic mouse and key events, then checks the shapes it
 * records, the pixels of its layers and the calls it makes to its tool bar. A test widget derives
 * from the canvas, fills in its fields and opens its state to the tests. A drag is a press, moves
 * and a release. The finished shape lands on the result layer and leaves the stroke layer blank.
 * Undo and redraw are judged by comparing the result layer's pixels. Each test gets a new surface,
 * already on screen.
 */
#include "utils/screenShot/CScreenDraw.h"
#include "utils/screenShot/CScreenDrawTool.h"

#include "TestPictures.h"
#include "utils/text/TextMetrics.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// A tool bar that records what the canvas tells it.
class RecordingTool : public CScreenDrawTool
{
public:
    // Each call is kept in order, so a test can also prove that no further call was made.
    void setUndoEnabled(bool enabled) override { undoCalls.append(enabled); }
    void onTextCommitted() override { ++textCommits; }

    QList<bool> undoCalls;
    int textCommits = 0;
};

// An annotation surface as the screenshot tool builds one: a widget covering
// the screen from its origin that forwards mouse and Shift key events to the
// canvas and paints its layers over the background.
class Surface : public QWidget, public CScreenDraw
{
public:
    Surface()
        : CScreenDraw(this)
    {
        setWindowFlags(Qt::FramelessWindowHint);
        QImage picture(kWidth, kHeight, QImage::Format_RGB32);
        picture.fill(QColor(235, 240, 250));
        QPainter painter(&picture);
        painter.setPen(QColor(180, 190, 210));
        for (int x = 0; x < kWidth; x += 20)
            painter.drawLine(x, 0, x, kHeight);
        painter.end();
        m_background = QPixmap::fromImage(picture);
        m_backgroundImage = picture;
        m_screenWidth = kWidth;
        m_screenHeight = kHeight;
        m_selectRect = QRect(100, 80, 200, 120);
        m_penColor = Qt::red;
        m_pTextEdit = new QTextEdit(this);
        m_pTextEdit->resize(160, 60);
        m_pTextEdit->hide();
        m_pDrawTool = &tool;
        // Called last, when the background, screen size, selection, pen colour, editor and tool
        // are in place for the canvas to set itself up from.
        initCanvas();
        setGeometry(0, 0, kWidth, kHeight);
    }

    // Mouse input with its global position equal to its local one.
    void send(QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        // A move changes no button, so it names none; the button held during it goes in `buttons`
        // instead.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, pos, pos, button, buttons, Qt::NoModifier);
        // sendEvent delivers before it returns, so the event can live on the stack and the canvas
        // has handled it by the next line.
        QCoreApplication::sendEvent(this, &event);
    }
    // Needs at least one point. A single point gives a press and a release at the same place with
    // no move between them, which is a plain click.
    void drag(const QVector<QPoint> &points)
    {
        send(QEvent::MouseButtonPress, points.first());
        for (int i = 1; i < points.size(); ++i)
            send(QEvent::MouseMove, points.at(i));
        // Once the button is released it is no longer held, so the held buttons are empty.
        send(QEvent::MouseButtonRelease, points.last(), Qt::NoButton);
    }

    // A snapshot: drawing on the layer later does not change an image taken earlier, so states
    // before and after can be compared.
    QImage result() const { return m_resultLayer.pixmap->toImage(); }
    QImage stroke() const { return m_strokeLayer.pixmap->toImage(); }
    QImage background() const { return m_background.toImage(); }
    QImage composed()
    {
        // The image starts with undefined pixels; the opaque background drawn first covers its
        // whole area.
        QImage image(kWidth, kHeight, QImage::Format_ARGB32);
        QPainter painter(&image);
        painter.drawPixmap(0, 0, m_background);
        paintLayers(&painter);
        return image;
    }
    int shapeCount() const { return int(m_shapes.size()); }
    const CScreenDrawShape &shape(int i) const { return *m_shapes.at(size_t(i)); }
    int drawType() const { return m_drawType; }
    QTextEdit *editor() const { return m_pTextEdit; }

    RecordingTool tool;

protected:
    void mousePressEvent(QMouseEvent *e) override { onMousePress(e); }
    void mouseMoveEvent(QMouseEvent *e) override { onMouseMove(e); }
    void mouseReleaseEvent(QMouseEvent *e) override { onMouseRelease(e); }
    void keyPressEvent(QKeyEvent *e) override
    {
        // The mouse events above carry no modifiers, so the canvas knows of Shift only through
        // this flag. A test must press the key before the drag and release it after.
        if (e->key() == Qt::Key_Shift)
            setShiftPressed(true);
    }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Shift)
            setShiftPressed(false);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_background);
        paintLayers(&painter);
    }
};

// Judged by opacity alone, whatever colour a transparent pixel holds. It suits the layers, which
// have an alpha channel; an opaque picture is never blank unless it has no pixels.
bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

} // namespace

class TestScreenDraw : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void init();
    // Runs after a failed test too, so shapes, tool and recorded calls do not carry over to the
    // next one.
    void cleanup() { m_surface.reset(); }

    void spannedRectangle_data();
    void spannedRectangle();
    void clickWithoutDragDrawsNothing_data();
    void clickWithoutDragDrawsNothing();
    void shiftDragGivesSquare_data();
    void shiftDragGivesSquare();
    void arrowGeometry();
    void eraserUndoRestoresPixels();
    void clearAllKeepsUndoState();
    void textCommit_data();
    void textCommit();
    void pressWithTextToolSwitchesToPen();
    void paintToFlattensIntoBackground();

private:
    std::unique_ptr<Surface> m_surface;
};

void TestScreenDraw::init()
{
    m_surface.reset(new Surface);
    m_surface->show();
    // If the window is not exposed in time, init fails and the test function is not run.
    QVERIFY(QTest::qWaitForWindowExposed(m_surface.get()));
}

void TestScreenDraw::spannedRectangle_data()
{
    QTest::addColumn<QPoint>("p0");
    QTest::addColumn<QPoint>("p1");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("inner");
    // The inner rectangle lies 4 px inside the outer one on each side: 10 + 4 = 14 and 20 + 4 =
    // 24, then 100 - 8 = 92 and 50 - 8 = 42.
    QTest::newRow("down right") << QPoint(10, 20) << QPoint(110, 70) << false << QRect(10, 20, 100, 50)
                                << QRect(14, 24, 92, 42);
    QTest::newRow("up left") << QPoint(110, 70) << QPoint(10, 20) << false << QRect(10, 20, 100, 50)
                             << QRect(14, 24, 92, 42);
    // The points span 60 x 90, and Shift takes the shorter side for both. The square hangs from
    // the top-left corner (40, 10) of the span, not from the pressed point, so it ends at y = 70
    // and does not reach the press at y = 100.
    QTest::newRow("shift keeps top-left") << QPoint(100, 100) << QPoint(40, 10) << true << QRect(40, 10, 60, 60)
                                          << QRect(44, 14, 52, 52);
    // With no height there is no room for an inset, which is reported as an empty rectangle at
    // (-1, -1).
    QTest::newRow("flat: no inner") << QPoint(10, 20) << QPoint(110, 20) << false << QRect(10, 20, 100, 0)
                                    << QRect(-1, -1, 0, 0);
    // The shorter side is 0, so the square loses its width as well.
    QTest::newRow("shift flat: empty") << QPoint(10, 20) << QPoint(110, 20) << true << QRect(10, 20, 0, 0)
                                       << QRect(-1, -1, 0, 0);
}

void TestScreenDraw::spannedRectangle()
{
    QFETCH(QPoint, p0);
    QFETCH(QPoint, p1);
    QFETCH(bool, shift);
    QFETCH(QRect, rect);
    QFETCH(QRect, inner);
    // A default QRect is empty but sits at (0, 0), so it differs from the (-1, -1) expected of
    // flat shapes: getRect has to write the inner rectangle even when there is none.
    QRect gotInner;
    QCOMPARE(CScreenDraw::getRect(p0, p1, shift, &gotInner), rect);
    QCOMPARE(gotInner, inner);
}

void TestScreenDraw::clickWithoutDragDrawsNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("jiggle");
    QTest::newRow("rectangle") << int(CScreenDraw::DRAW_RECT) << false;
    QTest::newRow("ellipse") << int(CScreenDraw::DRAW_ELLIPSE) << false;
    QTest::newRow("arrow") << int(CScreenDraw::DRAW_ARROW) << false;
    QTest::newRow("line") << int(CScreenDraw::DRAW_LINE) << false;
    QTest::newRow("eraser") << int(CScreenDraw::DRAW_ERASER) << false;
    // A one-pixel pen or eraser stroke is still a click, and leaves no trace.
    QTest::newRow("line jiggle") << int(CScreenDraw::DRAW_LINE) << true;
    QTest::newRow("eraser jiggle") << int(CScreenDraw::DRAW_ERASER) << true;
}

void TestScreenDraw::clickWithoutDragDrawsNothing()
{
    QFETCH(int, type);
    QFETCH(bool, jiggle);
    Surface &s = *m_surface;
    // This stroke passes through (200, 150), where the click falls next, so an eraser that left
    // even a dot there would change the result layer.
    s.drag({QPoint(100, 150), QPoint(300, 150)});
    QCOMPARE(s.shapeCount(), 1);
    const QImage before = s.result();

    s.setDrawType(type);
    if (jiggle)
        s.drag({QPoint(200, 150), QPoint(201, 150)});
    else
        s.drag({QPoint(200, 150)});
    QCOMPARE(s.shapeCount(), 1);
    // The one call comes from the first stroke; the click adds no shape and tells the tool
    // nothing.
    QCOMPARE(s.tool.undoCalls, QList<bool>{true});
    QCOMPARE(s.result(), before);
    QVERIFY(isBlank(s.stroke()));
}

void TestScreenDraw::shiftDragGivesSquare_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("rectangle") << int(CScreenDraw::DRAW_RECT);
    QTest::newRow("ellipse") << int(CScreenDraw::DRAW_ELLIPSE);
}

void TestScreenDraw::shiftDragGivesSquare()
{
    QFETCH(int, type);
    Surface &s = *m_surface;
    s.setDrawType(type);
    QTest::keyPress(&s, Qt::Key_Shift);
    // The last point decides the shape: from (100, 100) to (40, 10) is 60 x 90, which Shift cuts
    // to a 60 x 60 square at (40, 10). The middle point must leave nothing behind.
    s.drag({QPoint(100, 100), QPoint(70, 60), QPoint(40, 10)});
    QTest::keyRelease(&s, Qt::Key_Shift);

    QCOMPARE(s.shapeCount(), 1);
    QCOMPARE(s.tool.undoCalls, QList<bool>{true});
    const CScreenDrawShape &shape = s.shape(0);
    QCOMPARE(shape.path->boundingRect(), QRectF(40, 10, 60, 60));
    QVERIFY(shape.innerPath);
    QCOMPARE(shape.innerPath->boundingRect(), QRectF(44, 14, 52, 52));
    QVERIFY(!shape.filled);
    // The outline lies on the committed layer within the square and its pen.
    const QRect painted = paintedBounds(s.result());
    // The pen may reach 2 px beyond the square on each side: 40 - 2 = 38, 10 - 2 = 8 and 60 + 4 =
    // 64. The lower limit of 58 catches an outline that is only partly drawn.
    QVERIFY2(QRect(38, 8, 64, 64).contains(painted) && painted.width() >= 58 && painted.height() >= 58,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(painted.x()).arg(painted.y()).arg(painted.width()).arg(painted.height())));
    // This point serves both rows: it is on the rectangle's left edge, and it is the ellipse's
    // leftmost point, since the square's middle height is 10 + 30 = 40.
    QCOMPARE(QColor(s.result().pixel(40, 40)).rgb(), QColor(Qt::red).rgb());

    // Without Shift the same drag spans the whole rectangle.
    s.drag({QPoint(100, 100), QPoint(40, 10)});
    QCOMPARE(s.shape(1).path->boundingRect(), QRectF(40, 10, 60, 90));
    saveTestPicture(s.composed(), QStringLiteral("screendraw_shift_") + QTest::currentDataTag());
}

void TestScreenDraw::arrowGeometry()
{
    Surface &s = *m_surface;
    s.setDrawType(CScreenDraw::DRAW_ARROW);
    s.drag({QPoint(100, 150), QPoint(150, 150), QPoint(200, 150)});
    QCOMPARE(s.shapeCount(), 1);
    const CScreenDrawShape &arrow = s.shape(0);
    QVERIFY(arrow.filled);
    // Under the winding rule, parts of the path that overlap and turn the same way stay filled,
    // where the odd-even rule would leave a hole.
    QCOMPARE(arrow.path->fillRule(), Qt::WindingFill);
    // The head's tip lies 6 pixels beyond the cursor; its barbs are 20 pixels
    // long at 0.6 radian either side of the shaft.
    const QRectF bounds = arrow.path->boundingRect();
    QCOMPARE(bounds.left(), 100.0);
    QVERIFY(qAbs(bounds.right() - 206) < 1e-6);
    // About 11.3 px, so the head spans from about 138.7 to 161.3 in height.
    const qreal barb = 20 * std::sin(0.6);
    QVERIFY(qAbs(bounds.top() - (150 - barb)) < 1e-6);
    QVERIFY(qAbs(bounds.bottom() - (150 + barb)) < 1e-6);
    // Filled with the pen colour along the shaft and in the head.
    const QImage result = s.result();
    QCOMPARE(QColor(result.pixel(160, 150)), QColor(Qt::red));
    QCOMPARE(QColor(result.pixel(200, 150)), QColor(Qt::red));
    // The barbs reach back 20 * cos(0.6), about 16.5 px, from the tip at 206, so at x = 160 there
    // is only the shaft and 10 px above it must be empty.
    QCOMPARE(qAlpha(result.pixel(160, 140)), 0);
}

void TestScreenDraw::eraserUndoRestoresPixels()
{
    Surface &s = *m_surface;
    s.setDrawType(CScreenDraw::DRAW_RECT);
    s.drag({QPoint(60, 60), QPoint(340, 240)});
    s.setDrawType(CScreenDraw::DRAW_LINE);
    s.drag({QPoint(50, 150), QPoint(150, 150), QPoint(250, 150), QPoint(350, 150)});
    QCOMPARE(s.shapeCount(), 2);
    QVERIFY(isBlank(s.stroke()));
    const QImage beforeErasing = s.result();
    QCOMPARE(QColor(beforeErasing.pixel(200, 150)), QColor(Qt::red));

    s.setDrawType(CScreenDraw::DRAW_ERASER);
    // Straight down x = 200, across the rectangle's top edge at y = 60 and the pen line at y =
    // 150. Both points are checked below.
    s.drag({QPoint(200, 40), QPoint(200, 100), QPoint(200, 260)});
    QCOMPARE(s.shapeCount(), 3);
    const QImage erased = s.result();
    saveTestPicture(s.composed(), QStringLiteral("screendraw_erased"));
    // Erasing makes the layer transparent, so the background shows through; it does not paint over
    // the shapes.
    QCOMPARE(qAlpha(erased.pixel(200, 150)), 0);
    QCOMPARE(qAlpha(erased.pixel(200, 60)), 0);
    QCOMPARE(QColor(erased.pixel(120, 150)), QColor(Qt::red));
    // The eraser starts where it was pressed, not where the pen stopped.
    QCOMPARE(QColor(erased.pixel(340, 150)), QColor(Qt::red));

    s.undo();
    // An eraser stroke counts as a shape, so undo takes it away like any other and what it had
    // covered comes back pixel for pixel.
    QCOMPARE(s.shapeCount(), 2);
    QCOMPARE(s.result(), beforeErasing);
    // Two shapes are left after the undo, so the tool must not have been told false.
    QCOMPARE(s.tool.undoCalls, (QList<bool>{true, true, true}));

    // A shape drawn after an eraser is not erased by it on replay.
    s.setDrawType(CScreenDraw::DRAW_ERASER);
    // Cuts the old pen line at (100, 150). The next line crosses the same path at (100, 180), and
    // replaying the shapes in their order must keep it whole.
    s.drag({QPoint(100, 100), QPoint(100, 200)});
    s.setDrawType(CScreenDraw::DRAW_LINE);
    s.drag({QPoint(60, 180), QPoint(140, 180)});
    s.redraw(true);
    QCOMPARE(QColor(s.result().pixel(100, 180)), QColor(Qt::red));
    QCOMPARE(qAlpha(s.result().pixel(100, 150)), 0);

    while (s.shapeCount() > 0)
        s.undo();
    // The tool hears false once the last shape has been undone.
    QCOMPARE(s.tool.undoCalls.last(), false);
    QVERIFY(isBlank(s.result()));
}

void TestScreenDraw::clearAllKeepsUndoState()
{
    Surface &s = *m_surface;
    s.setDrawType(CScreenDraw::DRAW_ELLIPSE);
    s.drag({QPoint(60, 60), QPoint(200, 160)});
    QCOMPARE(s.tool.undoCalls, QList<bool>{true});
    s.clearAll();
    QCOMPARE(s.shapeCount(), 0);
    QVERIFY(isBlank(s.result()));
    QVERIFY(isBlank(s.stroke()));
    // clearAll empties the shapes and both layers without telling the tool, so the list still
    // holds just the call made by the drag.
    QCOMPARE(s.tool.undoCalls, QList<bool>{true});
}

void TestScreenDraw::textCommit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("kept");
    QTest::newRow("blanks around") << QStringLiteral("  请看这里 ") << true;
    QTest::newRow("blanks only") << QStringLiteral("   \n ") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestScreenDraw::textCommit()
{
    QFETCH(QString, typed);
    QFETCH(bool, kept);
    Surface &s = *m_surface;
    s.setDrawType(CScreenDraw::DRAW_TEXT);
    QTextEdit *editor = s.editor();
    QVERIFY(editor->isVisible());
    // Choosing the text tool opens the editor at once, with its top-left corner at the middle of
    // the selection. QRect::center rounds down here, giving (199, 139).
    QCOMPARE(editor->pos(), QRect(100, 80, 200, 120).center());
    editor->setPlainText(typed);

    s.commitText();
    QVERIFY(!editor->isVisible());
    // The tool is told that the editor has closed even when the text is dropped for being empty or
    // blank.
    QCOMPARE(s.tool.textCommits, 1);
    // A text shape is announced through onTextCommitted alone; setUndoEnabled is not called for
    // it.
    QVERIFY(s.tool.undoCalls.isEmpty());
    QCOMPARE(s.shapeCount(), kept ? 1 : 0);
    if (!kept) {
        QVERIFY(isBlank(s.result()));
        return;
    }
    const CScreenDrawShape &text = s.shape(0);
    // Blanks decide only whether the text is kept. Kept text is stored as typed, with the blanks
    // around it.
    QCOMPARE(text.text, typed);
    const int m = int(editor->document()->documentMargin());
    QCOMPARE(text.path->boundingRect(),
             QRectF(editor->x() + m, editor->y() + m, editor->width() - 2 * m, editor->height() - 2 * m));
    const QRect painted = paintedBounds(s.result());
    QVERIFY(!painted.isEmpty());
    // toAlignedRect rounds outwards to whole pixels, so the glyphs are held to the text's area
    // without failing on a fraction.
    QVERIFY(text.path->boundingRect().toAlignedRect().contains(painted));
    saveTestPicture(s.composed(), QStringLiteral("screendraw_text"));

    // Committing again without an open editor does nothing.
    s.commitText();
    QCOMPARE(s.tool.textCommits, 1);
}

void TestScreenDraw::pressWithTextToolSwitchesToPen()
{
    Surface &s = *m_surface;
    s.setDrawType(CScreenDraw::DRAW_TEXT);
    s.editor()->setPlainText(QStringLiteral("第一题"));
    // One click outside the editor commits the open text and selects the pen. The click itself
    // draws nothing, so the one shape is the text.
    s.drag({QPoint(20, 20)});
    QCOMPARE(s.shapeCount(), 1);
    QCOMPARE(s.drawType(), int(CScreenDraw::DRAW_LINE));
    QVERIFY(!s.editor()->isVisible());
    QCOMPARE(s.tool.textCommits, 1);

    // The next drag draws with the free pen.
    s.drag({QPoint(20, 250), QPoint(120, 260), QPoint(220, 250)});
    QCOMPARE(s.shapeCount(), 2);
    QCOMPARE(s.shape(1).type, int(CScreenDraw::DRAW_LINE));
}

void TestScreenDraw::paintToFlattensIntoBackground()
{
    Surface &s = *m_surface;
    s.setDrawType(CScreenDraw::DRAW_RECT);
    s.drag({QPoint(30, 30), QPoint(170, 120)});
    s.setDrawType(CScreenDraw::DRAW_ELLIPSE);
    s.drag({QPoint(200, 30), QPoint(370, 120)});
    s.setDrawType(CScreenDraw::DRAW_ARROW);
    s.drag({QPoint(40, 270), QPoint(180, 170)});
    s.setDrawType(CScreenDraw::DRAW_LINE);
    s.drag({QPoint(220, 260), QPoint(260, 180), QPoint(300, 250), QPoint(340, 170)});
    s.setDrawType(CScreenDraw::DRAW_TEXT);
    s.editor()->setPlainText(QStringLiteral("重点 Key"));
    s.commitText();
    QCOMPARE(s.shapeCount(), 5);

    const QImage before = s.background();
    // The grid lines fall on multiples of 20, so x = 30 has the plain fill colour. It is also on
    // the rectangle's left edge, which makes the change to red below certain to come from the
    // shape.
    QCOMPARE(before.pixel(30, 60), qRgb(235, 240, 250));
    s.paintTo();
    const QImage after = s.background();
    QCOMPARE(QColor(after.pixel(30, 60)), QColor(Qt::red));
    // Inside the rectangle, which is an outline: flattening must leave the background there as it
    // was.
    QCOMPARE(after.pixel(100, 70), before.pixel(100, 70));
    QVERIFY(!saveTestPicture(after, QStringLiteral("screendraw_all_shapes")).isEmpty());
    // The widget paints from the same background, so a grab shows the edge too. RGB32 makes the
    // pixel opaque, as qRgb is.
    QCOMPARE(m_surface->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(30, 60), qRgb(255, 0, 0));
}

QTEST_MAIN(TestScreenDraw)
#include "tst_screendraw.moc"
