/*
 * Takes the vendor's engine calls, logs each with its result, and passes what has a lasting effect
 * to a shared RtcEngineCore. The core answers later through the RtcEngineSink methods, which look
 * up the client's handler and call it in the vendor's own types. Pictures and sound come the same
 * way, from the core's threads to the renderers and the observer that the client registered.
 * initialize must succeed before joinChannel does, and releaseNow has to run before the members
 * go, because the core's threads use them.
 */
#pragma once
// The media engine of both vendors, one template over the vendor's types
// (Api: see AgoraEntryPoints.cpp). The vendor adds what differs in shape:
// its volume indication and its release.

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "CallText.h"
#include "Runtime.h"
#include "RtcEngineCore.h"

namespace rtsdk {

// One object plays three parts: the vendor's engine, the sink its core reports into, and the
// callback its renderers are given. The two nested interfaces are members that point back to it,
// so pointers handed out by queryInterface are good only while the engine lives.
template <class Api>
class RtcEngine : public Api::IRtcEngine, public RtcEngineSink, public Api::IExternalVideoRenderCallback
{
public:
    using Canvas = typename Api::VideoCanvas;
    using Config = typename Api::VideoEncoderConfiguration;
    using uid_t = typename Api::uid_t;

    // The core gets this object before the later members are built. That works because the core's
    // constructor only stores the pointer; its threads start in join and its queue gets jobs only
    // after that or from later calls.
    RtcEngine()
        : mCore(std::make_shared<RtcEngineCore>(Runtime::instance().log().newObject(Api::kEngineKind), this))
        , mMedia(*this)
        , mParameter(*this)
    {
    }

    int initialize(const typename Api::RtcEngineContext &context) override
    {
        {
            // The handler is stored even when the context is then refused. In that case the core
            // stays uninitialized, so a later join is answered with kErrNotReady.
            std::lock_guard<std::mutex> lock(mMutex);
            mHandler = context.eventHandler;
        }
        // Three things are required: a handler, a non-null app id and a non-empty one. A missing
        // one makes the core answer kErrInvalid.
        const bool ok = context.eventHandler && context.appId && *context.appId;
        return log("initialize(" + Api::contextText(context) + ")", mCore->initialize(ok));
    }
    int queryInterface(typename Api::INTERFACE_ID_TYPE iid, void **inter) override
    {
        // An unknown id or a null inter keeps this -1, and *inter is then left untouched. On
        // success the caller gets a member of the engine, not a new object, so calling release()
        // on it only writes a log line.
        int result = -1;
        if (inter && iid == Api::IID_MEDIA_ENGINE) {
            *inter = static_cast<typename Api::IMediaEngine *>(&mMedia);
            result = 0;
        } else if (inter && iid == Api::IID_RTC_ENGINE_PARAMETER) {
            *inter = static_cast<typename Api::IRtcEngineParameter *>(&mParameter);
            result = 0;
        }
        return log(calltext::call("queryInterface", int(iid)), result);
    }
    const char *getVersion(int *build) override
    {
        if (build)
            *build = kBuild;
        // Written through note, because logged takes only an int result and the answer here is a
        // string.
        mCore->note(calltext::call("getVersion") + " = " + calltext::arg(kVersion));
        return kVersion;
    }

