#pragma once

#include "modules/live/videoprocess/camera/TQCamera.h"

#include <QCamera>

#include <atomic>

class QVideoFrame;
class TQQCameraSurface;

// The Qt Multimedia back-end (type 3): a QCamera writes into a surface of
// its own, and each presented frame is converted to RGB, shaped, filtered
// and sent like the other back-ends' frames. It runs no loop of its own: the
// viewfinder paces it (10 frames a second, 1 in low-rate courses). The
// QCamera survives stops and full-screen restarts and is rebuilt for a
// camera switch.
class TQQtCamera : public TQCamera
{
    Q_OBJECT

public:
    static constexpr int kLoggedFrames = 30;
    static constexpr int kConfirmingFrame = 10;

    TQQtCamera();
    ~TQQtCamera() override;

    int cameraType() const override { return kTypeQt; }
    void startCamera(int lowRate) override;
    void stopCamera() override;
    void releaseFilter() override;
    void switchCamera(int index) override;

    TQQCameraSurface *surface() const { return mSurface; }
    bool hasQCamera() const { return mCamera != nullptr; }

    // One frame the surface presented; runs in the presenting thread.
    void handleFrame(const QVideoFrame &frame);

protected:
    int switchDelayMs() const override { return 500; }
    QString logPrefix() const override { return QStringLiteral("TQCamera:type=TQQtCamera "); }

private:
    void onCameraError(QCamera::Error error);
    void deleteCamera();

    QCamera *mCamera = nullptr;
    TQQCameraSurface *const mSurface;
    std::atomic<int> mDeliveredFrames{0};
};
