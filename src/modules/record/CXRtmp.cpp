#include "modules/record/CXRtmp.h"
#include "modules/record/StreamConsole.h"

#include "utils/log/CLog.h"

#include <algorithm>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/time.h>
}

CXRtmp::~CXRtmp()
{
    CXRtmp::CloseOutput();
}

int CXRtmp::interruptCallback(void *opaque)
{
    auto *self = static_cast<CXRtmp *>(opaque);
    if (!self->mClosing && self->stopRequested())
        return 1;
    const qint64 deadline = self->mDeadline;
    if (deadline <= 0 || av_gettime_relative() <= deadline)
        return 0;
    // FFmpeg asks again after a refusal: one wait counts once.
    if (!self->mDeadlinePassed.exchange(true))
        ++self->mTimedOutWaits;
    return 1;
}

void CXRtmp::armDeadline(qint64 micros)
{
    mDeadlinePassed = false;
    mDeadline = av_gettime_relative() + micros;
}

bool CXRtmp::OpenOutput(const char *url)
{
    mLastError = 0;
    mRepeatCount = 0;
    // A second open without a close would leak the first output.
    CloseOutput();
    const int ret = avformat_alloc_output_context2(&mOutput, nullptr, "flv", url);
    mUrl = url ? url : "";
    if (!mOutput) {
        StreamConsole::sayError(ret, "");
        return false;
    }
    mOutput->interrupt_callback.callback = &CXRtmp::interruptCallback;
    mOutput->interrupt_callback.opaque = this;
    // A live stream leaves packet by packet: no packet waits longer than
    // this for one of the other stream (without board pictures, sound would
    // otherwise wait ten seconds).
    mOutput->flush_packets = 1;
    mOutput->max_interleave_delta = kMaxInterleaveMicros;
    return true;
}

int CXRtmp::AddOutputStream(AVCodecContext *encoder)
{
    if (!encoder || !mOutput)
        return -1;
    AVStream *stream = avformat_new_stream(mOutput, nullptr);
    if (!stream) {
        std::printf("avformat_new_stream failed\n");
        std::fflush(stdout);
        return -1;
    }
    stream->codecpar->codec_tag = 0;
    avcodec_parameters_from_context(stream->codecpar, encoder);
    stream->time_base = encoder->time_base;
    av_dump_format(mOutput, 0, mUrl.c_str(), 1);
    if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        mVideoEncoder = encoder;
        mVideoStream = stream;
    } else if (encoder->codec_type == AVMEDIA_TYPE_AUDIO) {
        mAudioEncoder = encoder;
        mAudioStream = stream;
    }
    return stream->index;
}

bool CXRtmp::WriteHeader()
{
    if (!mOutput)
        return false;
    int ret = 0;
    if (!(mOutput->oformat->flags & AVFMT_NOFILE)) {
        armDeadline(kConnectTimeoutMicros);
        ret = avio_open2(&mOutput->pb, mUrl.c_str(), AVIO_FLAG_WRITE, &mOutput->interrupt_callback, nullptr);
        if (ret < 0) {
            disarmDeadline();
            StreamConsole::sayError(ret);
            return false;
        }
    }
    armDeadline(kConnectTimeoutMicros);
    ret = avformat_write_header(mOutput, nullptr);
    disarmDeadline();
    if (ret < 0) {
        // No trailer follows a header that was not written.
        avio_closep(&mOutput->pb);
        StreamConsole::sayError(ret);
        return false;
    }
    mHeaderWritten = true;
    return true;
}

void CXRtmp::keepIncreasing(AVPacket *packet, qint64 *last)
{
    // The stream counts milliseconds. Stamps a millisecond apart can come
    // closer on their way (the sound encoder counts in samples) and then
    // share one: two packets at one time. The later one moves on by one. A
    // packet that goes back is left as it is, for the output to refuse.
    if (packet->dts == AV_NOPTS_VALUE)
        return;
    if (packet->dts == *last) {
        ++packet->dts;
        if (packet->pts != AV_NOPTS_VALUE)
            ++packet->pts;
    }
    *last = std::max(*last, qint64(packet->dts));
}

bool CXRtmp::SendFrame(TQFrameData packet, int streamIndex)
{
    if (!packet.data || packet.size <= 0 || !mOutput || !mHeaderWritten)
        return false;
    AVCodecContext *encoder = nullptr;
    AVStream *stream = nullptr;
    if (mVideoStream && streamIndex == mVideoStream->index) {
        encoder = mVideoEncoder;
        stream = mVideoStream;
    } else if (mAudioStream && streamIndex == mAudioStream->index) {
        encoder = mAudioEncoder;
        stream = mAudioStream;
    } else {
        return false;
    }
    auto *pkt = reinterpret_cast<AVPacket *>(packet.data);
    pkt->stream_index = streamIndex;
    av_packet_rescale_ts(pkt, encoder->time_base, stream->time_base);
    keepIncreasing(pkt, stream == mVideoStream ? &mLastVideoDts : &mLastAudioDts);

    armDeadline(kWriteTimeoutMicros);
    int ret = av_interleaved_write_frame(mOutput, pkt);
    disarmDeadline();
    // A packet only queued for interleaving reports success even when the
    // connection has already failed for good: it has not.
    if (ret == 0 && mOutput->pb && mOutput->pb->error < 0)
        ret = mOutput->pb->error;
    if (ret == 0) {
        mLastError = 0;
        mRepeatCount = 0;
        return true;
    }
    const bool repeated = ret == mLastError;
    mRepeatCount = repeated ? mRepeatCount + 1 : 0;
    const qint64 now = av_gettime_relative();
    if (repeated && now - mLastLogTime <= kErrorLogGapMicros)
        return false;
    CLog::log(QStringLiteral("error %1,%2 repeated %3").arg(ret).arg(StreamConsole::errorText(ret)).arg(mRepeatCount),
              QStringLiteral("CXRtmp::SendFrame "));
    mLastError = ret;
    mLastLogTime = now;
    return false;
}

bool CXRtmp::ShouldReconnect()
{
    return mLastError != 0 && mRepeatCount > kReconnectRepeats;
}

void CXRtmp::CloseOutput()
{
    if (mOutput) {
        if (mHeaderWritten) {
            mClosing = true;
            armDeadline(kTrailerTimeoutMicros);
            av_write_trailer(mOutput);
            disarmDeadline();
            mClosing = false;
        }
        if (!(mOutput->oformat->flags & AVFMT_NOFILE))
            avio_closep(&mOutput->pb);
        avformat_free_context(mOutput);
        mOutput = nullptr;
    }
    mHeaderWritten = false;
    mVideoEncoder = nullptr;
    mAudioEncoder = nullptr;
    mVideoStream = nullptr;
    mAudioStream = nullptr;
    mLastVideoDts = kNoTime;
    mLastAudioDts = kNoTime;
    mUrl.clear();
}