    // The setters from here on that pass nothing to mCore keep nothing: the value is logged, at
    // most checked, and has no later effect. Where there is a check, a bad value is answered with
    // -2.
    int setLogFile(const char *p) override { return log(calltext::call("setLogFile", p), p ? 0 : -2); }
    int setLogFilter(unsigned int f) override { return log(calltext::call("setLogFilter", f), 0); }
    int setLogFileSize(unsigned int kb) override { return log(calltext::call("setLogFileSize", kb), 0); }
    int setClientRole(int role) override
    {
        // Only 1 and 2 are accepted. The role is not kept, and this call raises no
        // onClientRoleChanged by itself; that callback comes from a ClientRoleChanged event.
        return log(calltext::call("setClientRole", role), role == 1 || role == 2 ? 0 : -2);
    }
    int setChannelProfile(int p) override { return log(calltext::call("setChannelProfile", p), 0); }
    int enableWebSdkInteroperability(bool e) override { return log(calltext::call("enableWebSdkInteroperability", e), 0); }
    int enableAudioQualityIndication(bool e) override { return log(calltext::call("enableAudioQualityIndication", e), 0); }
    int adjustRecordingSignalVolume(int v) override
    {
        // Both ends count: 0 and 400 give 0, while -1 and 401 give -2.
        return log(calltext::call("adjustRecordingSignalVolume", v), v >= 0 && v <= 400 ? 0 : -2);
    }
    int setAudioTransportParameters(int mode, int bitrate, int channels) override
    {
        return log(calltext::call("setAudioTransportParameters", mode, bitrate, channels), 0);
    }
    int setEncryptionSecret(const char *secret) override
    {
        // A null secret is stored as an empty one. The core reads the secret and the mode only in
        // join, so a change made inside a channel takes effect at the next join.
        mCore->setSecret(secret ? secret : "");
        // The secret itself stays out of the log, as a real SDK keeps it.
        return log(calltext::call("setEncryptionSecret", std::string(secret ? std::strlen(secret) : 0, '*')), 0);
    }
    int setEncryptionMode(const char *mode) override
    {
        mCore->setMode(mode ? mode : "");
        return log(calltext::call("setEncryptionMode", mode), 0);
    }
    int setMixedAudioFrameParameters(int rate, int samples) override
    {
        mCore->setMixedFrames(rate, samples);
        return log(calltext::call("setMixedAudioFrameParameters", rate, samples), 0);
    }
    int setLocalPublishFallbackOption(int o) override { return log(calltext::call("setLocalPublishFallbackOption", o), 0); }
    int setRemoteSubscribeFallbackOption(int o) override
    {
        return log(calltext::call("setRemoteSubscribeFallbackOption", o), 0);
    }
    int setLocalVideoMirrorMode(int m) override { return log(calltext::call("setLocalVideoMirrorMode", m), 0); }
    int setRemoteDefaultVideoStreamType(int t) override
    {
        return log(calltext::call("setRemoteDefaultVideoStreamType", t), 0);
    }
    int enableDualStreamMode(bool e) override { return log(calltext::call("enableDualStreamMode", e), 0); }
    int createDataStream(int *streamId, bool reliable, bool ordered) override
    {
        const int result = mCore->createStream(streamId);
        // The id is read back only on success. The core refuses a null streamId, so a result of 0
        // also proves that the pointer can be dereferenced.
        const std::string id = result == 0 ? " -> " + std::to_string(*streamId) : std::string();
        return log(calltext::call("createDataStream", reliable, ordered) + id, result);
    }
    int sendStreamMessage(int streamId, const char *data, unsigned long length) override
    {
        // Only the length goes into the log, not the payload. The core checks the stream id, the
        // data and the size.
        return log(calltext::call("sendStreamMessage", streamId, length), mCore->sendStream(streamId, data, length));
    }
    int enableVideo() override { return log(calltext::call("enableVideo"), 0); }
    int setVideoEncoderConfiguration(const Config &c) override
    {
        return log(calltext::call("setVideoEncoderConfiguration", c.dimensions.width, c.dimensions.height, c.frameRate,
                                  c.minFrameRate, c.bitrate, c.minBitrate, c.orientationMode, c.degradationPreference,
                                  c.mirrorMode),
                   0);
    }
    int setAudioProfile(int p, int s) override { return log(calltext::call("setAudioProfile", p, s), 0); }
    int enableAudio() override { return log(calltext::call("enableAudio"), 0); }
    int startPreview() override { return log(calltext::call("startPreview"), 0); }
    int stopPreview() override { return log(calltext::call("stopPreview"), 0); }
    int joinChannel(const char *token, const char *channelId, const char *info, uid_t uid) override
    {
        // A null or empty channel is refused here and never reaches the core; a null token is
        // passed on as an empty string. The join is done before the log line is written, so
        // onJoinChannelSuccess can reach the client before this call has returned.
        const int result =
            channelId && *channelId ? mCore->join(channelId, uid, token ? token : "") : RtcEngineCore::kErrInvalid;
        return log(calltext::call("joinChannel", token, channelId, info, uid), result);
    }
    int leaveChannel() override { return log(calltext::call("leaveChannel"), mCore->leave()); }
    int enableLocalAudio(bool e) override
    {
        // The first argument picks the track: false is audio, true is video. Enabling and muting
        // are separate switches, and a track is published only while it is enabled and not muted.
        // Example: with the audio already muted, enableLocalAudio(false) changes nothing that the
        // network has to hear.
        mCore->enableLocal(false, e);
        return log(calltext::call("enableLocalAudio", e), 0);
    }
    int muteLocalAudioStream(bool m) override
    {
        mCore->muteLocal(false, m);
        return log(calltext::call("muteLocalAudioStream", m), 0);
    }
    int enableLocalVideo(bool e) override
    {
        mCore->enableLocal(true, e);
        return log(calltext::call("enableLocalVideo", e), 0);
    }
    int muteLocalVideoStream(bool m) override
    {
        mCore->muteLocal(true, m);
        return log(calltext::call("muteLocalVideoStream", m), 0);
    }
    int setupLocalVideo(const Canvas &c) override
    {
        return log(calltext::call("setupLocalVideo", c.view, c.renderMode, c.uid), 0);
    }
    // Sets, replaces or removes the renderer of one remote user. Without a view, without a
    // factory, or when the factory returns null, made stays null and setRenderer only drops the
    // old renderer. Each of these cases returns 0; only uid 0 is refused.
    int setupRemoteVideo(const Canvas &c) override
    {
        const std::string text = calltext::call("setupRemoteVideo", c.view, c.renderMode, c.uid);
        if (c.uid == 0)
            return log(text, RtcEngineCore::kErrInvalid);
        // Logged before the factory runs, so that the log shows the call first and the
        // createRenderInstance it leads to after it.
        log(text, 0);
        typename Api::IExternalVideoRender *made = nullptr;
        typename Api::IExternalVideoRenderFactory *factory = nullptr;
        {
            // The factory is copied out and called with the lock released. It is client code and
            // may call back into the engine, for instance to register another factory, which takes
            // this same non-recursive mutex.
            std::lock_guard<std::mutex> lock(mMutex);
            factory = mFactory;
        }
        if (c.view && factory) {
            typename Api::ExternalVideoRenderContext context;
            context.renderCallback = this;
            context.view = c.view;
            context.renderMode = c.renderMode;
            made = factory->createRenderInstance(context);
            mCore->note(calltext::call("createRenderInstance", c.uid) + " = " + calltext::arg(static_cast<void *>(made)),
                        mCore->name() + ".media");
            // Initialized before setRenderer makes it visible to renderTick, so the render thread
            // cannot deliver a picture to a renderer that is not ready.
            if (made)
                made->initialize();
        }
        setRenderer(c.uid, made);
        return 0;
    }
    int muteRemoteVideoStream(uid_t uid, bool m) override { return log(calltext::call("muteRemoteVideoStream", uid, m), 0); }
    int setRemoteVideoStreamType(uid_t uid, int t) override
    {
        return log(calltext::call("setRemoteVideoStreamType", uid, t), t == 0 || t == 1 ? 0 : -2);
    }
    int enableLoopbackRecording(bool e, const char *device) override
    {
        return log(calltext::call("enableLoopbackRecording", e, device), 0);
    }
    int startAudioMixing(const char *path, bool loopback, bool replace, int cycle) override
    {
        // A null path goes to the mixer as an empty string. The mixer's state changes come back
        // through the core as AudioMixingState events and end in onAudioMixingStateChanged.
        return log(calltext::call("startAudioMixing", path, loopback, replace, cycle),
                   mCore->mixer().start(path ? path : ""));
    }
    int stopAudioMixing() override { return log(calltext::call("stopAudioMixing"), mCore->mixer().stop()); }
    int pauseAudioMixing() override { return log(calltext::call("pauseAudioMixing"), mCore->mixer().pause()); }
    int resumeAudioMixing() override { return log(calltext::call("resumeAudioMixing"), mCore->mixer().resume()); }
    int adjustAudioMixingVolume(int v) override { return log(calltext::call("adjustAudioMixingVolume", v), 0); }
    int adjustAudioMixingPlayoutVolume(int v) override
    {
        return log(calltext::call("adjustAudioMixingPlayoutVolume", v), 0);
    }
    int adjustAudioMixingPublishVolume(int v) override
    {
        return log(calltext::call("adjustAudioMixingPublishVolume", v), 0);
    }
    int setAudioMixingPosition(int ms) override
    {
        return log(calltext::call("setAudioMixingPosition", ms), mCore->mixer().setPosition(ms));
    }
    int getAudioMixingCurrentPosition() override
    {
        return log(calltext::call("getAudioMixingCurrentPosition"), mCore->mixer().position());
    }
    int getAudioMixingDuration() override
    {
        return log(calltext::call("getAudioMixingDuration"), mCore->mixer().duration());
    }

