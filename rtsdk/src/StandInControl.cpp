/*
 * Lets a test steer and inspect the process-wide Runtime; no state is kept here. Faults are stored
 * in the fault plan and take effect when an SDK call later asks for them. Forced states, token
 * expiry and membership queries go directly to the hubs that Runtime owns, even when SDK traffic
 * goes through a relay.
 */
#include "rtsdk/StandInControl.h"

#include "Runtime.h"

namespace rtsdk {

namespace {
Runtime &rt()
{
    return Runtime::instance();
}
} // namespace

void StandInControl::reset()
{
    // Runtime clears hubs and faults first, waits up to 5000 ms for queued jobs and empties the
    // log last, so calls logged while the queues drain are wiped too.
    rt().reset();
}
bool StandInControl::waitIdle(int timeoutMs)
{
    // False means that the time ran out. Called from a listener, it leaves out that listener's own
    // queue, which could never become idle meanwhile.
    return rt().waitIdle(timeoutMs);
}

std::vector<CallRecord> StandInControl::calls()
{
    return rt().log().calls();
}
std::vector<std::string> StandInControl::callsOf(const std::string &object)
{
    return rt().log().callsOf(object);
}
std::vector<std::string> StandInControl::objects()
{
    return rt().log().objects();
}
std::string StandInControl::serviceOf(const std::string &userId)
{
    return rt().log().serviceOf(userId);
}

void StandInControl::setInitFault(InitStep step, int code)
{
    rt().faults().setInitFault(step, code);
}
void StandInControl::clearInitFaults()
{
    rt().faults().clearInitFaults();
}
void StandInControl::setLoginFault(FaultMode mode, int code, const std::string &userId)
{
    // For service logins a code of 0 picks a default: Rejected when refused at once, Failure when
    // failing later.
    rt().faults().setLoginFault(mode, code, userId);
}
void StandInControl::setJoinFault(FaultMode mode, int code, const std::string &channelId)
{
    rt().faults().setJoinFault(mode, code, channelId);
}
void StandInControl::setChannelMessageFault(MessageFault fault, int count, int delayMs, const std::string &channelId)
{
    rt().faults().setMessageFault(fault, count, delayMs, channelId);
}
void StandInControl::setMessageSizeCap(int bytes)
{
    // ServiceCore::prepareSend() compares the cap with text and raw bytes together.
    rt().faults().setSizeCap(bytes);
}
int StandInControl::messageSizeCap()
{
    return rt().faults().sizeCap();
}
void StandInControl::setSendStall(int ms)
{
    // The stall is slept on the thread that calls send, before the size is checked.
    rt().faults().setStallMs(ms);
}
void StandInControl::armLateCallback(LateCallback kind, const std::string &userId)
{
    // A service collects its armed callbacks on release, under the user id of its last login.
    rt().faults().armLate(kind, userId);
}

int StandInControl::forceConnectionState(const std::string &userId, int state, int reason)
{
    return rt().hub().forceState(userId, state, reason);
}
int StandInControl::refuseSends(const std::string &userId, int ms)
{
    return rt().hub().refuseSends(userId, ms);
}
int StandInControl::expireToken(const std::string &userId)
{
    return rt().hub().expireToken(userId);
}
bool StandInControl::isOnline(const std::string &userId)
{
    return rt().hub().isOnline(userId);
}
std::vector<std::string> StandInControl::membersOf(const std::string &channelId)
{
    return rt().hub().membersOf(channelId);
}

void StandInControl::setStreamFault(const StreamFault &fault)
{
    rt().rtcHub().setStreamFault(fault);
}
void StandInControl::setMediaTokenSecret(const std::string &secret)
{
    rt().rtcHub().setTokenSecret(secret);
}

void StandInControl::setTokenEntries(const std::string &folder)
{
    // Each hub gets its own TokenEntries built from the same folder: this one for media, the next
    // for message logins.
    rt().rtcHub().setTokenEntries(TokenEntries(folder));
    rt().hub().setLoginEntries(TokenEntries(folder));
}

void StandInControl::setMessageTokenSecret(const std::string &secret)
{
    rt().hub().setLoginSecret(secret);
}

void StandInControl::setRtcJoinFault(int code, const std::string &channel)
{
    rt().faults().setRtcJoinFault(code, channel);
}
int StandInControl::injectRtcEvent(unsigned int engineUid, const RtcEvent &event)
{
    return rt().rtcHub().inject(engineUid, event);
}
void StandInControl::holdRtcJoinReports(bool hold)
{
    // The reports handed back by the fault plan run here, on the caller's thread, before this
    // method returns.
    for (const auto &report : rt().faults().setHoldRtcJoins(hold))
        report();
}
std::vector<unsigned int> StandInControl::rtcMembersOf(const std::string &channel)
{
    return rt().rtcHub().membersOf(channel);
}

} // namespace rtsdk
