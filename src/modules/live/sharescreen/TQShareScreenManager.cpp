#include "modules/live/sharescreen/TQShareScreenManager.h"

#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"
#include "modules/live/sharescreen/TQSelectRectWidget.h"
#include "modules/live/videoprocess/ExternalVideoFrame.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"
#include "utils/TimedLock.h"

#include <QBasicTimer>
#include <QBuffer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <memory>

namespace {

// Encoder profiles of the real-time engine.
constexpr int kCameraProfile = 0;
constexpr int kShareProfile = 2;

constexpr int kImageTargetWidth = 1232;
constexpr int kImageTargetHeight = 780;
constexpr int kRtcTargetWidth = 820;
constexpr int kRtcTargetHeight = 520;

// Ticks that log their sizes after a start, and where counting stops.
constexpr int kLoggedTicks = 50;
constexpr int kLogCountCap = 200;
// JPEGs above this many KiB are encoded again at kSmallJpegQuality.
constexpr int kJpegLimitKiB = 100;
constexpr int kSmallJpegQuality = 50;
constexpr int kKeepLockMs = 10;

QScreen *screenOf(QWidget *widget)
{
    QWindow *handle = widget ? widget->windowHandle() : nullptr;
    return handle && handle->screen() ? handle->screen() : QGuiApplication::primaryScreen();
}

// Window 0 is the whole desktop (the root window under X11), so the picture
// holds whatever is on screen there, other programs' windows included.
QImage grabScreen(QWidget *frame, const QRect &rect)
{
    QScreen *screen = screenOf(frame);
    if (!screen || rect.isEmpty())
        return QImage();
    return screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

TQShareScreenManager::ScreenGrabber &screenGrabber()
{
    static TQShareScreenManager::ScreenGrabber grabber;
    return grabber;
}

QImage grab(QWidget *frame, const QRect &rect)
{
    return screenGrabber() ? screenGrabber()(frame, rect) : grabScreen(frame, rect);
}

} // namespace

void TQShareScreenManager::setScreenGrabber(ScreenGrabber grabber)
{
    screenGrabber() = std::move(grabber);
}

bool TQShareScreenManager::canGrabScreen(QWidget *window)
{
    if (!screenOf(window))
        return false;
    // One pixel of the window's own corner: every platform that can grab the
    // screen at all has it.
    const QPoint corner = window ? window->geometry().topLeft() : QPoint();
    return !grab(window, QRect(corner, QSize(1, 1))).isNull();
}

TQShareScreenManager::TQShareScreenManager(QWidget *classWindow, TQLiveBroadCastContext *context,
                                           TQBroadCastMethodService *service)
    : QObject(classWindow)
    , m_pContext(context)
    , mLastFrame(std::make_unique<cv::Mat>())
{
    Q_UNUSED(service)
    m_pSelectRect = new TQSelectRectWidget(classWindow);
    m_pTimer = new QBasicTimer;
    if (context) {
        m_pRealTimeManager = context->m_pRealTimeManager;
        m_pBinaryTransporter = context->m_pBinaryTransporter;
    }
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    mImageMode = course && course->isImageVideoMode() ? 1 : 0;
    mTargetWidth = mImageMode ? kImageTargetWidth : kRtcTargetWidth;
    mTargetHeight = mImageMode ? kImageTargetHeight : kRtcTargetHeight;
    connect(m_pSelectRect, &TQSelectRectWidget::stopShare, this, &TQShareScreenManager::onStopShare);
    connect(m_pSelectRect, &TQSelectRectWidget::startShare, this, &TQShareScreenManager::onStartShare);
    connect(m_pSelectRect, &TQSelectRectWidget::closeShareDialog, this, &TQShareScreenManager::onCloseShareDialog);
    connect(m_pSelectRect, &TQSelectRectWidget::openDialog, this, &TQShareScreenManager::onOpenDialog);
}

TQShareScreenManager::~TQShareScreenManager()
{
    delete m_pSelectRect;
    m_pTimer->stop();
    delete m_pTimer;
}

void TQShareScreenManager::showSelectRect()
{
    m_pSelectRect->show();
}

bool TQShareScreenManager::isSelectRectVisible() const
{
    return m_pSelectRect->isVisible();
}

void TQShareScreenManager::requestStopShare()
{
    m_pSelectRect->onStopShareClick();
}

bool TQShareScreenManager::isSharing() const
{
    return m_pSelectRect->isSharing();
}

bool TQShareScreenManager::isTicking() const
{
    return m_pTimer->isActive();
}

void TQShareScreenManager::onStartShare()
{
    mInterval = mImageMode ? kImageIntervalMs : kRtcIntervalMs;
    // The students' picture of an earlier share is no longer on screen: the
    // first tick of this one sends, even if the screen has not changed.
    mLastFrame->release();
    m_pTimer->start(mInterval, Qt::PreciseTimer, this);
    if (m_pRealTimeManager) {
        if (!mImageMode)
            m_pRealTimeManager->setVideoEncoderConfiguration(kShareProfile);
        m_pRealTimeManager->enableLoopbackRecording(true);
    }
    emit lbca_OnStartShare();
    mLogCount = 0;
    CLog::printf("%s:TQShareScreenManager::onStartShare()", "[ShareScreen]");
}

void TQShareScreenManager::onStopShare()
{
    m_pTimer->stop();
    if (m_pRealTimeManager) {
        m_pRealTimeManager->setVideoEncoderConfiguration(kCameraProfile);
        m_pRealTimeManager->enableLoopbackRecording(false);
    }
    emit lbca_OnStopShare();
}

void TQShareScreenManager::onCloseShareDialog()
{
    emit lbca_OnCloseShareDialog();
}

void TQShareScreenManager::onOpenDialog(int dialogType)
{
    emit lbca_showDialog(dialogType);
}

int TQShareScreenManager::nextInterval() const
{
    if (m_pSelectRect && m_pSelectRect->isStrokeInProgress())
        return kDrawingIntervalMs;
    return mImageMode ? kImageIntervalMs : kRtcIntervalMs;
}

void TQShareScreenManager::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_pTimer->timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // The pause runs from the end of one capture to the start of the next.
    m_pTimer->stop();
    captureAndSend();
    mInterval = nextInterval();
    m_pTimer->start(mInterval, Qt::PreciseTimer, this);
}

