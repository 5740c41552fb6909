/*
 * Runs each client's message session over a RelayLink of its own: public calls write frames, and
 * onFrame turns the relay's frames into client calls. A session survives broken connections,
 * because linkUp sends the login and the joins again. One mutex guards the sessions and is held
 * during client calls, so a client must not call back into the transport from inside them. A
 * session may end on its own link thread, which can't join itself, so retire() parks it in
 * mRetired and reap() joins it later, from connect, disconnect or the destructor.
 */
#include "RelayTransport.h"

#include "Codes.h"

namespace rtsdk {

/** One session: the client, what it asked for, and its connection. The
 *  link calls in on its own thread; every field is guarded by the
 *  transport's lock. */
class RelayTransport::Session : public RelayLinkOwner
{
public:
    Session(RelayTransport &owner, std::shared_ptr<TransportClient> c, std::string user, std::string loginToken)
        : transport(owner)
        , client(std::move(c))
        , userId(std::move(user))
        , token(std::move(loginToken))
        , link(owner.mConfig, this)
    {
    }

    void linkUp() override
    {
        std::lock_guard<std::mutex> lock(transport.mMutex);
        if (ended)
            return;
        up = true;
        // In order on one connection: the relay answers the login first.
        link.send(RelayFrame(RelayKind::Login).add(userId).add(token));
        // channels holds joins asked for before the connection was up as well as those from an
        // earlier one, so this loop serves the first login and a reconnect alike.
        for (const std::string &channel : channels)
            link.send(RelayFrame(RelayKind::Join).add(channel));
    }

    void linkFrame(const RelayFrame &frame) override
    {
        std::lock_guard<std::mutex> lock(transport.mMutex);
        if (!ended)
            transport.onFrame(*this, frame);
    }

    void linkDown() override
    {
        std::lock_guard<std::mutex> lock(transport.mMutex);
        if (ended)
            return;
        up = false;
        // loggedIn is not reset once set, so only a session that never got in ends here; later
        // breaks are left to the link's retries.
        if (!loggedIn) {
            // Never got in: the login failed, as when the network is down.
            client->loginFailed(code::Failure);
            transport.retire(this);
        } else if (routable) {
            // Cleared with the report, so the failed retries that follow, about one every
            // kRetryMs, don't tell the client Reconnecting again.
            routable = false;
            client->connectionChanged(state::Reconnecting, reason::Interrupted);
        }
    }

    RelayTransport &transport;
    const std::shared_ptr<TransportClient> client;
    const std::string userId;
    const std::string token;
    bool up = false; // connected to the relay
    bool loggedIn = false; // the relay accepted the login at least once
    bool routable = false; // logged in on the current connection
    bool ended = false;
    std::set<std::string> channels; // joined or asked to join
    std::set<std::string> reported; // joins the client heard of
    // Must stay the last field: it is destroyed first and joins its thread while the fields used
    // by the callbacks are still there.
    RelayLink link;
};

RelayTransport::RelayTransport(RelayConfig config)
    : mConfig(std::move(config))
{
}

RelayTransport::~RelayTransport()
{
    std::map<const TransportClient *, std::shared_ptr<Session>> sessions;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        sessions.swap(mSessions);
        for (auto &entry : sessions)
            entry.second->ended = true;
    }
    // Outside the lock, as each link's destructor joins a thread that may be waiting for it. The
    // reap() after it does the same for sessions retired earlier.
    sessions.clear();
    reap();
}

RelayTransport::Session *RelayTransport::sessionOf(const TransportClient *client) const
{
    auto it = mSessions.find(client);
    return it == mSessions.end() ? nullptr : it->second.get();
}

// The caller holds mMutex and may be on the session's own link thread, so this only asks the link
// to stop and joins nothing.
void RelayTransport::retire(Session *session)
{
    // Silences the session at once: frames the link has already read are ignored from here on.
    session->ended = true;
    session->link.stopSoon();
    auto it = mSessions.find(session->client.get());
    if (it != mSessions.end() && it->second.get() == session) {
        // Copied before the erase. The map's reference may be the last one, and losing it would
        // destroy the session in the middle of its own link callback.
        mRetired.push_back(it->second);
        mSessions.erase(it);
    }
}

