/*
 * Opens a video card and plays its clips as one time line. The index file is fetched if it is not
 * cached, parsed on a worker thread, and its clips are downloaded behind a progress dialog; then
 * the card is shown and its first clip requested. From there the class drives the player by
 * signals alone and learns the outcome from the player's reports, chiefly playerStateChanged,
 * which moves on to the next clip. Two states are kept apart: mPlayState is the card's (0
 * dismissed, 1 playing, 2 paused), mPlayerState is what the player last reported.
 */
#include "modules/live/videocard/TQVideoCardPlayerLayout.h"

#include "actions/TQActionHelpers.h"
#include "base/dialog/CDialogManager.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/communications/binary/TQBinaryDownloadManager.h"
#include "utils/widgets/CFileDownloadProgressDialog.h"
#include "utils/network/CFileDownloader.h"
#include "utils/log/CLog.h"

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

// The clip dialog is created with the activity, not with this object, so it is deleted here
// explicitly.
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
    // The new number waits in mPlayId and reaches mStatusPlayId only when the player reports that
    // it plays the new card.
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
    // Set before the download starts, because fileDownloaded_slot acts only on the address that is
    // current when a download reports back.
    mIndexUrl = indexUrl;
    mTimeLine.clear();
    if (mVideoCardInterface)
        mVideoCardInterface->onVideoCardShow();
    if (!CFileDownloader::getDownloadedFile(indexUrl).isEmpty()) {
        handleCsvFile(indexUrl);
    } else if (!mDownloadManager->downloadUrl(indexUrl)) {
        // An address no download takes never reports back.
        cardFailed(QStringLiteral("url %1 downlaod failed").arg(indexUrl));
    }
}

void TQVideoCardPlayerLayout::cardFailed(const QString &reason)
{
    CLog::error(reason, kCardPlayerTag);
    // The card area was shown for the card being opened; with no card in
    // the player it goes again, and the board stops grabbing frames for it.
    if (!mCardInPlayer && !mAwaitingPlay && mVideoCardInterface)
        mVideoCardInterface->onVideoCardDismiss();
}

void TQVideoCardPlayerLayout::fileDownloaded_slot(QString fileUrl)
{
    // Success is judged by whether the file is in the cache now. A report for an address other
    // than the current one is at most logged.
    if (CFileDownloader::getDownloadedFile(fileUrl).isEmpty()) {
        if (fileUrl == mIndexUrl)
            cardFailed(QStringLiteral("url %1 downlaod failed").arg(fileUrl));
        else
            CLog::error(QStringLiteral("url %1 downlaod failed").arg(fileUrl), kCardPlayerTag);
        return;
    }
    if (fileUrl != mIndexUrl)
        return;
    CLog::log(QStringLiteral("index url %1 downloaded").arg(fileUrl), kCardPlayerTag);
    handleCsvFile(fileUrl);
}

// The result points into mCards, so look the card up again by its address after a card may have
// been added rather than keeping the pointer.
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
    // Connected before setFuture, so that a read which finishes at once is not missed. With this
    // object as context, the handler does not run after its destruction.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, indexUrl] {
        // Without a result an empty card stands in; its address does not match, so it is handled
        // like an unreadable file.
        const TQVideoCardItem card = watcher->future().resultCount() > 0 ? watcher->result() : TQVideoCardItem();
        watcher->deleteLater();
        // Only a card that can play is kept: an unreadable index file or
        // one without clips is read again when the material is opened again.
        if (!cardOf(indexUrl) && card.indexUrl == indexUrl && !card.fragments.isEmpty())
            mCards.push_back(card);
        if (!cardOf(indexUrl)) {
            if (indexUrl == mIndexUrl)
                cardFailed(QStringLiteral("get file in index url size error %1").arg(card.fragments.size()));
            return;
        }
        downloadVideosInCsv(indexUrl);
    });
    QFutureInterface<TQVideoCardItem> read;
    read.reportStarted();
    watcher->setFuture(read.future());
    // The worker holds only the shared result state and a copy of the address, never this object,
    // so it may finish after the layout is gone. The result is reported before the finish, so the
    // handler finds it.
    QThreadPool::globalInstance()->start([read, indexUrl]() mutable {
        read.reportResult(TQVideoCardItem(indexUrl));
        read.reportFinished();
    });
}

