/*
 * Turns engine callbacks into calls on TQRTCEventHandlerInterface, so that handlers see no SDK
 * type. A callback typically logs through Traits, converts its arguments and gives a lambda to
 * report(), which has the delegate run it on the handlers. User ids become long, remote states
 * pass through the two map functions, and unusable network readings and null messages are dropped.
 * The borrowed delegate pointer is the only state, so the callbacks rely on no order among
 * themselves. Last-mile quality is ignored and an audio route change is only logged.
 */
#pragma once

#include "modules/live/communications/TQAudioVolumeInfo.h"
#include "modules/live/communications/TQRTCEventDelegate.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"

#include <QString>

#include <utility>

// The translation both SDKs' engine listeners share: each SDK callback
// becomes one report on every handler of the delegate, on the SDK's thread.
// Traits give the SDK's listener base and the few log lines that differ.
template <class Traits>
class TQRTCEventHandlerSdk : public Traits::Base
{
public:
    using uid_t = typename Traits::uid_t;

    // A null delegate is accepted: callbacks still log, but report nothing. Otherwise the delegate
    // must stay alive for as long as the engine can call this listener.
    explicit TQRTCEventHandlerSdk(TQRTCEventDelegate *delegate)
        : m_pEventDelegate(delegate)
    {
    }
    ~TQRTCEventHandlerSdk() override { m_pEventDelegate = nullptr; }

    // Remote states as the class window keeps them: 0 off, 1 held up by the
    // network, 2 playing, with the reason the window shows.
    static std::pair<int, int> mapAudioState(int state)
    {
        if (state == 0 || state == 4)
            return { 0, 2 };
        if (state == 3)
            return { 1, 1 };
        // Every other state counts as playing, including 1: mapAudioState(1) gives {2, 3}, while
        // mapVideoState gives {0, 2} for the same state.
        return { 2, 3 };
    }
    static std::pair<int, int> mapVideoState(int state, int reason)
    {
        // Video state 1 still counts as off, so the window shows playing only from a later state
        // such as 2.
        if (state == 0 || state == 1 || state == 4)
            return { 0, 2 };
        // Reason 8 matters only in state 3, where it changes the result from {1, 1} to {1, 5}.
        if (state == 3)
            return { 1, reason == 8 ? 5 : 1 };
        // Reason 9 changes only the second number: state 2 with reason 9 gives {2, 6}, with
        // another reason {2, 3}.
        return { 2, reason == 9 ? 6 : 3 };
    }