void RelayTransport::reap()
{
    std::vector<std::shared_ptr<Session>> done;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto it = mRetired.begin(); it != mRetired.end();) {
            // A session whose link thread is the current one stays in the list for a later reap().
            if ((*it)->link.onLinkThread()) {
                ++it;
            } else {
                done.push_back(std::move(*it));
                it = mRetired.erase(it);
            }
        }
    }
    // Joins each link thread; it may be waiting for the lock just now.
    done.clear();
}

// Reads the layout that messageFrame writes: with first = 0, part 0 is the name left to the
// caller, 1 the id, 2 the type, 3 the text and 4 the raw data. A number that can't be read leaves
// the Packet's own default.
Packet RelayTransport::packetOf(const RelayFrame &frame, size_t first)
{
    Packet packet;
    int64_t number = 0;
    if (frame.number(first + 1, &number))
        packet.id = number;
    if (frame.number(first + 2, &number))
        packet.type = int(number);
    packet.text = frame.text(first + 3);
    packet.raw = frame.text(first + 4);
    return packet;
}

void RelayTransport::onFrame(Session &session, const RelayFrame &frame)
{
    TransportClient &client = *session.client;
    int64_t a = 0, b = 0;
    switch (frame.kind) {
    case RelayKind::LoginOk:
        // Message sends are accepted from here on, not already from linkUp, where the login has
        // only been sent.
        session.routable = true;
        if (!session.loggedIn) {
            session.loggedIn = true;
            client.sessionOpened(session.userId);
        } else {
            client.connectionChanged(state::Connected, reason::LoginSuccess);
        }
        break;
    case RelayKind::LoginRefused:
        // The token admits no login: trying again would not help.
        if (!frame.number(0, &a))
            a = code::Rejected;
        if (session.loggedIn)
            client.connectionChanged(state::Aborted, reason::LoginFailure);
        else
            client.loginFailed(int(a));
        // Ends the link's retries as well; otherwise it would reconnect and send the same token
        // again.
        retire(&session);
        break;
    case RelayKind::Aborted:
        if (!frame.number(0, &a))
            a = reason::RemoteLogin;
        client.connectionChanged(state::Aborted, int(a));
        retire(&session);
        break;
    // An answer for a channel left in the meantime fails the lookup in channels. The insert into
    // reported lets the client hear of a join once, and leave() erases from both sets, so a new
    // join is reported again.
    case RelayKind::Joined:
        // A join again after a reconnect is the SDK's own business.
        if (session.channels.count(frame.text(0)) && session.reported.insert(frame.text(0)).second)
            client.joined(frame.text(0), frame.number(1, &a) ? int(a) : 1);
        break;
    case RelayKind::MemberJoined:
        if (frame.number(2, &a))
            client.memberJoined(frame.text(0), frame.text(1), int(a));
        break;
    case RelayKind::MemberLeft:
        if (frame.number(2, &a))
            client.memberLeft(frame.text(0), frame.text(1), int(a));
        break;
    case RelayKind::MemberList:
        // Part 0 is the channel and the rest are its members: "room", "ann", "bob" lists ann and
        // bob. The test keeps begin() + 1 from passing the end of an empty list.
        if (!frame.parts.empty())
            client.membersListed(frame.text(0), std::vector<std::string>(frame.parts.begin() + 1, frame.parts.end()));
        break;
    case RelayKind::ChannelMessage: {
        Packet packet = packetOf(frame, 0);
        packet.channelId = frame.text(0);
        // The sender follows the five parts that packetOf's layout covers.
        packet.from = frame.text(5);
        client.channelMessage(packet, 0);
        break;
    }
    case RelayKind::PeerMessage: {
        Packet packet = packetOf(frame, 0);
        // Here part 0 names the sender, while in a frame sent by sendToPeer the same part names
        // the receiver.
        packet.from = frame.text(0);
        client.peerMessage(packet);
        break;
    }
    case RelayKind::Sent:
        if (frame.number(1, &a) && frame.number(2, &b))
            client.sent(frame.text(0), a, int(b));
        break;
    default:
        break; // not for a message session
    }
}

