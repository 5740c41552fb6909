// The screenshot tool as the teacher uses it: a frozen desktop picture (a
// picture of our own through the injectable grab, or one real grab of the
// offscreen screen), selection by mouse drags on the widget, annotation with
// the tool bar's items, and the cut-out handed over on "贴到...".
#include "utils/screenShot/CScreenShot.h"
#include "utils/screenShot/CScreenShotTextEdit.h"
#include "utils/screenShot/CScreenShotTool.h"

#include "TestPictures.h"
#include "utils/widgets/CClickLabel.h"
#include "utils/text/TextMetrics.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

namespace {

// A desktop of pale stripes, with `ratio` pixels per point.
QPixmap stripedDesktop(const QSize &size, qreal ratio)
{
    QImage picture((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
    picture.fill(QColor(225, 235, 250));
    QPainter painter(&picture);
    for (int x = 0; x < picture.width(); x += 40)
        painter.fillRect(x, 0, 20, picture.height(), QColor(200, 215, 240));
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

int redPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    return count;
}

// One screenshot opened over a desktop picture; the result, when one comes,
// is copied during the signal as the class window does.
struct Shot
{
    explicit Shot(qreal ratio = 1.0)
    {
        CScreenShot::setDesktopGrabber([ratio](const QSize &size) { return stripedDesktop(size, ratio); });
        widget = new CScreenShot;
        QObject::connect(widget.data(), &CScreenShot::screenshot_grabDone_signal,
                         [this](QPixmap *image, bool blackBoard) {
                             result = image->copy();
                             result.setDevicePixelRatio(1.0);
                             pasteInBlackBoard = blackBoard;
                             ++results;
                         });
        closed.reset(new QSignalSpy(widget.data(), &CScreenShot::screenshot_colsed_signal));
        opened = widget->open();
    }
    ~Shot()
    {
        CScreenShot::setDesktopGrabber({});
        delete widget.data();
    }

    // Through the window, as the pointer does: moves carry the held button
    // and go to the widget that took the press.
    void drag(const QPoint &from, const QPoint &to) { dragOn(widget, from, to); }
    static void dragOn(QWidget *widget, const QPoint &from, const QPoint &to)
    {
        QWindow *window = widget->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(window, (from + to) / 2);
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
    }
    void click(int item) { QTest::mouseClick(widget->tool()->items().at(item), Qt::LeftButton); }

    QPointer<CScreenShot> widget;
    std::unique_ptr<QSignalSpy> closed;
    bool opened = false;
    QPixmap result;
    bool pasteInBlackBoard = false;
    int results = 0;
};

// Chinese reaches a text box from the input method, as one committed string.
void typeChinese(QWidget *box, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

enum Item { kRect, kEllipse, kArrow, kPen, kEraser, kText, kBack, kCancel, kBlackBoard, kDrawArea };

} // namespace

class TestScreenShot : public QObject
{
    Q_OBJECT

private slots:
    void toolBarRow();
    void toolItemClicks_data();
    void toolItemClicks();
    void selectionByDrag_data();
    void selectionByDrag();
    void handlesResizeAndNormalise_data();
    void handlesResizeAndNormalise();
    void doubleClickTakesCentralHalf();
    void labelAndToolBarPlacement_data();
    void labelAndToolBarPlacement();
    void closePaths_data();
    void closePaths();
    void annotatedResult_data();
    void annotatedResult();
    void textBox();
    void textCommitAndDrag();
    void completeWithOpenText_data();
    void completeWithOpenText();
    void undoAndEraser();
    void refusesWithoutPicture();
    void realGrab();
    void picture();
};

// The row: ten items of two units' height in order, the pastes twice as
// wide; undo starts disabled.
void TestScreenShot::toolBarRow()
{
    CScreenShotTool tool;
    const int u = layoutUnit().width() > 0 ? layoutUnit().width() : 10;
    QCOMPARE(tool.unit(), u);
    QCOMPARE(tool.size(), QSize(36 * u, 3 * u));
    const QStringList tips = {"方框", "椭圆", "箭头", "画笔", "橡皮", "文字", "后退", "取消", "贴到小黑板", "贴到讲义区"};
    QCOMPARE(tool.items().size(), tips.size());
    for (int i = 0; i < tips.size(); ++i) {
        QCOMPARE(tool.items().at(i)->toolTip(), tips.at(i));
        QCOMPARE(tool.items().at(i)->size(), QSize(2 * u * (i >= kBlackBoard ? 2 : 1), 2 * u));
        QVERIFY(!tool.items().at(i)->isSelected());
    }
    QVERIFY(!tool.items().at(kBack)->isEnableState());
}

void TestScreenShot::toolItemClicks_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<bool>("selects");
    QTest::newRow("rectangle") << int(kRect) << QByteArray(SIGNAL(screenShotDrawRectangle_signal())) << true;
    QTest::newRow("ellipse") << int(kEllipse) << QByteArray(SIGNAL(screenShotDrawEllipse_signal())) << true;
    QTest::newRow("arrow") << int(kArrow) << QByteArray(SIGNAL(screenShotDrawArrow_signal())) << true;
    QTest::newRow("pen") << int(kPen) << QByteArray(SIGNAL(screenShotDrawLine_signal())) << true;
    QTest::newRow("eraser") << int(kEraser) << QByteArray(SIGNAL(screenShotDrawEraser_signal())) << true;
    QTest::newRow("text") << int(kText) << QByteArray(SIGNAL(screenShotDrawText_signal())) << true;
    // Disabled, it still reports the click.
    QTest::newRow("back") << int(kBack) << QByteArray(SIGNAL(screenShotMoveBack_signal())) << false;
    QTest::newRow("cancel") << int(kCancel) << QByteArray(SIGNAL(screenShotClose_signal())) << false;
    QTest::newRow("blackboard") << int(kBlackBoard) << QByteArray(SIGNAL(screenShotComplete_signal(bool))) << false;
    QTest::newRow("drawing area") << int(kDrawArea) << QByteArray(SIGNAL(screenShotComplete_signal(bool))) << false;
}

void TestScreenShot::toolItemClicks()
{
    QFETCH(int, item);
    QFETCH(QByteArray, signal);
    QFETCH(bool, selects);
    CScreenShotTool tool;
    tool.show();
    QTest::mouseClick(tool.items().at(kEllipse), Qt::LeftButton);
    QSignalSpy spy(&tool, signal.constData());
    QTest::mouseClick(tool.items().at(item), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    if (item == kBlackBoard || item == kDrawArea)
        QCOMPARE(spy.at(0).at(0).toBool(), item == kBlackBoard);
    // A tool is marked alone; the other items leave the mark where it was.
    for (int i = 0; i < tool.items().size(); ++i)
        QCOMPARE(tool.items().at(i)->isSelected(), i == (selects ? item : int(kEllipse)));
}

void TestScreenShot::selectionByDrag_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("selection");
    QTest::newRow("down right") << QPoint(100, 80) << QPoint(300, 200) << QRect(100, 80, 200, 120);
    QTest::newRow("up left, normalised") << QPoint(300, 200) << QPoint(100, 80) << QRect(100, 80, 200, 120);
    // A click without a drag: 1 x 1 enlarged on release.
    QTest::newRow("click") << QPoint(150, 150) << QPoint(150, 150) << QRect(150, 150, 10, 10);
    QTest::newRow("thin") << QPoint(50, 50) << QPoint(53, 250) << QRect(50, 50, 10, 200);
}

void TestScreenShot::selectionByDrag()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, selection);
    Shot shot;
    QVERIFY(shot.opened);
    QVERIFY(!shot.widget->tool()->isVisible());
    shot.drag(from, to);
    QCOMPARE(shot.widget->selection(), selection);
    QVERIFY(shot.widget->tool()->isVisible());
    QCOMPARE(shot.widget->sizeLabel()->text(), QStringLiteral("%1x%2").arg(selection.width()).arg(selection.height()));
}

