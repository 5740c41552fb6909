/*
 * Drives a media player it only knows through reports: requests go out as signals, and what they
 * led to comes back in the player...() methods. A new source plays a few frames hidden, is paused,
 * rewound to 0 and shown. From then on a step plays until checkStopPoints() finds the next stop
 * point, and the paused report seeks back to that exact point. mLastStop is the stop point the
 * animation stands at; the pending positions (-1 for none) carry a seek over to the next playing
 * or paused report. The stop points must be in ascending order, since the searches take the first
 * or last match.
 */
#include "modules/live/pptplayer/TQPPTAnimationControl.h"

#include "modules/live/pptplayer/TQPPTPlayerLayout.h"
#include "utils/log/CLog.h"

#include <QUrl>

#include <cmath>
#include <cstdlib>

namespace {

const QString kAnimationTag = QStringLiteral("TQPPTAnimationControl ");
constexpr int kStopped = 0;
constexpr int kPlaying = 1;
constexpr int kPaused = 2;
// A stop point this close to the end is not paused at: the end stops anyway.
constexpr int kNoPauseBeforeEnd = 250;
// A pending seek nearer than this to the position is not worth making.
constexpr int kSeekTolerance = 100;

} // namespace

TQPPTAnimationControl::TQPPTAnimationControl(TQPPTPlayerLayout *layout)
    : QObject(layout)
    , mLayout(layout)
{
}

void TQPPTAnimationControl::play()
{
    mPauseAsked = false;
    emit playRequested();
}

void TQPPTAnimationControl::pause()
{
    // Set before the signal: a directly connected player may report the pause during the emit,
    // which clears the flag, and setting it afterwards would leave it on.
    mPauseAsked = true;
    emit pauseRequested();
}

void TQPPTAnimationControl::seek(int position)
{
    emit seekRequested(position);
}

void TQPPTAnimationControl::setShown(bool shown)
{
    if (mShown == shown)
        return;
    mShown = shown;
    emit shownChanged();
}

void TQPPTAnimationControl::setLooping(bool looping)
{
    if (mLooping == looping)
        return;
    mLooping = looping;
    emit loopingChanged();
}

void TQPPTAnimationControl::setStepEnabled(bool enabled)
{
    if (mStepEnabled == enabled)
        return;
    mStepEnabled = enabled;
    emit stepEnabledChanged();
}

void TQPPTAnimationControl::show(const QString &videoFilePath, const std::vector<int> &timeLine)
{
    setShown(false);
    mTimeLine = timeLine;
    mVideoSource = QUrl::fromLocalFile(videoFilePath).toString();
    mLastDuration = 0;
    if (mPlayerState == kStopped) {
        changeSource();
    } else {
        // The source changes once the player has stopped.
        mWhatToDoAfterStop = 1;
        emit stopRequested();
    }
}

void TQPPTAnimationControl::end()
{
    if (mPlayerState != kStopped) {
        // Cancels a source change that show() may have left waiting for the stop.
        mWhatToDoAfterStop = 0;
        emit stopRequested();
    }
    mVideoSource.clear();
    emit sourceRequested(QString());
    setShown(false);
}

void TQPPTAnimationControl::changeSource()
{
    mLastStop = 0;
    setLooping(false);
    mDuration = 0;
    emit sourceRequested(mVideoSource);
    mFirstStopDone = false;
    mStopFrameCount = kFirstStopFrames;
    // The first usable position report is spent on this seek target, and only the following ones
    // count down mStopFrameCount. With 10 frames the first pause therefore comes on the eleventh
    // report.
    mPositionAfterPlay = 0;
    mNeedPause = true;
    play();
    setShown(false);
    // The students start fetching the file now.
    mLayout->pausedAt(0);
}

void TQPPTAnimationControl::playerPositionChanged(int position, int duration)
{
    mPosition = position;
    mDuration = duration;
    // A slow player plays on for a while after being asked to pause; what
    // it passes then was not played as a step (the first picture's pause
    // would otherwise skip the first step).
    if (mPlayerState != kPlaying || duration <= 0 || mPauseAsked)
        return;
    // The duration is known only once the video plays; it may come after
    // the playing report.
    if (mLastDuration != duration) {
        mLastDuration = duration;
        // The margin before the end is a tenth of a long video and 500 ms otherwise: 8000 ms gives
        // 800, 3000 ms gives 500. Inside it neither the pending seek nor the pause below is made.
        mTimeAllowForEnd = duration > 5000 ? duration / 10 : 500;
    }
    if (mPositionAfterPlay >= 0) {
        if (mPositionAfterPlay <= duration - mTimeAllowForEnd && std::abs(mPositionAfterPlay - position) > kSeekTolerance)
            seek(mPositionAfterPlay);
        // The report is used up whether or not a seek was made, so a position from before the seek
        // is not checked against the stop points.
        mPositionAfterPlay = -1;
        return;
    }
    if (mNeedPause) {
        // A count of -1 skips the countdown, so a step back from the stopped state pauses on the
        // first report after its seek.
        if (mStopFrameCount > 0) {
            --mStopFrameCount;
            if (mStopFrameCount > 0)
                return;
        }
        if (!mFirstStopDone) {
            setShown(true);
            // Makes the paused report rewind to the start, undoing the frames played to get a
            // picture.
            mPositionAfterPause = 0;
            mFirstStopDone = true;
        }
        mNeedPause = false;
        if (position < duration - mTimeAllowForEnd)
            pause();
        return;
    }
    checkStopPoints(position);
}

