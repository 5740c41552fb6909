/*
 * Runs what the camera back-ends share: the start and stop of the capture thread, the choice of
 * back-end and device, and the shaping and sending of pictures. Stopping only clears mRunning; the
 * loop notices it in keepCapturing. A camera switch or a full-screen change stores its request and
 * arms mRestartTimer, whose tick sets the target and calls the back-end's startCamera.
 * startCaptureThread then fixes the device and starts run. mParamsMutex guards the target, index
 * and device, while mRunMutex settles whether a running loop can still be relied on.
 */
#include "modules/live/videoprocess/camera/TQCamera.h"

#include "modules/live/videoprocess/TQFilterChain.h"
#include "modules/live/videoprocess/TQVideoFrame.h"
#include "utils/log/CLog.h"
#include "utils/storage/GlobalConfig.h"
#include "utils/storage/KV.h"

#include <QCameraInfo>
#include <QMetaMethod>
#include <QTimerEvent>

#include <opencv2/imgproc.hpp>

std::atomic<int> TQCamera::sLastConfirmedCameraType{0};

TQCamera::TQCamera(QObject *parent)
    : QThread(parent)
    , mFilterChain(std::make_shared<TQFilterChain>())
{
}

TQCamera::~TQCamera()
{
    stopAndWaitForThread();
}

void TQCamera::stopAndWaitForThread()
{
    mRunning = false;
    wait();
    // QThread::wait joins inside QtCore, where ThreadSanitizer cannot see it;
    // reading back the run's last store makes the join visible.
    (void)mRunReturned.load(std::memory_order_acquire);
}

void TQCamera::run()
{
    {
        std::lock_guard<std::mutex> lock(mRunMutex);
        mLeaving = false;
    }
    capture();
    {
        std::lock_guard<std::mutex> lock(mRunMutex);
        // Covers a capture loop that returned without asking keepCapturing or calling
        // endCapturing.
        mLeaving = true;
    }
    // An increment, so that one acquiring load sees the end of every run.
    mRunReturned.fetch_add(1, std::memory_order_release);
}

bool TQCamera::keepCapturing()
{
    // Reading mRunning and setting mLeaving under one lock leaves two outcomes: a start comes
    // first and the loop carries on, or the loop leaves first and startCaptureThread waits for it.
    // Without the lock a start could fall in between, find the thread still running and be lost
    // when the loop ends.
    std::lock_guard<std::mutex> lock(mRunMutex);
    if (mRunning)
        return true;
    mLeaving = true;
    return false;
}

bool TQCamera::endCapturing()
{
    std::lock_guard<std::mutex> lock(mRunMutex);
    mLeaving = true;
    // The exchange tells the caller whether this call ended the capture or a stop had already been
    // asked for.
    return mRunning.exchange(false);
}

void TQCamera::setParams(int width, int height, int index)
{
    std::lock_guard<std::mutex> lock(mParamsMutex);
    // The fullScreen flag keeps its value here; only the restart timer changes it.
    mTarget.width = width;
    mTarget.height = height;
    mCameraIndex = index;
}

void TQCamera::stopCamera()
{
    mRunning = false;
}

void TQCamera::releaseFilter()
{
    std::atomic_store(&mFilterChain, std::shared_ptr<TQFilterChain>());
}

void TQCamera::switchCamera(int index)
{
    stopCamera();
    {
        std::lock_guard<std::mutex> lock(mParamsMutex);
        mCameraIndex = index;
    }
    // Starting a running QBasicTimer restarts it, so several quick switches end in one restart
    // with the last index. The full-screen request is untouched and survives the switch.
    mRestartTimer.start(switchDelayMs(), Qt::PreciseTimer, this);
}

void TQCamera::openFullScreenCamera()
{
    stopCamera();
    // Only the request changes now. The target follows when the timer fires, so a pass that is
    // still finishing keeps its old size.
    mFullScreenRequested = true;
    mRestartTimer.start(kFullScreenRestartMs, Qt::PreciseTimer, this);
    CLog::log(logPrefix() + QStringLiteral("call openFullScreenCamera"));
}

void TQCamera::closeFullScreenCamera()
{
    stopCamera();
    mFullScreenRequested = false;
    mRestartTimer.start(kFullScreenRestartMs, Qt::PreciseTimer, this);
    if (logsFullScreenClose())
        CLog::log(logPrefix() + QStringLiteral("call closeFullScreenCamera"));
}

std::shared_ptr<TQFilterChain> TQCamera::filterChain() const
{
    return std::atomic_load(&mFilterChain);
}

bool TQCamera::isFullScreenApplied() const
{
    return target().fullScreen;
}

