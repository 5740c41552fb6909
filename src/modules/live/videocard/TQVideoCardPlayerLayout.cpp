#include "modules/live/videocard/TQVideoCardPlayerLayout.h"

#include "actions/TQActionHelpers.h"
#include "base/dialog/CDialogManager.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/communications/binary/TQBinaryDownloadManager.h"
#include "utils/CFileDownloadProgressDialog.h"
#include "utils/CFileDownloader.h"
#include "utils/CLog.h"

#include <QFutureInterface>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimerEvent>

#include <climits>

namespace {

const QString kCardPlayerTag = QStringLiteral("TQVideoCardPlayerLayout ");

// A position from QML, in the 32 bits the status carries.
int clampMs(long ms)
{
    return int(qBound<long>(INT_MIN, ms, INT_MAX));
}

} // namespace

TQVideoCardPlayerLayout::TQVideoCardPlayerLayout(TQBroadCastMethodService *methodService,
                                                 TQLiveBroadCastContext *context,
                                                 TQVideoCardPlayerInterface *videoCardInterface)
    : TQLiveClassAccess(methodService, context)
    , mVideoCardInterface(videoCardInterface)
    , mWaitTimer(std::make_unique<QBasicTimer>())
    , mDownloadManager(std::make_unique<TQBinaryDownloadManager>())
{
    connect(mDownloadManager.get(), &TQBinaryDownloadManager::bdManager_handleBinaryDownloaded_signal, this,
            &TQVideoCardPlayerLayout::fileDownloaded_slot);
}

TQVideoCardPlayerLayout::~TQVideoCardPlayerLayout()
{
    mWaitTimer->stop();
    delete mClipDialog.data();
}

void TQVideoCardPlayerLayout::initWithMaterialDetail(MaterialDetailBean *material)
{
    CLog::log(QStringLiteral("handle material detail"), QStringLiteral("TQVideoCardPlayerLayout::initWithMaterialDetail "));
    if (!material)
        return;
    // A video whose files are not there (yet) cannot play: she is told so.
    if (material->mFileItems.empty()) {
        CDialogManager::toast(activity(), QStringLiteral("该视频暂不可播放"), 3000);
        return;
    }
    mPlayId = nextSequenceNumber(true);
    const QString indexUrl = QString::fromStdString(material->mFileItems.front().attribute.indexUrl);
    if (indexUrl.isEmpty()) {
        CDialogManager::toast(activity(), QStringLiteral("无索引文件，PC端暂不支持播放，请尝试其他最近上传的视频文件"), 3000);
        return;
    }
    openIndexUrl(indexUrl);
    CLog::log(QStringLiteral("get index url %1").arg(indexUrl), QStringLiteral("TQVideoCardPlayerLayout::initWithMaterialDetail "));
}

void TQVideoCardPlayerLayout::openIndexUrl(const QString &indexUrl)
{
    mIndexUrl = indexUrl;
    mTimeLine.clear();
    if (!CFileDownloader::getDownloadedFile(indexUrl).isEmpty())
        handleCsvFile(indexUrl);
    else
        mDownloadManager->downloadUrl(indexUrl);
    if (mVideoCardInterface)
        mVideoCardInterface->onVideoCardShow();
}

void TQVideoCardPlayerLayout::fileDownloaded_slot(QString fileUrl)
{
    if (CFileDownloader::getDownloadedFile(fileUrl).isEmpty()) {
        CLog::error(QStringLiteral("url %1 downlaod failed").arg(fileUrl), kCardPlayerTag);
        return;
    }
    if (fileUrl != mIndexUrl)
        return;
    CLog::log(QStringLiteral("index url %1 downloaded").arg(fileUrl), kCardPlayerTag);
    handleCsvFile(fileUrl);
}

TQVideoCardItem *TQVideoCardPlayerLayout::cardOf(const QString &indexUrl)
{
    for (TQVideoCardItem &card : mCards) {
        if (card.indexUrl == indexUrl)
            return &card;
    }
    return nullptr;
}

void TQVideoCardPlayerLayout::handleCsvFile(const QString &indexUrl)
{
    CLog::log(QStringLiteral("handle csv file %1").arg(indexUrl), kCardPlayerTag);
    if (cardOf(indexUrl)) {
        CLog::log(QStringLiteral("already exists csv file %1").arg(indexUrl), kCardPlayerTag);
        downloadVideosInCsv(indexUrl);
        return;
    }
    // The index file comes from the service and may be of any length: it is
    // read, written to the log and parsed on a worker thread.
    auto *watcher = new QFutureWatcher<TQVideoCardItem>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, indexUrl] {
        const TQVideoCardItem card = watcher->future().resultCount() > 0 ? watcher->result() : TQVideoCardItem();
        watcher->deleteLater();
        if (!cardOf(indexUrl))
            mCards.push_back(card);
        downloadVideosInCsv(indexUrl);
    });
    QFutureInterface<TQVideoCardItem> read;
    read.reportStarted();
    watcher->setFuture(read.future());
    QThreadPool::globalInstance()->start([read, indexUrl]() mutable {
        read.reportResult(TQVideoCardItem(indexUrl));
        read.reportFinished();
    });
}

