#include "modules/record/XRtmp.h"

#include "modules/live/videoprocess/TQFFmpegInit.h"
#include "modules/record/CXRtmp.h"

XRtmp *XRtmp::Instance(int index)
{
    if (index < 0 || index >= kMaxInstances)
        return nullptr;
    // Built on first use (thread-safe), destroyed at process exit.
    static CXRtmp outputs[kMaxInstances];
    // Network set-up comes with the first output.
    TQFFmpegInit::instance()->registerAll();
    return &outputs[index];
}
