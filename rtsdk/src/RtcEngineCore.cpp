/*
 * Keeps one engine's place in a channel and turns what the network, the mixer and its own timers
 * say into calls on the sink. Reports pass through a queue, while sound and pictures come straight
 * from their own threads; both reach the sink only under mGate. join enters the network and then
 * starts the threads, leave undoes both, and release also cuts off the sink for good. State is
 * read or changed under mMutex, which is let go before the network or the sink is called.
 */
#include "RtcEngineCore.h"

#include <algorithm>
#include <cmath>

#include "Runtime.h"

namespace rtsdk {

namespace {
using Clock = std::chrono::steady_clock;
// The report thread wakes this often and checks what is due, so a volume or quality report can
// come about 50 ms later than its period says. Pictures are offered every 66666 microseconds,
// about 15 times a second.
const auto kReportCheck = std::chrono::milliseconds(50);
const auto kQualityPeriod = std::chrono::milliseconds(2000);
const auto kFramePeriod = std::chrono::microseconds(1000000 / 15);
} // namespace

// The object has to be owned by a shared_ptr: join and post call shared_from_this, which throws
// without an owner.
RtcEngineCore::RtcEngineCore(std::string name, RtcEngineSink *sink)
    : mName(std::move(name))
    , mQueue(Runtime::instance().newQueue(mName))
    , mSink(sink)
    , mMixer([this](int state, int reason) {
        // Weak: a report racing the engine's end is dropped, never posted
        // for an engine being destroyed.
        if (auto self = weak_from_this().lock())
            self->injected(RtcEvent { RtcEventKind::AudioMixingState, 0, { state, reason } });
    })
{
}

RtcEngineCore::~RtcEngineCore()
{
    // Needed when release was not called: the thread functions hold a plain this pointer and must
    // not run once the members are gone.
    mMixer.shutDown();
    stopThreads();
}

int RtcEngineCore::logged(const std::string &call, int result, const std::string &object)
{
    // An empty object name stands for the engine itself. The text "x" with the result -2 is
    // recorded as "x = -2".
    Runtime::instance().log().record(object.empty() ? mName : object, call + " = " + std::to_string(result));
    return result;
}

void RtcEngineCore::note(const std::string &call, const std::string &object)
{
    Runtime::instance().log().record(object.empty() ? mName : object, call);
}

int RtcEngineCore::initialize(bool withHandler)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // A refused call also takes back an earlier success, so join and createStream answer
    // kErrNotReady again.
    mInitialized = withHandler;
    return withHandler ? 0 : kErrInvalid;
}

void RtcEngineCore::setSecret(const std::string &secret)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSecret = secret;
}

void RtcEngineCore::setMode(const std::string &mode)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mMode = mode;
}

void RtcEngineCore::setVolumeInterval(int ms)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mVolumeIntervalMs = ms;
    // The wait starts anew, so the first report after a change comes a full interval later. An
    // interval of 0 is never due, because reportTick asks for more than 0.
    mNextVolume = Clock::now() + std::chrono::milliseconds(ms);
}

void RtcEngineCore::setMixedFrames(int, int)
{
    // The audio thread always runs at 48000 Hz with 1024 samples per call;
    // the call is logged by the vendor side.
}

// The caller must hold mMutex.
Publishing RtcEngineCore::publishingLocked() const
{
    Publishing p;
    p.audio = mAudioEnabled && !mAudioMuted;
    p.video = mVideoEnabled && !mVideoMuted;
    return p;
}

void RtcEngineCore::enableLocal(bool video, bool enabled)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        (video ? mVideoEnabled : mAudioEnabled) = enabled;
    }
    republish();
}

void RtcEngineCore::muteLocal(bool video, bool muted)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        (video ? mVideoMuted : mAudioMuted) = muted;
    }
    republish();
}