void TestScreenShot::handlesResizeAndNormalise_data()
{
    // From the selection (100, 100, 200, 100): handle centres in index
    // order, then where the drag ends.
    QTest::addColumn<QPoint>("handle");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("selection");
    QTest::newRow("top-left past bottom-right flips") << QPoint(100, 100) << QPoint(350, 250) << QRect(300, 200, 50, 50);
    QTest::newRow("top-right") << QPoint(300, 100) << QPoint(320, 90) << QRect(100, 90, 220, 110);
    QTest::newRow("bottom-right") << QPoint(300, 200) << QPoint(310, 220) << QRect(100, 100, 210, 120);
    QTest::newRow("bottom-left") << QPoint(100, 200) << QPoint(90, 210) << QRect(90, 100, 210, 110);
    QTest::newRow("top centre keeps the width") << QPoint(200, 100) << QPoint(250, 60) << QRect(100, 60, 200, 140);
    QTest::newRow("right centre keeps the height") << QPoint(300, 150) << QPoint(400, 10) << QRect(100, 100, 300, 100);
    QTest::newRow("bottom centre past the top") << QPoint(200, 200) << QPoint(0, 50) << QRect(100, 50, 200, 50);
    QTest::newRow("left centre") << QPoint(100, 150) << QPoint(120, 0) << QRect(120, 100, 180, 100);
    // Inside, not a handle: the pen draws instead.
    QTest::newRow("inside") << QPoint(150, 150) << QPoint(180, 170) << QRect(100, 100, 200, 100);
}

