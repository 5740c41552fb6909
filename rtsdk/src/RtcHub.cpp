/*
 * Keeps the channels of one process in memory and passes joins, publishing changes, stream
 * messages and pictures between their members. Two maps work together: mChannels holds the members
 * by channel name and uid, mPlaces leads from an endpoint to its channel and uid, and both change
 * under the same lock. An endpoint has to join first; until then its other calls do nothing or
 * answer empty. Joins, messages and events are pushed to the endpoints with the lock held, so an
 * endpoint calling straight back into the hub would deadlock, while pictures wait here until a
 * viewer fetches them.
 */
#include "RtcHub.h"

#include "rtsdk/MediaToken.h"

namespace rtsdk {

// Call with mMutex held; the pointer is good only until the member leaves or the hub is cleared.
// The lookups by operator[] insert nothing as long as each place has its member.
RtcHub::Member *RtcHub::memberOf(const RtcEndpoint *endpoint)
{
    auto place = mPlaces.find(endpoint);
    if (place == mPlaces.end())
        return nullptr;
    return &mChannels[place->second.channel][place->second.uid];
}

const RtcHub::Member *RtcHub::memberOf(const RtcEndpoint *endpoint) const
{
    return const_cast<RtcHub *>(this)->memberOf(endpoint);
}

long long RtcHub::join(const std::shared_ptr<RtcEndpoint> &endpoint, const std::string &channel, uint32_t uid,
                       const std::string &secret, const std::string &mode, Publishing publishing,
                       const std::string &token)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // One endpoint has at most one place, so a second join is refused even for another channel.
    if (mPlaces.count(endpoint.get()))
        return kJoinRejected;
    // A number joins only with the ticket issued for that very number: no
    // ticket admits any number.
    if (!mTokenSecret.empty() && !mediaTokenAdmits(mTokenSecret, token, channel, uid, mTokenEntries))
        return kErrInvalidToken;
    auto &members = mChannels[channel];
    // The token was checked against uid 0 as asked, not against the number picked here. If 100000
    // is taken and mNextUid stands at it, the newcomer gets 100001 and mNextUid moves to 100002.
    if (uid == 0) {
        while (members.count(mNextUid))
            ++mNextUid;
        uid = mNextUid++;
    } else if (members.count(uid)) {
        return kJoinRejected;
    }
    Member joining;
    joining.endpoint = endpoint;
    joining.uid = uid;
    joining.secret = secret;
    joining.mode = mode;
    joining.publishing = publishing;
    // The newcomer is added only after this loop, so it gets no userJoined about itself.
    for (auto &entry : members) {
        if (!hear(entry.second, joining))
            continue;
        entry.second.endpoint->userJoined(uid, publishing);
        endpoint->userJoined(entry.first, entry.second.publishing);
    }
    members[uid] = std::move(joining);
    mPlaces[endpoint.get()] = Place { channel, uid };
    return uid;
}

void RtcHub::publish(const RtcEndpoint *endpoint, Publishing publishing)
{
    std::lock_guard<std::mutex> lock(mMutex);
    Member *member = memberOf(endpoint);
    if (!member || member->publishing == publishing)
        return;
    // Stored before the others are told; a repeated value has already returned above and causes no
    // calls.
    member->publishing = publishing;
    for (auto &entry : mChannels[mPlaces[endpoint].channel])
        if (entry.first != member->uid && hear(entry.second, *member))
            entry.second.endpoint->userPublishing(member->uid, publishing);
}

void RtcHub::leave(const RtcEndpoint *endpoint)
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto place = mPlaces.find(endpoint);
    if (place == mPlaces.end())
        return;
    auto &members = mChannels[place->second.channel];
    const Member &leaving = members[place->second.uid];
    for (auto &entry : members)
        if (entry.first != leaving.uid && hear(entry.second, leaving))
            entry.second.endpoint->userOffline(leaving.uid, 0);
    // The reference `leaving` dies here, and `place` must live on until the channel name has been
    // used.
    members.erase(place->second.uid);
    if (members.empty())
        mChannels.erase(place->second.channel);
    mPlaces.erase(place);
}

bool RtcHub::roll(int percent)
{
    if (percent <= 0)
        return false;
    // Draws 0 to 99: at 30 percent the draws 0 to 29 hit, and at 100 each one does. A percentage
    // of zero draws nothing and leaves the random sequence where it was.
    return int(std::uniform_int_distribution<int>(0, 99)(mRandom)) < percent;
}