void RtcEngineCore::republish()
{
    // One change told at a time, so that the network ends with the last.
    std::lock_guard<std::mutex> telling(mPublishMutex);
    Publishing now;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Compared with what the network was last told, so a switch that changes nothing sends
        // nothing: muting audio that is already disabled leaves audio false. Outside a channel the
        // switches are only remembered, and join reads them.
        now = publishingLocked();
        if (!mJoined || now == mPublished)
            return;
        mPublished = now;
    }
    // The network calls into engines with its own lock held: never under ours.
    Runtime::instance().rtcNetwork().publish(this, now);
}

// Checks run from the cheapest on: not initialized, already in a channel, a fault set for this
// channel, then the network's own refusal. State changes only after the network has accepted, so a
// refused join leaves the engine as it was.
int RtcEngineCore::join(const std::string &channel, uint32_t uid, const std::string &token)
{
    std::string secret, mode;
    Publishing publishing;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mInitialized)
            return kErrNotReady;
        if (mJoined)
            return kErrRejected;
        secret = mSecret;
        mode = mMode;
        publishing = publishingLocked();
    }
    if (const int refused = Runtime::instance().faults().rtcJoinFault(channel))
        return refused;
    // The join is answered at once, like the real network's first reply, but
    // its report comes on the callback thread.
    const long long given =
        Runtime::instance().rtcNetwork().join(shared_from_this(), channel, uid, secret, mode, publishing, token);
    // The answer is either the uid in use or a negative error. The wide type holds every 32-bit
    // uid and still leaves room for the negatives.
    if (given < 0)
        return int(given);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mJoined = true;
        mPublished = publishing;
        mChannel = channel;
        mUid = uint32_t(given);
        mJoinedAt = Clock::now();
        // Both timers count from the join, so the first quality report comes after about two
        // seconds.
        mNextQuality = mJoinedAt + kQualityPeriod;
        mNextVolume = mJoinedAt + std::chrono::milliseconds(mVolumeIntervalMs);
    }
    const uint32_t own = uint32_t(given);
    // A test may hold the report back (the engine is in the channel
    // meanwhile) to order it against the message side's.
    std::weak_ptr<RtcEngineCore> weak = shared_from_this();
    // The held report keeps only a weak reference, so it does not keep the engine alive. When it
    // is let go, reportJoined checks that the engine is still in that channel with that uid.
    const bool held = Runtime::instance().faults().holdRtcJoinReport([weak, channel, own] {
        if (auto self = weak.lock())
            self->reportJoined(channel, own);
    });
    if (!held)
        post([channel, own](RtcEngineSink *sink) { sink->joinSuccess(channel, own, 0); });
    // A switch while the join was under way counts from now on.
    republish();
    // 1024 samples at 48000 Hz give a period of 21333 microseconds. The threads start last, when
    // the state they read is complete.
    mAudio.start(std::chrono::microseconds(1000000LL * kSamplesPerCall / kSampleRate), [this] { audioTick(); });
    mRender.start(kFramePeriod, [this] {
        std::lock_guard<std::mutex> gate(mGate);
        if (mSink)
            mSink->renderTick();
    });
    mReports.start(kReportCheck, [this] { reportTick(); });
    return 0;
}

void RtcEngineCore::reportJoined(const std::string &channel, uint32_t uid)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Left (or joined elsewhere) while the report was held: nothing to say.
        if (!mJoined || mChannel != channel || mUid != uid)
            return;
    }
    post([channel, uid](RtcEngineSink *sink) { sink->joinSuccess(channel, uid, 0); });
}

int RtcEngineCore::leave()
{
    unsigned int duration = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Leaving while outside a channel succeeds and reports nothing, which lets release call
        // this without asking first.
        if (!mJoined)
            return 0;
        mJoined = false;
        // Forgotten, so that members met in the next channel are announced from the start again.
        mAudioPlaying.clear();
        mVideoPlaying.clear();
        mVideoSeen.clear();
        // Whole seconds, rounded down: 2.9 seconds are reported as 2.
        duration = unsigned(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - mJoinedAt).count());
    }
    // The ticks ask the network about this engine, so they are stopped before it leaves. This is
    // done without mMutex because the ticks take it too.
    stopThreads();
    Runtime::instance().rtcNetwork().leave(this);
    post([duration](RtcEngineSink *sink) { sink->leftChannel(duration); });
    return 0;
}

