#pragma once

#include "modules/live/videoprocess/camera/TQCamera.h"

#include <QString>

#include <cstdint>

// The FFmpeg back-end (type 1): opens the camera as a V4L2 input device by
// its device name, decodes its packets with the decoder of the stream's
// codec parameters, scales and converts each picture to RGB at the target
// height in one bicubic pass, cuts the centre and mirrors it. The loop runs
// 30 passes a second and decodes at most one picture every 90 ms (about 11
// a second, whatever the course's rate); packets in between are dropped.
//
// Every failure that ends the loop (the input, its streams, the decoder,
// a decoding error, a long run of read errors) reports cameraOpenFail and
// clears the running flag, so a later start works; everything opened so far
// is released on every way out.
class TQFFmpegCamera : public TQCamera
{
    Q_OBJECT

public:
    static constexpr int kReadRate = 30;
    static constexpr int kDecodeGapMs = 90;
    static constexpr int kMinSleepMs = 20;
    static constexpr int kLoggedPasses = 30;
    static constexpr int kConfirmingPass = 10;
    // About a second of failed reads: the device is gone.
    static constexpr int kReadErrorRunLimit = 30;

    TQFFmpegCamera();
    ~TQFFmpegCamera() override;

    int cameraType() const override { return kTypeFFmpeg; }
    void setParams(int width, int height, int index) override;
    void startCamera(int lowRate) override;
    void switchCamera(int index) override;

    // Opens `device` with the FFmpeg input format `format` instead of the
    // camera list's V4L2 devices, from the next start on: e.g. "lavfi" with
    // "testsrc2=size=640x480:rate=30" on a machine without a camera.
    void setInput(const QString &format, const QString &device);
    // What the next start opens.
    QString inputFormat() const;
    QString deviceName() const;

    // The camera list's device at `index` (the default camera outside it).
    static QString getCameraNameByIndex(int index);

protected:
    void capture() override;
    int switchDelayMs() const override { return 500; }
    int restartLowRate() const override { return 0; }
    QString logPrefix() const override { return QStringLiteral("TQFFmpegCamera:"); }
    bool logsFullScreenClose() const override { return false; }

private:
    // The target's centre of a converted picture as a frame owning its own
    // buffer, mirrored when asked; null when it cannot be made.
    TQVideoFrame *cutPicture(const uint8_t *converted, int convertedLine, int scaledWidth, const Target &target);
    // Ends a run that cannot go on: reported unless capture was stopped.
    void endWithFailure();

    mutable std::mutex mInputMutex;
    QString mInputFormat = QStringLiteral("v4l2");
    QString mDeviceName;
    bool mFixedInput = false;
};
