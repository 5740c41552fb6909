#include "modules/live/videoprocess/camera/TQCameraPlayer.h"

#include <memory>

#include "modules/live/videoprocess/TQVideoFrame.h"
#include "modules/live/videoprocess/camera/TQVideoProcess.h"
#include "utils/CLog.h"

TQCameraPlayer::TQCameraPlayer(TQBinaryTransporterManager *binaryTransporter, bool imageMode)
    : mImageMode(imageMode)
    , m_pBinaryTransporter(binaryTransporter)
    , m_pVideoProcess(new TQVideoProcess())
{
}

TQCameraPlayer::~TQCameraPlayer()
{
    delete m_pVideoProcess;
}

void TQCameraPlayer::startPreview()
{
    CLog::printf("TQCameraPlayer::startPreview");
    m_pVideoProcess->startCamera(0);
    m_pVideoProcess->setListener(this);
    mPreviewing = true;
}

void TQCameraPlayer::stopPreview()
{
    CLog::printf("TQCameraPlayer::stopPreview");
    m_pVideoProcess->setListener(nullptr);
    m_pVideoProcess->stopCamera();
    mPreviewing = false;
}

void TQCameraPlayer::newBitmapComing(TQVideoFrame *frame)
{
    const std::unique_ptr<TQVideoFrame> owned(frame);
    const cv::Mat pixels = frame->picture.getMat(cv::ACCESS_READ);
    emit requestRenderFrame(QImage(pixels.data, pixels.cols, pixels.rows, int(pixels.step), QImage::Format_RGB888));
}

void TQCameraPlayer::setFullScreen(bool fullScreen)
{
    CLog::printf("TQCameraPlayer::setFullScreen %d", int(fullScreen));
    mFullScreen = fullScreen;
}
