#include "TestPictures.h"

#include <QBuffer>
#include <QPainter>
#include <QCoreApplication>
#include <QDir>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QtEndian>

#include <zlib.h>

QString saveTestPicture(const QImage &image, const QString &name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/pictures");
    if (!QDir().mkpath(folder))
        return QString();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return image.save(path, "PNG") ? path : QString();
}

QRect paintedBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

QImage grabQuickView(QQuickView *view)
{
    QSignalSpy frame(view, &QQuickWindow::frameSwapped);
    view->update();
    frame.wait(2000);
    const QImage image = view->grabWindow();
    if (!image.isNull())
        return image;
    return view->screen()->grabWindow(view->winId()).toImage();
}

QByteArray photoJpeg(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor("#f6f3ea"));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width(), size.height() / 10), QColor("#2a5bd7"));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

namespace {

void appendPngChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    uchar length[4];
    qToBigEndian(quint32(data.size()), length);
    png.append(reinterpret_cast<const char *>(length), 4);
    const QByteArray body = QByteArray(type, 4) + data;
    png.append(body);
    uchar crc[4];
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))), crc);
    png.append(reinterpret_cast<const char *>(crc), 4);
}

} // namespace

QByteArray hugeGreyPng(int side)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    qToBigEndian(quint32(side), reinterpret_cast<uchar *>(header.data()));
    qToBigEndian(quint32(side), reinterpret_cast<uchar *>(header.data()) + 4);
    header[8] = 8; // bit depth; colour type 0 (grey)
    appendPngChunk(png, "IHDR", header);

    z_stream z{};
    deflateInit(&z, 9);
    QByteArray row(side + 1, '\x80');
    row[0] = 0; // no filter
    QByteArray idat;
    char out[65536];
    for (int y = 0; y <= side; ++y) {
        const bool last = y == side;
        z.next_in = reinterpret_cast<Bytef *>(last ? nullptr : row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        do {
            z.next_out = reinterpret_cast<Bytef *>(out);
            z.avail_out = sizeof out;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(out, int(sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    appendPngChunk(png, "IDAT", idat);
    appendPngChunk(png, "IEND", QByteArray());
    return png;
}

