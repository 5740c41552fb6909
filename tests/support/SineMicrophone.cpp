#include "SineMicrophone.h"

#include "TestMedia.h"

#include <chrono>
#include <thread>

extern "C" {
#include <libavutil/time.h>
}

SineMicrophone::SineMicrophone(QObject *parent)
    : XAudioRecord(parent)
{
}

SineMicrophone::~SineMicrophone()
{
    SineMicrophone::StopThread();
}

bool SineMicrophone::OpenDevice()
{
    SineMicrophone::StopThread();
    return mPresent;
}

void SineMicrophone::StopThread()
{
    TQDataThread::StopThread();
    ClearFrames();
}

void SineMicrophone::run()
{
    TestMedia::Sine sine(channels, sampleRate);
    const auto period = std::chrono::microseconds(1000000LL * nbSamples / sampleRate);
    auto next = std::chrono::steady_clock::now() + period;
    while (!exitRequested()) {
        std::this_thread::sleep_until(next);
        next += period;
        const QByteArray block = sine.next(nbSamples);
        PushFrame(TQFrameData(block.constData(), block.size(), av_gettime_relative()));
        ++mBlocks;
    }
}
