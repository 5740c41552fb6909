/*
 * Runs a live class over an RTC SDK chosen at compile time by Traits. The constructor creates the
 * engine, loadRTC configures it and joins the channel, and leaveRTC or the destructor releases it.
 * An object whose engine is gone can't be loaded again, because only the constructor creates one.
 * Media calls pass through to the engine after a null check, and those concerning video mostly
 * also ask videoAllowed(). Audio observers must be stored before loadRTC, which is where they are
 * registered.
 */
#pragma once

#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/communications/agora/TQRTCCommon.h"
#include "modules/live/videoprocess/ExternalVideoFrame.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"
#include "utils/storage/FileUtils.h"

#include <QDateTime>
#include <QString>

#include <cstring>
#include <memory>
#include <vector>

// The media engine over either SDK: both have one engine shape, so the
// sequence and values live here once. Traits name the SDK's types, the
// class's name for the logs, and the few calls whose shape differs (the
// factory, the release, the volume indication, the JSON parameters).
template <class Traits>
class TQRTCCommonSdk : public TQRTCCommon, public Traits::RenderFactory
{
public:
    using Engine = typename Traits::Engine;
    using MediaEngine = typename Traits::MediaEngine;
    using Handler = typename Traits::Handler;
    using AudioObserver = typename Traits::AudioObserver;

    // The app id buffer the SDK's context points into.
    static constexpr size_t kAppIdBuffer = 100;

    // The engine may be null here. The public methods check for that, while the private setup
    // steps don't and rely on loadRTC returning early.
    TQRTCCommonSdk()
        : m_pRtcEngine(Traits::createEngine())
    {
    }

    ~TQRTCCommonSdk() override
    {
        if (m_pMediaEngine)
            m_pMediaEngine->release();
        // Without a leave the SDK engine would go on calling the handler
        // deleted below: end it first.
        if (m_pRtcEngine) {
            // After leaveRTC the pointer is null, so leaving and releasing are not done twice.
            m_pRtcEngine->leaveChannel();
            Traits::releaseEngine(m_pRtcEngine);
        }
        m_pRtcEngine = nullptr;
        // The current handler goes after the engine's release; the retired ones follow when
        // m_retiredHandlers is destroyed, after this body.
        delete m_eventHandler;
    }

    // Every client of the class joins with this mode and the secret below.
    static constexpr const char *kEncryptionMode = "aes-128-xts";

    // The same secret on every client of the class: digits of a hash of the
    // course and schedule ids.
    static std::string encryptionSecret(long courseId, long courseScheduleId)
    {
        // The separator keeps id pairs apart: 1 and 23 give "1_23", while 12 and 3 give "12_3".
        const QByteArray seed = QByteArray::number(qint64(courseId)) + '_' + QByteArray::number(qint64(courseScheduleId));
        // This is 32-bit FNV-1a: xor the byte, then multiply, with the unsigned product wrapping
        // at 32 bits. The seed text, the constants and the decimal output must stay identical on
        // all clients, or their secrets no longer match.
        quint32 hash = 2166136261u;
        for (char c : seed) {
            hash ^= quint8(c);
            hash *= 16777619u;
        }
        return QByteArray::number(hash).toStdString();
    }

    // Copies the app id for the SDK's context: at most kAppIdBuffer - 1 bytes,
    // always terminated.
    static void copyAppId(const std::string &appId, char (&buffer)[kAppIdBuffer])
    {
        // An id of 120 bytes is cut to 99 with the terminator at index 99; one of 32 bytes is
        // copied whole with the terminator at index 32.
        const size_t n = std::min(appId.size(), kAppIdBuffer - 1);
        std::memcpy(buffer, appId.data(), n);
        buffer[n] = '\0';
    }