void RtcEngineCore::stopThreads()
{
    mAudio.stop();
    mRender.stop();
    mReports.stop();
}

// Needs initialize but not a channel. Ids count up and leave does not reset them, so a stream made
// earlier can still be used after the next join.
int RtcEngineCore::createStream(int *streamId)
{
    if (!streamId)
        return kErrInvalid;
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mInitialized)
        return kErrNotReady;
    *streamId = ++mStreams;
    return 0;
}

int RtcEngineCore::sendStream(int streamId, const char *data, unsigned long length)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mJoined)
            return kErrNotReady;
        if (streamId < 1 || streamId > mStreams || !data || length == 0 || length > kMaxStreamMessage)
            return kErrInvalid;
    }
    // Copied by length, so zero bytes inside the data are kept and the caller's buffer is free
    // afterwards.
    Runtime::instance().rtcNetwork().sendStream(this, streamId, std::string(data, length));
    return 0;
}

void RtcEngineCore::push(I420Picture picture)
{
    Runtime::instance().rtcNetwork().pushFrame(this, std::move(picture));
}

bool RtcEngineCore::pictureOf(uint32_t uid, uint64_t shown, I420Picture &picture)
{
    return Runtime::instance().rtcNetwork().frameOf(this, uid, shown, picture);
}

void RtcEngineCore::release()
{
    mMixer.shutDown();
    leave();
    // leave returns early when the engine is not in a channel, so the threads are stopped here in
    // any case.
    stopThreads();
    // Waits for a sink call in progress; after this no other can start, and a leftChannel still in
    // the queue is dropped. It must not be called from inside a sink call, which already holds
    // this mutex.
    std::lock_guard<std::mutex> gate(mGate);
    mSink = nullptr;
}

// The way for all reports to the sink. A job holds a weak reference and looks at the sink only
// when it runs, so one that comes after release does nothing. mMutex is free while it runs, so the
// client may call the engine from its callback.
void RtcEngineCore::post(std::function<void(RtcEngineSink *)> job)
{
    std::weak_ptr<RtcEngineCore> weak = shared_from_this();
    mQueue->post([weak, job = std::move(job)] {
        auto self = weak.lock();
        if (!self)
            return;
        std::lock_guard<std::mutex> gate(self->mGate);
        if (self->mSink)
            job(self->mSink);
    });
}

int RtcEngineCore::elapsedMs() const
{
    // Takes mMutex itself, so callers must have let it go; the same holds for injected and
    // postRemoteState.
    std::lock_guard<std::mutex> lock(mMutex);
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - mJoinedAt).count());
}

void RtcEngineCore::userJoined(uint32_t uid, Publishing publishing)
{
    const int elapsed = elapsedMs();
    post([uid, elapsed](RtcEngineSink *sink) { sink->userJoined(uid, elapsed); });
    // A member heard sends its (test) sound unless muted, and the real SDK
    // says which.
    if (!publishing.audio) {
        postRemoteState(RtcEventKind::RemoteAudioState, uid, kRemoteStopped, kReasonRemoteMuted);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // A member already known to be sounding is not announced twice.
        if (!mAudioPlaying.insert(uid).second)
            return;
    }
    postRemoteState(RtcEventKind::RemoteAudioState, uid, kRemoteStarting, kReasonRemoteUnmuted);
    postRemoteState(RtcEventKind::RemoteAudioState, uid, kRemoteDecoding, kReasonRemoteUnmuted);
}

