/*
 * Sends each camera frame to the students and to the local preview. startPreview makes the player
 * the video process's listener, so frames arrive in newBitmapComing, which wraps the pixels
 * without copying. In image mode they leave as JPEG over the data channel, otherwise as a BGRA
 * picture for the real-time engine, and in both cases requestRenderFrame passes them on for
 * display. Without a real-time manager nothing is sent, but the preview signal is still emitted.
 */
#include "modules/live/videoprocess/camera/TQCameraPlayer.h"

#include "actions/status/TQStatusActionCameraVideo.h"
#include "common/remoteconfig/LiveConfig.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"
#include "modules/live/videoprocess/ExternalVideoFrame.h"
#include "modules/live/videoprocess/TQFilterChain.h"
#include "modules/live/videoprocess/TQVideoFrame.h"
#include "modules/live/videoprocess/camera/TQCamera.h"
#include "modules/live/videoprocess/camera/TQVideoProcess.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"

#include <QBuffer>

#include <opencv2/imgproc.hpp>

#include <memory>

TQCameraPlayer::TQCameraPlayer(TQBinaryTransporterManager *binaryTransporter, bool imageMode)
    : mImageMode(imageMode)
    , m_pVideoProcess(new TQVideoProcess())
    , m_pBinaryTransporter(binaryTransporter)
{
}

TQCameraPlayer::~TQCameraPlayer()
{
    // Cleared first, so that the process cannot call back into a player that is being destroyed.
    m_pVideoProcess->setListener(nullptr);
    delete m_pVideoProcess;
}

// The two numberings differ in order: 4 becomes 3, 6 becomes 4 and 9 becomes 2. A value without a
// case gives 0.
int TQCameraPlayer::profileFilterType(int profileFilter)
{
    switch (profileFilter) {
    case 1:
        return 1;
    case 4:
        return 3;
    case 6:
        return 4;
    case 9:
        return 2;
    default:
        return 0;
    }
}

void TQCameraPlayer::startPreview()
{
    CLog::printf("TQCameraPlayer:TQCameraPlayer startPreview");
    m_pVideoProcess->startCamera(profileFilterType(LiveConfig::getInstance()->profile_filter));
    m_pVideoProcess->setListener(this);
    mPreviewing = true;
    // Counting from 0 again logs the first frames of each preview, not just those of the first
    // one.
    mFrameCounter = 0;
    sendCameraState(2);
}

void TQCameraPlayer::stopPreview()
{
    CLog::printf("TQCameraPlayer:TQCameraPlayer stopPreview");
    // The listener goes before the camera stops, so what the process reports while stopping no
    // longer reaches this player.
    m_pVideoProcess->setListener(nullptr);
    m_pVideoProcess->stopCamera();
    mPreviewing = false;
    sendCameraState(0);
}

void TQCameraPlayer::sendCameraState(int state)
{
    // The course decides at the time of the call, not the mode the player
    // was made with: a course may turn to images while the class runs.
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course || !course->isImageVideoMode() || !m_pRealTimeManager)
        return;
    auto *action = new TQStatusActionCameraVideo;
    action->userID = LoginManager::getUserID().toInt();
    action->videoState = state;
    action->videoReason = kStatusReason;
    m_pRealTimeManager->sendActionImmediately(action);
}

void TQCameraPlayer::setFilterType(int type)
{
    m_pVideoProcess->setCustomFilter(type);
}

void TQCameraPlayer::switchCamera()
{
    m_pVideoProcess->switchCamera();
    mPreviewing = true;
}

void TQCameraPlayer::setFullScreen(bool fullScreen)
{
    CLog::printf("TQCameraPlayer::setFullScreen %d", int(fullScreen));
    mFullScreen = fullScreen;
    if (fullScreen)
        m_pVideoProcess->camera()->openFullScreenCamera();
    else
        m_pVideoProcess->camera()->closeFullScreenCamera();
}

void TQCameraPlayer::setSmoothing(bool on)
{
    // The local pointer keeps the chain alive during the call. After releaseFilter it is null and
    // the setting is dropped.
    if (const std::shared_ptr<TQFilterChain> chain = m_pVideoProcess->camera()->filterChain())
        chain->setBilateralEnabled(on);
}

void TQCameraPlayer::setMirror(bool on)
{
    m_pVideoProcess->camera()->setMirror(on);
}

