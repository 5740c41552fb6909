// Drawing on a shared screen area with the real pointer, routed by a real X
// server: the program starts its own virtual X screen (Xvfb on a display
// number the server picks), shows a window of a known checker pattern over
// the whole screen and the share frame over it, and drives the pointer with
// xdotool (XTest). Rows: no compositing manager, xcompmgr compositing, and
// no compositor with the share in image mode (JPEG pictures). Sharing
// without drawing mode, a press in the shared area reaches the pattern
// window, and the frame's grip and title bar still resize and move it. In
// drawing mode the red pen, the blue pen and the eraser draw in the frame's
// canvas and show in the pictures the share manager sends, while the
// pattern window gets no press and the pattern still shows round the
// strokes (darker under xcompmgr's shadows, never hidden, also after the
// compositor quits mid-share). "关闭涂鸦" lets presses through again,
// "退出共享" ends the share. The sent pictures are saved to be looked at.
#include "PictureChannel.h"
#include "RecordingRealTimeEngines.h"
#include "TestPictures.h"
#include "XServerInput.h"

#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"
#include "modules/live/communications/binary/TQBroadCastBinaryTransporterInterface.h"
#include "modules/live/sharescreen/CScreenRecordTool.h"
#include "modules/live/sharescreen/TQSelectRectWidget.h"
#include "modules/live/sharescreen/TQShareScreenManager.h"
#include "platform/x11/X11WindowShape.h"
#include "utils/widgets/CClickLabel.h"
#include "utils/widgets/CustomLabel.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kSquare = 64;
// What the X server and the app take to handle the pointer, under the
// sanitizers on a loaded machine.
constexpr int kWaitMs = 30000;
const QColor kLight(230, 230, 0);
const QColor kDark(0, 170, 0);

// A window over the whole screen in squares of two colours, counting the
// presses that reach it.
class PatternWindow : public QWidget
{
public:
    PatternWindow()
        : QWidget(nullptr, Qt::FramelessWindowHint)
    {
    }
    static QColor colourAt(const QPoint &global)
    {
        return (global.x() / kSquare + global.y() / kSquare) % 2 ? kDark : kLight;
    }
    int presses = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (int y = 0; y < height(); y += kSquare)
            for (int x = 0; x < width(); x += kSquare)
                painter.fillRect(x, y, kSquare, kSquare, colourAt(QPoint(x, y)));
    }
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

bool click(QWidget *control)
{
    return xdoClick(control->mapToGlobal(control->rect().center()));
}

// Left button down at the first point, through the others, up at the last.
bool drag(const QVector<QPoint> &path)
{
    QStringList arguments = xdoMoveTo(path.first()) + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i < path.size(); ++i)
        arguments += xdoMoveTo(path.at(i));
    arguments += QStringList{QStringLiteral("mouseup"), QStringLiteral("1")};
    return xdotool(arguments);
}

// From a to b in steps of about 20 pixels.
QVector<QPoint> line(const QPoint &a, const QPoint &b)
{
    const int steps = qMax(1, qMax(qAbs(b.x() - a.x()), qAbs(b.y() - a.y())) / 20);
    QVector<QPoint> path;
    for (int i = 0; i <= steps; ++i)
        path << a + (b - a) * i / steps;
    return path;
}

// The middle of the pattern's square that holds the point.
QPoint squareMiddle(const QPoint &global)
{
    return QPoint(global.x() / kSquare * kSquare + kSquare / 2, global.y() / kSquare * kSquare + kSquare / 2);
}

// The latest picture sent to the students, and where a point of the screen
// lies in it.
struct SentPicture
{
    QImage image;
    QRect area;
    QSize kept;

