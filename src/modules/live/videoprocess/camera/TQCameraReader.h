#pragma once

#include <QSize>

#include <opencv2/core.hpp>

// Where the OpenCV back-end's pictures come from: a V4L2 camera in the
// program, any picture source in tests. Used by the capture thread only.
class TQCameraReader
{
public:
    virtual ~TQCameraReader() = default;

    // Asks for a picture size and rate; false when the source cannot be
    // opened, after which every read gives an empty picture.
    virtual bool open(int width, int height, double framesPerSecond) = 0;
    // The size the source delivers; empty when unknown.
    virtual QSize frameSize() const = 0;
    // The next picture as 3-channel BGR, or an empty picture when none came.
    virtual void read(cv::UMat &picture) = 0;
    virtual void release() = 0;
};