void TQVideoCardPlayerLayout::downloadVideosInCsv(const QString &indexUrl)
{
    const TQVideoCardItem *card = cardOf(indexUrl);
    if (!card || card->fragments.isEmpty()) {
        cardFailed(QStringLiteral("get file in index url size error %1").arg(0));
        return;
    }
    // A card opened again skips the dialog and goes straight on to playing.
    if (card->clipsDownloaded) {
        videoFileInCsvDownloadedForTeacher_slot(indexUrl);
        return;
    }
    QStringList urls;
    for (const TQVideoFragment &clip : card->fragments)
        urls.append(clip.url);
    // A card opened while another one's clips download replaces that download.
    delete mClipDialog.data();
    mClipDialog = new CFileDownloadProgressDialog(activity());
    connect(mClipDialog.data(), &CFileDownloadProgressDialog::filedownloader_downloaded_signal, this,
            [this, dialog = mClipDialog.data()](const QString &key) {
                // The dialog is still emitting this signal, so it may only be deleted later, from
                // the event loop.
                dialog->deleteLater();
                videoFileInCsvDownloadedForTeacher_slot(key);
            });
    mClipDialog->downloadUrls(urls, indexUrl, QStringLiteral("下载中..."));
}

// Runs twice for a card with a waiting time. The first pass tells the class, gets say 3 seconds,
// pauses and starts the timer; the third tick calls it again, and as studentsNotified is now set,
// no new wait is asked for and the card plays.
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
    // The students hear of the card once the player plays it; until then
    // no status is due (the card it replaces stops now).
    mLoadingIndexUrl = csvFileUrl;
    mLoadingPlayId = mPlayId;
    mAwaitingPlay = true;
    mCardInPlayer = false;
    // A copy, so that startTimeLine still has the clips if a receiver of the signal changes
    // mCards.
    const TQVideoCardItem shown = *card;
    emit showVideoPlayer_signal(shown.toJson(), kTopIndex);
    startTimeLine(shown);
}

void TQVideoCardPlayerLayout::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != mWaitTimer->timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // One tick a second: a wait of 3 goes to 2, 1 and 0, and the card plays on the third tick.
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

// Ignored once the card is dismissed, so a late report from the player does not bring its status
// back; updatePlayProgress keeps the same rule.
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
        // Reckoned in 64 bits, as the sum and the absolute value may leave the int range. A start
        // of 100 with a size of -30 becomes 70 with a length of 30.
        const qint64 s = size <= 0 ? qint64(start) + size : start;
        *from = int(qBound<qint64>(INT_MIN, s, INT_MAX));
        *length = int(qMin<qint64>(qAbs(qint64(size)), INT_MAX));
    };
    int left = 0, top = 0, w = 0, h = 0;
    span(x, width, &left, &w);
    span(y, height, &top, &h);
    mPlayerRect = QRect(left, top, w, h);
}

// Ends the card's status but leaves the player alone; closeCard also stops the player.
void TQVideoCardPlayerLayout::dismiss()
{
    mPlayState = 0;
    mCardInPlayer = false;
    mAwaitingPlay = false;
    mStatusSendsOwed = kSendsAfterDismiss;
    CLog::log(QStringLiteral("video play dismiss"), kCardPlayerTag);
    if (mVideoCardInterface)
        mVideoCardInterface->onVideoCardDismiss();
}

// The card's time line ------------------------------------------------------

const TQVideoFragment *TQVideoCardPlayerLayout::currentClip() const
{
    return mFragmentIndex >= 0 && mFragmentIndex < mClips.size() ? &mClips.at(mFragmentIndex) : nullptr;
}