void TQCameraPlayer::newBitmapComing(TQVideoFrame *frame)
{
    // Frees the frame on every way out. `pixels` is declared later and so destroyed earlier, which
    // ends the mapping before the picture goes.
    const std::unique_ptr<TQVideoFrame> owned(frame);
    ++mFrameCounter;
    const cv::Mat pixels = frame->picture.getMat(cv::ACCESS_READ);
    // A view of the frame's pixels, no copy; only a 3-channel picture can
    // be read as RGB.
    const QImage image = pixels.type() == CV_8UC3
                             ? QImage(pixels.data, pixels.cols, pixels.rows, int(pixels.step), QImage::Format_RGB888)
                             : QImage();
    // The frame's own flag is passed on, not mFullScreen: after setFullScreen, frames of the old
    // size can still arrive until the camera has restarted.
    if (mImageMode)
        sendJpegFrame(image);
    else
        sendVideoFrame(image, frame->fullScreen, frame->time);
    if (mFrameCounter <= kLoggedFrames)
        CLog::printf("newBitmapComing imageIsNull=%d width=%d height=%d", int(image.isNull()), image.width(),
                     image.height());
    // The image points into the frame, which is deleted on return. A receiver must copy the pixels
    // during the emit; a queued connection would get a view of freed memory.
    emit requestRenderFrame(image);
}

void TQCameraPlayer::sendJpegFrame(const QImage &image)
{
    // Tested before encoding, so no JPEG is made while the data channel cannot take it.
    if (image.isNull() || !m_pBinaryTransporter || !m_pRealTimeManager ||
        !m_pRealTimeManager->isDataChannelLoggedIn())
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.save(&buffer, "JPG", kJpegQuality))
        m_pBinaryTransporter->sendImageData(bytes);
}

// The record's buffer points into `pixels`, so the caller must keep that array alive and unchanged
// while the record is in use. Null means there is no usable RGB888 picture or no array, and then
// nothing was allocated.
ExternalVideoFrame *TQCameraPlayer::makeExternalFrame(const QImage &rgb, bool fullScreen, qint64 timeMs,
                                                      QByteArray *pixels)
{
    if (rgb.isNull() || rgb.format() != QImage::Format_RGB888 || !pixels)
        return nullptr;
    const int width = fullScreen ? TQCamera::kFullScreenWidth : TQCamera::kSmallSize;
    const int height = fullScreen ? TQCamera::kFullScreenHeight : TQCamera::kSmallSize;
    // Black, opaque: what the picture does not cover.
    pixels->resize(width * height * 4);
    // Wraps the array without copying; it holds 240 x 240 x 4 = 230400 bytes, or 1228800 in full
    // screen.
    cv::Mat target(height, width, CV_8UC4, pixels->data());
    target.setTo(cv::Scalar(0, 0, 0, 255));
    const int w = qMin(width, rgb.width());
    const int h = qMin(height, rgb.height());
    const cv::Mat source(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar *>(rgb.constBits()),
                         size_t(rgb.bytesPerLine()));
    // Both rectangles start at the top left: a larger picture loses its right and bottom edges, a
    // smaller one leaves black there.
    const cv::Mat part = source(cv::Rect(0, 0, w, h));
    cv::Mat into = target(cv::Rect(0, 0, w, h));
    // `into` already has the result's size and type, so OpenCV writes straight into `pixels`
    // instead of allocating a new matrix.
    cv::cvtColor(part, into, cv::COLOR_RGB2BGRA);

    auto *record = new ExternalVideoFrame;
    record->type = ExternalVideoFrame::VIDEO_BUFFER_RAW_DATA;
    record->format = ExternalVideoFrame::VIDEO_PIXEL_BGRA;
    record->buffer = pixels->data();
    // Counted in pixels, not bytes: 240 for a row of 960 bytes.
    record->stride = width;
    record->height = height;
    record->timestamp = timeMs;
    return record;
}

void TQCameraPlayer::sendVideoFrame(const QImage &image, bool fullScreen, qint64 timeMs)
{
    if (!m_pRealTimeManager || !m_pRealTimeManager->isRTCLoaded())
        return;
    QByteArray pixels;
    ExternalVideoFrame *record = makeExternalFrame(image, fullScreen, timeMs, &pixels);
    // The engine frees the record; the pixels go when this returns.
    if (record)
        m_pRealTimeManager->pushExternalVideoFrame(record);
}
