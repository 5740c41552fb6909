#pragma once

#include <QImage>
#include <QObject>

#include "modules/live/videoprocess/camera/TQCameraByteDataListener.h"

class TQBinaryTransporterManager;
class TQRealTimeManager;
class TQVideoProcess;

// The teacher's camera in class: sends its frames to the class as video, or
// as pictures over the message channel in image mode. The class context owns
// it; the transporter and the real-time manager are the context's.
class TQCameraPlayer : public QObject, public TQCameraByteDataListener
{
    Q_OBJECT

public:
    TQCameraPlayer(TQBinaryTransporterManager *binaryTransporter, bool imageMode);
    ~TQCameraPlayer() override;

    // Set by the creator right after construction.
    void setRealTimeManager(TQRealTimeManager *realTimeManager) { m_pRealTimeManager = realTimeManager; }
    TQRealTimeManager *realTimeManager() const { return m_pRealTimeManager; }

    // Starts and stops the camera; while it runs each frame goes to the
    // preview.
    void startPreview();
    void stopPreview();
    bool isPreviewing() const { return mPreviewing; }
    // The teacher's picture fills the students' screens.
    void setFullScreen(bool fullScreen);
    bool isFullScreen() const { return mFullScreen; }
    bool isImageMode() const { return mImageMode; }
    TQBinaryTransporterManager *binaryTransporter() const { return m_pBinaryTransporter; }
    TQVideoProcess *videoProcess() const { return m_pVideoProcess; }

    void newBitmapComing(TQVideoFrame *frame) override;
    void onCameraClosed() override {}

signals:
    // One picture for the page's preview; it borrows the frame's pixels,
    // so receivers copy it during the call.
    void requestRenderFrame(QImage image);

private:
    TQRealTimeManager *m_pRealTimeManager = nullptr;
    bool mPreviewing = false;
    bool mFullScreen = false;
    const bool mImageMode;
    TQBinaryTransporterManager *const m_pBinaryTransporter;
    TQVideoProcess *m_pVideoProcess = nullptr; // owned
};