    // IExternalVideoRenderCallback
    void onViewSizeChanged(int width, int height) override
    {
        mCore->note(calltext::call("onViewSizeChanged", width, height), mCore->name() + ".media");
    }
    void onViewDestroyed() override { mCore->note(calltext::call("onViewDestroyed"), mCore->name() + ".media"); }

protected:
    // Protected, so client code cannot delete the engine through this type and has to go through
    // the vendor class's release. If that already called releaseNow, this second call does
    // nothing; if not, it stops the core's threads before the members they use are destroyed.
    ~RtcEngine() override { releaseNow(); }

    int volumeIndication(int interval, int smooth, const std::string &text)
    {
        // Zero or less turns the reports off: 200 asks for one about every 200 ms, while -5 is
        // stored as 0.
        mCore->setVolumeInterval(interval > 0 ? interval : 0);
        return log(text, smooth >= 0 ? 0 : -2);
    }
    /** Leaves, stops every thread, ends the renderers. */
    void releaseNow()
    {
        // Lets an explicit release be followed by the destructor with the work done once, so that
        // no renderer is released twice.
        if (mReleased)
            return;
        mReleased = true;
        // This has to come first. Once it returns, the core's sink pointer is null and no sink
        // call is running, so renderTick can no longer be using a renderer that is released below.
        mCore->release();
        std::map<uid_t, typename Api::IExternalVideoRender *> renderers;
        {
            // The map is emptied under the lock and the renderers are released after it, so that
            // client code does not run with mRenderMutex held.
            std::lock_guard<std::mutex> lock(mRenderMutex);
            renderers.swap(mRenderers);
        }
        for (auto &entry : renderers)
            entry.second->release();
    }
    // Both arguments are evaluated before this runs, so a line is written after the core has done
    // its work and shows the real result. Handing the result back lets a method log and return in
    // one expression.
    int log(const std::string &text, int result) { return mCore->logged(text, result); }

