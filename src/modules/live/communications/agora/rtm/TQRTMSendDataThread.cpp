#include "modules/live/communications/agora/rtm/TQRTMSendDataThread.h"

#include "modules/live/communications/agora/rtm/TQRTMCommon.h"
#include "modules/live/communications/agora/rtm/TQRTMSendData.h"
#include "utils/log/CLog.h"

#include "agora/IAgoraRtmService.h"
#include "tessel/ITesselRtmService.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace {

constexpr int kIdleSleepMs = 10;
// A dropped frame is told of once, then every this many.
constexpr int kDropReportEvery = 50;
// What a log line shows of a message's text.
constexpr int kDescribedChars = 80;

QString currentThreadNumber()
{
    return QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

} // namespace

TQRTMSendDataThread::TQRTMSendDataThread() = default;

bool TQRTMSendDataThread::isOutageRefusal(int result)
{
    return result == agora::rtm::RTM_ERR_NOT_LOGGED_IN || result == agora::rtm::RTM_ERR_NOT_JOINED
           || result == agora::rtm::RTM_ERR_RELEASED;
}

TQRTMSendDataThread::~TQRTMSendDataThread()
{
    stopSendLoop();
    waitForRun();
    dropQueued(false, QStringLiteral("the channel is gone"));
}

void TQRTMSendDataThread::pushSendData(std::string messageBody, char *rawData, int rawLength,
                                       bool thruMainChannel, long targetUserID, bool frame)
{
    auto *record = rawData ? new TQRTMSendData(std::move(messageBody), rawData, rawLength, thruMainChannel,
                                               targetUserID)
                           : new TQRTMSendData(std::move(messageBody), thruMainChannel, targetUserID);
    record->frame = frame;
    std::lock_guard<std::mutex> lock(mQueueMutex);
    record->sequence = ++mLastSequence;
    mQueue.push_back(record);
    if (frame) {
        mFrameBytes += record->rawLength;
        dropOldestFrames();
    }
    // The flag is read under the lock that stops write it under, so no push
    // starts a loop that was asked to stop: its message waits for the next
    // login instead.
    if (!mNeedStop)
        startIfIdle();
}

void TQRTMSendDataThread::startIfIdle()
{
    if (!isRunning()) {
        mRunReturned.store(false, std::memory_order_relaxed);
        start();
    }
}

void TQRTMSendDataThread::dropOldestFrames()
{
    int dropped = 0;
    qint64 bytes = 0;
    for (auto it = mQueue.begin(); mFrameBytes > kMaxQueuedFrameBytes && it != mQueue.end();) {
        if (!(*it)->frame) {
            ++it;
            continue;
        }
        mFrameBytes -= (*it)->rawLength;
        bytes += (*it)->rawLength;
        delete *it;
        it = mQueue.erase(it);
        ++dropped;
    }
    if (dropped == 0)
        return;
    const int before = mFramesDropped;
    mFramesDropped += dropped;
    if (mOutage)
        mOutageFramesDropped += dropped;
    // Told once when the channel falls behind, then each time the count
    // passes another kDropReportEvery (a push may drop several at once), not
    // for every frame of a long stall.
    if (before == 0 || before / kDropReportEvery != mFramesDropped / kDropReportEvery)
        CLog::error(QStringLiteral("send queue behind: dropped %1 frame partitions (%2 bytes), %3 dropped so far")
                        .arg(dropped)
                        .arg(bytes)
                        .arg(mFramesDropped),
                    CLog::tag("pushSendData", "TQRTMSendDataThread"));
}

void TQRTMSendDataThread::setAgoraRtmObjects(agora::rtm::IRtmService *service, agora::rtm::IChannel *mainChannel,
                                             agora::rtm::IChannel *altChannel)
{
    std::lock_guard<std::mutex> lock(mQueueMutex);
    mAgora = {service, mainChannel, altChannel};
    // Messages that waited for this join go now.
    if (!mNeedStop && !mQueue.empty())
        startIfIdle();
}

