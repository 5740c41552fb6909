/*
 * Turns raw pictures and PCM into compressed packets with FFmpeg and puts those packets into one
 * output file. Pictures are scaled into a single reused frame and sent to the video encoder, whose
 * packets the caller fetches. Audio is resampled, queued until a whole encoder frame is there,
 * encoded, and its packets are kept in a list for the caller. Fetched packets come back through
 * writeFrame, so encoding and file writing meet only in the caller. Two counters, the next video
 * slot and the next audio sample, supply the time stamps. The header has to be written before
 * packets are fetched or audio is encoded, because the muxer may change the stream time bases that
 * the stamps are converted to.
 */
#include "modules/record/TQVideoWriter.h"
#include "modules/record/VideoRecordTopic.h"

#include "modules/live/videoprocess/TQFFmpegInit.h"
#include "utils/log/CLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// Only the local copy of the pointer is set to null, so the caller's own pointer dangles
// afterwards and must not be used again.
void freePacket(AVPacket *packet)
{
    av_packet_free(&packet);
}

} // namespace

TQVideoWriter::TQVideoWriter()
{
    TQFFmpegInit::instance()->registerAll();
}

TQVideoWriter::~TQVideoWriter()
{
    TQVideoWriter::close();
}

// Starting with close() lets one object write several files in turn: nothing of the previous file
// survives except the parameters given through the setters. The file itself is not opened here but
// in writeHead. On failure mFileName keeps its former value.
bool TQVideoWriter::init(const QString &fileName)
{
    close();
    const QByteArray name = fileName.toUtf8();
    // With a null format name FFmpeg picks the container from the file name's extension.
    const int ret = avformat_alloc_output_context2(&mFormatContext, nullptr, mFlv == 1 ? "flv" : nullptr,
                                                   name.constData());
    if (ret < 0 || !mFormatContext) {
        mFormatContext = nullptr;
        CLog::log(QStringLiteral("%1avformat_alloc_output_context2 failed!").arg(QLatin1String(VideoRecord::kTopic)),
                  QStringLiteral("TQVideoWriter::init "));
        return false;
    }
    mFileName = fileName;
    return true;
}

// Writes no trailer, so writeEnd has to come first for a properly ended file. Calling it again
// does no harm, since each pointer is null after the first call.
void TQVideoWriter::close()
{
    if (mFormatContext) {
        // An output context: its file is closed apart, then the context freed.
        if (mFormatContext->pb && !(mFormatContext->oformat->flags & AVFMT_NOFILE))
            avio_closep(&mFormatContext->pb);
        avformat_free_context(mFormatContext);
        mFormatContext = nullptr;
    }
    avcodec_free_context(&mVideoContext);
    avcodec_free_context(&mAudioContext);
    // The streams belonged to the format context and went with it; they are only forgotten here,
    // not freed.
    mVideoStream = nullptr;
    mAudioStream = nullptr;
    // This call takes the pointer by value, unlike the neighbouring ones that take its address, so
    // the member has to be cleared by hand.
    sws_freeContext(mScaler);
    mScaler = nullptr;
    av_frame_free(&mPictureFrame);
    av_frame_free(&mSampleFrame);
    swr_free(&mResampler);
    if (mSampleQueue) {
        av_audio_fifo_free(mSampleQueue);
        mSampleQueue = nullptr;
    }
    // Packets nobody fetched still belong to the writer. Those already handed out are the caller's
    // and are not touched.
    for (AVPacket *packet : mAudioPackets)
        freePacket(packet);
    mAudioPackets.clear();
    mNextVideoPts = 0;
    mNextAudioPts = 0;
    mHasPicture = false;
    mHeaderWritten = false;
    // The failure mark goes too, so writeFailed() has to be asked before closing.
    mWriteFailed = false;
}

