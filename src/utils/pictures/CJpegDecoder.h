#pragma once

#include <QImage>

#include <functional>

class QIODevice;

// A JPEG decoded by libjpeg itself, so that its decoder scales it by eighths
// as it reads it and, where the picture is scaled after, hands its planes of
// luma and chroma to the scaler before it makes colours of them. The bytes
// are read from the device as the decoder needs them: a read the device
// refuses (its time is up) ends the decode. Any thread.
class CJpegDecoder
{
public:
    // The picture the device holds from its start, in RGB32, scaled by the
    // decoder to `eighths` / 8 a side (1 to 8, sides rounded up), then, when
    // `size` is another size, to `size` as its rows come (CPictureScaler:
    // the decoder's whole picture is never held), with its colour profile,
    // turned and mirrored as EXIF orientation `orientation` says (`size` is
    // as stored). Null when it cannot be read or a read failed.
    // Where scaling follows, the decoder reads at a larger scale its vector
    // code covers (a half for three eighths; whole for five eighths or more,
    // where the picture's layout has planes of luma and chroma, scaled
    // straight to colours): it costs less, and the picture is closer to the
    // average of what each pixel covers.
    // Bytes that end early leave the rest of the picture grey, as Qt's
    // reader does. `stop`, when given, is asked as the decoder works: true
    // ends the decode (null).
    static QImage decode(QIODevice *device, int eighths, QSize size = QSize(), int orientation = 1,
                         const std::function<bool()> &stop = {});

private:
    CJpegDecoder() = delete;
};
