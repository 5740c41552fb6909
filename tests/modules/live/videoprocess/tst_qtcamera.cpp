// The Qt Multimedia back-end: its surface accepts only formats QImage holds;
// generated QVideoFrames presented to it (from the GUI thread and from
// another thread, as a camera pipeline does) come out as RGB frames of the
// target size, mirrored, padded when the picture is too narrow, whatever the
// row padding of the source; the 10th frame confirms the status; a camera
// that cannot start (this machine has none) records step 0 and reports the
// failure once; a switch rebuilds the QCamera, a full-screen restart keeps it.

#include "CameraFrameCollector.h"
#include "modules/live/videoprocess/TQFilterChain.h"
#include "modules/live/videoprocess/camera/TQQCameraSurface.h"
#include "modules/live/videoprocess/camera/TQQtCamera.h"

#include <QCameraInfo>
#include <QPainter>
#include <QVideoSurfaceFormat>
#include <QtTest>

#include <thread>

namespace {

// Left half red, right half blue.
QVideoFrame halvesFrame(const QSize &size, QImage::Format format)
{
    QImage image(size, format);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), Qt::blue);
    painter.end();
    return QVideoFrame(image);
}

bool startSurface(TQQCameraSurface *surface, const QVideoFrame &frame)
{
    return surface->start(QVideoSurfaceFormat(frame.size(), frame.pixelFormat()));
}

} // namespace

class TestQtCamera : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void surfaceTakesImageFormatsOnly();
    void presentedFramesAreShaped_data();
    void presentedFramesAreShaped();
    void tenthFrameConfirmsOnce();
    void framesFromAnotherThread();
    void cameraWithoutDeviceFailsOnce();
    void switchRebuildsTheCameraFullScreenKeepsIt();
};

void TestQtCamera::init()
{
    TQCamera::setCameraListProvider([] { return QStringList(); });
}

void TestQtCamera::cleanup()
{
    TQCamera::setCameraListProvider(TQCamera::CameraListProvider());
}

void TestQtCamera::surfaceTakesImageFormatsOnly()
{
    TQQCameraSurface surface;
    const QList<QVideoFrame::PixelFormat> formats = surface.supportedPixelFormats();
    QCOMPARE(formats.size(), 14);
    QCOMPARE(formats.first(), QVideoFrame::Format_RGB32);
    QCOMPARE(formats.last(), QVideoFrame::Format_BGRA32_Premultiplied);
    QVERIFY(surface.supportedPixelFormats(QAbstractVideoBuffer::GLTextureHandle).isEmpty());

    QVERIFY(surface.isFormatSupported(QVideoSurfaceFormat(QSize(640, 480), QVideoFrame::Format_RGB32)));
    QVERIFY(!surface.isFormatSupported(QVideoSurfaceFormat(QSize(640, 480), QVideoFrame::Format_NV12)));
    QVERIFY(!surface.start(QVideoSurfaceFormat(QSize(640, 480), QVideoFrame::Format_NV12)));
    QVERIFY(!surface.start(QVideoSurfaceFormat(QSize(), QVideoFrame::Format_RGB32)));
    QVERIFY(!surface.isActive());

    QSignalSpy handed(&surface, &TQQCameraSurface::frameAvailable);
    QVERIFY(surface.start(QVideoSurfaceFormat(QSize(640, 480), QVideoFrame::Format_RGB32)));
    QVERIFY(surface.present(halvesFrame(QSize(640, 480), QImage::Format_RGB32)));
    QCOMPARE(handed.size(), 1);
    // An invalid frame stops the surface and is not handed on.
    QVERIFY(!surface.present(QVideoFrame()));
    QVERIFY(!surface.isActive());
    QCOMPARE(handed.size(), 1);
}

void TestQtCamera::presentedFramesAreShaped_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<int>("blueColumn"); // after mirroring
    QTest::addColumn<int>("redColumn");

    QTest::newRow("RGB32 640x480") << QSize(640, 480) << int(QImage::Format_RGB32) << false << 20 << 220;
    QTest::newRow("ARGB32 1280x720 full screen") << QSize(1280, 720) << int(QImage::Format_ARGB32) << true << 20
                                                 << 620;
    QTest::newRow("RGB565 640x480") << QSize(640, 480) << int(QImage::Format_RGB16) << false << 20 << 220;
    // Rows of 3 x 642 bytes are padded to 1928 in the source.
    QTest::newRow("RGB888 with padded rows") << QSize(642, 482) << int(QImage::Format_RGB888) << false << 20 << 220;
    QTest::newRow("portrait padded") << QSize(480, 640) << int(QImage::Format_RGB32) << false << 50 << 190;
}