// Opens the encoder first and creates the stream after it, because the stream's parameters are
// copied from the opened encoder. It must run before writeHead, which writes those parameters into
// the file. After a failure, what was already created stays until close().
bool TQVideoWriter::addVideoStream()
{
    if (!mFormatContext)
        return false;
    // libx264 by name: another H.264 encoder of the library (a hardware one)
    // would not take the preset.
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec) {
        CLog::printf("%s:TQVideoWriter::addVideoStream() avcodec_find_encoder AV_CODEC_ID_H264 failed!", VideoRecord::kTopic);
        return false;
    }
    avcodec_free_context(&mVideoContext);
    mVideoContext = avcodec_alloc_context3(codec);
    if (!mVideoContext) {
        CLog::printf("%s:TQVideoWriter::addVideoStream() avcodec_alloc_context3 failed!", VideoRecord::kTopic);
        return false;
    }
    mVideoContext->bit_rate = mVideoBitRate;
    mVideoContext->width = mOutWidth;
    mVideoContext->height = mOutHeight;
    // One tick is one picture: at 25 frames a second, time stamp 50 means two seconds.
    mVideoContext->time_base = AVRational{1, mFrameRate};
    mVideoContext->framerate = AVRational{mFrameRate, 1};
    // A key frame comes at least every 50 pictures, which is two seconds at 25 frames a second.
    mVideoContext->gop_size = 50;
    // Without B-frames the packets leave the encoder in picture order.
    mVideoContext->max_b_frames = 0;
    mVideoContext->pix_fmt = AV_PIX_FMT_YUV420P;
    // The result is not checked: an encoder that lacks this option goes on with its own default.
    av_opt_set(mVideoContext->priv_data, "preset", "superfast", 0);
    // Puts the H.264 parameter sets into the encoder's extradata instead of before each key frame;
    // MP4 and FLV store them once in their headers. It has to be set before the encoder is opened.
    mVideoContext->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    const int ret = avcodec_open2(mVideoContext, codec, nullptr);
    if (ret < 0) {
        CLog::printf("%s:TQVideoWriter::addVideoStream() avcodec_open2 failed ret=%d", VideoRecord::kTopic, ret);
        avcodec_free_context(&mVideoContext);
        return false;
    }
    CLog::printf("%s:TQVideoWriter::addVideoStream() avcodec_open2 success!", VideoRecord::kTopic);

    mVideoStream = avformat_new_stream(mFormatContext, nullptr);
    if (!mVideoStream) {
        CLog::printf("%s:TQVideoWriter::addVideoStream() avformat_new_stream failed!", VideoRecord::kTopic);
        avcodec_free_context(&mVideoContext);
        return false;
    }
    // Only a wish: avformat_write_header may choose another time base, which is why
    // receiveVideoPacket converts to the stream's current value.
    mVideoStream->time_base = mVideoContext->time_base;
    avcodec_parameters_from_context(mVideoStream->codecpar, mVideoContext);
    // Zero lets the muxer choose the tag that fits its container.
    mVideoStream->codecpar->codec_tag = 0;
    av_dump_format(mFormatContext, 0, mFileName.toUtf8().constData(), 1);

    mScaler = sws_getCachedContext(mScaler, mInWidth, mInHeight, AVPixelFormat(mInPixelFormat), mOutWidth,
                                   mOutHeight, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!mScaler) {
        CLog::printf("%s:TQVideoWriter::addVideoStream() sws_getCachedContext failed!", VideoRecord::kTopic);
        return false;
    }
    // close() frees this frame, so after init it is built anew with the current output size.
    if (!mPictureFrame) {
        mPictureFrame = av_frame_alloc();
        if (!mPictureFrame)
            return false;
        mPictureFrame->format = AV_PIX_FMT_YUV420P;
        mPictureFrame->width = mOutWidth;
        mPictureFrame->height = mOutHeight;
        mPictureFrame->pts = 0;
        if (av_frame_get_buffer(mPictureFrame, 32) < 0) {
            CLog::printf("%s:TQVideoWriter::addVideoStream() av_frame_get_buffer failed!", VideoRecord::kTopic);
            av_frame_free(&mPictureFrame);
            return false;
        }
    }
    return true;
}

