/*
 * Creates, joins, leaves and tears down the media engine and the message channel of one live
 * class, and passes students' envelopes on to the delegate. init comes first: it makes the
 * engines, handler lists, handlers and timers, and the load calls return at once before it or
 * without an ongoing live course. Login and join results set flags that isDataChannelInterrupted
 * combines and the next loadDataChannel acts on. Two member sets, one per channel, decide when the
 * class is told that a student came into media or left it.
 */
#include "modules/live/communications/TQRealTimeManager.h"

#include "actions/TQActionsFromNet.h"
#include "actions/TQMessagePackagingService.h"
#include "actions/message/TQPublicMessageAction.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/communications/agora/TQRTCCommon.h"
#include "modules/live/communications/TQRTCDataHanlder.h"
#include "modules/live/communications/TQRTCEventDelegate.h"
#include "modules/live/communications/agora/rtm/TQRTMCommon.h"
#include "modules/live/communications/TQRTMDataHandler.h"
#include "modules/live/communications/TQRTMEventDelegate.h"
#include "modules/live/communications/TQRealTimeEngineFactory.h"
#include "modules/live/communications/TQRealTimeInterface.h"
#include "modules/live/videoprocess/ExternalVideoFrame.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <QBasicTimer>
#include <QDebug>
#include <QThread>
#include <QTimer>

namespace {

// Text that is no whole decimal number, or does not fit a long, gives 0 without an error. Where
// long has 32 bits, as on Windows, the largest id that fits is 2147483647.
long toLong(const std::string &text)
{
    return QString::fromStdString(text).toLong(nullptr, 10);
}

} // namespace

// Engines, handlers and timers wait for init. Members are initialised in the order they are
// declared, so m_lastDataReceiveMs has to stay declared ahead of m_lastMediaReceiveMs, which
// copies it.
TQRealTimeManager::TQRealTimeManager(std::unique_ptr<TQRealTimeEngineFactory> factory)
    : QObject(nullptr),
      m_factory(factory ? std::move(factory) : std::make_unique<TQRealTimeEngineFactory>()),
      m_lastDataReceiveMs(currentTimeMillis()),
      m_lastMediaReceiveMs(m_lastDataReceiveMs)
{
}

TQRealTimeManager::~TQRealTimeManager()
{
    CLog::printf("TQRealTimeManager::~TQRealTimeManager");
    // Nothing reaches the class window from here on.
    m_delegate = nullptr;

    // The channel and the engine go first: once they are released no SDK
    // thread can report any more, so the handlers can then leave their lists
    // and be deleted without a report reaching a deleted handler. A login or a
    // join that was requested but never completed (or refused) is released
    // too, or the SDK objects behind it would outlive the class.
    if (m_rtmEngine) {
        if (m_rtmLoginRequested)
            m_rtmEngine->leaveDataChannels();
        delete m_rtmEngine;
        m_rtmEngine = nullptr;
    }
    if (m_rtcEngine) {
        if (m_rtcJoinRequested)
            m_rtcEngine->leaveRTC();
        delete m_rtcEngine;
        m_rtcEngine = nullptr;
    }
    if (m_rtcEventDelegate && m_rtcHandler)
        m_rtcEventDelegate->removeEventHandler(m_rtcHandler);
    if (m_rtmEventDelegate && m_rtmHandler)
        m_rtmEventDelegate->removeEventHandler(m_rtmHandler);
    delete m_rtcHandler;
    m_rtcHandler = nullptr;
    delete m_rtmHandler;
    m_rtmHandler = nullptr;
    // The lists go after the engines, which were given a pointer to them in their load config.
    delete m_rtmEventDelegate;
    m_rtmEventDelegate = nullptr;
    delete m_rtcEventDelegate;
    m_rtcEventDelegate = nullptr;

    // Without init the timers are still null. Deleting a null pointer does nothing, so only the
    // stop calls need the test.
    if (m_drawingTimer)
        m_drawingTimer->stop();
    delete m_drawingTimer;
    m_drawingTimer = nullptr;
    delete m_packagingService;
    m_packagingService = nullptr;
    if (m_publicTimer)
        m_publicTimer->stop();
    delete m_publicTimer;
    m_publicTimer = nullptr;
    if (m_resendTimer)
        m_resendTimer->stop();
    delete m_resendTimer;
    m_resendTimer = nullptr;

    releaseQueues();
}

