#pragma once

#include <QtGlobal>

#include <cstdlib>
#include <cstring>

// One record of a capture queue: a PCM block or a board picture. data is a
// malloc'd buffer; whoever holds the record owns it, and whoever takes it off
// a queue frees it. The record itself is a plain value: copying it does not
// copy the buffer.
struct TQFrameData
{
    char *data = nullptr;
    int size = 0;
    // Its unit is the queue's: microseconds for board pictures, milliseconds
    // for the media engine's PCM.
    qint64 timestamp = 0;

    TQFrameData() = default;
    // A copy of `length` bytes of `source`; an empty record when the copy
    // cannot be had.
    TQFrameData(const void *source, int length, qint64 pts)
    {
        if (!source || length <= 0)
            return;
        data = static_cast<char *>(std::malloc(size_t(length)));
        if (!data)
            return;
        std::memcpy(data, source, size_t(length));
        size = length;
        timestamp = pts;
    }

    bool isEmpty() const { return !data; }
    // Forgets the buffer without freeing it (it was handed on).
    void clear()
    {
        data = nullptr;
        size = 0;
        timestamp = 0;
    }
    // Frees the buffer and empties the record.
    void drop()
    {
        std::free(data);
        clear();
    }
};
