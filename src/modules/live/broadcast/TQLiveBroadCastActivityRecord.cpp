// The class window's recording and live stream: the record button with its
// refusals and automatic retries, the recorder's reports, the RTMP stream
// address with its bounded retry, and the publisher's drop.
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"

#include "modules/live/broadcast/TQBroadcastViewModel.h"

#include "base/dialog/CDialogManager.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/record/RtmpPublisher.h"
#include "modules/record/TQLiveRecorderManager.h"
#include "platform/http/Failure.h"
#include "utils/log/CLog.h"

#include <QBasicTimer>
#include <QTimer>

namespace {

// Big-class kinds of a course's price type.
constexpr int kPasswordBigClass = 3;
constexpr int kWechatBigClass = 4;

} // namespace

// Serves both the record button and the timeout of recordRetryTimer(), so an automatic retry
// passes every check again, and one that fires after the class has quit does nothing. Only
// kLiveClass gets past the switch.
void TQLiveBroadCastActivity::startRecordVideo()
{
    if (mQuitDone || !m_pContext)
        return;
    const bool mediaConnected = m_pContext->mediaConnected;
    CLog::log(QStringLiteral("start record video mType=%1, mediaConnected=%2").arg(mType).arg(int(mediaConnected)),
              QStringLiteral("TQLiveBroadCastActivity::startRecordVideo "));
    const CourseDetailBean *current = TQDataModelBean::m_pOngoingCourse;
    switch (mType) {
    case kLiveClass:
        break;
    case kRecordedLesson:
        CDialogManager::toast(nullptr, QStringLiteral("录播课下不能录制视频"), 3000);
        return;
    case kRehearsal:
        CDialogManager::toast(nullptr, QStringLiteral("磨课状态下不能录制视频"), 3000);
        return;
    case kRtmpBigClass:
        // Recording is refused for every kRtmpBigClass lesson; the price type only picks the
        // message. With no current course, or with another price type, the refusal is silent.
        if (current && current->price_type == kPasswordBigClass)
            CDialogManager::toast(nullptr, QStringLiteral("口令大班课不能录制视频"), 3000);
        else if (current && current->price_type == kWechatBigClass)
            CDialogManager::toast(nullptr, QStringLiteral("微信大班课不能录制视频"), 3000);
        return;
    default:
        return;
    }

    if (!mediaConnected) {
        // A negative count opens a new series with the full budget, and each further failed
        // attempt takes one off. With a budget of 3, the attempts leave 3, 2 and 1, each arming
        // the timer, and the fourth reaches 0 and gives up.
        mRecordRetryTimes = mRecordRetryTimes < 0 ? kRecordRetryBudget : mRecordRetryTimes - 1;
        if (mRecordRetryTimes > 0) {
            CDialogManager::toast(nullptr, QStringLiteral("当前音视频模块尚未连接成功, 无法开启录制, 稍后自动重试"),
                                  3000);
            recordRetryTimer()->start(kRecordRetryMs);
        } else {
            CDialogManager::toast(nullptr,
                                  QStringLiteral("音视频模块连接失败，请稍后重新点击录制按钮，或退出重进后重试"), 5000);
            // Back to the negative mark, so that the next press of the button gets a full budget
            // again instead of counting on below 0.
            mRecordRetryTimes = -1;
        }
        return;
    }

    if (!m_pLiveRecorderManager)
        return;
    if (m_pLiveRecorderManager->isRecording()) {
        CDialogManager::toast(nullptr, QStringLiteral("已经开始录屏"), 3000);
        return;
    }
    m_pLiveRecorderManager->startRecord();
    // Milliseconds between two captured frames, rounded down by the integer division: 15 frames a
    // second give 66. The frame rate must not be 0.
    mCaptureInterval = 1000 / captureFrameRate();
}

void TQLiveBroadCastActivity::stopRecordVideo()
{
    if (m_pLiveRecorderManager)
        m_pLiveRecorderManager->stopRecord();
}

bool TQLiveBroadCastActivity::isRecording()
{
    return m_pLiveRecorderManager && m_pLiveRecorderManager->isRecording();
}

