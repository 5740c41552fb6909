#pragma once

#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include "modules/live/broadcast/TQLiveClassAccess.h"
#include "modules/live/pptplayer/TQPPTAnimationControl.h"
#include "modules/live/pptplayer/TQPPTPlayerInterface.h"

#include <vector>

class CFileDownloadProgressDialog;

// The PPT animation player of the class page ("pptPlayerLayout"): fetches
// the page's animation video, hands it to the QML player
// ("TeacherPPTPlayer"), keeps the state the QML player reports for the
// status the class sends, and sends a paused position again now and then
// for students who joined late. No parent; the window deletes it. GUI thread.
class TQPPTPlayerLayout : public QObject, public TQLiveClassAccess
{
    Q_OBJECT
    // The stop-point logic the QML player follows.
    Q_PROPERTY(TQPPTAnimationControl *animation READ animation CONSTANT)

public:
    static constexpr int kDefaultVideoWidth = 820;
    static constexpr int kDefaultVideoHeight = 520;
    // A paused position goes out again after more than this many seconds.
    static constexpr int kResendSeconds = 10;

    TQPPTPlayerLayout(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context,
                      TQPPTPlayerInterface *pptInterface);
    ~TQPPTPlayerLayout() override;

    // Whether a page extra of this type ("file_type") and address can be an
    // animation: a page's extras may also be pictures, which no player
    // plays. The type decides; without one, the address's suffix.
    static bool isAnimationFile(const QString &fileType, const QString &fileUrl);

    TQPPTPlayerInterface *pptInterface() const { return mPPTInterface; }
    TQPPTAnimationControl *animation() const { return mAnimation; }

    // The animation video of the page shown and its stop times (ms); an
    // empty address hides the player.
    void initWithVideoUrl(const QString &videoUrl, const std::vector<int> &stopPoints);
    // Hands the cached video of `videoUrl` to QML when it is the current one.
    void handleVideoFile(const QString &videoUrl);
    // The class's status tick: a paused position is sent again after more
    // than kResendSeconds.
    void checkSendPptStatus();

    // An animation step started (QML).
    Q_INVOKABLE void setPPTPlayerTime(int msPosition, int nextStopTime);
    // The animation stands at msPosition (QML).
    Q_INVOKABLE void pausedAt(int msPosition);
    Q_INVOKABLE void updatePlayerSize(int width, int height);
    // Only the playback state is read: 0 stopped, 1 playing, 2 paused.
    Q_INVOKABLE void pptPlayerStateChanged(const QString &url, int playbackState, int position, int duration,
                                           int width, int height, bool visible);

    // 0 nothing reported yet, 1 playing, 2 paused or stopped.
    int playState() const { return mPlayState; }
    bool isShown() const { return mShown; }
    // The sequence number given to the current video.
    int playId() const { return mPlayId; }
    int position() const { return mPosition; }
    int nextStopTime() const { return mNextStopTime; }
    QString videoUrl() const { return mVideoUrl; }
    const std::vector<int> &stopPoints() const { return mStopPoints; }
    int videoWidth() const { return mVideoWidth; }
    int videoHeight() const { return mVideoHeight; }

signals:
    void showPPTPlayer_signal(QString videoFilePath, QJsonArray timeLine);
    void endPPTPlayer_signal();

public slots:
    void fileDownloaded_slot(QString fileUrl);

private:
    static int nowSeconds();

    TQPPTPlayerInterface *const mPPTInterface;
    std::vector<int> mStopPoints;
    bool mShown = false;
    int mNextStopTime = -1;
    int mPlayState = 0;
    int mPosition = 0;
    int mPlayId = 0;
    int mVideoWidth = kDefaultVideoWidth;
    int mVideoHeight = kDefaultVideoHeight;
    QString mVideoUrl;
    int mLastSendTime = 0;
    TQPPTAnimationControl *mAnimation = nullptr; // child
    // The video download under way; deleted once it has reported.
    QPointer<CFileDownloadProgressDialog> mDialog;
};
