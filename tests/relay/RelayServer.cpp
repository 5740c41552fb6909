/*
 * Relays messages and media between clients on the local machine, all from one poll loop in run().
 * Bytes read from a connection become frames, handle() picks the action for each, and answers are
 * queued by send() until the socket can take them. Message sessions and channels go by user id,
 * media channels by number, and one connection may be in both at once. The tables for these hold
 * plain pointers, so a connection must leave them before it is freed. Call listen() before run();
 * stop() and admit() reach the loop through an eventfd.
 */
#include "RelayServer.h"

#include "rtsdk/MediaToken.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

using rtsdk::RelayFrame;
using rtsdk::RelayFrameReader;
using rtsdk::RelayKind;

namespace {
// The SDK's own values, which the clients hand on as they are.
const int64_t kStateOk = 0;
const int64_t kStateNotJoined = 8;
const int64_t kStatePeerUnreachable = 9;
const int64_t kReasonRemoteLogin = 8;
const int64_t kLoginRejected = 2;
// Sent as the reason in RtcUserOffline: the first when the client asked to leave, the second when
// its connection closed.
const int kOfflineQuit = 0;
const int kOfflineDropped = 1;
// Limit for width and for height. It also keeps the size sum small: 4096 x 4096 in I420 is
// 25165824 bytes.
const size_t kMaxPicture = 4096;
} // namespace