void TestScreenShot::handlesResizeAndNormalise()
{
    QFETCH(QPoint, handle);
    QFETCH(QPoint, to);
    QFETCH(QRect, selection);
    Shot shot;
    shot.drag(QPoint(100, 100), QPoint(300, 200));
    // One pixel off the centre is still the handle.
    shot.drag(handle + QPoint(1, -1), to);
    QCOMPARE(shot.widget->selection(), selection);
}

void TestScreenShot::doubleClickTakesCentralHalf()
{
    Shot shot;
    shot.drag(QPoint(10, 10), QPoint(40, 40));
    QTest::mouseDClick(shot.widget, Qt::LeftButton, Qt::NoModifier, QPoint(500, 20));
    const QSize desk = shot.widget->size();
    QCOMPARE(shot.widget->selection(),
             QRect(desk.width() / 4, desk.height() / 4, desk.width() / 2, desk.height() / 2));
    QVERIFY(shot.widget->tool()->isVisible());
}

void TestScreenShot::labelAndToolBarPlacement_data()
{
    QTest::addColumn<bool>("atTop");
    QTest::addColumn<bool>("atBottom");
    QTest::newRow("middle") << false << false;
    QTest::newRow("top of the desktop") << true << false;
    QTest::newRow("reaching the bottom") << false << true;
}

void TestScreenShot::labelAndToolBarPlacement()
{
    QFETCH(bool, atTop);
    QFETCH(bool, atBottom);
    Shot shot;
    const int h = shot.widget->height();
    const QPoint from(200, atTop ? 0 : 150);
    const QPoint to(500, atBottom ? h - 1 : 300);
    shot.drag(from, to);
    const QRect s = shot.widget->selection();
    const QLabel *label = shot.widget->sizeLabel();
    QVERIFY(label->isVisible());
    QCOMPARE(label->pos(), atTop ? s.topLeft() : QPoint(s.x(), s.y() - label->height()));
    const CScreenShotTool *tool = shot.widget->tool();
    const int bottom = s.y() + s.height();
    QCOMPARE(tool->y(), atBottom ? bottom - tool->height() - 10 : bottom + 10);
    QCOMPARE(tool->x(), qMax(0, s.x() + s.width() / 2 - tool->width() / 2));
}