    bool isNull() const { return image.isNull() || kept.isEmpty(); }
    QPoint at(const QPoint &global) const
    {
        const int padX = (image.width() - kept.width()) / 2;
        const int padY = (image.height() - kept.height()) / 2;
        return QPoint(padX + (global.x() - area.x()) * kept.width() / area.width(),
                      padY + (global.y() - area.y()) * kept.height() / area.height());
    }
    // Some pixel within 3 pixels of the point is clearly of the pen's
    // colour, red or blue (a 2-pixel stroke, a picture maybe scaled by a few
    // pixels, JPEG's blurred colours).
    bool showsNear(const QPoint &global, const QColor &pen) const
    {
        const QPoint centre = at(global);
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const QPoint p = centre + QPoint(dx, dy);
                if (!image.rect().contains(p))
                    continue;
                const QColor c = image.pixelColor(p);
                const int main = pen == QColor(Qt::red) ? c.red() : c.blue();
                const int others = pen == QColor(Qt::red) ? qMax(c.green(), c.blue()) : qMax(c.red(), c.green());
                // Neither square of the pattern has any of it to spare.
                if (main > 60 && main > others + 30)
                    return true;
            }
        return false;
    }
    // The pattern's colour there, maybe darkened: by the drawing tint, and
    // under a compositor that draws shadows (xcompmgr -c) by the shadow it
    // casts below the frame as below any window. Yellow stays yellow and
    // green green; neither turns black.
    bool showsPattern(const QPoint &global) const
    {
        const QPoint p = at(global);
        if (!image.rect().contains(p))
            return false;
        const QColor seen = image.pixelColor(p);
        if (PatternWindow::colourAt(global) == kLight)
            return seen.red() > 40 && qAbs(seen.red() - seen.green()) < 30 && seen.blue() < 40;
        return seen.green() > 30 && seen.red() < 40 && seen.blue() < 40;
    }
};

} // namespace

class TestShareDrawing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawingRoutedByTheXServer_data();
    void drawingRoutedByTheXServer();

private:
    SentPicture latestSent(TQShareScreenManager *share) const;
    int sentCount() const { return int(m_journal.pushedFrameCount) + m_channel.pictures.size(); }

    RealTimeJournal m_journal;
    PictureChannel m_channel;
};

void TestShareDrawing::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(X11WindowShape::isAvailable());
}

SentPicture TestShareDrawing::latestSent(TQShareScreenManager *share) const
{
    SentPicture sent;
    if (share->isImageMode()) {
        if (m_channel.pictures.isEmpty())
            return sent;
        sent.image = QImage::fromData(m_channel.pictures.last(), "JPG");
    } else {
        if (m_journal.pushedFrames.empty())
            return sent;
        const RealTimeJournal::PushedFrame &frame = m_journal.pushedFrames.back();
        sent.image = QImage(reinterpret_cast<const uchar *>(frame.pixels.constData()), frame.stride, frame.height,
                            QImage::Format_ARGB32)
                         .copy();
    }
    sent.area = share->selectRect()->getShareRect();
    std::unique_lock<std::mutex> lock(*share->frameMutex());
    sent.kept = share->lastFrame().size();
    return sent;
}

void TestShareDrawing::drawingRoutedByTheXServer_data()
{
    QTest::addColumn<bool>("compositor");
    QTest::addColumn<bool>("imageMode");
    QTest::newRow("no compositor, video") << false << false;
    QTest::newRow("xcompmgr, video") << true << false;
    // The same grab reaches the students as JPEG pictures.
    QTest::newRow("no compositor, pictures") << false << true;
}

