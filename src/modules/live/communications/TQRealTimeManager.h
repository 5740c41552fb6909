#pragma once

#include "modules/live/communications/TQBulkSendingRequest.h"
#include "modules/live/communications/TQResendEntry.h"
#include "modules/live/draws/TQBroadCastDrawDataSourceInterface.h"

#include <QObject>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QBasicTimer;
class QByteArray;
class QTimer;
class QTimerEvent;

struct ExternalVideoFrame;
class TQAction;
class TQAgoraAudioFrameObserver;
class TQDrawingAction;
class TQMessagePackagingService;
class TQRealTimeEngineFactory;
class TQRealTimeInterface;
class TQRTCCommon;
class TQRTCDataHanlder;
class TQRTCEventDelegate;
class TQRTMCommon;
class TQRTMDataHandler;
class TQRTMEventDelegate;
class TQTesselAudioFrameObserver;
struct TQLateRequestFetch;

// The real-time layer of one live class: it owns the media engine and the
// message channel (chosen once by init), joins and leaves them for the class
// window, and paces everything the teacher's client sends to the students.
// GUI thread only; the engines report through the data handlers it owns.
//
// Ownership: every action handed to a send operation belongs to the manager
// from the call on; it is deleted when it was sent, dropped, merged away, or
// when the manager goes.
class TQRealTimeManager : public QObject, public TQBroadCastDrawDataSourceInterface::RealTimeManager
{
    Q_OBJECT

public:
    // Media copies are sent only for envelopes shorter than this (bytes).
    static constexpr int kMediaCopyLimitBytes = 800;
    // Action text carried by one drawing envelope (a longer single action
    // travels alone).
    static constexpr int kDrawingEnvelopeChars = 800;
    static constexpr int kPublicQueueCap = 500;
    // Relayed chat of one student that may wait at once; beyond it his
    // oldest waiting message is dropped. A student has at most one history
    // answer waiting: a request while it waits adds nothing.
    static constexpr int kPublicQueuedPerStudent = 10;
    static constexpr int kPrivateQueueCap = 5;
    static constexpr int kControlQueueWarning = 10;
    static constexpr int kMaxDrawingPauseSeconds = 5;
    // A public message is sent with a media copy only while no more than this
    // many wait.
    static constexpr int kPublicMediaCopyQueue = 5;
    // Chat records larger than this are cut from the oldest message on, so
    // that the envelope stays well inside what the students accept.
    static constexpr int kPublicMessageMaxChars = 16 * 1024;
    // Board-history requests one student may make per list (current board,
    // older history) within kRequestWindowMs; later ones are refused.
    static constexpr int kMaxRequestsPerStudent = 5;
    static constexpr qint64 kRequestWindowMs = 60000;
    // Board-history fetches running at once, per list.
    static constexpr int kMaxFetches = 50;

    // A null factory chooses the product's engines.
    explicit TQRealTimeManager(std::unique_ptr<TQRealTimeEngineFactory> factory = nullptr);
    ~TQRealTimeManager() override;

    // Life cycle -------------------------------------------------------------
    void init(int startType, int rtcType, int rtmType);
    void setDelegate(TQRealTimeInterface *delegate) { m_delegate = delegate; }
    void clearDelegate() { m_delegate = nullptr; }
    TQRealTimeInterface *getDelegate() const { return m_delegate; }

    void setAgoraAudioFrameObserver(TQAgoraAudioFrameObserver *observer);
    void setTesselAudioFrameObserver(TQTesselAudioFrameObserver *observer);

    void loadRTC();
    void leaveRTCManager();
    bool isRTCInterrupted() const;
    void loadDataChannel();
    void leaveDataChannelManager();
    // Logged in, but the session ended or a channel of it is not joined.
    bool isDataChannelInterrupted() const;
    void handleLoginStatus(bool isSuccess);
    // A channel's join result (main or alternate), from the data handler.
    void handleJoinStatus(bool isMainChannel, bool joined);
    // The message service ended the session (state 1 or 5): the channels
    // are gone with it.
    void handleSessionEnded();