    // Shared, because the network is given a shared pointer at join and queued jobs hold weak
    // ones. The core may therefore outlive this object; release has cleared its sink by then.
    const std::shared_ptr<RtcEngineCore> mCore;

private:
    static constexpr const char *kVersion = "3.7.2-standin";
    static const int kBuild = 0x2a;

    // Keeps no state of its own: what is registered here lands in the engine's fields, under the
    // engine's mutexes. Its log lines carry the engine's name with ".media" added.
    class MediaEngine : public Api::IMediaEngine
    {
    public:
        explicit MediaEngine(RtcEngine &engine) : e(engine) { }
        void release() override { e.mCore->note("release()", name()); }
        int registerAudioFrameObserver(typename Api::IAudioFrameObserver *o) override
        {
            // audioFrame holds this mutex while it calls the observer. When this call returns, the
            // previous observer is therefore no longer running and will not be called again, and
            // the client may destroy it. For the same reason an observer must not register or
            // unregister from inside its own callbacks.
            std::lock_guard<std::mutex> lock(e.mObserverMutex);
            e.mObserver = o;
            return e.mCore->logged(calltext::call("registerAudioFrameObserver", static_cast<void *>(o)), 0, name());
        }
        int registerVideoRenderFactory(typename Api::IExternalVideoRenderFactory *f) override
        {
            {
                // A new factory serves later setupRemoteVideo calls only; renderers that already
                // exist stay in place.
                std::lock_guard<std::mutex> lock(e.mMutex);
                e.mFactory = f;
            }
            return e.mCore->logged(calltext::call("registerVideoRenderFactory", static_cast<void *>(f)), 0, name());
        }
        int setExternalVideoSource(bool enable, bool useTexture) override
        {
            {
                std::lock_guard<std::mutex> lock(e.mMutex);
                e.mExternalSource = enable;
            }
            return e.mCore->logged(calltext::call("setExternalVideoSource", enable, useTexture), 0, name());
        }
        int pushVideoFrame(typename Api::ExternalVideoFrame *frame) override
        {
            bool external;
            {
                std::lock_guard<std::mutex> lock(e.mMutex);
                external = e.mExternalSource;
            }
            // Two refusals are told apart: -7 when the external source is not switched on, and -2
            // for a null frame, a null buffer or a size that is not positive.
            int result = -2;
            if (!external)
                result = -7;
            else if (frame && frame->buffer && frame->stride > 0 && frame->height > 0) {
                // The pixels are copied before this returns, so the caller may reuse its buffer at
                // once.
                e.mCore->push(toI420(*frame));
                result = 0;
            }
            // Frames come many times a second: only failures are logged.
            if (result != 0)
                e.mCore->logged(calltext::call("pushVideoFrame", frame ? int(frame->format) : -1), result, name());
            return result;
        }