void TestQtCamera::presentedFramesAreShaped()
{
    QFETCH(QSize, size);
    QFETCH(int, format);
    QFETCH(bool, fullScreen);
    QFETCH(int, blueColumn);
    QFETCH(int, redColumn);

    TQQtCamera camera;
    camera.filterChain()->setBilateralEnabled(false);
    const QSize target = fullScreen ? QSize(640, 480) : QSize(240, 240);
    camera.setParams(target.width(), target.height(), 0);
    CameraFrameCollector collector(&camera);

    const QVideoFrame frame = halvesFrame(size, QImage::Format(format));
    QVERIFY(startSurface(camera.surface(), frame));
    QVERIFY(camera.surface()->present(frame));
    QCOMPARE(collector.frames.size(), 1);
    const CameraFrameCollector::Frame &got = collector.frames.first();
    QCOMPARE(got.size, target);
    QVERIFY(got.continuous);
    const int middle = target.height() / 2;
    QCOMPARE(got.image.pixelColor(blueColumn, middle), QColor(Qt::blue));
    QCOMPARE(got.image.pixelColor(redColumn, middle), QColor(Qt::red));
    if (QTest::currentDataTag() == QByteArray("portrait padded")) {
        QCOMPARE(got.image.pixelColor(10, middle), QColor(Qt::black));
        QCOMPARE(got.image.pixelColor(230, middle), QColor(Qt::black));
    }
}

void TestQtCamera::tenthFrameConfirmsOnce()
{
    TQQtCamera camera;
    CameraFrameCollector collector(&camera);
    camera.setParams(240, 240, 0);
    const QVideoFrame frame = halvesFrame(QSize(320, 240), QImage::Format_RGB32);
    QVERIFY(startSurface(camera.surface(), frame));
    for (int i = 0; i < 9; ++i)
        camera.surface()->present(frame);
    QVERIFY(collector.steps.isEmpty());
    for (int i = 0; i < 5; ++i)
        camera.surface()->present(frame);
    QCOMPARE(collector.frames.size(), 14);
    QCOMPARE(collector.steps, (QList<QPair<int, int>>{{3, 2}}));
}

// A pipeline presents from its own thread; the frame reaches the back-end
// and the receiver all the same.
void TestQtCamera::framesFromAnotherThread()
{
    TQQtCamera camera;
    CameraFrameCollector collector(&camera);
    camera.setParams(240, 240, 0);
    const QVideoFrame frame = halvesFrame(QSize(640, 480), QImage::Format_RGB32);
    QVERIFY(startSurface(camera.surface(), frame));
    std::thread pipeline([&] {
        for (int i = 0; i < 3; ++i)
            camera.surface()->present(frame);
    });
    pipeline.join();
    QTRY_COMPARE(collector.frames.size(), 3);
    QCOMPARE(collector.frames.last().size, QSize(240, 240));
}

void TestQtCamera::cameraWithoutDeviceFailsOnce()
{
    if (!QCameraInfo::availableCameras().isEmpty())
        QSKIP("this machine has a camera");
    TQQtCamera camera;
    CameraFrameCollector collector(&camera);
    camera.setParams(240, 240, 0);
    camera.startCamera(0);
    QVERIFY(camera.isCapturing());
    QTRY_COMPARE(collector.failures, 1);
    QVERIFY(collector.steps.contains(qMakePair(3, 0)));
    QVERIFY(collector.frames.isEmpty());
    // A start while capturing does nothing: no second camera, no second report.
    camera.startCamera(0);
    QCoreApplication::processEvents();
    QCOMPARE(collector.failures, 1);
}

void TestQtCamera::switchRebuildsTheCameraFullScreenKeepsIt()
{
    TQQtCamera camera;
    CameraFrameCollector collector(&camera);
    camera.setParams(240, 240, 0);
    camera.startCamera(0);
    QVERIFY(camera.hasQCamera());

    camera.openFullScreenCamera();
    QVERIFY(!camera.isCapturing());
    QVERIFY(camera.hasQCamera());
    QTRY_VERIFY(camera.isCapturing());
    QVERIFY(camera.isFullScreenApplied());
    // The next presented frame is built for full screen.
    const QVideoFrame frame = halvesFrame(QSize(1280, 720), QImage::Format_RGB32);
    QVERIFY(startSurface(camera.surface(), frame));
    camera.surface()->present(frame);
    QCOMPARE(collector.frames.last().size, QSize(640, 480));
    QVERIFY(collector.frames.last().fullScreen);

    camera.switchCamera(0);
    QVERIFY(!camera.hasQCamera());
    QVERIFY(!camera.isCapturing());
    QTRY_VERIFY(camera.hasQCamera());
    QVERIFY(camera.isCapturing());
}

QTEST_MAIN(TestQtCamera)
#include "tst_qtcamera.moc"
