// The camera base and the OpenCV back-end on real threads: shaping pictures
// to the target (scale, centre cut, padding, mirror) as a table over real
// pictures; a camera that cannot be opened (OpenCV's V4L2 capture on a
// device path that does not exist) reports exactly one failure and its final
// status; a camera that vanishes after delivering is reported too; the
// pacing of pictures and of empty reads; full-screen restarts and camera
// switches by device name. Sources are scripted readers behind the reader
// seam; frames are taken on the GUI thread like the video process takes them.

#include "CameraFrameCollector.h"
#include "TestLogCapture.h"
#include "modules/live/videoprocess/TQFilterChain.h"
#include "modules/live/videoprocess/camera/TQCameraReader.h"
#include "modules/live/videoprocess/camera/TQCaptureLibrary.h"
#include "modules/live/videoprocess/camera/TQOpenCvCamera.h"

#include <QElapsedTimer>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// What the test sees of the readers a camera made, across its runs.
struct ReaderLog
{
    std::atomic<int> opens{0};
    std::atomic<int> reads{0};
    std::atomic<int> releases{0};
    std::mutex mutex;
    QStringList devices;
    std::vector<qint64> readTimes;

    std::vector<qint64> times()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return readTimes;
    }
    QStringList openedDevices()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return devices;
    }
};

// A BGR picture: the left half red, the right half blue (in RGB terms).
cv::Mat halvesPicture(const QSize &size)
{
    cv::Mat picture(size.height(), size.width(), CV_8UC3, cv::Scalar(0, 0, 255));
    picture(cv::Rect(size.width() / 2, 0, size.width() - size.width() / 2, size.height())) = cv::Scalar(255, 0, 0);
    return picture;
}

// Delivers `pictures` pictures (all when negative), then only empty ones.
class ScriptedReader : public TQCameraReader
{
public:
    ScriptedReader(ReaderLog *log, const QString &device, QSize size, int pictures)
        : mLog(log)
        , mSize(size)
        , mPictures(pictures)
    {
        std::lock_guard<std::mutex> lock(log->mutex);
        log->devices << device;
    }
    bool open(int, int, double) override
    {
        ++mLog->opens;
        return true;
    }
    QSize frameSize() const override { return mSize; }
    void read(cv::UMat &picture) override
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const int n = ++mLog->reads;
        {
            std::lock_guard<std::mutex> lock(mLog->mutex);
            mLog->readTimes.push_back(now);
        }
        if (mPictures >= 0 && ++mDelivered > mPictures) {
            picture.release();
            return;
        }
        Q_UNUSED(n);
        halvesPicture(mSize).copyTo(picture);
    }
    void release() override { ++mLog->releases; }

private:
    ReaderLog *mLog;
    QSize mSize;
    int mPictures;
    int mDelivered = 0;
};

// The real V4L2 reader, as the class code loads it, counted.
class CountedCaptureReader : public TQCameraReader
{
public:
    CountedCaptureReader(ReaderLog *log, const QString &device)
        : mReal(TQCaptureLibrary::openReader(device))
        , mLog(log)
    {
    }
    bool open(int width, int height, double rate) override
    {
        ++mLog->opens;
        return mReal->open(width, height, rate);
    }
    QSize frameSize() const override { return mReal->frameSize(); }
    void read(cv::UMat &picture) override
    {
        mReal->read(picture);
        ++mLog->reads;
        std::lock_guard<std::mutex> lock(mLog->mutex);
        mLog->readTimes.push_back(QDateTime::currentMSecsSinceEpoch());
    }
    void release() override
    {
        mReal->release();
        ++mLog->releases;
    }

private:
    const std::unique_ptr<TQCameraReader> mReal;
    ReaderLog *mLog;
};

// Whether OpenCV's capture is mapped into this process.
bool captureMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libopencv_videoio");
}

