/*
 * Runs each engine's channel membership over a RelayLink of its own and turns relay frames into
 * endpoint calls. join() registers a Member, starts its link and waits on mJoinAnswered until the
 * link thread has an answer; later frames go from linkFrame through onFrame to the endpoint. One
 * mutex guards the member map and the members' changing fields, and it is held during the endpoint
 * calls, so an endpoint must not call back into this class from inside them. A member is removed
 * by setting ended under the lock and joining its thread after the lock is released.
 */
#include "RelayRtc.h"

#include <algorithm>

namespace rtsdk {

namespace {
const int kReasonDropped = 1;

/** What a member sends, from parts `first` and `first + 1` (missing: all). */
Publishing publishingOf(const RelayFrame &frame, size_t first)
{
    Publishing p;
    int64_t value = 1;
    // Any non-zero number means on: with first = 1, parts 1 and 2 holding 0 and 1 give audio off,
    // video on.
    if (frame.number(first, &value))
        p.audio = value != 0;
    value = 1;
    if (frame.number(first + 1, &value))
        p.video = value != 0;
    return p;
}
} // namespace

/** One engine in a channel: what it asked for, whom it hears, their last
 *  pictures, and its connection. Guarded by the owner's lock. */
class RelayRtc::Member : public RelayLinkOwner
{
public:
    Member(RelayRtc &owner, std::shared_ptr<RtcEndpoint> ep, std::string ch, uint32_t id, std::string s,
           std::string m, Publishing p, std::string t)
        : network(owner)
        , endpoint(std::move(ep))
        , channel(std::move(ch))
        , uid(id)
        , secret(std::move(s))
        , mode(std::move(m))
        , publishing(p)
        , token(std::move(t))
        , link(owner.mConfig, this)
    {
    }

    void linkUp() override
    {
        std::lock_guard<std::mutex> lock(network.mMutex);
        // Runs for the first join and for every reconnect. It sends the current fields, so a
        // rejoin asks for the uid the relay gave earlier and carries a publish() made while the
        // link was down.
        if (!ended)
            link.send(RelayFrame(RelayKind::RtcJoin)
                          .add(channel)
                          .addNumber(uid)
                          .add(secret)
                          .add(mode)
                          .addNumber(publishing.audio)
                          .addNumber(publishing.video)
                          .add(token));
    }

    void linkFrame(const RelayFrame &frame) override
    {
        std::lock_guard<std::mutex> lock(network.mMutex);
        if (!ended)
            network.onFrame(*this, frame);
    }

    void linkDown() override
    {
        std::lock_guard<std::mutex> lock(network.mMutex);
        if (ended)
            return;
        // The connection was lost before the first join had an answer. That join fails now instead
        // of waiting for a retry: join() wakes, finds refused set and returns the default refusal.
        if (!answered) {
            answered = true;
            refused = true;
            network.mJoinAnswered.notify_all();
            return;
        }
        inChannel = false;
        for (uint32_t other : remotes)
            endpoint->userOffline(other, kReasonDropped);
        // remotes must be emptied here: onFrame calls userJoined only for a uid it can newly
        // insert, so a member left in the set would not be announced again after the rejoin.
        remotes.clear();
        pictures.clear();
        showsNoPictures.clear();
    }

    RelayRtc &network;
    const std::shared_ptr<RtcEndpoint> endpoint;
    const std::string channel;
    uint32_t uid; // 0 until the relay gave one
    const std::string secret;
    const std::string mode;
    Publishing publishing; // what this engine sends
    const std::string token;
    bool answered = false; // the first join was answered (or failed)
    bool refused = false;
    long long refusal = kJoinRejected; // what the refused first join answers
    bool inChannel = false;
    bool ended = false;
    std::set<uint32_t> remotes;
    std::map<uint32_t, I420Picture> pictures;
    std::set<uint32_t> showsNoPictures; // remotes that send no pictures now
    // Declared last, so it is built after the fields its callbacks use and destroyed before them;
    // its destructor joins the thread while they still exist.
    RelayLink link;
};

RelayRtc::RelayRtc(RelayConfig config)
    : mConfig(std::move(config))
{
}

RelayRtc::~RelayRtc()
{
    // Outlives the block below, so the members are destroyed, and their threads joined, after the
    // lock is released. A callback waiting for the lock meanwhile then finds ended set and does
    // nothing.
    std::map<const RtcEndpoint *, std::shared_ptr<Member>> members;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        members.swap(mMembers);
        for (auto &entry : members)
            entry.second->ended = true;
    }
}

// The caller holds mMutex, and the pointer is good only as long as it does: leave() on another
// thread may release the member afterwards.
RelayRtc::Member *RelayRtc::memberOf(const RtcEndpoint *endpoint) const
{
    auto it = mMembers.find(endpoint);
    return it == mMembers.end() ? nullptr : it->second.get();
}

