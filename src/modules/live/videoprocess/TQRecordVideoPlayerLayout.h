#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QString>

// The player of the live stream the students watch ("recordVideoPlayer"),
// shown to the teacher over the board by the page's StudentLivePlayer. It
// passes the stream and its status to the page, counts the page's playback
// errors and, when the stream ends or cannot be played, asks the window to
// fetch the stream information again: after kRecordedCheckDelayMs in a
// recorded lesson, after kStreamCheckDelayMs in a big class. While the
// answers keep giving the stream that just stopped, each wait doubles up to
// kMaxStreamCheckDelayMs, so a dead stream is not asked for over and over.
// No parent; the window deletes it. GUI thread only.
class TQRecordVideoPlayerLayout : public QObject
{
    Q_OBJECT

public:
    // Class start types.
    enum StartType { kLiveClass = 0, kRecordedLesson = 1, kRehearsal = 2, kBigClass = 3 };
    // Live states shared with the page.
    enum LiveStatus { kHidden = 0, kNotStarted = 1, kLive = 2, kEnded = 3 };
    static constexpr int kStreamCheckDelayMs = 40000;
    static constexpr int kRecordedCheckDelayMs = 2000;
    static constexpr int kMaxStreamCheckDelayMs = 5 * 60 * 1000;
    // Errors played through again before the stream counts as failed.
    static constexpr int kPlayRetries = 3;

    TQRecordVideoPlayerLayout();

    // Tells the page what to show: the stream at liveUrl (state 2) or the
    // shade of a stream not started (1) or ended (3). The same stream again
    // lengthens the next wait; anything else brings it back to the first.
    void playLiveStream(const QString &liveUrl, int state);
    // The class's start type, told by the window once the course is known.
    void setState(int type) { mType = type; }
    int state() const { return mType; }

    // The page's player stopped.
    Q_INVOKABLE void onPlayEnd();
    // The page's player failed after its retries.
    Q_INVOKABLE void onPlayError();
    // The page's player reports an error: true when it should simply play
    // again, false once the retries are used up (onPlayError was called).
    Q_INVOKABLE bool playErrorShouldRetry();
    // The page set a new source: its errors count from 0 again.
    Q_INVOKABLE void resetPlayRetries() { mPlayErrors = 0; }
    // The shade's text for a live state ("" for none).
    Q_INVOKABLE static QString shadeText(int liveStatus);
    // The shade's text while the player waits for a stream that stopped or failed.
    Q_INVOKABLE static QString waitingText();

    // A delayed stream check waits; the id of its timer (for tests, which
    // fire it with a QTimerEvent instead of waiting).
    bool isStreamCheckPending() const { return mStreamCheck.isActive(); }
    int streamCheckTimerId() const { return mStreamCheck.timerId(); }
    // How long the next (or the waiting) check waits.
    int streamCheckDelayMs() const;

signals:
    void startLive(QString liveUrl, int state, bool teacher);
    // The page asks for the live stream's address again.
    void checkLiveStreamInfo();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // Asks for the stream information after streamCheckDelayMs(); while a
    // check waits, stops and errors in a row bring no other.
    void scheduleStreamCheck();

    int mType = kLiveClass;
    int mPlayErrors = 0;
    QString mLastStream;
    // Answers in a row that gave the stream already playing.
    int mSameStreamAnswers = 0;
    int mPendingDelayMs = 0;
    QBasicTimer mStreamCheck;
};