    private:
        std::string name() const { return e.mCore->name() + ".media"; }
        // Packs a pushed frame tightly: a full Y plane, then U and V with a quarter of its size
        // each. The stride, counted in pixels, serves as the width.
        static I420Picture toI420(const typename Api::ExternalVideoFrame &f)
        {
            I420Picture p;
            // Both sides are rounded down to even numbers, since each chroma sample covers two by
            // two pixels: 641 x 361 becomes 640 x 360, with 230400 bytes of Y and 345600 in all.
            p.width = f.stride & ~1;
            p.height = f.height & ~1;
            const int ySize = p.width * p.height;
            // 128 is neutral chroma. Formats whose colour is not copied below therefore come out
            // as a grey picture.
            p.bytes.assign(ySize * 3 / 2, 128);
            const auto *src = static_cast<const uint8_t *>(f.buffer);
            if (f.format == Api::ExternalVideoFrame::VIDEO_PIXEL_I420) {
                // Planes of the pushed stride: Y, then U and V of a quarter.
                for (int y = 0; y < p.height; ++y)
                    std::memcpy(&p.bytes[y * p.width], src + y * f.stride, p.width);
                // Source offsets use the pushed stride and height, target offsets the rounded
                // ones. For 640 x 360 U starts at byte 230400 and V at 230400 + 320 * 180 =
                // 288000, which is also ySize * 5 / 4.
                const uint8_t *u = src + f.stride * f.height;
                const uint8_t *v = u + (f.stride / 2) * (f.height / 2);
                for (int y = 0; y < p.height / 2; ++y) {
                    std::memcpy(&p.bytes[ySize + y * p.width / 2], u + y * (f.stride / 2), p.width / 2);
                    std::memcpy(&p.bytes[ySize * 5 / 4 + y * p.width / 2], v + y * (f.stride / 2), p.width / 2);
                }
            } else if (f.format == Api::ExternalVideoFrame::VIDEO_PIXEL_BGRA) {
                for (int y = 0; y < p.height; ++y)
                    for (int x = 0; x < p.width; ++x) {
                        const uint8_t *px = src + (y * f.stride + x) * 4;
                        // The usual integer BT.601 luma, with bytes in the order blue, green, red.
                        // Black gives 128 / 256 + 16 = 16 and white gives 56228 / 256 + 16 = 235,
                        // so the result fits a byte. U and V keep their 128.
                        p.bytes[y * p.width + x] = uint8_t((66 * px[2] + 129 * px[1] + 25 * px[0] + 128) / 256 + 16);
                    }
            } else {
                // Other layouts start with a full-size Y plane.
                for (int y = 0; y < p.height; ++y)
                    std::memcpy(&p.bytes[y * p.width], src + y * f.stride, p.width);
            }
            return p;
        }
        RtcEngine &e;
    };

