#include "utils/CPictureScaler.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <new>

extern "C" {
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

namespace {

// Where a JPEG's chroma sample lies among the pixels it stands for (their
// centre), in libswscale's 256ths of a pixel from the first.
int centredChroma(int pixelsPerSample)
{
    return (pixelsPerSample - 1) * 128;
}

// A libswscale context on the calling thread alone; null when it cannot be
// made. With `planes`, the pixels come as a JPEG's luma and chroma planes.
SwsContext *scalerContext(QSize from, AVPixelFormat fromPixels, QSize to, AVPixelFormat toPixels, int flags,
                          const CPictureScaler::Planes *planes = nullptr)
{
    SwsContext *context = sws_alloc_context();
    if (!context)
        return nullptr;
    if (planes) {
        // JPEG's YCbCr: every step of 0-255 used, chroma centred.
        av_opt_set_int(context, "src_range", 1, 0);
        av_opt_set_int(context, "dst_range", 1, 0);
        av_opt_set_int(context, "src_h_chr_pos", centredChroma(planes->chromaWidth), 0);
        av_opt_set_int(context, "src_v_chr_pos", centredChroma(planes->chromaHeight), 0);
    }
    av_opt_set_int(context, "srcw", from.width(), 0);
    av_opt_set_int(context, "srch", from.height(), 0);
    av_opt_set_int(context, "src_format", fromPixels, 0);
    av_opt_set_int(context, "dstw", to.width(), 0);
    av_opt_set_int(context, "dsth", to.height(), 0);
    av_opt_set_int(context, "dst_format", toPixels, 0);
    av_opt_set_int(context, "sws_flags", flags, 0);
    av_opt_set_int(context, "threads", 1, 0);
    if (sws_init_context(context, nullptr, nullptr) < 0) {
        sws_freeContext(context);
        return nullptr;
    }
    return context;
}

// libswscale's layout of such planes; none for others.
AVPixelFormat planeFormat(const CPictureScaler::Planes &planes)
{
    switch (planes.chromaWidth * 10 + planes.chromaHeight) {
    case 11:
        return AV_PIX_FMT_YUV444P;
    case 21:
        return AV_PIX_FMT_YUV422P;
    case 22:
        return AV_PIX_FMT_YUV420P;
    case 12:
        return AV_PIX_FMT_YUV440P;
    case 41:
        return AV_PIX_FMT_YUV411P;
    default:
        return AV_PIX_FMT_NONE;
    }
}

} // namespace

// libswscale's area scaling, rows handed to it as they come. It scales into
// planes of red, green and blue (and opacity, as a channel of its own), and
// each row it makes is laid into the picture as it comes (libswscale's own
// conversion, which moves the bytes alone): a picture of four bytes a pixel
// written by libswscale goes through its colour model and its slow paths at
// three times the cost, where planes are scaled channel by channel by its
// fast ones, to the same values. A JPEG's planes of luma and chroma are made
// colours in the same pass, at full chroma resolution (to four bytes a
// pixel straight, that took twice the time, or halved the chroma).
struct CPictureScaler::Work
{
    // `input` the layout of the rows given; `jpeg` the JPEG's planes when
    // they are given as such.
    Work(QSize from, QSize to, QImage::Format format, AVPixelFormat input, const CPictureScaler::Planes *jpeg)
        : from(from)
        , fromPlanes(jpeg)
        , picture(to, format)
    {
        // RGB32 and ARGB32_Premultiplied as they lie in memory.
        const AVPixelFormat pixels = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
        const bool opacity = format != QImage::Format_RGB32;
        const AVPixelFormat planar = opacity ? AV_PIX_FMT_GBRAP : AV_PIX_FMT_GBRP;
        const qsizetype planeBytes = qsizetype(to.width()) * to.height();
        if (picture.isNull() || input == AV_PIX_FMT_NONE)
            return;
        planes.reset(new (std::nothrow) uint8_t[size_t(planeBytes) * (opacity ? 4 : 3)]);
        if (!planes)
            return;
        // libswscale's order of planes: green, blue, red, opacity.
        for (int plane = 0; plane < (opacity ? 4 : 3); ++plane) {
            planeStart[plane] = planes.get() + plane * planeBytes;
            planeStride[plane] = to.width();
        }
        scaler = scalerContext(from, input, to, planar,
                               SWS_AREA | SWS_ACCURATE_RND | (jpeg ? 0 : SWS_FULL_CHR_H_INP), jpeg);
        // Laid in as they are: no scaling, no colour model.
        layer = scalerContext(to, planar, to, pixels, SWS_POINT);
        ready = scaler && layer;
    }
    ~Work()
    {
        sws_freeContext(scaler);
        sws_freeContext(layer);
    }

    // The next `count` rows in the input's layout, scaled, the rows made
    // laid into the picture while they are in the cache.
    bool add(const uint8_t *const in[4], const int inStride[4], int count)
    {
        if (!ready || count < 0 || count > from.height() - rowsIn)
            return false;
        const int made = sws_scale(scaler, in, inStride, rowsIn, count, planeStart, planeStride);
        rowsIn += count;
        if (made > 0) {
            const uint8_t *madePlanes[4] = {};
            for (int plane = 0; plane < 4 && planeStart[plane]; ++plane)
                madePlanes[plane] = planeStart[plane] + qsizetype(rowsOut) * planeStride[plane];
            uint8_t *const out[4] = {picture.bits(), nullptr, nullptr, nullptr};
            const int outStride[4] = {int(picture.bytesPerLine()), 0, 0, 0};
            sws_scale(layer, madePlanes, planeStride, rowsOut, made, out, outStride);
            rowsOut += made;
        }
        return true;
    }

    const QSize from;
    const bool fromPlanes;
    QImage picture;
    std::unique_ptr<uint8_t[]> planes;
    uint8_t *planeStart[4] = {};
    int planeStride[4] = {};
    SwsContext *scaler = nullptr;
    SwsContext *layer = nullptr;
    bool ready = false;
    int rowsIn = 0;
    int rowsOut = 0;
};

CPictureScaler::CPictureScaler(QSize from, QSize to, QImage::Format format)
    : d(std::make_unique<Work>(from, to, format,
                               Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB, nullptr))
{
}

CPictureScaler::CPictureScaler(QSize from, QSize to, Planes planes)
    : d(std::make_unique<Work>(from, to, QImage::Format_RGB32, planeFormat(planes), &planes))
{
}

CPictureScaler::~CPictureScaler() = default;

bool CPictureScaler::takes(Planes planes)
{
    return planeFormat(planes) != AV_PIX_FMT_NONE;
}

bool CPictureScaler::addRows(const uchar *first, int count, qsizetype stride)
{
    const uint8_t *const in[4] = {first, nullptr, nullptr, nullptr};
    const int inStride[4] = {int(stride), 0, 0, 0};
    return !d->fromPlanes && d->add(in, inStride, count);
}

bool CPictureScaler::addPlaneRows(const uchar *const planes[3], const int strides[3], int count)
{
    const uint8_t *const in[4] = {planes[0], planes[1], planes[2], nullptr};
    const int inStride[4] = {strides[0], strides[1], strides[2], 0};
    return d->fromPlanes && d->add(in, inStride, count);
}

QImage CPictureScaler::result()
{
    if (!d->ready || d->rowsIn != d->from.height() || d->rowsOut != d->picture.height())
        return QImage();
    d->ready = false;
    d->planes.reset();
    return d->picture;
}

QImage CPictureScaler::scaled(const QImage &picture, QSize size)
{
    if (picture.isNull() || size.isEmpty())
        return QImage();
    const QImage four = inFourBytes(picture);
    if (four.isNull())
        return QImage();
    CPictureScaler scaler(four.size(), size, four.format());
    if (!scaler.addRows(four.constBits(), four.height(), four.bytesPerLine()))
        return QImage();
    QImage out = scaler.result();
    if (!out.isNull())
        out.setColorSpace(picture.colorSpace());
    return out;
}