    // Returns the join call's code, or -1 without an engine. The ongoing course should be set
    // beforehand, because videoAllowed() decides during the setup which video steps are run at
    // all.
    int loadRTC(TQRTCLoadConfig config) override
    {
        m_courseId = config.courseId;
        m_courseScheduleId = config.courseScheduleId;
        m_appId = config.appId;
        if (!m_pRtcEngine) {
            // Left engines stay left: a new class gets a new engine.
            CLog::error(QStringLiteral("[RTC] no engine to load"), tag("loadRTC"));
            return -1;
        }
        if (m_eventHandler)
            m_retiredHandlers.emplace_back(m_eventHandler); // the SDK may still be in it
        m_eventHandler = new Handler(config.eventDelegate);

        // The order matters: initializeEngine obtains the media engine that addMediaObserver
        // needs, and joining comes last so that role, profile, encryption and encoder settings are
        // in place when the channel is entered.
        initializeEngine(m_eventHandler);
        setupSenderSetting();
        addMediaObserver();
        setupVideoSetting();
        setupAudioSetting();
        finishVideoSetting();

        int build = 0;
        const char *version = m_pRtcEngine->getVersion(&build);
        CLog::debug(QString::asprintf("[RTC] version %s %x", version ? version : "", build), tag("loadRTC"));

        // The channel name is the schedule id in decimal, so clients meet in one channel by
        // sharing that id.
        return joinChannel(config.token, std::to_string(config.courseScheduleId),
                           LoginManager::getUserID().toStdString());
    }

    bool isInterrupted() override { return false; }

    // Kind 0 selects 240x240 at bitrate 300 (minimum 200), kind 2 selects 820x520 and any other
    // kind 640x480, both at 1000 (minimum 800). The result is that of enableVideo(); 0 also comes
    // back when video is off or there is no engine.
    int setVideoEncoderConfiguration(int kind) override
    {
        if (!videoAllowed() || !m_pRtcEngine)
            return 0;
        typename Traits::EncoderConfig config;
        config.dimensions.width = kind == 0 ? 240 : kind == 2 ? 820 : 640;
        config.dimensions.height = kind == 0 ? 240 : kind == 2 ? 520 : 480;
        config.frameRate = 10;
        config.bitrate = kind == 0 ? 300 : 1000;
        config.minBitrate = kind == 0 ? 200 : 800;
        config.orientationMode = 0;
        CLog::printf("%s:%s::setVideoEncoderConfiguration() dimension.width=%d dimension.height=%d", "[ShareScreen]",
                     Traits::kName, config.dimensions.width, config.dimensions.height);
        m_pRtcEngine->setVideoEncoderConfiguration(config);
        return m_pRtcEngine->enableVideo();
    }

    int enableLoopbackRecording(bool enabled) override
    {
        return m_pRtcEngine ? m_pRtcEngine->enableLoopbackRecording(enabled, nullptr) : -1;
    }

    // Shuts down in dependency order: audio callbacks are detached first, then the local view,
    // then capture, channel and engine. The null pointers left behind turn later calls into no-ops
    // or error returns, and a second leave skips the engine part.
    void leaveRTC() override
    {
        if (m_pMediaEngine) {
            m_pMediaEngine->registerAudioFrameObserver(nullptr);
            m_pMediaEngine = nullptr; // the engine's release ends it
        }
        const QString lastLog = FileUtils::getTmpDir() + QLatin1Char('/') + QLatin1String(Traits::kLeaveLogFile);
        // Has to run while the engine still exists, since it detaches the view through
        // setupLocalVideo.
        setLocalVideoRenderer(0, nullptr);
        if (m_pRtcEngine) {
            // Moves the SDK log to the leave file before the shutdown calls, so that their output
            // goes there and not into the log of the session.
            m_pRtcEngine->setLogFile(lastLog.toUtf8().constData());
            m_pRtcEngine->stopPreview();
            m_pRtcEngine->enableLocalVideo(false);
            m_pRtcEngine->enableLocalAudio(false);
            m_pRtcEngine->leaveChannel();
            Traits::releaseEngine(m_pRtcEngine);
            m_pRtcEngine = nullptr;
        }
        CLog::printf("[RTC] %s::leaveRTC", Traits::kName);
    }

    void checkAudioFocusState(bool) override { }

