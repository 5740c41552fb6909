#pragma once

#include "modules/live/videoprocess/camera/TQCameraReader.h"

#include <QString>

#include <opencv2/videoio.hpp>

// A camera opened through OpenCV's V4L2 capture by its device path (the
// camera list's device name, e.g. "/dev/video0").
class TQVideoCaptureReader : public TQCameraReader
{
public:
    explicit TQVideoCaptureReader(const QString &device);

    bool open(int width, int height, double framesPerSecond) override;
    QSize frameSize() const override;
    void read(cv::UMat &picture) override;
    void release() override;

private:
    const QString mDevice;
    cv::VideoCapture mCapture;
};
