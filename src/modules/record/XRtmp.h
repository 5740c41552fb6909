#pragma once

#include "modules/live/videoprocess/TQFrameData.h"

#include <functional>

struct AVCodecContext;

// Writes the live stream's packets as FLV to an RTMP address (or a file) and
// counts repeated failures of the connection, so that the publisher knows
// when to ask for a reconnection. A packet the stream cannot take for its
// time is no failure of the connection: it is dropped, never sent to be
// refused.
//
// Order of use: OpenOutput, AddOutputStream for the video and the audio
// encoder, WriteHeader (connects); then SendFrame per packet; CloseOutput at
// the end. Everything but CloseOutput runs on one thread at a time.
class XRtmp
{
public:
    static constexpr int kMaxInstances = 255;
    // Element `index` (0 to kMaxInstances - 1) of the process's outputs; null
    // for any other index.
    static XRtmp *Instance(int index = 0);

    virtual ~XRtmp() = default;

    virtual bool OpenOutput(const char *url) = 0;
    // The stream's index; -1 for a null encoder or when no stream could be
    // made.
    virtual int AddOutputStream(AVCodecContext *encoder) = 0;
    virtual bool WriteHeader() = 0;
    // `packet` is an encoder's packet record (its data an AVPacket*), sent on
    // the stream `streamIndex`. False when it was not sent: the connection
    // failed, or the packet came too late (see IsTooLate).
    virtual bool SendFrame(TQFrameData packet, int streamIndex) = 0;
    virtual void CloseOutput() = 0;
    // The same failure of the connection has repeated often enough.
    virtual bool ShouldReconnect() = 0;
    // Whether a packet of stream `streamIndex` stamped `micros` (the
    // encoders' time base) would come too late: before the stream's start,
    // which is the time of the first packet written (FLV counts time from
    // there and takes nothing earlier), or before the last packet of its own
    // stream. SendFrame drops such a packet; a picture is better left out
    // before its encoder, whose later pictures would refer to it.
    virtual bool IsTooLate(qint64 micros, int streamIndex) const = 0;

    // Network I/O that is waiting ends as soon as `stop` says true (checked
    // often, from the thread doing the I/O). Set before OpenOutput.
    void setStopCheck(std::function<bool()> stop) { mStopCheck = std::move(stop); }

protected:
    XRtmp() = default;
    bool stopRequested() const { return mStopCheck && mStopCheck(); }

private:
    std::function<bool()> mStopCheck;
};
