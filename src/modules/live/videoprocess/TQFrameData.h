#pragma once

#include <QtGlobal>

// One record of a capture queue: a PCM block or a board picture. data is a
// malloc'd buffer; whoever takes the record off the queue frees it.
struct TQFrameData
{
    char *data = nullptr;
    int size = 0;
    qint64 timestamp = 0;
};
