/*
 * Stores one setting per kind of fault under a single mutex and answers by value, so a reader
 * holds no reference into the plan. A setter replaces the earlier setting of its kind, while armed
 * late callbacks and held join reports pile up in lists. The plain lookups leave the plan as it
 * was, but takeMessageEffect and takeLate use up what they return, so they are to be asked once
 * per event.
 */
#include "FaultPlan.h"

namespace rtsdk {

namespace {
// An empty pattern stands for every user or channel; otherwise the whole text must be equal.
bool matches(const std::string &pattern, const std::string &value)
{
    return pattern.empty() || pattern == value;
}
// Splits late callbacks between channels and services for takeLate. A kind not listed counts as a
// service's, so a new channel kind must be added here or no channel will ever be given it.
bool isChannelKind(LateCallback kind)
{
    switch (kind) {
    case LateCallback::JoinSuccess:
    case LateCallback::JoinFailure:
    case LateCallback::MemberJoined:
    case LateCallback::MemberLeft:
    case LateCallback::ChannelMessage:
    case LateCallback::GetMembers:
    case LateCallback::SendResult:
        return true;
    default:
        return false;
    }
}
} // namespace

void FaultPlan::setInitFault(InitStep step, int code)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mInitFaults[step] = code;
}

void FaultPlan::clearInitFaults()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mInitFaults.clear();
}

// *code is written only when a fault is set, so the caller must test the result first.
bool FaultPlan::initFault(InitStep step, int *code) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mInitFaults.find(step);
    if (it == mInitFaults.end())
        return false;
    *code = it->second;
    return true;
}

void FaultPlan::setLoginFault(FaultMode mode, int code, const std::string &userId)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLogin = Failure { mode, code };
    mLoginUser = userId;
}

FaultPlan::Failure FaultPlan::loginFault(const std::string &userId) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // For a user the fault was not set for, the answer is a default Failure: mode Off, code 0.
    return matches(mLoginUser, userId) ? mLogin : Failure {};
}

void FaultPlan::setJoinFault(FaultMode mode, int code, const std::string &channelId)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mJoin = Failure { mode, code };
    mJoinChannel = channelId;
}

FaultPlan::Failure FaultPlan::joinFault(const std::string &channelId) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return matches(mJoinChannel, channelId) ? mJoin : Failure {};
}

void FaultPlan::setRtcJoinFault(int code, const std::string &channel)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRtcJoinCode = code;
    mRtcJoinChannel = channel;
}

int FaultPlan::rtcJoinFault(const std::string &channel) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return matches(mRtcJoinChannel, channel) ? mRtcJoinCode : 0;
}

void FaultPlan::setMessageFault(MessageFault fault, int count, int delayMs, const std::string &channelId)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // A count of 0 switches the fault off. A negative count is not decremented by
    // takeMessageEffect, so that fault lasts until it is replaced or cleared.
    mMessageFault = count == 0 ? MessageFault::None : fault;
    mMessageCount = count;
    mMessageDelayMs = delayMs;
    mMessageChannel = channelId;
}

FaultPlan::MessageEffect FaultPlan::takeMessageEffect(const std::string &channelId)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mMessageFault == MessageFault::None || !matches(mMessageChannel, channelId))
        return MessageEffect {};
    // Copied before the count goes down, so the last counted message still gets the fault. With
    // count 2, the first call leaves 1, the second leaves 0 and sets None, and both return the
    // fault; a third gets no effect.
    MessageEffect effect { mMessageFault, mMessageDelayMs };
    if (mMessageCount > 0 && --mMessageCount == 0)
        mMessageFault = MessageFault::None;
    return effect;
}

void FaultPlan::setSizeCap(int bytes)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSizeCap = bytes;
}

int FaultPlan::sizeCap() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mSizeCap;
}

void FaultPlan::setStallMs(int ms)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mStallMs = ms;
}

int FaultPlan::stallMs() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mStallMs;
}

void FaultPlan::armLate(LateCallback kind, const std::string &userId)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLate.emplace_back(kind, userId);
}

std::vector<LateCallback> FaultPlan::takeLate(bool channel, const std::string &userId)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<LateCallback> taken;
    std::vector<std::pair<LateCallback, std::string>> kept;
    for (const auto &armed : mLate) {
        // An entry armed with an empty user id goes to the first taker of the right side and is
        // then gone for the others.
        if (isChannelKind(armed.first) == channel && matches(armed.second, userId))
            taken.push_back(armed.first);
        else
            kept.push_back(armed);
    }
    mLate.swap(kept);
    return taken;
}

std::vector<std::function<void()>> FaultPlan::setHoldRtcJoins(bool hold)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mHoldRtcJoins = hold;
    std::vector<std::function<void()>> released;
    // Only lifting the hold empties the list; holding again while already held keeps the earlier
    // reports.
    if (!hold)
        released.swap(mHeldRtcJoins);
    return released;
}

// On false the passed report is discarded, so the caller needs its own copy to post.
bool FaultPlan::holdRtcJoinReport(std::function<void()> report)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mHoldRtcJoins)
        return false;
    mHeldRtcJoins.push_back(std::move(report));
    return true;
}

void FaultPlan::clear()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mInitFaults.clear();
    mLogin = Failure {};
    mLoginUser.clear();
    mJoin = Failure {};
    mJoinChannel.clear();
    mRtcJoinCode = 0;
    mRtcJoinChannel.clear();
    mMessageFault = MessageFault::None;
    mMessageCount = 0;
    mMessageDelayMs = 0;
    mMessageChannel.clear();
    mSizeCap = kDefaultSizeCap;
    mStallMs = 0;
    mLate.clear();
    // Held reports are dropped with the sessions they belong to.
    mHoldRtcJoins = false;
    mHeldRtcJoins.clear();
}

} // namespace rtsdk
