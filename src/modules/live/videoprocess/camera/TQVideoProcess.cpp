#include "modules/live/videoprocess/camera/TQVideoProcess.h"

#include "base/dialog/CDialogManager.h"
#include "common/remoteconfig/LiveConfig.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/videoprocess/TQFilterChain.h"
#include "modules/live/videoprocess/TQVideoFrame.h"
#include "modules/live/videoprocess/camera/TQCameraByteDataListener.h"
#include "modules/live/videoprocess/camera/TQFFmpegCamera.h"
#include "modules/live/videoprocess/camera/TQOpenCvCamera.h"
#include "modules/live/videoprocess/camera/TQQtCamera.h"
#include "utils/log/CLog.h"
#include "utils/storage/GlobalConfig.h"
#include "utils/storage/KV.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace {

constexpr int kCameraSize = 240;
constexpr int kSecondButton = 1;

} // namespace

QString TQVideoProcess::configuredInputFormat()
{
    return GlobalConfig::value(QLatin1String(kInputFormatSetting)).toString().trimmed();
}

int TQVideoProcess::cameraCount()
{
    const int listed = TQCamera::cameraCount();
    if (listed == 0 && !configuredInputFormat().isEmpty()
        && TQCamera::getAvailableCameraType() == TQCamera::kTypeFFmpeg)
        return 1;
    return listed;
}

TQVideoProcess::TQVideoProcess(QObject *parent)
    : QObject(parent)
{
    mCamera = createCamera(TQCamera::getAvailableCameraType());
    connect(mCamera, &TQCamera::setCameraStatus_signal, this, &TQVideoProcess::setCameraStatus_slot);
    connect(mCamera, &TQCamera::frameRetrived, this, &TQVideoProcess::onFrameReceived);
    connect(mCamera, &TQCamera::cameraOpenFail, this, &TQVideoProcess::onCameraOpenFail);
    CLog::printf("camera address:%p", static_cast<void *>(mCamera));

    bool stored = false;
    int index = KV::get(kCameraIndexKey).toInt(&stored);
    if (!stored || index < 0 || index >= TQCamera::cameraCount())
        index = 0;
    LiveConfig::getInstance()->cameraIndex = index;
    mNextCameraIndex = index;
    mCamera->setParams(kCameraSize, kCameraSize, index);
    applyInputSettings();
}

TQVideoProcess::~TQVideoProcess()
{
    mListener = nullptr;
    mClosing = true;
    mCamera->stopCamera();
    mCamera->releaseFilter();
    const bool ended = mCamera->wait(kTeardownWaitMs);
    // What the capture sent before it ended: frames to delete, and its last
    // status step to record.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    disconnect(mCamera, nullptr, this, nullptr);
    // A loop blocked in a device read ends when the read returns; the
    // back-end then deletes itself rather than hold up the class's close.
    if (ended) {
        delete mCamera;
    } else {
        CLog::log(QStringLiteral("camera thread still running, deleted when it ends"),
                  QStringLiteral("TQVideoProcess::~TQVideoProcess "));
        // finished() is emitted on the capture thread: waiting for the
        // thread before deleting makes its last use of the object happen
        // before the delete.
        TQCamera *camera = mCamera;
        connect(camera, &QThread::finished, camera, [camera] {
            camera->wait();
            camera->deleteLater();
        });
        if (camera->isFinished()) {
            camera->wait();
            camera->deleteLater();
        }
    }
    mCamera = nullptr;
}

TQCamera *TQVideoProcess::createCamera(int type)
{
    switch (type) {
    case TQCamera::kTypeFFmpeg:
        CLog::log(QStringLiteral("TQCamera: current camera is ffmpeg"));
        return new TQFFmpegCamera();
    case TQCamera::kTypeQt:
        CLog::log(QStringLiteral("TQCamera: current camera is qt"));
        return new TQQtCamera();
    default:
        CLog::log(QStringLiteral("TQCamera: current camera is opencv"));
        return new TQOpenCvCamera();
    }
}

void TQVideoProcess::applyInputSettings()
{
    auto *ffmpeg = qobject_cast<TQFFmpegCamera *>(mCamera);
    const QString format = configuredInputFormat();
    if (!ffmpeg || format.isEmpty())
        return;
    const QString device = GlobalConfig::value(QLatin1String(kInputDeviceSetting)).toString();
    CLog::log(QStringLiteral("TQCamera: input %1 %2 from the settings").arg(format, device));
    ffmpeg->setInput(format, device);
}

void TQVideoProcess::startCamera(int filterType)
{
    CLog::log(QStringLiteral("TQCamera:TQVideoProcess:startCamera"));
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    mCamera->startCamera(course && course->price_type != 0 ? 1 : 0);
    setCustomFilter(filterType);
}

void TQVideoProcess::stopCamera()
{
    mCamera->stopCamera();
    mCamera->quit();
}

void TQVideoProcess::switchCamera()
{
    const int count = cameraCount();
    if (count <= 1) {
        CDialogManager::toast(nullptr, QStringLiteral("没有摄像头可以切换"), 3000);
        return;
    }
    mNextCameraIndex = (mNextCameraIndex + 1) % count;
    KV::set(kCameraIndexKey, QString::number(mNextCameraIndex));
    mCamera->switchCamera(mNextCameraIndex);
    LiveConfig::getInstance()->cameraIndex = mNextCameraIndex;
}

void TQVideoProcess::setCustomFilter(int type)
{
    if (const std::shared_ptr<TQFilterChain> chain = mCamera->filterChain())
        chain->setCustomFilter(type);
}

void TQVideoProcess::onFrameReceived(TQVideoFrame *image)
{
    image->takeOver();
    if (mListener)
        mListener->newBitmapComing(image);
    else
        delete image;
}

void TQVideoProcess::setCameraStatus_slot(int cameraType, int cameraStep)
{
    TQCamera::doSetCameraStatus(cameraType, cameraStep);
}

void TQVideoProcess::onCameraOpenFail()
{
    stopCamera();
    // The configured input counts as a camera: one that cannot open is
    // reported like any other. Without any camera there is nothing to say.
    const int count = cameraCount();
    if (count == 0 || mClosing || mAsking)
        return;
    CLog::log(QStringLiteral("TQVideoProcess::onCameraOpenFail"));
    mAsking = true;
    // The class may close while the box waits; this process goes with it.
    const QPointer<TQVideoProcess> alive(this);
    const int ret = CDialogManager::twoButtonDialog(
        nullptr, QStringLiteral("提示"),
        QStringLiteral("检测到您的摄像头有点问题，请检查权限或者先关闭其他使用摄像头的程序后重新打开或者关闭本程序的摄像头。"),
        QStringLiteral("关闭"), QStringLiteral("重新打开"));
    CLog::printf("ret=%d", ret);
    if (!alive)
        return;
    mAsking = false;
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (ret == kSecondButton) {
        // Reopen: the next camera when there are several, else this one
        // again. Either way the capture really starts again (and reports
        // again if it still fails) before the camera counts as on.
        if (count > 1)
            switchCamera();
        else
            mCamera->switchCamera(mNextCameraIndex);
        if (course)
            course->mTeacherVideoOff = false;
        LiveConfig::getInstance()->camera_on = 1;
        return;
    }
    // "关闭", or the box closed without an answer: the camera stays off.
    if (course)
        course->mTeacherVideoOff = true;
    LiveConfig::getInstance()->camera_on = 0;
}
