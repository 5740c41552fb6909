/*
 * Takes the animation video of the page shown from its address to playback. initWithVideoUrl
 * stores the address and stop times, then passes a cached file straight to handleVideoFile or
 * starts a download that ends in fileDownloaded_slot; both paths finish with showPPTPlayer_signal,
 * which also starts the animation control. mVideoUrl guards the way: a result for another address
 * is dropped. In the other direction the player's reports set mPlayState and mPosition and go on
 * to the interface, and checkSendPptStatus repeats the stored position.
 */
#include "modules/live/pptplayer/TQPPTPlayerLayout.h"

#include "actions/TQActionHelpers.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "utils/widgets/CFileDownloadProgressDialog.h"
#include "utils/network/CFileDownloader.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

namespace {

const QString kPlayerLayoutTag = QStringLiteral("TQPPTPlayerLayout ");

} // namespace

TQPPTPlayerLayout::TQPPTPlayerLayout(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context,
                                     TQPPTPlayerInterface *pptInterface)
    : TQLiveClassAccess(methodService, context)
    , mPPTInterface(pptInterface)
    , mAnimation(new TQPPTAnimationControl(this))
{
    // The control takes the stop times from mStopPoints, so the signal's JSON copy is ignored
    // here.
    connect(this, &TQPPTPlayerLayout::showPPTPlayer_signal, mAnimation, [this](const QString &path, const QJsonArray &) {
        mAnimation->show(path, mStopPoints);
    });
    connect(this, &TQPPTPlayerLayout::endPPTPlayer_signal, mAnimation, &TQPPTAnimationControl::end);
}

TQPPTPlayerLayout::~TQPPTPlayerLayout()
{
    // The dialog is made with activity(), not as a child of this object, so one still downloading
    // has to go here. After it has deleted itself the QPointer is null and this does nothing.
    delete mDialog.data();
}

bool TQPPTPlayerLayout::isAnimationFile(const QString &fileType, const QString &fileUrl)
{
    QString type = fileType.trimmed().toLower();
    // Reading the URL's path first keeps a query out of the suffix: "a/b.png?v=2" gives "png".
    if (type.isEmpty())
        type = QFileInfo(QUrl(fileUrl).path()).suffix().toLower();
    // "PNG" arrives here as "png" and counts as a picture; "mp4" is in no image list and counts as
    // an animation. With neither type nor suffix the answer is true.
    return !QImageReader::supportedImageFormats().contains(type.toLatin1());
}

int TQPPTPlayerLayout::nowSeconds()
{
    return int(currentTimeMillis() / 1000);
}

void TQPPTPlayerLayout::initWithVideoUrl(const QString &videoUrl, const std::vector<int> &stopPoints)
{
    CLog::log(QStringLiteral("handle video url for qml %1").arg(videoUrl), QStringLiteral("TQPPTPlayerLayout::initWithVideoUrl "));
    mVideoUrl = videoUrl;
    mStopPoints = stopPoints;
    // The end signal goes out only if the player was shown, but the 0 x 0 size is reported on
    // every empty address. The empty mVideoUrl also stops the resending.
    if (videoUrl.isEmpty()) {
        mPlayState = 2;
        if (mShown) {
            mShown = false;
            emit endPPTPlayer_signal();
        }
        if (mPPTInterface)
            mPPTInterface->pptPlayerSizeChanged(0, 0);
        return;
    }
    mShown = true;
    mPlayId = nextSequenceNumber(true);
    if (!CFileDownloader::getDownloadedFile(videoUrl).isEmpty()) {
        handleVideoFile(videoUrl);
        return;
    }
    // The last page's animation goes while this one downloads.
    emit endPPTPlayer_signal();
    // A page turned during a download replaces it; what it fetched stays cached.
    delete mDialog.data();
    mDialog = new CFileDownloadProgressDialog(activity());
    connect(mDialog.data(), &CFileDownloadProgressDialog::filedownloader_downloaded_signal, this,
            [this, dialog = mDialog.data()](const QString &url) {
                // The dialog is still inside its own signal here, so it may only be deleted later.
                dialog->deleteLater();
                fileDownloaded_slot(url);
            });
    mDialog->downloadUrl(videoUrl, QStringLiteral("ppt动画下载中..."));
}