int TQCamera::cameraIndex() const
{
    std::lock_guard<std::mutex> lock(mParamsMutex);
    return mCameraIndex;
}

TQCamera::Target TQCamera::target() const
{
    // The copy under the lock keeps width, height and flag from one change together, so a pass
    // should take the target once and use that copy throughout.
    std::lock_guard<std::mutex> lock(mParamsMutex);
    return mTarget;
}

QString TQCamera::runDevice() const
{
    std::lock_guard<std::mutex> lock(mParamsMutex);
    return mRunDevice;
}

void TQCamera::setTarget(const Target &target)
{
    std::lock_guard<std::mutex> lock(mParamsMutex);
    mTarget = target;
}

namespace {

TQCamera::CameraListProvider &cameraListProvider()
{
    static TQCamera::CameraListProvider provider;
    return provider;
}

} // namespace

void TQCamera::setCameraListProvider(CameraListProvider provider)
{
    cameraListProvider() = std::move(provider);
}

QStringList TQCamera::cameraList()
{
    if (cameraListProvider())
        return cameraListProvider()();
    QStringList cameras;
    for (const QCameraInfo &camera : QCameraInfo::availableCameras())
        if (!camera.isNull())
            cameras << camera.deviceName();
    return cameras;
}

QString TQCamera::cameraDeviceAt(int index)
{
    const QStringList cameras = cameraList();
    if (index >= 0 && index < cameras.size())
        return cameras.at(index);
    return QCameraInfo::defaultCamera().deviceName();
}

int TQCamera::getAvailableCameraType()
{
    const QString tag = QStringLiteral("TQCamera::getAvailableCameraType ");
    const int forced = GlobalConfig::getForceCamera();
    if (isCameraType(forced)) {
        CLog::log(QStringLiteral("get force camera type %1").arg(forced), tag);
        return forced;
    }
    const QString record = KV::get(kCameraStatusKey);
    const QStringList parts = record.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return kTypeOpenCv;
    // toInt gives 0 for text that is not a number: as a type it is rejected below, as a step it
    // counts as unconfirmed.
    const int type = parts.at(0).trimmed().toInt();
    const int step = parts.at(1).trimmed().toInt();
    if (!isCameraType(type)) {
        // A damaged record must not leave the class without a camera.
        CLog::log(QStringLiteral("unknown camera status %1, using opencv").arg(record), tag);
        return kTypeOpenCv;
    }
    if (step == 2) {
        setLastConfirmedCameraType(type);
        return type;
    }
    const int preferred = GlobalConfig::getDefaultCamera();
    if (isCameraType(preferred)) {
        CLog::log(QStringLiteral("get default camera type %1").arg(preferred), tag);
        return preferred;
    }
    // Reached only without a confirmed record, a forced type or a valid default: "1,1" gives 2,
    // "2,1" gives 3 and "3,0" gives 1, so a back-end that did not work is not tried twice in a
    // row.
    return type == kTypeFFmpeg ? kTypeOpenCv : type == kTypeOpenCv ? kTypeQt : kTypeFFmpeg;
}

void TQCamera::doSetCameraStatus(int cameraType, int cameraStep)
{
    const QString record = QStringLiteral("%1,%2").arg(cameraType).arg(cameraStep);
    KV::set(kCameraStatusKey, record);
    CLog::log(QStringLiteral("set camera status %1").arg(record));
}

void TQCamera::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != mRestartTimer.timerId()) {
        QThread::timerEvent(event);
        return;
    }
    mRestartTimer.stop();
    // A camera switch comes through here too, so this restores the size of the requested mode and
    // replaces one given to setParams.
    if (mFullScreenRequested)
        setTarget({kFullScreenWidth, kFullScreenHeight, true});
    else
        setTarget({kSmallSize, kSmallSize, false});
    startCamera(restartLowRate());
}

void TQCamera::startCaptureThread(int lowRate, const QString &logLine)
{
    if (mRunning)
        return;
    CLog::log(logLine);
    // Looked up before the lock is taken: cameraIndex locks the same mutex, which is not
    // recursive.
    const QString device = cameraDeviceAt(cameraIndex());
    {
        std::lock_guard<std::mutex> lock(mParamsMutex);
        mRunDevice = device;
    }
    mLowRate = lowRate;
    bool leaving;
    {
        // mLeaving stays true after a finished run, hence the isRunning test. The wait comes after
        // this block because run takes mRunMutex once more before it returns; waiting with the
        // lock held would deadlock.
        std::lock_guard<std::mutex> lock(mRunMutex);
        mRunning = true;
        leaving = mLeaving && isRunning();
    }
    // A loop that already decided to end must be waited for (it is releasing
    // its camera); a loop still in its pass carries on, and start() then
    // does nothing.
    if (leaving)
        wait();
    start();
}