TQOpenCvCamera::ReaderFactory scripted(ReaderLog *log, QSize size = QSize(640, 480), int pictures = -1)
{
    return [=](const QString &device) { return std::make_unique<ScriptedReader>(log, device, size, pictures); };
}

// Starts a 240 x 240 capture without smoothing (so colours stay exact).
void startSmall(TQOpenCvCamera &camera, int lowRate = 0)
{
    camera.setParams(240, 240, 0);
    camera.filterChain()->setBilateralEnabled(false);
    camera.startCamera(lowRate);
}

bool stopAndWait(TQCamera &camera)
{
    camera.stopCamera();
    return camera.wait(10000);
}

// Whether the reads from `from` on kept the interval between them on the
// whole: a loop that skips its sleep falls far short. One gap alone may look
// short by however long the scheduler held the camera's thread between the
// start of its pass and the reader's stamp, which no stamp shows.
bool pacedOverAll(const std::vector<qint64> &times, size_t from, qint64 interval)
{
    if (times.size() < from + 2)
        return false;
    return times.back() - times[from] >= qint64(times.size() - from - 1) * interval - 2;
}

// The column where a bright stripe's weight lies on the middle row.
double stripeCentre(const cv::Mat &picture)
{
    const int row = picture.rows / 2;
    double weight = 0, sum = 0;
    for (int x = 0; x < picture.cols; ++x) {
        const double v = picture.at<cv::Vec3b>(row, x)[1];
        weight += v;
        sum += v * x;
    }
    return weight > 0 ? sum / weight : -1;
}

} // namespace

class TestOpenCvCamera : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void shaping_data();
    void shaping();
    void captureLoadedAtTheFirstCamera_data();
    void captureLoadedAtTheFirstCamera();
    void unopenedCameraFailsOnce();
    void vanishedCameraIsReported();
    void picturesArePaced_data();
    void picturesArePaced();
    void fullScreenRestartsAtTheNewSize();
    void switchOpensTheNextDevice();
};

void TestOpenCvCamera::init()
{
    TQCamera::setLastConfirmedCameraType(0);
    TQCamera::setCameraListProvider([] { return QStringList(); });
}

void TestOpenCvCamera::cleanup()
{
    TQCamera::setCameraListProvider(TQCamera::CameraListProvider());
}

void TestOpenCvCamera::shaping_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<QSize>("scaled");
    QTest::addColumn<int>("cutColumn");
    QTest::addColumn<QPoint>("padding");

    const QSize small(240, 240), full(640, 480);
    QTest::newRow("640x480 to 240") << QSize(640, 480) << small << false << QSize(320, 240) << 40 << QPoint();
    QTest::newRow("640x480 to 240 mirrored") << QSize(640, 480) << small << true << QSize(320, 240) << 40 << QPoint();
    QTest::newRow("640x480 full screen") << QSize(640, 480) << full << false << QSize(640, 480) << 0 << QPoint();
    QTest::newRow("1280x720 full screen") << QSize(1280, 720) << full << false << QSize(853, 480) << 106 << QPoint();
    QTest::newRow("1280x720 to 240") << QSize(1280, 720) << small << true << QSize(426, 240) << 93 << QPoint();
    QTest::newRow("exact size") << QSize(240, 240) << small << false << QSize(240, 240) << 0 << QPoint();
    // Too narrow or too low for the target: centred on black, never a
    // picture of another size.
    QTest::newRow("portrait padded") << QSize(480, 640) << small << true << QSize(180, 240) << 0 << QPoint(30, 0);
    QTest::newRow("320x240 in full screen") << QSize(320, 240) << full << false << QSize(320, 240) << 0
                                            << QPoint(160, 120);
}

