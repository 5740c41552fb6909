/*
 * Captures microphone sound as PCM blocks for the stream. OpenDevice() settles a format and starts
 * the input, which writes into a buffer; run() takes blocks from that buffer and pushes them as
 * timestamped frames. OpenDevice() has to come before the thread starts, because run() sizes its
 * block once at entry. StopThread() undoes both and can be called repeatedly, since it nulls the
 * pointers it deletes.
 */
#include "modules/record/CXAudioRecord.h"
#include "modules/record/StreamConsole.h"

#include "modules/record/TQAudioInputBuffer.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>

#include <vector>

extern "C" {
#include <libavutil/time.h>
}

namespace {

// The stream's encoder takes 16-bit signed little-endian PCM only.
bool isUsable(const QAudioFormat &format)
{
    return format.codec() == QLatin1String("audio/pcm") && format.sampleSize() == 16
           && format.sampleType() == QAudioFormat::SignedInt && format.byteOrder() == QAudioFormat::LittleEndian
           && format.channelCount() > 0 && format.sampleRate() > 0;
}

} // namespace

CXAudioRecord::CXAudioRecord(QObject *parent)
    : XAudioRecord(parent)
{
}

CXAudioRecord::~CXAudioRecord()
{
    CXAudioRecord::StopThread();
}

bool CXAudioRecord::OpenDevice()
{
    CXAudioRecord::StopThread();

    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleSize(sampleByte * 8);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);

    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultInputDevice();
    if (device.isNull())
        return false;
    if (!device.isFormatSupported(format)) {
        StreamConsole::say("Audio format not support!");
        format = device.nearestFormat(format);
        // Another rate or channel count is followed; another sample type
        // would be read as noise.
        if (!isUsable(format))
            return false;
        // The base class fields take the device's values, so the buffer size below matches the
        // sound actually delivered.
        channels = format.channelCount();
        sampleRate = format.sampleRate();
    }

    // Half a second of samples waits at most for the microphone thread.
    m_pDevice = new TQAudioInputBuffer(qint64(sampleRate) * channels * sampleByte / 2);
    m_pDevice->open(QIODevice::WriteOnly);
    m_pInput = new QAudioInput(device, format);
    m_pInput->start(m_pDevice);
    if (m_pInput->error() != QAudio::NoError) {
        CXAudioRecord::StopThread();
        return false;
    }
    return true;
}

void CXAudioRecord::run()
{
    StreamConsole::say("进入音频录制线程");
    std::vector<char> block(static_cast<size_t>(blockBytes()));
    while (!exitRequested()) {
        if (!m_pDevice || !m_pDevice->takeBlock(block.data(), int(block.size()))) {
            msleep(1);
            continue;
        }
        // The time is taken when the block leaves the buffer, in microseconds, so any wait in the
        // buffer is included.
        PushFrame(TQFrameData(block.data(), int(block.size()), av_gettime_relative()));
    }
}

void CXAudioRecord::StopThread()
{
    // The thread goes first because run() uses m_pDevice; the input goes before the buffer it
    // writes into.
    TQDataThread::StopThread();
    if (m_pInput)
        m_pInput->stop();
    delete m_pInput;
    m_pInput = nullptr;
    if (m_pDevice)
        m_pDevice->close();
    delete m_pDevice;
    m_pDevice = nullptr;
    // Blocks of this reading are not sent by the next one.
    ClearFrames();
}
