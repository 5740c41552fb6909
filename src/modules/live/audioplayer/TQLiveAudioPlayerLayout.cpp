/*
 * Plays one file at a time by passing the panel's controls to the real-time manager and recording
 * what the engine reports back. Starting a file clears the known length, and the next playing
 * report fetches it and announces the panel. The controls never change the recorded state
 * themselves; only the playing, paused and stopped reports do.
 */
#include "modules/live/audioplayer/TQLiveAudioPlayerLayout.h"

#include "base/dialog/CDialogManager.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "utils/log/CLog.h"

TQLiveAudioPlayerLayout::TQLiveAudioPlayerLayout() = default;

void TQLiveAudioPlayerLayout::show()
{
    // Without a manager nothing starts, and the log shows 0.
    const bool started = m_pRealTimeManager && m_pRealTimeManager->startAudioMixing(mFilePath);
    CLog::log(QStringLiteral("mixfile=%1 return bool %2").arg(mFilePath).arg(int(started)));
    mDuration = 0;
}

void TQLiveAudioPlayerLayout::onAudioMixingPlaying()
{
    // The first playing report of a file shows the panel, with the length
    // the engine found.
    if (mDuration < 1) {
        // While the length comes back as 0, each further playing report asks again and emits the
        // signal again.
        mDuration = m_pRealTimeManager ? m_pRealTimeManager->getAudioMixingDuration() : 0;
        emit showAudioPlayerLayout_signal(mTitle, mDuration);
    }
    mMixingState = kMixingPlaying;
}

void TQLiveAudioPlayerLayout::onAudioMixingPaused()
{
    mMixingState = kMixingPaused;
}

void TQLiveAudioPlayerLayout::onAudioMixingStopped()
{
    mMixingState = kMixingStopped;
}

void TQLiveAudioPlayerLayout::onAudioMixingFailed()
{
    CDialogManager::toast(nullptr, QStringLiteral("播放音频失败"), 3000);
}

void TQLiveAudioPlayerLayout::resumePlayAudio()
{
    CLog::debug(QStringLiteral("video path is:%1").arg(mFilePath));
    if (!m_pRealTimeManager)
        return;
    // A stopped file has to be started anew, a paused one goes on. In the playing or unset state
    // the call does nothing.
    if (mMixingState == kMixingStopped)
        m_pRealTimeManager->startAudioMixing(mFilePath);
    else if (mMixingState == kMixingPaused)
        m_pRealTimeManager->resumeAudioMixing();
}

void TQLiveAudioPlayerLayout::pausePlayAudio()
{
    CLog::log(QStringLiteral("pause audio play"));
    if (m_pRealTimeManager)
        m_pRealTimeManager->pauseAudioMixing();
}

void TQLiveAudioPlayerLayout::stopPlayAudio()
{
    CLog::log(QStringLiteral("stop audio play"));
    if (m_pRealTimeManager)
        m_pRealTimeManager->stopAudioMixing();
}

void TQLiveAudioPlayerLayout::seekTo(int positionSec)
{
    CLog::debug(QStringLiteral("seek to second %1").arg(positionSec));
    // The panel counts in seconds, the manager in milliseconds: 90 becomes 90000.
    if (m_pRealTimeManager)
        m_pRealTimeManager->seekToTime(positionSec * 1000);
}
