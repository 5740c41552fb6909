// The share region frame and its tool bar, driven with QTest mouse events on
// their own items: the bar's pen and eraser marks and the calls its owner
// gets, in a table; the frame's grip sizes within its limits and its drags
// stop at the screen's edges, both in tables whose sizes are multiples of
// the unit measured from the font; drawing over the shared area, which the
// frame paints, and the title bar that moves the frame even in drawing mode;
// the quit controls; the full-screen action; and a picture of the frame with
// its tool bar, saved to be looked at.
#include "TestPictures.h"

#include "modules/live/sharescreen/CScreenRecordTool.h"
#include "modules/live/sharescreen/CScreenRecordToolCallback.h"
#include "modules/live/sharescreen/TQSelectRectWidget.h"
#include "utils/widgets/CClickLabel.h"
#include "utils/widgets/CustomLabel.h"
#include "utils/text/TextMetrics.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Notes every call as a word: "pen1", "pen0", "draw", "exit", "rubber",
// "clear", "single", "multi", "count", "full".
class RecordingCallback : public CScreenRecordToolCallback
{
public:
    void onPenClick(bool red) override { calls << QStringLiteral("pen%1").arg(red ? 1 : 0); }
    void onStartDrawClick() override { calls << QStringLiteral("draw"); }
    void onExitDrawClick() override { calls << QStringLiteral("exit"); }
    void onRubberClick() override { calls << QStringLiteral("rubber"); }
    void onClearScreenClick() override { calls << QStringLiteral("clear"); }
    void onSingleChoiceClick() override { calls << QStringLiteral("single"); }
    void onMutileChoiceClick() override { calls << QStringLiteral("multi"); }
    void onCountDownClick() override { calls << QStringLiteral("count"); }
    void onFullscreenClick() override { calls << QStringLiteral("full"); }
    QStringList calls;
};

CClickLabel *itemNamed(CScreenRecordTool *tool, const QString &name)
{
    const QHash<QString, CClickLabel *> items{
        {QStringLiteral("close"), tool->closeDrawItem()},   {QStringLiteral("red"), tool->penRedItem()},
        {QStringLiteral("blue"), tool->penBlueItem()},      {QStringLiteral("rubber"), tool->rubberItem()},
        {QStringLiteral("start"), tool->startDrawItem()},   {QStringLiteral("single"), tool->singleChoiceItem()},
        {QStringLiteral("multi"), tool->multiChoiceItem()}, {QStringLiteral("count"), tool->countDownItem()},
        {QStringLiteral("full"), tool->fullscreenItem()},
    };
    return items.value(name);
}

// "31u", "maxH+200", "maxW-10", "x0+50", "sw-w": a term of the frame's
// sizes with an optional number added or taken away.
int evaluate(const QString &expression, const QHash<QString, int> &values)
{
    const QRegularExpression form(QStringLiteral("^(\\d*)([a-zA-Z0-9]*?)(?:([+-])(\\w+))?$"));
    const QRegularExpressionMatch match = form.match(expression);
    if (!match.hasMatch())
        return INT_MIN;
    const auto term = [&](const QString &text) {
        if (text.isEmpty())
            return 0;
        bool number = false;
        const int value = text.toInt(&number);
        return number ? value : values.value(text, INT_MIN);
    };
    int value = 0;
    if (match.captured(2) == QLatin1String("u"))
        value = match.captured(1).toInt() * values.value(QStringLiteral("u"));
    else
        value = term(match.captured(1) + match.captured(2));
    if (match.captured(3) == QLatin1String("+"))
        value += term(match.captured(4));
    else if (match.captured(3) == QLatin1String("-"))
        value -= term(match.captured(4));
    return value;
}

// A stroke's pixel: mostly red, whatever the edge smoothing left.
bool isRed(const QColor &colour)
{
    return colour.red() > 150 && colour.green() < 90 && colour.blue() < 90 && colour.alpha() > 100;
}