// Follows the same order as the video side, then adds what audio needs besides: a resampler, a
// sample queue and a frame of exactly the encoder's size. The input format has to be known by now,
// though changeAudioInput can still replace it.
bool TQVideoWriter::addAudioStream()
{
    if (!mFormatContext)
        return false;
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        CLog::printf("%s:TQVideoWriter::addAudioStream() vcodec_find_encoder  AV_CODEC_ID_AAC failed!", VideoRecord::kTopic);
        return false;
    }
    if (mInChannels <= 0 || mInSampleRate <= 0) {
        CLog::printf("%s:TQVideoWriter::addAudioStream() no input format channels=%d rate=%d", VideoRecord::kTopic, mInChannels,
                     mInSampleRate);
        return false;
    }
    avcodec_free_context(&mAudioContext);
    mAudioContext = avcodec_alloc_context3(codec);
    if (!mAudioContext) {
        CLog::printf("%s:TQVideoWriter::addAudioStream() avcodec_alloc_context3 failed!", VideoRecord::kTopic);
        return false;
    }
    mAudioContext->bit_rate = mAudioBitRate;
    mAudioContext->sample_rate = mOutSampleRate;
    mAudioContext->sample_fmt = AVSampleFormat(mOutSampleFormat);
    av_channel_layout_default(&mAudioContext->ch_layout, mOutChannels);
    // Time is counted in samples: at 48000 Hz a frame of 1024 samples lasts about 21.3 ms.
    mAudioContext->time_base = AVRational{1, mOutSampleRate};
    mAudioContext->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(mAudioContext, codec, nullptr) < 0) {
        avcodec_free_context(&mAudioContext);
        CLog::printf("%s:TQVideoWriter::addAudioStream() avcodec_open2 failed!", VideoRecord::kTopic);
        return false;
    }
    CLog::printf("%s:TQVideoWriter::addAudioStream() avcodec_open2 AV_CODEC_ID_AAC success", VideoRecord::kTopic);

    mAudioStream = avformat_new_stream(mFormatContext, nullptr);
    if (!mAudioStream) {
        avcodec_free_context(&mAudioContext);
        CLog::printf("%s:TQVideoWriter::addAudioStream() avformat_new_stream failed!", VideoRecord::kTopic);
        return false;
    }
    mAudioStream->time_base = mAudioContext->time_base;
    avcodec_parameters_from_context(mAudioStream->codecpar, mAudioContext);
    mAudioStream->codecpar->codec_tag = 0;
    av_dump_format(mFormatContext, 0, mFileName.toUtf8().constData(), 1);

    if (!openResampler())
        return false;
    // The encoder dictates how many samples a frame holds; if it reports 0, the preset value
    // stays. samplesPerFrame() is therefore final only after this step.
    if (mAudioContext->frame_size > 0)
        mSamplesPerFrame = mAudioContext->frame_size;
    // Room for two frames is just the starting size, as the queue grows when more is written to
    // it.
    mSampleQueue = av_audio_fifo_alloc(mAudioContext->sample_fmt, mOutChannels, mSamplesPerFrame * 2);
    if (!mSampleFrame) {
        mSampleFrame = av_frame_alloc();
        int ret = mSampleFrame ? 0 : -1;
        if (mSampleFrame) {
            mSampleFrame->format = mAudioContext->sample_fmt;
            av_channel_layout_copy(&mSampleFrame->ch_layout, &mAudioContext->ch_layout);
            mSampleFrame->sample_rate = mAudioContext->sample_rate;
            // Format, layout and sample count must be set before the buffer is requested, since
            // its size is computed from them.
            mSampleFrame->nb_samples = mSamplesPerFrame;
            ret = av_frame_get_buffer(mSampleFrame, 0);
        }
        if (ret < 0 || !mSampleQueue) {
            CLog::printf("%s:TQVideoWriter::addAudioStream() av_frame_get_buffer failed! ", VideoRecord::kTopic);
            av_frame_free(&mSampleFrame);
            return false;
        }
        CLog::printf("%s:TQVideoWriter::addAudioStream() audio AVFrame create success! ", VideoRecord::kTopic);
    }
    return true;
}