    // A dropped frame returns 0, the same as a successful push, so the result can't tell the two
    // apart.
    int pushExternalVideoFrame(ExternalVideoFrame *frame) override
    {
        // The record is ours whatever happens; its pixels stay the producer's.
        std::unique_ptr<ExternalVideoFrame> owned(frame);
        if (!frame || !videoAllowed() || !m_pMediaEngine)
            return 0;
        typename Traits::SdkFrame sdk;
        sdk.type = Traits::SdkFrame::VIDEO_BUFFER_RAW_DATA;
        sdk.format = typename Traits::SdkFrame::VIDEO_PIXEL_FORMAT(mapPixelFormat(frame->format));
        // Only the pointer is passed on, so the producer must keep the pixels valid during the
        // push.
        sdk.buffer = frame->buffer;
        sdk.stride = frame->stride;
        sdk.height = frame->height;
        sdk.timestamp = frame->timestamp;
        return m_pMediaEngine->pushVideoFrame(&sdk);
    }

    // Turns the frame's format number into the SDK's: 0, 1, 2 and 8 pass unchanged, 16 becomes 1,
    // and anything else, such as 5, becomes 0.
    static int mapPixelFormat(int format)
    {
        switch (format) {
        case 0:
        case 1:
        case 2:
        case 8:
            return format;
        case 16:
            return 1;
        default:
            return 0;
        }
    }

    // A null view detaches the current one; leaveRTC uses this with uid 0.
    int setLocalVideoRenderer(long uid, void *view) override
    {
        CLog::debug(QStringLiteral("setLocalVideoRender %1").arg(uid), tag("setLocalVideoRenderer"));
        if (!videoAllowed()) {
            CLog::debug(QStringLiteral("video should not enable in course"), tag("setLocalVideoRenderer"));
            return 0;
        }
        return m_pRtcEngine ? m_pRtcEngine->setupLocalVideo(canvas(uid, view)) : 0;
    }

    int setRemoteVideoRenderer(long uid, void *view) override
    {
        CLog::debug(QStringLiteral("setRemoteVideoRenderer %1").arg(uid), tag("setRemoteVideoRenderer"));
        if (!videoAllowed() || !m_pRtcEngine)
            return 0;
        return m_pRtcEngine->setupRemoteVideo(canvas(uid, view));
    }

    // Works at three levels: capture, publishing and recording volume. A failure in one is logged
    // and the next is still tried.
    void enableLocalAudio(bool enabled) override
    {
        CLog::printf("[RTC] %s::enableLocalAudio enabled=%d", Traits::kName, enabled);
        // Stored before the engine check, so isLocalAudioEnabled() reports the last request and
        // not what the SDK achieved.
        m_localAudioEnabled = enabled;
        if (!m_pRtcEngine)
            return;
        int r = m_pRtcEngine->enableLocalAudio(enabled);
        if (r != 0)
            CLog::error(QStringLiteral("[RTC] enableLocalAudio %1 failed, return %2").arg(enabled ? 1 : 0).arg(r),
                        tag("enableLocalAudio"));
        // The SDK call takes the opposite sense: enabling audio means muting is false.
        r = m_pRtcEngine->muteLocalAudioStream(!enabled);
        if (r != 0)
            CLog::error(QStringLiteral("[RTC] muteLocalAudioStream %1 failed, return %2").arg(enabled ? 1 : 0).arg(r),
                        tag("enableLocalAudio"));
        m_pRtcEngine->adjustRecordingSignalVolume(enabled ? 100 : 0);
    }

    void enableLocalVideo(bool enabled) override
    {
        CLog::printf("[RTC] %s::enableLocalVideo enabled=%d", Traits::kName, enabled);
        CLog::printf("%s:%senableLocalVideo() enabled=%d", "[ShareScreen]", Traits::kName, enabled);
        // Returns before the flag is stored, so in a course without video isLocalVideoEnabled()
        // keeps its earlier value, which is true at first.
        if (!videoAllowed()) {
            CLog::debug(QStringLiteral("video should not enable in course"), tag("enableLocalVideo"));
            return;
        }
        m_localVideoEnabled = enabled;
        if (!m_pRtcEngine)
            return;
        int r = m_pRtcEngine->enableLocalVideo(enabled);
        if (r != 0)
            CLog::error(QStringLiteral("[RTC] enableLocalVideo %1 failed, return %2").arg(enabled ? 1 : 0).arg(r),
                        tag("enableLocalVideo"));
        r = m_pRtcEngine->muteLocalVideoStream(!enabled);
        if (r != 0)
            CLog::error(QStringLiteral("[RTC] muteLocalVideoStream %1 failed, return %2").arg(enabled ? 1 : 0).arg(r),
                        tag("enableLocalVideo"));
    }

