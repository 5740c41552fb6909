#pragma once

#include <QImage>
#include <QSize>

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
    // ARGB32_Premultiplied when it has an alpha channel. Null when `picture`
    // is, or when there is no memory for the result.
    static QImage scaled(const QImage &picture, QSize size);
    // `picture` as it is in size, in one of those two formats (itself when it
    // is in one already), converted a row at a time.
    static QImage inFourBytes(const QImage &picture);

private:
    CPictureScaler() = delete;
};
