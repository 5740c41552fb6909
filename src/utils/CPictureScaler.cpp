#include "utils/CPictureScaler.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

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

// libswscale's area scaling, rows handed to it as they come and the result
// written straight into the picture. Colours go through libswscale's own
// colour model at full colour resolution both ways (no chroma is shared
// between neighbours), and opacity as a channel of its own.
struct CPictureScaler::Work
{
    Work(QSize from, QSize to, QImage::Format format)
        : from(from)
        , picture(to, format)
    {
        // RGB32 and ARGB32_Premultiplied as they lie in memory.
        const AVPixelFormat pixels = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
        scaler = sws_alloc_context();
        if (!scaler || picture.isNull())
            return;
        av_opt_set_int(scaler, "srcw", from.width(), 0);
        av_opt_set_int(scaler, "srch", from.height(), 0);
        av_opt_set_int(scaler, "src_format", pixels, 0);
        av_opt_set_int(scaler, "dstw", to.width(), 0);
        av_opt_set_int(scaler, "dsth", to.height(), 0);
        av_opt_set_int(scaler, "dst_format", pixels, 0);
        av_opt_set_int(scaler, "sws_flags",
                       SWS_AREA | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP | SWS_ACCURATE_RND, 0);
        // On the calling thread alone.
        av_opt_set_int(scaler, "threads", 1, 0);
        ready = sws_init_context(scaler, nullptr, nullptr) >= 0;
    }
    ~Work() { sws_freeContext(scaler); }

    const QSize from;
    QImage picture;
    SwsContext *scaler = nullptr;
    bool ready = false;
    int rowsIn = 0;
};

CPictureScaler::CPictureScaler(QSize from, QSize to, QImage::Format format)
    : d(std::make_unique<Work>(from, to, format))
{
}

CPictureScaler::~CPictureScaler() = default;

bool CPictureScaler::addRows(const uchar *first, int count, qsizetype stride)
{
    if (!d->ready || count < 0 || count > d->from.height() - d->rowsIn)
        return false;
    const uint8_t *const in[4] = {first, nullptr, nullptr, nullptr};
    const int inStride[4] = {int(stride), 0, 0, 0};
    uint8_t *const out[4] = {d->picture.bits(), nullptr, nullptr, nullptr};
    const int outStride[4] = {int(d->picture.bytesPerLine()), 0, 0, 0};
    sws_scale(d->scaler, in, inStride, d->rowsIn, count, out, outStride);
    d->rowsIn += count;
    return true;
}

QImage CPictureScaler::result()
{
    if (!d->ready || d->rowsIn != d->from.height())
        return QImage();
    d->ready = false;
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