void TQRTMSendDataThread::setTesselRtmObjects(tessel::rtm::IRtmService *service, tessel::rtm::IChannel *mainChannel,
                                              tessel::rtm::IChannel *altChannel)
{
    std::lock_guard<std::mutex> lock(mQueueMutex);
    mTessel = {service, mainChannel, altChannel};
    if (!mNeedStop && !mQueue.empty())
        startIfIdle();
}

void TQRTMSendDataThread::stopSendLoop()
{
    CLog::log(QStringLiteral("set thread stop tag"), QStringLiteral("TQRTMSendDataThread::stopSendLoop "));
    std::lock_guard<std::mutex> lock(mQueueMutex);
    mNeedStop = true;
}

void TQRTMSendDataThread::stopSendLoopAndWait()
{
    stopSendLoop();
    waitForRun();
    forgetRtmObjects();
}

void TQRTMSendDataThread::sendQueuedAndStop(int waitMs)
{
    {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        // A loop that is not running has nothing it could send.
        if (isRunning())
            mStopWhenSent = true;
        else
            mNeedStop = true;
    }
    // A stalled SDK must not hold the window: past the wait the loop stops
    // after the record in flight, and the rest waits for the next login.
    if (!wait(qMax(0, waitMs))) {
        CLog::error(QStringLiteral("leave: the queue did not empty within %1 ms").arg(waitMs),
                    CLog::tag("sendQueuedAndStop", "TQRTMSendDataThread"));
        stopSendLoop();
    }
    waitForRun();
    forgetRtmObjects();
    const int left = queuedCount();
    if (left > 0)
        CLog::log(QStringLiteral("%1 messages wait for the next login").arg(left),
                  CLog::tag("sendQueuedAndStop", "TQRTMSendDataThread"));
}

void TQRTMSendDataThread::resetSendLoop()
{
    stopSendLoopAndWait();
    dropQueued(true, QStringLiteral("stale after a new login"));
    std::lock_guard<std::mutex> lock(mQueueMutex);
    mNeedStop = false;
    mStopWhenSent = false;
}

int TQRTMSendDataThread::queuedCount() const
{
    std::lock_guard<std::mutex> lock(mQueueMutex);
    return int(mQueue.size());
}

int TQRTMSendDataThread::queuedFrameBytes() const
{
    std::lock_guard<std::mutex> lock(mQueueMutex);
    return int(mFrameBytes);
}

void TQRTMSendDataThread::run()
{
    const QString runTag = CLog::tag("run", "TQRTMSendDataThread");
    CLog::log(QStringLiteral("thread %1 run").arg(currentThreadNumber()), runTag);
    while (!mNeedStop) {
        bool refused = false;
        while (!mNeedStop) {
            TQRTMSendData *record = nullptr;
            AgoraObjects agora;
            TesselObjects tessel;
            {
                std::lock_guard<std::mutex> lock(mQueueMutex);
                record = takeFirstReady();
                if (!record) {
                    if (mStopWhenSent)
                        mNeedStop = true;
                    break;
                }
                agora = mAgora;
                tessel = mTessel;
            }
            const int result = sendData(record, agora, tessel);
            if (isOutageRefusal(result)) {
                // Nothing goes past it: the class gets the teacher's actions
                // in the order she did them.
                if (keepRefused(record))
                    emit backlogKept();
                refused = true;
                break;
            }
            int messages = 0;
            int framesDropped = 0;
            const bool backlogSentNow = noteSentAfterOutage(*record, result == 0, &messages, &framesDropped);
            delete record;
            if (backlogSentNow)
                emit backlogSent(messages, framesDropped);
        }
        if (refused) {
            // A leave waiting for the queue to empty waits no longer: nothing
            // goes while the channel is down.
            std::lock_guard<std::mutex> lock(mQueueMutex);
            if (mStopWhenSent)
                mNeedStop = true;
        }
        if (!mNeedStop) {
            // Slices, so that a stop is not kept waiting for the retry.
            const int waitMs = refused ? kRetryMs : kIdleSleepMs;
            for (int waited = 0; waited < waitMs && !mNeedStop; waited += kIdleSleepMs)
                QThread::msleep(kIdleSleepMs);
        }
        if (mNeedStop)
            CLog::log(QStringLiteral("mNeedStop=%1, quit").arg(1), runTag);
    }
    CLog::log(QStringLiteral("thread %1 quit").arg(currentThreadNumber()), runTag);
    mRunReturned.store(true, std::memory_order_release);
}