// Reads the target format from the audio encoder, so that must be open already. By default it
// turns mono 16-bit samples into stereo planar float at the same 48000 Hz. Freeing the old
// resampler also drops samples still held inside it.
bool TQVideoWriter::openResampler()
{
    AVChannelLayout inLayout;
    av_channel_layout_default(&inLayout, mInChannels);
    swr_free(&mResampler);
    const int ret = swr_alloc_set_opts2(&mResampler, &mAudioContext->ch_layout, mAudioContext->sample_fmt,
                                        mAudioContext->sample_rate, &inLayout, AVSampleFormat(mInSampleFormat),
                                        mInSampleRate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (ret < 0 || swr_init(mResampler) < 0) {
        CLog::printf("%s:TQVideoWriter::addAudioStream() swr_init failed !", VideoRecord::kTopic);
        swr_free(&mResampler);
        return false;
    }
    return true;
}

// The new format is stored before the resampler is rebuilt. If that fails, mResampler is null and
// encodeAudioSamples answers -1 until a later change succeeds. The encoder and the file are not
// affected, because only the input side differs.
bool TQVideoWriter::changeAudioInput(int channels, int sampleRate)
{
    if (!mAudioContext || channels <= 0 || sampleRate <= 0)
        return false;
    if (channels == mInChannels && sampleRate == mInSampleRate && mResampler)
        return true;
    mInChannels = channels;
    mInSampleRate = sampleRate;
    return openResampler();
}

int TQVideoWriter::encodeVideo(const uint8_t *pixels)
{
    // Frames are counted in the encoder's 1/frame-rate, whatever their
    // capture times were.
    return encodeVideoAt(pixels, mNextVideoPts);
}

int TQVideoWriter::encodeVideoAt(const uint8_t *pixels, int64_t pts)
{
    if (!mFormatContext || !mScaler || !mPictureFrame || !mVideoContext || !pixels)
        return -1;
    // The encoder may still hold a reference to the picture sent before. This gives the frame a
    // buffer of its own in that case; otherwise scaling would overwrite a picture not yet encoded.
    if (av_frame_make_writable(mPictureFrame) < 0)
        return -1;
    const uint8_t *source[1] = {pixels};
    // Rows must follow each other without padding: at a width of 848 each takes 3392 bytes.
    const int stride[1] = {mInWidth * 4};
    if (sws_scale(mScaler, source, stride, 0, mInHeight, mPictureFrame->data, mPictureFrame->linesize) <= 0)
        return -1;
    // Set only after a successful conversion, so repeatVideoAt cannot send a frame that was never
    // filled.
    mHasPicture = true;
    return sendPicture(pts);
}

// Sends the last converted picture again without scaling it anew. Before the first picture it
// returns -1 and uses up no slot.
int TQVideoWriter::repeatVideoAt(int64_t pts)
{
    if (!mHasPicture || !mVideoContext)
        return -1;
    // Keeps the picture: a frame the encoder still holds is copied first.
    if (av_frame_make_writable(mPictureFrame) < 0)
        return -1;
    return sendPicture(pts);
}

// With 10 as the next free slot, a request for 7 is moved to 10 and the next becomes 11. A request
// for 15 is kept, the next becomes 16, and slots 10 to 14 stay empty.
int TQVideoWriter::sendPicture(int64_t pts)
{
    // The encoder refuses a time stamp that does not grow.
    if (pts < mNextVideoPts)
        pts = mNextVideoPts;
    mPictureFrame->pts = pts;
    // Moves on even when the send below fails, so that slot is left out rather than used again.
    mNextVideoPts = pts + 1;
    // The encoder can refuse a picture while finished packets wait inside it, so the caller should
    // fetch packets until null after each picture. Audio does this by itself in sendAudioFrame.
    const int ret = avcodec_send_frame(mVideoContext, mPictureFrame);
    if (ret < 0)
        CLog::printf("%s:TQVideoWriter::addVideoStream() encodeVideo error in avcodec_send_frame", VideoRecord::kTopic);
    return ret;
}

int TQVideoWriter::flushVideo()
{
    if (!mVideoContext)
        return -1;
    // A null frame marks the end of input. After it the encoder takes no more pictures and only
    // gives out what it still holds.
    return avcodec_send_frame(mVideoContext, nullptr);
}

// Null stands for "needs more input", "finished" and "failed" alike; the caller cannot tell them
// apart here.
AVPacket *TQVideoWriter::receiveVideoPacket()
{
    if (!mVideoContext || !mVideoStream)
        return nullptr;
    AVPacket *packet = av_packet_alloc();
    if (!packet)
        return nullptr;
    if (avcodec_receive_packet(mVideoContext, packet) < 0 || packet->size <= 0) {
        freePacket(packet);
        return nullptr;
    }
    // Each picture lasts one slot, the last one of the file too.
    if (packet->duration <= 0)
        packet->duration = 1;
    // For example, if the muxer chose 1/12800 for 25 frames a second, slot 3 becomes 1536.
    av_packet_rescale_ts(packet, mVideoContext->time_base, mVideoStream->time_base);
    packet->stream_index = mVideoStream->index;
    return packet;
}

int TQVideoWriter::encodeAudio(const uint8_t *samples, int pts)
{
    Q_UNUSED(pts)
    return encodeAudioSamples(samples, mSamplesPerFrame);
}

// Converts the input to the encoder's format, appends it to the queue and encodes as many whole
// frames as that makes. A success may therefore yield no packet, or several; the caller fetches
// them with receiveAudioPacket until it returns null.
int TQVideoWriter::encodeAudioSamples(const uint8_t *samples, int sampleCount)
{
    if (!mFormatContext || !mResampler || !mSampleFrame || !mAudioContext || !mSampleQueue || !samples
        || sampleCount <= 0)
        return -1;
    // An upper bound that also counts samples the resampler still holds from earlier calls, so the
    // output can differ from a plain ratio of the two rates.
    const int capacity = swr_get_out_samples(mResampler, sampleCount);
    if (capacity <= 0)
        return -1;
    uint8_t **converted = nullptr;
    int ret = av_samples_alloc_array_and_samples(&converted, nullptr, mOutChannels, capacity,
                                                 mAudioContext->sample_fmt, 0);
    if (ret < 0)
        return ret;
    // One pointer is enough because the input is interleaved: all channels lie in the same plane.
    const uint8_t *input[1] = {samples};
    ret = swr_convert(mResampler, converted, capacity, input, sampleCount);
    // The queue taking fewer samples than offered is reported as lack of memory. A conversion that
    // gives 0 samples is no error and skips the write.
    if (ret > 0 && av_audio_fifo_write(mSampleQueue, reinterpret_cast<void **>(converted), ret) < ret)
        ret = AVERROR(ENOMEM);
    // The planes share one block that starts at converted[0]. It has to go before the pointer
    // array, or its address would be lost.
    av_freep(&converted[0]);
    av_freep(&converted);
    if (ret < 0)
        return ret;
    return sendQueuedAudio(false);
}

// The queued remainder goes in first, because the encoder takes nothing after the end mark. The
// end mark is sent even if the remainder failed, and the earlier error is the one returned.
int TQVideoWriter::flushAudio()
{
    if (!mAudioContext)
        return -1;
    const int ret = sendQueuedAudio(true);
    const int flushed = sendAudioFrame(nullptr);
    return ret < 0 ? ret : flushed;
}

// With 2500 samples queued and 1024 to a frame, two frames go out and 452 samples stay for the
// next call. When `all` is set, those 452 follow as a short frame, which is allowed only as the
// last one.
int TQVideoWriter::sendQueuedAudio(bool all)
{
    int ret = 0;
    while (ret >= 0 && av_audio_fifo_size(mSampleQueue) >= mSamplesPerFrame) {
        // The encoder may still refer to the frame from the previous round, and its samples must
        // not be overwritten.
        if (av_frame_make_writable(mSampleFrame) < 0)
            return -1;
        av_audio_fifo_read(mSampleQueue, reinterpret_cast<void **>(mSampleFrame->data), mSamplesPerFrame);
        mSampleFrame->nb_samples = mSamplesPerFrame;
        ret = sendAudioFrame(mSampleFrame);
    }
    const int rest = av_audio_fifo_size(mSampleQueue);
    if (ret >= 0 && all && rest > 0) {
        // The encoder takes a short last frame.
        AVFrame *last = av_frame_alloc();
        if (!last)
            return -1;
        // A frame of its own, sized to the remainder, leaves mSampleFrame at full size.
        last->format = mAudioContext->sample_fmt;
        av_channel_layout_copy(&last->ch_layout, &mAudioContext->ch_layout);
        last->sample_rate = mAudioContext->sample_rate;
        last->nb_samples = rest;
        ret = av_frame_get_buffer(last, 0);
        if (ret >= 0) {
            av_audio_fifo_read(mSampleQueue, reinterpret_cast<void **>(last->data), rest);
            ret = sendAudioFrame(last);
        }
        av_frame_free(&last);
    }
    return ret;
}

// Null ends the input and gets no time stamp. Packets are collected in mAudioPackets at once,
// already converted to the stream's time base, so the header must have been written by then.
int TQVideoWriter::sendAudioFrame(AVFrame *frame)
{
    if (frame) {
        // Audio time is simply the number of samples sent so far: full frames of 1024 get 0, 1024,
        // 2048. A pause in the capture is not seen here unless the caller fills it with silence.
        frame->pts = mNextAudioPts;
        mNextAudioPts += frame->nb_samples;
    }
    const int ret = avcodec_send_frame(mAudioContext, frame);
    if (ret < 0) {
        CLog::printf("%s:TQVideoWriter::encodeAudio() encodeAudio error in avcodec_send_frame ret=%d AVERROR(EAGAIN)=%d "
                     "AVERROR_EOF=%d AVERROR(EINVAL)=%d AVERROR(ENOMEM)=%d",
                     VideoRecord::kTopic, ret, int(ret == AVERROR(EAGAIN)), int(ret == AVERROR_EOF), int(ret == AVERROR(EINVAL)),
                     int(ret == AVERROR(ENOMEM)));
        return ret;
    }
    // Every packet the frame gave is taken now, so the next send never finds
    // the encoder full.
    for (;;) {
        AVPacket *packet = av_packet_alloc();
        if (!packet)
            return AVERROR(ENOMEM);
        if (avcodec_receive_packet(mAudioContext, packet) < 0 || packet->size <= 0) {
            freePacket(packet);
            break;
        }
        av_packet_rescale_ts(packet, mAudioContext->time_base, mAudioStream->time_base);
        packet->stream_index = mAudioStream->index;
        mAudioPackets.push_back(packet);
    }
    return 0;
}

// Hands over the oldest waiting packet, which the caller then has to free.
AVPacket *TQVideoWriter::receiveAudioPacket()
{
    if (mAudioPackets.empty())
        return nullptr;
    AVPacket *packet = mAudioPackets.front();
    mAudioPackets.pop_front();
    return packet;
}

// Opens the file and writes the container header, so both streams must have been added before.
// Only its success lets writeFrame and writeEnd do anything.
bool TQVideoWriter::writeHead()
{
    if (!mFormatContext)
        return false;
    const QByteArray name = mFileName.toUtf8();
    int ret = 0;
    if (!(mFormatContext->oformat->flags & AVFMT_NOFILE)) {
        ret = avio_open(&mFormatContext->pb, name.constData(), AVIO_FLAG_WRITE);
        if (ret < 0) {
            CLog::printf("%s:TQVideoWriter::writeHead() avio_open failed! ret=%d", VideoRecord::kTopic, ret);
            return false;
        }
    }
    AVDictionary *options = nullptr;
    if (mFlv != 1 && QByteArray(mFormatContext->oformat->name).contains("mp4")) {
        // The index at the front is written without samples and each fragment describes its own,
        // so playback does not depend on the trailer.
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        // The value is in microseconds, so one second. With key frames two seconds apart, this
        // limit makes the cuts in between.
        av_dict_set(&options, "frag_duration", "1000000", 0);
    }
    // Each written fragment goes to the file at once, not when a buffer fills.
    mFormatContext->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    ret = avformat_write_header(mFormatContext, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    if (ret < 0) {
        CLog::printf("%s:TQVideoWriter::writeHead() avformat_write_header failed! ret=%d", VideoRecord::kTopic, ret);
        if (mFormatContext->pb)
            avio_closep(&mFormatContext->pb);
        return false;
    }
    mHeaderWritten = true;
    CLog::printf("%s:TQVideoWriter::writeHead() write head success", VideoRecord::kTopic);
    return true;
}

bool TQVideoWriter::writeFrame(AVPacket *packet)
{
    if (!mFormatContext || !mHeaderWritten || !packet || packet->size <= 0)
        return false;
    // The muxer may hold packets back to order both streams by time. It takes over the packet's
    // data reference, but the packet structure remains the caller's to free.
    if (av_interleaved_write_frame(mFormatContext, packet) == 0)
        return true;
    // The mark stays until close(): one lost packet makes writeEnd report failure even if later
    // writes succeed.
    mWriteFailed = true;
    return false;
}

// All packets must have been passed to writeFrame before this. A second call returns false,
// because the first one closed the file and cleared the header mark.
bool TQVideoWriter::writeEnd()
{
    if (!mFormatContext || !mFormatContext->pb || !mHeaderWritten)
        return false;
    bool ok = true;
    // Also writes out packets the muxer still holds back, so it has to precede closing the file.
    // If it fails, the file is closed all the same.
    if (av_write_trailer(mFormatContext) < 0) {
        CLog::printf("%s:TQVideoWriter::writeEnd() av_write_trailer failed!", VideoRecord::kTopic);
        ok = false;
    }
    // Closing flushes what is buffered: a full disk may show only here.
    if (avio_closep(&mFormatContext->pb) < 0) {
        CLog::printf("%s:TQVideoWriter::writeEnd() avio_close failed!", VideoRecord::kTopic);
        ok = false;
    }
    mHeaderWritten = false;
    ok = ok && !mWriteFailed;
    if (ok)
        CLog::printf("%s:TQVideoWriter::writeEnd() WriteEnd success!", VideoRecord::kTopic);
    return ok;
}

bool TQVideoWriter::compareTs()
{
    if (!mFormatContext || !mVideoStream || !mAudioStream || !mVideoContext || !mAudioContext)
        return false;
    // Compares the times that the next picture and the next audio frame would get, each in its own
    // time base. Video at 50 of 1/25 is 2 s and audio at 96256 of 1/48000 is about 2.005 s, so the
    // answer is true. Equal times also count as true.
    return av_compare_ts(mNextVideoPts, mVideoContext->time_base, mNextAudioPts, mAudioContext->time_base) <= 0;
}

// Expects a time stamp in the stream's time base, as fetched packets carry it, not an encoder
// slot. With 1/48000, 1024 gives 21, the fraction being cut off. An unknown stream or an unset
// time base gives 0.
int TQVideoWriter::ptsToMs(int pts, int streamIndex)
{
    if (!mFormatContext || streamIndex < 0 || streamIndex >= int(mFormatContext->nb_streams))
        return 0;
    const AVRational base = mFormatContext->streams[streamIndex]->time_base;
    const double seconds = base.num == 0 || base.den == 0 ? 0.0 : av_q2d(base);
    return int(pts * seconds * 1000);
}
