#pragma once

#include "modules/live/videoprocess/TQFrameData.h"

struct AVCodecContext;

// Turns board pictures (BGRA) and microphone blocks (16-bit interleaved PCM)
// into H.264 and AAC packets for the live stream. Opened on the GUI thread
// before the publisher's loop starts, used only by that loop, released on the
// GUI thread after it has ended.
//
// Records in and out are TQFrameData: Convert* take pixels or samples and
// return a record whose data is the encoder's own AVFrame; Encode* take such
// a record and return one whose data is the encoder's own AVPacket (valid
// until the next call of the same kind). An empty record means "nothing".
// Time stamps are microseconds, the encoders' time base.
class XMediaEncode
{
public:
    static constexpr int kMaxInstances = 255;
    // Element `index` (0 to kMaxInstances - 1) of the process's encoders;
    // null for any other index.
    static XMediaEncode *Instance(int index = 0);

    virtual ~XMediaEncode() = default;

    int inWidth = 1280;
    int inHeight = 720;
    int inPixSize = 4;
    int channels = 2;
    int sampleRate = 44100;
    int inSampleFmt = 1; // AV_SAMPLE_FMT_S16
    int outWidth = 1280;
    int outHeight = 720;
    int frameRate = 25;
    int nbSample = 1024;
    int outSampleFmt = 8; // AV_SAMPLE_FMT_FLTP

    AVCodecContext *vc = nullptr;
    AVCodecContext *ac = nullptr;

    virtual bool OpenScaler() = 0;
    virtual bool OpenResampler() = 0;
    virtual TQFrameData ConvertPcm(TQFrameData block) = 0;
    virtual TQFrameData ConvertPicture(TQFrameData picture) = 0;
    virtual bool OpenVideoEncoder() = 0;
    virtual bool OpenAudioEncoder() = 0;
    virtual TQFrameData EncodeVideoFrame(TQFrameData frame) = 0;
    virtual TQFrameData EncodeAudioFrame(TQFrameData frame) = 0;
    virtual void ReleaseAll() = 0;

protected:
    XMediaEncode() = default;
};
