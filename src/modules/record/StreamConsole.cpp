/*
 * Writes diagnostics to the standard output, flushing after each one so that text reaches a pipe
 * or file at once instead of waiting in stdio's buffer.
 */
#include "modules/record/StreamConsole.h"

#include <cstdio>

extern "C" {
#include <libavutil/error.h>
}

namespace StreamConsole {

void say(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof(text));
    return QString::fromUtf8(text);
}

void sayError(int code, const char *end)
{
    std::printf("%s%s", errorText(code).toUtf8().constData(), end);
    std::fflush(stdout);
}

} // namespace StreamConsole
