/*
 * Changes a parameter only if its name is already in the map, so a misspelt name adds nothing.
 */
#include "modules/live/videoprocess/TQFilter.h"

#include <cstdio>

bool TQFilter::setParam(const QString &name, double value)
{
    auto it = params.find(name);
    if (it == params.end()) {
        std::printf("para %s is not support!\n", name.toUtf8().constData());
        std::fflush(stdout);
        return false;
    }
    *it = value;
    return true;
}