    bool isLocalAudioEnabled() override { return m_localAudioEnabled; }
    bool isLocalVideoEnabled() override { return m_localVideoEnabled; }

    // The stream id stays -1 until setupSenderSetting creates a stream, so messages sent before
    // that, or in a course without video, are dropped silently.
    void sendRTCMessage(std::string messageBody) override
    {
        if (m_dataStreamId > 0 && m_pRtcEngine)
            m_pRtcEngine->sendStreamMessage(m_dataStreamId, messageBody.data(), messageBody.size());
    }

    // Switches capture only: unlike enableLocalVideo it neither mutes the published stream nor
    // changes the flag behind isLocalVideoEnabled().
    int enableLocalCamera(bool enabled) override
    {
        CLog::printf("[RTC] %s::enableLocalCamera enabled=%d", Traits::kName, enabled);
        if (!videoAllowed() || !m_pRtcEngine)
            return 0;
        return m_pRtcEngine->enableLocalVideo(enabled);
    }

    int muteRemoteVideo(long uid, bool muted) override
    {
        CLog::printf("[RTC] %s::muteRemoteVideo uid=%d muted=%d", Traits::kName, int(uid), muted);
        return m_pRtcEngine ? m_pRtcEngine->muteRemoteVideoStream(typename Traits::uid_t(uid), muted) : -1;
    }

    // Kind 1 is passed as 0, the value setupSenderSetting makes the default, and any other kind as
    // 1.
    int setRemoteVideoStreamType(int kind, long uid) override
    {
        return m_pRtcEngine ? m_pRtcEngine->setRemoteVideoStreamType(typename Traits::uid_t(uid), kind == 1 ? 0 : 1)
                            : -1;
    }

    void enableAudioVolumeIndication(int interval, int smooth, bool reportVad) override
    {
        CLog::printf("[RTC] %s::enableAudioVolumeIndication interval=%d, smooth=%d, report_vad=%d", Traits::kName,
                     interval, smooth, reportVad);
        if (!m_pRtcEngine)
            return;
        // Brings the interval to milliseconds: 2 becomes 2000 and 9 becomes 9000, 500 is raised to
        // 2000, and 1000 or more is kept. Zero stays zero. reportVad is only logged; the traits
        // decide about voice detection.
        if (interval < 10)
            interval *= 1000; // given in seconds
        else if (interval < 1000)
            interval = 2000;
        const int r = Traits::enableVolumeIndication(m_pRtcEngine, interval, smooth);
        CLog::printf("[RTC] %s::enableAudioVolumeIndication return %d", Traits::kName, r);
    }