void RelayRtc::drop(std::shared_ptr<Member> member)
{
    // The link thread may wait for the lock: never join it under the lock.
    member->link.stop();
}

// Called on the member's link thread with mMutex already held by linkFrame, so it must not lock
// again or join a link.
void RelayRtc::onFrame(Member &member, const RelayFrame &frame)
{
    int64_t a = 0, b = 0, c = 0;
    switch (frame.kind) {
    case RelayKind::RtcJoined:
        if (!frame.number(0, &a))
            return;
        member.uid = uint32_t(a);
        member.inChannel = true;
        // Back after a broken connection: the SDK reports the rejoin.
        if (member.answered)
            member.endpoint->injected(RtcEvent { RtcEventKind::Rejoin, 0, {} });
        // Set after the test above, so the first RtcJoined reports no rejoin and a later one does.
        member.answered = true;
        mJoinAnswered.notify_all();
        break;
    case RelayKind::RtcRejected:
        // A uid taken while this engine was away stays out; the first join
        // reports it.
        member.answered = true;
        member.refused = !member.inChannel;
        // The relay may say why (a token that does not admit the join).
        if (frame.number(0, &a) && a < 0)
            member.refusal = a;
        mJoinAnswered.notify_all();
        break;
    case RelayKind::RtcUserJoined:
        // insert().second is false for a uid already known, so a repeated announcement gives no
        // second userJoined.
        if (frame.number(0, &a) && member.remotes.insert(uint32_t(a)).second) {
            const Publishing p = publishingOf(frame, 1);
            if (!p.video)
                member.showsNoPictures.insert(uint32_t(a));
            member.endpoint->userJoined(uint32_t(a), p);
        }
        break;
    case RelayKind::RtcPublish:
        if (frame.number(0, &a) && member.remotes.count(uint32_t(a))) {
            const Publishing p = publishingOf(frame, 1);
            if (p.video) {
                member.showsNoPictures.erase(uint32_t(a));
            } else {
                // The last picture is not shown any more.
                member.showsNoPictures.insert(uint32_t(a));
                member.pictures.erase(uint32_t(a));
            }
            member.endpoint->userPublishing(uint32_t(a), p);
        }
        break;
    case RelayKind::RtcUserOffline:
        // The erase comes last in the condition: it needs both numbers first, and its result lets
        // only a known remote through, so each one goes offline once.
        if (frame.number(0, &a) && frame.number(1, &b) && member.remotes.erase(uint32_t(a))) {
            member.pictures.erase(uint32_t(a));
            member.showsNoPictures.erase(uint32_t(a));
            member.endpoint->userOffline(uint32_t(a), int(b));
        }
        break;
    case RelayKind::RtcStream:
        if (frame.number(0, &a) && frame.number(1, &b) && member.remotes.count(uint32_t(a)))
            member.endpoint->streamMessage(uint32_t(a), int(b), frame.text(2));
        break;
    case RelayKind::RtcFrame: {
        // A picture still on its way when its sender turned video off is dropped here; otherwise
        // it would bring back the picture that RtcPublish erased.
        if (!frame.number(0, &a) || !frame.number(1, &b) || !frame.number(2, &c) || !member.remotes.count(uint32_t(a))
            || member.showsNoPictures.count(uint32_t(a)))
            return;
        // The size must be one full luma plane plus two chroma planes of half width and height,
        // rounded up: 5 x 3 needs 15 + 2 * 3 * 2 = 27 bytes. The limits are tested before the
        // product, so b * c stays at or below 4096 * 4096.
        const std::string &bytes = frame.text(3);
        // Only a whole I420 picture of a sane size is kept.
        if (b < 2 || c < 2 || b > 4096 || c > 4096 || bytes.size() != size_t(b * c + 2 * ((b + 1) / 2) * ((c + 1) / 2)))
            return;
        I420Picture &picture = member.pictures[uint32_t(a)];
        picture.width = int(b);
        picture.height = int(c);
        picture.bytes.assign(bytes.begin(), bytes.end());
        // One counter serves all members and starts giving numbers at 1, so a newer picture has a
        // higher serial, and a viewer that passes after = 0 gets whatever is there.
        picture.serial = ++mLastSerial;
        break;
    }
    default:
        break; // not for a media member
    }
}

