/*
 * Turns the callbacks that an SDK engine makes into short text lines that a test can wait for,
 * list or count. A test calls join, then sends stream messages or pushes pictures, and checks the
 * outcome in the log. The callbacks overridden here append through one method, which takes the
 * mutex and wakes waiting threads. join must come before send because it creates the data stream
 * that send writes to. The peer is its own engine's event handler, so the engine has to end before
 * the object does.
 */
#pragma once
// A bare stand-in engine driven straight through the SDK interface: the
// student's side of a media channel in the tests. Writes down what its
// listener, audio observer and renderers get, thread-safe.

#include "agora/IAgoraRtcEngine.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class RtcTestPeer : public agora::rtc::IRtcEngineEventHandler
{
public:
    RtcTestPeer() : engine(createAgoraRtcEngine()) { }
    // Does nothing more if a derived destructor has already ended the engine.
    ~RtcTestPeer() override { shutdown(); }
    /** Ends the engine; a derived peer calls it in its own destructor, before
     *  the listener it is stops being whole. */
    void shutdown()
    {
        if (engine)
            engine->release(true);
        // Null marks the engine as ended, so a second shutdown skips the release. join, send and
        // media need a live engine.
        engine = nullptr;
    }

    // Returns only what joinChannel reports; the outcome arrives later as an event such as "joined
    // room 7".
    int join(const char *channel, unsigned int uid, const std::string &secret, const char *mode = "aes-128-xts",
             const std::string &token = std::string())
    {
        agora::rtc::RtcEngineContext context;
        context.eventHandler = this;
        context.appId = "app";
        engine->initialize(context);
        // Secret and mode are set before joinChannel so that the channel is encrypted from the
        // start.
        engine->setEncryptionSecret(secret.c_str());
        engine->setEncryptionMode(mode);
        // Fills streamId, with a stream that is neither reliable nor ordered.
        engine->createDataStream(&streamId, false, false);
        return engine->joinChannel(token.c_str(), channel, "", uid);
    }
    int send(const std::string &text) { return engine->sendStreamMessage(streamId, text.data(), text.size()); }
    agora::media::IMediaEngine *media()
    {
        // Starts as null, so a query that writes nothing gives a null result.
        void *p = nullptr;
        engine->queryInterface(agora::rtc::IID_MEDIA_ENGINE, &p);
        return static_cast<agora::media::IMediaEngine *>(p);
    }
    /** Pushes a flat I420 picture of the given size and luma; the SDK's result. */
    int pushFlatPicture(int width, int height, unsigned char luma)
    {
        // I420 holds a full luma plane and two quarter-size chroma planes, thus 3/2 bytes per
        // pixel: 4x2 takes 8 + 4 = 12 bytes. The sizes should be even for this to come out
        // exactly. The chroma bytes get the luma value too.
        std::vector<unsigned char> pixels(size_t(width * height * 3 / 2), luma);
        agora::media::ExternalVideoFrame frame;
        frame.format = agora::media::ExternalVideoFrame::VIDEO_PIXEL_I420;
        frame.buffer = pixels.data();
        frame.stride = width;
        frame.height = height;
        // The pixels live only until this method returns.
        return media()->pushVideoFrame(&frame);
    }

    std::vector<std::string> events() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return log;
    }
    /** Waits until an event equal to `event` was written down. */
    bool waitFor(const std::string &event, int timeoutMs = 5000) const
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The log is searched before the first sleep, so an event that came earlier ends the wait
        // at once. To tell a repeated event from the first one, use count.
        return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (const auto &e : log)
                if (e == event)
                    return true;
            return false;
        });
    }

    void onJoinChannelSuccess(const char *channel, agora::rtc::uid_t uid, int) override
    {
        add("joined " + std::string(channel) + " " + std::to_string(uid));
    }
    void onRejoinChannelSuccess(const char *channel, agora::rtc::uid_t uid, int) override
    {
        add("rejoined " + std::string(channel) + " " + std::to_string(uid));
    }
    void onUserJoined(agora::rtc::uid_t uid, int) override { add("user " + std::to_string(uid)); }
    void onUserOffline(agora::rtc::uid_t uid, int reason) override
    {
        add("offline " + std::to_string(uid) + " " + std::to_string(reason));
    }
    void onStreamMessage(agora::rtc::uid_t uid, int, const char *data, unsigned long length) override
    {
        // Built from the length, so zero bytes inside the data are kept.
        add("stream " + std::to_string(uid) + " " + std::string(data, length));
    }
    void onLeaveChannel(const agora::rtc::RtcStats &) override { add("left"); }
    void onRemoteVideoStateChanged(agora::rtc::uid_t uid, int state, int reason, int) override
    {
        add("video " + std::to_string(uid) + " " + std::to_string(state) + " " + std::to_string(reason));
    }
    void onRemoteAudioStateChanged(agora::rtc::uid_t uid, int state, int reason, int) override
    {
        add("audio " + std::to_string(uid) + " " + std::to_string(state) + " " + std::to_string(reason));
    }
    void onAudioMixingStateChanged(int state, int reason) override
    {
        add("mixing " + std::to_string(state) + " " + std::to_string(reason));
    }
    /** How many events equal to `event` were written down. */
    int count(const std::string &event) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(std::count(log.begin(), log.end(), event));
    }

    agora::rtc::IRtcEngine *engine;
    // Stays -1 until join creates the stream.
    int streamId = -1;

protected:
    void add(const std::string &event)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            log.push_back(event);
        }
        // Notified after the lock is gone, so a woken waiter can take the mutex straight away.
        changed.notify_all();
    }

private:
    // Mutable so that the const readers can lock and wait.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::string> log;
};
