// The screen share manager with an injected screen grab, against a real
// real-time manager whose recording engine keeps every pushed picture, and a
// real binary transporter whose channel puts the JPEG pictures back
// together: the frame sizes of both modes (scaled down, never up, width a
// multiple of 4, padded with black), the change test with the image mode's
// resend after 5 s on the settable clock, the JPEG re-encoding above 100 KiB,
// the tick pacing and the engine switches of a share started and stopped
// with the region frame's own controls, a compositor on another thread that
// holds or reads the kept frame, and a screen that cannot be grabbed. On a
// real X screen one run grabs a window of a known pattern.
#include "PictureChannel.h"
#include "RecordingRealTimeEngines.h"
#include "TestClock.h"
#include "TestLogCapture.h"
#include "TestPictures.h"

#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/communications/binary/TQBinaryTransporterInterface.h"
#include "modules/live/communications/binary/TQBroadCastBinaryTransporterInterface.h"
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"
#include "modules/live/sharescreen/CScreenRecordTool.h"
#include "modules/live/sharescreen/TQSelectRectWidget.h"
#include "modules/live/sharescreen/TQShareScreenManager.h"
#include "modules/live/videoprocess/ExternalVideoFrame.h"
#include "utils/widgets/CClickLabel.h"
#include "utils/widgets/CustomLabel.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr qint64 kT0 = 1700000000000;

// One share manager in either mode with the grab replaced by `picture`.
struct ShareFixture
{
    explicit ShareFixture(bool imageMode)
        : clock(kT0)
    {
        course = new CourseDetailBean(QJsonObject{});
        course->course_id = "11";
        course->course_schedule_id = "22";
        course->price_type = imageMode ? 2 : 0;
        TQDataModelBean::m_pOngoingCourse = course;
        // The context's engines, replaced by recording ones.
        delete context.m_pTransporterInterface;
        context.m_pTransporterInterface = nullptr;
        delete context.m_pRealTimeManager;
        context.m_pRealTimeManager = new TQRealTimeManager(std::make_unique<RecordingEngineFactory>(&journal));
        context.m_pRealTimeManager->init(0, 1, 4);
        context.m_pBinaryTransporter->setTransporterInterface(&channel);
        TQShareScreenManager::setScreenGrabber([this](QWidget *, const QRect &rect) {
            ++grabs;
            askedRect = rect;
            return picture;
        });
        share = std::make_unique<TQShareScreenManager>(nullptr, &context, nullptr);
    }
    ~ShareFixture()
    {
        share.reset();
        TQShareScreenManager::setScreenGrabber({});
        context.m_pBinaryTransporter->setTransporterInterface(nullptr);
        // Now, while the journal its engines write to still exists.
        delete context.m_pRealTimeManager;
        context.m_pRealTimeManager = nullptr;
        TQDataModelBean::m_pOngoingCourse = nullptr;
        delete course;
    }
    int sent() const { return int(journal.pushedFrameCount) + channel.pictures.size(); }

    TestClock clock;
    RealTimeJournal journal;
    PictureChannel channel;
    CourseDetailBean *course = nullptr;
    TQLiveBroadCastContext context;
    std::unique_ptr<TQShareScreenManager> share;
    QImage picture;
    QRect askedRect;
    int grabs = 0;
};

QImage filled(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A sent video frame as a picture (BGRA bytes in memory order).
QImage videoPicture(const RealTimeJournal::PushedFrame &frame)
{
    return QImage(reinterpret_cast<const uchar *>(frame.pixels.constData()), frame.stride, frame.height,
                  QImage::Format_ARGB32)
        .copy();
}

// Noise, which JPEG cannot compress much, over `rows` rows of a picture of
// width 400.
QImage noise(int rows)
{
    QImage image(400, rows, QImage::Format_RGB888);
    QRandomGenerator random(42);
    for (int y = 0; y < rows; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < 400 * 3; ++x)
            line[x] = uchar(random.bounded(256));
    }
    return image;
}

// The image-mode frame of a 400 pixels wide grab: centred on black.
QImage padded(const QImage &grab)
{
    const int padY = (780 - grab.height()) / 2;
    QImage frame(1232, grab.height() + 2 * padY, QImage::Format_RGB888);
    frame.fill(Qt::black);
    QPainter painter(&frame);
    painter.drawImage((1232 - grab.width()) / 2, padY, grab);
    return frame;
}

