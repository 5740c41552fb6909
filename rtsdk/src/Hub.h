#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Transport.h"
#include "rtsdk/MediaToken.h"

namespace rtsdk {

class FaultPlan;

/** The in-process network: sessions by user id, channels by name with their
 *  members in join order. Channel-message faults are applied here, where a
 *  real network would lose, repeat or hold back a message. */
class Hub : public Transport
{
public:
    explicit Hub(FaultPlan &faults);

    int connect(const std::shared_ptr<TransportClient> &client, const std::string &userId,
                const std::string &token) override;
    int disconnect(const TransportClient *client, bool notify) override;
    bool hasSession(const TransportClient *client) const override;
    int join(const TransportClient *client, const std::string &channelId) override;
    int leave(const TransportClient *client, const std::string &channelId) override;
    int listMembers(const TransportClient *client, const std::string &channelId) override;
    int sendToChannel(const TransportClient *client, const Packet &packet) override;
    int sendToPeer(const TransportClient *client, const std::string &peerId, const Packet &packet) override;

    // Test control.
    int forceState(const std::string &userId, int state, int reason);
    /** State 4 now, state 3 after ms (on a thread of its own), unless a
     *  later call or clear() comes first; ms 0: state 3 now. */
    int refuseSends(const std::string &userId, int ms);
    int expireToken(const std::string &userId);
    bool isOnline(const std::string &userId) const;
    std::vector<std::string> membersOf(const std::string &channelId) const;
    /** From now on a login needs a token issued under `secret` for its user
     *  id (rtsdk/MediaToken.h); empty: any token logs in. */
    void setLoginSecret(const std::string &secret);
    /** From now on a login's token must be of its id's current entry where
     *  `entries` counts them; an empty one counts nothing. */
    void setLoginEntries(const TokenEntries &entries);
    /** Forgets every session and channel without telling anyone. */
    void clear();

private:
    struct Session
    {
        std::shared_ptr<TransportClient> client;
        bool routable = true; // false while connecting or reconnecting
    };
    using Members = std::vector<std::string>;

    /** User id of the client's session, or null. */
    const std::string *userOf(const TransportClient *client) const;
    TransportClient *routableClient(const std::string &userId) const;
    /** The channel's members when userId is one of them, else null. */
    const Members *membersWith(const std::string &channelId, const std::string &userId) const;
    void endSession(const std::string &userId);
    void removeMember(const std::string &channelId, const std::string &userId);

    /** Ends the running outage's wait without its state 3, and joins it. */
    void cancelOutage();

    FaultPlan &mFaults;
    // The outage of refuseSends: its thread waits on mOutageWake.
    std::mutex mOutageMutex;
    std::condition_variable mOutageWake;
    bool mOutageCancelled = false;
    std::thread mOutage;
    mutable std::mutex mMutex;
    std::string mLoginSecret;
    TokenEntries mLoginEntries;
    std::map<std::string, Session> mSessions;
    std::map<const TransportClient *, std::string> mUserOf;
    std::map<std::string, Members> mChannels;
};

} // namespace rtsdk