// Player time is counted from the start of the clip, card time from the start of the card: 5000 ms
// into a clip that starts at 60000 is 65000, or 62000 if the card ends there. Without a known
// length only the int range bounds it.
int TQVideoCardPlayerLayout::cardPosition() const
{
    const TQVideoFragment *clip = currentClip();
    const qint64 position = qint64(clip ? clip->start : 0) + mPlayerPosition;
    const qint64 bound = mRealDuration > 0 ? mRealDuration : INT_MAX;
    return int(qBound<qint64>(INT_MIN, qMin(position, bound), INT_MAX));
}

// The card position depends on the start of the current clip, so both signals are due. An
// unchanged index emits nothing.
void TQVideoCardPlayerLayout::setFragmentIndex(int index)
{
    if (mFragmentIndex == index)
        return;
    mFragmentIndex = index;
    emit timeLineChanged();
    emit cardPositionChanged();
}

void TQVideoCardPlayerLayout::setRealDuration(int duration)
{
    if (mRealDuration == duration)
        return;
    mRealDuration = duration;
    emit timeLineChanged();
    emit cardPositionChanged();
}

void TQVideoCardPlayerLayout::setPlayerPosition(int position)
{
    if (mPlayerPosition == position)
        return;
    mPlayerPosition = position;
    emit cardPositionChanged();
}

void TQVideoCardPlayerLayout::stopPlayerQuietly()
{
    // Cleared before the stop is requested; otherwise playerStateChanged would take the stop for
    // the end of a clip and start the next one.
    mWhatToDoAfterStop = 0;
    if (mPlayerState != 0)
        emit stopRequested();
}

void TQVideoCardPlayerLayout::startTimeLine(const TQVideoCardItem &card)
{
    stopPlayerQuietly();
    emit sourceRequested(QString());
    mClips.clear();
    for (const TQVideoFragment &fragment : card.fragments) {
        TQVideoFragment clip = fragment;
        // The player gets the address as toJson writes it, the same form that
        // showVideoPlayer_signal carries.
        clip.url = fragment.toJson().value(QStringLiteral("url")).toString();
        mClips.append(clip);
    }
    // A jump still pending from the previous card must not be carried out on this one.
    mNextFragmentIndex = -1;
    mPositionAfterPlay = -1;
    setPlayerPosition(0);
    // The end of the last clip in the list is taken as the length of the whole card.
    setRealDuration(mClips.isEmpty() ? 0 : mClips.constLast().end);
    if (mClips.isEmpty())
        return;
    setFragmentIndex(0);
    emit sourceRequested(mClips.constFirst().url);
    emit knobRequested(0);
    emit playRequested();
}

// The index must be valid in mClips; playerStateChanged checks it before calling.
void TQVideoCardPlayerLayout::playClip(int index)
{
    setFragmentIndex(index);
    setPlayerPosition(0);
    emit sourceRequested(mClips.at(index).url);
    emit playRequested();
}

void TQVideoCardPlayerLayout::playerPositionChanged(int position, int duration)
{
    mPlayerDuration = duration;
    setPlayerPosition(position);
    // Only a playing player moves the progress and the knob. A report while paused would otherwise
    // set the card back to playing, or pull the knob away while it is dragged.
    if (mPlayerState != 1 || mRealDuration <= 0)
        return;
    const int onCard = cardPosition();
    updatePlayProgress(onCard);
    emit knobRequested(onCard);
    // A clip ends at its end time even when its file goes on.
    const TQVideoFragment *clip = currentClip();
    // Allows 10 ms of overrun: a clip from 60000 to 90000 is stopped once the player is past
    // 30010. The stop it then reports starts the next clip.
    if (clip && qint64(position) > qint64(clip->end) - clip->start + 10)
        emit stopRequested();
}

