/*
 * Turns BGRA pictures and blocks of captured sound into H.264 and AAC packets. Each stream takes
 * two steps: a convert call fills a frame kept here, then an encode call passes that frame to the
 * codec and gives back a packet kept here. Between the steps travels a TQFrameData whose data is
 * really an AVFrame or AVPacket pointer; it is borrowed, and the stream's next call reuses what it
 * points to. Sizes and sound format must be set before the Open calls, and a step whose converter
 * or codec is not open returns an empty result.
 */
#include "modules/record/CXMediaEncode.h"
#include "modules/record/StreamConsole.h"

#include "utils/log/CLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/cpu.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

CXMediaEncode::~CXMediaEncode()
{
    CXMediaEncode::ReleaseAll();
}

// Builds the scaler and its target picture from the current sizes, so it must run again when a
// size changes. ConvertPicture checks both pointers, so a failure halfway leaves it refusing
// pictures.
bool CXMediaEncode::OpenScaler()
{
    // The conversion is sliced over the processors (as many threads as
    // swscale's "auto" gives): on one thread it held the stream's encoding
    // back. Slicing changes no pixel.
    sws_freeContext(mScaler);
    mScaler = sws_alloc_context();
    // The chain stops at the first option refused. sws_init_context comes last because it fixes
    // the context from the options set before it.
    if (mScaler
        && (av_opt_set_int(mScaler, "srcw", inWidth, 0) < 0 || av_opt_set_int(mScaler, "srch", inHeight, 0) < 0
            || av_opt_set_int(mScaler, "src_format", AV_PIX_FMT_BGRA, 0) < 0
            || av_opt_set_int(mScaler, "dstw", outWidth, 0) < 0 || av_opt_set_int(mScaler, "dsth", outHeight, 0) < 0
            || av_opt_set_int(mScaler, "dst_format", AV_PIX_FMT_YUV420P, 0) < 0
            || av_opt_set_int(mScaler, "sws_flags", SWS_BICUBIC, 0) < 0
            || av_opt_set_int(mScaler, "threads", kScalerThreadsAuto, 0) < 0
            || sws_init_context(mScaler, nullptr, nullptr) < 0)) {
        sws_freeContext(mScaler);
        mScaler = nullptr;
    }
    if (!mScaler) {
        StreamConsole::say("sws_getCachedContext failed!");
        return false;
    }
    av_frame_free(&mPicture);
    mPicture = av_frame_alloc();
    if (mPicture) {
        // av_frame_get_buffer sizes the planes from these fields: 1280x720 gives a 1280x720 luma
        // plane and two chroma planes of 640x360.
        mPicture->format = AV_PIX_FMT_YUV420P;
        mPicture->width = outWidth;
        mPicture->height = outHeight;
        mPicture->pts = 0;
    }
    // Without a picture there is nothing to scale into: the step fails.
    if (!mPicture || av_frame_get_buffer(mPicture, 32) < 0) {
        CLog::printf("XMddiaEncoder fail alloc yuv");
        av_frame_free(&mPicture);
        return false;
    }
    return true;
}

// Layout and rate are the same on both sides, so only the sample format changes and a block of
// 1024 samples comes out as 1024.
bool CXMediaEncode::OpenResampler()
{
    swr_free(&mResampler);
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    int ret = swr_alloc_set_opts2(&mResampler, &layout, AVSampleFormat(outSampleFmt), sampleRate, &layout,
                                  AVSampleFormat(inSampleFmt), sampleRate, 0, nullptr);
    if (ret < 0 || !mResampler) {
        // The local layout is released on each way out; the resampler and the frame keep their own
        // copies.
        av_channel_layout_uninit(&layout);
        StreamConsole::say("swr_alloc_set_opts failed!");
        return false;
    }
    ret = swr_init(mResampler);
    if (ret != 0) {
        av_channel_layout_uninit(&layout);
        swr_free(&mResampler);
        StreamConsole::sayError(ret);
        return false;
    }
    StreamConsole::say("音频重采样上下文初始化成功!");
    av_frame_free(&mSamples);
    mSamples = av_frame_alloc();
    if (!mSamples) {
        av_channel_layout_uninit(&layout);
        StreamConsole::sayError(AVERROR(ENOMEM));
        return false;
    }
    mSamples->format = outSampleFmt;
    av_channel_layout_copy(&mSamples->ch_layout, &layout);
    av_channel_layout_uninit(&layout);
    // The frame holds exactly one captured block. FFmpeg's AAC encoder takes at most 1024 samples
    // a frame, so a larger nbSample would make the send in EncodeAudioFrame fail.
    mSamples->nb_samples = nbSample;
    ret = av_frame_get_buffer(mSamples, 0);
    if (ret != 0) {
        av_frame_free(&mSamples);
        StreamConsole::sayError(ret);
        return false;
    }
    return true;
}

