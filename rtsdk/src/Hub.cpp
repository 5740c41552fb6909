/*
 * Routes calls between logged-in clients and reports back through TransportClient callbacks.
 * connect fills mSessions and mUserOf together and endSession empties them together, so a client
 * found by userOf has a session to index. The callbacks run while mMutex is held, so a client must
 * not call the hub from inside one. A timed outage waits on a thread of its own under
 * mOutageMutex, which is never held together with mMutex.
 */
#include "Hub.h"

#include <algorithm>
#include <chrono>

#include "Codes.h"
#include "FaultPlan.h"
#include "rtsdk/MediaToken.h"

namespace rtsdk {

Hub::Hub(FaultPlan &faults)
    : mFaults(faults)
{
}

// The result points into mUserOf: it is good only under mMutex and until endSession erases the
// entry.
const std::string *Hub::userOf(const TransportClient *client) const
{
    auto it = mUserOf.find(client);
    return it == mUserOf.end() ? nullptr : &it->second;
}

// Null both for a user without a session and for one who is not routable, so what others send
// during an outage is lost to that user, not queued.
TransportClient *Hub::routableClient(const std::string &userId) const
{
    auto it = mSessions.find(userId);
    if (it == mSessions.end() || !it->second.routable)
        return nullptr;
    return it->second.client.get();
}

const Hub::Members *Hub::membersWith(const std::string &channelId, const std::string &userId) const
{
    auto ch = mChannels.find(channelId);
    if (ch == mChannels.end() || std::find(ch->second.begin(), ch->second.end(), userId) == ch->second.end())
        return nullptr;
    return &ch->second;
}

// The remaining members are told after the erase, so count leaves out the one who went. With a, b
// and c present, removing b reports a count of 2 to a and c, and nothing to b.
void Hub::removeMember(const std::string &channelId, const std::string &userId)
{
    auto ch = mChannels.find(channelId);
    if (ch == mChannels.end())
        return;
    Members &members = ch->second;
    members.erase(std::remove(members.begin(), members.end(), userId), members.end());
    const int count = static_cast<int>(members.size());
    for (const std::string &other : members)
        if (TransportClient *c = routableClient(other))
            c->memberLeft(channelId, userId, count);
    // join puts a member into any channel it creates, and this drops the channel with its last
    // one, so mChannels holds no empty channel.
    if (members.empty())
        mChannels.erase(ch);
}

void Hub::endSession(const std::string &userId)
{
    // Names are collected first because removeMember may erase a channel from mChannels, which
    // would break a loop still running over it.
    std::vector<std::string> channels;
    for (const auto &ch : mChannels)
        if (membersWith(ch.first, userId))
            channels.push_back(ch.first);
    for (const std::string &channelId : channels)
        removeMember(channelId, userId);
    auto it = mSessions.find(userId);
    if (it != mSessions.end()) {
        // The key is read through the session, so this entry must go before the session does.
        mUserOf.erase(it->second.client.get());
        mSessions.erase(it);
    }
}

int Hub::connect(const std::shared_ptr<TransportClient> &client, const std::string &userId,
                 const std::string &token)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (userOf(client.get()))
        return code::Already;
    // As the real service: the call is taken, the login fails later.
    if (!mLoginSecret.empty() && !messageTokenAdmits(mLoginSecret, token, userId, mLoginEntries)) {
        // A refused login ends before the lookup below, so it leaves a session the user already
        // has untouched.
        client->loginFailed(code::Rejected);
        return code::Ok;
    }
    auto old = mSessions.find(userId);
    if (old != mSessions.end()) {
        // endSession drops the hub's reference, so this copy keeps the old client alive for its
        // Aborted report. The old session's channels are left too: the new one starts in none.
        std::shared_ptr<TransportClient> oldClient = old->second.client;
        endSession(userId);
        oldClient->connectionChanged(state::Aborted, reason::RemoteLogin);
    }
    mSessions[userId] = Session { client, true };
    mUserOf[client.get()] = userId;
    client->sessionOpened(userId);
    return code::Ok;
}

int Hub::disconnect(const TransportClient *client, bool notify)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const std::string *user = userOf(client);
    if (!user)
        return code::NotLoggedIn;
    // Keeps the client alive for sessionClosed. The user id is copied below as well, because
    // endSession erases the map entry that user points to.
    std::shared_ptr<TransportClient> keep = mSessions[*user].client;
    endSession(std::string(*user));
    if (notify)
        keep->sessionClosed();
    return code::Ok;
}

bool Hub::hasSession(const TransportClient *client) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return userOf(client) != nullptr;
}

int Hub::join(const TransportClient *client, const std::string &channelId)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const std::string *user = userOf(client);
    if (!user)
        return code::NotLoggedIn;
    Members &members = mChannels[channelId];
    if (std::find(members.begin(), members.end(), *user) != members.end())
        return code::Already;
    members.push_back(*user);
    const int count = static_cast<int>(members.size());
    // The joiner is told first, and count already includes them: when c joins a and b, c gets
    // joined with 3, then a and b get memberJoined with 3.
    mSessions[*user].client->joined(channelId, count);
    for (const std::string &other : members)
        if (other != *user)
            if (TransportClient *c = routableClient(other))
                c->memberJoined(channelId, *user, count);
    return code::Ok;
}

int Hub::leave(const TransportClient *client, const std::string &channelId)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const std::string *user = userOf(client);
    if (!user)
        return code::NotLoggedIn;
    if (!membersWith(channelId, *user))
        return code::NotJoined;
    const std::string userId = *user;
    removeMember(channelId, userId);
    mSessions[userId].client->left(channelId);
    return code::Ok;
}

