#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "AudioMixer.h"
#include "CallbackQueue.h"
#include "RtcHub.h"
#include "Ticker.h"

namespace rtsdk {

/** What an engine's vendor side turns into its own listener, observer and
 *  renderer calls. The core calls it on the engine's callback thread
 *  (everything but the last two), its audio thread (audioFrame) and its
 *  render thread (renderTick); never after the engine was released. */
class RtcEngineSink
{
public:
    virtual ~RtcEngineSink() = default;
    virtual void joinSuccess(const std::string &channel, uint32_t uid, int elapsed) = 0;
    virtual void leftChannel(unsigned int durationS) = 0;
    virtual void userJoined(uint32_t uid, int elapsed) = 0;
    virtual void userOffline(uint32_t uid, int reason) = 0;
    virtual void streamMessage(uint32_t uid, int streamId, const char *data, unsigned long length) = 0;
    /** Rejoin, states, statistics, volumes, quality and the rest. */
    virtual void event(const RtcEvent &event, const std::string &channel, uint32_t ownUid, int elapsed) = 0;
    /** The own microphone, the sound of the others and the two mixed. */
    virtual void audioFrame(int16_t *record, int16_t *playback, int16_t *mixed, int samples, int channels,
                            int sampleRate, long long timeMs) = 0;
    virtual void renderTick() = 0;
};

/** The vendor-neutral state of one media engine: its channel, data streams,
 *  encryption, the callback, audio and render threads and the periodic
 *  reports. Shared with the jobs queued for it, so it outlives the engine
 *  object; the sink is called only until release. */
class RtcEngineCore : public RtcEndpoint, public std::enable_shared_from_this<RtcEngineCore>
{
public:
    static const int kSampleRate = 48000;
    static const int kSamplesPerCall = 1024;
    static const int kChannels = 2;
    static const int kErrInvalid = -2;
    static const int kErrNotReady = -7;
    static const int kErrRejected = -17;
    static const int kMaxStreamMessage = 1024;
    // Remote audio and video states and reasons, as the real SDKs report
    // them for a peer that publishes.
    static const int kRemoteStopped = 0;
    static const int kRemoteStarting = 1;
    static const int kRemoteDecoding = 2;
    static const int kReasonRemoteMuted = 5;
    static const int kReasonRemoteUnmuted = 6;
    static const int kReasonRemoteOffline = 7;

    RtcEngineCore(std::string name, RtcEngineSink *sink);
    ~RtcEngineCore() override;

    const std::string &name() const { return mName; }
    /** Logs `call = result` on this engine (or on `object` when given). */
    int logged(const std::string &call, int result, const std::string &object = std::string());
    void note(const std::string &call, const std::string &object = std::string());

    int initialize(bool withHandler);
    void setSecret(const std::string &secret);
    void setMode(const std::string &mode);
    void setVolumeInterval(int ms);
    void setMixedFrames(int sampleRate, int samplesPerCall);
    /** The local switches (enableLocalAudio / enableLocalVideo) and stream
     *  mutes: an engine sends its sound or pictures while the switch is on
     *  and the stream not muted. The members hear each change. */
    void enableLocal(bool video, bool enabled);
    void muteLocal(bool video, bool muted);
    int join(const std::string &channel, uint32_t uid, const std::string &token = std::string());
    /** Posts the join's success report held back by the stand-in's control,
     *  unless the engine has left that channel since. */
    void reportJoined(const std::string &channel, uint32_t uid);
    int leave();
    int createStream(int *streamId);
    int sendStream(int streamId, const char *data, unsigned long length);
    void push(I420Picture picture);
    /** What a renderer of uid that shows the picture numbered `shown` gets
     *  next: that user's last pushed picture once it is a newer one, nothing
     *  while it is the same (frames reach renderers as they come, not
     *  again), nor while the user sends no pictures. False when there is
     *  nothing to deliver. */
    bool pictureOf(uint32_t uid, uint64_t shown, I420Picture &out);
    /** The engine's audio mixing; its state reports come as mixing-state
     *  events on the callback thread. */
    AudioMixer &mixer() { return mMixer; }
    /** Leaves, stops the threads and shuts the sink off: no sink call starts
     *  afterwards and a running one has returned (unless this is called from
     *  that very call). */
    void release();

    // RtcEndpoint
    void userJoined(uint32_t uid, Publishing publishing) override;
    void userPublishing(uint32_t uid, Publishing publishing) override;
    void userOffline(uint32_t uid, int reason) override;
    void streamMessage(uint32_t uid, int streamId, const std::string &data) override;
    void injected(const RtcEvent &event) override;

private:
    void post(std::function<void(RtcEngineSink *)> job);
    /** What the engine sends now, from its switches and mutes. Under mMutex. */
    Publishing publishingLocked() const;
    /** Tells the network when what the engine sends changed. */
    void republish();
    /** Posts a remote audio or video state of uid, as the SDK reports it. */
    void postRemoteState(RtcEventKind kind, uint32_t uid, int state, int reason);
    /** The video of the members heard whose first picture came since the
     *  last tick is reported as decoding. */
    void reportNewVideo(const std::vector<uint32_t> &uids, uint32_t own);
    int elapsedMs() const;
    void reportTick();
    void audioTick();
    void stopThreads();

    const std::string mName;
    std::shared_ptr<CallbackQueue> mQueue;

    std::mutex mGate; // held while the sink runs
    RtcEngineSink *mSink; // null once released

    mutable std::mutex mMutex;
    bool mInitialized = false;
    bool mJoined = false;
    std::string mChannel;
    uint32_t mUid = 0;
    std::string mSecret;
    std::string mMode;
    int mStreams = 0;
    int mVolumeIntervalMs = 0;
    std::chrono::steady_clock::time_point mJoinedAt;
    std::chrono::steady_clock::time_point mNextVolume;
    std::chrono::steady_clock::time_point mNextQuality;
    long long mAudioFrames = 0;
    bool mAudioEnabled = true;
    bool mAudioMuted = false;
    bool mVideoEnabled = true;
    bool mVideoMuted = false;
    Publishing mPublished; // what the network was last told
    std::mutex mPublishMutex; // held while the network is told (never under mMutex)
    // Members whose audio or video was reported as playing; members whose
    // video played before (a resumed video is reported as decoding at once).
    std::set<uint32_t> mAudioPlaying;
    std::set<uint32_t> mVideoPlaying;
    std::set<uint32_t> mVideoSeen;

    Ticker mAudio;
    Ticker mRender;
    Ticker mReports;
    AudioMixer mMixer;
};

} // namespace rtsdk
