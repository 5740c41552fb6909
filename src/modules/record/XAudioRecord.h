#pragma once

#include "modules/record/TQDataThread.h"

// The live stream's microphone: a thread that queues blocks of
// samplesPerBlock 16-bit interleaved samples, stamped in microseconds of the
// monotonic media clock (av_gettime_relative) when they were complete.
// OpenDevice and StopThread run on the GUI thread.
class XAudioRecord : public TQDataThread
{
    Q_OBJECT

public:
    static constexpr int kMaxInstances = 255;
    // Element `index` (0 to kMaxInstances - 1) of the process's microphones;
    // null for any other index.
    static XAudioRecord *Instance(int index = 0);

    int channels = 2;
    int sampleRate = 44100;
    int sampleByte = 2;
    int nbSamples = 1024;

    int blockBytes() const { return nbSamples * channels * sampleByte; }

    // Stops a previous reading first; true when the device is reading.
    virtual bool OpenDevice() = 0;
    void StopThread() override = 0;

protected:
    explicit XAudioRecord(QObject *parent = nullptr)
        : TQDataThread(parent)
    {
    }
};