QByteArray jpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return bytes;
}

} // namespace

class TestShareScreen : public QObject
{
    Q_OBJECT

private slots:
    void frameSizes_data();
    void frameSizes();
    void unchangedScreen_data();
    void unchangedScreen();
    void jpegReencodedAbove100KiB();
    void startAndStopWithTheFrameControls_data();
    void startAndStopWithTheFrameControls();
    void compositorOnAnotherThread();
    void screenThatCannotBeGrabbed();
    void grabsAPatternWindowOnScreen();
};

void TestShareScreen::frameSizes_data()
{
    QTest::addColumn<bool>("imageMode");
    QTest::addColumn<QSize>("grab");
    QTest::addColumn<QSize>("scaled");
    QTest::addColumn<QSize>("frame");

    // 2000/820 wins over 1000/520; 55 black rows above and below.
    QTest::newRow("rtc 2000 x 1000") << false << QSize(2000, 1000) << QSize(820, 410) << QSize(820, 520);
    QTest::newRow("image 400 x 300") << true << QSize(400, 300) << QSize(400, 300) << QSize(1232, 780);
    // Width rounded up to 404; 239 rows each side leave the frame one row short.
    QTest::newRow("image 401 x 301") << true << QSize(401, 301) << QSize(404, 301) << QSize(1232, 779);
    QTest::newRow("rtc exactly the frame") << false << QSize(820, 520) << QSize(820, 520) << QSize(820, 520);
    // Height wins: 2000/520; 130 rounds up to 132.
    QTest::newRow("rtc tall") << false << QSize(500, 2000) << QSize(132, 520) << QSize(820, 520);
    QTest::newRow("image wide and flat") << true << QSize(3000, 10) << QSize(1232, 4) << QSize(1232, 780);
}

void TestShareScreen::frameSizes()
{
    QFETCH(bool, imageMode);
    QFETCH(QSize, grab);
    QFETCH(QSize, scaled);
    QFETCH(QSize, frame);

    ShareFixture f(imageMode);
    QCOMPARE(f.share->isImageMode(), imageMode);
    f.picture = filled(grab, QColor(200, 40, 90));
    f.share->captureAndSend();
    QCOMPARE(f.askedRect, f.share->selectRect()->getShareRect());

    QImage sent;
    if (imageMode) {
        QCOMPARE(f.channel.pictures.size(), 1);
        QCOMPARE(f.journal.pushedFrameCount, 0L);
        QVERIFY(f.channel.pictures.first().startsWith("\xFF\xD8\xFF"));
        sent = QImage::fromData(f.channel.pictures.first(), "JPG");
    } else {
        QCOMPARE(f.journal.pushedFrameCount, 1L);
        QVERIFY(f.channel.pictures.isEmpty());
        const RealTimeJournal::PushedFrame &video = f.journal.pushedFrames.front();
        QCOMPARE(video.format, int(ExternalVideoFrame::VIDEO_PIXEL_BGRA));
        QCOMPARE(video.timestamp, kT0);
        sent = videoPicture(video);
    }
    QCOMPARE(sent.size(), frame);
    // The picture in the middle, black round it (JPEG allows a little).
    const auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
    };
    QVERIFY2(near(sent.pixelColor(frame.width() / 2, frame.height() / 2), QColor(200, 40, 90)),
             qPrintable(sent.pixelColor(frame.width() / 2, frame.height() / 2).name()));
    const int padX = (frame.width() - scaled.width()) / 2;
    const int padY = (frame.height() - scaled.height()) / 2;
    if (padY > 2)
        QVERIFY(near(sent.pixelColor(frame.width() / 2, padY / 2), Qt::black));
    if (padX > 2)
        QVERIFY(near(sent.pixelColor(padX / 2, frame.height() / 2), Qt::black));

    // The compositor gets the scaled picture without the border.
    std::unique_lock<std::mutex> lock(*f.share->frameMutex());
    QCOMPARE(f.share->lastFrame().size(), scaled);
    QCOMPARE(f.share->lastFrame().format(), QImage::Format_RGB888);
}

void TestShareScreen::unchangedScreen_data()
{
    QTest::addColumn<bool>("imageMode");
    QTest::newRow("rtc") << false;
    QTest::newRow("image") << true;
}

