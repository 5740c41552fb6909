#include "modules/live/videoprocess/TQFFmpegInit.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

TQFFmpegInit *TQFFmpegInit::instance()
{
    static TQFFmpegInit *init = new TQFFmpegInit;
    return init;
}

void TQFFmpegInit::registerAll()
{
    // Codecs, formats and filters register themselves in this FFmpeg; the
    // network layer and the capture devices still need a call.
    std::call_once(mRegistered, [] {
        avformat_network_init();
        avdevice_register_all();
    });
}