void RtcEngineCore::userPublishing(uint32_t uid, Publishing publishing)
{
    bool audioStarted = false, audioStopped = false, videoStopped = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // insert and erase tell whether anything changed, so the same news twice gives one report.
        // The reports wait until the lock is released because posting them takes it again.
        if (publishing.audio)
            audioStarted = mAudioPlaying.insert(uid).second;
        else
            audioStopped = mAudioPlaying.erase(uid) > 0;
        // Video that starts again is reported once its pictures come (the
        // report tick), as at the first time.
        if (!publishing.video)
            videoStopped = mVideoPlaying.erase(uid) > 0;
    }
    if (audioStarted)
        postRemoteState(RtcEventKind::RemoteAudioState, uid, kRemoteDecoding, kReasonRemoteUnmuted);
    if (audioStopped)
        postRemoteState(RtcEventKind::RemoteAudioState, uid, kRemoteStopped, kReasonRemoteMuted);
    if (videoStopped)
        postRemoteState(RtcEventKind::RemoteVideoState, uid, kRemoteStopped, kReasonRemoteMuted);
}

void RtcEngineCore::userOffline(uint32_t uid, int reason)
{
    bool audio = false, video = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        audio = mAudioPlaying.erase(uid) > 0;
        video = mVideoPlaying.erase(uid) > 0;
        // Only going offline, or an own leave, forgets that the member's video was seen. If the
        // member returns, its first picture is again reported as starting.
        mVideoSeen.erase(uid);
    }
    if (video)
        postRemoteState(RtcEventKind::RemoteVideoState, uid, kRemoteStopped, kReasonRemoteOffline);
    if (audio)
        postRemoteState(RtcEventKind::RemoteAudioState, uid, kRemoteStopped, kReasonRemoteOffline);
    post([uid, reason](RtcEngineSink *sink) { sink->userOffline(uid, reason); });
}

void RtcEngineCore::postRemoteState(RtcEventKind kind, uint32_t uid, int state, int reason)
{
    // RtcEngine::event reads these three by position.
    injected(RtcEvent { kind, uid, { state, reason, elapsedMs() } });
}

void RtcEngineCore::reportNewVideo(const std::vector<uint32_t> &uids, uint32_t own)
{
    std::vector<uint32_t> started, resumed;
    for (uint32_t uid : uids) {
        if (uid == own)
            continue;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (!mJoined || mVideoPlaying.count(uid))
                continue;
        }
        // Asked outside the engine's lock: the network calls into engines
        // with its own lock held.
        if (!Runtime::instance().rtcNetwork().hasFrameOf(this, uid))
            continue;
        std::lock_guard<std::mutex> lock(mMutex);
        // The lock was released in between, so the insert checks again. Example: the first picture
        // of uid 7 gives starting and decoding; after a mute, its next picture gives decoding
        // only.
        if (mVideoPlaying.insert(uid).second)
            (mVideoSeen.insert(uid).second ? started : resumed).push_back(uid);
    }
    for (uint32_t uid : started) {
        postRemoteState(RtcEventKind::RemoteVideoState, uid, kRemoteStarting, kReasonRemoteUnmuted);
        postRemoteState(RtcEventKind::RemoteVideoState, uid, kRemoteDecoding, kReasonRemoteUnmuted);
    }
    for (uint32_t uid : resumed)
        postRemoteState(RtcEventKind::RemoteVideoState, uid, kRemoteDecoding, kReasonRemoteUnmuted);
}

void RtcEngineCore::streamMessage(uint32_t uid, int streamId, const std::string &data)
{
    // The job owns a copy of the data, so the pointer the sink gets holds until the callback
    // returns.
    post([uid, streamId, data](RtcEngineSink *sink) { sink->streamMessage(uid, streamId, data.data(), data.size()); });
}

void RtcEngineCore::injected(const RtcEvent &event)
{
    std::string channel;
    uint32_t own = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Channel and uid are taken now and not at delivery, so the event describes the moment it
        // happened even if the engine moves on while it is queued.
        channel = mChannel;
        own = mUid;
    }
    const int elapsed = elapsedMs();
    post([event, channel, own, elapsed](RtcEngineSink *sink) { sink->event(event, channel, own, elapsed); });
}