    class Parameter : public Api::IRtcEngineParameter
    {
    public:
        explicit Parameter(RtcEngine &engine) : e(engine) { }
        void release() override { e.mCore->note("release()", e.mCore->name() + ".param"); }
        int setParameters(const char *json) override
        {
            // Only the first character is checked: text starting with '{' is accepted without
            // being parsed, and null or anything else gives -2.
            return e.mCore->logged(calltext::call("setParameters", json), json && *json == '{' ? 0 : -2,
                                   e.mCore->name() + ".param");
        }

    private:
        RtcEngine &e;
    };

    // Swaps the renderer of one user; a null renderer only removes the old one. Waiting for the
    // lock lets a delivery in progress finish, and once the old renderer is out of the map
    // renderTick cannot find it, so it can be released after the lock is let go.
    void setRenderer(uid_t uid, typename Api::IExternalVideoRender *renderer)
    {
        typename Api::IExternalVideoRender *old = nullptr;
        {
            std::lock_guard<std::mutex> lock(mRenderMutex);
            auto it = mRenderers.find(uid);
            if (it != mRenderers.end()) {
                old = it->second;
                mRenderers.erase(it);
            }
            // A new renderer starts with the last picture.
            mShown.erase(uid);
            if (renderer)
                mRenderers[uid] = renderer;
        }
        if (old)
            old->release();
    }
    // Returns a copy, so that the callbacks run without mMutex and a handler may call engine
    // methods that take it.
    typename Api::IRtcEngineEventHandler *handler()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mHandler;
    }