// Gives up the window's hold on the recorder. With the pointer cleared, isRecording() answers
// false, and stopRecordVideo() or a second release does nothing.
void TQLiveBroadCastActivity::releaseRecording()
{
    if (!m_pLiveRecorderManager)
        return;
    m_pLiveRecorderManager->onProcessQuit();
    // It deletes itself once its last file is finished.
    m_pLiveRecorderManager = nullptr;
}

// Created on first use and owned by the window. Being single-shot, it makes one attempt per start,
// and startRecordVideo() decides whether another follows. Starting it while it is pending restarts
// the wait rather than adding a second retry.
QTimer *TQLiveBroadCastActivity::recordRetryTimer()
{
    if (!m_pRecordRetryTimer) {
        m_pRecordRetryTimer = new QTimer(this);
        m_pRecordRetryTimer->setSingleShot(true);
        connect(m_pRecordRetryTimer, &QTimer::timeout, this, &TQLiveBroadCastActivity::startRecordVideo);
    }
    return m_pRecordRetryTimer;
}

// Live stream -----------------------------------------------------------------------

void TQLiveBroadCastActivity::lbca_onGetRtmpUrl(QString url)
{
    CLog::log(QStringLiteral("get rtmp ok %1").arg(url), QStringLiteral("TQLiveBroadCastActivity::lbca_onGetRtmpUrl "));
    // Cleared before publishing starts: while this is 0 or more,
    // lbca_rtmpPublisherDisconnect_slot() ignores a drop of the stream.
    mReconnectRtmpTimeLeft = -1;
    // A delivered address ends the run of failures, so the limit applies to consecutive ones only.
    mRtmpUrlFailures = 0;
    startRtmpPublish(url);
}

void TQLiveBroadCastActivity::lbca_onGetRtmpUrlFailed(Failure &f)
{
    Q_UNUSED(f)
    ++mRtmpUrlFailures;
    CLog::log(QStringLiteral("get rtmp url failed,%1").arg(mRtmpUrlFailures),
              QStringLiteral("TQLiveBroadCastActivity::lbca_onGetRtmpUrlFailed "));
    // The limit itself is still tolerated: with a limit of 3, the fourth failure in a row gives
    // up, and returns without arming another count-down.
    if (mRtmpUrlFailures > kRtmpUrlFailureLimit) {
        CDialogManager::toast(this, QStringLiteral("直播推流重连失败，请尝试退出重进"), 3000);
        return;
    }
    mReconnectRtmpTimeLeft = kRtmpReconnectTicks;
    if (m_pPostDelayTimer)
        m_pPostDelayTimer->start(kPostDelayMs, this);
}

void TQLiveBroadCastActivity::requestRtmpUrl()
{
    if (m_pBroadcastViewModel)
        m_pBroadcastViewModel->getRtmpUrl(mCourseScheduleID);
}

void TQLiveBroadCastActivity::handleRtmpDicsconnected()
{
    // Possibly on the publisher's thread: the reaction runs in the slot, on
    // the GUI thread.
    CLog::log(QStringLiteral("emit rtmp publisher disconnect signal"),
              QStringLiteral("TQLiveBroadCastActivity::handleRtmpDicsconnected "));
    emit rtmpPublisherDisconnect_signal();
}

void TQLiveBroadCastActivity::lbca_rtmpPublisherDisconnect_slot()
{
    // The publisher repeats its request until it is stopped: copies queued
    // before the stop find the count-down running and change nothing.
    if (mQuitDone || mReconnectRtmpTimeLeft >= 0)
        return;
    RtmpPublisher::instance().StopThread();
    CDialogManager::toast(this, QStringLiteral("直播推流失败"), 3000);
    // From here on the guard above turns repeated reports away. A drop is not added to
    // mRtmpUrlFailures, which counts only failed requests for an address.
    mReconnectRtmpTimeLeft = kRtmpReconnectTicks;
    if (m_pPostDelayTimer)
        m_pPostDelayTimer->start(kPostDelayMs, this);
}
