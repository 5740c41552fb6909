#include "modules/record/XAudioRecord.h"

#include "modules/record/CXAudioRecord.h"

XAudioRecord *XAudioRecord::Instance(int index)
{
    if (index < 0 || index >= kMaxInstances)
        return nullptr;
    // Built on first use (thread-safe), destroyed at process exit.
    static CXAudioRecord microphones[kMaxInstances];
    return &microphones[index];
}
