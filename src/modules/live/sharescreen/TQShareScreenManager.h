#pragma once

#include "modules/live/draws/TQDrawLayout.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace cv {
class Mat;
}

class QBasicTimer;
class QWidget;
class TQBinaryTransporterManager;
class TQBroadCastMethodService;
class TQLiveBroadCastContext;
class TQRealTimeManager;
class TQSelectRectWidget;

// Shares a region of the teacher's desktop with the class. The teacher marks
// it with the region frame and presses its start button; from then on the
// region is grabbed on a timer, scaled down (never up) and padded with black
// to the mode's frame size, and sent as external video (RTC mode, every
// tick) or as a JPEG picture (image mode, only when it changed or every 5 s).
// The last frame sent is kept for the board compositor, which puts it into
// recordings and streams while the share lasts. The share also records the
// computer's own sound and, in RTC mode, uses the engine's share profile.
//
// The class window creates one on its first share and keeps it for the rest
// of the class: the manager is the window's Qt child and goes with it, its
// region frame with the manager. GUI thread only, except for the kept frame,
// which the compositor reads under the frame mutex.
class TQShareScreenManager : public QObject, public TQDrawLayout::ScreenShare
{
    Q_OBJECT

public:
    // The picture of `rect` (global screen coordinates) of the screen showing
    // `frame`; a null picture when none can be had.
    using ScreenGrabber = std::function<QImage(QWidget *frame, const QRect &rect)>;
    // Replaces the screen grab (for tests and benchmarks); an empty grabber
    // restores it.
    static void setScreenGrabber(ScreenGrabber grabber);
    // Whether the screen showing `window` can be grabbed at all (no screen,
    // or a platform that does not let programs read the screen, cannot).
    static bool canGrabScreen(QWidget *window);

    static constexpr int kRtcIntervalMs = 150;
    static constexpr int kImageIntervalMs = 300;
    static constexpr int kDrawingIntervalMs = 700;
    static constexpr int kImageResendMs = 5000;

    // The service is not used; the context is not owned. The real-time
    // manager and the binary transporter are taken from the context now.
    // Image mode when the ongoing course shares pictures instead of video.
    TQShareScreenManager(QWidget *classWindow, TQLiveBroadCastContext *context, TQBroadCastMethodService *service);
    ~TQShareScreenManager() override;

    void showSelectRect();
    bool isSelectRectVisible() const;
    // As if the teacher pressed the region frame's quit control: a running
    // share stops, then the frame closes. The class page's own stop control
    // calls it too.
    Q_INVOKABLE void requestStopShare();

    void setCameraClosedBeforeShare(bool closed) { mCameraClosedBeforeShare = closed; }
    bool isCameraClosedBeforeShare() const { return mCameraClosedBeforeShare; }

    // TQDrawLayout::ScreenShare
    bool isSharing() const override;
    std::mutex *frameMutex() override { return &mFrameMutex; }
    // The last frame sent, scaled but not padded, RGB888. Read under the
    // frame mutex.
    QImage lastFrame() const override { return mKeptFrame; }

    TQSelectRectWidget *selectRect() const { return m_pSelectRect; }
    bool isImageMode() const { return mImageMode == 1; }
    QSize targetSize() const { return QSize(mTargetWidth, mTargetHeight); }
    // The interval of the running tick, and whether it runs.
    int interval() const { return mInterval; }
    bool isTicking() const;

    // One tick's work: grab the region, scale, pad, compare and send.
    void captureAndSend();

public slots:
    void onStopShare();
    void onStartShare();
    void onCloseShareDialog();
    void onOpenDialog(int dialogType);

signals:
    void lbca_OnStopShare();
    void lbca_OnStartShare();
    void lbca_OnCloseShareDialog();
    void lbca_showDialog(int dialogType);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // Equal size, type and bytes to the last frame; false while there is
    // none.
    bool isSameFrame(const cv::Mat &frame) const;
    int nextInterval() const;
    void sendVideoFrame(const cv::Mat &frame);
    void sendImageFrame(const cv::Mat &frame);
    void keepFrame(const QImage &scaled);

    int mTargetWidth = 820;
    int mTargetHeight = 520;
    QImage mKeptFrame;
    std::mutex mFrameMutex;
    TQLiveBroadCastContext *m_pContext = nullptr;
    TQSelectRectWidget *m_pSelectRect = nullptr; // owned, no Qt parent
    TQRealTimeManager *m_pRealTimeManager = nullptr; // the context's
    TQBinaryTransporterManager *m_pBinaryTransporter = nullptr; // the context's
    QBasicTimer *m_pTimer = nullptr; // owned
    bool mCameraClosedBeforeShare = false;
    int mLogCount = 0;
    QImage mGrab;
    int mImageMode = 0;
    std::unique_ptr<cv::Mat> mLastFrame; // never null
    int mInterval = kRtcIntervalMs;
    qint64 mLastSendTime = 0;
    int mLastOversizeWidth = 0;
    int mLastOversizeHeight = 0;
};
