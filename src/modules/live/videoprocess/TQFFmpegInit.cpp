#include "modules/live/videoprocess/TQFFmpegInit.h"

#include "utils/log/CLog.h"

#include <QLibrary>

#include <mutex>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavdevice/version.h>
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
        // libavdevice, and the filters, SDL and X libraries it brings, is
        // loaded here rather than with the class code: only a camera opened
        // through FFmpeg needs its devices. Never unloaded, as FFmpeg keeps
        // the devices it registered.
        QLibrary devices(QStringLiteral("avdevice"), LIBAVDEVICE_VERSION_MAJOR);
        if (const auto registerDevices = reinterpret_cast<decltype(&avdevice_register_all)>(
                devices.resolve("avdevice_register_all")))
            registerDevices();
        else
            CLog::error(QStringLiteral("FFmpeg's devices not registered: %1").arg(devices.errorString()),
                        CLog::tag("TQFFmpegInit::registerAll"));
        mRegistered = true;
    });
}
