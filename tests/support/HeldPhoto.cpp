/*
 * Makes JPEG photos whose stored pixels are turned or mirrored and whose EXIF orientation undoes
 * that, and names the colours a shown picture has in its quadrants. A photo is built by looking
 * up, for each stored pixel, where it is seen, then encoding the result and splicing a
 * hand-written EXIF segment into the bytes.
 */
#include "HeldPhoto.h"

#include <QBuffer>
#include <QColor>
#include <QImageWriter>
#include <QPainter>
#include <QStringList>

namespace {

// The pixel of the picture as seen at stored pixel (x, y), for a picture
// seen at `seen` and stored with `orientation` (EXIF: where the stored 0th
// row and 0th column are seen).
QPoint seenAt(int orientation, int x, int y, QSize seen)
{
    // Width and height are those of the seen picture. For orientation 6 and a seen size of 4 x 2,
    // the stored picture is 2 x 4: stored (0, 0) is seen at (3, 0), the top right, and stored (1,
    // 3) at (0, 1), the bottom left.
    const int w = seen.width();
    const int h = seen.height();
    switch (orientation) {
    case 2:
        return {w - 1 - x, y};
    case 3:
        return {w - 1 - x, h - 1 - y};
    case 4:
        return {x, h - 1 - y};
    case 5:
        return {y, x};
    case 6:
        return {w - 1 - y, x};
    case 7:
        return {w - 1 - y, h - 1 - x};
    case 8:
        return {y, h - 1 - x};
    default:
        return {x, y};
    }
}

void put16(QByteArray &out, int v, bool big)
{
    const char b[2] = {char(big ? v >> 8 : v), char(big ? v : v >> 8)};
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v, bool big)
{
    // The order of the halves and of the bytes within them must both follow `big`: 8 becomes 00 00
    // 00 08 or 08 00 00 00.
    put16(out, int(big ? v >> 16 : v & 0xffff), big);
    put16(out, int(big ? v & 0xffff : v >> 16), big);
}

// The TIFF of an APP1 segment: IFD0 with Make and Orientation.
QByteArray exifTiff(int orientation, bool big)
{
    QByteArray tiff(big ? "MM" : "II");
    put16(tiff, 42, big);
    put32(tiff, 8, big);
    put16(tiff, 2, big); // entries
    const QByteArray make("Phone\0", 6);
    // Make: ASCII, 6 bytes, past the IFD (8 + 2 + 2 * 12 + 4).
    put16(tiff, 0x010f, big);
    put16(tiff, 2, big);
    put32(tiff, quint32(make.size()), big);
    put32(tiff, 8 + 2 + 2 * 12 + 4, big);
    // Orientation: one SHORT in the first two bytes of the field.
    put16(tiff, 0x0112, big);
    put16(tiff, 3, big);
    put32(tiff, 1, big);
    put16(tiff, orientation, big);
    put16(tiff, 0, big);
    put32(tiff, 0, big); // no next IFD
    tiff.append(make);
    return tiff;
}

QString colourName(QColor c)
{
    const struct
    {
        const char *name;
        QColor colour;
    } kColours[] = {{"red", Qt::red}, {"green", Qt::green}, {"blue", Qt::blue}, {"yellow", Qt::yellow}};
    // JPEG is lossy, so each channel may be off by up to 59; a colour near none of the four comes
    // back as its hex name, which shows in a failed comparison.
    for (const auto &k : kColours)
        if (qAbs(c.red() - k.colour.red()) < 60 && qAbs(c.green() - k.colour.green()) < 60
            && qAbs(c.blue() - k.colour.blue()) < 60)
            return QLatin1String(k.name);
    return c.name();
}

} // namespace

QImage quadrantPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, size.width() - w, h, Qt::green);
    painter.fillRect(0, h, w, size.height() - h, Qt::blue);
    painter.fillRect(w, h, size.width() - w, size.height() - h, Qt::yellow);
    return image;
}

QString quadrantsOf(const QImage &shown, QRect area)
{
    QStringList names;
    // Sampling at a quarter and three quarters hits the middle of each quadrant, away from edges
    // blurred by scaling or compression. Rows are the outer loop, so the names run top left, top
    // right, bottom left, bottom right.
    for (const double fy : {0.25, 0.75})
        for (const double fx : {0.25, 0.75})
            names << colourName(shown.pixelColor(area.x() + int(area.width() * fx), area.y() + int(area.height() * fy)));
    return names.join(QLatin1Char(' '));
}

QByteArray heldPhotoJpeg(const QImage &upright, int orientation)
{
    const QImage seen = upright.convertToFormat(QImage::Format_RGB32);
    // Orientations 5 to 8 swap the axes, so the stored picture has the seen one's width as its
    // height.
    const QSize size = orientation >= 5 ? seen.size().transposed() : seen.size();
    QImage stored(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(stored.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const QPoint p = seenAt(orientation, x, y, seen.size());
            line[x] = reinterpret_cast<const QRgb *>(seen.constScanLine(p.y()))[p.x()];
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(stored))
        return QByteArray();
    return withOrientation(jpeg, orientation);
}

QByteArray withOrientation(const QByteArray &jpeg, int orientation)
{
    // The explicit length keeps both NUL bytes, which a plain C string would drop.
    const QByteArray body = QByteArray("Exif\0\0", 6) + exifTiff(orientation, orientation % 2 == 0);
    QByteArray segment("\xff\xe1", 2);
    // A JPEG segment's length is big-endian whatever the TIFF's order, and counts its own two
    // bytes: 6 + 44 bytes of body give 52.
    put16(segment, body.size() + 2, true);
    segment += body;
    return jpeg.left(2) + segment + jpeg.mid(2);
}
