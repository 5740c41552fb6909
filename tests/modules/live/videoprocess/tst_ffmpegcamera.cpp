// The FFmpeg back-end running its real loop on FFmpeg 5.1 over inputs that
// need no camera: libavdevice's "lavfi" (generated pictures), and a
// YUV4MPEG stream through a named pipe that the test writes and can leave
// silent, so that the loop blocks in a read. Frames are taken on the GUI
// thread as the video process takes them.

#include "BlockingPipe.h"
#include "CameraFrameCollector.h"
#include "TestLogCapture.h"
#include "modules/live/videoprocess/TQFFmpegInit.h"
#include "modules/live/videoprocess/TQFilterChain.h"
#include "modules/live/videoprocess/camera/TQFFmpegCamera.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

const QString kLavfi = QStringLiteral("lavfi");

void startOn(TQFFmpegCamera &camera, const QString &format, const QString &device, QSize target = QSize(240, 240),
             bool mirror = true)
{
    camera.setParams(target.width(), target.height(), 0);
    camera.setInput(format, device);
    camera.setMirror(mirror);
    camera.filterChain()->setBilateralEnabled(false);
    camera.startCamera(0);
}

bool stopAndWait(TQCamera &camera)
{
    camera.stopCamera();
    return camera.wait(10000);
}

bool isDark(const QColor &c)
{
    return c.red() < 64 && c.green() < 64 && c.blue() < 64;
}

bool isBright(const QColor &c)
{
    return c.red() > 192 && c.green() > 192 && c.blue() > 192;
}

} // namespace

class TestFFmpegCamera : public QObject
{
    Q_OBJECT

private slots:
    void registersDevicesOnce();
    void init();
    void generatedPicturesAreShaped_data();
    void generatedPicturesAreShaped();
    void rateAndStatusSteps();
    void inputThatCannotOpenFailsAndCanStartAgain_data();
    void inputThatCannotOpenFailsAndCanStartAgain();
    void portraitSourceDeliversNothing();
    void stopWhileBlockedInARead();
};

// Runs first: before it nothing in this process registered the devices.
void TestFFmpegCamera::registersDevicesOnce()
{
    QCOMPARE(av_find_input_format("lavfi"), nullptr);
    TQFFmpegInit *init = TQFFmpegInit::instance();
    QCOMPARE(TQFFmpegInit::instance(), init);
    QVERIFY(!init->isRegistered());
    init->registerAll();
    init->registerAll();
    QVERIFY(init->isRegistered());
    QVERIFY(av_find_input_format("lavfi"));
    QVERIFY(av_find_input_format("v4l2"));
}

void TestFFmpegCamera::init()
{
    TQCamera::setLastConfirmedCameraType(0);
}

void TestFFmpegCamera::generatedPicturesAreShaped_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<int>("darkColumn");
    QTest::addColumn<int>("brightColumn");
    QTest::addColumn<QColor>("centre");

    QTest::newRow("testsrc2 640x480 to 240") << "testsrc2=size=640x480:rate=30" << QSize(240, 240) << true << -1 << -1
                                             << QColor();
    QTest::newRow("640x480 in full screen") << "testsrc2=size=640x480:rate=30" << QSize(640, 480) << true << -1 << -1
                                            << QColor();
    QTest::newRow("red stays red") << "color=c=red:s=320x240:r=30" << QSize(240, 240) << true << -1 << -1
                                   << QColor(Qt::red);
    // White from column 960 of 1280: scaled by 3 to 426 columns, cut from
    // column 93, its edge lies at 320 - 93 = 227 (13 when mirrored).
    const QString box = QStringLiteral("color=c=black:s=1280x720:r=30,drawbox=x=960:y=0:w=320:h=720:color=white:t=fill");
    QTest::newRow("1280x720 cut from column 93") << box << QSize(240, 240) << false << 222 << 232 << QColor();
    QTest::newRow("1280x720 cut and mirrored") << box << QSize(240, 240) << true << 18 << 8 << QColor();
}

void TestFFmpegCamera::generatedPicturesAreShaped()
{
    QFETCH(QString, source);
    QFETCH(QSize, target);
    QFETCH(bool, mirror);
    QFETCH(int, darkColumn);
    QFETCH(int, brightColumn);
    QFETCH(QColor, centre);

    TQFFmpegCamera camera;
    CameraFrameCollector collector(&camera);
    startOn(camera, kLavfi, source, target, mirror);
    QTRY_VERIFY_WITH_TIMEOUT(collector.frames.size() >= 3, 15000);
    QVERIFY(stopAndWait(camera));
    QCoreApplication::processEvents();

    for (const CameraFrameCollector::Frame &frame : collector.frames) {
        QCOMPARE(frame.size, target);
        QVERIFY(frame.continuous);
        QVERIFY(frame.ownsBuffer);
    }
    if (darkColumn >= 0) {
        const QImage &image = collector.frames.last().image;
        for (int row : {5, target.height() / 2, target.height() - 5}) {
            QVERIFY2(isDark(image.pixelColor(darkColumn, row)), qPrintable(image.pixelColor(darkColumn, row).name()));
            QVERIFY2(isBright(image.pixelColor(brightColumn, row)), qPrintable(image.pixelColor(brightColumn, row).name()));
        }
    }
    if (centre.isValid()) {
        const QColor got = collector.frames.last().image.pixelColor(target.width() / 2, target.height() / 2);
        QVERIFY2(qAbs(got.red() - centre.red()) <= 3 && qAbs(got.green() - centre.green()) <= 3
                     && qAbs(got.blue() - centre.blue()) <= 3,
                 qPrintable(got.name()));
    }
}