void TestShareScreen::unchangedScreen()
{
    QFETCH(bool, imageMode);
    ShareFixture f(imageMode);
    f.picture = filled(QSize(400, 300), Qt::darkGreen);

    // The first tick of a manager always sends.
    f.share->captureAndSend();
    QCOMPARE(f.sent(), 1);
    // The same screen: RTC sends every tick; image mode again only 5 s after
    // the last send.
    for (int i = 0; i < 3; ++i) {
        f.clock.advance(300);
        f.share->captureAndSend();
    }
    f.clock.set(kT0 + TQShareScreenManager::kImageResendMs - 1);
    f.share->captureAndSend();
    QCOMPARE(f.sent(), imageMode ? 1 : 5);
    f.clock.set(kT0 + TQShareScreenManager::kImageResendMs);
    f.share->captureAndSend();
    QCOMPARE(f.sent(), imageMode ? 2 : 6);
    // A change is sent at once, and starts the count again.
    f.clock.advance(300);
    f.picture = filled(QSize(400, 300), Qt::yellow);
    f.share->captureAndSend();
    QCOMPARE(f.sent(), imageMode ? 3 : 7);
    f.clock.advance(300);
    f.share->captureAndSend();
    QCOMPARE(f.sent(), imageMode ? 3 : 8);
    // A one-pixel change counts.
    f.picture.setPixelColor(399, 299, Qt::red);
    f.clock.advance(300);
    f.share->captureAndSend();
    QCOMPARE(f.sent(), imageMode ? 4 : 9);
}

void TestShareScreen::jpegReencodedAbove100KiB()
{
    // Noise grabs whose frame encodes at default quality to exactly 100 KiB
    // and to 101 KiB, found by growing the noise a row at a time.
    QImage atLimit;
    QImage above;
    for (int rows = 20; rows < 780 && above.isNull(); ++rows) {
        const QImage grab = noise(rows);
        const int kib = jpeg(padded(grab), -1).size() / 1024;
        if (kib == 100 && atLimit.isNull())
            atLimit = grab;
        else if (kib > 100 && !atLimit.isNull())
            above = grab;
    }
    QVERIFY(!atLimit.isNull());
    QVERIFY(!above.isNull());

    ShareFixture f(true);
    TestLogCapture log;
    f.picture = atLimit;
    f.share->captureAndSend();
    QCOMPARE(f.channel.pictures.size(), 1);
    QCOMPARE(f.channel.pictures.at(0), jpeg(padded(atLimit), -1));

    f.picture = above;
    f.share->captureAndSend();
    QCOMPARE(f.channel.pictures.size(), 2);
    QCOMPARE(f.channel.pictures.at(1), jpeg(padded(above), 50));
    // Written once for a size: the same size again (changed) is not logged.
    QImage changed = above;
    changed.setPixelColor(0, 0, Qt::white);
    f.picture = changed;
    f.share->captureAndSend();
    QCOMPARE(f.channel.pictures.size(), 3);
    QCOMPARE(log.messages().filter(QStringLiteral("send size > 100")).size(), 1);
}

void TestShareScreen::startAndStopWithTheFrameControls_data()
{
    QTest::addColumn<bool>("imageMode");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QVector<int>>("profiles");
    QTest::newRow("rtc") << false << 150 << QVector<int>{2, 0};
    // Image mode leaves the encoder alone at the start but not at the stop.
    QTest::newRow("image") << true << 300 << QVector<int>{0};
}