    void emitRTCNetworkChange(bool isOk);
    void emitDataNetworkChange(bool isOk);
    // Unpacks an envelope a student sent and hands its record to the delegate
    // (type 7 as duration actions); dropped when it does not unpack or no
    // delegate is set. raw: the bytes that came with it, or null;
    // arrivedAtMs: when it reached us, on the clock that never steps.
    void deliverFromStudent(const std::string &messageBody, QByteArray *raw, long uid, qint64 arrivedAtMs);

    // Users whose login is a member of the class's main message channel (his
    // own channel session, joined and not left). The media channel vouches
    // only for a number; the data stream counts only from these students.
    void setInMessageChannel(long uid, bool present);
    bool isInMessageChannel(long uid) const { return m_messageChannelMembers.count(uid) > 0; }
    // His place in the order members joined the main message channel (a
    // rejoin goes last), as their joins and leaves arrived, ahead of their
    // handling: a member who left is out of it at once. 0 when he is not in
    // it.
    quint64 messageChannelJoinOrder(long uid) const;
    // A student on the ongoing course's list (not a user being looked up).
    static bool isListedStudent(long uid);
    // Tells the students' inboxes whom the ongoing course lists, when that
    // changed since they were told. GUI thread.
    void refreshListed();
    // Numbers in the media channel, and whether the class was told (he is
    // "in media" only once his login is in the message channel too).
    // Returns whether the class is to be told now: joined with his login
    // there, or left after it was told.
    bool setInMediaChannel(long uid, bool present);
    bool isInMediaChannel(long uid) const { return m_mediaChannelMembers.count(uid) > 0; }
    // He is in both channels and the class has not been told: it is now.
    bool takeMediaPresenceDue(long uid);

    // State read by the class window and the data handlers.
    bool isInitialised() const { return m_initialised; }
    bool isRTCLoaded() const { return m_rtcLoaded; }
    bool isDataChannelLoggedIn() const { return m_rtmLoggedIn; }
    bool isMainChannelJoined() const { return m_mainJoined; }
    bool isAltChannelJoined() const { return m_altJoined; }
    int getRtmState() const { return m_rtmState; }
    void setRtmState(int state) { m_rtmState = state; }
    int getStartType() const { return m_startType; }
    int getRtcType() const { return m_rtcType; }
    int getRtmType() const { return m_rtmType; }
    qint64 getLastDataReceiveMs() const { return m_lastDataReceiveMs; }
    void setLastDataReceiveMs(qint64 ms) { m_lastDataReceiveMs = ms; }
    qint64 getLastMediaReceiveMs() const { return m_lastMediaReceiveMs; }
    void setLastMediaReceiveMs(qint64 ms) { m_lastMediaReceiveMs = ms; }
    // Null before init (and for an engine kind this build has none of).
    TQRTCCommon *getRtcEngine() const { return m_rtcEngine; }
    TQRTMCommon *getRtmEngine() const { return m_rtmEngine; }
    TQMessagePackagingService *getPackagingService() const { return m_packagingService; }

    // Forwards to the media engine; without an engine they do nothing and
    // answer 0 or false (a camera frame is freed).
    int setVideoEncoderConfiguration(int profile);
    int enableLoopbackRecording(bool enabled);
    int pushExternalVideoFrame(ExternalVideoFrame *frame);
    void enableLocalAudio(bool enabled);
    void enableLocalVideo(bool enabled);
    int muteRemoteVideo(long uid, bool muted);
    int setRemoteVideoStreamType(int kind, long uid);
    void enableAudioVolumeIndication(int intervalMs, int smooth, bool reportVad);
    bool startAudioMixing(const QString &filePath);
    bool pauseAudioMixing();
    bool resumeAudioMixing();
    bool stopAudioMixing();
    bool seekToTime(int positionMs);
    int getAudioMixingDuration();

