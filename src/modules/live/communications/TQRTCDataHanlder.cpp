/*
 * Carries the media engine's callbacks from the SDK's threads to the GUI thread and, as a rule, on
 * to the manager's delegate. A callback emits a signal, whose slot on this same object calls the
 * delegate, or does nothing when there is no manager or delegate. Stream messages go through
 * m_inbox instead, whose handler calls their slot directly. Remote joins, leaves and stream
 * messages must first pass a check by the manager. The own user's network changes skip the queue
 * and go to the manager from the callback itself.
 */
#include "modules/live/communications/TQRTCDataHanlder.h"

#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/communications/TQAudioVolumeInfo.h"
#include "modules/live/communications/TQRealTimeInterface.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"
#include "utils/TimeUtils.h"

#include <QMetaType>

#include <utility>

namespace {

// Compares with the login's id read as a decimal number. The ok flag matters because a failed
// conversion yields 0, which would otherwise match a uid of 0.
bool isOwnUid(long uid)
{
    bool ok = false;
    const long own = LoginManager::getUserID().toLong(&ok, 10);
    return ok && uid == own;
}

} // namespace

TQRTCDataHanlder::TQRTCDataHanlder(TQRealTimeManager *manager)
    : m_manager(manager)
    , m_inbox([this](const TQStudentInbox::Message &m) {
        // The manager refreshes before isListedStudent is asked on the next line.
        if (m_manager)
            m_manager->refreshListed();
        // A named object, so that it lives until the handler ends and spans the whole delivery,
        // including the logs written in it.
        const SenderLog::PacedScope paced(m.uid, TQRealTimeManager::isListedStudent(m.uid));
        // An ordinary call, not a signal; the message's own arrival time is handed along, since it
        // may have waited in the inbox.
        onStreamMessageRTC_slot(m.uid, m.body, m.arrivedAtMs);
    })
{
    // The volume record travels through a queued connection.
    qRegisterMetaType<std::shared_ptr<TQAudioVolumeInfo>>("std::shared_ptr<TQAudioVolumeInfo>");
    // Automatic connections: a report emitted on an SDK thread is queued to
    // this object's (the GUI) thread.
    connect(this, &TQRTCDataHanlder::onFirstLocalVideoFrame_signal, this, &TQRTCDataHanlder::onFirstLocalVideoFrame_slot);
    // Each signal is tied to the slot of the same name. A callback whose connection is missing
    // here would still emit, but nothing would receive it.
    connect(this, &TQRTCDataHanlder::onUserJoinedRTC_signal, this, &TQRTCDataHanlder::onUserJoinedRTC_slot);
    connect(this, &TQRTCDataHanlder::onUserOffLineRTC_signal, this, &TQRTCDataHanlder::onUserOffLineRTC_slot);
    connect(this, &TQRTCDataHanlder::onJoinChannelSuccessRTC_signal, this, &TQRTCDataHanlder::onJoinChannelSuccessRTC_slot);
    connect(this, &TQRTCDataHanlder::onLeaveChannelRTC_signal, this, &TQRTCDataHanlder::onLeaveChannelRTC_slot);
    connect(this, &TQRTCDataHanlder::onRemoteVideoStateChanged_signal, this, &TQRTCDataHanlder::onRemoteVideoStateChanged_slot);
    connect(this, &TQRTCDataHanlder::onRemoteAudioStateChanged_signal, this, &TQRTCDataHanlder::onRemoteAudioStateChanged_slot);
    connect(this, &TQRTCDataHanlder::onNetworkQuality_signal, this, &TQRTCDataHanlder::onNetworkQuality_slot);
    connect(this, &TQRTCDataHanlder::onRemoteVideoStats_signal, this, &TQRTCDataHanlder::onRemoteVideoStats_slot);
    connect(this, &TQRTCDataHanlder::onRemoteAudioStats_signal, this, &TQRTCDataHanlder::onRemoteAudioStats_slot);
    connect(this, &TQRTCDataHanlder::onLocalVideoFallBackToAudioOnly_signal, this, &TQRTCDataHanlder::onLocalVideoFallBackToAudioOnly_slot);
    connect(this, &TQRTCDataHanlder::onRemoteVideoFallBackToAudioOnly_signal, this, &TQRTCDataHanlder::onRemoteVideoFallBackToAudioOnly_slot);
    // A queued call must copy its arguments by type, which is why the shared pointer type is
    // registered above, before any report can be emitted.
    connect(this, &TQRTCDataHanlder::onUserAudioVolumeIndication_signal, this, &TQRTCDataHanlder::onUserAudioVolumeIndication_slot);
    connect(this, &TQRTCDataHanlder::onAudioMixingStateChanged_signal, this, &TQRTCDataHanlder::onAudioMixingStateChanged_slot);
    connect(this, &TQRTCDataHanlder::onLocalVideoStateChanged_signal, this, &TQRTCDataHanlder::onLocalVideoStateChanged_slot);
    connect(this, &TQRTCDataHanlder::onLocalAudioStateChanged_signal, this, &TQRTCDataHanlder::onLocalAudioStateChanged_slot);
    connect(this, &TQRTCDataHanlder::onClientRoleChanged_signal, this, &TQRTCDataHanlder::onClientRoleChanged_slot);
}

