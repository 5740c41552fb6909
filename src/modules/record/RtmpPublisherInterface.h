#pragma once

// What the RTMP publisher asks of its owner. Called on the publisher's
// own thread.
class RtmpPublisherInterface
{
public:
    virtual ~RtmpPublisherInterface() = default;
    // The stream broke and needs a fresh address; repeated until the owner
    // stops the publisher.
    virtual void handleRtmpDisconnect() {}
};