// Works once: a second call changes nothing, not even the stored types. A start type of 1 or more
// makes both sides local and overrides the other two arguments. Otherwise each side is chosen by
// its own type: with start type 0, rtcType 3 and rtmType 4 give Tessel media with an Agora
// channel.
void TQRealTimeManager::init(int startType, int rtcType, int rtmType)
{
    if (m_initialised)
        return;
    m_initialised = true;
    m_startType = startType;
    m_rtcType = rtcType;
    m_rtmType = rtmType;

    TQRealTimeEngineFactory::Kind rtcKind;
    TQRealTimeEngineFactory::Kind rtmKind;
    if (startType >= 1) {
        CLog::printf("TQRealTimeManager:current is rtc local");
        rtcKind = TQRealTimeEngineFactory::Local;
        rtmKind = TQRealTimeEngineFactory::Local;
    } else {
        if (rtcType == 3) {
            CLog::printf("TQRealTimeManager:current is rtc tessel");
            rtcKind = TQRealTimeEngineFactory::Tessel;
        } else {
            CLog::printf("TQRealTimeManager:current is rtc agora");
            rtcKind = TQRealTimeEngineFactory::Agora;
        }
        rtmKind = rtmType == 5 ? TQRealTimeEngineFactory::Tessel : TQRealTimeEngineFactory::Agora;
    }
    m_rtcEngine = m_factory->createRTC(rtcKind);
    m_rtmEngine = m_factory->createRTM(rtmKind);
    // The factory may return null for either side. The class is initialised all the same, and the
    // load call for that side then reports the failure to the delegate.
    if (m_rtmEngine) {
        connect(m_rtmEngine, &TQRTMCommon::backlogKept, this, &TQRealTimeManager::dataBacklogKept_signal);
        connect(m_rtmEngine, &TQRTMCommon::backlogSent, this, &TQRealTimeManager::dataBacklogSent_signal);
    }

    m_rtmEventDelegate = new TQRTMEventDelegate;
    m_rtcEventDelegate = new TQRTCEventDelegate;
    // The handlers are only made here; the load calls add them to their lists and the leave calls
    // take them out.
    m_rtmHandler = new TQRTMDataHandler(this);
    m_rtcHandler = new TQRTCDataHanlder(this);
    m_drawingTimer = new QTimer;
    m_drawingTimer->setInterval(m_drawingIntervalMs);
    m_packagingService = new TQMessagePackagingService;
    connect(m_drawingTimer, &QTimer::timeout, this, &TQRealTimeManager::runnableSendDrawingTask);
    // These two report through an object's timerEvent and not by a signal, so they need no
    // connect.
    m_publicTimer = new QBasicTimer;
    m_resendTimer = new QBasicTimer;
    qDebug() << "TQRealTimeManager::init thread :" << QThread::currentThread();
}

// Without an engine the observer is not remembered, so it has to be set after init.
void TQRealTimeManager::setAgoraAudioFrameObserver(TQAgoraAudioFrameObserver *observer)
{
    if (m_rtcEngine)
        m_rtcEngine->setAgoraAudioFrameObserver(observer);
}

void TQRealTimeManager::setTesselAudioFrameObserver(TQTesselAudioFrameObserver *observer)
{
    if (m_rtcEngine)
        m_rtcEngine->setTesselAudioFrameObserver(observer);
}

// Registers the handler and asks the engine to join. Result 0 marks the media side loaded; any
// other result, like a missing engine, goes to the delegate as a failed connection. The delegate
// hears nothing when there is no live course, init has not run or the media side is already
// loaded.
void TQRealTimeManager::loadRTC()
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course || !course->isLiveMode() || !m_initialised)
        return;
    if (m_rtcLoaded) {
        CLog::error(QStringLiteral("LiveBroadcast:TQRealTimeManager.loadRTC() skipped, because it is already in RTC"),
                    QStringLiteral("TQRealTimeManager::loadRTC "));
        return;
    }
    if (!m_rtcEngine) {
        // This build has no engine of the chosen kind: a join that cannot
        // happen is a failed join.
        CLog::error(QStringLiteral("no media engine"), QStringLiteral("TQRealTimeManager::loadRTC "));
        if (m_delegate)
            m_delegate->mediaNetworkConnectFailure();
        return;
    }
    // Added before the engine is asked to join, so that a report made during the join already
    // finds the handler.
    m_rtcEventDelegate->addEventHandler(m_rtcHandler);

    TQRTCLoadConfig config;
    config.appId = course->app_id;
    config.token = course->dynamic_key;
    config.eventDelegate = m_rtcEventDelegate;
    config.courseId = toLong(course->course_id);
    config.courseScheduleId = toLong(course->course_schedule_id);
    // m_rtcLoaded follows only on result 0, so leaveRTCManager skips a refused join; this flag is
    // what makes the destructor release it.
    m_rtcJoinRequested = true;
    const int result = m_rtcEngine->loadRTC(config);
    CLog::printf("TQRealTimeManager::loadRTC success %d", result);
    if (result == 0) {
        m_rtcLoaded = true;
    } else if (m_delegate) {
        m_delegate->mediaNetworkConnectFailure();
    }
}

