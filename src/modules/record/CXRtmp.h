#pragma once

#include "modules/record/XRtmp.h"

#include <QtGlobal>

#include <atomic>
#include <limits>
#include <string>

struct AVFormatContext;
struct AVPacket;
struct AVStream;

// The FFmpeg FLV output of the live stream. Network I/O never waits longer
// than its time-out and ends at once when the stop check says so; a stalled
// server then shows as a send failure instead of a frozen thread.
class CXRtmp : public XRtmp
{
public:
    CXRtmp() = default;
    ~CXRtmp() override;
    CXRtmp(const CXRtmp &) = delete;
    CXRtmp &operator=(const CXRtmp &) = delete;

    // Repeats of one failure before a reconnection is due.
    static constexpr int kReconnectRepeats = 10;
    // A repeated failure is logged again only after this long.
    static constexpr qint64 kErrorLogGapMicros = 60LL * 1000 * 1000;
    static constexpr qint64 kConnectTimeoutMicros = 5LL * 1000 * 1000;
    static constexpr qint64 kWriteTimeoutMicros = 3LL * 1000 * 1000;
    // The trailer of a stopping stream gets this long, whatever the stop
    // check says.
    static constexpr qint64 kTrailerTimeoutMicros = 1LL * 1000 * 1000;
    static constexpr qint64 kMaxInterleaveMicros = 100LL * 1000;

    bool OpenOutput(const char *url) override;
    int AddOutputStream(AVCodecContext *encoder) override;
    bool WriteHeader() override;
    bool SendFrame(TQFrameData packet, int streamIndex) override;
    void CloseOutput() override;
    bool ShouldReconnect() override;
    bool IsTooLate(qint64 micros, int streamIndex) const override;

    // The last failure of the connection (0: none since the last packet that
    // went out) and how often it repeated.
    int lastError() const { return mLastError; }
    int repeatCount() const { return mRepeatCount; }
    // Network waits given up at their time-out (not ended by the stop check
    // or by the socket), since construction; any thread.
    int timedOutWaits() const { return mTimedOutWaits; }
    // Packets dropped for coming too late, and packets the muxer refused on
    // a sound connection, since construction; any thread.
    int latePackets() const { return mLatePackets; }
    int refusedPackets() const { return mRefusedPackets; }

private:
    static constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();
    static int interruptCallback(void *opaque);
    AVStream *streamOf(int streamIndex, AVCodecContext **encoder) const;
    bool placeInStream(AVPacket *packet, qint64 *last);
    bool anyPacketWritten() const;
    void noteLatePacket(const AVPacket *packet, qint64 last);
    // Whether a failure is to be logged now: a new one at once, a repeated
    // one once a minute. Notes the time when it is.
    bool logDue(bool repeated, qint64 *lastLogTime);
    void armDeadline(qint64 micros);
    void disarmDeadline() { mDeadline = 0; }

    int mLastError = 0;
    int mRepeatCount = 0;
    qint64 mLastLogTime = 0;
    int mLastRefusal = 0;
    qint64 mLastRefusalLogTime = 0;
    qint64 mLastLateLogTime = 0;
    AVFormatContext *mOutput = nullptr;
    AVCodecContext *mVideoEncoder = nullptr;
    AVCodecContext *mAudioEncoder = nullptr;
    AVStream *mVideoStream = nullptr;
    AVStream *mAudioStream = nullptr;
    // The last time written of each stream, in the stream's own units.
    qint64 mLastVideoDts = kNoTime;
    qint64 mLastAudioDts = kNoTime;
    // The earliest time handed to the muxer, and the stream's start once
    // the muxer has written a packet (the stream's units; milliseconds).
    qint64 mEarliestHanded = kNoTime;
    qint64 mStreamStart = kNoTime;
    std::string mUrl;
    bool mHeaderWritten = false;
    // When the I/O under way is given up (monotonic microseconds; 0: none).
    std::atomic<qint64> mDeadline{0};
    std::atomic<bool> mClosing{false};
    // Whether the I/O under way was already counted as timed out.
    std::atomic<bool> mDeadlinePassed{false};
    std::atomic<int> mTimedOutWaits{0};
    std::atomic<int> mLatePackets{0};
    std::atomic<int> mRefusedPackets{0};
};