void TQVideoCardPlayerLayout::downloadVideosInCsv(const QString &indexUrl)
{
    const TQVideoCardItem *card = cardOf(indexUrl);
    if (!card) {
        // The index file was there but unreadable: the card has no address.
        CLog::error(QStringLiteral("get file in index url size error %1").arg(0), kCardPlayerTag);
        return;
    }
    if (card->clipsDownloaded) {
        videoFileInCsvDownloadedForTeacher_slot(indexUrl);
        return;
    }
    QStringList urls;
    for (const TQVideoFragment &clip : card->fragments)
        urls.append(clip.url);
    if (urls.isEmpty()) {
        CLog::error(QStringLiteral("get file in index url size error %1").arg(urls.size()), kCardPlayerTag);
        return;
    }
    // A card opened while another one's clips download replaces that download.
    delete mClipDialog.data();
    mClipDialog = new CFileDownloadProgressDialog(activity());
    connect(mClipDialog.data(), &CFileDownloadProgressDialog::filedownloader_downloaded_signal, this,
            [this, dialog = mClipDialog.data()](const QString &key) {
                dialog->deleteLater();
                videoFileInCsvDownloadedForTeacher_slot(key);
            });
    mClipDialog->downloadUrls(urls, indexUrl, QStringLiteral("下载中..."));
}

void TQVideoCardPlayerLayout::videoFileInCsvDownloadedForTeacher_slot(QString csvFileUrl)
{
    TQVideoCardItem *card = cardOf(csvFileUrl);
    if (!card)
        return;
    mIndexUrl = csvFileUrl;
    CLog::log(QStringLiteral("murl change=>%1").arg(csvFileUrl), kCardPlayerTag);
    card->clipsDownloaded = true;
    mWaitSeconds = 0;
    if (mVideoCardInterface && !card->studentsNotified) {
        mWaitSeconds = mVideoCardInterface->onVideosInCsvFileDownloaded(card);
        card->studentsNotified = true;
    }
    if (mWaitSeconds > 0) {
        emit pausePlay_signal();
        mPlayState = 2;
        mWaitTimer->start(1000, Qt::PreciseTimer, this);
        return;
    }
    mPlayState = 1;
    emit showVideoPlayer_signal(card->toJson(), kTopIndex);
}

void TQVideoCardPlayerLayout::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != mWaitTimer->timerId()) {
        QObject::timerEvent(event);
        return;
    }
    mWaitSeconds -= 1;
    if (mWaitSeconds > 0)
        return;
    mWaitTimer->stop();
    videoFileInCsvDownloadedForTeacher_slot(mIndexUrl);
}

void TQVideoCardPlayerLayout::startPlay()
{
    mPlayState = 1;
}

void TQVideoCardPlayerLayout::pause(long msPosition)
{
    if (mPlayState == 0)
        return;
    mPlayState = 2;
    mCurrentPositionMs = clampMs(msPosition);
}

void TQVideoCardPlayerLayout::stopPlay()
{
    if (mPlayState != 0)
        mPlayState = 2;
}

void TQVideoCardPlayerLayout::updatePlayProgress(long msPosition)
{
    if (mPlayState == 0)
        return;
    mPlayState = 1;
    mCurrentPositionMs = clampMs(msPosition);
}

void TQVideoCardPlayerLayout::positionOrSizeChanged(int x, int y, int width, int height)
{
    // A rectangle dragged over its own corner arrives with a negative size.
    auto span = [](int start, int size, int *from, int *length) {
        const qint64 s = size <= 0 ? qint64(start) + size : start;
        *from = int(qBound<qint64>(INT_MIN, s, INT_MAX));
        *length = int(qMin<qint64>(qAbs(qint64(size)), INT_MAX));
    };
    int left = 0, top = 0, w = 0, h = 0;
    span(x, width, &left, &w);
    span(y, height, &top, &h);
    mPlayerRect = QRect(left, top, w, h);
}

void TQVideoCardPlayerLayout::dismiss()
{
    mPlayState = 0;
    mStatusSendsOwed = kSendsAfterDismiss;
    CLog::log(QStringLiteral("video play dismiss"), kCardPlayerTag);
    if (mVideoCardInterface)
        mVideoCardInterface->onVideoCardDismiss();
}
