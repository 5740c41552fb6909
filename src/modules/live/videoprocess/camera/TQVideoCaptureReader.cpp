/*
 * Wraps an OpenCV capture for one device path, which is opened on request, read picture by picture
 * and released.
 */
#include "modules/live/videoprocess/camera/TQVideoCaptureReader.h"

TQVideoCaptureReader::TQVideoCaptureReader(const QString &device)
    : mDevice(device)
{
}

bool TQVideoCaptureReader::open(int width, int height, double framesPerSecond)
{
    if (mDevice.isEmpty() || !mCapture.open(mDevice.toStdString(), cv::CAP_V4L2))
        return false;
    // Set after opening, as these are requests to the device; frameSize() asks the capture what it
    // really uses.
    mCapture.set(cv::CAP_PROP_FRAME_WIDTH, width);
    mCapture.set(cv::CAP_PROP_FRAME_HEIGHT, height);
    mCapture.set(cv::CAP_PROP_FPS, framesPerSecond);
    return true;
}

QSize TQVideoCaptureReader::frameSize() const
{
    return QSize(int(mCapture.get(cv::CAP_PROP_FRAME_WIDTH)), int(mCapture.get(cv::CAP_PROP_FRAME_HEIGHT)));
}

void TQVideoCaptureReader::read(cv::UMat &picture)
{
    // A failed read leaves the picture empty, so old content is not taken for a new frame.
    if (!mCapture.isOpened() || !mCapture.read(picture))
        picture.release();
}

void TQVideoCaptureReader::release()
{
    mCapture.release();
}

// The capture library's one entry (TQCaptureLibrary loads it).
extern "C" Q_DECL_EXPORT TQCameraReader *veltroVideoCaptureReader(const QString &device)
{
    // The caller owns the reader.
    return new TQVideoCaptureReader(device);
}
