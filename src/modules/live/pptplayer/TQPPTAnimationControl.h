#pragma once

#include <QObject>
#include <QString>

#include <vector>

class TQPPTPlayerLayout;

// The stop-point logic of the PPT animation player ("pptPlayerLayout.animation"):
// the QML player reports what its media player does (positions, playback
// states, finished seeks) and carries out what this asks for (play, pause,
// stop, seek, a new source). An animation pauses at each stop point; the
// teacher steps forwards or back from stop point to stop point, or loops one
// step. Every pause and every step started goes to the player layout, which
// tells the class. Playback states: 0 stopped, 1 playing, 2 paused.
// GUI thread.
class TQPPTAnimationControl : public QObject
{
    Q_OBJECT
    // The animation is shown over the board.
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    // Width over height of the video, to two decimals.
    Q_PROPERTY(double whRatio READ whRatio NOTIFY whRatioChanged)
    // The step buttons take a step (not while the animation plays).
    Q_PROPERTY(bool stepEnabled READ stepEnabled NOTIFY stepEnabledChanged)
    Q_PROPERTY(bool looping READ isLooping NOTIFY loopingChanged)
    // The step at hand is long enough to be looped.
    Q_PROPERTY(bool loopEnabled READ loopEnabled NOTIFY loopEnabledChanged)

public:
    static constexpr int kLoopEnableMinDuration = 2000;
    // Frames played before the first pause, so that a picture is there.
    static constexpr int kFirstStopFrames = 10;

    explicit TQPPTAnimationControl(TQPPTPlayerLayout *layout);

    bool isShown() const { return mShown; }
    double whRatio() const { return mWhRatio; }
    bool stepEnabled() const { return mStepEnabled; }
    bool isLooping() const { return mLooping; }
    bool loopEnabled() const { return mNextAnimationDuration >= kLoopEnableMinDuration; }
    int lastStopInTimeLine() const { return mLastStop; }
    int lastDuration() const { return mLastDuration; }
    int nextAnimationDuration() const { return mNextAnimationDuration; }
    int timeAllowForEnd() const { return mTimeAllowForEnd; }
    QString videoSource() const { return mVideoSource; }
    // What the player last reported: 0 stopped, 1 playing, 2 paused.
    int playerState() const { return mPlayerState; }

    // A downloaded animation to show, with its stop points (ms).
    void show(const QString &videoFilePath, const std::vector<int> &timeLine);
    // The page has no animation (any more).
    void end();

    // Reports of the QML player.
    Q_INVOKABLE void playerPositionChanged(int position, int duration);
    Q_INVOKABLE void playerStateChanged(int playbackState, int position, int duration, int videoWidth,
                                        int videoHeight);
    Q_INVOKABLE void playerSeekFinished(int position, int duration);
    // The video's size became known (it may come after the playing report).
    Q_INVOKABLE void playerResolutionChanged(int videoWidth, int videoHeight);

    // The teacher's buttons.
    Q_INVOKABLE void moveToNextAnimation(bool fromLoop = false);
    Q_INVOKABLE void moveToLastAnimation(bool fromLoop = false);
    Q_INVOKABLE void startLoopingPlayAnimation();
    Q_INVOKABLE void stopLoopingPlayAnimation();
    // The loop button: stops a loop, or starts one on a step long enough.
    Q_INVOKABLE void toggleLooping();

signals:
    void playRequested();
    void pauseRequested();
    void stopRequested();
    void seekRequested(int position);
    void sourceRequested(QString source);
    void shownChanged();
    void whRatioChanged();
    void stepEnabledChanged();
    void loopingChanged();
    void loopEnabledChanged();

private:
    void changeSource();
    // What both steps do first; false when the step is refused.
    bool beginStep(bool fromLoop);
    void checkStopPoints(int position);
    void updateStepDuration();
    void takeResolution(int videoWidth, int videoHeight);
    void setShown(bool shown);
    void setLooping(bool looping);
    void setStepEnabled(bool enabled);
    void play();
    void pause();
    void seek(int position);
    // The duration the steps run to: the player's when known.
    int knownDuration() const { return mDuration > 0 ? mDuration : mLastDuration; }

    TQPPTPlayerLayout *const mLayout;
    QString mVideoSource;
    std::vector<int> mTimeLine;
    int mLastStop = 0;
    int mPositionAfterPlay = -1;
    int mPositionAfterPause = -1;
    bool mNeedPause = false;
    // A pause was asked for and the player has not reported it yet: the
    // positions it still reports meanwhile reach no stop point.
    bool mPauseAsked = false;
    bool mLooping = false;
    double mWhRatio = 82.0 / 52.0;
    int mWhatToDoAfterStop = 0;
    int mStopFrameCount = -1;
    bool mFirstStopDone = false;
    int mLastDuration = 0;
    int mNextAnimationDuration = 0;
    int mTimeAllowForEnd = 500;
    bool mShown = false;
    bool mStepEnabled = true;
    // The media player as last reported.
    int mPlayerState = 0;
    int mPosition = 0;
    int mDuration = 0;
};
