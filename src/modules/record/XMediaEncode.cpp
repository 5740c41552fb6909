#include "modules/record/XMediaEncode.h"

#include "modules/live/videoprocess/TQFFmpegInit.h"
#include "modules/record/CXMediaEncode.h"

XMediaEncode *XMediaEncode::Instance(int index)
{
    if (index < 0 || index >= kMaxInstances)
        return nullptr;
    // Built on first use (thread-safe), destroyed at process exit.
    static CXMediaEncode encoders[kMaxInstances];
    TQFFmpegInit::instance()->registerAll();
    return &encoders[index];
}