// A playbackState of 1 is playing and 2 is paused; any other value is handled as stopped. A stop
// has several causes, which mWhatToDoAfterStop and mNextFragmentIndex tell apart.
void TQVideoCardPlayerLayout::playerStateChanged(int playbackState, int position, int duration)
{
    mPlayerState = playbackState;
    mPlayerDuration = duration;
    setPlayerPosition(position);
    if (playbackState == 1) {
        if (mAwaitingPlay) {
            // The new card plays: from now on the students hear of it.
            mAwaitingPlay = false;
            mCardInPlayer = true;
            mStatusIndexUrl = mLoadingIndexUrl;
            mStatusPlayId = mLoadingPlayId;
            mCurrentPositionMs = 0;
            // A card dismissed while it was loading stays dismissed.
            if (mPlayState != 0)
                mPlayState = 1;
        }
        if (mRealDuration == 0)
            setRealDuration(duration);
        // From now on a stop means the end of a clip, unless stopPlayerQuietly clears this first.
        mWhatToDoAfterStop = 1;
        // A position left by seekCard is applied only now that the player has taken up the clip,
        // and only once.
        if (mPositionAfterPlay >= 0) {
            emit seekRequested(mPositionAfterPlay);
            mPositionAfterPlay = -1;
        }
        return;
    }
    if (playbackState == 2) {
        pause(cardPosition());
        if (mPositionAfterPlay >= 0) {
            emit seekRequested(mPositionAfterPlay);
            mPositionAfterPlay = -1;
        }
        return;
    }
    // After a quiet stop, or with no clips, nothing follows.
    if (mWhatToDoAfterStop != 1 || mClips.isEmpty())
        return;
    int next = mFragmentIndex + 1;
    // A clip chosen by seekCard goes before the next in order, once: a jump from clip 0 to clip 2
    // plays 2, not 1.
    if (mNextFragmentIndex >= 0) {
        next = mNextFragmentIndex;
        mNextFragmentIndex = -1;
    }
    if (next >= mClips.size()) {
        // The end of the card: back to its start, standing.
        setFragmentIndex(0);
        setPlayerPosition(0);
        // The source is loaded without a request to play, so the first clip waits for togglePlay
        // or a seek.
        emit sourceRequested(mClips.constFirst().url);
        emit knobRequested(0);
        stopPlay();
        return;
    }
    playClip(next);
}

void TQVideoCardPlayerLayout::playerSeekFinished(int position, int duration)
{
    mPlayerDuration = duration;
    // A seek past the end of the file returns to the start of the clip. A duration of 0 leaves
    // nothing to compare with.
    if (duration > 0 && position > duration)
        emit seekRequested(0);
}

void TQVideoCardPlayerLayout::togglePlay()
{
    if (mPlayerState != 1) {
        emit playRequested();
        startPlay();
    } else {
        emit pauseRequested();
        pause(cardPosition());
    }
}

void TQVideoCardPlayerLayout::seekCard(int position)
{
    for (int i = 0; i < mClips.size(); ++i) {
        const TQVideoFragment &clip = mClips.at(i);
        // The end belongs to a clip, the start does not. With clips 0 to 10000 and 10000 to 20000,
        // position 10000 is the end of the first and 10001 is 1 ms into the second. A position in
        // no clip changes nothing.
        if (!(clip.start < position && position <= clip.end))
            continue;
        const int inClip = int(qint64(position) - clip.start);
        if (i != mFragmentIndex) {
            // Changing clips takes three steps: the stop requested here, playerStateChanged
            // starting the chosen clip when the stop is reported, and the seek once that clip
            // plays.
            mWhatToDoAfterStop = 1;
            mNextFragmentIndex = i;
            mPositionAfterPlay = inClip;
            emit stopRequested();
        } else if (mPlayerState == 1) {
            emit seekRequested(inClip);
        } else {
            // A player that is not playing is started first; the seek follows when it reports that
            // it plays.
            mPositionAfterPlay = inClip;
            emit playRequested();
        }
        return;
    }
}

// Pausing stops the knob requests of playerPositionChanged during a drag. When the knob is
// released within a clip, seekCard starts playback again.
void TQVideoCardPlayerLayout::knobPressed()
{
    if (mPlayerState == 1)
        emit pauseRequested();
}

void TQVideoCardPlayerLayout::knobReleased(int position)
{
    // Without a known duration the player has no file to seek in.
    if (mPlayerDuration > 0)
        seekCard(position);
}

void TQVideoCardPlayerLayout::closeCard()
{
    stopPlay();
    // Dismissed before the player is stopped, so that reports caused by the stop find mPlayState
    // at 0 and leave the status alone.
    dismiss();
    stopPlayerQuietly();
}
