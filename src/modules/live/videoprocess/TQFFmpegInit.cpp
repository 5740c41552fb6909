#include "modules/live/videoprocess/TQFFmpegInit.h"

#include <mutex>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

TQFFmpegInit *TQFFmpegInit::instance()
{
    // Made once, thread-safely, and never freed.
    static TQFFmpegInit *const init = new TQFFmpegInit();
    return init;
}

void TQFFmpegInit::registerAll()
{
    static std::once_flag once;
    std::call_once(once, [this] {
        avformat_network_init();
        avdevice_register_all();
        mRegistered = true;
    });
}