TQRTCDataHanlder::~TQRTCDataHanlder()
{
    CLog::log(QStringLiteral("destructor"), QStringLiteral("TQRTCDataHanlder::~TQRTCDataHanlder "));
    // The slots test this pointer before using it. The destructor's body runs before the members
    // are destroyed, so the inbox's handler would find null from here on.
    m_manager = nullptr;
}

// SDK threads: hand over, with a few logs and the own-uid network reports.

void TQRTCDataHanlder::onFirstLocalVideoFrame(int width, int height, int elapsed)
{
    // Returns without waiting for the slot when called on an SDK thread, as the arguments are
    // copied into the queued event.
    emit onFirstLocalVideoFrame_signal(width, height, elapsed);
}

// The one callback here that hands over through the inbox rather than a signal.
void TQRTCDataHanlder::onStreamMessageRTC(long uid, QString messageBody)
{
    // The body was received by value, so it can be moved on without another copy. Data stream
    // messages have no binary part, hence the empty byte array.
    m_inbox.put(TQStudentInbox::Message{std::move(messageBody), QByteArray(), uid, false});
}

void TQRTCDataHanlder::onLeaveChannelRTC()
{
    emit onLeaveChannelRTC_signal();
}

void TQRTCDataHanlder::onRemoteAudioStateChanged(long uid, int state, int reason, int elapsed)
{
    emit onRemoteAudioStateChanged_signal(uid, state, reason, elapsed);
}

void TQRTCDataHanlder::onNetworkQuality(long uid, int txQuality, int rxQuality)
{
    // Passed on for every uid without a log line.
    emit onNetworkQuality_signal(uid, txQuality, rxQuality);
}

void TQRTCDataHanlder::onRemoteVideoStats(long uid, int width, int height, int receivedBitrate, int decoderOutputFps, int rendererOutputFps, int packetLossRate, int rxStreamType, int frozenRate, int totalFrozenTime)
{
    // Nearly all arguments are plain ints, so the compiler would not notice two of them swapped;
    // callback, signal, slot and delegate call must keep one order.
    emit onRemoteVideoStats_signal(uid, width, height, receivedBitrate, decoderOutputFps, rendererOutputFps, packetLossRate, rxStreamType, frozenRate, totalFrozenTime);
}

void TQRTCDataHanlder::onRemoteAudioStats(long uid, int quality, int networkTransportDelay, int jitterBufferDelay, int audioLossRate, int numChannels, int receivedSampleRate, int receivedBitrate, int totalFrozenTime, int frozenRate)
{
    // The last two are in the opposite order to the video statistics: total frozen time first,
    // then the rate.
    emit onRemoteAudioStats_signal(uid, quality, networkTransportDelay, jitterBufferDelay, audioLossRate, numChannels, receivedSampleRate, receivedBitrate, totalFrozenTime, frozenRate);
}

void TQRTCDataHanlder::onLocalVideoFallBackToAudioOnly(bool isFallBackToAudio)
{
    emit onLocalVideoFallBackToAudioOnly_signal(isFallBackToAudio);
}

void TQRTCDataHanlder::onRemoteVideoFallBackToAudioOnly(long uid, bool isFallBackToAudio)
{
    emit onRemoteVideoFallBackToAudioOnly_signal(uid, isFallBackToAudio);
}

