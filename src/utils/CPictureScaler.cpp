#include "utils/CPictureScaler.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <vector>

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

// What each output pixel of a side takes of the input's: input pixel i spans
// [i * out, (i + 1) * out) and output pixel o spans [o * in, (o + 1) * in),
// so the weights of one output pixel add up to `in`.
struct Spans
{
    std::vector<int> first; // per output pixel, its first input pixel
    std::vector<int> begin; // per output pixel (and one after), into weights
    std::vector<quint32> weights;
};

Spans spansOf(int in, int out)
{
    Spans spans;
    spans.first.reserve(size_t(out));
    spans.begin.reserve(size_t(out) + 1);
    for (int o = 0; o < out; ++o) {
        const qint64 from = qint64(o) * in;
        const qint64 to = from + in;
        int i = int(from / out);
        spans.first.push_back(i);
        spans.begin.push_back(int(spans.weights.size()));
        for (; i < in && qint64(i) * out < to; ++i) {
            const qint64 overlap = std::min(to, qint64(i + 1) * out) - std::max(from, qint64(i) * out);
            spans.weights.push_back(quint32(overlap));
        }
    }
    spans.begin.push_back(int(spans.weights.size()));
    return spans;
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
    const int inWidth = picture.width();
    const int inHeight = picture.height();
    FourByteRows rows(picture);
    QImage out(size, rows.format());
    if (out.isNull())
        return QImage();
    const Spans across = spansOf(inWidth, size.width());
    const Spans down = spansOf(inHeight, size.height());
    // One output row's input rows, summed channel by channel with their
    // weights (at most 255 times inHeight each), then brought to 8.8 fixed
    // point before they are summed across.
    std::vector<quint64> column(size_t(inWidth) * 4);
    std::vector<quint32> fixed(size_t(inWidth) * 4);
    for (int oy = 0; oy < size.height(); ++oy) {
        std::fill(column.begin(), column.end(), 0);
        for (int k = down.begin[size_t(oy)], y = down.first[size_t(oy)]; k < down.begin[size_t(oy) + 1]; ++k, ++y) {
            const quint64 weight = down.weights[size_t(k)];
            const quint32 *in = rows.row(y);
            if (!in)
                return QImage();
            for (int x = 0; x < inWidth; ++x) {
                const quint32 pixel = in[x];
                quint64 *sum = &column[size_t(x) * 4];
                sum[0] += weight * (pixel & 0xff);
                sum[1] += weight * ((pixel >> 8) & 0xff);
                sum[2] += weight * ((pixel >> 16) & 0xff);
                sum[3] += weight * (pixel >> 24);
            }
        }
        const quint64 half = quint64(inHeight) / 2;
        for (size_t i = 0; i < column.size(); ++i)
            fixed[i] = quint32((column[i] * 256 + half) / quint64(inHeight));
        auto *line = reinterpret_cast<quint32 *>(out.scanLine(oy));
        for (int ox = 0; ox < size.width(); ++ox) {
            quint64 sum[4] = {0, 0, 0, 0};
            for (int k = across.begin[size_t(ox)], x = across.first[size_t(ox)]; k < across.begin[size_t(ox) + 1];
                 ++k, ++x) {
                const quint64 weight = across.weights[size_t(k)];
                const quint32 *f = &fixed[size_t(x) * 4];
                sum[0] += weight * f[0];
                sum[1] += weight * f[1];
                sum[2] += weight * f[2];
                sum[3] += weight * f[3];
            }
            const quint64 total = quint64(inWidth) * 256;
            quint32 pixel = 0;
            for (int c = 0; c < 4; ++c)
                pixel |= quint32(std::min<quint64>(255, (sum[c] + total / 2) / total)) << (8 * c);
            line[ox] = pixel;
        }
    }
    out.setColorSpace(picture.colorSpace());
    return out;
}
