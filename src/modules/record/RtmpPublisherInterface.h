#pragma once

// What the RTMP publisher asks of its owner. Called on the publisher's
// own thread.
class RtmpPublisherInterface
{
public:
    virtual ~RtmpPublisherInterface() = default;

    // The stream broke and wants a reconnection. The owner must not touch
    // GUI-thread state here; it hands the request over.
    virtual void handleRtmpDisconnect() {}
};