template <typename Objects>
bool TQRTMSendDataThread::canCarry(const Objects &objects, const TQRTMSendData &record)
{
    if (!objects.service)
        return false;
    if (record.targetUserID != -1)
        return true;
    return (record.thruMainChannel ? objects.mainChannel : objects.altChannel) != nullptr;
}

TQRTMSendData *TQRTMSendDataThread::takeFirstReady()
{
    for (auto it = mQueue.begin(); it != mQueue.end(); ++it) {
        TQRTMSendData *record = *it;
        // The set that sends: Agora's when it has a service.
        const bool ready = mAgora.service ? canCarry(mAgora, *record) : canCarry(mTessel, *record);
        if (!ready)
            continue;
        mQueue.erase(it);
        if (record->frame)
            mFrameBytes -= record->rawLength;
        return record;
    }
    return nullptr;
}

void TQRTMSendDataThread::waitForRun()
{
    wait();
    // QThread::wait joins inside QtCore, where ThreadSanitizer cannot see it;
    // reading back the loop's last store makes the join visible, so whatever
    // run touched is known to happen before the caller goes on.
    (void)mRunReturned.load(std::memory_order_acquire);
}

int TQRTMSendDataThread::sendData(TQRTMSendData *record, const AgoraObjects &agora, const TesselObjects &tessel)
{
    const int result = agora.service ? sendThrough<agora::rtm::SendMessageOptions>(agora, *record)
                                     : sendThrough<tessel::rtm::SendMessageOptions>(tessel, *record);
    noteResult(result, *record);
    return result;
}

bool TQRTMSendDataThread::keepRefused(TQRTMSendData *record)
{
    std::lock_guard<std::mutex> lock(mQueueMutex);
    // The queue is in arrival order: pushes append, and a kept record goes
    // back before the first that came after it.
    const auto place = std::find_if(mQueue.begin(), mQueue.end(),
                                    [record](const TQRTMSendData *queued) { return queued->sequence > record->sequence; });
    mQueue.insert(place, record);
    if (record->frame)
        mFrameBytes += record->rawLength;
    // Everything pushed by now waited for the channel; what comes after the
    // last refused try may only have waited for the next one.
    mOutageLastKept = mLastSequence;
    const bool starts = !mOutage;
    mOutage = true;
    return starts;
}

bool TQRTMSendDataThread::noteSentAfterOutage(const TQRTMSendData &record, bool sent, int *messages,
                                              int *framesDropped)
{
    std::lock_guard<std::mutex> lock(mQueueMutex);
    if (!mOutage)
        return false;
    if (sent && !record.frame && record.sequence <= mOutageLastKept)
        ++mOutageMessagesSent;
    if (!mQueue.empty() && mQueue.front()->sequence <= mOutageLastKept)
        return false;
    *messages = mOutageMessagesSent;
    *framesDropped = mOutageFramesDropped;
    mOutage = false;
    mOutageLastKept = 0;
    mOutageMessagesSent = 0;
    mOutageFramesDropped = 0;
    return true;
}

