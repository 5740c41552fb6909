#include "utils/pictures/CPictureScaler.h"

#include "utils/pictures/CSwsImage.h"

#include <QColorSpace>
#include <QPainter>
#include <QTransform>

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

// Where the pixels of a picture of `stored` pixels go in the picture turned
// and mirrored as EXIF orientation `orientation` says (its rows `stride`
// pixels apart): pixel (x, y) at origin + x * across + y * down.
struct Turn
{
    qsizetype origin = 0;
    qsizetype across = 1;
    qsizetype down = 0;

    Turn(int orientation, QSize stored, qsizetype stride)
    {
        const qsizetype lastX = stored.width() - 1;
        const qsizetype lastY = stored.height() - 1;
        switch (orientation) {
        case 2: // mirrored
            origin = lastX, across = -1, down = stride;
            break;
        case 3: // upside down
            origin = lastX + lastY * stride, across = -1, down = -stride;
            break;
        case 4: // flipped
            origin = lastY * stride, across = 1, down = -stride;
            break;
        case 5: // stored rows are the seen columns, left to right
            origin = 0, across = stride, down = 1;
            break;
        case 6: // a quarter turn clockwise
            origin = lastY, across = stride, down = -1;
            break;
        case 7:
            origin = lastY + lastX * stride, across = -stride, down = -1;
            break;
        case 8: // a quarter turn counter-clockwise
            origin = lastX * stride, across = -stride, down = 1;
            break;
        default:
            origin = 0, across = 1, down = stride;
            break;
        }
    }
    bool rowsStayRows() const { return across == 1 || across == -1; }
};

bool swapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// Rows `first` to `first + count` of a picture `width` wide (`pixel(x, y)`)
// laid into `out` where `turn` says: along the rows written where rows stay
// rows, otherwise in tiles of kTurnTile x kTurnTile, each read along its
// rows and written along the turned picture's, a whole cache line at a time.
constexpr int kTurnTile = 16;

template <class Pixel>
void layTurned(quint32 *out, const Turn &turn, int width, int first, int count, const Pixel &pixel)
{
    if (turn.rowsStayRows()) {
        for (int y = first; y < first + count; ++y) {
            quint32 *const row = out + turn.origin + qsizetype(y) * turn.down;
            if (turn.across == 1) {
                for (int x = 0; x < width; ++x)
                    row[x] = pixel(x, y);
            } else {
                for (int x = 0; x < width; ++x)
                    row[-x] = pixel(x, y);
            }
        }
        return;
    }
    quint32 tile[kTurnTile][kTurnTile];
    for (int top = first; top < first + count; top += kTurnTile) {
        const int rows = std::min(kTurnTile, first + count - top);
        for (int left = 0; left < width; left += kTurnTile) {
            const int columns = std::min(kTurnTile, width - left);
            // The next tile's rows of the turned picture, which are far
            // apart, asked for while this one is read.
            for (int i = 0; left + kTurnTile + i < width && i < kTurnTile; ++i)
                __builtin_prefetch(out + turn.origin + qsizetype(left + kTurnTile + i) * turn.across
                                       + qsizetype(top) * turn.down,
                                   1);
            for (int j = 0; j < rows; ++j)
                for (int i = 0; i < columns; ++i)
                    tile[j][i] = pixel(left + i, top + j);
            for (int i = 0; i < columns; ++i) {
                quint32 *const column =
                    out + turn.origin + qsizetype(left + i) * turn.across + qsizetype(top) * turn.down;
                if (turn.down == 1) {
                    for (int j = 0; j < rows; ++j)
                        column[j] = tile[j][i];
                } else {
                    for (int j = 0; j < rows; ++j)
                        column[-j] = tile[j][i];
                }
            }
        }
    }
}

} // namespace

QImage CPictureScaler::turned(const QImage &picture, int orientation)
{
    if (picture.isNull() || orientation < 2 || orientation > 8)
        return picture;
    if (picture.depth() != 32) {
        // Few pictures: small ones of other layouts, decoded whole.
        QImage mirrored = picture.mirrored(orientation == 2 || orientation == 3 || orientation == 7,
                                           orientation == 3 || orientation == 4 || orientation == 5);
        if (orientation < 5)
            return mirrored;
        return mirrored.transformed(QTransform().rotate(orientation == 8 ? 270 : 90));
    }
    const QSize seen = swapsSides(orientation) ? picture.size().transposed() : picture.size();
    QImage out(seen, picture.format());
    if (out.isNull())
        return QImage();
    const Turn turn(orientation, picture.size(), out.bytesPerLine() / 4);
    auto *const pixels = reinterpret_cast<quint32 *>(out.bits());
    const auto pixel = [&picture](int x, int y) {
        return reinterpret_cast<const quint32 *>(picture.constScanLine(y))[x];
    };
    for (int y = 0; y < picture.height(); y += kBandRows)
        layTurned(pixels, turn, picture.width(), y, std::min(kBandRows, picture.height() - y), pixel);
    out.setColorSpace(picture.colorSpace());
    return out;
}