long long RelayRtc::join(const std::shared_ptr<RtcEndpoint> &endpoint, const std::string &channel, uint32_t uid,
                         const std::string &secret, const std::string &mode, Publishing publishing,
                         const std::string &token)
{
    std::shared_ptr<Member> member;
    // Also what a join returns when no answer comes within kJoinWaitMs.
    long long result = kJoinRejected;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (memberOf(endpoint.get()))
            return kJoinRejected;
        member = std::make_shared<Member>(*this, endpoint, channel, uid, secret, mode, publishing, token);
        mMembers[endpoint.get()] = member;
        // The lock is held, so the link's first callback blocks until wait_for releases it. The
        // wait tests answered itself, which also covers wake-ups meant for another join, as all of
        // them share mJoinAnswered.
        member->link.start();
        // The relay gives the uid, so the join waits for its answer.
        mJoinAnswered.wait_for(lock, std::chrono::milliseconds(kJoinWaitMs), [&] { return member->answered; });
        if (member->answered && !member->refused) {
            // Uids and failures share one return value. That is why onFrame takes only negative
            // numbers as a refusal: a 5 would look like uid 5.
            result = member->uid;
            // Gives up the local reference, so the drop() below is reached only for a join that
            // failed.
            member.reset();
        } else {
            if (member->answered)
                result = member->refusal;
            // Set before the lock is released, so an answer that arrives after the timeout no
            // longer reaches the endpoint.
            member->ended = true;
            mMembers.erase(endpoint.get());
        }
    }
    if (member)
        drop(std::move(member));
    return result;
}

void RelayRtc::publish(const RtcEndpoint *endpoint, Publishing publishing)
{
    std::lock_guard<std::mutex> lock(mMutex);
    Member *member = memberOf(endpoint);
    if (!member || member->publishing == publishing)
        return;
    member->publishing = publishing;
    // A link that is down says it again when it joins.
    if (member->inChannel)
        member->link.send(
            RelayFrame(RelayKind::RtcPublish).addNumber(publishing.audio).addNumber(publishing.video));
}

void RelayRtc::leave(const RtcEndpoint *endpoint)
{
    std::shared_ptr<Member> member;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mMembers.find(endpoint);
        if (it == mMembers.end())
            return;
        member = std::move(it->second);
        mMembers.erase(it);
        member->ended = true;
        // Must go out before drop(), which shuts the socket down. If the link is not connected,
        // send returns false and the leave goes on locally.
        member->link.send(RelayFrame(RelayKind::RtcLeave));
    }
    drop(std::move(member));
}

void RelayRtc::sendStream(const RtcEndpoint *endpoint, int streamId, const std::string &data)
{
    std::lock_guard<std::mutex> lock(mMutex);
    Member *member = memberOf(endpoint);
    if (member && member->inChannel)
        member->link.send(RelayFrame(RelayKind::RtcStream).addNumber(streamId).add(data));
}

void RelayRtc::pushFrame(const RtcEndpoint *endpoint, I420Picture picture)
{
    // Built before the lock is taken, so copying a large picture into it does not hold up other
    // calls, and before the picture is moved into the map below.
    RelayFrame frame(RelayKind::RtcFrame);
    frame.addNumber(picture.width).addNumber(picture.height);
    frame.add(std::string(picture.bytes.begin(), picture.bytes.end()));
    std::lock_guard<std::mutex> lock(mMutex);
    Member *member = memberOf(endpoint);
    if (!member)
        return;
    if (member->inChannel && member->publishing.video)
        member->link.send(frame);
    // The own picture too, for a renderer of the own uid, as in the hub.
    I420Picture &own = member->pictures[member->uid];
    own = std::move(picture);
    own.serial = ++mLastSerial;
}

bool RelayRtc::frameOf(const RtcEndpoint *viewer, uint32_t uid, uint64_t after, I420Picture &out) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const Member *member = memberOf(viewer);
    if (!member)
        return false;
    // pushFrame stores the own picture even while video is off, so it has to be hidden here; a
    // remote's picture was already erased by onFrame.
    if (uid == member->uid && !member->publishing.video)
        return false;
    auto it = member->pictures.find(uid);
    // The viewer passes the serial it last got: with after = 7 a picture of serial 7 is not copied
    // again, one of serial 8 is.
    if (it == member->pictures.end() || it->second.serial <= after)
        return false;
    out = it->second;
    return true;
}

bool RelayRtc::hasFrameOf(const RtcEndpoint *viewer, uint32_t uid) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const Member *member = memberOf(viewer);
    return member && member->pictures.count(uid) > 0 && (uid != member->uid || member->publishing.video);
}

std::vector<uint32_t> RelayRtc::audibleUids(const RtcEndpoint *viewer) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint32_t> uids;
    const Member *member = memberOf(viewer);
    if (!member || !member->inChannel)
        return uids;
    // The viewer's own uid is listed too and then sorted in: uid 20 with remotes 10 and 30 gives
    // 10, 20, 30.
    uids.push_back(member->uid);
    uids.insert(uids.end(), member->remotes.begin(), member->remotes.end());
    std::sort(uids.begin(), uids.end());
    return uids;
}

} // namespace rtsdk