void TQShareScreenManager::captureAndSend()
{
    if (!m_pSelectRect)
        return;
    const QRect shareRect = m_pSelectRect->getShareRect();
    mGrab = grab(m_pSelectRect, shareRect);
    if (mGrab.isNull()) {
        // The next tick tries again; nothing is sent meanwhile.
        CLog::printf("%s:TQShareScreenManager no picture of the screen at %d,%d %d * %d", "[ShareScreen]",
                     shareRect.x(), shareRect.y(), shareRect.width(), shareRect.height());
        return;
    }
    mGrab = mGrab.convertToFormat(QImage::Format_RGB888);
    const bool logSizes = mLogCount < kLoggedTicks;
    if (logSizes)
        CLog::printf("TQShareScreenManager:capture size %d * %d", mGrab.width(), mGrab.height());

    float factor = 1.0f;
    if (mGrab.width() > mTargetWidth || mGrab.height() > mTargetHeight)
        factor = qMax(float(mGrab.width()) / float(mTargetWidth), float(mGrab.height()) / float(mTargetHeight));
    int scaledWidth = int(mGrab.width() / factor);
    // Lines of a multiple of 4 bytes, so that pictures over the padded
    // pixels need no explicit line length.
    scaledWidth = (scaledWidth + 3) / 4 * 4;
    const int scaledHeight = qMax(1, int(mGrab.height() / factor));
    const QImage scaled = mGrab.scaled(scaledWidth, scaledHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (logSizes)
        CLog::printf("TQShareScreenManager:scaled size %d * %d", scaled.width(), scaled.height());

    const cv::Mat wrapped(scaled.height(), scaled.width(), CV_8UC3, const_cast<uchar *>(scaled.constBits()),
                          size_t(scaled.bytesPerLine()));
    const int padX = qMax(0, (mTargetWidth - wrapped.cols) / 2);
    const int padY = qMax(0, (mTargetHeight - wrapped.rows) / 2);
    cv::Mat frame;
    if (padX > 0 || padY > 0)
        cv::copyMakeBorder(wrapped, frame, padY, padY, padX, padX, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0));
    else
        frame = wrapped;

    if (isSameFrame(frame)) {
        if (mImageMode && currentTimeMillis() - mLastSendTime < kImageResendMs)
            return;
    } else {
        frame.copyTo(*mLastFrame);
    }

    if (mImageMode)
        sendImageFrame(frame);
    else
        sendVideoFrame(frame);
    mLastSendTime = currentTimeMillis();
    keepFrame(scaled);
    if (mLogCount <= kLogCountCap)
        ++mLogCount;
}