    // Sending (TQRealTimeManagerSend.cpp) -----------------------------------
    // Whose traffic a public record is: the teacher's own goes before every
    // student's and is never dropped by the queue's cap; a student's relayed
    // chat and the history answers he asked for are bounded per student.
    enum class PublicTraffic { Own, RelayedChat, HistoryAnswer };
    void sendPublicMessage(TQAction *action, PublicTraffic traffic = PublicTraffic::Own, int studentId = 0);
    // Queues the recent chat history for a student who asked for the board's
    // history; written when its turn comes.
    void answerHistoryRequest(int studentId);
    void schedulePublicMessages();
    void sendPrivateMessage(TQAction *action);
    void sendPendingPrivateMessages();
    // Queued and sent one at a time; device-permission requests wait behind
    // every other control action, which keeps its order.
    void sendControlAction(TQAction *action);
    void sendPendingControlActions();
    // Sends every queued control action at once, oldest first, each in its
    // own envelope: for a class about to leave its channels, where what
    // waits for the paced sends would never go.
    void flushPendingControlActions();
    void sendActionImmediately(TQAction *action);
    void addDrawingAction(TQDrawingAction *action) override;
    void pauseDrawingSending(int seconds) override;
    bool canCarryToClass() const override { return canCarryPartition(-1); }
    void countDownDrawingPause();
    void registerUserIDForBulkSending(TQBulkSendingRequest request);
    // The caller keeps `raw`. True when the message channel took it for a
    // channel that has joined (the alternate one for the whole class, the
    // session for one student); false, and nothing is sent, otherwise, so
    // that the transporter sends it again later.
    bool sendBinaryPartition(const std::string &partitionJson, const QByteArray *raw, long targetUserID);
    // The same for a partition of a picture frame, which a channel that
    // falls behind may drop for newer ones.
    bool sendFramePartition(const std::string &partitionJson, const QByteArray *raw, long targetUserID);

    int getDrawingPauseSeconds() const { return m_drawingPauseSeconds; }

signals:
    void onNetworkChange_signal(bool isRtm, bool isOk);
    // The message channel's backlog of an outage (TQRTMCommon): kept, and
    // later sent, with what was dropped of it.
    void dataBacklogKept_signal();
    void dataBacklogSent_signal(int messages, int framesDropped);

public slots:
    void runnableSendDrawingTask();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // Tests drive the two basic timers through it.
    friend class TQRealTimeManagerProbe;

    void sendActions(const std::vector<TQAction *> &actions, int mediaCopies);
    // A class that is live, with its packaging service: envelopes may leave.
    bool canSendEnvelopes() const;
    // Sends a packed envelope on the data channel, and mediaCopies copies of
    // it on the media data stream when it is small enough.
    void sendEnvelope(const std::string &message, int mediaCopies);
    // Sends the action alone when at least minGapMs passed since lastSendMs
    // (then updated); false when it has to wait.
    bool sendIfSpaced(TQAction *action, qint64 &lastSendMs, int minGapMs, int mediaCopies);
    bool sendFirstPublicMessage(TQAction *action);
    bool sendFirstPrivateMessage(TQAction *action);
    bool sendFirstControlAction(TQAction *action);
    // A device-permission request, which waits behind the teacher's decisions.
    static bool isPermissionRequest(const TQAction *action);
    void scheduleDrawingTask(bool runNow);
    void sendDrawingActions();
    // One envelope of the first pending drawing actions, at most `limit` of
    // them; false when none was pending.
    bool sendPendingDrawing(size_t limit);
    // How many pending drawing actions were drawn before the first waiting
    // control action that changes the board (all of them when none waits):
    // only those may leave before it.
    size_t drawingsAllowedNow() const;
    // For a control action that changes the board: how many pending drawing
    // actions still have to leave before it.
    size_t drawingsOwedBefore(const TQAction *action) const;
    static bool changesBoard(const TQAction *action);
    bool sendPartition(const std::string &partitionJson, const QByteArray *raw, long targetUserID, bool frame);
    // Whether a partition for targetUserID would reach a joined channel.
    bool canCarryPartition(long targetUserID) const;
    // Drops the fetches nobody waits for any more.
    static void dropUnwantedFetches(std::vector<TQLateRequestFetch *> &fetches);
    // False (and logged) when the student asked too often lately.
    bool admitRequest(const TQBulkSendingRequest &request);
    // One round of a fetch list; true when a chunk went out.
    bool sendBulkChunks(std::vector<TQLateRequestFetch *> &fetches, int &rotation, bool fast, int passes);
    bool isDrawingSideIdle() const;
    void startResendTimer();
    void sendDueCopy();
    void onPublicTimer();
    // Gives a queued chat record its own copies of its messages.
    void adoptMessages(TQAction *action) const;
    static void freePublicAction(TQAction *action);
    struct PublicEntry
    {
        TQAction *action;
        PublicTraffic traffic;
        int studentId;
    };
    // Drops the waiting entry at `at` (a student's), counted for his log line.
    void dropPublicEntry(std::vector<PublicEntry>::iterator at);
    void countPublicDrop(int studentId);
    // Over the cap, the oldest student record goes.
    void capPublicQueue();
    // The recent chat history for a student, or null without one.
    TQAction *historyAnswer(int studentId) const;
    // Logs how many of a student's public records were dropped, once none of
    // his waits any more (or every thousand while he keeps on).
    void reportPublicDrops(int studentId, bool drained);
    void releaseQueues();

