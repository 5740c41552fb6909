#pragma once

#include "modules/record/XMediaEncode.h"

#include <QByteArray>
#include <QtGlobal>

struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

// The FFmpeg encoder of the live stream: libswscale to YUV420P (sliced over
// threads), libswresample
// to planar float, H.264 with a low-latency set-up (one packet per picture,
// no picture held back) and AAC.
class CXMediaEncode : public XMediaEncode
{
public:
    CXMediaEncode() = default;
    ~CXMediaEncode() override;
    CXMediaEncode(const CXMediaEncode &) = delete;
    CXMediaEncode &operator=(const CXMediaEncode &) = delete;

    static constexpr int kVideoBitRate = 409600;
    static constexpr int kGopSize = 50;
    static constexpr int kAudioBitRate = 40000;
    // A stamp less than this past the previous one is moved to this far past
    // it, so each stream's time stamps increase in every time base down to
    // the container's milliseconds.
    static constexpr qint64 kStampStepMicros = 1000;
    // swscale's thread count that means one a processor (and one more).
    static constexpr int kScalerThreadsAuto = 0;
    // Zeroed room behind a picture of odd width or height, whose last chroma
    // sample swscale reads from a pixel past the picture's end.
    static constexpr int kOddSizePaddingBytes = 64;

    bool OpenScaler() override;
    bool OpenResampler() override;
    TQFrameData ConvertPcm(TQFrameData block) override;
    TQFrameData ConvertPicture(TQFrameData picture) override;
    bool OpenVideoEncoder() override;
    bool OpenAudioEncoder() override;
    TQFrameData EncodeVideoFrame(TQFrameData frame) override;
    TQFrameData EncodeAudioFrame(TQFrameData frame) override;
    void ReleaseAll() override;

private:
    AVCodecContext *createEncoder(int codecId);
    bool openEncoder(AVCodecContext **context);
    AVPacket *packet(AVPacket **slot);
    static qint64 nextStamp(qint64 pts, qint64 *last);

    qint64 mLastAudioPts = -1;
    qint64 mLastVideoPts = -1;
    SwsContext *mScaler = nullptr;
    SwrContext *mResampler = nullptr;
    AVFrame *mPicture = nullptr;
    QByteArray mPadded; // an odd-sized picture's copy with its room behind
    AVFrame *mSamples = nullptr;
    AVPacket *mVideoPacket = nullptr;
    AVPacket *mAudioPacket = nullptr;
};
