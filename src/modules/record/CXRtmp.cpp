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
    mLastRefusal = 0;
    mLastLateLogTime = 0;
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

AVStream *CXRtmp::streamOf(int streamIndex, AVCodecContext **encoder) const
{
    if (mVideoStream && streamIndex == mVideoStream->index) {
        *encoder = mVideoEncoder;
        return mVideoStream;
    }
    if (mAudioStream && streamIndex == mAudioStream->index) {
        *encoder = mAudioEncoder;
        return mAudioStream;
    }
    return nullptr;
}

bool CXRtmp::placeInStream(AVPacket *packet, qint64 *last)
{
    // The stream counts milliseconds. Stamps a millisecond apart can come
    // closer on their way (the sound encoder counts in samples) and then
    // share one: two packets at one time. The later one moves on by one. A
    // packet that goes back, or comes before the stream's start, is late:
    // the muxer would refuse it.
    if (packet->dts == AV_NOPTS_VALUE)
        return true;
    if (packet->dts == *last) {
        ++packet->dts;
        if (packet->pts != AV_NOPTS_VALUE)
            ++packet->pts;
    }
    if ((*last != kNoTime && packet->dts < *last) || (mStreamStart != kNoTime && packet->dts < mStreamStart))
        return false;
    *last = packet->dts;
    return true;
}

bool CXRtmp::anyPacketWritten() const
{
    for (unsigned i = 0; i < mOutput->nb_streams; ++i) {
        if (mOutput->streams[i]->nb_frames > 0)
            return true;
    }
    return false;
}

bool CXRtmp::IsTooLate(qint64 micros, int streamIndex) const
{
    AVCodecContext *encoder = nullptr;
    const AVStream *stream = streamOf(streamIndex, &encoder);
    if (!stream)
        return false;
    const qint64 at = av_rescale_q(micros, encoder->time_base, stream->time_base);
    // The stream's own last time taken again is moved on, not late.
    const qint64 last = stream == mVideoStream ? mLastVideoDts : mLastAudioDts;
    return (mStreamStart != kNoTime && at < mStreamStart) || (last != kNoTime && at < last);
}

bool CXRtmp::logDue(bool repeated, qint64 *lastLogTime)
{
    const qint64 now = av_gettime_relative();
    if (repeated && now - *lastLogTime <= kErrorLogGapMicros)
        return false;
    *lastLogTime = now;
    return true;
}

void CXRtmp::noteLatePacket(const AVPacket *packet, qint64 last)
{
    ++mLatePackets;
    // A busy machine brings them in runs: the first is logged, then one a
    // minute.
    if (!logDue(mLastLateLogTime != 0, &mLastLateLogTime))
        return;
    const bool video = mVideoStream && packet->stream_index == mVideoStream->index;
    CLog::log(QStringLiteral("late %1 packet at %2 ms dropped: its stream is at %3 ms, the stream starts at %4 ms, %5 late "
                             "so far")
                  .arg(video ? QStringLiteral("video") : QStringLiteral("audio"))
                  .arg(packet->dts)
                  .arg(last == kNoTime ? QStringLiteral("-") : QString::number(last))
                  .arg(mStreamStart == kNoTime ? QStringLiteral("-") : QString::number(mStreamStart))
                  .arg(mLatePackets.load()),
              QStringLiteral("CXRtmp::SendFrame "));
}

bool CXRtmp::SendFrame(TQFrameData packet, int streamIndex)
{
    if (!packet.data || packet.size <= 0 || !mOutput || !mHeaderWritten)
        return false;
    AVCodecContext *encoder = nullptr;
    AVStream *stream = streamOf(streamIndex, &encoder);
    if (!stream)
        return false;
    auto *pkt = reinterpret_cast<AVPacket *>(packet.data);
    pkt->stream_index = streamIndex;
    av_packet_rescale_ts(pkt, encoder->time_base, stream->time_base);
    qint64 *last = stream == mVideoStream ? &mLastVideoDts : &mLastAudioDts;
    const qint64 lastBefore = *last;
    if (!placeInStream(pkt, last)) {
        noteLatePacket(pkt, lastBefore);
        return false;
    }
    if (pkt->dts != AV_NOPTS_VALUE)
        mEarliestHanded = mEarliestHanded == kNoTime ? pkt->dts : std::min<qint64>(mEarliestHanded, pkt->dts);

    armDeadline(kWriteTimeoutMicros);
    const int ret = av_interleaved_write_frame(mOutput, pkt);
    disarmDeadline();
    // The muxer writes the earliest packet it holds first: the stream
    // starts with the earliest handed to it by then.
    if (mStreamStart == kNoTime && anyPacketWritten())
        mStreamStart = mEarliestHanded;
    // Only the connection's own error says that the connection failed, and
    // it stays once set: a packet only queued for interleaving reports
    // success even when the connection has already failed for good.
    const int connectionError = mOutput->pb && mOutput->pb->error < 0 ? mOutput->pb->error : 0;
    if (connectionError == 0 && ret == 0) {
        mLastError = 0;
        mRepeatCount = 0;
        return true;
    }
    if (connectionError == 0) {
        // The muxer refused the packet itself, over a sound connection: a
        // new connection would not take it either.
        ++mRefusedPackets;
        const bool repeated = ret == mLastRefusal;
        mLastRefusal = ret;
        if (logDue(repeated, &mLastRefusalLogTime))
            CLog::log(QStringLiteral("packet refused %1,%2").arg(ret).arg(StreamConsole::errorText(ret)),
                      QStringLiteral("CXRtmp::SendFrame "));
        return false;
    }
    const bool repeated = connectionError == mLastError;
    mRepeatCount = repeated ? mRepeatCount + 1 : 0;
    mLastError = connectionError;
    if (logDue(repeated, &mLastLogTime))
        CLog::log(QStringLiteral("error %1,%2 repeated %3")
                      .arg(connectionError)
                      .arg(StreamConsole::errorText(connectionError))
                      .arg(mRepeatCount),
                  QStringLiteral("CXRtmp::SendFrame "));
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
    mEarliestHanded = kNoTime;
    mStreamStart = kNoTime;
    mUrl.clear();
}