void TestScreenShot::closePaths_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("closes");
    QTest::newRow("right click inside") << "right inside" << false;
    QTest::newRow("right click on a handle") << "right handle" << false;
    QTest::newRow("right click outside") << "right outside" << true;
    QTest::newRow("Escape") << "escape" << true;
    QTest::newRow("取消") << "cancel" << true;
}

void TestScreenShot::closePaths()
{
    QFETCH(QString, how);
    QFETCH(bool, closes);
    Shot shot;
    shot.drag(QPoint(100, 100), QPoint(300, 200));
    if (how == "right inside")
        QTest::mouseClick(shot.widget, Qt::RightButton, Qt::NoModifier, QPoint(200, 150));
    else if (how == "right handle")
        QTest::mouseClick(shot.widget, Qt::RightButton, Qt::NoModifier, QPoint(300, 200));
    else if (how == "right outside")
        QTest::mouseClick(shot.widget, Qt::RightButton, Qt::NoModifier, QPoint(400, 400));
    else if (how == "escape")
        QTest::keyClick(shot.widget, Qt::Key_Escape);
    else
        shot.click(kCancel);
    if (closes) {
        QTRY_VERIFY(shot.widget.isNull());
        QCOMPARE(shot.closed->count(), 1);
    } else {
        QCoreApplication::processEvents();
        QVERIFY(shot.widget && shot.widget->isVisible());
    }
    QCOMPARE(shot.results, 0);
}

void TestScreenShot::annotatedResult_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("paste");
    QTest::newRow("drawing area") << 1.0 << int(kDrawArea);
    QTest::newRow("small blackboard") << 1.0 << int(kBlackBoard);
    // A grab with more pixels than the desktop has points.
    QTest::newRow("two pixels per point") << 2.0 << int(kDrawArea);
}

// A rectangle drawn in the selection is burnt into the cut-out, which has
// the grab's pixels for the selected area; the widget is gone afterwards.
void TestScreenShot::annotatedResult()
{
    QFETCH(qreal, ratio);
    QFETCH(int, paste);
    Shot shot(ratio);
    shot.drag(QPoint(100, 100), QPoint(300, 200));
    shot.click(kRect);
    shot.drag(QPoint(150, 120), QPoint(250, 180));
    // The undo item knows there is something to undo.
    QVERIFY(shot.widget->tool()->items().at(kBack)->isEnableState());
    shot.click(paste);
    QCOMPARE(shot.results, 1);
    QCOMPARE(shot.pasteInBlackBoard, paste == kBlackBoard);
    QCOMPARE(shot.result.size(), QSize(200, 100) * ratio);
    const QImage image = shot.result.toImage();
    QVERIFY(redPixels(image) > 100 * ratio);
    // The edge of the drawn rectangle, at (50, 20) of the cut-out; its
    // inside keeps the desktop.
    QVERIFY(redPixels(image.copy(QRect(QPoint(45, 15) * ratio, QSize(10, 10) * ratio))) > 0);
    QCOMPARE(redPixels(image.copy(QRect(QPoint(90, 45) * ratio, QSize(20, 10) * ratio))), 0);
    QTRY_VERIFY(shot.widget.isNull());
    QCOMPARE(shot.closed->count(), 1);
}

// The text box: opened in the selection by "文字", a second click leaves it
// as it is; it grows with lines and re-wraps at a narrower width.
void TestScreenShot::textBox()
{
    Shot shot;
    shot.drag(QPoint(100, 100), QPoint(700, 500));
    shot.click(kText);
    CScreenShotTextEdit *box = shot.widget->textBox();
    QVERIFY(box->isVisible());
    QCOMPARE(box->font().pointSize(), 14);
    QTest::keyClicks(box, QStringLiteral("one"));
    const int oneLine = box->height();
    QCOMPARE(oneLine, int(box->document()->size().height() + 20.0));
    shot.click(kText);
    QVERIFY(box->isVisible());
    QCOMPARE(box->toPlainText(), QStringLiteral("one"));
    // The right handle stretches the box (from the middle of the outline's
    // right edge).
    auto rightHandle = [box] {
        const QRect outline = box->geometry().adjusted(-4, -4, 4, 4);
        return QPoint(outline.x() + outline.width(), outline.y() + outline.height() / 2);
    };
    shot.drag(rightHandle(), rightHandle() + QPoint(150, 0));
    QCOMPARE(box->width(), 100 + 4 + 150);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("two words and more"));
    QVERIFY(box->height() > oneLine);
    const int twoLines = box->height();
    // In to the minimum width: the words wrap and the box grows.
    shot.drag(rightHandle(), rightHandle() - QPoint(300, 0));
    QCOMPARE(box->width(), 100);
    QVERIFY(box->height() > twoLines);
    QCOMPARE(box->height(), int(box->document()->size().height() + 20.0));
}

