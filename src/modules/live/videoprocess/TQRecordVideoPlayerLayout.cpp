/*
 * Turns the end or failure of the page's player into one delayed request for fresh stream
 * information. playLiveStream compares each answer with the previous one and so sets how far the
 * wait has doubled. onPlayEnd and onPlayError start the timer, the latter also once
 * playErrorShouldRetry has no retries left, and its tick emits checkLiveStreamInfo.
 */
#include "modules/live/videoprocess/TQRecordVideoPlayerLayout.h"

#include <QTimerEvent>

#include "utils/log/CLog.h"

TQRecordVideoPlayerLayout::TQRecordVideoPlayerLayout() = default;

void TQRecordVideoPlayerLayout::playLiveStream(const QString &liveUrl, int state)
{
    if (state == kLive && !liveUrl.isEmpty() && liveUrl == mLastStream)
        ++mSameStreamAnswers;
    else
        mSameStreamAnswers = 0;
    // Any other state forgets the stream, so the same address coming back after it counts as new.
    mLastStream = state == kLive ? liveUrl : QString();
    emit startLive(liveUrl, state, true);
}

void TQRecordVideoPlayerLayout::onPlayEnd()
{
    if (mType == kRecordedLesson || mType == kBigClass)
        scheduleStreamCheck();
}

void TQRecordVideoPlayerLayout::onPlayError()
{
    if (mType == kBigClass)
        scheduleStreamCheck();
}

bool TQRecordVideoPlayerLayout::playErrorShouldRetry()
{
    if (mPlayErrors < kPlayRetries) {
        ++mPlayErrors;
        return true;
    }
    onPlayError();
    return false;
}

QString TQRecordVideoPlayerLayout::shadeText(int liveStatus)
{
    switch (liveStatus) {
    case kNotStarted: return QStringLiteral("直播未开始");
    case kEnded: return QStringLiteral("直播已结束");
    default: return QString();
    }
}

QString TQRecordVideoPlayerLayout::waitingText()
{
    return QStringLiteral("老师正在赶来...");
}

int TQRecordVideoPlayerLayout::streamCheckDelayMs() const
{
    if (mStreamCheck.isActive())
        return mPendingDelayMs;
    const qint64 first = mType == kRecordedLesson ? kRecordedCheckDelayMs : kStreamCheckDelayMs;
    // In a big class 0, 1, 2 and 3 repeats wait 40, 80, 160 and 300 s (320 is over the cap). The
    // shift is done in 64 bits because 40000 << 16 does not fit an int.
    return int(qMin<qint64>(kMaxStreamCheckDelayMs, first << qMin(mSameStreamAnswers, 16)));
}

void TQRecordVideoPlayerLayout::scheduleStreamCheck()
{
    if (mStreamCheck.isActive())
        return;
    mPendingDelayMs = streamCheckDelayMs();
    CLog::debug(QStringLiteral("Stream:updateStreamForWxClass"));
    mStreamCheck.start(mPendingDelayMs, this);
}

void TQRecordVideoPlayerLayout::timerEvent(QTimerEvent *event)
{
    if (!mStreamCheck.isActive() || event->timerId() != mStreamCheck.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // QBasicTimer repeats, so it is stopped, and before the signal, so that a slot can schedule
    // the next check.
    mStreamCheck.stop();
    emit checkLiveStreamInfo();
}