    std::unique_ptr<TQRealTimeEngineFactory> m_factory;

    TQRealTimeInterface *m_delegate = nullptr;
    int m_startType = 0;
    int m_rtcType = 1;
    int m_rtmType = 4;
    TQRTCCommon *m_rtcEngine = nullptr;
    TQRTCEventDelegate *m_rtcEventDelegate = nullptr;
    bool m_rtcLoaded = false;
    qint64 m_lastDataReceiveMs = 0;
    qint64 m_lastMediaReceiveMs = 0;
    std::set<long> m_messageChannelMembers;
    quint64 m_listedToldAs = 0; // the course's listing the inboxes know
    std::set<long> m_mediaChannelMembers;
    std::set<long> m_mediaPresenceTold;
    TQRTMEventDelegate *m_rtmEventDelegate = nullptr;
    bool m_initialised = false;
    TQRTMCommon *m_rtmEngine = nullptr;
    int m_rtmState = 0;
    TQMessagePackagingService *m_packagingService = nullptr;
    bool m_rtmLoggedIn = false;
    bool m_mainJoined = false;
    bool m_altJoined = false;
    // The engine was asked to join (whatever it answered) and not yet to
    // leave; the channel was asked to log in and not yet to leave. Teardown
    // reads them so that a refused join or a pending login is released too.
    bool m_rtcJoinRequested = false;
    bool m_rtmLoginRequested = false;

    int m_publicIntervalMs = 50;
    qint64 m_lastPublicSendMs = 0;
    std::vector<PublicEntry> m_publicQueue;
    // Dropped public records per student, not yet logged in a summary.
    std::map<int, int> m_publicDrops;
    QBasicTimer *m_publicTimer = nullptr;
    int m_privateIntervalMs = 1000;
    qint64 m_lastPrivateSendMs = 0;
    std::vector<TQAction *> m_privateQueue;
    int m_controlIntervalMs = 500;
    qint64 m_lastControlSendMs = 0;
    std::vector<TQAction *> m_controlQueue;
    int m_drawingIntervalMs = 30;
    qint64 m_lastDrawingSendMs = 0;
    // A drawing action not yet sent (a clone; the history owns the
    // original) and the history generation its index belongs to.
    struct PendingDrawing
    {
        TQDrawingAction *action;
        quint64 generation;
    };
    std::vector<PendingDrawing> m_pendingDrawing;
    std::vector<TQAction *> m_sendScratch;
    // Drawing actions ever queued and ever sent, and for each waiting
    // control action that changes the board, how many had been queued when
    // it came: those go before it, the later ones after it.
    quint64 m_drawingQueued = 0;
    quint64 m_drawingSent = 0;
    std::map<const TQAction *, quint64> m_drawnBeforeControl;
    // When each student's recent history requests came, per list.
    std::map<std::pair<int, bool>, std::deque<qint64>> m_requestTimes;
    std::vector<TQLateRequestFetch *> m_fastFetches;
    int m_fastFetchIndex = 0;
    std::vector<TQLateRequestFetch *> m_slowFetches;
    int m_slowFetchIndex = 0;
    int m_drawingPauseSeconds = 0;
    QTimer *m_drawingTimer = nullptr;
    QBasicTimer *m_resendTimer = nullptr;
    int m_resendIntervalMs = 300;
    std::vector<TQResendEntry> m_resendList;

    TQRTMDataHandler *m_rtmHandler = nullptr;
    TQRTCDataHanlder *m_rtcHandler = nullptr;
};