// A committed text ends up in the result and can be dragged alone; a text
// of spaces commits nothing; after a text the pen is the tool.
void TestScreenShot::textCommitAndDrag()
{
    Shot shot;
    shot.drag(QPoint(100, 100), QPoint(500, 400));
    shot.click(kRect);
    shot.drag(QPoint(120, 120), QPoint(200, 200));
    shot.click(kText);
    CScreenShotTextEdit *box = shot.widget->textBox();
    QTest::keyClicks(box, QStringLiteral("   "));
    shot.click(kArrow);
    QVERIFY(!box->isVisible());
    // Closing the box hands the tool to the pen, even with nothing committed.
    QVERIFY(shot.widget->tool()->items().at(kPen)->isSelected());

    shot.click(kText);
    QTest::keyClicks(box, QStringLiteral("HHHH"));
    const QPoint inText = box->geometry().center();
    shot.click(kEllipse);
    // The commit hands the tool back to the pen.
    QVERIFY(shot.widget->tool()->items().at(kPen)->isSelected());
    QVERIFY(!box->isVisible());

    // Drag the text 100 px left and down; the rectangle stays.
    shot.drag(inText, inText + QPoint(-100, 60));
    shot.click(kDrawArea);
    QCOMPARE(shot.results, 1);
    const QImage image = shot.result.toImage();
    QVERIFY(redPixels(image.copy(QRect(QPoint(15, 15), QSize(10, 10)))) > 0);
    const QPoint moved = inText + QPoint(-100, 60) - QPoint(100, 100);
    QVERIFY(redPixels(image.copy(QRect(moved - QPoint(30, 20), QSize(60, 40)))) > 0);
    QCOMPARE(redPixels(image.copy(QRect(inText - QPoint(100, 100) - QPoint(10, 5), QSize(20, 10)))), 0);
}

void TestScreenShot::completeWithOpenText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inked");
    QTest::newRow("a word") << "HHHH" << true;
    QTest::newRow("spaces only") << "   " << false;
}

// Pasting with the text box still open takes its text along, if any.
void TestScreenShot::completeWithOpenText()
{
    QFETCH(QString, text);
    QFETCH(bool, inked);
    Shot shot;
    shot.drag(QPoint(100, 100), QPoint(500, 400));
    shot.click(kText);
    QTest::keyClicks(shot.widget->textBox(), text);
    shot.click(kBlackBoard);
    QCOMPARE(shot.results, 1);
    QVERIFY(shot.pasteInBlackBoard);
    QCOMPARE(redPixels(shot.result.toImage()) > 0, inked);
}

// Undo removes the last shape and disables the item when none is left;
// undo with nothing left removes nothing. The eraser clears annotations
// only, never the desktop under them.
void TestScreenShot::undoAndEraser()
{
    Shot shot;
    shot.drag(QPoint(100, 100), QPoint(300, 300));
    shot.click(kRect);
    shot.drag(QPoint(120, 120), QPoint(180, 180));
    shot.click(kBack);
    QVERIFY(!shot.widget->tool()->items().at(kBack)->isEnableState());
    shot.click(kBack);
    QVERIFY(!shot.widget->tool()->items().at(kBack)->isEnableState());

    shot.click(kPen);
    shot.drag(QPoint(120, 250), QPoint(280, 250));
    shot.click(kEraser);
    shot.drag(QPoint(190, 230), QPoint(210, 270));
    shot.click(kDrawArea);
    const QImage image = shot.result.toImage();
    QCOMPARE(redPixels(image.copy(QRect(20, 10, 70, 80))), 0);
    QVERIFY(redPixels(image.copy(QRect(25, 140, 40, 20))) > 0);
    // Under the rubbed part the stripes are still there.
    const QImage rubbed = image.copy(QRect(93, 145, 14, 10));
    QCOMPARE(redPixels(rubbed), 0);
    QVERIFY(rubbed.pixelColor(7, 5).blue() > 200);
}