void RtcHub::sendStream(const RtcEndpoint *endpoint, int streamId, const std::string &data)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const Member *sender = memberOf(endpoint);
    if (!sender)
        return;
    for (auto &entry : mChannels[mPlaces[endpoint].channel]) {
        Member &receiver = entry.second;
        if (receiver.uid == sender->uid || !hear(receiver, *sender))
            continue;
        if (roll(mFault.lossPercent))
            continue;
        const int copies = roll(mFault.duplicatePercent) ? 2 : 1;
        // At most one message is held per receiver, and while one is held no reorder is rolled. If
        // a sender's message A is held and B gets through, the receiver sees B, then A. A held
        // message goes out once, whatever `copies` says.
        if (!receiver.holding && roll(mFault.reorderPercent)) {
            receiver.holding = true;
            receiver.heldStream = streamId;
            receiver.held = data;
            continue;
        }
        for (int i = 0; i < copies; ++i)
            receiver.endpoint->streamMessage(sender->uid, streamId, data);
        if (receiver.holding) {
            receiver.holding = false;
            receiver.endpoint->streamMessage(sender->uid, receiver.heldStream, receiver.held);
            receiver.held.clear();
        }
    }
}

void RtcHub::pushFrame(const RtcEndpoint *endpoint, I420Picture picture)
{
    std::lock_guard<std::mutex> lock(mMutex);
    Member *member = memberOf(endpoint);
    if (!member)
        return;
    member->picture = std::move(picture);
    // Set after the move, which overwrites the serial too. One counter serves all channels and
    // starts at 1, so a viewer passing 0 accepts any picture.
    member->picture.serial = ++mLastSerial;
    member->hasPicture = true;
}

const RtcHub::Member *RtcHub::pictureSource(const RtcEndpoint *viewer, uint32_t uid) const
{
    const Member *self = memberOf(viewer);
    if (!self)
        return nullptr;
    // at() is used because this method is const; the viewer's place was confirmed just above.
    const auto &members = mChannels.at(mPlaces.at(viewer).channel);
    auto it = members.find(uid);
    // A picture stays stored while its sender's video is off and can be fetched again once video
    // is back on. A viewer can also fetch its own.
    if (it == members.end() || !it->second.hasPicture || !it->second.publishing.video || !hear(*self, it->second))
        return nullptr;
    return &it->second;
}

bool RtcHub::frameOf(const RtcEndpoint *viewer, uint32_t uid, uint64_t after, I420Picture &out) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const Member *source = pictureSource(viewer, uid);
    // Only the latest picture is kept: a viewer at serial 5 gets nothing while 5 is stored, and
    // gets 7 directly if 6 was replaced meanwhile.
    if (!source || source->picture.serial <= after)
        return false;
    out = source->picture;
    return true;
}

bool RtcHub::hasFrameOf(const RtcEndpoint *viewer, uint32_t uid) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return pictureSource(viewer, uid) != nullptr;
}

std::vector<uint32_t> RtcHub::audibleUids(const RtcEndpoint *viewer) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint32_t> uids;
    const Member *self = memberOf(viewer);
    if (!self)
        return uids;
    for (const auto &entry : mChannels.at(mPlaces.at(viewer).channel))
        if (hear(*self, entry.second))
            uids.push_back(entry.first);
    return uids;
}

int RtcHub::inject(uint32_t uid, const RtcEvent &event)
{
    std::lock_guard<std::mutex> lock(mMutex);
    int reached = 0;
    // A uid is unique only within its channel, so the event may reach several endpoints; 0 means
    // nobody has that uid.
    for (const auto &place : mPlaces) {
        if (place.second.uid != uid)
            continue;
        mChannels[place.second.channel][uid].endpoint->injected(event);
        ++reached;
    }
    return reached;
}

std::vector<uint32_t> RtcHub::membersOf(const std::string &channel) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint32_t> uids;
    auto it = mChannels.find(channel);
    if (it != mChannels.end())
        for (const auto &entry : it->second)
            uids.push_back(entry.first);
    return uids;
}

void RtcHub::setStreamFault(const StreamFault &fault)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFault = fault;
    // Reseeding restarts the sequence, so the same seed, percentages and order of messages give
    // the same losses, copies and swaps.
    mRandom.seed(fault.seed);
}

void RtcHub::setTokenSecret(const std::string &secret)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mTokenSecret = secret;
}

void RtcHub::setTokenEntries(const TokenEntries &entries)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mTokenEntries = entries;
}

void RtcHub::clear()
{
    std::map<std::string, std::map<uint32_t, Member>> dropped;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        dropped.swap(mChannels);
        // No userOffline is sent. An endpoint that calls leave() later has no place and returns at
        // once.
        mPlaces.clear();
        // mLastSerial is not reset, so pictures pushed later still count as newer for a viewer
        // that remembers an old serial.
        mNextUid = 100000;
        mFault = StreamFault();
        mRandom.seed(1);
    }
    // The endpoints may end with the last reference: outside the lock.
}

} // namespace rtsdk
