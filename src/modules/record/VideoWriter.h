#pragma once

#include <QString>

#include <cstdint>

struct AVPacket;

// The writer of one recording file: H.264 video from BGRA pictures and AAC
// audio from 16-bit interleaved PCM, in a container chosen by the file name
// (MP4 for recordings) or FLV on request.
//
// Calling order: setVideoParams (and setAudioInput), init, addVideoStream,
// optionally addAudioStream, writeHead; then encode/receive pairs and
// writeFrame for each packet; then flushVideo/flushAudio with their last
// receives, writeEnd and close. The encoders belong to one thread and the
// container to another (the recording segment's and its muxer's); set-up
// and close happen while neither runs. Failures are a false or negative
// result plus one log line.
class VideoWriter
{
public:
    virtual ~VideoWriter() = default;

    void setVideoParams(int inWidth, int inHeight, int outWidth, int outHeight, int frameRate)
    {
        mInWidth = inWidth;
        mInHeight = inHeight;
        mOutWidth = outWidth;
        mOutHeight = outHeight;
        mFrameRate = frameRate;
    }
    // The PCM that will come: its channel count and sample rate.
    void setAudioInput(int channels, int sampleRate)
    {
        mInChannels = channels;
        mInSampleRate = sampleRate;
    }
    // FLV whatever the file name says.
    void setFlv(bool flv) { mFlv = flv ? 1 : 0; }
    QString fileName() const { return mFileName; }
    int inputChannels() const { return mInChannels; }
    int samplesPerFrame() const { return mSamplesPerFrame; }

    virtual bool init(const QString &fileName) = 0;
    virtual void close() = 0;
    virtual bool addVideoStream() = 0;
    virtual bool addAudioStream() = 0;
    // One picture of input width x height, 4 bytes a pixel. 0 or an FFmpeg
    // error.
    virtual int encodeVideo(const uint8_t *pixels) = 0;
    // The same at a given slot of the 1/frame-rate time base; slots only
    // grow. repeatVideoAt gives the last picture again at a later slot.
    virtual int encodeVideoAt(const uint8_t *pixels, int64_t pts) = 0;
    virtual int repeatVideoAt(int64_t pts) = 0;
    // The next encoded video packet, the caller's; null when none is ready.
    virtual AVPacket *receiveVideoPacket() = 0;
    // samplesPerFrame() samples of every input channel; pts is not used:
    // audio time counts the samples given.
    virtual int encodeAudio(const uint8_t *samples, int pts) = 0;
    virtual AVPacket *receiveAudioPacket() = 0;
    virtual bool writeHead() = 0;
    // Writes the packet's data into the container; the caller frees the
    // packet.
    virtual bool writeFrame(AVPacket *packet) = 0;
    // The trailer, then the file is closed. True only when everything since
    // the header reached the file.
    virtual bool writeEnd() = 0;
    // Whether video is not ahead of audio.
    virtual bool compareTs() = 0;
    virtual int ptsToMs(int pts, int streamIndex) = 0;

    // Any number of samples of every input channel; the writer cuts them into
    // encoder frames.
    virtual int encodeAudioSamples(const uint8_t *samples, int sampleCount) = 0;
    // End of input: the encoders give up the packets they hold back, to be
    // received as usual.
    virtual int flushVideo() = 0;
    virtual int flushAudio() = 0;

protected:
    int mInWidth = 848;
    int mInHeight = 480;
    int mInPixelFormat = 28;  // AV_PIX_FMT_BGRA
    int mInSampleRate = 48000;
    int mInChannels = 1;
    int mInSampleFormat = 1;  // AV_SAMPLE_FMT_S16
    int mVideoBitRate = 250000;
    int mOutWidth = 848;
    int mOutHeight = 480;
    int mFrameRate = 25;
    int mAudioBitRate = 64000;
    int mOutChannels = 2;
    int mOutSampleRate = 48000;
    int mOutSampleFormat = 8; // AV_SAMPLE_FMT_FLTP
    int mSamplesPerFrame = 1024;
    int mFlv = 0;
    QString mFileName;
};