template <typename Options, typename Objects>
int TQRTMSendDataThread::sendThrough(const Objects &objects, const TQRTMSendData &record)
{
    auto *message = record.rawData && record.rawLength > 0
                        ? objects.service->createRawMessage(record.rawData, record.rawLength)
                        : objects.service->createMessage();
    if (!message)
        return -1;
    message->setText(record.messageBody.c_str());
    int result = -1;
    if (record.targetUserID == -1) {
        auto *channel = record.thruMainChannel ? objects.mainChannel : objects.altChannel;
        result = channel->sendMessage(message);
    } else {
        const Options options; // both flags off
        result = objects.service->sendMessageToPeer(TQRTMCommon::peerId(record.targetUserID).c_str(), message,
                                                    options);
    }
    message->release();
    return result;
}

void TQRTMSendDataThread::noteResult(int result, const TQRTMSendData &record)
{
    // An outage: said when it starts and when the channel takes messages
    // again, not at every try.
    if (isOutageRefusal(result)) {
        if (mOutageRefusals++ == 0)
            CLog::error(QStringLiteral("channel down (code %1), kept with what follows until it is back: %2")
                            .arg(result)
                            .arg(describe(record)),
                        CLog::tag("sendData", "TQRTMSendDataThread"));
        return;
    }
    if (mOutageRefusals > 0) {
        CLog::log(QStringLiteral("the channel takes messages again after %1 refused tries").arg(mOutageRefusals),
                  CLog::tag("sendData", "TQRTMSendDataThread"));
        mOutageRefusals = 0;
    }
    // Any other refusal is final for that message (the SDK keeps nothing);
    // said when it starts, and how many when sending works again.
    if (result != 0) {
        if (mRefusedInARow++ == 0)
            CLog::error(QStringLiteral("the SDK refused a message (code %1): %2").arg(result).arg(describe(record)),
                        CLog::tag("sendData", "TQRTMSendDataThread"));
        return;
    }
    if (mRefusedInARow > 1)
        CLog::error(QStringLiteral("the SDK refused %1 messages in a row").arg(mRefusedInARow),
                    CLog::tag("sendData", "TQRTMSendDataThread"));
    mRefusedInARow = 0;
}

void TQRTMSendDataThread::forgetRtmObjects()
{
    std::lock_guard<std::mutex> lock(mQueueMutex);
    mAgora = {};
    mTessel = {};
}

void TQRTMSendDataThread::dropQueued(bool framesOnly, const QString &why)
{
    std::vector<TQRTMSendData *> dropped;
    {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        for (auto it = mQueue.begin(); it != mQueue.end();) {
            if (framesOnly && !(*it)->frame) {
                ++it;
                continue;
            }
            if ((*it)->frame) {
                mFrameBytes -= (*it)->rawLength;
                if (mOutage)
                    ++mOutageFramesDropped;
            }
            dropped.push_back(*it);
            it = mQueue.erase(it);
        }
    }
    for (TQRTMSendData *record : dropped) {
        CLog::log(QStringLiteral("not sent, %1: %2").arg(why, describe(*record)), CLog::tag("dropQueued", "TQRTMSendDataThread"));
        delete record;
    }
}

QString TQRTMSendDataThread::describe(const TQRTMSendData &record)
{
    const QString where = record.targetUserID != -1
                              ? QStringLiteral("to %1").arg(record.targetUserID)
                              : (record.thruMainChannel ? QStringLiteral("on the main channel")
                                                        : QStringLiteral("on the alternate channel"));
    const QString text = QString::fromUtf8(record.messageBody.data(),
                                           int(qMin<size_t>(record.messageBody.size(), kDescribedChars)));
    return QStringLiteral("%1 %2, %3 bytes%4: %5")
        .arg(record.frame ? QStringLiteral("frame") : QStringLiteral("message"), where)
        .arg(record.messageBody.size() + size_t(record.rawLength))
        .arg(record.rawLength > 0 ? QStringLiteral(" with raw bytes") : QString(), text);
}
