#pragma once

#include <QImage>
#include <QSize>

#include <memory>

// Brings a decoded picture to the size and the 4 bytes a pixel it is shown
// at, on the calling thread alone: Qt's smooth scaling and its conversions of
// large pictures spread over its global thread pool, so a decode on one of
// the loader's threads would take as many processors as that pool has. Each
// pixel made is the average of the pixels it covers (colours weighted by
// their opacity), as a picture shown smaller should be: libswscale's area
// scaling, with its own threads off. Any thread.
class CPictureScaler
{
public:
    // `picture` at `size` (neither empty), in RGB32, or in
    // ARGB32_Premultiplied when it has an alpha channel, then turned and
    // mirrored as EXIF orientation `orientation` (1 to 8) says (the sides of
    // `size` swapped for 5 to 8). Null when `picture` is, or when there is
    // no memory for the result.
    static QImage scaled(const QImage &picture, QSize size, int orientation = 1);
    // `picture` as it is in size, in one of those two formats (itself when it
    // is in one already), converted a row at a time.
    static QImage inFourBytes(const QImage &picture);
    // `picture` turned and mirrored as EXIF orientation `orientation` says,
    // in its own format: one pass over pictures of 4 bytes a pixel. Null when
    // there is no memory for it.
    static QImage turned(const QImage &picture, int orientation);

    // A picture of `from` pixels in RGB32 or ARGB32_Premultiplied (`format`)
    // scaled to `to` (neither empty) as its rows come, top to bottom: a
    // decoder hands its rows on a few at a time and the picture is never
    // held whole. The rows made are laid into the picture turned as
    // `orientation` says, while they are in the cache: a turned photo costs
    // no pass of its own. With `to` the same as `from`, the rows are only
    // laid turned: a photo its decoder gives at the size shown is never held
    // as stored too.
    CPictureScaler(QSize from, QSize to, QImage::Format format, int orientation = 1);
    // A JPEG's planes as its decoder gives them before it makes colours of
    // them: luma at `from`, blue and red chroma at one sample for
    // `chromaWidth` x `chromaHeight` pixels (1, 2 or 4 across, 1 or 2 down;
    // sides rounded up), centred among the pixels it stands for (full
    // range, BT.601), scaled to `to` in RGB32, made colours as they are
    // scaled: at the size shown, not at the decoder's.
    struct Planes
    {
        int chromaWidth = 1;
        int chromaHeight = 1;
    };
    // Whether such planes are taken.
    static bool takes(Planes planes);
    CPictureScaler(QSize from, QSize to, Planes planes, int orientation = 1);
    ~CPictureScaler();
    CPictureScaler(const CPictureScaler &) = delete;
    CPictureScaler &operator=(const CPictureScaler &) = delete;

    // The next `count` rows, `stride` bytes apart (copied); false when there
    // was no memory for the scaler, or more rows than the picture has.
    bool addRows(const uchar *first, int count, qsizetype stride);
    // Row `y` (below kBandRows) of the scaler's own band, for a caller to
    // write a row of `from` pixels into, which addBand then takes with the
    // rows above it: no copy. Null for scalers made from planes, or when
    // there was no memory for the scaler.
    static constexpr int kBandRows = 16;
    uchar *bandRow(int y);
    bool addBand(int count);
    // The next `count` rows of luma (a multiple of chromaHeight but for the
    // last), with the chroma rows that go with them, for scalers made from
    // planes: `planes` luma, blue, red, `strides` the bytes from a row to the
    // next in each. libswscale reads them by whole vectors: each plane laid
    // out as av_image_alloc lays one out (rows a multiple of 64 bytes apart,
    // room after the last).
    bool addPlaneRows(const uchar *const planes[3], const int strides[3], int count);
    // The picture at `to`, turned, once every row came; null until then.
    // Made at least 8 px a side by libswscale and averaged down where it is
    // shown smaller, as libswscale writes outside its buffers below that.
    QImage result();

private:
    struct Work;
    std::unique_ptr<Work> d;
};
