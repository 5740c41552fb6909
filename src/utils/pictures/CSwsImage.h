#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
}

// An image buffer in libswscale's own layout, as av_image_alloc lays one
// out: each row starts on a multiple of kAlign bytes, and there are kAlign
// bytes of room past the last row (its vector code reads and writes whole
// vectors of up to 64 bytes, past the end of a row). Taken from malloc and
// aligned by hand, not by an aligned allocation (av_malloc's
// posix_memalign): glibc splits such a block off a larger one and keeps the
// rest just after it, so that the block, freed, does not merge with the
// free memory beside it and is a few bytes short of the next decode's equal
// request: decodes grew the heap by a picture each (a turned 12 MP photo
// read at half its size 20 times left a heap of 97 MB, an upright one 15),
// and their first writes paid the new pages' faults and the kernel's
// zeroing of them, in most rounds. Any thread; freed with it.
class CSwsImage
{
public:
    static constexpr int kAlign = 64;

    // What is zeroed of a new buffer. libswscale's vectors read past a row's
    // end and past the last row (with no weight in what they make): zero,
    // not what the memory held, so that the picture made is the same every
    // time. Whole: for a band that rows are written into a few at a time
    // and that libswscale reads (its rows not written yet are read past
    // too). Uncovered: only where no pixel goes, for a picture whose pixels
    // are each written once (no byte of it is left as the memory held).
    // Nothing: for buffers no library reads past what was written.
    enum class Zeroed { Whole, Uncovered, Nothing };

    CSwsImage() = default;
    ~CSwsImage();
    CSwsImage(const CSwsImage &) = delete;
    CSwsImage &operator=(const CSwsImage &) = delete;

    // A buffer of `size` in `pixels`' layout (any earlier one freed); false,
    // and none, when there is no memory for it.
    bool allocate(QSize size, AVPixelFormat pixels, Zeroed zeroed);
    bool isNull() const { return !data[0]; }

    // A picture of one plane of 4 bytes a pixel handed over to a QImage of
    // `format`, which frees it; this buffer is empty after. Null when there
    // was none.
    QImage toImage(QSize size, QImage::Format format);

    uint8_t *data[4] = {};
    int stride[4] = {};

private:
    void release();

    void *mMemory = nullptr;
};