// A green stripe placed 20 scaled columns right of the cut must land 20
// columns right of the picture's left edge (plus the padding), or mirrored.
void TestOpenCvCamera::shaping()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, target);
    QFETCH(bool, mirror);
    QFETCH(QSize, scaled);
    QFETCH(int, cutColumn);
    QFETCH(QPoint, padding);

    const TQCamera::ShapeGeometry geometry = TQCamera::shapeGeometry(picture, target);
    QCOMPARE(geometry.scaled, scaled);
    QCOMPARE(geometry.source.x(), cutColumn);
    QCOMPARE(geometry.destination, padding);

    const double scale = double(picture.width()) / scaled.width();
    const int stripe = int((cutColumn + 20) * scale);
    cv::Mat source(picture.height(), picture.width(), CV_8UC3, cv::Scalar(0, 0, 0));
    source(cv::Rect(stripe - int(2 * scale), 0, int(4 * scale) + 1, picture.height())) = cv::Scalar(0, 255, 0);
    cv::UMat shaped;
    source.copyTo(shaped);
    TQCamera::shapePicture(shaped, target, mirror);

    QCOMPARE(shaped.cols, target.width());
    QCOMPARE(shaped.rows, target.height());
    const cv::Mat result = shaped.getMat(cv::ACCESS_READ);
    QVERIFY(result.isContinuous());
    const double expected = mirror ? target.width() - 1 - (20 + padding.x()) : 20 + padding.x();
    QVERIFY2(qAbs(stripeCentre(result) - expected) <= 1.5,
             qPrintable(QStringLiteral("stripe at %1, expected %2").arg(stripeCentre(result)).arg(expected)));
    if (padding.y() > 0) {
        // Black above and below the picture, the stripe in the middle.
        QCOMPARE(int(result.at<cv::Vec3b>(padding.y() - 1, int(expected))[1]), 0);
        QCOMPARE(int(result.at<cv::Vec3b>(padding.y() + 1, int(expected))[1]), 255);
    }
    if (padding.x() > 0)
        QCOMPARE(cv::countNonZero(result.col(mirror ? target.width() - 1 : 0).reshape(1)), 0);
}

// OpenCV's own capture on a device path with no camera behind it: every read
// is empty, the 11th reports the failure, and it is reported only once
// however long the capture goes on. Empty reads are paced, and only the
// first reads of the start are logged.
void TestOpenCvCamera::unopenedCameraFailsOnce()
{
    ReaderLog log;
    TestLogCapture lines;
    TQOpenCvCamera camera([&log](const QString &) {
        return std::make_unique<CountedCaptureReader>(&log, QStringLiteral("/dev/veltro-no-camera"));
    });
    CameraFrameCollector collector(&camera);
    startSmall(camera);

    QTRY_COMPARE_WITH_TIMEOUT(collector.failures, 1, 15000);
    QCOMPARE(log.reads.load() >= 11, true);
    QTRY_VERIFY_WITH_TIMEOUT(log.reads >= 11 + TQOpenCvCamera::kEmptyRunLimit + 4, 30000);
    QVERIFY(stopAndWait(camera));
    QCoreApplication::processEvents();
    QCOMPARE(collector.failures, 1);
    QVERIFY(collector.frames.isEmpty());
    // Step 1 when a capture of an unconfirmed type starts, and the final
    // report of a failed camera.
    QCOMPARE(collector.steps, (QList<QPair<int, int>>{{2, 1}, {2, 1}}));
    QVERIFY(pacedOverAll(log.times(), 0, TQOpenCvCamera::kIntervalMs));
    QVERIFY(lines.messages().filter("capture is dropped").size() < TQOpenCvCamera::kLoggedReads);
    QCOMPARE(log.releases.load(), 1);
}

// The class code starts without OpenCV's capture and loads it when the
// first OpenCV camera opens, through the back-end's own reader. Where the
// capture library cannot be loaded, the camera fails as one that is not
// there, and the teacher's log says why.
void TestOpenCvCamera::captureLoadedAtTheFirstCamera_data()
{
    QTest::addColumn<QString>("libraryPath");
    QTest::addColumn<QString>("logged");
    QTest::newRow("beside the class code") << QString() << QStringLiteral("camera capture loaded from");
    QTest::newRow("missing") << QStringLiteral("/nonexistent/libveltro_capture.so")
                             << QStringLiteral("camera capture not loaded");
}