// libswscale's area scaling, rows handed to it as they come. It scales into
// planes of red, green and blue (and opacity, as a channel of its own), and
// each row it makes is laid into the picture as it comes, turned as the
// picture is shown: a picture of four bytes a pixel written by libswscale
// goes through its colour model and its slow paths at three times the cost,
// where planes are scaled channel by channel by its fast ones, to the same
// values, and the planes' rows are still in the cache when they are laid. A
// JPEG's planes of luma and chroma are made colours in the same pass, at
// full chroma resolution (to four bytes a pixel straight, that took twice
// the time, or halved the chroma). Every buffer libswscale reads or writes
// is of its own layout (CSwsImage): the rows given are copied into one (or
// written there by the caller, `band`), and the planes it makes are one.
// The picture, which only this code writes, is laid out alike, its rows
// whole cache lines apart for the turned tiles, and kept by the QImage it
// becomes. Each byte of the planes and of the picture is written once: the
// picture is zeroed only where no pixel goes, the planes, which no library
// reads, not at all, and the band, when nothing is scaled, not at all
// either: then only this code reads it, and only the rows written.
struct CPictureScaler::Work
{
    // `input` the layout of the rows given; `jpeg` the JPEG's planes when
    // they are given as such.
    Work(QSize from, QSize to, QImage::Format format, AVPixelFormat input, const CPictureScaler::Planes *jpeg,
         int orientation)
        : from(from)
        , to(to)
        , turnOnly(from == to && !jpeg)
        , made(turnOnly ? to
                        : QSize(to.width() * timesMade(from.width(), to.width()),
                                to.height() * timesMade(from.height(), to.height())))
        , format(format)
        , fromPlanes(jpeg)
        , orientation(orientation)
    {
        const bool opacity = format != QImage::Format_RGB32;
        const AVPixelFormat planar = opacity ? AV_PIX_FMT_GBRAP : AV_PIX_FMT_GBRP;
        const QSize seen = swapsSides(orientation) ? to.transposed() : to;
        if (from.isEmpty() || to.isEmpty() || input == AV_PIX_FMT_NONE
            || (!turnOnly && !planes.allocate(made, planar, CSwsImage::Zeroed::Nothing))
            || !picture.allocate(seen, kPixels, CSwsImage::Zeroed::Uncovered)
            || (!jpeg
                && !rows.allocate(QSize(from.width(), kBandRows), kPixels,
                                  turnOnly ? CSwsImage::Zeroed::Nothing : CSwsImage::Zeroed::Whole)))
            return;
        if (turnOnly) {
            ready = true;
            return;
        }
        scaler = scalerContext(from, input, made, planar,
                               SWS_AREA | SWS_ACCURATE_RND | (jpeg ? 0 : SWS_FULL_CHR_H_INP), jpeg);
        ready = scaler != nullptr;
    }
    ~Work() { sws_freeContext(scaler); }