int Hub::listMembers(const TransportClient *client, const std::string &channelId)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const std::string *user = userOf(client);
    if (!user)
        return code::NotLoggedIn;
    const Members *members = membersWith(channelId, *user);
    if (!members)
        return code::NotJoined;
    mSessions[*user].client->membersListed(channelId, *members);
    return code::Ok;
}

int Hub::sendToChannel(const TransportClient *client, const Packet &sent)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const std::string *user = userOf(client);
    // A user who is not routable is refused like one without a session; join, leave and
    // listMembers make no such check.
    if (!user || !mSessions[*user].routable)
        return code::NotLoggedIn;
    // The sender is who the network knows, whatever the packet says.
    Packet packet = sent;
    packet.from = *user;
    const Members *members = membersWith(packet.channelId, *user);
    if (!members)
        return code::NotJoined;
    // Taken once per message and after the membership check, so a refused send uses up no counted
    // fault and the receivers share one effect.
    const FaultPlan::MessageEffect effect = mFaults.takeMessageEffect(packet.channelId);
    if (effect.fault != MessageFault::Drop) {
        const int copies = effect.fault == MessageFault::Duplicate ? 2 : 1;
        const int delayMs = effect.fault == MessageFault::Delay ? effect.delayMs : 0;
        for (const std::string &other : *members) {
            if (other == *user)
                continue;
            if (TransportClient *c = routableClient(other))
                for (int i = 0; i < copies; ++i)
                    c->channelMessage(packet, delayMs);
        }
    }
    // A lost message still left the sender: the network says so.
    mSessions[*user].client->sent(packet.channelId, packet.id, code::Ok);
    return code::Ok;
}

int Hub::sendToPeer(const TransportClient *client, const std::string &peerId, const Packet &sent)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const std::string *user = userOf(client);
    if (!user || !mSessions[*user].routable)
        return code::NotLoggedIn;
    Packet packet = sent;
    packet.from = *user;
    packet.channelId.clear();
    TransportClient *peer = routableClient(peerId);
    if (peer)
        peer->peerMessage(packet);
    // An unreachable peer shows only in this report, under an empty channel id; the call itself
    // still returns Ok.
    mSessions[*user].client->sent(std::string(), packet.id, peer ? code::Ok : code::PeerUnreachable);
    return code::Ok;
}

int Hub::forceState(const std::string &userId, int newState, int why)
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mSessions.find(userId);
    if (it == mSessions.end())
        return 0;
    // A copy, because endSession may erase the session it came from before the report below.
    std::shared_ptr<TransportClient> client = it->second.client;
    // Disconnected and Aborted end the session and its channel memberships. Other states keep
    // both, and of these only Connected leaves the user routable.
    if (newState == state::Disconnected || newState == state::Aborted)
        endSession(userId);
    else
        it->second.routable = newState == state::Connected;
    client->connectionChanged(newState, why);
    return 1;
}

int Hub::refuseSends(const std::string &userId, int ms)
{
    // The hub has one outage at a time, whatever the user. The old thread must be joined before
    // mOutage is assigned again, as assigning over a joinable std::thread terminates the process.
    cancelOutage();
    if (ms <= 0)
        return forceState(userId, state::Connected, reason::LoginSuccess);
    const int reached = forceState(userId, state::Reconnecting, reason::Interrupted);
    if (reached == 0)
        return 0;
    // Held while the thread is created, so its wait cannot begin before mOutage is set.
    std::lock_guard<std::mutex> lock(mOutageMutex);
    mOutage = std::thread([this, userId, ms] {
        std::unique_lock<std::mutex> wait(mOutageMutex);
        // True means cancelled, even if the cancel came before the wait began, since the condition
        // is tested first; false means ms ran out.
        if (mOutageWake.wait_for(wait, std::chrono::milliseconds(ms), [this] { return mOutageCancelled; }))
            return;
        // forceState locks mMutex, so this mutex is given up first.
        wait.unlock();
        forceState(userId, state::Connected, reason::LoginSuccess);
    });
    return reached;
}

void Hub::cancelOutage()
{
    std::thread outage;
    {
        std::lock_guard<std::mutex> lock(mOutageMutex);
        mOutageCancelled = true;
        // Moved out so that the join can run without mOutageMutex: the waiting thread needs that
        // mutex to wake up, and joining while holding it would never return.
        outage = std::move(mOutage);
    }
    mOutageWake.notify_all();
    if (outage.joinable())
        outage.join();
    // Reset after the join, so the old thread cannot miss the cancel and the next outage does not
    // end at once.
    std::lock_guard<std::mutex> lock(mOutageMutex);
    mOutageCancelled = false;
}

int Hub::expireToken(const std::string &userId)
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mSessions.find(userId);
    if (it == mSessions.end())
        return 0;
    // Only a report: the session and its routing stay as they are.
    it->second.client->tokenExpired();
    return 1;
}

bool Hub::isOnline(const std::string &userId) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mSessions.find(userId);
    return it != mSessions.end() && it->second.routable;
}

std::vector<std::string> Hub::membersOf(const std::string &channelId) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mChannels.find(channelId);
    return it == mChannels.end() ? Members() : it->second;
}

// Read in connect alone, so sessions already open are not affected.
void Hub::setLoginSecret(const std::string &secret)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLoginSecret = secret;
}

void Hub::setLoginEntries(const TokenEntries &entries)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLoginEntries = entries;
}

void Hub::clear()
{
    // Must come before the lock: the outage thread may be waiting for mMutex in forceState, and
    // joining it with mMutex held would hang.
    cancelOutage();
    std::lock_guard<std::mutex> lock(mMutex);
    mSessions.clear();
    mUserOf.clear();
    mChannels.clear();
}

} // namespace rtsdk
