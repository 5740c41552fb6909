#include "modules/live/videoprocess/camera/TQOpenCvCamera.h"

#include "modules/live/videoprocess/TQVideoFrame.h"
#include "modules/live/videoprocess/camera/TQCameraReader.h"
#include "modules/live/videoprocess/camera/TQCaptureLibrary.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <QElapsedTimer>

#include <opencv2/imgproc.hpp>

TQOpenCvCamera::TQOpenCvCamera(ReaderFactory readerFactory)
    : mReaderFactory(std::move(readerFactory))
{
    CLog::log(QStringLiteral("constructor"), QStringLiteral("TQOpenCvCamera::TQOpenCvCamera "));
}

TQOpenCvCamera::~TQOpenCvCamera()
{
    // The loop uses this object's members: it must have ended before they go.
    stopAndWaitForThread();
}

void TQOpenCvCamera::startCamera(int lowRate)
{
    startCaptureThread(lowRate, logPrefix() + QStringLiteral("start camera"));
}

void TQOpenCvCamera::capture()
{
    const QString prefix = logPrefix();
    if (cameraType() != lastConfirmedCameraType())
        emit setCameraStatus_signal(kTypeOpenCv, 1);

    const QString device = runDevice();
    std::unique_ptr<TQCameraReader> reader =
        mReaderFactory ? mReaderFactory(device) : TQCaptureLibrary::openReader(device);
    reader->open(kFullScreenWidth, kFullScreenHeight, 10);
    const QSize opened = reader->frameSize();
    CLog::log(QStringLiteral("opencv camera width=%1 height=%2").arg(opened.width()).arg(opened.height()));

    const int interval = mLowRate ? kLowRateIntervalMs : kIntervalMs;
    int status = 2;
    int reads = 0;
    int emptyRun = 0;
    int emptyTotal = 0;
    bool failureReported = false;
    QElapsedTimer pass;
    while (keepCapturing()) {
        const Target target = TQCamera::target();
        const bool logged = reads + 1 < kLoggedReads;
        cv::UMat picture;
        // The pass is timed from the read itself, so that reads keep their
        // interval however long the steps before it were held up.
        pass.restart();
        const qint64 readAt = currentTimeMillis();
        reader->read(picture);
        ++reads;
        if (logged)
            CLog::log(prefix + QStringLiteral("read frame done width=%1,height=%2").arg(picture.cols).arg(picture.rows));

        // A camera that opens but delivers nothing, at the start or later.
        if (emptyRun >= kEmptyRunLimit && !failureReported) {
            failureReported = true;
            status = 1;
            CLog::log(prefix + QStringLiteral("no picture in %1 reads, camera failed").arg(emptyRun));
            emit cameraOpenFail();
        }

        if (picture.empty()) {
            ++emptyRun;
            ++emptyTotal;
            if (logged)
                CLog::log(prefix + QStringLiteral("capture is dropped dropped count = %1").arg(emptyTotal));
        } else {
            emptyRun = 0;
            failureReported = false;
            const bool mirror = isMirror();
            const ShapeGeometry geometry = shapePicture(picture, QSize(target.width, target.height), mirror);
            if (logged)
                logShaping(geometry, picture, mirror);
            if (!picture.empty()) {
                cv::UMat rgb;
                cv::cvtColor(picture, rgb, cv::COLOR_BGR2RGB);
                if (logged)
                    CLog::log(prefix + QStringLiteral("color map convert done width=%1 heigh=%2").arg(rgb.cols).arg(rgb.rows));
                // Stamped when read, as the FFmpeg back-end does: a conversion
                // held up by a busy machine must not shift the picture's time.
                auto *frame = new TQVideoFrame(nullptr, rgb, rgb.cols, rgb.rows, 1);
                frame->time = readAt;
                deliver(frame, target);
            }
            if (reads == kConfirmingRead)
                emit setCameraStatus_signal(kTypeOpenCv, 2);
        }

        // Empty reads are paced too: a vanished camera must not spin.
        const int sleep = qMax<qint64>(kMinSleepMs, interval - pass.elapsed());
        if (logged)
            CLog::log(prefix + QStringLiteral("sleep time=%1").arg(sleep));
        msleep(sleep);
    }
    reader->release();
    CLog::log(prefix + QStringLiteral("camera is released"));
    emit setCameraStatus_signal(kTypeOpenCv, status);
}