RelayServer::RelayServer()
{
    // Non-blocking, so a read with nothing to take returns at once and does not stall the loop.
    mWakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

RelayServer::~RelayServer()
{
    // Only the descriptors are released here: nobody is told of a leave and no event is logged.
    for (auto &entry : mConnections)
        ::close(entry.first);
    if (mListenFd >= 0)
        ::close(mListenFd);
    if (mWakeFd >= 0)
        ::close(mWakeFd);
}

bool RelayServer::listen(uint16_t port)
{
    mListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (mListenFd < 0)
        return false;
    // A relay started again takes its port back at once.
    const int one = 1;
    setsockopt(mListenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(mListenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(mListenFd, 64) != 0)
        return false;
    // With port 0 the kernel chooses a free port, so the number really bound is read back into
    // mPort.
    socklen_t length = sizeof address;
    getsockname(mListenFd, reinterpret_cast<sockaddr *>(&address), &length);
    mPort = ntohs(address.sin_port);
    return true;
}

void RelayServer::stop()
{
    // The flag is set before the write, so that a loop woken by it finds the flag. Without the
    // write, poll could sleep on for up to 1000 ms.
    mStop = true;
    const uint64_t one = 1;
    if (::write(mWakeFd, &one, sizeof one) < 0) {
        // The flag alone ends the loop at its next turn.
    }
}

void RelayServer::run()
{
    while (!mStop) {
        // Built anew each turn: slots 0 and 1 are the listener and the eventfd, and fds[i + 2]
        // belongs to polled[i]. The shared pointers in polled keep each connection alive until the
        // turn is over.
        std::vector<pollfd> fds;
        fds.push_back({ mListenFd, POLLIN, 0 });
        fds.push_back({ mWakeFd, POLLIN, 0 });
        std::vector<ConnectionPtr> polled;
        for (auto &entry : mConnections) {
            const Connection &c = *entry.second;
            // POLLOUT is asked for only with bytes waiting. An idle socket is nearly always
            // writable, and poll would return at once, turn after turn.
            fds.push_back({ c.fd, short(POLLIN | (unsent(c) ? POLLOUT : 0)), 0 });
            polled.push_back(entry.second);
        }
        if (::poll(fds.data(), fds.size(), 1000) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // One read clears the counter, however many wake-ups it holds. It comes before the queue
        // is taken, so a name added after that still has its own wake-up pending.
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            if (::read(mWakeFd, &count, sizeof count) < 0) {
                // Nothing to take: another turn read it.
            }
            admitHeld();
        }
        // A connection accepted here is not in polled and is first served on the next turn.
        if (fds[0].revents & POLLIN)
            accept();
        for (size_t i = 0; i < polled.size(); ++i) {
            const ConnectionPtr &c = polled[i];
            const short events = fds[i + 2].revents;
            // A frame handled earlier in this turn may have overfilled this connection's output
            // and marked it.
            if (c->closing)
                continue;
            // Hang-ups and errors also go to readFrom, where recv picks up the last bytes and then
            // reports the end.
            if (events & (POLLIN | POLLHUP | POLLERR))
                readFrom(c);
            if (!c->closing && (events & POLLOUT))
                writeTo(*c);
        }
        // Closed only now, so no frame is handed to a connection mid-turn.
        for (const ConnectionPtr &c : polled)
            if (c->closing && mConnections.count(c->fd))
                close(c);
    }
}

void RelayServer::accept()
{
    for (;;) {
        const int fd = ::accept4(mListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        const int one = 1;
        // Small frames go out at once instead of waiting to be joined with later ones.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_shared<Connection>();
        c->fd = fd;
        mConnections[fd] = c;
    }
}

void RelayServer::readFrom(const ConnectionPtr &c)
{
    char buffer[65536];
    bool ended = false;
    // Reads until the socket is empty; parsing starts after that, and an incomplete frame waits in
    // the reader for more bytes.
    for (;;) {
        const ssize_t got = ::recv(c->fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // Zero means that the peer has closed its side; any other error ends the connection in the
        // same way.
        if (got <= 0) {
            ended = true;
            break;
        }
        c->reader.feed(buffer, size_t(got));
    }
    // What came before the end still counts (a leave, then the close).
    RelayFrame frame;
    while (!c->closing && c->reader.next(&frame) == RelayFrameReader::Result::Frame)
        handle(c, frame);
    // A client that sends what is no frame is cut off; the others carry on.
    if (ended || c->reader.refused())
        c->closing = true;
}

void RelayServer::writeTo(Connection &c)
{
    while (unsent(c)) {
        // Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE, which by
        // default ends the whole process.
        const ssize_t wrote = ::send(c.fd, c.output.data() + c.written, unsent(c), MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR)
            continue;
        // The kernel's buffer is full; the rest goes when poll next reports POLLOUT.
        if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (wrote <= 0) {
            c.closing = true;
            return;
        }
        c.written += size_t(wrote);
    }
    // Sent bytes stay at the front until all are out or more than 1 MiB of them has piled up, as
    // erasing after each partial write would move the remainder every time. With 3 MiB queued and
    // 1.5 MiB written, the front is cut off and 1.5 MiB remains.
    if (c.written == c.output.size()) {
        c.output.clear();
        c.written = 0;
    } else if (c.written > (1u << 20)) {
        c.output.erase(0, c.written);
        c.written = 0;
    }
}

void RelayServer::send(Connection &c, const RelayFrame &frame)
{
    if (c.closing)
        return;
    // A slow reader loses pictures first, since later ones follow. Other kinds are not skipped,
    // because a lost join or leave would leave the client with a wrong view.
    if (frame.kind == RelayKind::RtcFrame && unsent(c) > kFrameSkipOutput)
        return;
    // Only queued here; writeTo does the sending. The limit is checked after the append, and a
    // connection beyond it is marked, not closed, so callers may go on using their pointers.
    c.output += frame.encode();
    if (unsent(c) > kMaxOutput)
        c.closing = true;
}

void RelayServer::close(const ConnectionPtr &c)
{
    // Both calls come before the erase: they tell the others and remove the plain pointers from
    // mSessions and mRtcChannels. The caller's shared pointer keeps the object alive after the
    // erase. What is queued here can mark another connection as closing; if the sweep in run() has
    // already passed it, it goes on a later turn.
    endSession(*c);
    rtcLeave(*c, kOfflineDropped);
    mConnections.erase(c->fd);
    ::close(c->fd);
    c->fd = -1;
}

// Only queues the name under the lock and wakes the loop, so the connection tables are touched by
// the loop alone.
void RelayServer::admit(const std::string &userId)
{
    {
        std::lock_guard<std::mutex> lock(mAdmitMutex);
        mAdmitted.push_back(userId);
    }
    const uint64_t one = 1;
    if (::write(mWakeFd, &one, sizeof one) < 0) {
        // The eventfd only overflows after 2^64 - 1 wake-ups.
    }
}

void RelayServer::admitHeld()
{
    std::vector<std::string> admitted;
    {
        // The swap keeps the lock short: logging and the replay of frames run without it.
        std::lock_guard<std::mutex> lock(mAdmitMutex);
        admitted.swap(mAdmitted);
    }
    for (const std::string &userId : admitted) {
        // A name that is not held, or was admitted twice, is passed over.
        if (!mHeld.erase(userId))
            continue;
        logEvent("admit " + userId);
        std::vector<ConnectionPtr> connections;
        for (const auto &entry : mConnections)
            if (entry.second->held && !entry.second->parked.empty()
                && entry.second->parked.front().text(0) == userId)
                connections.push_back(entry.second);
        for (const ConnectionPtr &c : connections) {
            // Cleared before the replay, or handle() would park each frame again. The list is
            // moved out first because a replayed login for another held user parks itself and all
            // frames behind it in c->parked anew.
            c->held = false;
            for (const RelayFrame &frame : std::exchange(c->parked, {}))
                if (!c->closing)
                    handle(c, frame);
        }
    }
}

void RelayServer::handle(const ConnectionPtr &c, const RelayFrame &frame)
{
    // Frames behind a held login wait with it, so that a join sent right after the login is not
    // handled before it.
    if (c->held) {
        c->parked.push_back(frame);
        return;
    }
    if (frame.kind == RelayKind::Login && mHeld.count(frame.text(0))) {
        // The login becomes the first parked frame, which is where admitHeld() looks for the user
        // id.
        c->held = true;
        c->parked.push_back(frame);
        logEvent("hold login " + frame.text(0));
        return;
    }
    switch (frame.kind) {
    case RelayKind::Login:
        login(c, frame.text(0), frame.text(1));
        break;
    case RelayKind::Logout:
        endSession(*c);
        break;
    case RelayKind::Join:
        join(*c, frame.text(0));
        break;
    case RelayKind::Leave:
        leave(*c, frame.text(0));
        break;
    case RelayKind::ListMembers: {
        if (c->userId.empty())
            break;
        // The channel's name comes first, then its members; an empty channel gives the name alone.
        RelayFrame list(RelayKind::MemberList);
        list.add(frame.text(0));
        for (const std::string &member : mChannels[frame.text(0)])
            list.add(member);
        send(*c, list);
        break;
    }
    case RelayKind::ChannelMessage:
        channelMessage(*c, frame);
        break;
    case RelayKind::PeerMessage:
        peerMessage(*c, frame);
        break;
    case RelayKind::RtcJoin:
        rtcJoin(*c, frame);
        break;
    case RelayKind::RtcLeave:
        rtcLeave(*c, kOfflineQuit);
        break;
    case RelayKind::RtcStream: {
        int64_t streamId = 0;
        if (!c->inRtc || !frame.number(0, &streamId))
            break;
        // The number put in front is the one the relay gave this connection, so a client cannot
        // send under another's.
        RelayFrame out(RelayKind::RtcStream);
        out.addNumber(c->uid).addNumber(streamId).add(frame.text(1));
        for (Connection *other : hearers(*c))
            send(*other, out);
        break;
    }
    case RelayKind::RtcPublish: {
        int64_t audio = 1, video = 1;
        if (!c->inRtc || !frame.number(0, &audio) || !frame.number(1, &video))
            break;
        // Kept on the connection too, so that members who join later are told the current state.
        c->sendsAudio = audio != 0;
        c->sendsVideo = video != 0;
        RelayFrame out(RelayKind::RtcPublish);
        out.addNumber(c->uid).addNumber(c->sendsAudio).addNumber(c->sendsVideo);
        for (Connection *other : hearers(*c))
            send(*other, out);
        break;
    }
    case RelayKind::RtcFrame: {
        int64_t width = 0, height = 0;
        // Pictures of a member whose video is off are not passed on.
        if (!c->inRtc || !c->sendsVideo || !frame.number(0, &width) || !frame.number(1, &height) || width < 2 || height < 2
            || size_t(width) > kMaxPicture || size_t(height) > kMaxPicture)
            break;
        // Only a whole I420 picture is passed on.
        const size_t chroma = size_t((width + 1) / 2) * size_t((height + 1) / 2);
        // Odd sizes round up in the chroma planes: 5 x 3 has 15 bytes of luma and two planes of 3
        // x 2, so 27 bytes in all.
        if (frame.text(2).size() != size_t(width) * size_t(height) + 2 * chroma)
            break;
        RelayFrame out(RelayKind::RtcFrame);
        out.addNumber(c->uid).addNumber(width).addNumber(height).add(frame.text(2));
        for (Connection *other : hearers(*c))
            send(*other, out);
        break;
    }
    default:
        break; // a kind only the relay sends: ignored
    }
}

RelayServer::Connection *RelayServer::sessionOf(const std::string &userId) const
{
    // The pointer is not owned; it holds as long as the session's connection is open.
    auto it = mSessions.find(userId);
    return it == mSessions.end() ? nullptr : it->second;
}

void RelayServer::login(const ConnectionPtr &c, const std::string &userId, const std::string &token)
{
    // An empty id, or a second login on a connection that has a session, gets no answer.
    if (userId.empty() || !c->userId.empty())
        return;
    // With no login secret set, no token is asked for. The check comes before the takeover below,
    // so a refused login does not end the session that holds the id.
    if (!mLoginSecret.empty() && !rtsdk::messageTokenAdmits(mLoginSecret, token, userId, mEntries)) {
        logEvent("login " + userId + " refused: no valid token");
        send(*c, RelayFrame(RelayKind::LoginRefused).addNumber(kLoginRejected));
        return;
    }
    // The old session must end before the new one is stored: endSession() erases by user id and
    // would otherwise remove the newcomer. The older connection stays open, and its media
    // membership is untouched.
    if (Connection *old = sessionOf(userId)) {
        // The same user id elsewhere: the older session ends, as in the hub.
        endSession(*old);
        send(*old, RelayFrame(RelayKind::Aborted).addNumber(kReasonRemoteLogin));
    }
    c->userId = userId;
    mSessions[userId] = c.get();
    logEvent("login " + userId);
    send(*c, RelayFrame(RelayKind::LoginOk).add(userId));
}

void RelayServer::endSession(Connection &c)
{
    if (c.userId.empty())
        return;
    // The names are gathered first because leave() erases a channel that becomes empty, which
    // would break a loop over mChannels.
    std::vector<std::string> channels;
    for (const auto &entry : mChannels)
        if (std::find(entry.second.begin(), entry.second.end(), c.userId) != entry.second.end())
            channels.push_back(entry.first);
    for (const std::string &channel : channels)
        leave(c, channel);
    // The id is cleared last, since leave() needs it to find the member. Once it is empty, a
    // further call does nothing, as when a logout is followed by the close.
    mSessions.erase(c.userId);
    logEvent("logout " + c.userId);
    c.userId.clear();
}

void RelayServer::join(Connection &c, const std::string &channel)
{
    if (c.userId.empty() || channel.empty())
        return;
    std::vector<std::string> &members = mChannels[channel];
    // Joining again is answered with the current count, and the others hear nothing.
    if (std::find(members.begin(), members.end(), c.userId) != members.end()) {
        send(c, RelayFrame(RelayKind::Joined).add(channel).addNumber(int64_t(members.size())));
        return;
    }
    members.push_back(c.userId);
    logEvent("join " + c.userId + " " + channel);
    // The count includes the newcomer: when a third member joins, all three are told 3.
    const int64_t count = int64_t(members.size());
    send(c, RelayFrame(RelayKind::Joined).add(channel).addNumber(count));
    for (const std::string &other : members)
        if (other != c.userId)
            if (Connection *o = sessionOf(other))
                send(*o, RelayFrame(RelayKind::MemberJoined).add(channel).add(c.userId).addNumber(count));
}

void RelayServer::leave(Connection &c, const std::string &channel)
{
    auto it = mChannels.find(channel);
    if (it == mChannels.end() || c.userId.empty())
        return;
    std::vector<std::string> &members = it->second;
    const auto found = std::find(members.begin(), members.end(), c.userId);
    if (found == members.end())
        return;
    members.erase(found);
    logEvent("leave " + c.userId + " " + channel);
    // Taken after the removal: when one of three leaves, the two others are told 2. The one
    // leaving gets no answer.
    const int64_t count = int64_t(members.size());
    for (const std::string &other : members)
        if (Connection *o = sessionOf(other))
            send(*o, RelayFrame(RelayKind::MemberLeft).add(channel).add(c.userId).addNumber(count));
    if (members.empty())
        mChannels.erase(it);
}

void RelayServer::channelMessage(Connection &c, const RelayFrame &frame)
{
    int64_t id = 0, type = 0;
    // Without a readable id there is nothing to answer to, so such a frame is dropped silently.
    if (c.userId.empty() || !frame.number(1, &id) || !frame.number(2, &type))
        return;
    const std::string &channel = frame.text(0);
    auto it = mChannels.find(channel);
    // Only members may write to a channel; others get their id back with the state for not joined.
    if (it == mChannels.end() || std::find(it->second.begin(), it->second.end(), c.userId) == it->second.end()) {
        send(c, RelayFrame(RelayKind::Sent).add(channel).addNumber(id).addNumber(kStateNotJoined));
        return;
    }
    // The sender is who the relay knows, whatever the frame says.
    RelayFrame out(RelayKind::ChannelMessage);
    out.add(channel).addNumber(id).addNumber(type).add(frame.text(3)).add(frame.text(4)).add(c.userId);
    for (const std::string &other : it->second)
        if (other != c.userId)
            if (Connection *o = sessionOf(other))
                send(*o, out);
    // The sender gets this receipt in place of its own message. It says that the relay took the
    // message, even when nobody else is in the channel.
    send(c, RelayFrame(RelayKind::Sent).add(channel).addNumber(id).addNumber(kStateOk));
}

void RelayServer::peerMessage(Connection &c, const RelayFrame &frame)
{
    int64_t id = 0, type = 0;
    if (c.userId.empty() || !frame.number(1, &id) || !frame.number(2, &type))
        return;
    // A user may write to its own id: the peer is then the same connection, which gets both the
    // message and the receipt.
    Connection *peer = sessionOf(frame.text(0));
    if (peer) {
        RelayFrame out(RelayKind::PeerMessage);
        out.add(c.userId).addNumber(id).addNumber(type).add(frame.text(3)).add(frame.text(4));
        send(*peer, out);
    }
    // The empty first field stands where a channel message's receipt has the channel, so both
    // kinds share one layout.
    send(c, RelayFrame(RelayKind::Sent).add(std::string()).addNumber(id).addNumber(peer ? kStateOk
                                                                                      : kStatePeerUnreachable));
}

std::vector<RelayServer::Connection *> RelayServer::hearers(const Connection &c) const
{
    std::vector<Connection *> out;
    auto it = mRtcChannels.find(c.rtcChannel);
    if (!c.inRtc || it == mRtcChannels.end())
        return out;
    // Members hear each other only with equal secret and mode. If A and B joined with one secret
    // and C with another, A's list holds B alone, though C still occupies its number in the
    // channel.
    for (const auto &entry : it->second)
        if (entry.second != &c && entry.second->secret == c.secret && entry.second->mode == c.mode)
            out.push_back(entry.second);
    return out;
}

void RelayServer::rtcJoin(Connection &c, const RelayFrame &frame)
{
    int64_t asked = 0;
    const std::string &channel = frame.text(0);
    // A second join without a leave is rejected, as is a number that does not fit 32 bits. Zero is
    // allowed and asks the relay to choose.
    if (c.inRtc || channel.empty() || !frame.number(1, &asked) || asked < 0 || asked > int64_t(UINT32_MAX)) {
        send(c, RelayFrame(RelayKind::RtcRejected));
        return;
    }
    // The ticket comes before the number is given, and admits only the
    // number it was issued for: none admits any number.
    const std::string &token = frame.text(6);
    if (!mTokenSecret.empty() && !rtsdk::mediaTokenAdmits(mTokenSecret, token, channel, uint32_t(asked), mEntries)) {
        logEvent("media join " + std::to_string(asked) + " " + channel + " refused: no valid token");
        send(c, RelayFrame(RelayKind::RtcRejected).addNumber(rtsdk::kErrInvalidToken));
        return;
    }
    std::map<uint32_t, Connection *> &members = mRtcChannels[channel];
    uint32_t uid = uint32_t(asked);
    // The counter is shared by all channels and skips numbers taken in this one. With mNextUid at
    // 5, and 5 and 6 taken, the newcomer gets 7 and the next search starts at 8.
    if (uid == 0) {
        while (members.count(mNextUid))
            ++mNextUid;
        uid = mNextUid++;
    } else if (members.count(uid)) {
        if (members.empty())
            mRtcChannels.erase(channel);
        send(c, RelayFrame(RelayKind::RtcRejected));
        return;
    }
    // Everything hearers() compares must be set before it is called below.
    c.inRtc = true;
    c.rtcChannel = channel;
    c.uid = uid;
    c.secret = frame.text(2);
    c.mode = frame.text(3);
    // A missing or unreadable flag counts as on; only a readable 0 turns audio or video off.
    int64_t flag = 1;
    c.sendsAudio = !frame.number(4, &flag) || flag != 0;
    flag = 1;
    c.sendsVideo = !frame.number(5, &flag) || flag != 0;
    members[uid] = &c;
    logEvent("media join " + std::to_string(uid) + " " + channel);
    // Goes out before the members below, so the client knows its own number before it hears of
    // others.
    send(c, RelayFrame(RelayKind::RtcJoined).addNumber(uid));
    // Each pair is told both ways: the member learns of the newcomer, and the newcomer of the
    // member with its present audio and video state.
    for (Connection *other : hearers(c)) {
        send(*other, RelayFrame(RelayKind::RtcUserJoined).addNumber(uid).addNumber(c.sendsAudio).addNumber(c.sendsVideo));
        send(c, RelayFrame(RelayKind::RtcUserJoined)
                    .addNumber(other->uid)
                    .addNumber(other->sendsAudio)
                    .addNumber(other->sendsVideo));
    }
}

void RelayServer::rtcLeave(Connection &c, int reason)
{
    if (!c.inRtc)
        return;
    // Must run while inRtc is still set, because hearers() returns nobody without it.
    for (Connection *other : hearers(c))
        send(*other, RelayFrame(RelayKind::RtcUserOffline).addNumber(c.uid).addNumber(reason));
    auto it = mRtcChannels.find(c.rtcChannel);
    if (it != mRtcChannels.end()) {
        it->second.erase(c.uid);
        if (it->second.empty())
            mRtcChannels.erase(it);
    }
    logEvent("media leave " + std::to_string(c.uid) + " " + c.rtcChannel);
    // From here on a second call does nothing, so a leave followed by the close is announced once,
    // with the first reason.
    c.inRtc = false;
}

void RelayServer::logEvent(const std::string &line) const
{
    // The handler runs within the loop's turn, so the time it takes delays all connections.
    if (mEventLog)
        mEventLog(line);
}