void TQPPTPlayerLayout::fileDownloaded_slot(QString fileUrl)
{
    // Success is read from the download cache, not from the signal: no file for the address means
    // failure, and the player stays ended.
    if (CFileDownloader::getDownloadedFile(fileUrl).isEmpty()) {
        CLog::error(QStringLiteral("url %1 downlaod failed").arg(fileUrl), kPlayerLayoutTag);
        return;
    }
    // A page with a cached video leaves an earlier download running, so a late result can belong
    // to a page already left.
    if (fileUrl != mVideoUrl)
        return;
    CLog::log(QStringLiteral("video url %1 downloaded").arg(fileUrl), kPlayerLayoutTag);
    handleVideoFile(fileUrl);
}

void TQPPTPlayerLayout::handleVideoFile(const QString &videoUrl)
{
    if (videoUrl != mVideoUrl)
        return;
    const QString path = CFileDownloader::getDownloadedFile(videoUrl);
    if (path.isEmpty())
        return;
    QJsonArray timeLine;
    for (int stop : mStopPoints)
        timeLine.append(stop);
    CLog::log(QStringLiteral("handle video url for qml %1 path %2").arg(videoUrl, path), kPlayerLayoutTag);
    emit showPPTPlayer_signal(path, timeLine);
}

void TQPPTPlayerLayout::checkSendPptStatus()
{
    if (mPlayState == 1 || mVideoUrl.isEmpty())
        return;
    const int now = nowSeconds();
    // After a send at second 100, a tick at 110 sends nothing and one at 111 does. mLastSendTime
    // starts at 0, so the first paused tick passes at once.
    if (now - mLastSendTime > kResendSeconds && mPPTInterface) {
        CLog::printf("checkSendPptStatus send it position=%d", mPosition);
        mPPTInterface->pptPlayerPaused(mPosition);
        mLastSendTime = now;
    }
}

void TQPPTPlayerLayout::setPPTPlayerTime(int msPosition, int nextStopTime)
{
    mPosition = msPosition;
    mNextStopTime = nextStopTime;
    CLog::log(QStringLiteral("set ppt status from qml %1,%2").arg(msPosition).arg(nextStopTime),
              QStringLiteral("TQPPTPlayerLayout::setPPTPlayerTime "));
    // State 1 also keeps checkSendPptStatus quiet until a pause or stop is reported.
    mPlayState = 1;
    if (mPPTInterface)
        mPPTInterface->pptPlayerTimeChanged(msPosition, nextStopTime);
}

void TQPPTPlayerLayout::pausedAt(int msPosition)
{
    mPosition = msPosition;
    mNextStopTime = msPosition;
    CLog::log(QStringLiteral("checkSendPptStatus ppt status from qml %1,%2").arg(msPosition).arg(msPosition),
              QStringLiteral("TQPPTPlayerLayout::pausedAt "));
    mPlayState = 2;
    if (mPPTInterface)
        mPPTInterface->pptPlayerPaused(msPosition);
    // The position has just gone out, so the resend interval counts from here.
    mLastSendTime = nowSeconds();
}

void TQPPTPlayerLayout::updatePlayerSize(int width, int height)
{
    mVideoWidth = width;
    mVideoHeight = height;
    CLog::log(QStringLiteral("ppt player size changed %1,%2").arg(width).arg(height), kPlayerLayoutTag);
    if (mPPTInterface)
        mPPTInterface->pptPlayerSizeChanged(width, height);
}

void TQPPTPlayerLayout::pptPlayerStateChanged(const QString &url, int playbackState, int position, int duration,
                                              int width, int height, bool visible)
{
    // Changes mPlayState alone and tells the interface nothing. Stopped and paused both become 2;
    // an unknown state leaves the value as it was.
    Q_UNUSED(url)
    Q_UNUSED(position)
    Q_UNUSED(duration)
    Q_UNUSED(width)
    Q_UNUSED(height)
    Q_UNUSED(visible)
    if (playbackState == 0 || playbackState == 2)
        mPlayState = 2;
    else if (playbackState == 1)
        mPlayState = 1;
}