    // The next `count` rows in the input's layout, scaled, the rows made
    // laid into the picture while they are in the cache.
    bool add(const uint8_t *const in[4], const int inStride[4], int count)
    {
        if (!ready || count < 0 || count > from.height() - rowsIn)
            return false;
        if (turnOnly) {
            // Nothing to scale: the rows given are laid straight into the
            // picture, turned, while they are in the cache.
            const uint8_t *const band = in[0];
            const qsizetype stride = inStride[0];
            const int first = rowsIn;
            layTurned(reinterpret_cast<quint32 *>(picture.data[0]), turn(), to.width(), first, count,
                      [=](int x, int y) {
                          return reinterpret_cast<const quint32 *>(band + qsizetype(y - first) * stride)[x];
                      });
            rowsIn += count;
            rowsOut = rowsLaid = rowsIn;
            return true;
        }
        const int rowsMade = sws_scale(scaler, in, inStride, rowsIn, count, planes.data, planes.stride);
        rowsIn += count;
        rowsOut += std::max(rowsMade, 0);
        // Laid a tile's height at a time (the last rows when all came), so
        // that a turned picture's rows are written a cache line at a time.
        if (made == to && (rowsOut - rowsLaid >= kTurnTile || rowsIn == from.height())) {
            layRows(rowsLaid, rowsOut - rowsLaid);
            rowsLaid = rowsOut;
        }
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

    // Where the picture's pixel made at (x, y) as stored goes.
    Turn turn() const { return Turn(orientation, to, picture.stride[0] / 4); }

    // Rows `first` to `first + count` of the planes made at the size shown,
    // as pixels of four bytes (RGB32's and ARGB32's in memory: a 32-bit
    // value of opacity, red, green, blue from the top byte), opacity 255
    // without a plane of it.
    void layRows(int first, int count)
    {
        // libswscale's order of planes: green, blue, red, opacity.
        const uint8_t *const green = planes.data[0];
        const uint8_t *const blue = planes.data[1];
        const uint8_t *const red = planes.data[2];
        const uint8_t *const opacity = planes.data[3];
        const qsizetype stride = planes.stride[0];
        auto *const out = reinterpret_cast<quint32 *>(picture.data[0]);
        if (opacity)
            layTurned(out, turn(), to.width(), first, count, [=](int x, int y) {
                const qsizetype at = qsizetype(y) * stride + x;
                return quint32(opacity[at]) << 24 | quint32(red[at]) << 16 | quint32(green[at]) << 8 | blue[at];
            });
        else
            layTurned(out, turn(), to.width(), first, count, [=](int x, int y) {
                const qsizetype at = qsizetype(y) * stride + x;
                return 0xff000000u | quint32(red[at]) << 16 | quint32(green[at]) << 8 | blue[at];
            });
    }

    // The picture made at a multiple of the size shown, each block of it
    // averaged into one pixel of the picture (opacity 255 without a plane
    // of it).
    void averageBlocks()
    {
        const int across = made.width() / to.width();
        const int down = made.height() / to.height();
        const int area = across * down;
        const auto average = [&](const uint8_t *plane, qsizetype stride, int x, int y) {
            int sum = 0;
            for (int j = 0; j < down; ++j) {
                const uint8_t *row = plane + qsizetype(y * down + j) * stride;
                for (int i = 0; i < across; ++i)
                    sum += row[x * across + i];
            }
            return quint32((sum + area / 2) / area);
        };
        const qsizetype stride = planes.stride[0];
        layTurned(reinterpret_cast<quint32 *>(picture.data[0]), turn(), to.width(), 0, to.height(),
                  [&](int x, int y) {
                      const quint32 opacity = planes.data[3] ? average(planes.data[3], stride, x, y) : 255;
                      return opacity << 24 | average(planes.data[2], stride, x, y) << 16
                             | average(planes.data[0], stride, x, y) << 8 | average(planes.data[1], stride, x, y);
                  });
    }

    QImage result()
    {
        if (!ready || rowsIn != from.height() || rowsOut != made.height())
            return QImage();
        ready = false;
        if (made != to)
            averageBlocks();
        return picture.toImage(swapsSides(orientation) ? to.transposed() : to, format);
    }

    // RGB32 and ARGB32_Premultiplied as they lie in memory.
    static constexpr AVPixelFormat kPixels = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
    static constexpr int kBandRows = CPictureScaler::kBandRows;

    const QSize from;
    // As stored: the picture is `to` turned.
    const QSize to;
    // Rows of the size shown, only to be turned: no libswscale, no planes.
    const bool turnOnly;
    // What libswscale makes: the size shown, or a multiple of it where that
    // is too small for libswscale.
    const QSize made;
    const QImage::Format format;
    const bool fromPlanes;
    const int orientation;
    CSwsImage rows;
    CSwsImage planes;
    CSwsImage picture;
    SwsContext *scaler = nullptr;
    bool ready = false;
    int rowsIn = 0;
    int rowsOut = 0;
    int rowsLaid = 0;
};

CPictureScaler::CPictureScaler(QSize from, QSize to, QImage::Format format, int orientation)
    : d(std::make_unique<Work>(from, to, format, Work::kPixels, nullptr, orientation))
{
}

CPictureScaler::CPictureScaler(QSize from, QSize to, Planes planes, int orientation)
    : d(std::make_unique<Work>(from, to, QImage::Format_RGB32, planeFormat(planes), &planes, orientation))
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

QImage CPictureScaler::scaled(const QImage &picture, QSize size, int orientation)
{
    if (picture.isNull() || size.isEmpty())
        return QImage();
    // Converted a band at a time into the scaler's own rows.
    FourByteRows rows(picture);
    CPictureScaler scaler(picture.size(), size, rows.format(), orientation);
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
