// hasAudioOutputDevice and its test seam (declared in SystemInfo.h). Built
// into the class library: it asks Qt Multimedia, which only a class loads.
#include "utils/startup/SystemInfo.h"

#include <QAudioDeviceInfo>

#include <atomic>

namespace {
std::atomic<int> gTestAudioOutputDevice { -1 };
} // namespace

bool hasAudioOutputDevice()
{
    const int present = gTestAudioOutputDevice.load();
    if (present >= 0)
        return present > 0;
    return !QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty();
}

void setTestAudioOutputDevice(int present)
{
    gTestAudioOutputDevice.store(present < 0 ? -1 : (present > 0 ? 1 : 0));
}