void TestShareDrawing::drawingRoutedByTheXServer()
{
    QFETCH(bool, compositor);
    QFETCH(bool, imageMode);

    QProcess xcompmgr;
    const auto stopCompositor = qScopeGuard([&] {
        if (xcompmgr.state() != QProcess::NotRunning) {
            xcompmgr.terminate();
            xcompmgr.waitForFinished(10000);
        }
    });
    if (compositor) {
        xcompmgr.start(QStringLiteral("xcompmgr"), {QStringLiteral("-c")});
        QVERIFY(xcompmgr.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(X11WindowShape::compositorRunning(), kWaitMs);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!X11WindowShape::compositorRunning(), kWaitMs);
    }

    CourseDetailBean course{QJsonObject{}};
    course.price_type = imageMode ? 2 : 0;
    TQDataModelBean::m_pOngoingCourse = &course;
    const auto noCourse = qScopeGuard([] { TQDataModelBean::m_pOngoingCourse = nullptr; });
    m_journal.pushedFrames.clear();
    m_channel.pictures.clear();
    m_channel.lastIndex = -1;
    TQLiveBroadCastContext context;
    delete context.m_pTransporterInterface;
    context.m_pTransporterInterface = nullptr;
    context.m_pBinaryTransporter->setTransporterInterface(&m_channel);
    const auto noChannel = qScopeGuard([&] { context.m_pBinaryTransporter->setTransporterInterface(nullptr); });
    delete context.m_pRealTimeManager;
    context.m_pRealTimeManager = new TQRealTimeManager(std::make_unique<RecordingEngineFactory>(&m_journal));
    context.m_pRealTimeManager->init(0, 1, 4);

    PatternWindow pattern;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    pattern.setGeometry(screen);
    pattern.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pattern));

    TQShareScreenManager share(nullptr, &context, nullptr);
    TQSelectRectWidget *frame = share.selectRect();
    frame->move(100, 60);
    share.showSelectRect();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    const QPoint framePos = frame->pos();

    // The start button is pressed through the X server like any control.
    QVERIFY(click(frame->startButton()));
    QTRY_VERIFY_WITH_TIMEOUT(frame->isSharing(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(sentCount() > 0, kWaitMs);
    QCOMPARE(share.isImageMode(), imageMode);
    QRect area = frame->getShareRect();
    const QPoint corner = area.topLeft();

    // Sharing: the press inside goes to the window below, the frame stays.
    QVERIFY(xdoClick(squareMiddle(corner + QPoint(96, 96))));
    QTRY_COMPARE_WITH_TIMEOUT(pattern.presses, 1, kWaitMs);
    QCOMPARE(frame->pos(), framePos);

    // Drawing mode, red pen.
    QVERIFY(click(frame->tool()->startDrawItem()));
    QTRY_VERIFY_WITH_TIMEOUT(frame->isDrawMode(), kWaitMs);
    QCOMPARE(frame->canvas().penColor(), QColor(Qt::red));
    area = frame->getShareRect();
    // Points in the middles of squares, far from the pattern's own edges.
    const QPoint onRed = squareMiddle(corner + QPoint(200, 200));
    const QPoint erased = onRed + QPoint(2 * kSquare, 0);
    const QPoint besideRed = onRed + QPoint(kSquare, kSquare);
    const QPoint redFrom = onRed - QPoint(kSquare, 0);
    const QPoint redTo = onRed + QPoint(4 * kSquare, 0);
    QVERIFY(drag(line(redFrom, redTo)));
    QTRY_COMPARE_WITH_TIMEOUT(frame->canvas().shapeCount(), 1, kWaitMs);
    QVERIFY(!frame->isStrokeInProgress());
    QCOMPARE(frame->pos(), framePos);
    // The stroke is in the pictures the students get; the pattern shows
    // round it, through the frame.
    const auto redShown = [&] {
        const SentPicture sent = latestSent(&share);
        return !sent.isNull() && sent.showsNear(onRed, Qt::red) && sent.showsNear(erased, Qt::red)
            && sent.showsPattern(besideRed);
    };
    QTRY_VERIFY_WITH_TIMEOUT(redShown(), kWaitMs);

    // The blue pen.
    QVERIFY(click(frame->tool()->penBlueItem()));
    QTRY_COMPARE_WITH_TIMEOUT(frame->canvas().penColor(), QColor(Qt::blue), kWaitMs);
    const QPoint onBlue = onRed + QPoint(6 * kSquare, kSquare);
    QVERIFY(drag(line(onBlue - QPoint(0, 2 * kSquare), onBlue + QPoint(0, 2 * kSquare))));
    QTRY_COMPARE_WITH_TIMEOUT(frame->canvas().shapeCount(), 2, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(latestSent(&share).showsNear(onBlue, Qt::blue), kWaitMs);

    // The eraser over part of the red stroke: the pattern comes back there,
    // the rest of the stroke stays.
    QVERIFY(click(frame->tool()->rubberItem()));
    QTRY_COMPARE_WITH_TIMEOUT(frame->canvas().drawType(), int(CScreenDraw::DRAW_ERASER), kWaitMs);
    QVERIFY(drag(line(erased + QPoint(0, -40), erased + QPoint(0, 40))));
    const auto erasedShown = [&] {
        const SentPicture sent = latestSent(&share);
        return !sent.isNull() && !sent.showsNear(erased, Qt::red) && sent.showsPattern(erased)
            && sent.showsNear(onRed, Qt::red) && sent.showsNear(onBlue, Qt::blue);
    };
    QTRY_VERIFY_WITH_TIMEOUT(erasedShown(), kWaitMs);
    // No press of the drawing reached the window below, and the frame stayed.
    QCOMPARE(pattern.presses, 1);
    QCOMPARE(frame->pos(), framePos);
    const SentPicture drawn = latestSent(&share);
    QVERIFY(!saveTestPicture(drawn.image, QStringLiteral("share_drawing_%1_%2").arg(compositor ? "xcompmgr" : "plain", imageMode ? "jpeg" : "video"))
                 .isEmpty());

    // "关闭涂鸦" clears the drawing and lets presses through again.
    QVERIFY(click(frame->tool()->closeDrawItem()));
    QTRY_VERIFY_WITH_TIMEOUT(!frame->isDrawMode(), kWaitMs);
    QCOMPARE(frame->canvas().shapeCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(latestSent(&share).showsPattern(onRed), kWaitMs);
    QVERIFY(xdoClick(squareMiddle(corner + QPoint(96, 96))));
    QTRY_COMPARE_WITH_TIMEOUT(pattern.presses, 2, kWaitMs);

    // The grip still resizes the frame: pressed in its middle, dragged by
    // 20 pixels less in each direction.
    QLabel *grip = frame->resizeGrip();
    const QSize before = frame->size();
    const QPoint gripAt = grip->mapToGlobal(grip->rect().center());
    QVERIFY(drag(line(gripAt, gripAt - QPoint(20, 20))));
    const QPoint local = gripAt - frame->pos();
    QTRY_COMPARE_WITH_TIMEOUT(frame->size(), QSize(local.x() - 20, local.y() - 20), kWaitMs);
    QVERIFY(frame->size() != before);
    QCOMPARE(pattern.presses, 2);

    // And the title bar moves it.
    const QPoint title = frame->titleBar()->mapToGlobal(QPoint(5, frame->titleBar()->height() / 2));
    QVERIFY(drag(line(title, title + QPoint(30, 20))));
    QTRY_COMPARE_WITH_TIMEOUT(frame->pos(), framePos + QPoint(30, 20), kWaitMs);
    QCOMPARE(pattern.presses, 2);

    if (compositor) {
        // The compositor ends mid-share: the frame, no longer seen through,
        // cuts the shared area out of its shape again instead of covering
        // it with black.
        xcompmgr.terminate();
        QVERIFY(xcompmgr.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!X11WindowShape::compositorRunning(), kWaitMs);
        // Painted again whole, as after any change of its controls.
        frame->repaint();
        const auto patternShown = [&] {
            const SentPicture sent = latestSent(&share);
            return !sent.isNull() && sent.showsPattern(onRed) && sent.showsPattern(besideRed);
        };
        // Only pictures grabbed well after that repaint count: until the
        // server has put it on screen, the pattern still shows anyway.
        syncWithXServer();
        const int repainted = sentCount();
        QTRY_VERIFY_WITH_TIMEOUT(sentCount() > repainted + 2 && patternShown(), kWaitMs);
    }

    // "退出共享" ends the share.
    QVERIFY(click(frame->quitText()));
    QTRY_VERIFY_WITH_TIMEOUT(!frame->isVisible(), kWaitMs);
    QVERIFY(!frame->isSharing());
}

// The virtual X screen: Xvfb on the first free display number, which it
// writes to a pipe once it takes connections.
class VirtualScreen
{
public:
    bool start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_pid = fork();
        if (m_pid == 0) {
            // Gone with the test, should it crash (and xcompmgr with it).
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (m_pid < 0) {
            close(fds[0]);
            return false;
        }
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            return false;
        m_display = ":" + number;
        return true;
    }
    void stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    const std::string &display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

int main(int argc, char **argv)
{
    VirtualScreen screen;
    if (!screen.start()) {
        std::fprintf(stderr, "no virtual X screen (Xvfb)\n");
        screen.stop();
        return 1;
    }
    setenv("DISPLAY", screen.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int result = 0;
    {
        QApplication app(argc, argv);
        app.setAttribute(Qt::AA_Use96Dpi, true);
        TestShareDrawing test;
        QTEST_SET_MAIN_SOURCE_PATH
        result = QTest::qExec(&test, argc, argv);
    }
    screen.stop();
    return result;
}

#include "tst_sharedrawing.moc"