    void onJoinChannelSuccess(const char *channel, uid_t uid, int elapsed) override
    {
        Traits::logJoin(channel, uid, elapsed);
        report([&](TQRTCEventHandlerInterface *h) { h->onJoinChannelSuccessRTC(long(uid), elapsed); });
    }
    void onRejoinChannelSuccess(const char *channel, uid_t uid, int elapsed) override
    {
        Traits::logRejoin(channel, uid, elapsed);
        // A rejoin reaches the handlers as an ordinary join, so they must cope with several join
        // reports in one class. Only the log tells the two apart.
        report([&](TQRTCEventHandlerInterface *h) { h->onJoinChannelSuccessRTC(long(uid), elapsed); });
    }
    void onLeaveChannel(const typename Traits::RtcStats &) override
    {
        Traits::logLeave();
        report([](TQRTCEventHandlerInterface *h) { h->onLeaveChannelRTC(); });
    }
    void onClientRoleChanged(int oldRole, int newRole) override
    {
        report([&](TQRTCEventHandlerInterface *h) { h->onClientRoleChanged(oldRole, newRole); });
    }
    void onUserJoined(uid_t uid, int elapsed) override
    {
        Traits::logUserJoined(uid, elapsed);
        report([&](TQRTCEventHandlerInterface *h) { h->onUserJoinedRTC(long(uid), elapsed); });
    }
    void onUserOffline(uid_t uid, int reason) override
    {
        Traits::logUserOffline(uid, reason);
        report([&](TQRTCEventHandlerInterface *h) { h->onUserOffLineRTC(long(uid), reason); });
    }
    void onNetworkQuality(uid_t uid, int txQuality, int rxQuality) override
    {
        // 0 unknown, 6 down, 8 detecting: nothing to show.
        auto unusable = [](int q) { return q == 0 || q == 6 || q == 8; };
        // One unusable direction drops the whole report: txQuality 2 with rxQuality 6 tells the
        // handlers nothing, and they keep what they had.
        if (unusable(txQuality) || unusable(rxQuality))
            return;
        // The SDK uses uid 0 for the local user here. It is replaced by the signed-in user's id,
        // so handlers can match the reading to a real user.
        const long who = uid == 0 ? LoginManager::getUserID().toLong() : long(uid);
        report([&](TQRTCEventHandlerInterface *h) { h->onNetworkQuality(who, txQuality, rxQuality); });
    }
    void onLastmileQuality(int) override { }
    void onRemoteVideoStats(const typename Traits::RemoteVideoStats &s) override
    {
        // The fields are passed one by one in the order of the handler's parameters. Many are
        // plain numbers, so a swapped pair could still compile.
        report([&](TQRTCEventHandlerInterface *h) {
            h->onRemoteVideoStats(long(s.uid), s.width, s.height, s.receivedBitrate, s.decoderOutputFrameRate,
                                  s.rendererOutputFrameRate, s.packetLossRate, s.rxStreamType, s.frozenRate,
                                  s.totalFrozenTime);
        });
    }
    void onRemoteAudioStats(const typename Traits::RemoteAudioStats &s) override
    {
        report([&](TQRTCEventHandlerInterface *h) {
            h->onRemoteAudioStats(long(s.uid), s.quality, s.networkTransportDelay, s.jitterBufferDelay, s.audioLossRate,
                                  s.numChannels, s.receivedSampleRate, s.receivedBitrate, s.totalFrozenTime,
                                  s.frozenRate);
        });
    }
    void onLocalAudioStateChanged(int state, int) override
    {
        // Handlers learn only on or off: every state except 0 is reported as true, and the error
        // argument is dropped.
        report([&](TQRTCEventHandlerInterface *h) { h->onLocalAudioStateChanged(state != 0); });
    }
    void onRemoteAudioStateChanged(uid_t uid, int state, int reason, int elapsed) override
    {
        Traits::logRemoteAudioState(uid, state, reason, elapsed);
        // Mapped once, before the handlers are called, so they all get the same pair. The log line
        // above keeps the raw state and reason for the traits to use.
        const auto mapped = mapAudioState(state);
        report([&](TQRTCEventHandlerInterface *h) {
            h->onRemoteAudioStateChanged(long(uid), mapped.first, mapped.second, elapsed);
        });
    }
    void onAudioVolumeIndication(const typename Traits::AudioVolumeInfo *speakers, unsigned int speakerNumber,
                                 int totalVolume) override
    {
        // One record per handler: each queued receiver deletes its own.
        report([&](TQRTCEventHandlerInterface *h) {
            auto *info = new TQAudioVolumeInfo;
            // With a null array the lists stay empty, but the record is still sent with its total
            // volume.
            if (speakers) {
                for (unsigned int i = 0; i < speakerNumber; ++i) {
                    // Both lists grow together, so entry i of volumes belongs to entry i of
                    // userIds. The uid is passed on as it comes; a 0 is not replaced as in
                    // onNetworkQuality.
                    info->userIds.push_back(int(speakers[i].uid));
                    info->volumes.push_back(int(speakers[i].volume));
                }
            }
            info->totalVolume = totalVolume;
            h->onUserAudioVolumeIndication(info);
        });
    }
    void onFirstLocalVideoFrame(int width, int height, int elapsed) override
    {
        Traits::logFirstLocalVideoFrame(width, height, elapsed);
        report([&](TQRTCEventHandlerInterface *h) { h->onFirstLocalVideoFrame(width, height, elapsed); });
    }
    void onAudioMixingStateChanged(int state, int errorCode) override
    {
        report([&](TQRTCEventHandlerInterface *h) { h->onAudioMixingStateChanged(state, errorCode); });
    }
    void onLocalVideoStateChanged(int state, int) override
    {
        report([&](TQRTCEventHandlerInterface *h) { h->onLocalVideoStateChanged(state != 0); });
    }
    void onRemoteVideoStateChanged(uid_t uid, int state, int reason, int elapsed) override
    {
        const auto mapped = mapVideoState(state, reason);
        report([&](TQRTCEventHandlerInterface *h) {
            // Logged inside the lambda, so there is one line for each handler called, with its
            // address, and none when there is no handler. It shows the state before mapping.
            CLog::printf("[RTC] %s::onRemoteVideoStateChanged uid=%d state=%d reason=%d, handler=%p", Traits::kName,
                         int(uid), state, reason, static_cast<void *>(h));
            h->onRemoteVideoStateChanged(long(uid), mapped.first, mapped.second, elapsed);
        });
    }
    void onStreamMessage(uid_t uid, int, const char *data, unsigned long length) override
    {
        if (!data)
            return;
        // The length is passed because the data need not end in a null byte. Decoding happens
        // before the loop, so the handlers share one string.
        const QString body = QString::fromUtf8(data, int(length));
        report([&](TQRTCEventHandlerInterface *h) { h->onStreamMessageRTC(long(uid), body); });
    }
    void onAudioRouteChanged(int routing) override
    {
        CLog::printf("[RTC] %s:onAudioRouteChanged routing=%d", Traits::kName, routing);
    }
    void onLocalPublishFallbackToAudioOnly(bool fallback) override
    {
        report([&](TQRTCEventHandlerInterface *h) { h->onLocalVideoFallBackToAudioOnly(fallback); });
    }
    void onRemoteSubscribeFallbackToAudioOnly(uid_t uid, bool fallback) override
    {
        report([&](TQRTCEventHandlerInterface *h) { h->onRemoteVideoFallBackToAudioOnly(long(uid), fallback); });
    }

private:
    // Runs r on the delegate's handlers. Most lambdas capture the callback's arguments by
    // reference, so forEachHandler must finish calling them before it returns; a stored copy would
    // refer to variables that no longer exist. A handler that defers its work has to keep its own
    // values.
    template <class Report>
    void report(Report r) const
    {
        if (m_pEventDelegate)
            m_pEventDelegate->forEachHandler(r);
    }

    TQRTCEventDelegate *m_pEventDelegate; // not owned
};