TQFrameData CXMediaEncode::ConvertPcm(TQFrameData block)
{
    TQFrameData out;
    // Two bytes a sample: 1024 stereo samples need 4096 bytes. A shorter block is refused because
    // swr_convert would read past its end.
    const int blockBytes = nbSample * channels * 2;
    if (!mResampler || !mSamples || !block.data || block.size < blockBytes)
        return out;
    // The encoder may still hold the previous samples.
    if (av_frame_make_writable(mSamples) < 0)
        return out;
    // Only the first plane is set, so the input has to be interleaved.
    const uint8_t *in[AV_NUM_DATA_POINTERS] = {reinterpret_cast<const uint8_t *>(block.data)};
    const int samples = swr_convert(mResampler, mSamples->data, mSamples->nb_samples, in, nbSample);
    if (samples <= 0)
        return out;
    mSamples->pts = block.timestamp;
    out.data = reinterpret_cast<char *>(mSamples);
    // Counted at two bytes a sample, not in the size of the converted format; EncodeAudioFrame
    // only tests that it is above zero.
    out.size = samples * channels * 2;
    out.timestamp = block.timestamp;
    return out;
}

TQFrameData CXMediaEncode::ConvertPicture(TQFrameData picture)
{
    TQFrameData out;
    if (!mScaler || !mPicture || !picture.data || picture.size < inWidth * inHeight * inPixSize)
        return out;
    if (av_frame_make_writable(mPicture) < 0)
        return out;
    // The sliced conversion takes frames; a frame that only lends the
    // picture's buffer (no copy: the caller keeps and frees it).
    char *pixels = picture.data;
    int bytes = picture.size;
    // The lowest bit of the OR is set when either side is odd.
    if ((inWidth | inHeight) & 1) {
        // Read past the caller's buffer, that pixel would be whatever lies
        // behind it in memory: the copy's is zero.
        bytes = inWidth * inHeight * inPixSize;
        // A 5x3 picture at four bytes a pixel takes 60 bytes, so the copy has 124. It is a member
        // so that it outlives the conversion and its memory can be reused.
        mPadded.resize(bytes + kOddSizePaddingBytes);
        std::memcpy(mPadded.data(), picture.data, size_t(bytes));
        std::memset(mPadded.data() + bytes, 0, kOddSizePaddingBytes);
        pixels = mPadded.data();
    }
    AVFrame *source = av_frame_alloc();
    if (!source)
        return out;
    // With a buffer reference swscale can share the pixels; a frame without one would be copied
    // when referenced. The empty free callback leaves the memory to its owner when the frame goes.
    source->buf[0] = av_buffer_create(reinterpret_cast<uint8_t *>(pixels), bytes, [](void *, uint8_t *) {}, nullptr,
                                      AV_BUFFER_FLAG_READONLY);
    source->data[0] = reinterpret_cast<uint8_t *>(pixels);
    source->linesize[0] = inWidth * inPixSize;
    source->width = inWidth;
    source->height = inHeight;
    source->format = AV_PIX_FMT_BGRA;
    const int ret = source->buf[0] ? sws_scale_frame(mScaler, mPicture, source) : AVERROR(ENOMEM);
    av_frame_free(&source);
    if (ret < 0)
        return out;
    mPicture->pts = picture.timestamp;
    out.data = reinterpret_cast<char *>(mPicture);
    // Counts the chroma planes at full height, so it is more than the picture's bytes;
    // EncodeVideoFrame only needs it above zero.
    out.size = (mPicture->linesize[0] + mPicture->linesize[1] + mPicture->linesize[2]) * outHeight;
    out.timestamp = picture.timestamp;
    return out;
}

// Returns a context that is not yet open and belongs to the caller, who adds the stream's own
// settings before openEncoder.
AVCodecContext *CXMediaEncode::createEncoder(int codecId)
{
    const AVCodec *codec = avcodec_find_encoder(AVCodecID(codecId));
    if (!codec) {
        StreamConsole::say("avcodec_find_encoder  failed!");
        return nullptr;
    }
    AVCodecContext *context = avcodec_alloc_context3(codec);
    if (!context) {
        StreamConsole::say("avcodec_alloc_context3  failed!");
        return nullptr;
    }
    StreamConsole::say("avcodec_alloc_context3 success!");
    // Puts the codec's set-up data into extradata, where FLV needs it. It is filled when the
    // encoder opens, so the encoder must be open before CXRtmp::AddOutputStream copies its
    // parameters.
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The processors this process may run on: a machine's count would give
    // a process held to fewer (a container, a pinned process) threads that
    // only queue for them and cost their set-up and tear-down each start.
    context->thread_count = std::max(1, av_cpu_count());
    // Stamps are in microseconds: 40 ms is 40000. CXRtmp::SendFrame rescales from this base to the
    // stream's.
    context->time_base = {1, 1000000};
    return context;
}

// Takes the member's address so that a failure also sets vc or ac to null, which the encode calls
// test.
bool CXMediaEncode::openEncoder(AVCodecContext **context)
{
    const int ret = avcodec_open2(*context, (*context)->codec, nullptr);
    if (ret != 0) {
        StreamConsole::sayError(ret);
        avcodec_free_context(context);
        return false;
    }
    StreamConsole::say("avcodec_open2 success!");
    return true;
}

