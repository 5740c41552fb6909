#pragma once

#include "modules/live/videoprocess/camera/TQCamera.h"

#include <functional>
#include <memory>

class TQCameraReader;

// The OpenCV back-end (type 2): reads the camera through OpenCV's V4L2
// capture at 640 x 480 and paces itself to 10 pictures a second (4 in
// low-rate courses). A camera that opens but delivers nothing is reported:
// ten empty reads in a row make the next read emit cameraOpenFail, once per
// such run, however long the capture has been going.
class TQOpenCvCamera : public TQCamera
{
    Q_OBJECT

public:
    // Makes the reader of a camera device; the default opens it through V4L2
    // (TQCaptureLibrary).
    using ReaderFactory = std::function<std::unique_ptr<TQCameraReader>(const QString &device)>;

    static constexpr int kIntervalMs = 100;
    static constexpr int kLowRateIntervalMs = 250;
    static constexpr int kMinSleepMs = 20;
    static constexpr int kEmptyRunLimit = 10;
    // Only the first reads of each start are logged.
    static constexpr int kLoggedReads = 30;
    static constexpr int kConfirmingRead = 10;

    explicit TQOpenCvCamera(ReaderFactory readerFactory = ReaderFactory());
    ~TQOpenCvCamera() override;

    int cameraType() const override { return kTypeOpenCv; }
    void startCamera(int lowRate) override;

protected:
    void capture() override;
    int switchDelayMs() const override { return 1500; }
    QString logPrefix() const override { return QStringLiteral("TQCamera:type=TQOpenCvCamera "); }

private:
    const ReaderFactory mReaderFactory;
};