// The engine object stays, so loadRTC can join again afterwards.
void TQRealTimeManager::leaveRTCManager()
{
    if (!m_rtcLoaded) {
        CLog::printf("TQRealTimeManager::leaveRTCManager skipped, because it is not in RTC");
        return;
    }
    m_rtcEventDelegate->removeEventHandler(m_rtcHandler);
    m_rtcEngine->leaveRTC();
    m_rtcJoinRequested = false;
    m_rtcLoaded = false;
}

// A media side that never loaded does not count as interrupted.
bool TQRealTimeManager::isRTCInterrupted() const
{
    return m_rtcLoaded && m_rtcEngine && m_rtcEngine->isInterrupted();
}

// Only starts a login: returning says nothing about success, which arrives later through
// handleLoginStatus and handleJoinStatus. A session with both channels joined is left alone; an
// interrupted one is left first and then logged in again.
void TQRealTimeManager::loadDataChannel()
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course || !course->isLiveMode() || !m_initialised)
        return;
    if (m_rtmLoggedIn) {
        if (!isDataChannelInterrupted()) {
            CLog::error(QStringLiteral("LiveBroadcast:TQRealTimeManager.loadDataChannel() skipped, because it is already in rtm"),
                        QStringLiteral("TQRealTimeManager::loadDataChannel "));
            return;
        }
        // Logged in, but the session ended or a channel never joined: a
        // reload that only looked at the login would leave the class deaf.
        // Leave and log in again.
        CLog::log(QStringLiteral("logged in without both channels joined (state %1, main %2, alternate %3): "
                                 "logging in again")
                      .arg(m_rtmState)
                      .arg(m_mainJoined ? 1 : 0)
                      .arg(m_altJoined ? 1 : 0),
                  QStringLiteral("TQRealTimeManager::loadDataChannel "));
        // Clears the login flag and takes the handler out of its list, so that the steps below run
        // as they do for a first login.
        leaveDataChannelManager();
    }
    // Reset only here because the interruption check and its log line above read the old values.
    // State 1 counts as interrupted, so a login alone does not make the session whole.
    m_rtmState = 1;
    m_mainJoined = false;
    m_altJoined = false;
    if (!m_rtmEngine) {
        CLog::error(QStringLiteral("no message channel"), QStringLiteral("TQRealTimeManager::loadDataChannel "));
        if (m_delegate)
            m_delegate->dataNetworkConnectFailure();
        return;
    }
    // Has to precede initDataChannels, or a report made during the login could find no handler.
    m_rtmEventDelegate->addEventHandler(m_rtmHandler);

    TQRTMLoadConfig config;
    config.appId = course->app_id;
    config.rtmToken = course->rtm_token;
    config.courseScheduleId = toLong(course->course_schedule_id);
    config.eventDelegate = m_rtmEventDelegate;
    // Stays set when the login fails. leaveDataChannelManager does nothing without a completed
    // login, so the destructor relies on this flag.
    m_rtmLoginRequested = true;
    m_rtmEngine->initDataChannels(config);
    CLog::printf("TQRealTimeManager::loadDataChannel success");
}

// Touches the login flag alone; the two join flags follow from handleJoinStatus.
void TQRealTimeManager::handleLoginStatus(bool isSuccess)
{
    CLog::log(QStringLiteral("handle login status, isSuccess=%1").arg(isSuccess ? 1 : 0),
              QStringLiteral("TQRealTimeManager::handleLoginStatus "));
    m_rtmLoggedIn = isSuccess;
}

// Needs a completed login; one still pending is left to the destructor.
void TQRealTimeManager::leaveDataChannelManager()
{
    if (!m_rtmLoggedIn) {
        CLog::error(QStringLiteral("LiveBroadcast:TQRealTimeManager.leaveDataChannelManager() skipped, because it is not in rtm"),
                    QStringLiteral("TQRealTimeManager::leaveDataChannelManager "));
        return;
    }
    m_rtmEventDelegate->removeEventHandler(m_rtmHandler);
    m_rtmEngine->leaveDataChannels();
    m_rtmLoginRequested = false;
    // m_rtmState keeps its last value. With the login flag down, isDataChannelInterrupted answers
    // false whatever that value is.
    m_rtmLoggedIn = false;
    m_mainJoined = false;
    m_altJoined = false;
}

