#include "modules/record/RtmpPublisher.h"
#include "modules/record/StreamConsole.h"

#include "modules/live/videoprocess/TQCaptureVideoMainThread.h"
#include "modules/record/RtmpPublisherInterface.h"
#include "modules/record/XAudioRecord.h"
#include "modules/record/XMediaEncode.h"
#include "modules/record/XRtmp.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <QtGlobal>

#include <vector>


extern "C" {
#include <libavutil/time.h>
}

RtmpPublisher &RtmpPublisher::instance()
{
    static RtmpPublisher publisher;
    return publisher;
}

RtmpPublisher::RtmpPublisher()
    : m_pEncoder(XMediaEncode::Instance(0)), m_pOutput(XRtmp::Instance(0))
{
    m_pOutput->setStopCheck([this] { return exitRequested(); });
}

RtmpPublisher::~RtmpPublisher()
{
    // The loop uses the members: it ends before they go.
    TQDataThread::StopThread();
}

XAudioRecord *RtmpPublisher::microphone() const
{
    return m_pMicrophone ? m_pMicrophone : XAudioRecord::Instance(0);
}

std::string RtmpPublisher::errorText() const
{
    std::lock_guard<std::mutex> lock(mErrorMutex);
    return mErrorText;
}

void RtmpPublisher::setErrorText(const char *message)
{
    std::lock_guard<std::mutex> lock(mErrorMutex);
    mErrorText = message;
}

bool RtmpPublisher::failStart(const char *message)
{
    StreamConsole::say(message);
    setErrorText(message);
    // Nothing of a failed start stays running.
    closeAll();
    return false;
}

bool RtmpPublisher::StartThread()
{
    // A start while publishing begins anew.
    StopThread();
    setErrorText("");
    mSentVideo = 0;
    mSentAudio = 0;
    mConnected = false;

    XAudioRecord *mic = microphone();
    // Without a microphone (none, unplugged, held by another program) the
    // board still goes out, with silence for sound: a stream without its
    // sound track would not start at all.
    mSilentSound = !mic->OpenDevice();
    if (mSilentSound) {
        StreamConsole::say("3录音设备打开失败");
        CLog::error(QStringLiteral("no microphone: the stream carries silence"), QStringLiteral("RtmpPublisher::StartThread "));
    } else {
        StreamConsole::say("3录音设备打开成功");
        mic->StartThread();
    }
    if (m_pCaptureSource)
        m_pCaptureSource->startCapture();

    if (m_pCaptureSource) {
        m_pEncoder->inWidth = m_pEncoder->outWidth = m_pCaptureSource->captureWidth();
        m_pEncoder->inHeight = m_pEncoder->outHeight = m_pCaptureSource->captureHeight();
    }
    if (!m_pEncoder->OpenScaler())
        return failStart("4视频像素格式转换打开失败!");
    StreamConsole::say("4视频像素格式转换打开成功!");

    m_pEncoder->channels = mic->channels;
    m_pEncoder->nbSample = mic->nbSamples;
    m_pEncoder->sampleRate = mic->sampleRate;
    if (!m_pEncoder->OpenResampler())
        return failStart("5音频重采样上下文初始化失败!");
    StreamConsole::say("5音频重采样上下文初始化成功!");

    if (!m_pEncoder->OpenAudioEncoder())
        return failStart("6初始化音频编码器失败!");
    if (!m_pEncoder->OpenVideoEncoder())
        return failStart("7初始化视频频编码器失败!");
    StreamConsole::say("7音视频编码器初始化成功!");

    if (!m_pOutput->OpenOutput(mUrl.c_str()))
        return failStart("8创建输出封装器上下文失败!");
    StreamConsole::say("8创建输出封装器上下文成功!");

    mVideoStreamIndex = m_pOutput->AddOutputStream(m_pEncoder->vc);
    mAudioStreamIndex = m_pOutput->AddOutputStream(m_pEncoder->ac);
    if (mVideoStreamIndex < 0 || mAudioStreamIndex < 0)
        return failStart("9添加音视频流失败!");
    StreamConsole::say("9添加音视频流成功!");

    // The connection (the header) is made on the publisher's thread.
    return TQDataThread::StartThread();
}

void RtmpPublisher::StopThread()
{
    // Ends a network wait at once (the output's stop check), then the loop.
    TQDataThread::StopThread();
    closeAll();
}

void RtmpPublisher::closeAll()
{
    microphone()->StopThread();
    if (m_pCaptureSource) {
        m_pCaptureSource->stopCapture();
        // A later start must not send these first.
        m_pCaptureSource->releaseFrames();
    }
    m_pEncoder->ReleaseAll();
    m_pOutput->CloseOutput();
    mConnected = false;
}

