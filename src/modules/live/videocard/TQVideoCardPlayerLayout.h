#pragma once

#include <QBasicTimer>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include "modules/live/broadcast/TQLiveClassAccess.h"
#include "modules/live/videocard/TQVideoCardItem.h"
#include "modules/live/videocard/TQVideoCardPlayerInterface.h"

#include <memory>
#include <vector>

class CFileDownloadProgressDialog;
class MaterialDetailBean;
class TQBinaryDownloadManager;

// The video-card player of the class page ("videoCardPlayerLayout"): fetches
// a video material's index file and clips, has the class announce them to
// the students, waits for their downloads and hands the card to the QML
// player ("TeacherVideoPlayer"). It also runs the card's time line: the QML
// player reports what its media player does (positions, playback states,
// finished seeks) and the teacher's clicks, and carries out what this asks
// for (play, pause, stop, seek, a new source, the knob's place), so that the
// card's clips play one after the other as one video. What it keeps of the
// card in the player is what the status the class sends once a second
// tells the students. No parent; the window deletes it. GUI thread.
class TQVideoCardPlayerLayout : public QObject, public TQLiveClassAccess
{
    Q_OBJECT
    // The card's length in ms: the end of its last clip.
    Q_PROPERTY(int realDuration READ realDuration NOTIFY timeLineChanged)
    // The clip in the player.
    Q_PROPERTY(int fragmentIndex READ fragmentIndex NOTIFY timeLineChanged)
    // Where the player stands on the card's time line (ms).
    Q_PROPERTY(int cardPosition READ cardPosition NOTIFY cardPositionChanged)

public:
    // The board layer the player sits on.
    static constexpr int kTopIndex = 3;
    // Statuses still sent after the card was closed.
    static constexpr int kSendsAfterDismiss = 3;

    TQVideoCardPlayerLayout(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context,
                            TQVideoCardPlayerInterface *videoCardInterface);
    ~TQVideoCardPlayerLayout() override;

    TQVideoCardPlayerInterface *videoCardInterface() const { return mVideoCardInterface; }

    // Opens the card of a video material; a material without files is ignored.
    void initWithMaterialDetail(MaterialDetailBean *material);
    // 0 nothing opened or closed, 1 playing, 2 paused, stopped or waiting.
    int getPlayState() const { return mPlayState; }
    // Where the player sits on the board, as QML last reported it.
    QRect getPlayerRect() const { return mPlayerRect; }
    // The card being opened or played.
    QString currentIndexUrl() const { return mIndexUrl; }
    // The sequence number given to the material opened last.
    int playId() const { return mPlayId; }
    int topIndex() const { return kTopIndex; }

    // What the status to the students says: the card the player really
    // plays. A card still loading, waiting for the students or failed is
    // not named; while one loads into the player the play state is 0 (no
    // status is due), as it is once the card was closed.
    int statusPlayState() const { return mCardInPlayer ? mPlayState : 0; }
    QString statusIndexUrl() const { return mStatusIndexUrl; }
    int statusPlayId() const { return mStatusPlayId; }
    // Milliseconds on the card's time line.
    int currentPositionMs() const { return mCurrentPositionMs; }
    QString clipTitle() const { return QString(); }
    // Seconds still to wait for the students' downloads.
    int waitSeconds() const { return mWaitSeconds; }
    // The cards opened in this class, in opening order.
    const std::vector<TQVideoCardItem> &cards() const { return mCards; }

    // Status sends still owed to the students after the card was closed;
    // the class's status tick sends them one a tick.
    int mStatusSendsOwed = 0;

    Q_INVOKABLE void startPlay();
    Q_INVOKABLE void pause(long msPosition);
    Q_INVOKABLE void stopPlay();
    Q_INVOKABLE void updatePlayProgress(long msPosition);
    Q_INVOKABLE void setResolution() {}
    Q_INVOKABLE void positionOrSizeChanged(int x, int y, int width, int height);
    Q_INVOKABLE void dismiss();

