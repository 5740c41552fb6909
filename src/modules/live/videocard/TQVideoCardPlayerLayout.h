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
// player ("TeacherVideoPlayer"), whose reports it keeps for the status the
// class sends once a second. No parent; the window deletes it. GUI thread.
class TQVideoCardPlayerLayout : public QObject, public TQLiveClassAccess
{
    Q_OBJECT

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
    QString currentIndexUrl() const { return mIndexUrl; }
    // What the status to the students carries besides the play state.
    int playId() const { return mPlayId; }
    int topIndex() const { return kTopIndex; }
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

signals:
    void showVideoPlayer_signal(QJsonObject videoCardItem, int layerIndex);
    void pausePlay_signal();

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
};