void TestShareScreen::startAndStopWithTheFrameControls()
{
    QFETCH(bool, imageMode);
    QFETCH(int, interval);
    QFETCH(QVector<int>, profiles);

    ShareFixture f(imageMode);
    f.picture = filled(QSize(300, 200), Qt::cyan);
    TQSelectRectWidget *frame = f.share->selectRect();
    QSignalSpy started(f.share.get(), &TQShareScreenManager::lbca_OnStartShare);
    QSignalSpy stopped(f.share.get(), &TQShareScreenManager::lbca_OnStopShare);
    QSignalSpy closed(f.share.get(), &TQShareScreenManager::lbca_OnCloseShareDialog);
    f.share->showSelectRect();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QVERIFY(!f.share->isSharing());
    QVERIFY(!f.share->isTicking());

    QTest::mouseClick(frame->startButton(), Qt::LeftButton);
    QCOMPARE(started.count(), 1);
    QVERIFY(f.share->isSharing());
    QVERIFY(f.share->isTicking());
    QCOMPARE(f.share->interval(), interval);
    QCOMPARE(f.journal.loopback, std::vector<bool>{true});
    // Ticks run on the real timer (an unchanged image-mode screen is not
    // sent again on the fixed clock, but it is grabbed).
    QTRY_VERIFY(f.grabs >= 2);
    QCOMPARE(f.sent(), imageMode ? 1 : f.grabs);
    QCOMPARE(f.share->interval(), interval);

    // A stroke held down on the frame slows the ticks to 700 ms.
    QTest::mouseClick(frame->tool()->startDrawItem(), Qt::LeftButton);
    QVERIFY(frame->isDrawMode());
    const QPoint inside(frame->width() / 2, frame->height() - 40);
    QTest::mousePress(frame, Qt::LeftButton, Qt::NoModifier, inside);
    QVERIFY(frame->isStrokeInProgress());
    const int before = f.grabs;
    QTRY_VERIFY(f.grabs > before);
    QCOMPARE(f.share->interval(), int(TQShareScreenManager::kDrawingIntervalMs));
    QTest::mouseRelease(frame, Qt::LeftButton, Qt::NoModifier, inside);

    QTest::mouseClick(frame->quitText(), Qt::LeftButton);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!f.share->isTicking());
    QVERIFY(!f.share->isSharing());
    QVERIFY(!f.share->isSelectRectVisible());
    QCOMPARE(QVector<int>(f.journal.encoderProfiles.begin(), f.journal.encoderProfiles.end()), profiles);
    QCOMPARE(f.journal.loopback, (std::vector<bool>{true, false}));
    // The kept frame stays for a later share.
    {
        std::unique_lock<std::mutex> lock(*f.share->frameMutex());
        QVERIFY(!f.share->lastFrame().isNull());
    }

    // A share started again sends its first picture on its first tick, though
    // the screen and the clock have not changed since the last one was sent.
    const int sentBefore = f.sent();
    const int grabsBefore = f.grabs;
    f.share->showSelectRect();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QTest::mouseClick(frame->startButton(), Qt::LeftButton);
    QTRY_VERIFY(f.grabs > grabsBefore);
    QCOMPARE(f.sent() - sentBefore, imageMode ? 1 : f.grabs - grabsBefore);
    QTest::mouseClick(frame->quitText(), Qt::LeftButton);
    QVERIFY(!f.share->isTicking());
}

void TestShareScreen::compositorOnAnotherThread()
{
    ShareFixture f(false);
    f.picture = filled(QSize(400, 300), Qt::red);
    f.share->captureAndSend();

    // A compositor that holds the frame past the writer's 10 ms: the frame
    // is still sent, the kept one lags a tick behind.
    std::mutex *mutex = f.share->frameMutex();
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        std::lock_guard<std::mutex> lock(*mutex);
        holding = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!holding)
        std::this_thread::yield();
    f.picture = filled(QSize(400, 300), Qt::blue);
    f.share->captureAndSend();
    release = true;
    holder.join();
    QCOMPARE(f.journal.pushedFrameCount, 2L);
    {
        std::unique_lock<std::mutex> lock(*mutex);
        QCOMPARE(f.share->lastFrame().pixelColor(10, 10), QColor(Qt::red));
    }
    f.share->captureAndSend();
    {
        std::unique_lock<std::mutex> lock(*mutex);
        QCOMPARE(f.share->lastFrame().pixelColor(10, 10), QColor(Qt::blue));
    }

    // A compositor reading as the board does (9 ms tries) while the frames
    // change: every picture it gets is whole, one colour or the other.
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            std::unique_lock<std::mutex> lock(*mutex, std::defer_lock);
            if (!lock.try_lock())
                continue;
            const QImage frame = f.share->lastFrame();
            lock.unlock();
            if (frame.isNull())
                continue;
            ++reads;
            const QColor first = frame.pixelColor(0, 0);
            if (frame.pixelColor(frame.width() - 1, frame.height() - 1) != first)
                ++torn;
        }
    });
    for (int i = 0; i < 40; ++i) {
        f.picture = filled(QSize(400, 300), i % 2 ? Qt::green : Qt::magenta);
        f.share->captureAndSend();
    }
    QTRY_VERIFY(reads > 0);
    stop = true;
    reader.join();
    QCOMPARE(torn.load(), 0);
}