void RtmpPublisher::requestReconnect()
{
    CLog::log(QStringLiteral("rtmp need reconnect interface:0x%1").arg(quintptr(m_pInterface), 0, 16),
              QStringLiteral("RtmpPublisher::run "));
    if (m_pInterface)
        m_pInterface->handleRtmpDisconnect();
}

qint64 RtmpPublisher::boardStampToMedia(qint64 stamp)
{
    // Its age, however large: a loop that fell behind (a loaded machine)
    // takes pictures seconds old, and putting them nearer than that would
    // move the picture away from its sound. A clock step forward makes a
    // picture look older (captured before the start: dropped); one back
    // makes it look new (placed now).
    const qint64 age = qMax<qint64>(0, currentTimeMicros() - stamp);
    return av_gettime_relative() - age;
}

TQFrameData RtmpPublisher::nextSoundBlock(XAudioRecord *mic, qint64 *silenceEnd)
{
    if (!mSilentSound)
        return mic->PopFrame();
    const qint64 blockMicros = qint64(mic->nbSamples) * 1000000 / qMax(1, mic->sampleRate);
    const qint64 end = *silenceEnd + blockMicros;
    if (av_gettime_relative() < end)
        return TQFrameData();
    *silenceEnd = end;
    const std::vector<char> zeros(size_t(mic->blockBytes()), 0);
    return TQFrameData(zeros.data(), int(zeros.size()), end);
}

bool RtmpPublisher::sendSound(TQFrameData block, qint64 start)
{
    bool sent = false;
    // What was captured before the connection is stale: dropped.
    if (block.size > 0 && block.timestamp >= start) {
        block.timestamp -= start;
        TQFrameData samples = m_pEncoder->ConvertPcm(block);
        TQFrameData packet = m_pEncoder->EncodeAudioFrame(samples);
        if (packet.size > 0 && m_pOutput->SendFrame(packet, mAudioStreamIndex)) {
            ++mSentAudio;
            sent = true;
        }
    }
    block.drop();
    return sent;
}

bool RtmpPublisher::sendPicture(TQFrameData picture, qint64 start)
{
    bool sent = false;
    // A picture captured before the connection, or too late for the stream
    // (before its start, or before the last picture: a clock put forward
    // makes a picture in the queue look older), is stale too. It is left out
    // before the encoder: encoded and then dropped, it would leave the
    // students without the pictures that refer to it up to the next key
    // picture.
    const qint64 stamp = picture.size > 0 ? boardStampToMedia(picture.timestamp) - start : -1;
    if (stamp >= 0 && !m_pOutput->IsTooLate(stamp, mVideoStreamIndex)) {
        picture.timestamp = stamp;
        TQFrameData frame = m_pEncoder->ConvertPicture(picture);
        picture.drop();
        TQFrameData packet = m_pEncoder->EncodeVideoFrame(frame);
        if (packet.size > 0 && m_pOutput->SendFrame(packet, mVideoStreamIndex)) {
            ++mSentVideo;
            sent = true;
        }
    }
    picture.drop();
    return sent;
}

void RtmpPublisher::run()
{
    if (!m_pOutput->WriteHeader()) {
        StreamConsole::say("10 发送封装头失败!");
        setErrorText("10 发送封装头失败!");
        // A stop broke the connection off: nobody is to be asked.
        if (!exitRequested())
            requestReconnect();
        return;
    }
    // The stream's time begins before the connection is shown as made: a
    // picture taken once it shows is never stale.
    const qint64 start = av_gettime_relative();
    mConnected = true;

    XAudioRecord *mic = microphone();
    qint64 silenceEnd = start;
    // One request per failure episode: asked once, asked again only after a
    // packet has got through.
    bool reconnectRequested = false;
    while (!exitRequested()) {
        // Sound first: every block that waits goes before the next picture.
        // A busy machine may take most of a second over one picture; with a
        // block a picture, the sound fell that far behind the pictures, and
        // at a stream's start came after pictures already written.
        bool sent = false;
        bool tookSound = false;
        for (int i = 0; i <= kQueueLimit && !exitRequested(); ++i) {
            TQFrameData block = nextSoundBlock(mic, &silenceEnd);
            if (block.isEmpty())
                break;
            tookSound = true;
            sent = sendSound(block, start) || sent;
        }
        TQFrameData picture = m_pCaptureSource ? m_pCaptureSource->popFrame() : TQFrameData();
        if (!tookSound && picture.isEmpty()) {
            msleep(1);
            continue;
        }
        sent = sendPicture(picture, start) || sent;
        if (sent)
            reconnectRequested = false;

        if (!reconnectRequested && !exitRequested() && m_pOutput->ShouldReconnect()) {
            reconnectRequested = true;
            requestReconnect();
        }
    }
}