// No picture of the desktop: nothing is shown and the widget goes away.
void TestScreenShot::refusesWithoutPicture()
{
    CScreenShot::setDesktopGrabber([](const QSize &) { return QPixmap(); });
    QPointer<CScreenShot> widget = new CScreenShot;
    QSignalSpy closed(widget.data(), &CScreenShot::screenshot_colsed_signal);
    QVERIFY(!widget->open());
    QVERIFY(!widget->isVisible());
    CScreenShot::setDesktopGrabber({});
    QTRY_VERIFY(widget.isNull());
    QCOMPARE(closed.count(), 1);
}

// The real grab of the screen (on a virtual X screen; the offscreen
// platform has no screen picture): what a window shows is in the cut-out.
void TestScreenShot::realGrab()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("no screen picture on the offscreen platform; runs again on a virtual X screen");
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(20, 160, 60));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setGeometry(0, 0, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(QGuiApplication::primaryScreen()->grabWindow(0, 60, 60, 1, 1).toImage().pixelColor(0, 0),
                 QColor(20, 160, 60));

    QPointer<CScreenShot> widget = new CScreenShot;
    QPixmap result;
    connect(widget.data(), &CScreenShot::screenshot_grabDone_signal,
            [&result](QPixmap *image, bool) { result = image->copy(); });
    QVERIFY(widget->open());
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    Shot::dragOn(widget, QPoint(50, 50), QPoint(150, 120));
    QCOMPARE(widget->selection(), QRect(50, 50, 100, 70));
    QTest::mouseClick(widget->tool()->items().at(kDrawArea), Qt::LeftButton);
    QCOMPARE(result.size() / result.devicePixelRatio(), QSize(100, 70));
    QCOMPARE(result.toImage().pixelColor(10, 10), QColor(20, 160, 60));
    QTRY_VERIFY(widget.isNull());
}

// The tool as the teacher sees it, with a selection and annotations.
void TestScreenShot::picture()
{
    Shot shot;
    shot.drag(QPoint(120, 90), QPoint(620, 420));
    shot.click(kRect);
    shot.drag(QPoint(150, 120), QPoint(300, 220));
    shot.click(kEllipse);
    shot.drag(QPoint(330, 120), QPoint(460, 220));
    shot.click(kArrow);
    shot.drag(QPoint(480, 300), QPoint(580, 240));
    shot.click(kPen);
    shot.drag(QPoint(160, 300), QPoint(300, 330));
    shot.click(kText);
    typeChinese(shot.widget->textBox(), QStringLiteral("看这里"));
    shot.widget->repaint();
    QImage image = shot.widget->grab().toImage();
    // The size label is a window of its own; put it where the teacher sees it.
    QPainter painter(&image);
    painter.drawPixmap(shot.widget->sizeLabel()->pos(), shot.widget->sizeLabel()->grab());
    painter.end();
    const QString path = saveTestPicture(image, QStringLiteral("screenshot_tool"));
    QVERIFY(!path.isEmpty());
    // Outside the selection the desktop is darkened (a stripe at x 5).
    QCOMPARE(image.pixelColor(5, 5), QColor(int(200 * 0.6), int(215 * 0.6), int(240 * 0.6)));
    QCOMPARE(image.pixelColor(130, 100), QColor(200, 215, 240));
}

QTEST_MAIN(TestScreenShot)
#include "tst_screenshot.moc"