void TQPPTAnimationControl::checkStopPoints(int position)
{
    if (mTimeLine.empty() || position >= mDuration)
        return;
    for (int stop : mTimeLine) {
        // In a loop only the end of the looped step counts; other stop points are played through.
        if (mLooping) {
            if (stop == mLastStop && position >= stop) {
                moveToLastAnimation(true);
                return;
            }
        } else if (mLastStop < stop && stop <= position) {
            // With stops 1000 and 4000 and mLastStop 0, a report of 1040 takes 1000, asks for the
            // pause and has the paused report seek back from the overshoot. A stop in the last 250
            // ms is only marked as reached.
            mLastStop = stop;
            if (position < mDuration - kNoPauseBeforeEnd) {
                mPositionAfterPause = stop;
                pause();
                mLayout->pausedAt(stop);
            }
            return;
        }
    }
}

void TQPPTAnimationControl::playerStateChanged(int playbackState, int position, int duration, int videoWidth,
                                               int videoHeight)
{
    // Stored first, because the steps started further down choose their branch by mPlayerState.
    mPlayerState = playbackState;
    mPosition = position;
    mDuration = duration;
    if (playbackState != kPlaying)
        mPauseAsked = false;
    if (playbackState == kPlaying) {
        takeResolution(videoWidth, videoHeight);
    } else if (playbackState == kPaused) {
        if (mPositionAfterPause >= 0) {
            const int target = mPositionAfterPause;
            // Cleared before the seek, so that a further paused report does not seek again.
            mPositionAfterPause = -1;
            seek(target);
        }
    } else if (playbackState == kStopped) {
        // The end counts as the last stop: a step back from here finds the last stop point, and a
        // step forwards starts over. The resets below must come before changeSource() and
        // moveToLastAnimation(), which set the same fields anew.
        mLastStop = mLastDuration;
        mLayout->pausedAt(mLastDuration);
        mPositionAfterPlay = -1;
        mNeedPause = false;
        mStopFrameCount = -1;
        const int todo = mWhatToDoAfterStop;
        mWhatToDoAfterStop = 0;
        if (todo == 1)
            changeSource();
        else if (mLooping)
            moveToLastAnimation(true);
    }

    if (mPlayerState == kPlaying && mDuration > 0) {
        mLastDuration = mDuration;
        setStepEnabled(false);
        mTimeAllowForEnd = mDuration > 5000 ? mDuration / 10 : 500;
    } else {
        // Also reached while playing with an unknown duration; steps stay disabled then, and the
        // first position report with a duration sets the end margin.
        setStepEnabled(mPlayerState != kPlaying);
    }
    mLayout->pptPlayerStateChanged(mVideoSource, mPlayerState, mPosition, mDuration, videoWidth, videoHeight, mShown);
    updateStepDuration();
}

void TQPPTAnimationControl::takeResolution(int videoWidth, int videoHeight)
{
    if (videoWidth <= 0 || videoHeight <= 0)
        return;
    // 1920 by 1080 gives 1.78. Rounding both the old and the new value lets them be compared
    // exactly, and tiny differences emit nothing.
    const double ratio = std::round(double(videoWidth) / videoHeight * 100.0) / 100.0;
    if (ratio > 0 && ratio != mWhRatio) {
        mWhRatio = ratio;
        emit whRatioChanged();
    }
}

void TQPPTAnimationControl::playerResolutionChanged(int videoWidth, int videoHeight)
{
    if (mPlayerState == kPlaying)
        takeResolution(videoWidth, videoHeight);
}

void TQPPTAnimationControl::playerSeekFinished(int position, int duration)
{
    mPosition = position;
    mDuration = duration;
    // A position past the end is answered with a seek to the start; an unknown duration (0) is not
    // checked.
    if (duration > 0 && position > duration) {
        CLog::log(QStringLiteral("seek error, so seek 0 again"), kAnimationTag);
        seek(0);
    }
    if (mPlayerState == kPaused)
        updateStepDuration();
}

bool TQPPTAnimationControl::beginStep(bool fromLoop)
{
    // Done before any refusal, so a step button brings a hidden animation back even when no step
    // follows.
    if (!mVideoSource.isEmpty())
        setShown(true);
    // The teacher steps only while the animation stands; a step of hers
    // ends a loop.
    if (mPlayerState == kPlaying && !fromLoop)
        return false;
    if (!fromLoop)
        setLooping(false);
    return !mTimeLine.empty();
}

