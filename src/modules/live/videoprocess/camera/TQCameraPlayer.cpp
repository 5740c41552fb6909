#include "modules/live/videoprocess/camera/TQCameraPlayer.h"

#include "utils/CLog.h"

TQCameraPlayer::TQCameraPlayer(TQBinaryTransporterManager *binaryTransporter, bool imageMode)
    : mImageMode(imageMode)
    , m_pBinaryTransporter(binaryTransporter)
{
}

void TQCameraPlayer::startPreview()
{
    CLog::printf("TQCameraPlayer::startPreview");
    mPreviewing = true;
}

void TQCameraPlayer::stopPreview()
{
    CLog::printf("TQCameraPlayer::stopPreview");
    mPreviewing = false;
}

void TQCameraPlayer::setFullScreen(bool fullScreen)
{
    CLog::printf("TQCameraPlayer::setFullScreen %d", int(fullScreen));
    mFullScreen = fullScreen;
}