// Takes ownership: the record must come from new, and the caller must neither delete nor use it
// afterwards. The shared pointer frees it once the last holder is gone, even if no slot ever looks
// at it.
void TQRTCDataHanlder::onUserAudioVolumeIndication(TQAudioVolumeInfo *pAudioVolumeInfo)
{
    // The record is ours from here, whether or not anyone looks at it.
    emit onUserAudioVolumeIndication_signal(std::shared_ptr<TQAudioVolumeInfo>(pAudioVolumeInfo));
}

void TQRTCDataHanlder::onAudioMixingStateChanged(int state, int errorCode)
{
    emit onAudioMixingStateChanged_signal(state, errorCode);
}

void TQRTCDataHanlder::onLocalVideoStateChanged(bool enabled)
{
    emit onLocalVideoStateChanged_signal(enabled);
}

void TQRTCDataHanlder::onLocalAudioStateChanged(bool enabled)
{
    emit onLocalAudioStateChanged_signal(enabled);
}

void TQRTCDataHanlder::onClientRoleChanged(int oldRole, int newRole)
{
    emit onClientRoleChanged_signal(oldRole, newRole);
}

void TQRTCDataHanlder::onUserJoinedRTC(long uid, int elapsed)
{
    // Opened here and again in the slot, because the slot runs later, after this scope has ended.
    const SenderLog::PacedScope paced(uid, TQRealTimeManager::isListedStudent(uid));
    CLog::log(QStringLiteral("uid=%1,elapsed=%2").arg(uid).arg(elapsed), QStringLiteral("TQRTCDataHanlder::onUserJoinedRTC "));
    emit onUserJoinedRTC_signal(uid, elapsed);
}

void TQRTCDataHanlder::onUserOffLineRTC(long uid, int reason)
{
    const SenderLog::PacedScope paced(uid, TQRealTimeManager::isListedStudent(uid));
    CLog::log(QStringLiteral("uid=%1,reason=%2").arg(uid).arg(reason), QStringLiteral("TQRTCDataHanlder::onUserOffLineRTC "));
    emit onUserOffLineRTC_signal(uid, reason);
    // Only reason 1 for the own uid reports the network as lost; other reasons, and other users
    // leaving, do not. The call is made directly on the calling thread, so it can come before the
    // queued slot has run.
    if (m_manager && reason == 1 && isOwnUid(uid))
        m_manager->emitRTCNetworkChange(false);
}

void TQRTCDataHanlder::onJoinChannelSuccessRTC(long uid, int elapsed)
{
    emit onJoinChannelSuccessRTC_signal(uid, elapsed);
    // The counterpart of the loss reported in onUserOffLineRTC: joining with the own uid reports
    // the network as present, again without the queue.
    if (m_manager && isOwnUid(uid))
        m_manager->emitRTCNetworkChange(true);
}

void TQRTCDataHanlder::onRemoteVideoStateChanged(long uid, int state, int reason, int elapsed)
{
    const SenderLog::PacedScope paced(uid, TQRealTimeManager::isListedStudent(uid));
    // Logged on arrival, so the change is on record even when the slot later drops it.
    CLog::log(QStringLiteral("uid=%1,state=%2,reson=%3,elapsed=%4").arg(uid).arg(state).arg(reason).arg(elapsed),
              QStringLiteral("TQRTCDataHanlder::onRemoteVideoStateChanged "));
    emit onRemoteVideoStateChanged_signal(uid, state, reason, elapsed);
}

// GUI thread.

void TQRTCDataHanlder::onFirstLocalVideoFrame_slot(int, int, int) {}

// Tells the delegate of a user only if the manager accepts him as being in media; otherwise the
// join ends with a log line.
void TQRTCDataHanlder::onUserJoinedRTC_slot(long uid, int)
{
    const SenderLog::PacedScope paced(uid, TQRealTimeManager::isListedStudent(uid));
    CLog::printf("[RTC] TQRTCDataHanlder::onUserJoinedRTC uid=%ld...", uid);
    // The media channel vouches for the number only: he is in media once his
    // own login is in the class's message channel too (then or later).
    if (!m_manager || !m_manager->setInMediaChannel(uid, true)) {
        // Reached both without a manager and when setInMediaChannel returns false.
        CLog::printf("[RTC] TQRTCDataHanlder::onUserJoinedRTC uid=%ld waits for his login in the message channel", uid);
        return;
    }
    // The delegate is fetched anew for each report and may be null, in which case the manager has
    // still noted the join.
    if (TQRealTimeInterface *d = m_manager->getDelegate())
        d->userGetOnlineRTC(uid);
}

