#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "RtcNetwork.h"
#include "rtsdk/MediaToken.h"
#include "rtsdk/StandInControl.h"

namespace rtsdk {

/** The media channels of the in-process network: channels by name, engines
 *  by uid. Members whose encryption secret or mode differ do not hear each
 *  other at all (no joins, no stream messages, no frames), as with a real
 *  encrypted channel. A member that sends no pictures (its video switched
 *  off or muted) shows none. Data-stream faults are applied here, per
 *  receiver. */
class RtcHub : public RtcNetwork
{
public:
    long long join(const std::shared_ptr<RtcEndpoint> &endpoint, const std::string &channel, uint32_t uid,
                   const std::string &secret, const std::string &mode, Publishing publishing,
                   const std::string &token) override;
    void publish(const RtcEndpoint *endpoint, Publishing publishing) override;
    void leave(const RtcEndpoint *endpoint) override;
    void sendStream(const RtcEndpoint *endpoint, int streamId, const std::string &data) override;
    void pushFrame(const RtcEndpoint *endpoint, I420Picture picture) override;
    bool frameOf(const RtcEndpoint *viewer, uint32_t uid, uint64_t after, I420Picture &out) const override;
    bool hasFrameOf(const RtcEndpoint *viewer, uint32_t uid) const override;
    std::vector<uint32_t> audibleUids(const RtcEndpoint *viewer) const override;
    int inject(uint32_t uid, const RtcEvent &event);
    std::vector<uint32_t> membersOf(const std::string &channel) const;

    void setStreamFault(const StreamFault &fault);
    /** From now on a join needs a token issued under this secret for its
     *  uid and channel (empty: any token joins). clear() keeps it. */
    void setTokenSecret(const std::string &secret);
    /** From now on a join's token must be of its number's current entry
     *  where `entries` counts them; an empty one counts nothing. */
    void setTokenEntries(const TokenEntries &entries);
    void clear();

private:
    struct Member
    {
        std::shared_ptr<RtcEndpoint> endpoint;
        uint32_t uid = 0;
        std::string secret;
        std::string mode;
        Publishing publishing;
        bool hasPicture = false;
        I420Picture picture;
        bool holding = false; // a reordered message waits for the next one
        int heldStream = 0;
        std::string held;
    };
    struct Place
    {
        std::string channel;
        uint32_t uid = 0;
    };
    static bool hear(const Member &a, const Member &b) { return a.secret == b.secret && a.mode == b.mode; }
    Member *memberOf(const RtcEndpoint *endpoint);
    const Member *memberOf(const RtcEndpoint *endpoint) const;
    /** The member uid whose pushed picture the viewer may see; null when
     *  none. Under mMutex. */
    const Member *pictureSource(const RtcEndpoint *viewer, uint32_t uid) const;
    bool roll(int percent);

    mutable std::mutex mMutex;
    std::map<std::string, std::map<uint32_t, Member>> mChannels;
    uint64_t mLastSerial = 0;
    std::map<const RtcEndpoint *, Place> mPlaces;
    uint32_t mNextUid = 100000;
    std::string mTokenSecret;
    TokenEntries mTokenEntries;
    StreamFault mFault;
    std::mt19937 mRandom { 1 };
};

} // namespace rtsdk