    // The card's time line.
    int realDuration() const { return mRealDuration; }
    int fragmentIndex() const { return mFragmentIndex; }
    int cardPosition() const;

    // Reports of the QML media player: playback states 0 stopped, 1
    // playing, 2 paused; `duration` is the clip's, 0 while unknown.
    Q_INVOKABLE void playerPositionChanged(int position, int duration);
    Q_INVOKABLE void playerStateChanged(int playbackState, int position, int duration);
    Q_INVOKABLE void playerSeekFinished(int position, int duration);

    // The teacher's controls.
    Q_INVOKABLE void togglePlay();
    // Goes to `position` (ms) on the card's time line: a click on the time
    // line, or the knob let go.
    Q_INVOKABLE void seekCard(int position);
    Q_INVOKABLE void knobPressed();
    Q_INVOKABLE void knobReleased(int position);
    // The close button: the card stops and goes.
    Q_INVOKABLE void closeCard();
    // Stops the player without going on to another clip (the class closes).
    Q_INVOKABLE void stopPlayerQuietly();

signals:
    void showVideoPlayer_signal(QJsonObject videoCardItem, int layerIndex);
    void pausePlay_signal();

    // What the QML player is asked to do.
    void playRequested();
    void pauseRequested();
    void stopRequested();
    void seekRequested(int position);
    void sourceRequested(QString source);
    // The progress knob goes to `position` on the card's time line.
    void knobRequested(int position);
    void timeLineChanged();
    void cardPositionChanged();

public slots:
    // The player's own download manager fetched an index file.
    void fileDownloaded_slot(QString fileUrl);
    // Every clip of the card with this index address is cached.
    void videoFileInCsvDownloadedForTeacher_slot(QString csvFileUrl);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void openIndexUrl(const QString &indexUrl);
    void handleCsvFile(const QString &indexUrl);
    void downloadVideosInCsv(const QString &indexUrl);
    TQVideoCardItem *cardOf(const QString &indexUrl);
    // The card of the current index file cannot play.
    void cardFailed(const QString &reason);
    // Puts a card into the player and starts its first clip.
    void startTimeLine(const TQVideoCardItem &card);
    void playClip(int index);
    const TQVideoFragment *currentClip() const;
    void setFragmentIndex(int index);
    void setRealDuration(int duration);
    void setPlayerPosition(int position);

    TQVideoCardPlayerInterface *const mVideoCardInterface;
    std::vector<TQVideoCardItem> mCards;
    const std::unique_ptr<QBasicTimer> mWaitTimer;
    const std::unique_ptr<TQBinaryDownloadManager> mDownloadManager;
    // The clip download under way; it is deleted once it has reported.
    QPointer<CFileDownloadProgressDialog> mClipDialog;
    int mWaitSeconds = 0;
    std::vector<int> mTimeLine;
    int mPlayState = 0;
    int mCurrentPositionMs = 0;
    QRect mPlayerRect;
    int mPlayId = 0;
    QString mIndexUrl;

    // The card the students are told about, taken once the player plays it.
    QString mStatusIndexUrl;
    int mStatusPlayId = 0;
    // A card is in the player, playing or paused, and not closed.
    bool mCardInPlayer = false;
    // A card was handed to the player that has not played yet.
    bool mAwaitingPlay = false;
    QString mLoadingIndexUrl;
    int mLoadingPlayId = 0;

    // The time line of the card in the player.
    QVector<TQVideoFragment> mClips; // with the addresses the player takes
    int mFragmentIndex = 0;
    int mNextFragmentIndex = -1;
    int mRealDuration = 0;
    int mPositionAfterPlay = -1;
    // 0 nothing, 1 play the next clip once the player stopped.
    int mWhatToDoAfterStop = 0;
    // The media player as last reported.
    int mPlayerState = 0;
    int mPlayerPosition = 0;
    int mPlayerDuration = 0;
};