bool CXMediaEncode::OpenVideoEncoder()
{
    avcodec_free_context(&vc);
    vc = createEncoder(AV_CODEC_ID_H264);
    if (!vc)
        return false;
    vc->bit_rate = kVideoBitRate;
    vc->width = outWidth;
    vc->height = outHeight;
    vc->framerate = {frameRate, 1};
    vc->gop_size = kGopSize;
    // Without B pictures, packets leave in display order and nothing waits for a later picture.
    vc->max_b_frames = 0;
    vc->pix_fmt = AV_PIX_FMT_YUV420P;
    // A live picture must leave with its own call: no look-ahead, no frame
    // threads holding pictures back.
    av_opt_set(vc->priv_data, "preset", "veryfast", 0);
    av_opt_set(vc->priv_data, "tune", "zerolatency", 0);
    mLastVideoPts = -1;
    return openEncoder(&vc);
}

bool CXMediaEncode::OpenAudioEncoder()
{
    avcodec_free_context(&ac);
    ac = createEncoder(AV_CODEC_ID_AAC);
    if (!ac)
        return false;
    ac->bit_rate = kAudioBitRate;
    ac->sample_rate = sampleRate;
    // Must agree with outSampleFmt, the format in which OpenResampler lays out the samples.
    ac->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&ac->ch_layout, channels);
    mLastAudioPts = -1;
    return openEncoder(&ac);
}

// Reuses one packet per stream. The unref drops the previous payload, so a packet returned earlier
// must be sent before the next encode call.
AVPacket *CXMediaEncode::packet(AVPacket **slot)
{
    if (!*slot)
        *slot = av_packet_alloc();
    else
        av_packet_unref(*slot);
    return *slot;
}

// A negative last means no stamp yet, so the first passes unchanged. After 5000, a stamp of 5400
// becomes 6000, a following 5900 becomes 7000, and 9000 stays as it is.
qint64 CXMediaEncode::nextStamp(qint64 pts, qint64 *last)
{
    // Not only an equal stamp: one that goes back would make the container
    // refuse the packet, and one less than a millisecond on would share the
    // container's millisecond with the last.
    if (*last >= 0 && pts < *last + kStampStepMicros)
        pts = *last + kStampStepMicros;
    *last = pts;
    return pts;
}

TQFrameData CXMediaEncode::EncodeVideoFrame(TQFrameData frame)
{
    TQFrameData out;
    AVPacket *pkt = packet(&mVideoPacket);
    if (!vc || !pkt || !frame.data || frame.size <= 0)
        return out;
    auto *picture = reinterpret_cast<AVFrame *>(frame.data);
    // Stamps the shared frame itself, and the last stamp moves on even if the encoder then refuses
    // the picture.
    picture->pts = nextStamp(frame.timestamp, &mLastVideoPts);
    if (avcodec_send_frame(vc, picture) != 0)
        return out;
    if (avcodec_receive_packet(vc, pkt) != 0 || pkt->size <= 0)
        return out;
    out.data = reinterpret_cast<char *>(pkt);
    out.size = pkt->size;
    out.timestamp = picture->pts;
    return out;
}

TQFrameData CXMediaEncode::EncodeAudioFrame(TQFrameData frame)
{
    TQFrameData out;
    if (!ac || !frame.data || frame.size <= 0)
        return out;
    auto *samples = reinterpret_cast<AVFrame *>(frame.data);
    samples->pts = nextStamp(frame.timestamp, &mLastAudioPts);
    if (avcodec_send_frame(ac, samples) != 0)
        return out;
    AVPacket *pkt = packet(&mAudioPacket);
    // An empty result here need not be an error: the AAC encoder holds sound back, so the first
    // block usually gives no packet.
    if (!pkt || avcodec_receive_packet(ac, pkt) != 0)
        return out;
    out.data = reinterpret_cast<char *>(pkt);
    out.size = pkt->size;
    // This is the stamp of the block just sent, which can be later than the sound in the packet.
    // CXRtmp::SendFrame goes by the packet's own stamps.
    out.timestamp = samples->pts;
    return out;
}

// Can be called repeatedly and before any Open call: the free functions accept null, and each
// pointer ends up null.
void CXMediaEncode::ReleaseAll()
{
    mPadded.clear();
    sws_freeContext(mScaler);
    // sws_freeContext takes the pointer by value, so unlike the other calls it cannot clear the
    // member.
    mScaler = nullptr;
    swr_free(&mResampler);
    av_frame_free(&mPicture);
    avcodec_free_context(&vc);
    av_frame_free(&mSamples);
    avcodec_free_context(&ac);
    av_packet_free(&mVideoPacket);
    av_packet_free(&mAudioPacket);
    // A new stream counts from its own start; an old stamp left here would push its first stamps
    // forward.
    mLastAudioPts = -1;
    mLastVideoPts = -1;
}