void TestOpenCvCamera::captureLoadedAtTheFirstCamera()
{
    QFETCH(QString, libraryPath);
    QFETCH(QString, logged);

    const bool before = captureMapped();
    if (QTest::currentDataTag() == QByteArray("beside the class code"))
        QVERIFY(!before);
    TQCaptureLibrary::setLibraryPathForTesting(libraryPath);
    TestLogCapture lines;
    TQCamera::setCameraListProvider([] { return QStringList{QStringLiteral("/dev/veltro-no-camera")}; });
    TQOpenCvCamera camera;
    CameraFrameCollector collector(&camera);
    startSmall(camera);

    QTRY_COMPARE_WITH_TIMEOUT(collector.failures, 1, 15000);
    QVERIFY(stopAndWait(camera));
    TQCaptureLibrary::setLibraryPathForTesting(QString());
    QCoreApplication::processEvents();
    QVERIFY(collector.frames.isEmpty());
    QCOMPARE(collector.steps, (QList<QPair<int, int>>{{2, 1}, {2, 1}}));
    QCOMPARE(lines.messages().filter(logged).size(), 1);
    QCOMPARE(captureMapped(), libraryPath.isEmpty() || before);
}

// A camera that delivered and then stops delivering (unplugged) is reported
// after a run of empty reads, once; its start was confirmed at the 10th read.
void TestOpenCvCamera::vanishedCameraIsReported()
{
    ReaderLog log;
    const int pictures = 12;
    TQOpenCvCamera camera(scripted(&log, QSize(640, 480), pictures));
    CameraFrameCollector collector(&camera);
    startSmall(camera);

    QTRY_COMPARE_WITH_TIMEOUT(collector.failures, 1, 30000);
    QVERIFY(log.reads > pictures + TQOpenCvCamera::kEmptyRunLimit);
    QTRY_VERIFY_WITH_TIMEOUT(log.reads >= pictures + 2 * TQOpenCvCamera::kEmptyRunLimit + 4, 30000);
    QVERIFY(stopAndWait(camera));
    QCoreApplication::processEvents();
    QCOMPARE(collector.failures, 1);
    QCOMPARE(collector.frames.size(), pictures);
    QCOMPARE(collector.steps, (QList<QPair<int, int>>{{2, 1}, {2, 2}, {2, 1}}));
    // The empty reads after the pictures are paced like the pictures were.
    QVERIFY(pacedOverAll(log.times(), pictures, TQOpenCvCamera::kIntervalMs));
}

void TestOpenCvCamera::picturesArePaced_data()
{
    QTest::addColumn<int>("lowRate");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("frames");
    QTest::newRow("10 per second") << 0 << int(TQOpenCvCamera::kIntervalMs) << 21;
    QTest::newRow("low rate, 4 per second") << 1 << int(TQOpenCvCamera::kLowRateIntervalMs) << 11;
}