void RtcEngineCore::reportTick()
{
    const auto now = Clock::now();
    bool volume = false, quality = false;
    uint32_t own = 0;
    bool ownAudio = false;
    std::set<uint32_t> sounding;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mJoined)
            return;
        own = mUid;
        ownAudio = mPublished.audio;
        sounding = mAudioPlaying;
        if (mVolumeIntervalMs > 0 && now >= mNextVolume) {
            volume = true;
            // Counted from now, not from the missed time, so a late tick does not cause a burst of
            // reports to catch up.
            mNextVolume = now + std::chrono::milliseconds(mVolumeIntervalMs);
        }
        if (now >= mNextQuality) {
            quality = true;
            mNextQuality = now + kQualityPeriod;
        }
    }
    const std::vector<uint32_t> uids = Runtime::instance().rtcNetwork().audibleUids(this);
    // A member's first pushed picture shows its video as playing, as a real
    // peer's published video does.
    reportNewVideo(uids, own);
    if (!volume && !quality)
        return;
    if (volume) {
        // The own user is reported as uid 0, as the real SDKs do; a muted
        // member is silent.
        RtcEvent report { RtcEventKind::VolumeIndication, 0, {} };
        int total = 0;
        for (uint32_t uid : uids) {
            const bool heard = uid == own ? ownAudio : sounding.count(uid) > 0;
            // A made-up level that stays the same for a member and lies between 20 and 219: uid
            // 1234 gives 34 + 20 = 54. A silent member gets 0.
            const int level = heard ? int(uid % 200) + 20 : 0;
            report.values.push_back(uid == own ? 0 : int(uid));
            report.values.push_back(level);
            // The total is the loudest level, not the sum. It goes in last, where the event's
            // reader expects it.
            total = std::max(total, level);
        }
        report.values.push_back(total);
        injected(report);
    }
    if (quality)
        for (uint32_t uid : uids)
            injected(RtcEvent { RtcEventKind::NetworkQuality, uid == own ? 0u : uid, { 1, 1 } });
}

void RtcEngineCore::audioTick()
{
    // A 440 Hz tone, the same on both channels, continuous across calls: the
    // own microphone while it is switched on, the others' sound while one of
    // them sends it.
    bool recording = false, playing = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Muting does not count here: it stops the publishing, while the record buffer still
        // carries the tone.
        recording = mAudioEnabled;
        playing = !mAudioPlaying.empty();
    }
    int16_t pcm[kSamplesPerCall * kChannels];
    // The position in the whole tone, so that each call goes on where the last one ended. After
    // three calls first is 3072 and timeMs is 64.
    const long long first = mAudioFrames * kSamplesPerCall;
    for (int i = 0; i < kSamplesPerCall; ++i) {
        const double t = double(first + i) / kSampleRate;
        const int16_t v = int16_t(3000 * std::sin(2 * M_PI * 440 * t));
        pcm[2 * i] = v;
        pcm[2 * i + 1] = v;
    }
    const long long timeMs = first * 1000 / kSampleRate;
    ++mAudioFrames;
    const int n = kSamplesPerCall * kChannels;
    int16_t record[n], playback[n], mixed[n];
    const auto fill = [&pcm, n](int16_t *out, bool sounding) {
        if (sounding)
            std::copy(pcm, pcm + n, out);
        else
            std::fill(out, out + n, int16_t(0));
    };
    fill(record, recording);
    fill(playback, playing);
    fill(mixed, recording || playing);
    // Taken only once the buffers are filled, so release waits no longer than the sink call
    // itself.
    std::lock_guard<std::mutex> gate(mGate);
    if (mSink)
        mSink->audioFrame(record, playback, mixed, kSamplesPerCall, kChannels, kSampleRate, timeMs);
}

} // namespace rtsdk
