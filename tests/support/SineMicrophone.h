#pragma once

#include "modules/record/XAudioRecord.h"

#include <atomic>

// A microphone without a sound card: from OpenDevice to StopThread its thread
// queues blocks of a 1 kHz stereo sine at 44.1 kHz, paced as a real input
// delivers them and stamped on the media clock. setPresent(false) makes it
// a machine without a microphone: OpenDevice fails.
class SineMicrophone : public XAudioRecord
{
    Q_OBJECT

public:
    explicit SineMicrophone(QObject *parent = nullptr);
    ~SineMicrophone() override;

    void setPresent(bool present) { mPresent = present; }
    int blocksQueued() const { return mBlocks; }

    bool OpenDevice() override;
    void StopThread() override;

protected:
    void run() override;

private:
    std::atomic<bool> mPresent{true};
    std::atomic<int> mBlocks{0};
};