    // RtcEngineSink
    void joinSuccess(const std::string &channel, uint32_t uid, int elapsed) override
    {
        // The channel text belongs to the caller and is valid only during the callback; a client
        // that needs it later has to copy it. A null handler drops the report.
        if (auto *h = handler())
            h->onJoinChannelSuccess(channel.c_str(), uid, elapsed);
    }
    void leftChannel(unsigned int duration) override
    {
        // Only the duration is filled in, in whole seconds as the core counts it.
        typename Api::RtcStats stats;
        stats.duration = duration;
        if (auto *h = handler())
            h->onLeaveChannel(stats);
    }
    void userJoined(uint32_t uid, int elapsed) override
    {
        if (auto *h = handler())
            h->onUserJoined(uid, elapsed);
    }
    void userOffline(uint32_t uid, int reason) override
    {
        if (auto *h = handler())
            h->onUserOffline(uid, reason);
    }
    void streamMessage(uint32_t uid, int streamId, const char *data, unsigned long length) override
    {
        if (auto *h = handler())
            h->onStreamMessage(uid, streamId, data, length);
    }
    void event(const RtcEvent &ev, const std::string &channel, uint32_t own, int elapsed) override;
    void audioFrame(int16_t *record, int16_t *playback, int16_t *mixed, int samples, int channels, int rate,
                    long long timeMs) override
    {
        // Runs on the core's audio thread and keeps the lock over all three callbacks. They share
        // one frame and only the buffer is switched between them; the buffers are the tick's local
        // arrays, so an observer must not keep the pointers.
        std::lock_guard<std::mutex> lock(mObserverMutex);
        if (!mObserver)
            return;
        typename Api::IAudioFrameObserver::AudioFrame frame;
        frame.samples = samples;
        frame.channels = channels;
        frame.samplesPerSec = rate;
        frame.renderTimeMs = timeMs;
        frame.buffer = record;
        mObserver->onRecordAudioFrame(frame);
        frame.buffer = playback;
        mObserver->onPlaybackAudioFrame(frame);
        frame.buffer = mixed;
        mObserver->onMixedAudioFrame(frame);
    }
    void renderTick() override
    {
        // Held during deliverFrame too, so that setRenderer cannot release a renderer in use. A
        // renderer must therefore not call setupRemoteVideo from inside deliverFrame.
        std::lock_guard<std::mutex> lock(mRenderMutex);
        for (auto &entry : mRenderers) {
            // A renderer without an entry starts here at serial 0. A false answer from pictureOf
            // means there is nothing to deliver, so an unchanged picture is not sent again on each
            // tick.
            uint64_t &shown = mShown[entry.first];
            if (!mCore->pictureOf(entry.first, shown, mPicture))
                continue;
            shown = mPicture.serial;
            const I420Picture &p = mPicture;
            typename Api::VideoFrame frame;
            frame.width = p.width;
            frame.height = p.height;
            // The three planes lie one after another in mPicture. For 320 x 240 Y takes 76800
            // bytes, U starts at 76800 and V at 96000, with strides of 320 and 160. The next pass
            // overwrites the buffer, so the pointers hold only for this delivery.
            const int ySize = p.width * p.height;
            frame.yBuffer = p.bytes.data();
            frame.uBuffer = p.bytes.data() + ySize;
            frame.vBuffer = p.bytes.data() + ySize * 5 / 4;
            frame.yStride = p.width;
            frame.uStride = frame.vStride = p.width / 2;
            entry.second->deliverFrame(frame, 0, false);
        }
    }

    MediaEngine mMedia;
    Parameter mParameter;
    bool mReleased = false;
    // Guards the handler, the factory and the source flag. It is held just to copy or set them,
    // not while client code runs.
    std::mutex mMutex;
    typename Api::IRtcEngineEventHandler *mHandler = nullptr;
    typename Api::IExternalVideoRenderFactory *mFactory = nullptr;
    bool mExternalSource = false;
    std::mutex mObserverMutex;
    typename Api::IAudioFrameObserver *mObserver = nullptr;
    std::mutex mRenderMutex;
    std::map<uid_t, typename Api::IExternalVideoRender *> mRenderers;
    // Under the render mutex: the serial of the picture each renderer has,
    // and the picture being delivered (its buffer is reused).
    std::map<uid_t, uint64_t> mShown;
    I420Picture mPicture;
};