// Mouse events through the frame's window, as the mouse sends them: they
// reach the child under the pointer and the widget that took the press.
void press(QWidget *frame, const QPoint &at)
{
    QTest::mousePress(frame->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

void moveTo(QWidget *frame, const QPoint &at)
{
    QTest::mouseMove(frame->windowHandle(), at);
}

void release(QWidget *frame, const QPoint &at)
{
    QTest::mouseRelease(frame->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

// A left-button drag by `by` from `at`, released where the pointer ended on
// the screen (the frame may have moved under it).
void dragBy(QWidget *frame, const QPoint &at, const QPoint &by)
{
    const QPoint end = frame->mapToGlobal(at) + by;
    press(frame, at);
    moveTo(frame, at + by);
    release(frame, frame->mapFromGlobal(end));
}

QRect screenRect()
{
    return QGuiApplication::primaryScreen()->geometry();
}

} // namespace

class TestSelectRect : public QObject
{
    Q_OBJECT

private slots:
    void toolBarClicks_data();
    void toolBarClicks();
    void gripResize_data();
    void gripResize();
    void frameDrag_data();
    void frameDrag();
    void drawingOverTheSharedArea();
    void quitControls_data();
    void quitControls();
    void fullScreenAction();
    void pictureOfTheFrame();
};

void TestSelectRect::toolBarClicks_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("drawing");

    QTest::newRow("open drawing") << QStringList{"start"} << QStringList{"draw", "pen1"} << "red" << true;
    // The red pen again changes nothing and calls nothing.
    QTest::newRow("red twice") << QStringList{"start", "red"} << QStringList{"draw", "pen1"} << "red" << true;
    QTest::newRow("blue, then red") << QStringList{"start", "blue", "red"}
                                    << QStringList{"draw", "pen1", "pen0", "pen1"} << "red" << true;
    QTest::newRow("eraser") << QStringList{"start", "rubber"} << QStringList{"draw", "pen1", "rubber"} << "rubber"
                            << true;
    // Closing keeps the marks, hidden.
    QTest::newRow("closed after the eraser") << QStringList{"start", "rubber", "close"}
                                             << QStringList{"draw", "pen1", "rubber", "exit"} << "rubber" << false;
    // Reopening picks the red pen and says so.
    QTest::newRow("reopened after the eraser")
        << QStringList{"start", "rubber", "close", "start"}
        << QStringList{"draw", "pen1", "rubber", "exit", "draw", "pen1"} << "red" << true;
    // A red pen still chosen is not announced again.
    QTest::newRow("reopened with the red pen") << QStringList{"start", "close", "start"}
                                               << QStringList{"draw", "pen1", "exit", "draw"} << "red" << true;
    QTest::newRow("requests") << QStringList{"single", "multi", "count", "full"}
                              << QStringList{"single", "multi", "count", "full"} << "" << false;
}

void TestSelectRect::toolBarClicks()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, calls);
    QFETCH(QString, selected);
    QFETCH(bool, drawing);

    RecordingCallback callback;
    CScreenRecordTool tool(&callback, nullptr);
    const int u = layoutUnit().height();
    QCOMPARE(tool.unit(), u);
    QCOMPARE(tool.size(), QSize(24 * u, 3 * u));
    QCOMPARE(tool.startDrawItem()->size(), QSize(2 * u, 2 * u));
    QCOMPARE(tool.firstSeparator()->size(), QSize(int(0.6 * u), int(1.6 * u)));
    tool.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tool));
    for (const QString &name : {"close", "red", "blue", "rubber"})
        QVERIFY2(!itemNamed(&tool, name)->isVisible(), qPrintable(name));

    for (const QString &click : clicks) {
        CClickLabel *item = itemNamed(&tool, click);
        QVERIFY2(item && item->isVisible(), qPrintable(click));
        QTest::mouseClick(item, Qt::LeftButton, Qt::NoModifier, item->rect().center());
    }
    QCOMPARE(callback.calls, calls);
    for (const QString &name : {"red", "blue", "rubber"})
        QCOMPARE(itemNamed(&tool, name)->isSelected(), name == selected);
    for (const QString &name : {"close", "red", "blue", "rubber"})
        QCOMPARE(itemNamed(&tool, name)->isVisible(), drawing);
    QCOMPARE(tool.startDrawItem()->isVisible(), !drawing);
    QCOMPARE(tool.size(), QSize((drawing ? 30 : 24) * u, 3 * u));
}

