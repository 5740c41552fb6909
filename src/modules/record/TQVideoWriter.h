#pragma once

#include "modules/record/VideoWriter.h"

#include <deque>

struct AVAudioFifo;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVStream;
struct SwrContext;
struct SwsContext;

// The FFmpeg writer: libx264 (preset superfast, GOP 50, no B-frames) from
// BGRA, the native AAC encoder from S16, packets stamped in their stream's
// time base.
//
// An MP4 is written fragmented (an empty header, then a fragment at every
// key frame and at least every second, each flushed to the file as it is
// written), so that a process killed while recording still leaves a file
// that plays up to its last fragment.
class TQVideoWriter : public VideoWriter
{
public:
    TQVideoWriter();
    // Closes what is still open.
    ~TQVideoWriter() override;
    TQVideoWriter(const TQVideoWriter &) = delete;
    TQVideoWriter &operator=(const TQVideoWriter &) = delete;

    bool init(const QString &fileName) override;
    void close() override;
    bool addVideoStream() override;
    bool addAudioStream() override;
    int encodeVideo(const uint8_t *pixels) override;
    int encodeVideoAt(const uint8_t *pixels, int64_t pts) override;
    int repeatVideoAt(int64_t pts) override;
    AVPacket *receiveVideoPacket() override;
    int encodeAudio(const uint8_t *samples, int pts) override;
    AVPacket *receiveAudioPacket() override;
    bool writeHead() override;
    bool writeFrame(AVPacket *packet) override;
    bool writeEnd() override;
    bool compareTs() override;
    int ptsToMs(int pts, int streamIndex) override;
    int encodeAudioSamples(const uint8_t *samples, int sampleCount) override;
    int flushVideo() override;
    int flushAudio() override;

    bool hasAudioStream() const { return mAudioContext != nullptr; }
    // The PCM comes in another format than setAudioInput said (known only
    // once the engine delivered): converted from now on. Before the first
    // samples only; false when no conversion can be made.
    bool changeAudioInput(int channels, int sampleRate);
    // A packet write failed since the header (a full disk, a closed pipe).
    bool writeFailed() const { return mWriteFailed; }

private:
    // Encodes what the sample queue holds in whole encoder frames (and the
    // rest too when `all`), keeping the packets for receiveAudioPacket.
    int sendQueuedAudio(bool all);
    int sendAudioFrame(AVFrame *frame);
    int sendPicture(int64_t pts);
    bool openResampler();

    AVFormatContext *mFormatContext = nullptr;
    AVCodecContext *mVideoContext = nullptr;
    AVCodecContext *mAudioContext = nullptr;
    AVStream *mVideoStream = nullptr;
    AVStream *mAudioStream = nullptr;
    SwsContext *mScaler = nullptr;
    SwrContext *mResampler = nullptr;
    AVFrame *mPictureFrame = nullptr;
    AVFrame *mSampleFrame = nullptr;
    int64_t mNextVideoPts = 0;
    // The picture frame holds a converted picture that can be sent again.
    bool mHasPicture = false;
    int64_t mNextAudioPts = 0;
    // Converted samples waiting for a whole encoder frame.
    AVAudioFifo *mSampleQueue = nullptr;
    // Audio packets encoded but not received yet.
    std::deque<AVPacket *> mAudioPackets;
    bool mHeaderWritten = false;
    bool mWriteFailed = false;
};
