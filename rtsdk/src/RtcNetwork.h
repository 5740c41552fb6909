#pragma once
// The seam between the media engines of one process and whatever carries
// their channels, data streams and frames: the in-process RtcHub, or the
// loopback relay between processes (RelayRtc).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rtsdk/StandInControl.h"

namespace rtsdk {

/** One I420 picture: Y plane of width x height, then U and V of a quarter. */
struct I420Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
    /** Numbers the pictures a network keeps in the order they arrived, from 1. */
    uint64_t serial = 0;
};

/** What a member sends into its channel: its sound, and its pictures. An
 *  engine sends both unless its local switch is off or its stream muted. */
struct Publishing
{
    bool audio = true;
    bool video = true;
    bool operator==(const Publishing &o) const { return audio == o.audio && video == o.video; }
    bool operator!=(const Publishing &o) const { return !(*this == o); }
};

/** What the media network tells one engine. Called with the network's lock
 *  held: an implementation only queues the work for its own threads. */
class RtcEndpoint
{
public:
    virtual ~RtcEndpoint() = default;
    /** uid came in (or was there when this engine came), sending what `publishing` says. */
    virtual void userJoined(uint32_t uid, Publishing publishing) = 0;
    /** A member heard started or stopped sending its sound or pictures. */
    virtual void userPublishing(uint32_t uid, Publishing publishing) = 0;
    virtual void userOffline(uint32_t uid, int reason) = 0;
    virtual void streamMessage(uint32_t uid, int streamId, const std::string &data) = 0;
    virtual void injected(const RtcEvent &event) = 0;
};

/** What join() answers when the engine cannot have the channel. */
constexpr long long kJoinRejected = -17;

class RtcNetwork
{
public:
    virtual ~RtcNetwork() = default;
    /** The uid the engine has in the channel (0 asks for one), or kJoinRejected when
     *  the uid is taken there, the endpoint is already in a channel or the
     *  network cannot be reached; kErrInvalidToken when the network checks
     *  tokens and `token` does not admit uid to the channel. */
    virtual long long join(const std::shared_ptr<RtcEndpoint> &endpoint, const std::string &channel, uint32_t uid,
                           const std::string &secret, const std::string &mode, Publishing publishing,
                           const std::string &token) = 0;
    /** The endpoint now sends what `publishing` says; the members that hear
     *  it are told of a change. Nothing outside a channel. */
    virtual void publish(const RtcEndpoint *endpoint, Publishing publishing) = 0;
    /** The others hear userOffline(uid, 0). */
    virtual void leave(const RtcEndpoint *endpoint) = 0;
    virtual void sendStream(const RtcEndpoint *endpoint, int streamId, const std::string &data) = 0;
    virtual void pushFrame(const RtcEndpoint *endpoint, I420Picture picture) = 0;
    /** The last picture uid pushed, as the viewer may see it; false when none,
     *  when uid sends no pictures now, or when its serial is not above
     *  `after` (the viewer has it already). */
    virtual bool frameOf(const RtcEndpoint *viewer, uint32_t uid, uint64_t after, I420Picture &out) const = 0;
    /** Whether uid has pushed a picture the viewer may see now. */
    virtual bool hasFrameOf(const RtcEndpoint *viewer, uint32_t uid) const = 0;
    /** The uids the viewer hears in its channel (itself included). */
    virtual std::vector<uint32_t> audibleUids(const RtcEndpoint *viewer) const = 0;
};

} // namespace rtsdk