int RelayTransport::connect(const std::shared_ptr<TransportClient> &client, const std::string &userId,
                            const std::string &token)
{
    // Joins sessions that ended on their own thread, such as a failed login. It takes mMutex
    // itself, so it has to run before the lock below.
    reap();
    std::shared_ptr<Session> session;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (sessionOf(client.get()))
            return code::Already;
        session = std::make_shared<Session>(*this, client, userId, token);
        mSessions[client.get()] = session;
        // Started under the lock: its first call waits for this one to end.
        session->link.start();
    }
    // Ok means only that the attempt has begun; the outcome reaches the client as sessionOpened or
    // loginFailed.
    return code::Ok;
}

int RelayTransport::disconnect(const TransportClient *client, bool notify)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Session *session = sessionOf(client);
        if (!session)
            return code::NotLoggedIn;
        // Sent before retire(), which shuts the socket down.
        if (session->up)
            session->link.send(RelayFrame(RelayKind::Logout));
        if (notify)
            session->client->sessionClosed();
        retire(session);
    }
    // After the block, because reap() takes the same mutex and joins threads that may be waiting
    // for it.
    reap();
    return code::Ok;
}

bool RelayTransport::hasSession(const TransportClient *client) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return sessionOf(client) != nullptr;
}

int RelayTransport::join(const TransportClient *client, const std::string &channelId)
{
    std::lock_guard<std::mutex> lock(mMutex);
    Session *session = sessionOf(client);
    if (!session)
        return code::NotLoggedIn;
    // The channel counts as asked for from this moment, so a second join gets Already even before
    // the relay has answered the first.
    if (!session->channels.insert(channelId).second)
        return code::Already;
    // Otherwise the join goes with the login once the connection is up.
    if (session->up)
        session->link.send(RelayFrame(RelayKind::Join).add(channelId));
    return code::Ok;
}

int RelayTransport::leave(const TransportClient *client, const std::string &channelId)
{
    std::lock_guard<std::mutex> lock(mMutex);
    Session *session = sessionOf(client);
    if (!session)
        return code::NotLoggedIn;
    if (!session->channels.erase(channelId))
        return code::NotJoined;
    // A channel left before its join was confirmed is not in this set, and the erase then does
    // nothing.
    session->reported.erase(channelId);
    if (session->up)
        session->link.send(RelayFrame(RelayKind::Leave).add(channelId));
    session->client->left(channelId);
    return code::Ok;
}

int RelayTransport::listMembers(const TransportClient *client, const std::string &channelId)
{
    std::lock_guard<std::mutex> lock(mMutex);
    Session *session = sessionOf(client);
    if (!session)
        return code::NotLoggedIn;
    // Needs a join the relay has confirmed; one that was only asked for still gives NotJoined.
    if (!session->reported.count(channelId))
        return code::NotJoined;
    if (!session->routable || !session->link.send(RelayFrame(RelayKind::ListMembers).add(channelId)))
        return code::NotLoggedIn;
    return code::Ok;
}

namespace {
// The order of the parts must match what packetOf reads.
RelayFrame messageFrame(RelayKind kind, const std::string &to, const Packet &packet)
{
    RelayFrame frame(kind);
    frame.add(to).addNumber(packet.id).addNumber(packet.type).add(packet.text).add(packet.raw);
    return frame;
}
} // namespace

int RelayTransport::sendToChannel(const TransportClient *client, const Packet &packet)
{
    std::lock_guard<std::mutex> lock(mMutex);
    Session *session = sessionOf(client);
    if (!session || !session->routable)
        return code::NotLoggedIn;
    // reported outlasts a broken connection, so the channel can be used again right after LoginOk:
    // linkUp has by then sent its Join ahead of this message on the same connection.
    if (!session->reported.count(packet.channelId))
        return code::NotJoined;
    if (!session->link.send(messageFrame(RelayKind::ChannelMessage, packet.channelId, packet)))
        return code::NotLoggedIn;
    return code::Ok;
}

int RelayTransport::sendToPeer(const TransportClient *client, const std::string &peerId, const Packet &packet)
{
    std::lock_guard<std::mutex> lock(mMutex);
    Session *session = sessionOf(client);
    if (!session || !session->routable)
        return code::NotLoggedIn;
    // A failed write counts as not being logged in. Ok says the frame was written to the socket,
    // not that the peer got it.
    if (!session->link.send(messageFrame(RelayKind::PeerMessage, peerId, packet)))
        return code::NotLoggedIn;
    return code::Ok;
}

} // namespace rtsdk