    bool startAudioMixing(QString filePath) override
    {
        if (!m_pRtcEngine)
            return false;
        // Only this call decides the result; the volume and position calls after it run even if it
        // failed, and their codes are ignored.
        const int r = m_pRtcEngine->startAudioMixing(filePath.toUtf8().constData(), false, false, 1);
        m_pRtcEngine->adjustAudioMixingVolume(30);
        m_pRtcEngine->adjustAudioMixingPlayoutVolume(30);
        m_pRtcEngine->adjustAudioMixingPublishVolume(30);
        m_pRtcEngine->setAudioMixingPosition(0);
        return r == 0;
    }
    bool pauseAudioMixing() override { return m_pRtcEngine && m_pRtcEngine->pauseAudioMixing() == 0; }
    bool resumeAudioMixing() override { return m_pRtcEngine && m_pRtcEngine->resumeAudioMixing() == 0; }
    bool stopAudioMixing() override { return m_pRtcEngine && m_pRtcEngine->stopAudioMixing() == 0; }
    bool seekToTime(int positionMs) override
    {
        return m_pRtcEngine && m_pRtcEngine->setAudioMixingPosition(positionMs) == 0;
    }
    int getAudioMixingCurPosition() override
    {
        return m_pRtcEngine ? m_pRtcEngine->getAudioMixingCurrentPosition() : 0;
    }
    int getAudioMixingDuration() override { return m_pRtcEngine ? m_pRtcEngine->getAudioMixingDuration() : 0; }
    // Role 1 is for broadcasting and 2 for not; loadRTC joins with role 1, so this is needed only
    // to change it afterwards.
    int changeClientRole(bool isBroadcast) override
    {
        return m_pRtcEngine ? m_pRtcEngine->setClientRole(isBroadcast ? 1 : 2) : -1;
    }

protected:
    // Reads the ongoing course afresh on each call, so the answer can change during the life of
    // the engine. Without a course video counts as not allowed.
    static bool videoAllowed()
    {
        const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
        return course && course->isRtcVideoEnabled();
    }
    static QString tag(const char *operation)
    {
        return QStringLiteral("%1::%2 ").arg(QLatin1String(Traits::kName), QLatin1String(operation));
    }
    // Only remembers the pointer: an engine that is already loaded keeps the observer registered
    // by its last loadRTC. Null means that the next load registers none.
    void storeObserver(AudioObserver *observer) { m_audioObserver = observer; }

private:
    static typename Traits::Canvas canvas(long uid, void *view)
    {
        typename Traits::Canvas c;
        c.view = view;
        c.renderMode = 1;
        c.uid = typename Traits::uid_t(uid);
        return c;
    }

    // Requires a non-null engine. The codes of most SDK calls here are not checked, so a failure
    // shows up at the earliest in the join result.
    void initializeEngine(Handler *handler)
    {
        // The context holds a bare pointer to this local buffer, which is why the buffer is
        // declared in the same scope and outlives the initialize call.
        char appId[kAppIdBuffer];
        copyAppId(m_appId, appId);
        typename Traits::Context context;
        context.eventHandler = handler;
        context.appId = appId;
        m_pRtcEngine->initialize(context);

        void *media = nullptr;
        if (m_pRtcEngine->queryInterface(Traits::kMediaEngineId, &media) == 0)
            m_pMediaEngine = static_cast<MediaEngine *>(media);
        // The SDK gets this object as its render factory and calls createRenderInstance on it, so
        // the object must live as long as the SDK can ask for renderers.
        if (m_pMediaEngine && videoAllowed())
            m_pMediaEngine->registerVideoRenderFactory(this);

        // Seconds, not the day a second time: two classes opened in the same
        // minute must not share one engine log.
        const QString logFile = FileUtils::getLogDir() + QLatin1Char('/')
            + QString::fromLatin1(Traits::kLogFileTemplate)
                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")));
        m_pRtcEngine->setLogFile(logFile.toUtf8().constData());
        m_pRtcEngine->setLogFilter(Traits::kLogFilter);
        m_pRtcEngine->setLogFileSize(1024);

        m_pRtcEngine->setClientRole(1);
        m_pRtcEngine->setChannelProfile(1);
        m_pRtcEngine->enableWebSdkInteroperability(true);
        m_pRtcEngine->enableAudioQualityIndication(true);
        m_pRtcEngine->adjustRecordingSignalVolume(100);

        const int r = Traits::enableVolumeIndication(m_pRtcEngine, 2000, 3);
        CLog::printf("[RTC] %s::%s m_pRtcEngine->enableAudioVolumeIndication return %d", Traits::kName,
                     Traits::kInitializeName, r);

        m_pRtcEngine->setAudioTransportParameters(0, 8000, 2);
        // Must come before joinChannel, and both ids must already be stored, since the secret is
        // computed from them.
        m_pRtcEngine->setEncryptionSecret(encryptionSecret(m_courseId, m_courseScheduleId).c_str());
        m_pRtcEngine->setEncryptionMode(kEncryptionMode);
        m_pRtcEngine->setMixedAudioFrameParameters(48000, 1024);
        // Frames then come from pushExternalVideoFrame, which relies on this switch; it is
        // therefore tied to the same two conditions.
        if (m_pMediaEngine && videoAllowed())
            m_pMediaEngine->setExternalVideoSource(true, false);
        CLog::printf("[RTC] %s::%s", Traits::kName, Traits::kInitializeName);
    }

