#include "utils/CPictureScaler.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

QImage::Format fourByteFormat(const QImage &picture)
{
    return picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

// The rows of a picture in one of the two formats, converted a few at a time
// into one buffer as they are asked for (in order), by a painter on the
// calling thread: a whole picture is never copied, and no memory is taken
// row after row.
class FourByteRows
{
public:
    explicit FourByteRows(const QImage &picture)
        : mPicture(picture)
        , mFormat(fourByteFormat(picture))
    {
    }

    QImage::Format format() const { return mFormat; }

    // Valid until the next call.
    const quint32 *row(int y)
    {
        if (mPicture.format() == mFormat)
            return reinterpret_cast<const quint32 *>(mPicture.constScanLine(y));
        if (mFirst < 0 || y < mFirst || y >= mFirst + kRows) {
            if (mRows.isNull())
                mRows = QImage(mPicture.width(), kRows, mFormat);
            if (mRows.isNull())
                return nullptr;
            mFirst = y - y % kRows;
            QPainter painter(&mRows);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPoint(0, 0), mPicture, QRect(0, mFirst, mPicture.width(), kRows));
        }
        return reinterpret_cast<const quint32 *>(mRows.constScanLine(y - mFirst));
    }

private:
    static constexpr int kRows = 16;
    const QImage &mPicture;
    const QImage::Format mFormat;
    QImage mRows;
    int mFirst = -1;
};

// Planes of one byte a pixel, their rows aligned and padded as libswscale's
// vector code reads them.
class Planes
{
public:
    Planes(int width, int rows, int count)
        : mCount(count)
    {
        constexpr int kAlign = 64;
        for (int i = 0; i < count; ++i) {
            stride[i] = (width + kAlign - 1) / kAlign * kAlign + kAlign;
            data[i] = static_cast<uint8_t *>(av_malloc(size_t(stride[i]) * size_t(rows + 1)));
            mOk = mOk && data[i];
        }
    }
    ~Planes()
    {
        for (int i = 0; i < mCount; ++i)
            av_free(data[i]);
    }
    Planes(const Planes &) = delete;
    Planes &operator=(const Planes &) = delete;

    bool ok() const { return mOk; }

    uint8_t *data[4] = {};
    int stride[4] = {};

private:
    int mCount;
    bool mOk = true;
};

// The bytes of a pixel of RGB32 and ARGB32_Premultiplied in memory: the
// colours', then the opacity's.
constexpr int kOpacityByte = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;
constexpr int kPixelBytes[4] = {(kOpacityByte + 1) % 4, (kOpacityByte + 2) % 4, (kOpacityByte + 3) % 4, kOpacityByte};

// `four` scaled to `size` through `scaler`, its rows split into `planes`
// planes a band at a time (the picture is never copied whole), the result
// put back together.
QImage scaledInPlanes(SwsContext *scaler, const QImage &four, QSize size, int planes)
{
    constexpr int kBand = 32;
    Planes band(four.width(), kBand, planes);
    Planes out(size.width(), size.height(), planes);
    QImage result(size, four.format());
    if (!band.ok() || !out.ok() || result.isNull())
        return QImage();
    for (int y = 0; y < four.height(); y += kBand) {
        const int rows = std::min(kBand, four.height() - y);
        for (int r = 0; r < rows; ++r) {
            const uchar *in = four.constScanLine(y + r);
            for (int p = 0; p < planes; ++p) {
                uint8_t *plane = band.data[p] + size_t(r) * size_t(band.stride[p]);
                const int at = kPixelBytes[p];
                for (int x = 0; x < four.width(); ++x)
                    plane[x] = in[4 * x + at];
            }
        }
        sws_scale(scaler, band.data, band.stride, y, rows, out.data, out.stride);
    }
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = result.scanLine(y);
        for (int p = 0; p < 4; ++p) {
            const int at = kPixelBytes[p];
            if (p == planes) {
                for (int x = 0; x < size.width(); ++x)
                    line[4 * x + at] = 0xff;
                continue;
            }
            const uint8_t *plane = out.data[p] + size_t(y) * size_t(out.stride[p]);
            for (int x = 0; x < size.width(); ++x)
                line[4 * x + at] = plane[x];
        }
    }
    return result;
}

} // namespace

QImage CPictureScaler::inFourBytes(const QImage &picture)
{
    if (picture.isNull() || picture.format() == fourByteFormat(picture))
        return picture;
    FourByteRows rows(picture);
    QImage converted(picture.size(), rows.format());
    if (converted.isNull())
        return QImage();
    for (int y = 0; y < picture.height(); ++y) {
        const quint32 *row = rows.row(y);
        if (!row)
            return QImage();
        std::memcpy(converted.scanLine(y), row, size_t(picture.width()) * 4);
    }
    converted.setColorSpace(picture.colorSpace());
    return converted;
}

QImage CPictureScaler::scaled(const QImage &picture, QSize size)
{
    if (picture.isNull() || size.isEmpty())
        return QImage();
    const QImage four = inFourBytes(picture);
    if (four.isNull())
        return QImage();
    // Each channel a plane of its own, so that libswscale averages the
    // channels as they are, with no turn through another colour model; the
    // fourth (opacity, the colours weighted by it) only where there is one.
    const bool opacity = four.format() == QImage::Format_ARGB32_Premultiplied;
    const int planes = opacity ? 4 : 3;
    const AVPixelFormat format = opacity ? AV_PIX_FMT_YUVA444P : AV_PIX_FMT_YUV444P;
    SwsContext *const scaler = sws_alloc_context();
    if (!scaler)
        return QImage();
    av_opt_set_int(scaler, "srcw", four.width(), 0);
    av_opt_set_int(scaler, "srch", four.height(), 0);
    av_opt_set_int(scaler, "src_format", format, 0);
    av_opt_set_int(scaler, "dstw", size.width(), 0);
    av_opt_set_int(scaler, "dsth", size.height(), 0);
    av_opt_set_int(scaler, "dst_format", format, 0);
    av_opt_set_int(scaler, "sws_flags", SWS_AREA | SWS_ACCURATE_RND, 0);
    // On the calling thread alone.
    av_opt_set_int(scaler, "threads", 1, 0);
    QImage out;
    if (sws_init_context(scaler, nullptr, nullptr) >= 0)
        out = scaledInPlanes(scaler, four, size, planes);
    sws_freeContext(scaler);
    if (!out.isNull())
        out.setColorSpace(picture.colorSpace());
    return out;
}
