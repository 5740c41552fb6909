/*
 * Carries media engine reports from SDK threads to the GUI thread by two paths. Reports other than
 * stream messages travel as a signal to the slot with the same stem, their arguments copied into
 * the queued call. Students' stream messages go through an inbox instead, which holds a bounded
 * number and passes them on in slices, so a burst doesn't fill the GUI thread's event queue. The
 * two paths are separate, so a stream message keeps no fixed order against the other reports.
 */
#pragma once

#include "modules/live/communications/TQRTCEventHandlerInterface.h"
#include "modules/live/communications/TQStudentInbox.h"

#include <memory>

class TQRealTimeManager;

// The real-time manager's one handler in its media engine's handler list.
// The engine calls it on SDK threads; each report is re-emitted as a signal
// and handled by the matching slot, queued onto the GUI thread, where the
// manager and its delegate are touched.
class TQRTCDataHanlder : public TQRTCEventHandlerInterface
{
    Q_OBJECT

public:
    // Queued slots run in the thread this object lives in, so it has to be created on the GUI
    // thread, or moved there, for the manager to be touched from that thread alone.
    explicit TQRTCDataHanlder(TQRealTimeManager *manager);
    // Qt drops calls still queued to a destroyed receiver, but doesn't wait for an SDK thread
    // already inside one of the handlers below. The engine must have stopped reporting to this
    // object before it is destroyed.
    ~TQRTCDataHanlder() override;

    void onFirstLocalVideoFrame(int width, int height, int elapsed) override;
    void onUserJoinedRTC(long uid, int elapsed) override;
    void onUserOffLineRTC(long uid, int reason) override;
    // The one report without a signal: it waits in m_inbox, and counts in waitingMessages() until
    // it is handled.
    void onStreamMessageRTC(long uid, QString messageBody) override;
    void onJoinChannelSuccessRTC(long uid, int elapsed) override;
    void onLeaveChannelRTC() override;
    void onRemoteVideoStateChanged(long uid, int state, int reason, int elapsed) override;
    void onRemoteAudioStateChanged(long uid, int state, int reason, int elapsed) override;
    void onNetworkQuality(long uid, int txQuality, int rxQuality) override;
    void onRemoteVideoStats(long uid, int width, int height, int receivedBitrate, int decoderOutputFps, int rendererOutputFps, int packetLossRate, int rxStreamType, int frozenRate, int totalFrozenTime) override;
    void onRemoteAudioStats(long uid, int quality, int networkTransportDelay, int jitterBufferDelay, int audioLossRate, int numChannels, int receivedSampleRate, int receivedBitrate, int totalFrozenTime, int frozenRate) override;
    void onLocalVideoFallBackToAudioOnly(bool isFallBackToAudio) override;
    void onRemoteVideoFallBackToAudioOnly(long uid, bool isFallBackToAudio) override;
    // The raw pointer has to go into exactly one shared_ptr; a second one made from the same
    // pointer would free the record twice.
    void onUserAudioVolumeIndication(TQAudioVolumeInfo *pAudioVolumeInfo) override;
    void onAudioMixingStateChanged(int state, int errorCode) override;
    void onLocalVideoStateChanged(bool enabled) override;
    void onLocalAudioStateChanged(bool enabled) override;
    void onClientRoleChanged(int oldRole, int newRole) override;

    // Students' data-stream messages received and not yet handled.
    int waitingMessages() const { return m_inbox.waiting(); }
    // The students on the class's list, whose messages the inbox keeps
    // over any other id's.
    void setListed(const std::vector<long> &uids) { m_inbox.setListed(uids); }

signals:
    void onFirstLocalVideoFrame_signal(int width, int height, int elapsed);
    void onUserJoinedRTC_signal(long uid, int elapsed);
    void onUserOffLineRTC_signal(long uid, int reason);
    void onJoinChannelSuccessRTC_signal(long uid, int elapsed);
    void onLeaveChannelRTC_signal();
    void onRemoteVideoStateChanged_signal(long uid, int state, int reason, int elapsed);
    void onRemoteAudioStateChanged_signal(long uid, int state, int reason, int elapsed);
    void onNetworkQuality_signal(long uid, int txQuality, int rxQuality);
    // Arguments are matched by position, and connecting checks their types only. Two of these ints
    // swapped in the signal or the slot still compile, and one figure is then read as another.
    void onRemoteVideoStats_signal(long uid, int width, int height, int receivedBitrate, int decoderOutputFps, int rendererOutputFps, int packetLossRate, int rxStreamType, int frozenRate, int totalFrozenTime);
    void onRemoteAudioStats_signal(long uid, int quality, int networkTransportDelay, int jitterBufferDelay, int audioLossRate, int numChannels, int receivedSampleRate, int receivedBitrate, int totalFrozenTime, int frozenRate);
    void onLocalVideoFallBackToAudioOnly_signal(bool isFallBackToAudio);
    void onRemoteVideoFallBackToAudioOnly_signal(long uid, bool isFallBackToAudio);
    // Shared, so that a report still queued when this handler goes is freed
    // with the discarded call.
    void onUserAudioVolumeIndication_signal(std::shared_ptr<TQAudioVolumeInfo> info);
    void onAudioMixingStateChanged_signal(int state, int errorCode);
    void onLocalVideoStateChanged_signal(bool enabled);
    void onLocalAudioStateChanged_signal(bool enabled);
    void onClientRoleChanged_signal(int oldRole, int newRole);

private slots:
    // A slot sees the manager as it is when the call is handled, not as it was when the SDK
    // reported.
    void onFirstLocalVideoFrame_slot(int width, int height, int elapsed);
    void onUserJoinedRTC_slot(long uid, int elapsed);
    void onUserOffLineRTC_slot(long uid, int reason);
    // arrivedAtMs keeps the time of arrival apart from the time of handling: a message that came
    // at 1000 and waited 400 ms is still handed over with 1000.
    void onStreamMessageRTC_slot(long uid, QString messageBody, qint64 arrivedAtMs);
    void onJoinChannelSuccessRTC_slot(long uid, int elapsed);
    void onLeaveChannelRTC_slot();
    void onRemoteVideoStateChanged_slot(long uid, int state, int reason, int elapsed);
    void onRemoteAudioStateChanged_slot(long uid, int state, int reason, int elapsed);
    void onNetworkQuality_slot(long uid, int txQuality, int rxQuality);
    void onRemoteVideoStats_slot(long uid, int width, int height, int receivedBitrate, int decoderOutputFps, int rendererOutputFps, int packetLossRate, int rxStreamType, int frozenRate, int totalFrozenTime);
    void onRemoteAudioStats_slot(long uid, int quality, int networkTransportDelay, int jitterBufferDelay, int audioLossRate, int numChannels, int receivedSampleRate, int receivedBitrate, int totalFrozenTime, int frozenRate);
    void onLocalVideoFallBackToAudioOnly_slot(bool isFallBackToAudio);
    void onRemoteVideoFallBackToAudioOnly_slot(long uid, bool isFallBackToAudio);
    void onUserAudioVolumeIndication_slot(std::shared_ptr<TQAudioVolumeInfo> info);
    void onAudioMixingStateChanged_slot(int state, int errorCode);
    void onLocalVideoStateChanged_slot(bool enabled);
    void onLocalAudioStateChanged_slot(bool enabled);
    void onClientRoleChanged_slot(int oldRole, int newRole);

private:
    TQRealTimeManager *m_manager; // not owned
    // The students' data-stream messages, handed to onStreamMessageRTC_slot
    // in slices.
    TQStudentInbox m_inbox;
};