void TQCamera::logShaping(const ShapeGeometry &geometry, const cv::UMat &shaped, bool mirror) const
{
    const QString prefix = logPrefix();
    CLog::log(prefix + QStringLiteral("resize done width=%1 height=%2").arg(geometry.scaled.width()).arg(geometry.scaled.height()));
    CLog::log(prefix + QStringLiteral("crop done width=%1 height=%2").arg(shaped.cols).arg(shaped.rows));
    if (mirror)
        CLog::log(prefix + QStringLiteral("flip done width=%1 height=%2").arg(shaped.cols).arg(shaped.rows));
}

void TQCamera::deliver(TQVideoFrame *frame, const Target &target)
{
    // Nobody to own it (the receiver is gone): it would be lost.
    static const QMetaMethod frameSignal = QMetaMethod::fromSignal(&TQCamera::frameRetrived);
    if (!isSignalConnected(frameSignal)) {
        delete frame;
        return;
    }
    // The flag comes from the target the pass was built for, since the current one may have
    // changed meanwhile.
    frame->fullScreen = target.fullScreen;
    if (const std::shared_ptr<TQFilterChain> chain = filterChain())
        chain->apply(frame);
    // Everything written to the frame must come before this. After the emit the receiver owns the
    // frame and may already have deleted it.
    frame->handOver();
    emit frameRetrived(frame);
}

// A 1280 x 720 picture for 240 x 240 has scale 3 and becomes 426 x 240; its source starts at x =
// (426 - 240) / 2 = 93. Smaller pictures are not enlarged: 320 x 240 for 640 x 480 keeps its size
// and goes to (160, 120).
TQCamera::ShapeGeometry TQCamera::shapeGeometry(const QSize &picture, const QSize &target)
{
    ShapeGeometry geometry;
    geometry.scaled = picture;
    if (picture.height() > target.height()) {
        const float scale = float(picture.height()) / float(target.height());
        geometry.scaled = QSize(int(float(picture.width()) / scale), target.height());
    }
    const QSize scaled = geometry.scaled;
    // The centre column range, or the whole picture centred on black.
    const int sourceX = scaled.width() > target.width() ? (scaled.width() - target.width()) / 2 : 0;
    const int destinationX = scaled.width() < target.width() ? (target.width() - scaled.width()) / 2 : 0;
    const int destinationY = scaled.height() < target.height() ? (target.height() - scaled.height()) / 2 : 0;
    // The source can start at y = 0 because the scaled height is at most the target's, so rows are
    // never cut.
    geometry.source = QRect(sourceX, 0, qMin(scaled.width(), target.width()), qMin(scaled.height(), target.height()));
    geometry.destination = QPoint(destinationX, destinationY);
    return geometry;
}

TQCamera::ShapeGeometry TQCamera::shapePicture(cv::UMat &picture, const QSize &target, bool mirror)
{
    // With an empty target the picture is left as it is and the geometry returned is empty.
    if (picture.empty() || target.isEmpty())
        return ShapeGeometry();
    const ShapeGeometry geometry = shapeGeometry(QSize(picture.cols, picture.rows), target);
    // A very narrow picture can lose its whole width: 1 x 481 for a height of 480 gives int(0.998)
    // = 0. cv::resize does not accept an empty size.
    if (geometry.scaled.isEmpty()) {
        picture.release();
        return geometry;
    }
    cv::UMat scaled;
    if (geometry.scaled != QSize(picture.cols, picture.rows))
        cv::resize(picture, scaled, cv::Size(geometry.scaled.width(), geometry.scaled.height()), 0, 0, cv::INTER_LINEAR);
    else
        scaled = picture;

    cv::UMat shaped;
    const QRect &source = geometry.source;
    const cv::Rect sourceRect(source.x(), source.y(), source.width(), source.height());
    if (geometry.scaled == target) {
        shaped = scaled;
    } else if (source.size() == target) {
        // A copy, so that the frame's rows are packed.
        scaled(sourceRect).copyTo(shaped);
    } else {
        // Black background for a picture that is narrower or lower than the target; the copy below
        // fills only the destination rectangle.
        shaped = cv::UMat(target.height(), target.width(), picture.type(), cv::Scalar::all(0));
        const cv::Rect destinationRect(geometry.destination.x(), geometry.destination.y(), source.width(),
                                       source.height());
        scaled(sourceRect).copyTo(shaped(destinationRect));
    }
    if (mirror) {
        cv::UMat flipped;
        // Flip code 1 swaps left and right.
        cv::flip(shaped, flipped, 1);
        shaped = flipped;
    }
    picture = shaped;
    return geometry;
}