    void setupSenderSetting()
    {
        if (!videoAllowed())
            return;
        m_pRtcEngine->setLocalPublishFallbackOption(2);
        m_pRtcEngine->setRemoteSubscribeFallbackOption(2);
        m_pRtcEngine->setLocalVideoMirrorMode(0);
        m_pRtcEngine->setRemoteDefaultVideoStreamType(0);
        m_pRtcEngine->enableDualStreamMode(true);
        // A failed creation resets the id to -1, the value that makes sendRTCMessage do nothing.
        if (m_pRtcEngine->createDataStream(&m_dataStreamId, false, false) != 0)
            m_dataStreamId = -1;
        CLog::printf("[RTC] %s::setupSenderSetting", Traits::kName);
    }

    // The only place where the stored observer reaches the SDK, hence the need to set it before
    // loadRTC.
    void addMediaObserver()
    {
        if (!videoAllowed() || !m_audioObserver)
            return;
        CLog::debug(QStringLiteral("register %1 audio observer").arg(QLatin1String(Traits::kVendor)),
                    tag("addMediaObserver"));
        if (m_pMediaEngine)
            m_pMediaEngine->registerAudioFrameObserver(m_audioObserver);
    }

    void setupVideoSetting()
    {
        if (!videoAllowed())
            return;
        m_pRtcEngine->enableVideo();
        // Starting values for each load; a later setVideoEncoderConfiguration call replaces them.
        typename Traits::EncoderConfig config;
        config.dimensions.width = 240;
        config.dimensions.height = 240;
        config.frameRate = 15;
        config.bitrate = -1;
        config.orientationMode = 0;
        m_pRtcEngine->setVideoEncoderConfiguration(config);
        Traits::setVideoParameters(m_pRtcEngine);
    }

    void setupAudioSetting()
    {
        m_pRtcEngine->setAudioProfile(1, 2);
        m_pRtcEngine->enableAudio();
        // Goes through the public method so that the flag, the mute state and the volume agree;
        // each load therefore starts with local audio on, even if it was switched off before.
        enableLocalAudio(true);
    }

    void finishVideoSetting()
    {
        if (videoAllowed())
            m_pRtcEngine->startPreview();
    }

    int joinChannel(const std::string &token, const std::string &channel, const std::string &uid)
    {
        CLog::printf("[RTC] %s::joinChannel uid=%s", Traits::kName, uid.c_str());
        m_pRtcEngine->setClientRole(1);
        // A uid text that is not a decimal number becomes 0, since toLong() returns 0 on failure.
        const typename Traits::uid_t id = typename Traits::uid_t(QString::fromStdString(uid).toLong(nullptr, 10));
        return m_pRtcEngine->joinChannel(token.c_str(), channel.c_str(), "", id);
    }

    // Owned; set only by the constructor and null for good after leaveRTC.
    Engine *m_pRtcEngine = nullptr;
    int m_dataStreamId = -1;
    long m_courseId = 0;
    long m_courseScheduleId = 0;
    std::string m_appId;
    // Obtained by initializeEngine; may stay null if the query fails, so each use checks it.
    MediaEngine *m_pMediaEngine = nullptr;
    AudioObserver *m_audioObserver = nullptr; // not owned
    bool m_localAudioEnabled = true;
    bool m_localVideoEnabled = true;
    // Owned; belongs to the latest load and moves to m_retiredHandlers when another load follows.
    Handler *m_eventHandler = nullptr;
    // Handlers of earlier loads: the SDK holds them until it is released.
    std::vector<std::unique_ptr<Handler>> m_retiredHandlers;
};
