#pragma once

#include <QThread>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>

namespace agora { namespace rtm {
class IRtmService;
class IChannel;
}}
namespace tessel { namespace rtm {
class IRtmService;
class IChannel;
}}

class QString;
class TQRTMSendData;

// The one thread that hands a channel's outgoing messages to the messaging
// SDK, one at a time and in arrival order, so that no sender waits for the
// network. It has no event loop: it polls its queue every 10 ms while idle.
// It serves both SDKs and sends through the object set its channel filled.
//
// A message waits in the queue until the channel it is for has joined (a
// peer message until a service is there), also across a leave and the next
// login: nothing is handed to a channel that has not joined, and nothing is
// lost for being early. A message the SDK refuses because the session or
// its channel is down (an outage) goes back to its place at the head of the
// queue; nothing is sent past it, and it is tried again every kRetryMs until
// the SDK takes it, so the class gets what the teacher did meanwhile, in
// order, once the channel is back. Frames give way first: when the frames
// queued exceed kMaxQueuedFrameBytes the oldest are dropped, never another
// message.
class TQRTMSendDataThread : public QThread
{
    Q_OBJECT

public:
    static constexpr int kMaxQueuedFrameBytes = 4 * 1024 * 1024;
    // How long a leave waits for what is queued to go out.
    static constexpr int kLeaveWaitMs = 2000;
    // How often a message refused for an outage is offered again.
    static constexpr int kRetryMs = 100;

    // Whether the SDK's answer to a send means the session or the channel is
    // down for now (not logged in or reconnecting, not joined, released):
    // the message is kept. Any other refusal is final for that message.
    static bool isOutageRefusal(int result);

    TQRTMSendDataThread();
    // Stops the loop, waits for it and drops (with a log line) what was never
    // sent.
    ~TQRTMSendDataThread() override;

    // Any thread. Queues one message (rawData, allocated with new[] or null,
    // becomes the thread's) and starts the loop unless it was stopped; a
    // stopped loop keeps the message for the next login.
    void pushSendData(std::string messageBody, char *rawData, int rawLength, bool thruMainChannel,
                      long targetUserID, bool frame = false);
    // GUI thread, after every join success: the service and the channels
    // joined so far (a channel not joined yet is null and its messages wait).
    // Each leaves the other SDK's set alone.
    void setAgoraRtmObjects(agora::rtm::IRtmService *service, agora::rtm::IChannel *mainChannel,
                            agora::rtm::IChannel *altChannel);
    void setTesselRtmObjects(tessel::rtm::IRtmService *service, tessel::rtm::IChannel *mainChannel,
                             tessel::rtm::IChannel *altChannel);
    // Asks the loop to end; a record already taken is still sent.
    void stopSendLoop();
    // Stops the loop and returns only when run has returned; the SDK objects
    // are forgotten. Call it before leaving a channel or releasing the
    // service: nothing the loop might still use is released under it.
    void stopSendLoopAndWait();
    // The same for a leave, but the loop first sends what it can, for at
    // most waitMs (not at all while the channel refuses for an outage), so
    // that the last actions of a class reach the channel it is leaving; what
    // is left, and what is pushed afterwards, waits for the next login.
    void sendQueuedAndStop(int waitMs = kLeaveWaitMs);
    // For a new login on the same channel: stops and waits, forgets the
    // earlier login's SDK objects, drops the frames it left queued (stale by
    // now) and clears the stop flag; the other messages go once the new
    // login's channels have joined.
    void resetSendLoop();

    int queuedCount() const;
    int queuedFrameBytes() const;

signals:
    // Emitted on the send thread. The SDK refused a message for an outage:
    // it, and whatever comes after it, is kept for when the channel is back.
    void backlogKept();
    // Emitted on the send thread. What an outage kept has gone out:
    // `messages` messages (frame partitions not counted) were sent once the
    // channel took them again; `framesDropped` frame partitions of it were
    // dropped meanwhile, by the bound or as stale after a new login.
    void backlogSent(int messages, int framesDropped);

protected:
    void run() override;

private:
    template <typename Service, typename Channel>
    struct RtmObjects
    {
        Service *service = nullptr;
        Channel *mainChannel = nullptr;
        Channel *altChannel = nullptr;
    };
    using AgoraObjects = RtmObjects<agora::rtm::IRtmService, agora::rtm::IChannel>;
    using TesselObjects = RtmObjects<tessel::rtm::IRtmService, tessel::rtm::IChannel>;

    // Under mQueueMutex: the first record whose channel (or service, for a
    // peer) is there, taken off the queue; null when none is.
    TQRTMSendData *takeFirstReady();
    template <typename Objects>
    static bool canCarry(const Objects &objects, const TQRTMSendData &record);
    // The SDK's result for the record.
    int sendData(TQRTMSendData *record, const AgoraObjects &agora, const TesselObjects &tessel);
    // Puts a record the SDK refused for an outage back in its place; true
    // when this starts an outage.
    bool keepRefused(TQRTMSendData *record);
    // After a record left the queue for good (sent, or refused for good):
    // counts it when an outage kept it, and says whether that ends what the
    // outage kept (then the two counts are handed out and reset).
    bool noteSentAfterOutage(const TQRTMSendData &record, bool sent, int *messages, int *framesDropped);
    // The SDK call's result: 0 when it took the message.
    template <typename Options, typename Objects>
    static int sendThrough(const Objects &objects, const TQRTMSendData &record);
    void noteResult(int result, const TQRTMSendData &record);
    // Under mQueueMutex.
    void dropOldestFrames();
    void forgetRtmObjects();
    // Drops every queued record, or only the frames, with a log line each.
    void dropQueued(bool framesOnly, const QString &why);
    void waitForRun();
    void startIfIdle();
    static QString describe(const TQRTMSendData &record);

    // Guards the queue, both object sets and the counters; never held over
    // a call out. A std::mutex rather than a QMutex: ThreadSanitizer sees its
    // locking.
    mutable std::mutex mQueueMutex;
    std::deque<TQRTMSendData *> mQueue; // owns the records
    std::atomic<bool> mNeedStop{false};
    // The loop stops once nothing queued can be sent (under mQueueMutex).
    bool mStopWhenSent = false;
    std::atomic<bool> mRunReturned{false};
    AgoraObjects mAgora;   // not owned
    TesselObjects mTessel; // not owned
    qint64 mFrameBytes = 0;
    int mFramesDropped = 0; // frames the bound dropped, in all
    quint64 mLastSequence = 0; // of the last record pushed
    // An outage: from the first refusal for it until what it kept went out,
    // which is every record pushed by its last refused try (up to
    // mOutageLastKept).
    bool mOutage = false;
    quint64 mOutageLastKept = 0;
    int mOutageMessagesSent = 0;
    int mOutageFramesDropped = 0;
    int mRefusedInARow = 0; // send thread only
    int mOutageRefusals = 0; // send thread only: tries refused in this outage
};