bool TQShareScreenManager::isSameFrame(const cv::Mat &frame) const
{
    const cv::Mat &last = *mLastFrame;
    if (last.empty())
        return false;
    if (last.rows != frame.rows || last.cols != frame.cols || last.dims != frame.dims
        || last.channels() != frame.channels() || last.size() != frame.size() || last.type() != frame.type())
        return false;
    const size_t bytes = last.total() * last.elemSize();
    if (bytes != frame.total() * frame.elemSize())
        return false;
    // Both are continuous: the last frame is a copy, and the new one's lines
    // are a multiple of 4 bytes long without padding.
    return std::memcmp(last.data, frame.data, bytes) == 0;
}

void TQShareScreenManager::sendVideoFrame(const cv::Mat &frame)
{
    cv::Mat bgra;
    cv::cvtColor(frame, bgra, cv::COLOR_RGB2BGRA);
    auto *video = new ExternalVideoFrame;
    video->type = ExternalVideoFrame::VIDEO_BUFFER_RAW_DATA;
    video->format = ExternalVideoFrame::VIDEO_PIXEL_BGRA;
    video->buffer = bgra.data;
    video->stride = bgra.cols;
    video->height = bgra.rows;
    video->timestamp = currentTimeMillis();
    if (m_pRealTimeManager)
        m_pRealTimeManager->pushExternalVideoFrame(video); // takes the record
    else
        delete video;
}

void TQShareScreenManager::sendImageFrame(const cv::Mat &frame)
{
    // The frame is continuous: a fresh border copy, or the scaled picture
    // whose lines are a multiple of 4 bytes long.
    const QImage image(frame.data, frame.cols, frame.rows, QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    if (mLogCount < kLoggedTicks)
        CLog::printf("TQShareScreenManager:send size %d * %d %dKB", image.width(), image.height(),
                     int(bytes.size() / 1024));
    if (bytes.size() / 1024 > kJpegLimitKiB) {
        bytes.clear();
        buffer.seek(0);
        image.save(&buffer, "JPG", kSmallJpegQuality);
        if (image.width() != mLastOversizeWidth && image.height() != mLastOversizeHeight) {
            const QRect shareRect = m_pSelectRect->getShareRect();
            CLog::printf("TQShareScreenManager send size > 100 image size=%d,capture size:x=%d y=%d width=%d "
                         "height=%d",
                         int(bytes.size() / 1024), shareRect.x(), shareRect.y(), shareRect.width(),
                         shareRect.height());
            mLastOversizeWidth = image.width();
            mLastOversizeHeight = image.height();
        }
    }
    if (m_pBinaryTransporter)
        m_pBinaryTransporter->sendImageData(bytes);
}

void TQShareScreenManager::keepFrame(const QImage &scaled)
{
    std::unique_lock<std::mutex> lock(mFrameMutex, std::defer_lock);
    // A compositor that holds the frame longer gets this one on the next
    // tick.
    if (!lockWithin(lock, kKeepLockMs))
        return;
    // A deep copy: the compositor's copies stay valid after the next tick.
    mKeptFrame = scaled.copy();
}