// Hands an event to the matching vendor callback. The values have no names, so their order is the
// contract with whoever builds the event: for the two remote states it is state, reason, elapsed,
// as postRemoteState in the core fills them.
template <class Api>
void RtcEngine<Api>::event(const RtcEvent &ev, const std::string &channel, uint32_t own, int elapsed)
{
    auto *h = handler();
    if (!h)
        return;
    // A missing value reads as 0, so a short list is harmless: with two values, v(2) is 0.
    auto v = [&ev](size_t i) { return i < ev.values.size() ? ev.values[i] : 0; };
    switch (ev.kind) {
    case RtcEventKind::RemoteAudioState:
        h->onRemoteAudioStateChanged(ev.uid, v(0), v(1), v(2));
        break;
    case RtcEventKind::RemoteVideoState:
        h->onRemoteVideoStateChanged(ev.uid, v(0), v(1), v(2));
        break;
    case RtcEventKind::RemoteVideoStats: {
        typename Api::RemoteVideoStats s;
        s.uid = ev.uid;
        s.delay = v(0);
        s.width = v(1);
        s.height = v(2);
        s.receivedBitrate = v(3);
        s.decoderOutputFrameRate = v(4);
        s.rendererOutputFrameRate = v(5);
        s.packetLossRate = v(6);
        s.rxStreamType = v(7);
        s.totalFrozenTime = v(8);
        s.frozenRate = v(9);
        h->onRemoteVideoStats(s);
        break;
    }
    case RtcEventKind::RemoteAudioStats: {
        typename Api::RemoteAudioStats s;
        s.uid = ev.uid;
        s.quality = v(0);
        s.networkTransportDelay = v(1);
        s.jitterBufferDelay = v(2);
        s.audioLossRate = v(3);
        s.numChannels = v(4);
        s.receivedSampleRate = v(5);
        s.receivedBitrate = v(6);
        s.totalFrozenTime = v(7);
        s.frozenRate = v(8);
        h->onRemoteAudioStats(s);
        break;
    }
    case RtcEventKind::LocalFallback:
        h->onLocalPublishFallbackToAudioOnly(v(0) != 0);
        break;
    case RtcEventKind::RemoteFallback:
        h->onRemoteSubscribeFallbackToAudioOnly(ev.uid, v(0) != 0);
        break;
    case RtcEventKind::AudioMixingState:
        h->onAudioMixingStateChanged(v(0), v(1));
        break;
    case RtcEventKind::LocalAudioState:
        h->onLocalAudioStateChanged(v(0), v(1));
        break;
    case RtcEventKind::LocalVideoState:
        h->onLocalVideoStateChanged(v(0), v(1));
        break;
    case RtcEventKind::ClientRoleChanged:
        h->onClientRoleChanged(v(0), v(1));
        break;
    case RtcEventKind::FirstLocalVideoFrame:
        h->onFirstLocalVideoFrame(v(0), v(1), v(2));
        break;
    case RtcEventKind::AudioRoute:
        h->onAudioRouteChanged(v(0));
        break;
    case RtcEventKind::LastmileQuality:
        h->onLastmileQuality(v(0));
        break;
    case RtcEventKind::NetworkQuality:
        h->onNetworkQuality(ev.uid, v(0), v(1));
        break;
    case RtcEventKind::VolumeIndication: {
        // The values are pairs of uid and level with the total at the end. { 0, 45, 7, 27, 45 }
        // gives (5 - 1) / 2 = 2 speakers and a total of 45. The test for an empty list is needed
        // because size() - 1 would wrap around.
        std::vector<typename Api::AudioVolumeInfo> speakers;
        const size_t pairs = ev.values.empty() ? 0 : (ev.values.size() - 1) / 2;
        for (size_t i = 0; i < pairs; ++i) {
            typename Api::AudioVolumeInfo info;
            info.uid = uid_t(ev.values[2 * i]);
            info.volume = unsigned(ev.values[2 * i + 1]);
            speakers.push_back(info);
        }
        // With no speakers the client gets a null pointer and a count of 0, still with the total
        // if there is one.
        h->onAudioVolumeIndication(speakers.empty() ? nullptr : speakers.data(), unsigned(speakers.size()),
                                   ev.values.empty() ? 0 : ev.values.back());
        break;
    }
    case RtcEventKind::Rejoin:
        h->onRejoinChannelSuccess(channel.c_str(), own, elapsed);
        break;
    // Gives the handler a message with null data and length 0, which the core's sendStream refuses
    // to send, so it can come only as an event.
    case RtcEventKind::NullStreamMessage:
        h->onStreamMessage(ev.uid, 1, nullptr, 0);
        break;
    }
}

} // namespace rtsdk
