#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>

#include "modules/live/videoprocess/camera/TQCameraByteDataListener.h"

class TQBinaryTransporterManager;
class TQRealTimeManager;
class TQVideoProcess;
struct ExternalVideoFrame;

// The teacher's camera in class. Owns the video process; each frame it
// receives goes to the preview (requestRenderFrame) and to the class: in
// video mode as a BGRA picture pushed to the media engine, in image mode as
// a JPEG picture through the binary transporter. Also carries the camera
// controls (filter, smoothing, mirror, full screen, next camera). The class
// context owns it; the transporter and the real-time manager are the
// context's. GUI thread only.
class TQCameraPlayer : public QObject, public TQCameraByteDataListener
{
    Q_OBJECT

public:
    static constexpr int kJpegQuality = 50;
    // Only this many frames after each start are logged.
    static constexpr int kLoggedFrames = 30;
    // The third value of the camera status action.
    static constexpr int kStatusReason = 3;

    TQCameraPlayer(TQBinaryTransporterManager *binaryTransporter, bool imageMode);
    ~TQCameraPlayer() override;
    TQCameraPlayer(const TQCameraPlayer &) = delete;
    TQCameraPlayer &operator=(const TQCameraPlayer &) = delete;

    // Set by the creator right after construction.
    void setRealTimeManager(TQRealTimeManager *realTimeManager) { m_pRealTimeManager = realTimeManager; }
    TQRealTimeManager *realTimeManager() const { return m_pRealTimeManager; }

    // Starts the camera with the stored profile filter and the frame flow;
    // in an image-mode course the students hear that the camera is on.
    void startPreview();
    // Stops the frame flow and the camera; frames still on their way are
    // dropped by the video process.
    void stopPreview();
    bool isPreviewing() const { return mPreviewing; }
    // Colour filter: 0 none, 1 cool, 2 subash, 3 inciting, 4 morning.
    void setFilterType(int type);
    // The next camera (or a toast when there is only one).
    void switchCamera();
    // The camera restarts at 640 x 480 (on) or 240 x 240 (off). Frames keep
    // their own flag: those captured before the restart go out small.
    void setFullScreen(bool fullScreen);
    bool isFullScreen() const { return mFullScreen; }
    void setSmoothing(bool on);
    void setMirror(bool on);
    bool isImageMode() const { return mImageMode; }
    TQBinaryTransporterManager *binaryTransporter() const { return m_pBinaryTransporter; }
    TQVideoProcess *videoProcess() const { return m_pVideoProcess; }

    // The colour filter of a stored profile filter: 1 -> 1, 4 -> 3, 6 -> 4,
    // 9 -> 2, anything else none (0).
    static int profileFilterType(int profileFilter);

    void newBitmapComing(TQVideoFrame *frame) override;
    void onCameraClosed() override {}

signals:
    // One picture for the page's preview; it borrows the frame's pixels,
    // so receivers copy it during the call.
    void requestRenderFrame(QImage image);

private:
    // The record pushed for one RGB picture: a BGRA copy of exactly the
    // target size (640 x 480 for a full-screen frame, else 240 x 240),
    // cropped or padded with black when the picture has another size, so
    // that the engine never reads past it. `pixels` holds the copy and must
    // outlive the push. Null for a picture that is not 3-channel 8-bit.
    static ExternalVideoFrame *makeExternalFrame(const QImage &rgb, bool fullScreen, qint64 timeMs,
                                                 QByteArray *pixels);

    void sendJpegFrame(const QImage &image);
    void sendVideoFrame(const QImage &image, bool fullScreen, qint64 timeMs);
    // The camera status action of an image-mode course (2 on, 0 off).
    void sendCameraState(int state);

    TQRealTimeManager *m_pRealTimeManager = nullptr;
    bool mPreviewing = false;
    int mFrameCounter = 0;
    bool mFullScreen = false;
    const bool mImageMode;
    TQVideoProcess *m_pVideoProcess = nullptr; // owned
    TQBinaryTransporterManager *const m_pBinaryTransporter;
};
