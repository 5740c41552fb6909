#pragma once

#include "GuiStallProbe.h"
#include "StandInService.h"

// Adds to `reply` thousands of Set-Cookie lines, which Qt reads again for
// each line: seconds of reading either way (quadratic, and several times
// slower under the sanitizers), well within a reply's 30 s on a busy machine
// (700 lines took 13 s there under the sanitizers). Returns how many: the
// last is named "f<count - 1>".
inline int addCookieFlood(StandInService::Reply &reply)
{
#ifdef VELTRO_SLOW_BUILD
    const int lines = 500;
#else
    const int lines = 2000;
#endif
    for (int i = 0; i < lines; ++i)
        reply.headers.append({"Set-Cookie", "f" + QByteArray::number(i) + "=" + QByteArray(20, 'x')});
    return lines;
}