void TestSelectRect::gripResize_data()
{
    QTest::addColumn<QString>("dragW");
    QTest::addColumn<QString>("dragH");
    QTest::addColumn<QString>("wantW");
    QTest::addColumn<QString>("wantH");

    // Widths stay above the title bar's own width (about 40 units), which
    // no frame can be narrower than.
    QTest::newRow("within the limits") << "44u" << "35u" << "44u" << "35u";
    QTest::newRow("below the minimum side") << "44u" << "10u" << "44u" << "30u";
    // Cut to the desktop's height less the title bar, then too narrow: the
    // height follows the width (500 x 1200 -> 500 x 1032 -> 500 x 1000 at
    // 1920 x 1080 and u = 16).
    QTest::newRow("taller than the desktop") << "44u" << "maxH+200" << "44u" << "88u";
    // Too wide for its height: the width follows (1800 x 500 -> 1500 x 500).
    QTest::newRow("too wide") << "maxW-10" << "31u" << "93u" << "31u";
    QTest::newRow("larger than the desktop") << "maxW+100" << "maxH+100" << "maxW" << "maxH";
}

void TestSelectRect::gripResize()
{
    QFETCH(QString, dragW);
    QFETCH(QString, dragH);
    QFETCH(QString, wantW);
    QFETCH(QString, wantH);

    TQSelectRectWidget frame(nullptr);
    const int u = frame.unit();
    QCOMPARE(u, layoutUnit().height());
    QCOMPARE(frame.minimumFrameSize(), QSize(30 * u, 30 * u));
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    QCOMPARE(frame.maximumFrameSize(), QSize(desktop.width(), desktop.height() - 3 * u));
    // The rows need room for a frame three times wider than high, and one
    // twice higher than wide, of about the minimum side.
    if (desktop.width() < 94 * u + 10 || desktop.height() - 3 * u <= 88 * u)
        QSKIP("the desktop is too small for the size limits; the 1920 x 1600 run covers them");
    const QHash<QString, int> values{{QStringLiteral("u"), u},
                                     {QStringLiteral("maxW"), frame.maximumFrameSize().width()},
                                     {QStringLiteral("maxH"), frame.maximumFrameSize().height()}};

    frame.move(0, 0);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The grip's inside, then a drag of its corner.
    const QPoint grip(frame.width() - 2, frame.height() - 2);
    press(&frame, grip);
    const QPoint to(evaluate(dragW, values), evaluate(dragH, values));
    moveTo(&frame, frame.mapFromGlobal(frame.geometry().topLeft() + to));
    release(&frame, frame.mapFromGlobal(frame.geometry().topLeft() + to));
    QCOMPARE(frame.size(), QSize(evaluate(wantW, values), evaluate(wantH, values)));
    // The shared area follows the frame, below its title bar.
    const int title = frame.titleBar()->height();
    QCOMPARE(frame.getShareRect(), QRect(frame.x(), frame.y() + title, frame.width(), frame.height() - title));
}

void TestSelectRect::frameDrag_data()
{
    QTest::addColumn<QString>("pressAt");
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<QString>("wantX");
    QTest::addColumn<QString>("wantY");
    QTest::addColumn<QSize>("frameSize");

    QTest::newRow("inside the screen") << "body" << QPoint(50, 40) << "x0+50" << "y0+40" << QSize(400, 300);
    QTest::newRow("past the top-left") << "body" << QPoint(-5000, -5000) << "0" << "0" << QSize(400, 300);
    QTest::newRow("past the bottom-right") << "body" << QPoint(5000, 5000) << "sw-w" << "sh-h" << QSize(400, 300);
    // A frame larger than the screen ends with a negative top-left.
    QTest::newRow("larger than the screen") << "body" << QPoint(5000, 5000) << "sw-w" << "sh-h" << QSize(3000, 2000);
    // The grip tests are strict: its leftmost column and top row move.
    QTest::newRow("grip's left column") << "grip left" << QPoint(30, 20) << "x0+30" << "y0+20" << QSize(400, 300);
    QTest::newRow("grip's top row") << "grip top" << QPoint(30, 20) << "x0+30" << "y0+20" << QSize(400, 300);
    QTest::newRow("title bar") << "title" << QPoint(-30, 20) << "x0-30" << "y0+20" << QSize(400, 300);
}

