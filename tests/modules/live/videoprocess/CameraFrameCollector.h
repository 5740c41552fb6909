#pragma once

#include "modules/live/videoprocess/TQVideoFrame.h"
#include "modules/live/videoprocess/camera/TQCamera.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>

// Takes the frames and status steps a camera back-end sends, on the GUI
// thread (queued from a capture thread, as the video process takes them),
// keeps what the tests look at and deletes each frame.
class CameraFrameCollector : public QObject
{
public:
    struct Frame
    {
        QSize size;
        bool fullScreen = false;
        qint64 time = 0;
        bool continuous = false;
        bool ownsBuffer = false;
        QImage image; // RGB888 copy
    };

    explicit CameraFrameCollector(TQCamera *camera)
    {
        connect(camera, &TQCamera::frameRetrived, this, &CameraFrameCollector::take);
        connect(camera, &TQCamera::setCameraStatus_signal, this,
                [this](int type, int step) { steps << qMakePair(type, step); });
        connect(camera, &TQCamera::cameraOpenFail, this, [this] { ++failures; });
    }
    // Frames still queued for this collector would be dropped with it.
    ~CameraFrameCollector() override { QCoreApplication::sendPostedEvents(this, QEvent::MetaCall); }

    QList<Frame> frames;
    QList<QPair<int, int>> steps;
    int failures = 0;

private:
    void take(TQVideoFrame *frame)
    {
        frame->takeOver();
        Frame kept;
        kept.size = QSize(frame->width, frame->height);
        kept.fullScreen = frame->fullScreen;
        kept.time = frame->time;
        kept.ownsBuffer = frame->data != nullptr;
        {
            const cv::Mat pixels = frame->picture.getMat(cv::ACCESS_READ);
            kept.continuous = pixels.isContinuous() && pixels.type() == CV_8UC3 && pixels.cols == frame->width
                              && pixels.rows == frame->height;
            kept.image = QImage(pixels.data, pixels.cols, pixels.rows, int(pixels.step), QImage::Format_RGB888).copy();
        }
        delete frame;
        frames << kept;
    }
};
