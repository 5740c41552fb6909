/*
 * Carries out the calls made on one RTM service object and turns transport events into listener
 * calls. A call is checked, may be changed by the fault plan, goes on to the transport and is
 * logged with its result. Events come back through the TransportClient methods, which only queue
 * jobs for the callback thread. Ordinary jobs take mCallMutex and look at mAlive when they run,
 * not when they are posted, so a release silences those still waiting. Login works only after
 * initialize, and release is final.
 */
#include "ServiceCore.h"

#include <chrono>
#include <thread>

#include "CallbackQueue.h"
#include "ChannelCore.h"
#include "ChannelSink.h"
#include "Codes.h"
#include "Runtime.h"

namespace rtsdk {

namespace {
std::string result(int rc)
{
    return " = " + std::to_string(rc);
}
} // namespace

// The queue takes its name from mName, so mName must stay declared before mQueue in the class.
ServiceCore::ServiceCore(const std::string &kind)
    : mName(Runtime::instance().log().newObject(kind))
    , mQueue(Runtime::instance().newQueue(mName))
{
}

ServiceCore::~ServiceCore() = default;

void ServiceCore::record(const std::string &call) const
{
    Runtime::instance().log().record(mName, call);
}

// The first check that fails decides the result, and a planned fault counts only for a call that
// would otherwise succeed. A fault code of 0 gives Failure, any other code is returned as it is.
int ServiceCore::initialize(const char *appId, std::unique_ptr<ServiceSink> sink)
{
    int rc = code::Ok;
    int faultCode = 0;
    {
        std::lock_guard<std::mutex> lock(mStateMutex);
        if (released())
            rc = code::Released;
        else if (!appId || !*appId)
            rc = code::InvalidArgument;
        else if (mInitialized)
            rc = code::Already;
        else if (Runtime::instance().faults().initFault(InitStep::RtmInitialize, &faultCode))
            rc = faultCode ? faultCode : code::Failure;
        else {
            // The only place that sets the sink. A second initialize gets Already, and its own
            // sink dies with the parameter.
            mSink = std::move(sink);
            mInitialized = true;
        }
    }
    record("initialize(" + CallLog::quoted(appId) + ")" + result(rc));
    return rc;
}

int ServiceCore::setLogFile(const char *logFile)
{
    const int rc = released() ? code::Released : (logFile && *logFile ? code::Ok : code::InvalidArgument);
    record("setLogFile(" + CallLog::quoted(logFile) + ")" + result(rc));
    return rc;
}

int ServiceCore::login(const char *token, const char *userId)
{
    // Null arguments become empty strings here, so a null user id is refused like an empty one.
    const int rc = doLogin(token ? token : "", userId ? userId : "");
    record("login(" + CallLog::quoted(token) + ", " + CallLog::quoted(userId) + ")" + result(rc));
    return rc;
}

int ServiceCore::doLogin(const std::string &token, const std::string &userId)
{
    // Held through connect(). The mutex is not recursive, so the TransportClient methods, which
    // the transport may call from inside connect(), must not take it; they only queue.
    std::lock_guard<std::mutex> lock(mStateMutex);
    if (released())
        return code::Released;
    if (!mInitialized)
        return code::NotInitialized;
    if (userId.empty())
        return code::InvalidArgument;
    Runtime &rt = Runtime::instance();
    const FaultPlan::Failure fault = rt.faults().loginFault(userId);
    // Refusing at once skips the session check and queues nothing: the caller sees the code and
    // the listener hears nothing.
    if (fault.mode == FaultMode::RefuseAtOnce)
        return fault.code ? fault.code : code::Rejected;
    if (rt.transport().hasSession(this))
        return code::Already;
    // Queued before connect(), so that Connecting is posted ahead of whatever the transport
    // reports, from whichever thread.
    postServiceCall([](ServiceSink &s) { s.connectionStateChanged(state::Connecting, reason::Login); });
    if (fault.mode == FaultMode::FailLater) {
        // The call itself returns Ok. The listener gets Connecting, then loginFailure, then
        // Disconnected, and the transport is never asked for a session.
        loginFailed(fault.code ? fault.code : code::Failure);
        return code::Ok;
    }
    rt.log().noteLogin(userId, mName);
    // Stays set even if connect() refuses or the user logs out later; release() uses it to pick
    // late callbacks.
    mUserId = userId;
    return rt.transport().connect(shared_from_this(), userId, token);
}

int ServiceCore::logout()
{
    int rc;
    {
        std::lock_guard<std::mutex> lock(mStateMutex);
        // The flag is true here and false in release(), where the listener is to hear nothing of
        // the session's end.
        rc = released() ? code::Released : Runtime::instance().transport().disconnect(this, true);
    }
    record("logout()" + result(rc));
    return rc;
}

std::shared_ptr<ChannelCore> ServiceCore::createChannel(const char *channelId, std::unique_ptr<ChannelSink> sink)
{
    std::shared_ptr<ChannelCore> channel;
    if (!released() && channelId && *channelId) {
        // shared_from_this() needs this core to be owned by a shared pointer, as RtmService does
        // with make_shared.
        channel = std::make_shared<ChannelCore>(shared_from_this(), channelId, std::move(sink));
        std::lock_guard<std::mutex> lock(mChannelsMutex);
        // The list holds weak pointers, so being listed does not keep a channel alive;
        // forChannels() drops the expired ones.
        mChannels.push_back(channel);
    }
    record("createChannel(" + CallLog::quoted(channelId) + ") = " + (channel ? channel->name() : "null"));
    return channel;
}

Packet ServiceCore::createMessage(const char *rawData, int length, bool raw, std::string *logName)
{
    Packet packet;
    // Ids count across the whole process, while the number in the log name counts the messages of
    // this service alone.
    packet.id = Runtime::instance().nextMessageId();
    packet.type = raw ? msgtype::Raw : msgtype::Text;
    // A null pointer or a length of 0 or less leaves the contents empty, and the message is still
    // made. Without the length check, -1 would turn into a huge size_t.
    if (raw && rawData && length > 0)
        packet.raw.assign(rawData, static_cast<size_t>(length));
    *logName = mName + ".msg#" + std::to_string(++mMessageCount);
    record(raw ? "createRawMessage(" + std::to_string(packet.raw.size()) + " bytes) = " + *logName
               : "createMessage() = " + *logName);
    return packet;
}

int ServiceCore::prepareSend(const Packet &packet) const
{
    const FaultPlan &faults = Runtime::instance().faults();
    // The sleep blocks the thread that sends, not the callback thread, unless a listener is the
    // one sending.
    if (const int stall = faults.stallMs())
        std::this_thread::sleep_for(std::chrono::milliseconds(stall));
    // Text and raw bytes count together, and a size equal to the cap passes: with a cap of 100, 60
    // + 40 is Ok and 60 + 41 is TooLong.
    const size_t size = packet.text.size() + packet.raw.size();
    return size > static_cast<size_t>(faults.sizeCap()) ? code::TooLong : code::Ok;
}

int ServiceCore::sendToPeer(const char *peerId, const Packet *packet)
{
    int rc;
    // The order matters: the packet is tested for null before prepareSend() reads it, and a
    // refused call neither stalls nor reaches the transport.
    if (released())
        rc = code::Released;
    else if (!peerId || !*peerId || !packet)
        rc = code::InvalidArgument;
    else if ((rc = prepareSend(*packet)) == code::Ok)
        rc = Runtime::instance().transport().sendToPeer(this, peerId, *packet);
    record("sendMessageToPeer(" + CallLog::quoted(peerId) + ", id " + (packet ? std::to_string(packet->id) : "null")
        + ")" + result(rc));
    return rc;
}

// Silences the listener, leaves the transport and then queues the armed late callbacks. With sync
// it also waits for a listener call that is already running.
void ServiceCore::release(bool sync)
{
    {
        // Waits for a login or logout in progress, so neither can act on a service that is
        // released halfway. The exchange lets only the first release go on. The lock must end with
        // this block, because userId() below takes it again.
        std::lock_guard<std::mutex> lock(mStateMutex);
        if (!mAlive.exchange(false))
            return;
    }
    record(std::string("release(") + (sync ? "true" : "false") + ")");
    // The others see this member leave; the released object hears nothing.
    Runtime::instance().transport().disconnect(this, false);
    // On the callback thread the running listener call is this very one and holds mCallMutex
    // already, so waiting would deadlock.
    if (sync && !mQueue->onQueueThread()) {
        // A listener call already running holds this lock: wait for it to end.
        std::lock_guard<std::mutex> wait(mCallMutex);
    }
    for (LateCallback kind : Runtime::instance().faults().takeLate(false, userId())) {
        // Needs postLate(): mAlive is false by now, so postServiceCall() would drop the job.
        postLate([self = shared_from_this(), kind] {
            // Null if the service was released without a successful initialize.
            if (!self->mSink)
                return;
            ServiceSink &s = *self->mSink;
            switch (kind) {
            case LateCallback::LoginSuccess:
                s.loginSuccess();
                break;
            case LateCallback::LoginFailure:
                s.loginFailure(code::Failure);
                break;
            case LateCallback::TokenExpired:
                s.tokenExpired();
                break;
            case LateCallback::Logout:
                s.logout(code::Ok);
                break;
            case LateCallback::ConnectionStateChanged:
                s.connectionStateChanged(state::Disconnected, reason::Logout);
                break;
            case LateCallback::PeerMessage: {
                Packet late;
                late.from = "late_rtm";
                late.text = "late";
                s.peerMessage(late);
                break;
            }
            // Kinds without a case above lead to no listener call.
            default:
                break;
            }
        });
    }
}

std::string ServiceCore::userId() const
{
    // Returns a copy made under the lock, as a login on another thread may change the string.
    std::lock_guard<std::mutex> lock(mStateMutex);
    return mUserId;
}

void ServiceCore::postLate(std::function<void()> call)
{
    // Neither mAlive nor mCallMutex is involved, so release(true) does not wait for such a call.
    mQueue->post(std::move(call));
}

void ServiceCore::postServiceCall(std::function<void(ServiceSink &)> call)
{
    // The job holds the core by shared pointer, so it still exists when the job runs, even if the
    // product has released the service.
    mQueue->post([self = shared_from_this(), call = std::move(call)] {
        // Release clears mAlive before it takes this mutex. A job that gets the mutex afterwards
        // sees false, so once release(true) returns on another thread, no ordinary listener call
        // is running or will start.
        std::lock_guard<std::mutex> lock(self->mCallMutex);
        if (self->mAlive.load() && self->mSink)
            call(*self->mSink);
    });
}

void ServiceCore::postChannelCall(
    const std::shared_ptr<ChannelCore> &channel, std::function<void(ChannelSink &)> call, int delayMs)
{
    mQueue->post(
        [self = shared_from_this(), channel, call = std::move(call)] {
            std::lock_guard<std::mutex> lock(self->mCallMutex);
            // Looked up when the job runs: a channel released during delayMs gets nothing, even if
            // its service lives on.
            if (self->mAlive.load() && !channel->released())
                call(channel->sink());
        },
        delayMs);
}

void ServiceCore::forChannels(const std::string &channelId, const std::function<void(ChannelSink &)> &call, int delayMs)
{
    // Covers only the walk and the posting. The calls run later on the callback thread without
    // this lock, so a listener may create a channel from within one.
    std::lock_guard<std::mutex> lock(mChannelsMutex);
    for (auto it = mChannels.begin(); it != mChannels.end();) {
        std::shared_ptr<ChannelCore> channel = it->lock();
        if (!channel) {
            // erase() returns the next element, so the increment at the end of the loop has to be
            // skipped.
            it = mChannels.erase(it);
            continue;
        }
        // No break on a match: two channel objects made with the same id both get the call.
        if (channel->id() == channelId)
            postChannelCall(channel, call, delayMs);
        ++it;
    }
}

void ServiceCore::sessionOpened(const std::string &)
{
    // Both calls share one job, so no other job can come between them, and the state is Connected
    // before loginSuccess is heard.
    postServiceCall([](ServiceSink &s) {
        s.connectionStateChanged(state::Connected, reason::LoginSuccess);
        s.loginSuccess();
    });
}

void ServiceCore::loginFailed(int failure)
{
    // The reverse order of a successful login: the failure comes first, then the state. doLogin()
    // also uses this for a planned failure.
    postServiceCall([failure](ServiceSink &s) {
        s.loginFailure(failure);
        s.connectionStateChanged(state::Disconnected, reason::LoginFailure);
    });
}

void ServiceCore::connectionChanged(int newState, int why)
{
    postServiceCall([newState, why](ServiceSink &s) { s.connectionStateChanged(newState, why); });
}

void ServiceCore::tokenExpired()
{
    postServiceCall([](ServiceSink &s) { s.tokenExpired(); });
}

void ServiceCore::sessionClosed()
{
    postServiceCall([](ServiceSink &s) {
        s.logout(code::Ok);
        s.connectionStateChanged(state::Disconnected, reason::Logout);
    });
}

void ServiceCore::joined(const std::string &channelId, int memberCount)
{
    // The listener learns that its own join succeeded before it gets the first count.
    forChannels(channelId, [memberCount](ChannelSink &s) {
        s.joinSuccess();
        s.memberCount(memberCount);
    });
}

void ServiceCore::left(const std::string &channelId)
{
    forChannels(channelId, [](ChannelSink &s) { s.leave(code::Ok); });
}

void ServiceCore::memberJoined(const std::string &channelId, const std::string &userId, int memberCount)
{
    // The strings are captured by value, since the references may be dead by the time the job
    // runs.
    forChannels(channelId, [channelId, userId, memberCount](ChannelSink &s) {
        s.memberJoined(userId, channelId);
        s.memberCount(memberCount);
    });
}

void ServiceCore::memberLeft(const std::string &channelId, const std::string &userId, int memberCount)
{
    forChannels(channelId, [channelId, userId, memberCount](ChannelSink &s) {
        s.memberLeft(userId, channelId);
        s.memberCount(memberCount);
    });
}

void ServiceCore::membersListed(const std::string &channelId, const std::vector<std::string> &userIds)
{
    forChannels(channelId, [channelId, userIds](ChannelSink &s) { s.members(userIds, channelId, code::Ok); });
}

void ServiceCore::channelMessage(const Packet &packet, int delayMs)
{
    // The packet is copied into the job, and delayMs holds back this message alone.
    forChannels(
        packet.channelId, [packet](ChannelSink &s) { s.message(packet); }, delayMs);
}

void ServiceCore::peerMessage(const Packet &packet)
{
    postServiceCall([packet](ServiceSink &s) { s.peerMessage(packet); });
}

void ServiceCore::sent(const std::string &channelId, long long messageId, int sendState)
{
    // An empty channel id marks a peer message, whose result goes to the service listener. It
    // cannot clash with a channel, because createChannel() refuses empty ids.
    if (channelId.empty())
        postServiceCall([messageId, sendState](ServiceSink &s) { s.sendResult(messageId, sendState); });
    else
        forChannels(channelId, [messageId, sendState](ChannelSink &s) { s.sendResult(messageId, sendState); });
}

} // namespace rtsdk