// Mirrors the join: the manager is updated first, and the delegate hears of it only when that
// returns true. The reason is not used here; the callback has already acted on it.
void TQRTCDataHanlder::onUserOffLineRTC_slot(long uid, int)
{
    const SenderLog::PacedScope paced(uid, TQRealTimeManager::isListedStudent(uid));
    CLog::printf("[RTC] TQRTCDataHanlder::onUserOffLineRTC uid=%ld", uid);
    // Only a number the class was told of leaves it.
    if (!m_manager || !m_manager->setInMediaChannel(uid, false))
        return;
    if (TQRealTimeInterface *d = m_manager->getDelegate())
        d->userGetOfflineRTC(uid);
}

// Delivers a data stream message to the manager, provided its sender is in the message channel as
// well.
void TQRTCDataHanlder::onStreamMessageRTC_slot(long uid, QString messageBody, qint64 arrivedAtMs)
{
    if (!m_manager)
        return;
    // Set before the sender is checked, so a message that is then dropped still counts as a sign
    // of life from the media channel. It takes the current time, not the message's arrival time.
    m_manager->setLastMediaReceiveMs(currentTimeMillis());
    // The media channel vouches for a number only: what its data stream
    // carries speaks for a student only while he himself is in the class's
    // message channel. Anything else is dropped, so many lines a minute.
    if (!m_manager->isInMessageChannel(uid)) {
        // The log gets the sender and the size of the body but not its text, and is limited by
        // kTracedPerMinute.
        SenderLog::write(CLog::LEVEL_LOG, QString(), uid, QStringLiteral("data-stream messages without his login"),
                         qint64(messageBody.size()),
                         QStringLiteral("[RTC] TQRTCDataHanlder: data-stream message of uid=%1, not in the message "
                                        "channel, dropped")
                             .arg(uid),
                         SenderLog::kTracedPerMinute);
        return;
    }
    // Null stands for the missing binary part. The body becomes UTF-8, and the arrival time goes
    // along so that the wait in the inbox is not lost.
    m_manager->deliverFromStudent(messageBody.toStdString(), nullptr, uid, arrivedAtMs);
}

void TQRTCDataHanlder::onJoinChannelSuccessRTC_slot(long uid, int)
{
    CLog::printf("[RTC] TQRTCDataHanlder::onJoinChannelSuccessRTC uid=%ld", uid);
    // Covers a missing manager and a missing delegate in one test; the slots below use the same
    // form.
    if (TQRealTimeInterface *d = m_manager ? m_manager->getDelegate() : nullptr)
        d->mediaNetworkConnected();
}

void TQRTCDataHanlder::onLeaveChannelRTC_slot()
{
    CLog::printf("[RTC] TQRTCDataHanlder::onLeaveChannelRTC_slot");
    // The delegate learns of leaving the media channel as logoutRtc.
    if (TQRealTimeInterface *d = m_manager ? m_manager->getDelegate() : nullptr)
        d->logoutRtc();
}

void TQRTCDataHanlder::onRemoteVideoStateChanged_slot(long uid, int state, int reason, int)
{
    const SenderLog::PacedScope paced(uid, TQRealTimeManager::isListedStudent(uid));
    CLog::printf("[RTC] TQRTCDataHanlder::onRemoteVideoStateChanged uid=%ld state=%d reason=%d", uid, state, reason);
    // In image video mode the change stops here, after being logged. With no ongoing course there
    // is no mode to ask, and the report goes through.
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (course && course->isImageVideoMode())
        return;
    if (TQRealTimeInterface *d = m_manager ? m_manager->getDelegate() : nullptr)
        d->onRemoteVideoStateChanged(uid, state, reason);
}

void TQRTCDataHanlder::onRemoteAudioStateChanged_slot(long uid, int state, int reason, int)
{
    const SenderLog::PacedScope paced(uid, TQRealTimeManager::isListedStudent(uid));
    CLog::printf("[RTC] TQRTCDataHanlder::onRemoteAudioStateChanged uid=%ld state=%d reason=%d", uid, state, reason);
    // Audio changes are passed on in image video mode too, unlike video ones.
    if (TQRealTimeInterface *d = m_manager ? m_manager->getDelegate() : nullptr)
        d->onRemoteAudioStateChanged(uid, state, reason);
}