void TQPPTAnimationControl::moveToNextAnimation(bool fromLoop)
{
    if (!beginStep(fromLoop))
        return;
    // After the end the next step is the first one again.
    if (!fromLoop && mLastStop >= knownDuration())
        mLastStop = 0;
    int start = 0;
    int next = -1;
    // With stops 1000 and 4000 and a duration of 6000, mLastStop 1000 gives the step 1000 to 4000,
    // and 4000 gives 4000 to 6000. In a loop the stop equal to mLastStop is taken, which repeats
    // the step leading to it. mLastStop itself moves on only when the stop is reached.
    for (std::size_t i = 0; i < mTimeLine.size(); ++i) {
        const int stop = mTimeLine[i];
        if (stop > mLastStop || (mLooping && stop == mLastStop)) {
            next = stop;
            start = i > 0 ? mTimeLine[i - 1] : 0;
            break;
        }
    }
    if (next < 0) {
        start = mTimeLine.back();
        next = mLastDuration;
    }
    play();
    mLayout->setPPTPlayerTime(start, next);
}

void TQPPTAnimationControl::moveToLastAnimation(bool fromLoop)
{
    if (!beginStep(fromLoop))
        return;
    int found = -1;
    for (int i = int(mTimeLine.size()) - 1; i >= 0; --i) {
        const int stop = mTimeLine[std::size_t(i)];
        if (stop < mLastStop || (mLooping && stop == mLastStop)) {
            found = i;
            break;
        }
    }
    if (found >= 0) {
        const int point = mTimeLine[std::size_t(found)];
        // A loop leaves mLastStop alone and rewinds to the start of its step: with stops 1000,
        // 4000 and 9000, mLastStop 4000 rewinds to 1000. After the end, the step runs from the
        // last stop, so the start is 9000 itself.
        if (mLooping)
            mPositionAfterPlay = mLastStop >= mLastDuration ? point : (found > 0 ? mTimeLine[std::size_t(found - 1)] : 0);
        else
            mLastStop = point;
    } else {
        mLastStop = 0;
        CLog::log(QStringLiteral("set last stop time 0, in move to last"), kAnimationTag);
        if (mLooping)
            mPositionAfterPlay = 0;
    }
    if (mLooping) {
        moveToNextAnimation(true);
        return;
    }
    if (mPlayerState == kPaused) {
        seek(mLastStop);
        mLayout->pausedAt(mLastStop);
    } else if (mPlayerState == kPlaying) {
        if (mPosition < mDuration - mTimeAllowForEnd) {
            mPositionAfterPlay = mLastStop;
            pause();
            mLayout->pausedAt(mLastStop);
        }
    } else {
        // A stopped player must play to show a picture: the first report seeks to the stop point,
        // and mNeedPause pauses on the next one.
        mPositionAfterPlay = mLastStop;
        mNeedPause = true;
        play();
        mLayout->pausedAt(mLastStop);
    }
}

void TQPPTAnimationControl::startLoopingPlayAnimation()
{
    if (mPlayerState == kPlaying)
        return;
    // Set before the step, since both step methods search differently while looping.
    setLooping(true);
    moveToLastAnimation(true);
}

void TQPPTAnimationControl::stopLoopingPlayAnimation()
{
    // Only the flag changes; the pass being played is not interrupted.
    setLooping(false);
}

void TQPPTAnimationControl::toggleLooping()
{
    if (mLooping)
        stopLoopingPlayAnimation();
    else if (loopEnabled())
        startLoopingPlayAnimation();
}

void TQPPTAnimationControl::updateStepDuration()
{
    // loopEnabled() is computed from mNextAnimationDuration, so its change can be noticed only by
    // comparing before and after.
    const bool wasEnabled = loopEnabled();
    if (mPlayerState == kPlaying) {
        if (mTimeLine.empty()) {
            mNextAnimationDuration = mLastDuration;
        } else if (mLastStop == 0) {
            mNextAnimationDuration = mTimeLine.front();
        } else {
            // While playing, the step ahead is measured: with stops 1000 and 4000, mLastStop 1000
            // gives 3000, and after the last stop the step runs to the end.
            int next = mLastDuration;
            for (int stop : mTimeLine) {
                if (stop > mLastStop) {
                    next = stop;
                    break;
                }
            }
            mNextAnimationDuration = next - mLastStop;
        }
    } else if (mTimeLine.empty()) {
        if (mPlayerState == kStopped)
            mNextAnimationDuration = mLastDuration;
    } else if (mPlayerState == kPaused && mLastStop == 0) {
        mNextAnimationDuration = mTimeLine.front();
    } else {
        // While standing, the step that led here is measured, the one a loop would repeat. Stopped
        // at the end of 6000 ms with a last stop at 4000 gives 2000, just enough to loop.
        int before = 0;
        for (int stop : mTimeLine) {
            if (stop < mLastStop)
                before = stop;
        }
        mNextAnimationDuration = mLastStop - before;
    }
    if (wasEnabled != loopEnabled())
        emit loopEnabledChanged();
}