// Answers false while not logged in. Once logged in, states 1 and 5 count as interrupted whatever
// the join flags say, and in other states both channels must be joined: main joined and alternate
// not still gives true.
bool TQRealTimeManager::isDataChannelInterrupted() const
{
    return m_rtmLoggedIn && (m_rtmState == 1 || m_rtmState == 5 || !m_mainJoined || !m_altJoined);
}

// The conditional picks one of the two members and assigns to it: (false, true) sets m_altJoined
// and leaves m_mainJoined as it was.
void TQRealTimeManager::handleJoinStatus(bool isMainChannel, bool joined)
{
    CLog::log(QStringLiteral("%1 channel joined=%2").arg(isMainChannel ? QStringLiteral("main") : QStringLiteral("alternate"))
                  .arg(joined ? 1 : 0),
              QStringLiteral("TQRealTimeManager::handleJoinStatus "));
    (isMainChannel ? m_mainJoined : m_altJoined) = joined;
}

// The login flag stays set, so isDataChannelInterrupted turns true and the next loadDataChannel
// leaves and logs in again instead of skipping.
void TQRealTimeManager::handleSessionEnded()
{
    m_mainJoined = false;
    m_altJoined = false;
}

// The signal's first argument tells the two sides apart: false for media, true for the message
// channel.
void TQRealTimeManager::emitRTCNetworkChange(bool isOk)
{
    emit onNetworkChange_signal(false, isOk);
}

void TQRealTimeManager::emitDataNetworkChange(bool isOk)
{
    emit onNetworkChange_signal(true, isOk);
}

// Changes the membership only. A student whose number was in media first becomes due through a
// later takeMediaPresenceDue. Leaving does not clear m_mediaPresenceTold, so a rejoin while he
// stays in media is not told twice.
void TQRealTimeManager::setInMessageChannel(long uid, bool present)
{
    if (present)
        m_messageChannelMembers.insert(uid);
    else
        m_messageChannelMembers.erase(uid);
}

// Read from the handler and not from m_messageChannelMembers, so the two can disagree while a join
// or leave waits to be handled. Also 0 before init.
quint64 TQRealTimeManager::messageChannelJoinOrder(long uid) const
{
    return m_rtmHandler ? m_rtmHandler->channelJoinOrder(uid) : 0;
}

bool TQRealTimeManager::isListedStudent(long uid)
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    return course && course->isListed(uid);
}

// Cheap to call often: the list is copied only when its number differs from the last one told. No
// course counts as listing 0, so when a course told as 4 goes away, both handlers get an empty
// list.
void TQRealTimeManager::refreshListed()
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    // Every listing of every course has its own number: a new course at the
    // old one's address is told too.
    const quint64 listing = course ? course->listingGeneration() : 0;
    if (listing == m_listedToldAs)
        return;
    m_listedToldAs = listing;
    const std::vector<long> listed = course ? course->listedIds() : std::vector<long>();
    if (m_rtmHandler)
        m_rtmHandler->setListed(listed);
    if (m_rtcHandler)
        m_rtcHandler->setListed(listed);
}

// Pairs each coming told with one leaving. If uid 7 enters media before his login is in the
// message channel, this returns false; after that login takeMediaPresenceDue(7) returns true once,
// and his leaving media then returns true. Had he left before the login, nothing would have been
// recorded and the answer would be false.
bool TQRealTimeManager::setInMediaChannel(long uid, bool present)
{
    if (present) {
        m_mediaChannelMembers.insert(uid);
        return takeMediaPresenceDue(uid);
    }
    m_mediaChannelMembers.erase(uid);
    return m_mediaPresenceTold.erase(uid) > 0;
}

// More than a question: a true answer also records him as told, so the caller has to tell the
// class. Further calls answer false until he leaves media.
bool TQRealTimeManager::takeMediaPresenceDue(long uid)
{
    if (!isInMediaChannel(uid) || !isInMessageChannel(uid))
        return false;
    // second is true only when the uid was not in the set yet.
    return m_mediaPresenceTold.insert(uid).second;
}