void TestSelectRect::frameDrag()
{
    QFETCH(QString, pressAt);
    QFETCH(QPoint, by);
    QFETCH(QString, wantX);
    QFETCH(QString, wantY);
    QFETCH(QSize, frameSize);

    TQSelectRectWidget frame(nullptr);
    frame.resize(frameSize);
    frame.move(60, 80);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const QSize size = frame.size();
    const QRect screen = screenRect();
    const QHash<QString, int> values{{QStringLiteral("x0"), 60},           {QStringLiteral("y0"), 80},
                                     {QStringLiteral("sw"), screen.width()}, {QStringLiteral("sh"), screen.height()},
                                     {QStringLiteral("w"), size.width()},    {QStringLiteral("h"), size.height()}};
    const QSize grip = frame.resizeGrip()->size();
    const QHash<QString, QPoint> points{
        {QStringLiteral("body"), QPoint(size.width() / 3, size.height() / 2)},
        {QStringLiteral("grip left"), QPoint(size.width() - grip.width(), size.height() - 2)},
        {QStringLiteral("grip top"), QPoint(size.width() - 2, size.height() - grip.height())},
        {QStringLiteral("title"), QPoint(5, frame.titleBar()->height() / 2)},
    };
    const QPoint at = points.value(pressAt);
    dragBy(&frame, at, by);
    QCOMPARE(frame.size(), size);
    QCOMPARE(frame.pos(), QPoint(evaluate(wantX, values), evaluate(wantY, values)));
}

void TestSelectRect::drawingOverTheSharedArea()
{
    TQSelectRectWidget frame(nullptr);
    frame.resize(400, 300);
    // Near the left edge: drawing's wider tool bar widens the frame.
    frame.move(10, 50);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // Before a share the bar offers no drawing.
    QVERIFY(!frame.tool()->startDrawItem()->isVisible());
    QTest::mouseClick(frame.startButton(), Qt::LeftButton);
    QVERIFY(frame.isSharing());
    QVERIFY(!frame.startButton()->isVisible());
    QVERIFY(frame.tool()->startDrawItem()->isVisible());
    QVERIFY(frame.tool()->firstSeparator()->isVisible());
    QTest::mouseClick(frame.tool()->startDrawItem(), Qt::LeftButton);
    QVERIFY(frame.isDrawMode());
    QCOMPARE(frame.canvas().penColor(), QColor(Qt::red));

    // A stroke below the title bar.
    const QPoint from(100, 150);
    press(&frame, from);
    QVERIFY(frame.isStrokeInProgress());
    for (int i = 1; i <= 10; ++i)
        moveTo(&frame, from + QPoint(15 * i, 5 * i));
    release(&frame, from + QPoint(150, 50));
    QVERIFY(!frame.isStrokeInProgress());
    QCOMPARE(frame.canvas().shapeCount(), 1);
    QCOMPARE(frame.pos(), QPoint(10, 50));
    const QImage drawn = frame.grab().toImage();
    QVERIFY(isRed(drawn.pixelColor(from + QPoint(75, 25))));

    // The blue pen.
    QTest::mouseClick(frame.tool()->penBlueItem(), Qt::LeftButton);
    QCOMPARE(frame.canvas().penColor(), QColor(Qt::blue));

    // In drawing mode the title bar still moves the frame and draws nothing;
    // the stroke stays where it was drawn on the desktop.
    // Rightwards as far as the screen leaves room for the widened frame,
    // which stays on the screen.
    const int dx = qMin(20, QGuiApplication::primaryScreen()->virtualSize().width() - frame.width() - frame.x());
    QVERIFY2(dx >= 5, qPrintable(QStringLiteral("frame %1 wide at %2").arg(frame.width()).arg(frame.x())));
    const QPoint title(5, frame.titleBar()->height() / 2);
    dragBy(&frame, title, QPoint(dx, 10));
    QCOMPARE(frame.pos(), QPoint(10 + dx, 60));
    QCOMPARE(frame.canvas().shapeCount(), 1);
    const QImage moved = frame.grab().toImage();
    QVERIFY(isRed(moved.pixelColor(from + QPoint(75, 25) - QPoint(dx, 10))));

    // "关闭涂鸦" erases every stroke and leaves drawing mode.
    QTest::mouseClick(frame.tool()->closeDrawItem(), Qt::LeftButton);
    QVERIFY(!frame.isDrawMode());
    QCOMPARE(frame.canvas().shapeCount(), 0);
    // Presses now move the frame.
    dragBy(&frame, from, QPoint(-10, 10));
    QCOMPARE(frame.pos(), QPoint(dx, 70));
    QVERIFY(!frame.isStrokeInProgress());

    // The eraser switches drawing on by itself.
    QTest::mouseClick(frame.tool()->startDrawItem(), Qt::LeftButton);
    QTest::mouseClick(frame.tool()->rubberItem(), Qt::LeftButton);
    QVERIFY(frame.isDrawMode());
    QCOMPARE(frame.canvas().drawType(), int(CScreenDraw::DRAW_ERASER));
}