// About two seconds of generated pictures: at most one decoded every 90 ms
// (about 11 a second), and the status steps of an unconfirmed type: started,
// confirmed after 10 passes, and the normal end.
void TestFFmpegCamera::rateAndStatusSteps()
{
    TQFFmpegCamera camera;
    CameraFrameCollector collector(&camera);
    startOn(camera, kLavfi, QStringLiteral("testsrc2=size=640x480:rate=30"));
    const int frames = 21;
    QTRY_VERIFY_WITH_TIMEOUT(collector.frames.size() >= frames, 30000);
    QVERIFY(stopAndWait(camera));
    QCoreApplication::processEvents();

    qint64 smallest = std::numeric_limits<qint64>::max();
    for (int i = 1; i < collector.frames.size(); ++i)
        smallest = qMin(smallest, collector.frames.at(i).time - collector.frames.at(i - 1).time);
    // Never a picture per pass (33 ms): pictures are read more than the
    // decode gap apart, and stamped when read.
    QVERIFY2(smallest > TQFFmpegCamera::kDecodeGapMs, qPrintable(QString::number(smallest)));
    const qint64 span = collector.frames.at(frames - 1).time - collector.frames.first().time;
    QVERIFY2(span > (frames - 1) * TQFFmpegCamera::kDecodeGapMs, qPrintable(QString::number(span)));
    QCOMPARE(collector.steps, (QList<QPair<int, int>>{{1, 1}, {1, 2}, {1, 2}}));
    QCOMPARE(collector.failures, 0);
}

void TestFFmpegCamera::inputThatCannotOpenFailsAndCanStartAgain_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("device");
    QTest::newRow("no such V4L2 device") << "v4l2" << "/dev/veltro-no-camera";
    QTest::newRow("no such input format") << "veltro-no-format" << "x";
    QTest::newRow("bad generator") << "lavfi" << "no_such_source=size=2x2";
}

// The failure is reported once, the run's flag is cleared and the thread
// ends, so that the next start really opens the input again.
void TestFFmpegCamera::inputThatCannotOpenFailsAndCanStartAgain()
{
    QFETCH(QString, format);
    QFETCH(QString, device);
    TQFFmpegCamera camera;
    CameraFrameCollector collector(&camera);
    startOn(camera, format, device);
    QTRY_COMPARE_WITH_TIMEOUT(collector.failures, 1, 15000);
    QVERIFY(camera.wait(10000));
    QVERIFY(!camera.isCapturing());
    QCOMPARE(collector.steps, (QList<QPair<int, int>>{{1, 1}}));

    camera.startCamera(0);
    QTRY_COMPARE_WITH_TIMEOUT(collector.failures, 2, 15000);
    QVERIFY(camera.wait(10000));
    QVERIFY(collector.frames.isEmpty());
}

// A picture narrower than the target is skipped, with one log line for the
// run rather than one per picture; the loop itself runs on.
void TestFFmpegCamera::portraitSourceDeliversNothing()
{
    TestLogCapture lines;
    TQFFmpegCamera camera;
    CameraFrameCollector collector(&camera);
    startOn(camera, kLavfi, QStringLiteral("testsrc2=size=480x640:rate=30"));
    // The 10th pass has decoded at least three pictures.
    QTRY_VERIFY_WITH_TIMEOUT(collector.steps.contains(qMakePair(1, 2)), 15000);
    QVERIFY(stopAndWait(camera));
    QCoreApplication::processEvents();
    QVERIFY(collector.frames.isEmpty());
    QCOMPARE(lines.messages().filter("does not fill 240 x 240").size(), 1);
    QCOMPARE(collector.failures, 0);
}

// Stopped while the device has nothing to read: the loop ends once the read
// returns (here, when the writer closes the pipe), without a failure.
void TestFFmpegCamera::stopWhileBlockedInARead()
{
    QTemporaryDir folder;
    const QString pipe = folder.filePath("camera.y4m");
    QCOMPARE(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    TQFFmpegCamera camera;
    CameraFrameCollector collector(&camera);
    // Made after the camera, so that it closes the pipe before the camera
    // waits for its loop, whatever happens.
    PipeWriter writer(pipe, 3);
    startOn(camera, QStringLiteral("yuv4mpegpipe"), pipe);

    QTRY_VERIFY_WITH_TIMEOUT(!collector.frames.isEmpty() && writer.hasWrittenAll(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(someThreadWaitsInAPipeRead(), 15000);
    camera.stopCamera();
    QVERIFY(camera.isRunning()); // the read holds the loop
    writer.close();
    QVERIFY(camera.wait(10000));
    QCoreApplication::processEvents();
    QCOMPARE(collector.failures, 0);
    QCOMPARE(collector.steps.last(), qMakePair(1, 2));
    QCOMPARE(collector.frames.first().size, QSize(240, 240));
}

QTEST_MAIN(TestFFmpegCamera)
#include "tst_ffmpegcamera.moc"