void TQRTCDataHanlder::onNetworkQuality_slot(long uid, int txQuality, int rxQuality)
{
    // No check of the uid is made here, so the delegate can receive reports for users it was never
    // told had joined.
    if (TQRealTimeInterface *d = m_manager ? m_manager->getDelegate() : nullptr)
        d->onNetworkQuality(uid, txQuality, rxQuality);
}

void TQRTCDataHanlder::onRemoteVideoStats_slot(long uid, int width, int height, int receivedBitrate,
                                              int decoderOutputFps, int rendererOutputFps, int packetLossRate,
                                              int rxStreamType, int frozenRate, int totalFrozenTime)
{
    if (TQRealTimeInterface *d = m_manager ? m_manager->getDelegate() : nullptr)
        d->onRemoteVideoStats(uid, width, height, receivedBitrate, decoderOutputFps, rendererOutputFps,
                              packetLossRate, rxStreamType, frozenRate, totalFrozenTime);
}

void TQRTCDataHanlder::onRemoteAudioStats_slot(long uid, int quality, int networkTransportDelay,
                                              int jitterBufferDelay, int audioLossRate, int numChannels,
                                              int receivedSampleRate, int receivedBitrate, int totalFrozenTime,
                                              int frozenRate)
{
    if (TQRealTimeInterface *d = m_manager ? m_manager->getDelegate() : nullptr)
        d->onRemoteAudioStats(uid, quality, networkTransportDelay, jitterBufferDelay, audioLossRate, numChannels,
                              receivedSampleRate, receivedBitrate, totalFrozenTime, frozenRate);
}

void TQRTCDataHanlder::onLocalVideoFallBackToAudioOnly_slot(bool isFallBackToAudio)
{
    CLog::printf("[RTC] TQRTCDataHanlder::onLocalVideoFallBackToAudioOnly isFallBackToAudio=%d", isFallBackToAudio ? 1 : 0);
    if (TQRealTimeInterface *d = m_manager ? m_manager->getDelegate() : nullptr)
        d->onLocalVideoFallBackToAudioOnly(isFallBackToAudio);
}

void TQRTCDataHanlder::onRemoteVideoFallBackToAudioOnly_slot(long uid, bool isFallBackToAudio)
{
    // The report ends with this log line; only the local fallback goes on to the delegate.
    CLog::printf("[RTC] TQRTCDataHanlder::onRemoteVideoFallBackToAudioOnly uid=%ld isFallBackToAudio=%d", uid,
                 isFallBackToAudio ? 1 : 0);
}

void TQRTCDataHanlder::onUserAudioVolumeIndication_slot(std::shared_ptr<TQAudioVolumeInfo> info)
{
    // The delegate gets a plain pointer that is only lent: the record may be freed once this slot
    // returns, so it must copy what it wants to keep. A null record is dropped.
    if (info && m_manager && m_manager->getDelegate())
        m_manager->getDelegate()->onUserAudioVolumeIndication(info.get());
}

void TQRTCDataHanlder::onAudioMixingStateChanged_slot(int state, int errorCode)
{
    // State and error code are passed through unread, leaving their meaning to the delegate.
    if (TQRealTimeInterface *d = m_manager ? m_manager->getDelegate() : nullptr)
        d->onAudioMixingStateChanged(state, errorCode);
}

void TQRTCDataHanlder::onLocalVideoStateChanged_slot(bool enabled)
{
    if (TQRealTimeInterface *d = m_manager ? m_manager->getDelegate() : nullptr)
        d->onLocalVideoStateChanged(enabled);
}

void TQRTCDataHanlder::onLocalAudioStateChanged_slot(bool enabled)
{
    if (TQRealTimeInterface *d = m_manager ? m_manager->getDelegate() : nullptr)
        d->onLocalAudioStateChanged(enabled);
}

void TQRTCDataHanlder::onClientRoleChanged_slot(int oldRole, int newRole)
{
    // Both roles are forwarded as received, so the delegate can tell the direction of the change.
    if (TQRealTimeInterface *d = m_manager ? m_manager->getDelegate() : nullptr)
        d->onClientRoleChanged(oldRole, newRole);
}