void TestSelectRect::quitControls_data()
{
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<QString>("control");
    QTest::newRow("text, sharing") << true << "text";
    QTest::newRow("icon, sharing") << true << "icon";
    QTest::newRow("text, not sharing") << false << "text";
    // A dialog's Escape would only hide it; the share must not run on.
    QTest::newRow("escape, sharing") << true << "escape";
}

void TestSelectRect::quitControls()
{
    QFETCH(bool, sharing);
    QFETCH(QString, control);

    QWidget classWindow;
    classWindow.resize(300, 200);
    TQSelectRectWidget frame(&classWindow);
    QStringList said;
    connect(&frame, &TQSelectRectWidget::stopShare, [&] { said << QStringLiteral("stop"); });
    connect(&frame, &TQSelectRectWidget::closeShareDialog, [&] { said << QStringLiteral("close"); });
    frame.show();
    // Shown: the class window goes to the corner, one pixel taller.
    QCOMPARE(classWindow.pos(), QPoint(0, 0));
    QCOMPARE(classWindow.height(), 201);
    if (sharing)
        QTest::mouseClick(frame.startButton(), Qt::LeftButton);
    if (sharing)
        QTest::mouseClick(frame.tool()->startDrawItem(), Qt::LeftButton);
    if (control == QLatin1String("escape"))
        QTest::keyClick(&frame, Qt::Key_Escape);
    else
        QTest::mouseClick(control == QLatin1String("icon") ? static_cast<QWidget *>(frame.quitIcon())
                                                           : frame.quitText(),
                          Qt::LeftButton);
    QCOMPARE(said, sharing ? (QStringList{"stop", "close"}) : QStringList{"close"});
    QVERIFY(!frame.isVisible());
    QVERIFY(!frame.isSharing());
    QVERIFY(!frame.isDrawMode());
    // Shown again: not sharing, start button back, the class window one
    // pixel shorter this time.
    frame.show();
    QVERIFY(frame.startButton()->isVisible());
    QVERIFY(!frame.isSharing());
    QCOMPARE(classWindow.height(), 200);
    frame.close();
}

void TestSelectRect::fullScreenAction()
{
    TQSelectRectWidget frame(nullptr);
    QSignalSpy dialogs(&frame, &TQSelectRectWidget::openDialog);
    frame.resize(400, 300);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const int button = frame.startButton()->height();
    QTest::mouseClick(frame.tool()->fullscreenItem(), Qt::LeftButton);
    const QRect screen = screenRect();
    QCOMPARE(frame.geometry(), QRect(0, button, screen.width(), screen.height() - button));
    // The question and count-down requests go on as dialog types.
    QTest::mouseClick(frame.tool()->singleChoiceItem(), Qt::LeftButton);
    QTest::mouseClick(frame.tool()->multiChoiceItem(), Qt::LeftButton);
    QTest::mouseClick(frame.tool()->countDownItem(), Qt::LeftButton);
    QCOMPARE(dialogs.count(), 3);
    QCOMPARE(dialogs.at(0).at(0).toInt(), 1);
    QCOMPARE(dialogs.at(1).at(0).toInt(), 2);
    QCOMPARE(dialogs.at(2).at(0).toInt(), 3);
}

void TestSelectRect::pictureOfTheFrame()
{
    TQSelectRectWidget frame(nullptr);
    frame.move(0, 0);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QImage before = frame.grab().toImage();
    QVERIFY(!saveTestPicture(before, QStringLiteral("share_frame")).isEmpty());
    // The title bar's gradient, the tinted inside, the blue line round it.
    const int title = frame.titleBar()->height();
    QCOMPARE(frame.size(), QSize(820, title + 520));
    QCOMPARE(before.pixelColor(2, title + 1), QColor(55, 127, 255));
    QVERIFY(before.pixelColor(frame.width() / 4, title + 40).alpha() > 0);

    QTest::mouseClick(frame.startButton(), Qt::LeftButton);
    QTest::mouseClick(frame.tool()->startDrawItem(), Qt::LeftButton);
    const QPoint from(200, title + 120);
    press(&frame, from);
    for (int i = 1; i <= 20; ++i)
        moveTo(&frame, from + QPoint(20 * i, (i % 4) * 15));
    release(&frame, from + QPoint(400, 0));
    const QImage drawing = frame.grab().toImage();
    QVERIFY(!saveTestPicture(drawing, QStringLiteral("share_frame_drawing")).isEmpty());
    frame.close();
}

QTEST_MAIN(TestSelectRect)
#include "tst_selectrect.moc"