// About two seconds of capture: reads the interval apart, every
// frame 240 x 240 RGB (red right after mirroring), and a confirmed type
// writes no start step, only the confirmation and the final one.
void TestOpenCvCamera::picturesArePaced()
{
    QFETCH(int, lowRate);
    QFETCH(int, interval);
    QFETCH(int, frames);
    TQCamera::setLastConfirmedCameraType(TQCamera::kTypeOpenCv);
    ReaderLog log;
    TQOpenCvCamera camera(scripted(&log));
    CameraFrameCollector collector(&camera);
    startSmall(camera, lowRate);

    QTRY_VERIFY_WITH_TIMEOUT(collector.frames.size() >= frames, 30000);
    QVERIFY(stopAndWait(camera));
    QCoreApplication::processEvents();

    for (const CameraFrameCollector::Frame &frame : collector.frames) {
        QCOMPARE(frame.size, QSize(240, 240));
        QVERIFY(!frame.fullScreen);
        QVERIFY(frame.continuous);
    }
    const std::vector<qint64> reads = log.times();
    QVERIFY(pacedOverAll(reads, 0, interval));
    // The pictures are stamped when read; the first read carries OpenCV's
    // one-time start-up (tens of milliseconds under the sanitizers on a busy
    // machine): the pace of the stamps is checked from the second picture
    // on, the reads' own pace above from the first.
    const qint64 span = collector.frames.last().time - collector.frames.at(1).time;
    QVERIFY2(span >= (frames - 2) * interval - 20, qPrintable(QString::number(span)));
    const QImage &first = collector.frames.first().image;
    QCOMPARE(first.pixelColor(30, 120), QColor(Qt::blue)); // mirrored
    QCOMPARE(first.pixelColor(210, 120), QColor(Qt::red));
    QCOMPARE(collector.steps, (QList<QPair<int, int>>{{2, 2}, {2, 2}}));
}

// Full screen restarts the capture after its delay at 640 x 480 and marks
// those frames; every frame's size matches its own flag.
void TestOpenCvCamera::fullScreenRestartsAtTheNewSize()
{
    ReaderLog log;
    TQOpenCvCamera camera(scripted(&log, QSize(1280, 720)));
    CameraFrameCollector collector(&camera);
    startSmall(camera);
    QTRY_VERIFY_WITH_TIMEOUT(!collector.frames.isEmpty(), 15000);

    camera.openFullScreenCamera();
    QVERIFY(!camera.isCapturing());
    QTRY_VERIFY_WITH_TIMEOUT(!collector.frames.isEmpty() && collector.frames.last().fullScreen, 15000);
    QVERIFY(camera.isFullScreenApplied());
    camera.closeFullScreenCamera();
    QTRY_VERIFY_WITH_TIMEOUT(!collector.frames.last().fullScreen, 15000);

    // Stopped and started again at once: capture goes on (the loop either
    // carries on or is started anew).
    camera.stopCamera();
    camera.startCamera(0);
    const int before = collector.frames.size();
    QTRY_VERIFY_WITH_TIMEOUT(collector.frames.size() >= before + 3, 15000);
    QVERIFY(stopAndWait(camera));
    QCoreApplication::processEvents();

    for (const CameraFrameCollector::Frame &frame : collector.frames)
        QCOMPARE(frame.size, frame.fullScreen ? QSize(640, 480) : QSize(240, 240));
    // Each restart either opened the camera again or, when the loop had not
    // yet seen the stop (a slow machine), carried on at the new size; every
    // camera opened was released.
    QVERIFY(log.opens >= 1);
    QCOMPARE(log.releases.load(), log.opens.load());
}

// A switch stops the capture and opens the next camera, by its device name,
// after the back-end's delay.
void TestOpenCvCamera::switchOpensTheNextDevice()
{
    TQCamera::setCameraListProvider([] { return QStringList{"/dev/video0", "/dev/video2"}; });
    ReaderLog log;
    TQOpenCvCamera camera(scripted(&log));
    CameraFrameCollector collector(&camera);
    startSmall(camera);
    QTRY_VERIFY_WITH_TIMEOUT(!collector.frames.isEmpty(), 15000);

    QElapsedTimer sinceSwitch;
    sinceSwitch.start();
    camera.switchCamera(1);
    QTRY_COMPARE_WITH_TIMEOUT(log.opens.load(), 2, 15000);
    QVERIFY(sinceSwitch.elapsed() >= 1500 - 20);
    QCOMPARE(camera.cameraIndex(), 1);
    QCOMPARE(log.openedDevices(), (QStringList{"/dev/video0", "/dev/video2"}));
    QVERIFY(stopAndWait(camera));
}

QTEST_MAIN(TestOpenCvCamera)
#include "tst_opencvcamera.moc"
