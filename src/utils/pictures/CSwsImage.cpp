/*
 * Wraps one aligned malloc block as the planes and strides that FFmpeg's image helpers compute.
 * Between calls either mMemory owns the block that data points into, or both are null, so allocate
 * starts by releasing and every failure leaves the buffer empty. toImage ends that ownership by
 * passing the block to a QImage.
 */
#include "utils/pictures/CSwsImage.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace {

void freeMemory(void *memory)
{
    std::free(memory);
}

} // namespace

CSwsImage::~CSwsImage()
{
    release();
}

void CSwsImage::release()
{
    std::free(mMemory);
    mMemory = nullptr;
    std::memset(data, 0, sizeof data);
    std::memset(stride, 0, sizeof stride);
}

bool CSwsImage::allocate(QSize size, AVPixelFormat pixels, Zeroed zeroed)
{
    release();
    if (size.isEmpty())
        return false;
    const int bytes = av_image_get_buffer_size(pixels, size.width(), size.height(), kAlign);
    if (bytes < 0)
        return false;
    // Room to align the start, and kAlign bytes past the last row.
    void *const memory = std::malloc(size_t(bytes) + 2 * kAlign);
    if (!memory)
        return false;
    // Rounding up skips at most 63 of the 128 extra bytes, so at least kAlign bytes remain past
    // the last row.
    auto *const start = reinterpret_cast<uint8_t *>((reinterpret_cast<uintptr_t>(memory) + kAlign - 1)
                                                    & ~uintptr_t(kAlign - 1));
    if (av_image_fill_arrays(data, stride, start, pixels, size.width(), size.height(), kAlign) < 0) {
        std::free(memory);
        release();
        return false;
    }
    mMemory = memory;
    if (zeroed == Zeroed::Nothing)
        return true;
    if (zeroed == Zeroed::Whole) {
        std::memset(start, 0, size_t(bytes) + kAlign);
        return true;
    }
    int rowBytes[4] = {};
    av_image_fill_linesizes(rowBytes, pixels, size.width());
    const AVPixFmtDescriptor *const layout = av_pix_fmt_desc_get(pixels);
    for (int plane = 0; plane < 4 && data[plane]; ++plane) {
        const int chroma = plane == 1 || plane == 2 ? layout->log2_chroma_h : 0;
        // Negating around the shift rounds up: 5 rows at a chroma shift of 1 give 3, where 5 >> 1
        // would miss the last chroma row.
        const int rows = -((-size.height()) >> chroma);
        if (stride[plane] > rowBytes[plane])
            for (int y = 0; y < rows; ++y)
                std::memset(data[plane] + qsizetype(y) * stride[plane] + rowBytes[plane], 0,
                            size_t(stride[plane] - rowBytes[plane]));
    }
    std::memset(start + bytes, 0, kAlign);
    return true;
}

QImage CSwsImage::toImage(QSize size, QImage::Format format)
{
    if (isNull())
        return QImage();
    void *const memory = mMemory;
    uchar *const pixels = data[0];
    const int bytesPerLine = stride[0];
    // Cleared first so that release only resets data and stride. The QImage frees `memory`, the
    // address malloc gave, not the aligned `pixels`.
    mMemory = nullptr;
    release();
    QImage image(pixels, size.width(), size.height(), bytesPerLine, format, &freeMemory, memory);
    // Qt takes the buffer only when it makes the picture.
    if (image.isNull())
        std::free(memory);
    return image;
}