// The record that unpackMessage returns is owned here until one of the two delegate calls takes
// it. What has to be set on it, the arrival time and the chat senders, is therefore set before the
// handover.
void TQRealTimeManager::deliverFromStudent(const std::string &messageBody, QByteArray *raw, long uid,
                                           qint64 arrivedAtMs)
{
    constexpr int kDurationEnvelopeType = 7;
    if (!m_packagingService)
        return;
    // What users beyond those the class tracks send costs no unpacking.
    if (CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse) {
        if (course->dropsUntracked(uid, isInMessageChannel(uid)))
            return;
    }
    TQActionsFromNet *actions = m_packagingService->unpackMessage(messageBody, raw, uid);
    if (!actions)
        return;
    actions->arrivedAtMs = arrivedAtMs;
    // A student can write any id into a chat message's text; the message is
    // stored and relayed as coming from whoever really sent the envelope.
    for (TQAction *action : actions->mActionArray) {
        // An envelope can hold several actions; the cast gives null for those that are not chat,
        // and they pass unchanged.
        if (auto *chat = dynamic_cast<TQPublicMessageAction *>(action)) {
            // A message that names 99 as its sender, in a record whose from is 12, leaves here
            // with 12.
            for (TQInClassMessage *message : chat->mMessages)
                message->mFromUserID = actions->from;
        }
    }
    // The pointer must not be used after this chain: it has been deleted or belongs to the
    // delegate.
    if (!m_delegate)
        delete actions; // nobody to hand it to; it is ours
    else if (actions->type == kDurationEnvelopeType)
        m_delegate->durationActionsFromStudent(actions);
    else
        m_delegate->actionMessageFromStudent(actions);
}

// Forwards to the media engine -----------------------------------------------------

int TQRealTimeManager::setVideoEncoderConfiguration(int profile)
{
    // 0 is also the answer without an engine, so it does not prove that the setting reached one.
    return m_rtcEngine ? m_rtcEngine->setVideoEncoderConfiguration(profile) : 0;
}

int TQRealTimeManager::enableLoopbackRecording(bool enabled)
{
    return m_rtcEngine ? m_rtcEngine->enableLoopbackRecording(enabled) : 0;
}

// The caller gives the frame up with the call and must not read or delete it afterwards.
int TQRealTimeManager::pushExternalVideoFrame(ExternalVideoFrame *frame)
{
    if (m_rtcEngine)
        return m_rtcEngine->pushExternalVideoFrame(frame);
    // Frames can arrive before the course detail chose an engine; the record
    // is ours to free either way.
    delete frame;
    return 0;
}

// Without an engine the choice is not stored for later, so a call made before init has to be
// repeated after it.
void TQRealTimeManager::enableLocalAudio(bool enabled)
{
    if (m_rtcEngine)
        m_rtcEngine->enableLocalAudio(enabled);
}

void TQRealTimeManager::enableLocalVideo(bool enabled)
{
    if (m_rtcEngine)
        m_rtcEngine->enableLocalVideo(enabled);
}

int TQRealTimeManager::muteRemoteVideo(long uid, bool muted)
{
    return m_rtcEngine ? m_rtcEngine->muteRemoteVideo(uid, muted) : 0;
}

// The kind comes first and the uid second, the reverse of muteRemoteVideo's order. Both are
// integers, so swapped arguments would still compile.
int TQRealTimeManager::setRemoteVideoStreamType(int kind, long uid)
{
    return m_rtcEngine ? m_rtcEngine->setRemoteVideoStreamType(kind, uid) : 0;
}

void TQRealTimeManager::enableAudioVolumeIndication(int intervalMs, int smooth, bool reportVad)
{
    if (m_rtcEngine)
        m_rtcEngine->enableAudioVolumeIndication(intervalMs, smooth, reportVad);
}

// False means either that there is no engine or that the engine answered false; the && keeps a
// null engine from being called. The other mixing controls work the same way.
bool TQRealTimeManager::startAudioMixing(const QString &filePath)
{
    return m_rtcEngine && m_rtcEngine->startAudioMixing(filePath);
}

bool TQRealTimeManager::pauseAudioMixing()
{
    return m_rtcEngine && m_rtcEngine->pauseAudioMixing();
}

bool TQRealTimeManager::resumeAudioMixing()
{
    return m_rtcEngine && m_rtcEngine->resumeAudioMixing();
}

bool TQRealTimeManager::stopAudioMixing()
{
    return m_rtcEngine && m_rtcEngine->stopAudioMixing();
}

bool TQRealTimeManager::seekToTime(int positionMs)
{
    return m_rtcEngine && m_rtcEngine->seekToTime(positionMs);
}

// 0 can mean that no engine exists, not only what an engine reports.
int TQRealTimeManager::getAudioMixingDuration()
{
    return m_rtcEngine ? m_rtcEngine->getAudioMixingDuration() : 0;
}