void TestShareScreen::screenThatCannotBeGrabbed()
{
    ShareFixture f(true);
    // A null picture (Wayland without X, no screen): nothing sent, no kept
    // frame, and the class is told sharing cannot work.
    f.picture = QImage();
    TestLogCapture log;
    f.share->captureAndSend();
    QCOMPARE(f.sent(), 0);
    QVERIFY(f.share->lastFrame().isNull());
    QCOMPARE(log.messages().filter(QStringLiteral("no picture of the screen")).size(), 1);
    QVERIFY(!TQShareScreenManager::canGrabScreen(nullptr));
    f.picture = filled(QSize(1, 1), Qt::white);
    QVERIFY(TQShareScreenManager::canGrabScreen(nullptr));
}

void TestShareScreen::grabsAPatternWindowOnScreen()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real X screen");
    TQShareScreenManager::setScreenGrabber({});
    CourseDetailBean course{QJsonObject{}};
    course.price_type = 0;
    TQDataModelBean::m_pOngoingCourse = &course;
    // Outlives the engine, which the context deletes later.
    static RealTimeJournal journal;
    TQLiveBroadCastContext context;
    delete context.m_pTransporterInterface;
    context.m_pTransporterInterface = nullptr;
    context.m_pBinaryTransporter->setTransporterInterface(nullptr);
    delete context.m_pRealTimeManager;
    context.m_pRealTimeManager = new TQRealTimeManager(std::make_unique<RecordingEngineFactory>(&journal));
    context.m_pRealTimeManager->init(0, 1, 4);

    // Four colour quarters filling the screen, with the frame over them.
    QWidget pattern(nullptr, Qt::FramelessWindowHint);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    pattern.setGeometry(screen);
    pattern.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    pattern.setPalette(palette);
    const QColor quarters[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 0)};
    for (int i = 0; i < 4; ++i) {
        auto *quarter = new QWidget(&pattern);
        quarter->setGeometry(i % 2 * screen.width() / 2, i / 2 * screen.height() / 2, screen.width() / 2,
                             screen.height() / 2);
        quarter->setAutoFillBackground(true);
        QPalette p;
        p.setColor(QPalette::Window, quarters[i]);
        quarter->setPalette(p);
    }
    pattern.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pattern));

    TQShareScreenManager share(nullptr, &context, nullptr);
    TQSelectRectWidget *frame = share.selectRect();
    // In the middle of the screen, as wide as its title bar lets it be.
    frame->resize(screen.width() / 2, screen.height() - 60);
    frame->move(qMax(0, (screen.width() - frame->width()) / 2), 20);
    share.showSelectRect();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QVERIFY(TQShareScreenManager::canGrabScreen(frame));
    QTest::mouseClick(frame->startButton(), Qt::LeftButton);
    QTRY_VERIFY(journal.pushedFrameCount > 0);
    // Let the frame's new shape reach the screen before the frame that counts.
    QTest::qWait(300);
    const long seen = journal.pushedFrameCount;
    QTRY_VERIFY(journal.pushedFrameCount > seen);
    const QImage sent = videoPicture(journal.pushedFrames.back());
    QVERIFY(!saveTestPicture(sent, QStringLiteral("share_grabbed_pattern")).isEmpty());

    // Points of the screen on either side of the quarters' borders, inside
    // the shared area: the picture shows them where they are, through the
    // frame.
    const QRect area = frame->getShareRect();
    QSize kept;
    {
        std::unique_lock<std::mutex> lock(*share.frameMutex());
        kept = share.lastFrame().size();
    }
    const int padX = (sent.width() - kept.width()) / 2;
    const int padY = (sent.height() - kept.height()) / 2;
    const auto at = [&](const QPoint &global) {
        return sent.pixelColor(padX + (global.x() - area.x()) * kept.width() / area.width(),
                               padY + (global.y() - area.y()) * kept.height() / area.height());
    };
    const QPoint middle = screen.center();
    QCOMPARE(at(middle + QPoint(-40, -screen.height() / 4)), quarters[0]);
    QCOMPARE(at(middle + QPoint(40, -screen.height() / 4)), quarters[1]);
    QCOMPARE(at(middle + QPoint(-40, screen.height() / 4)), quarters[2]);
    QCOMPARE(at(middle + QPoint(40, screen.height() / 4)), quarters[3]);
    QTest::mouseClick(frame->quitText(), Qt::LeftButton);
    TQDataModelBean::m_pOngoingCourse = nullptr;
}

QTEST_MAIN(TestShareScreen)
#include "tst_sharescreen.moc"
