#include "utils/pictures/CPictureScaler.h"

#include <QColorSpace>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <new>

extern "C" {
#include <libavutil/imgutils.h>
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

// libswscale's own layout of a picture: each row starts on a multiple of
// this, and the buffer has room past the last row, as av_image_alloc and
// av_frame_get_buffer make them. Its vector code reads and writes whole
// vectors of up to 64 bytes, past the end of a row.
constexpr int kAlign = 64;

// An image buffer of libswscale's layout, freed with it.
struct SwsImage
{
    uint8_t *data[4] = {};
    int stride[4] = {};

    SwsImage() = default;
    SwsImage(const SwsImage &) = delete;
    SwsImage &operator=(const SwsImage &) = delete;
    ~SwsImage() { av_freep(&data[0]); }

    bool allocate(QSize size, AVPixelFormat pixels)
    {
        av_freep(&data[0]);
        const int bytes = av_image_alloc(data, stride, size.width(), size.height(), pixels, kAlign);
        if (bytes < 0) {
            data[0] = nullptr;
            return false;
        }
        // What its vectors read past a row's end or the last row (with no
        // weight in what they make) is zero, not what the memory held: the
        // picture made is the same every time.
        std::memset(data[0], 0, size_t(bytes) + kAlign);
        return true;
    }
    // Handed over to the caller, who frees it with av_free.
    uint8_t *release()
    {
        uint8_t *const kept = data[0];
        data[0] = nullptr;
        return kept;
    }
};

// Under this many pixels a side libswscale's scalers write past the planes
// they are given and its slice handling fails (a 4:2:0 picture made 1-5 px
// tall reads outside its own buffers); and it fails on a side made far
// smaller at once (a column of 5000 pixels made 8 tall ends the program).
// A picture shown so small is made at a whole multiple of its size within
// both, and each block of that averaged.
constexpr int kLeastSide = 8;
constexpr int kMostReduction = 64;

// How many times `side` libswscale makes from `from`.
int timesMade(int from, int side)
{
    const int least = side >= kLeastSide ? 1 : (kLeastSide + side - 1) / side;
    const int reduced = int((qint64(from) + qint64(side) * kMostReduction - 1) / (qint64(side) * kMostReduction));
    return std::max(least, reduced);
}

void freeAvBuffer(void *buffer)
{
    av_free(buffer);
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
// pixel straight, that took twice the time, or halved the chroma). Every
// buffer libswscale reads or writes is of its own layout: the rows given
// are copied into one (or written there by the caller, `band`), and the
// picture made is one, kept by the QImage it becomes.
struct CPictureScaler::Work
{
    // `input` the layout of the rows given; `jpeg` the JPEG's planes when
    // they are given as such.
    Work(QSize from, QSize to, QImage::Format format, AVPixelFormat input, const CPictureScaler::Planes *jpeg)
        : from(from)
        , to(to)
        , made(to.width() * timesMade(from.width(), to.width()), to.height() * timesMade(from.height(), to.height()))
        , format(format)
        , fromPlanes(jpeg)
    {
        const bool opacity = format != QImage::Format_RGB32;
        const AVPixelFormat planar = opacity ? AV_PIX_FMT_GBRAP : AV_PIX_FMT_GBRP;
        if (from.isEmpty() || to.isEmpty() || input == AV_PIX_FMT_NONE || !planes.allocate(made, planar)
            || !picture.allocate(to, kPixels) || (!jpeg && !rows.allocate(QSize(from.width(), kBandRows), kPixels)))
            return;
        scaler = scalerContext(from, input, made, planar,
                               SWS_AREA | SWS_ACCURATE_RND | (jpeg ? 0 : SWS_FULL_CHR_H_INP), jpeg);
        // Laid in as they are: no scaling, no colour model.
        if (made == to)
            layer = scalerContext(to, planar, to, kPixels, SWS_POINT);
        ready = scaler && (layer || made != to);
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
        const int rowsMade = sws_scale(scaler, in, inStride, rowsIn, count, planes.data, planes.stride);
        rowsIn += count;
        if (rowsMade > 0 && layer) {
            const uint8_t *madePlanes[4] = {};
            for (int plane = 0; plane < 4 && planes.data[plane]; ++plane)
                madePlanes[plane] = planes.data[plane] + qsizetype(rowsOut) * planes.stride[plane];
            sws_scale(layer, madePlanes, planes.stride, rowsOut, rowsMade, picture.data, picture.stride);
        }
        rowsOut += std::max(rowsMade, 0);
        return true;
    }

    // The rows given, `stride` bytes apart, through the band.
    bool addCopied(const uchar *first, int count, qsizetype stride)
    {
        if (!ready || fromPlanes || count < 0 || count > from.height() - rowsIn)
            return false;
        for (int done = 0; done < count;) {
            const int now = std::min(kBandRows, count - done);
            for (int y = 0; y < now; ++y)
                std::memcpy(rows.data[0] + qsizetype(y) * rows.stride[0], first + (done + y) * stride,
                            size_t(from.width()) * 4);
            if (!addBand(now))
                return false;
            done += now;
        }
        return true;
    }

    bool addBand(int count)
    {
        if (fromPlanes || count > kBandRows)
            return false;
        const uint8_t *const in[4] = {rows.data[0], nullptr, nullptr, nullptr};
        const int inStride[4] = {rows.stride[0], 0, 0, 0};
        return add(in, inStride, count);
    }

    // The picture made at a multiple of the size shown, each block of it
    // averaged into one pixel of the picture (opacity 255 without a plane
    // of it).
    void averageBlocks()
    {
        const int across = made.width() / to.width();
        const int down = made.height() / to.height();
        const int area = across * down;
        // libswscale's order of planes: green, blue, red, opacity; RGB32's
        // bytes in memory: blue, green, red, opacity.
        const int planeOfByte[4] = {1, 0, 2, 3};
        for (int y = 0; y < to.height(); ++y) {
            uint8_t *out = picture.data[0] + qsizetype(y) * picture.stride[0];
            for (int x = 0; x < to.width(); ++x) {
                for (int byte = 0; byte < 4; ++byte) {
                    const uint8_t *plane = planes.data[planeOfByte[byte]];
                    if (!plane) {
                        out[x * 4 + byte] = 255;
                        continue;
                    }
                    int sum = 0;
                    for (int j = 0; j < down; ++j) {
                        const uint8_t *row = plane + qsizetype(y * down + j) * planes.stride[planeOfByte[byte]];
                        for (int i = 0; i < across; ++i)
                            sum += row[x * across + i];
                    }
                    out[x * 4 + byte] = uint8_t((sum + area / 2) / area);
                }
            }
        }
    }

    QImage result()
    {
        if (!ready || rowsIn != from.height() || rowsOut != made.height())
            return QImage();
        ready = false;
        if (made != to)
            averageBlocks();
        const int stride = picture.stride[0];
        uint8_t *const pixels = picture.release();
        return QImage(pixels, to.width(), to.height(), stride, format, freeAvBuffer, pixels);
    }

    // RGB32 and ARGB32_Premultiplied as they lie in memory.
    static constexpr AVPixelFormat kPixels = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
    static constexpr int kBandRows = CPictureScaler::kBandRows;

    const QSize from;
    const QSize to;
    // What libswscale makes: the size shown, or a multiple of it where that
    // is too small for libswscale.
    const QSize made;
    const QImage::Format format;
    const bool fromPlanes;
    SwsImage rows;
    SwsImage planes;
    SwsImage picture;
    SwsContext *scaler = nullptr;
    SwsContext *layer = nullptr;
    bool ready = false;
    int rowsIn = 0;
    int rowsOut = 0;
};

CPictureScaler::CPictureScaler(QSize from, QSize to, QImage::Format format)
    : d(std::make_unique<Work>(from, to, format, Work::kPixels, nullptr))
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
    return d->addCopied(first, count, stride);
}

uchar *CPictureScaler::bandRow(int y)
{
    if (!d->ready || d->fromPlanes || y < 0 || y >= kBandRows)
        return nullptr;
    return d->rows.data[0] + qsizetype(y) * d->rows.stride[0];
}

bool CPictureScaler::addBand(int count)
{
    return d->addBand(count);
}

bool CPictureScaler::addPlaneRows(const uchar *const planes[3], const int strides[3], int count)
{
    const uint8_t *const in[4] = {planes[0], planes[1], planes[2], nullptr};
    const int inStride[4] = {strides[0], strides[1], strides[2], 0};
    return d->fromPlanes && d->add(in, inStride, count);
}

QImage CPictureScaler::result()
{
    return d->result();
}

QImage CPictureScaler::scaled(const QImage &picture, QSize size)
{
    if (picture.isNull() || size.isEmpty())
        return QImage();
    // Converted a band at a time into the scaler's own rows.
    FourByteRows rows(picture);
    CPictureScaler scaler(picture.size(), size, rows.format());
    for (int y = 0; y < picture.height(); ++y) {
        const quint32 *row = rows.row(y);
        uchar *into = scaler.bandRow(y % kBandRows);
        if (!row || !into)
            return QImage();
        std::memcpy(into, row, size_t(picture.width()) * 4);
        if ((y + 1) % kBandRows == 0 || y + 1 == picture.height()) {
            if (!scaler.addBand(y % kBandRows + 1))
                return QImage();
        }
    }
    QImage out = scaler.result();
    if (!out.isNull())
        out.setColorSpace(picture.colorSpace());
    return out;
}
