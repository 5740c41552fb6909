#include "modules/live/videoprocess/camera/TQQtCamera.h"

#include "modules/live/videoprocess/TQVideoFrame.h"
#include "modules/live/videoprocess/camera/TQQCameraSurface.h"
#include "utils/log/CLog.h"

#include <QCameraViewfinderSettings>
#include <QImage>
#include <QVideoFrame>

TQQtCamera::TQQtCamera()
    : mSurface(new TQQCameraSurface(this))
{
    qRegisterMetaType<QVideoFrame>();
    // Connected once: the QCamera is rebuilt for every switch, the surface
    // is not, and a second connection would send each frame twice.
    connect(mSurface, &TQQCameraSurface::frameAvailable, this, &TQQtCamera::handleFrame);
}

TQQtCamera::~TQQtCamera()
{
    deleteCamera();
}

void TQQtCamera::startCamera(int lowRate)
{
    if (mRunning)
        return;
    CLog::log(logPrefix() + QStringLiteral("start camera"));
    mLowRate = lowRate;
    if (!mCamera) {
        const QString device = cameraDeviceAt(cameraIndex());
        mCamera = device.isEmpty() ? new QCamera() : new QCamera(device.toUtf8());
        mCamera->setViewfinder(mSurface);
        connect(mCamera, &QCamera::errorOccurred, this, &TQQtCamera::onCameraError);
        QCameraViewfinderSettings settings;
        settings.setResolution(kFullScreenWidth, kFullScreenHeight);
        settings.setMaximumFrameRate(lowRate ? 1.0 : 10.0);
        mCamera->setViewfinderSettings(settings);
    }
    mDeliveredFrames = 0;
    // Set before the start: a camera that fails at once reports its error
    // from inside start(), and that failure must count as one while running.
    mRunning = true;
    mCamera->start();
}

void TQQtCamera::stopCamera()
{
    mRunning = false;
    if (mCamera)
        mCamera->stop();
}

void TQQtCamera::releaseFilter()
{
    TQCamera::releaseFilter();
    deleteCamera();
}

void TQQtCamera::switchCamera(int index)
{
    TQCamera::switchCamera(index);
    deleteCamera();
}

void TQQtCamera::deleteCamera()
{
    if (!mCamera)
        return;
    mCamera->stop();
    mCamera->disconnect();
    delete mCamera;
    mCamera = nullptr;
}

void TQQtCamera::onCameraError(QCamera::Error error)
{
    CLog::log(logPrefix() + QStringLiteral("error qt camera %1").arg(int(error)));
    emit setCameraStatus_signal(kTypeQt, 0);
    if (!mRunning)
        return;
    // The error may come from inside QCamera::start(); the receiver stops
    // the camera and may open a dialog, so it hears of it from the event loop.
    QMetaObject::invokeMethod(this, [this] { emit cameraOpenFail(); }, Qt::QueuedConnection);
}

void TQQtCamera::handleFrame(const QVideoFrame &presented)
{
    const QString prefix = logPrefix();
    const bool logged = mDeliveredFrames < kLoggedFrames;
    QVideoFrame frame(presented);
    const QImage::Format format = QVideoFrame::imageFormatFromPixelFormat(frame.pixelFormat());
    if (format == QImage::Format_Invalid || !frame.map(QAbstractVideoBuffer::ReadOnly))
        return;
    const QImage rgb = QImage(frame.bits(), frame.width(), frame.height(), frame.bytesPerLine(), format)
                           .convertToFormat(QImage::Format_RGB888);
    frame.unmap();
    if (rgb.isNull())
        return;
    if (logged)
        CLog::log(prefix + QStringLiteral("read frame done width=%1,height=%2").arg(rgb.width()).arg(rgb.height()));

    // QImage pads its rows to 4 bytes: take the real row length.
    const cv::Mat wrapped(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar *>(rgb.constBits()),
                          size_t(rgb.bytesPerLine()));
    cv::UMat picture;
    wrapped.copyTo(picture);
    const Target target = TQCamera::target();
    const bool mirror = isMirror();
    const ShapeGeometry geometry = shapePicture(picture, QSize(target.width, target.height), mirror);
    if (logged)
        logShaping(geometry, picture, mirror);
    if (picture.empty())
        return;
    deliver(new TQVideoFrame(nullptr, picture, picture.cols, picture.rows, 1), target);
    if (logged)
        CLog::log(prefix + QStringLiteral("delived"));
    if (++mDeliveredFrames == kConfirmingFrame)
        emit setCameraStatus_signal(kTypeQt, 2);
}
