/*
 * Makes encoded pictures for tests and checks pictures that were drawn. Plain ones go through Qt's
 * encoders, while the large ones are written piece by piece from repeated bytes, without a decoded
 * image in memory. PNG data is framed by appendPngChunk, and the functions that add chunks find
 * their place by the letters IDAT or IEND, stepping back over the length field. The JPEG writers
 * join a head, one or more scans and an end marker. Only the results of the ffmpeg tool are kept
 * between calls.
 */
#include "TestPictures.h"

#include "TiedChild.h"

#include <QBuffer>
#include <QPainter>
#include <QProcess>
#include <QCoreApplication>
#include <QDir>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

QString saveTestPicture(const QImage &image, const QString &name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/pictures");
    if (!QDir().mkpath(folder))
        return QString();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return image.save(path, "PNG") ? path : QString();
}

QString differenceFrom(const QImage &shot, const QRect &area, const QImage &picture, int tolerance)
{
    // An empty area would make the scale factors below divide by zero, and one reaching outside
    // the shot would read missing pixels, so both count as a difference.
    if (shot.isNull() || picture.isNull() || area.isEmpty() || !shot.rect().contains(area))
        return QStringLiteral("no picture of %1x%2 at %3,%4 in a shot of %5x%6")
            .arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y()).arg(shot.width()).arg(shot.height());
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    const double sx = double(source.width()) / area.width(), sy = double(source.height()) / area.height();
    constexpr int kSteps = 6;
    // Seven by seven points in whole numbers: in an area 240 wide, i = 0 gives 240 * 6 / 24 = 60
    // and i = 6 gives 240 * 18 / 24 = 180.
    for (int j = 0; j <= kSteps; ++j) {
        for (int i = 0; i <= kSteps; ++i) {
            // From 0.25 to 0.75 of the side: within a circle of radius 0.35.
            const QPoint at(area.width() * (kSteps + 2 * i) / (4 * kSteps),
                            area.height() * (kSteps + 2 * j) / (4 * kSteps));
            // Whatever a scaling filters, its pixel mixes the source's pixels
            // under it and its neighbours: its colour lies between theirs.
            const QRect under = QRect(QPoint(int((at.x() - 1) * sx), int((at.y() - 1) * sy)),
                                      QPoint(int((at.x() + 2) * sx), int((at.y() + 2) * sy)))
                                    .intersected(source.rect());
            int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
            // The corners are inclusive. With a source 200 wide over an area 100 wide, sx is 2 and
            // the point at 50 looks at source columns 98 to 104.
            for (int y = under.top(); y <= under.bottom(); ++y) {
                for (int x = under.left(); x <= under.right(); ++x) {
                    const QRgb c = source.pixel(x, y);
                    const int rgb[3] = {qRed(c), qGreen(c), qBlue(c)};
                    for (int k = 0; k < 3; ++k) {
                        low[k] = std::min(low[k], rgb[k]);
                        high[k] = std::max(high[k], rgb[k]);
                    }
                }
            }
            const QColor got = shot.pixelColor(area.topLeft() + at);
            const int rgb[3] = {got.red(), got.green(), got.blue()};
            for (int k = 0; k < 3; ++k)
                if (rgb[k] < low[k] - tolerance || rgb[k] > high[k] + tolerance)
                    return QStringLiteral("at %1,%2 of the area: %3, not between %4 and %5")
                        .arg(at.x()).arg(at.y())
                        .arg(got.name(), QColor(low[0], low[1], low[2]).name(), QColor(high[0], high[1], high[2]).name());
        }
    }
    return QString();
}

QRect paintedBounds(const QImage &image)
{
    // A null rectangle united with another gives the other, so the first visible pixel sets the
    // bounds. An image with no visible pixel returns the null rectangle.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

QImage grabQuickView(QQuickView *view)
{
    // The spy listens before the update is asked for, so the frame that follows cannot be missed.
    // The wait runs the event loop for at most two seconds, and the grab is tried even when no
    // frame came.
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

QByteArray solidPng(QSize size, const QColor &colour)
{
    // This format has no alpha, so that of the colour is dropped. The animated pictures below
    // combine the image data of two results, which works because equal sizes give equal headers.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

namespace {

void appendPngChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    uchar length[4];
    qToBigEndian(quint32(data.size()), length);
    png.append(reinterpret_cast<const char *>(length), 4);
    // The check sum covers the type and the data but not the length, so these two are joined
    // first. The length counts the data alone: an empty chunk has length 0 and takes 4 + 4 + 4 =
    // 12 bytes.
    const QByteArray body = QByteArray(type, 4) + data;
    png.append(body);
    uchar crc[4];
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))), crc);
    png.append(reinterpret_cast<const char *>(crc), 4);
}

} // namespace

QByteArray hugeGreyPng(int side)
{
    return constantPng(QSize(side, side), 8, 0);
}

QByteArray constantPng(QSize size, int bitDepth, int colourType, bool interlaced)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The bytes not set below stay 0, which is the only value PNG defines for the compression and
    // filter methods.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(size.width()), reinterpret_cast<uchar *>(header.data()));
    qToBigEndian(quint32(size.height()), reinterpret_cast<uchar *>(header.data()) + 4);
    header[8] = char(bitDepth);
    header[9] = char(colourType);
    header[12] = interlaced ? 1 : 0;
    appendPngChunk(png, "IHDR", header);

    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    // The rows of each pass: one pass of every row, or Adam7's seven.
    struct Pass
    {
        int x0, y0, dx, dy;
    };
    const std::vector<Pass> passes = interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                                : std::vector<Pass>{{0, 0, 1, 1}};
    // Runs of one byte are all there is: run-length matching packs them as
    // tightly as the full search, three times as fast.
    z_stream z{};
    // The 15 asks for the largest window with zlib's own header and check sum around the data, as
    // PNG requires.
    deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_RLE);
    QByteArray idat;
    char out[65536];
    const auto feed = [&](const QByteArray &row, bool last) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        z.avail_in = uInt(row.size());
        // A full output buffer may mean that more is waiting, so deflate is called again until it
        // leaves some room. Stopping earlier would lose the end of the stream on the last call.
        do {
            z.next_out = reinterpret_cast<Bytef *>(out);
            z.avail_out = sizeof out;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(out, int(sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    };
    for (const Pass &pass : passes) {
        // Rounds up the pixels this pass takes from a row. For a width of 10, the pass starting at
        // 4 in steps of 8 has (10 - 4 + 7) / 8 = 1, as column 12 is outside. A width of 4 has
        // none.
        const int w = size.width() > pass.x0 ? (size.width() - pass.x0 + pass.dx - 1) / pass.dx : 0;
        const int h = size.height() > pass.y0 ? (size.height() - pass.y0 + pass.dy - 1) / pass.dy : 0;
        // A pass without columns has no rows in the stream, not even their filter bytes.
        if (w == 0)
            continue;
        // One filter byte, then the pixels rounded up to whole bytes: 10 pixels of one 1-bit
        // channel take 1 + 17 / 8 = 3 bytes. The product is taken in 64 bits so that wide rows do
        // not overflow. This one row is fed again for the whole pass.
        QByteArray row(1 + int((qint64(w) * channels * bitDepth + 7) / 8), '\x80');
        row[0] = 0; // no filter
        for (int y = 0; y < h; ++y)
            feed(row, false);
    }
    feed(QByteArray(), true);
    deflateEnd(&z);
    appendPngChunk(png, "IDAT", idat);
    appendPngChunk(png, "IEND", QByteArray());
    return png;
}

namespace {

void appendJpegSegment(QByteArray &jpeg, int marker, const QByteArray &body)
{
    jpeg.append(char(0xff));
    jpeg.append(char(marker));
    // The length counts its own two bytes but not the marker, so a body of 6 bytes gives 8. The
    // field holds 16 bits, which limits a body to 65533 bytes.
    const int length = body.size() + 2;
    jpeg.append(char(length >> 8));
    jpeg.append(char(length & 0xff));
    jpeg.append(body);
}

// A JPEG of mid grey, three components at full resolution, every block's
// coefficients zero: quantisation and Huffman tables of one code each (the
// one bit 0: difference 0 for DC; end of band for AC, or a run of ends).
QByteArray constantJpegHead(QSize size, int frameMarker, int precision = 8)
{
    QByteArray jpeg("\xff\xd8", 2);
    // Samples of more than 8 bits take quantisation values of 16 bits.
    if (precision > 8)
        appendJpegSegment(jpeg, 0xdb, QByteArray(1, '\x10') + QByteArray("\0\1", 2).repeated(64));
    else
        appendJpegSegment(jpeg, 0xdb, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame;
    frame.append(char(precision));
    frame.append(char(size.height() >> 8)).append(char(size.height() & 0xff));
    frame.append(char(size.width() >> 8)).append(char(size.width() & 0xff));
    frame.append(char(3));
    for (int c = 1; c <= 3; ++c)
        frame.append(char(c)).append(char(0x11)).append(char(0));
    appendJpegSegment(jpeg, frameMarker, frame);
    // A Huffman table starts with sixteen counts, one for each code length from 1 to 16 bits. A
    // single code of one bit is therefore a 1 in the first place, followed by the one symbol it
    // stands for.
    QByteArray oneCode(16, '\0');
    oneCode[0] = 1;
    appendJpegSegment(jpeg, 0xc4, QByteArray(1, '\x00') + oneCode + QByteArray(1, '\x00'));
    // AC: end of band when sequential, a run of 16384 or more ends when
    // progressive.
    appendJpegSegment(jpeg, 0xc4, QByteArray(1, '\x10') + oneCode + QByteArray(1, frameMarker == 0xc2 ? '\xe0' : '\x00'));
    return jpeg;
}

void appendScan(QByteArray &jpeg, const QByteArray &components, int first, int last, qint64 zeroBits)
{
    QByteArray scan;
    scan.append(char(components.size()));
    for (const char c : components)
        scan.append(c).append(char(0));
    scan.append(char(first)).append(char(last)).append(char(0));
    appendJpegSegment(jpeg, 0xda, scan);
    jpeg.append(QByteArray(int(zeroBits / 8), '\0'));
    // The rest of the last byte is filled with ones, as JPEG asks: 3 bits left over give 0xff >> 3
    // = 0x1f, three zeros and five ones. The result is never 0xff, so no stuffed zero is needed
    // after it.
    if (zeroBits % 8)
        jpeg.append(char(0xff >> (zeroBits % 8)));
}

qint64 blocksOf(QSize size)
{
    // Sides are rounded up to whole blocks for one component: 10 x 9 pixels make 2 * 2 = 4 blocks.
    return qint64((size.width() + 7) / 8) * ((size.height() + 7) / 8);
}

} // namespace

QByteArray progressiveJpeg(QSize size, int repeatedScans)
{
    QByteArray jpeg = constantJpegHead(size, 0xc2);
    // The DC scan costs one bit for each block of each component. A picture of 1000 x 1000 has
    // 15625 blocks, so 46875 bits: 5859 zero bytes and 3 bits more.
    appendScan(jpeg, QByteArray("\1\2\3", 3), 0, 0, blocksOf(size) * 3);
    // The first component's AC band: one run of 32767 ends covers every
    // block of a picture up to 1448 x 1448. Its code bit, then the run's 14
    // bits (0111 1111 1111 1111, the 0xff stuffed).
    for (int i = 0; i < repeatedScans; ++i) {
        // One component, number 1, with coefficients 1 to 63. A round adds 10 bytes of segment and
        // 3 of data, so 100,000 scans take 1.3 MB.
        appendJpegSegment(jpeg, 0xda, QByteArray("\1\1\0\1\x3f\0", 6));
        jpeg.append("\x7f\xff\x00", 3);
    }
    jpeg.append("\xff\xd9", 2);
    return jpeg;
}

QByteArray scanPerComponentJpeg(QSize size)
{
    QByteArray jpeg = constantJpegHead(size, 0xc0);
    // With all 64 coefficients in one scan, a block takes two bits: one for its DC difference and
    // one for the end of band.
    for (const char c : QByteArray("\1\2\3", 3))
        appendScan(jpeg, QByteArray(1, c), 0, 63, blocksOf(size) * 2);
    jpeg.append("\xff\xd9", 2);
    return jpeg;
}

QByteArray twelveBitJpeg(QSize size)
{
    QByteArray jpeg = constantJpegHead(size, 0xc1, 12);
    appendScan(jpeg, QByteArray("\1\2\3", 3), 0, 63, blocksOf(size) * 3 * 2);
    jpeg.append("\xff\xd9", 2);
    return jpeg;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    appendPngChunk(chunk, type, data);
    return chunk;
}

QByteArray withPngChunk(const QByteArray &png, const char *type, const QByteArray &data)
{
    // Steps back from the type to the start of its chunk. Without image data the search gives -1,
    // so this is below 8 and the PNG is returned unchanged. A new chunk lands directly before the
    // first IDAT, so repeated calls leave their chunks in the order of the calls.
    const int at = png.indexOf("IDAT") - 4;
    QByteArray chunk;
    appendPngChunk(chunk, type, data);
    return at < 8 ? png : png.left(at) + chunk + png.mid(at);
}

QByteArray withEmptyPngChunks(const QByteArray &png, qint64 totalBytes)
{
    const int at = png.indexOf("IDAT") - 4;
    QByteArray chunk;
    appendPngChunk(chunk, "emPt", QByteArray());
    // Rounds down, so the result stops up to 11 bytes short: from 1000 bytes to 10000, 9000 / 12 =
    // 750 chunks. A PNG already longer than asked gets none.
    const qint64 count = std::max<qint64>(0, (totalBytes - png.size()) / chunk.size());
    return at < 8 ? png : png.left(at) + chunk.repeated(int(count)) + png.mid(at);
}

namespace {

// The bytes of `png`'s chunks of `type`, one after another.
QByteArray pngChunkData(const QByteArray &png, const char *type)
{
    QByteArray data;
    // Starts after the 8-byte signature and goes from chunk to chunk by their lengths, until too
    // little is left for even an empty one.
    for (int at = 8; at + 12 <= png.size();) {
        const int length = int(qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(png.constData()) + at));
        if (png.mid(at + 4, 4) == type)
            data += png.mid(at + 8, length);
        at += 12 + length;
    }
    return data;
}

} // namespace

QByteArray withImageDataChunks(const QByteArray &png, int chunkBytes, qint64 dataBytes)
{
    QByteArray stream = pngChunkData(png, "IDAT");
    QByteArray raw;
    {
        z_stream in{};
        inflateInit(&in);
        in.next_in = reinterpret_cast<Bytef *>(stream.data());
        in.avail_in = uInt(stream.size());
        char out[65536];
        int status = Z_OK;
        while (status == Z_OK) {
            in.next_out = reinterpret_cast<Bytef *>(out);
            in.avail_out = sizeof out;
            status = inflate(&in, Z_NO_FLUSH);
            raw.append(out, int(sizeof out - in.avail_out));
        }
        inflateEnd(&in);
        // A damaged or cut-off stream ends the loop with another status. So does a PNG without
        // image data, which means the search for IDAT further down finds one.
        if (status != Z_STREAM_END)
            return QByteArray();
    }
    z_stream z{};
    deflateInit(&z, 6);
    QByteArray data(int(deflateBound(&z, uLong(raw.size()))) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef *>(raw.data());
    z.avail_in = uInt(raw.size());
    z.next_out = reinterpret_cast<Bytef *>(data.data());
    z.avail_out = uInt(data.size());
    // Ends on a byte, after an empty stored block.
    deflate(&z, Z_SYNC_FLUSH);
    data.truncate(int(z.total_out));
    // The stream is left without a final block on purpose, because more blocks follow. The last
    // block and the check sum are added by hand below.
    deflateEnd(&z);
    // Empty stored blocks, the last one final, and the stream's check sum.
    const QByteArray emptyBlock("\x00\x00\x00\xff\xff", 5);
    // The 9 bytes are the final block and the check sum, and the 4 rounds up. With 91 bytes so far
    // and 1000 wanted, 904 / 5 = 180 blocks give 91 + 900 + 9 = 1000.
    data += emptyBlock.repeated(int(std::max<qint64>(0, (dataBytes - data.size() - 9 + 4) / 5)));
    data += QByteArray("\x01\x00\x00\xff\xff", 5);
    uchar check[4];
    // The check sum is that of the uncompressed pixels, so the empty blocks do not change it.
    qToBigEndian(quint32(adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(raw.constData()), uInt(raw.size()))),
                 check);
    data.append(reinterpret_cast<const char *>(check), 4);
    const int at = png.indexOf("IDAT") - 4;
    QByteArray made = png.left(at);
    // The last chunk takes what remains: 1000 bytes in chunks of 300 end with one of 100. The
    // chunk size must be above 0, or the loop would not advance.
    for (int from = 0; from < data.size(); from += chunkBytes)
        appendPngChunk(made, "IDAT", data.mid(from, chunkBytes));
    appendPngChunk(made, "IEND", QByteArray());
    return made;
}

QByteArray withPngChunksAfterData(const QByteArray &png, int count, int dataBytes)
{
    const int end = png.lastIndexOf("IEND") - 4;
    QByteArray chunk;
    appendPngChunk(chunk, "emPt", QByteArray(dataBytes, 'x'));
    return end < 8 ? png : png.left(end) + chunk.repeated(count) + png.mid(end);
}

QByteArray ffmpegAnimatedPng(QSize size, int frames, const QColor &first, bool still)
{
    // Made once a program: encoding the frames takes the tool seconds.
    static std::map<std::tuple<int, int, int, QRgb, bool>, QByteArray> made;
    // A reference into the store, so filling it at the end keeps the result. A failure leaves the
    // entry empty, and the next call tries again.
    QByteArray &bytes = made[{size.width(), size.height(), frames, first.rgb(), still}];
    if (!bytes.isEmpty())
        return bytes;
    QProcess ffmpeg;
    // The moving source has a filled box over the whole of frame 0 only, which gives it the wanted
    // colour. The colour's name loses its leading # to fit after 0x.
    const QString source =
        (still ? QStringLiteral("color=c=0x%3:size=%1x%2:rate=30")
               : QStringLiteral("testsrc2=size=%1x%2:rate=30,drawbox=x=0:y=0:w=iw:h=ih:color=0x%3:t=fill:"
                                "enable='eq(n,0)'"))
            .arg(size.width())
            .arg(size.height())
            .arg(first.name().mid(1));
    // Tied to the test, as every tool a test starts: it ends with the test.
    TiedChild::start(ffmpeg, QStringLiteral("ffmpeg"),
                     {"-v", "error", "-f", "lavfi", "-i", source, "-frames:v", QString::number(frames), "-plays", "0",
                      "-f", "apng", "-"});
    if (!ffmpeg.waitForStarted(10000))
        return QByteArray();
    ffmpeg.closeWriteChannel();
    if (!ffmpeg.waitForFinished(120 * 1000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return QByteArray();
    bytes = ffmpeg.readAllStandardOutput();
    return bytes;
}

namespace {

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, reinterpret_cast<uchar *>(bytes.data()));
    return bytes;
}

// A frame's control chunk: a whole picture of `size` shown for a second
// over the last, numbered `sequence`.
QByteArray frameControl(quint32 sequence, QSize size)
{
    // After the sequence number and size come two zero offsets. The last six bytes are a delay of
    // 1 over 0x1e, a thirtieth of a second, then 0 to leave the frame in place and 0 to overwrite
    // what was there.
    return bigEndian32(sequence) + bigEndian32(quint32(size.width())) + bigEndian32(quint32(size.height()))
           + bigEndian32(0) + bigEndian32(0) + QByteArray("\0\1\0\x1e\0\0", 6);
}

// `image` (a PNG of Qt's writing) animated: the animation's control before
// its image data, and its first frame's control when the image is that
// frame; then `frames` frames of `frame`'s image data, each in `pieces`
// data chunks, numbered in one sequence with their control chunks.
QByteArray animated(const QByteArray &image, bool imageIsFrame, QSize size, const QByteArray &frame, int frames,
                    int pieces)
{
    // Control and data chunks share this count, without gaps. With the image as first frame, two
    // more frames and one piece each, the controls get 0, 1 and 3 and the data 2 and 4.
    quint32 sequence = 0;
    QByteArray png =
        withPngChunk(image, "acTL", bigEndian32(quint32(frames + (imageIsFrame ? 1 : 0))) + bigEndian32(0));
    if (imageIsFrame)
        png = withPngChunk(png, "fcTL", frameControl(sequence++, size));
    png.truncate(png.lastIndexOf("IEND") - 4);
    // Rounded up so that there are never more pieces than asked: 41 bytes in two pieces are 21 and
    // 20.
    const int piece = (frame.size() + pieces - 1) / pieces;
    for (int i = 0; i < frames; ++i) {
        appendPngChunk(png, "fcTL", frameControl(sequence++, size));
        for (int from = 0; from < frame.size(); from += piece)
            appendPngChunk(png, "fdAT", bigEndian32(sequence++) + frame.mid(from, piece));
    }
    appendPngChunk(png, "IEND", QByteArray());
    return png;
}

} // namespace

QByteArray animatedPngBesideItsImage(QSize size, int frames, const QColor &still, const QColor &moving)
{
    return animated(solidPng(size, still), false, size, pngChunkData(solidPng(size, moving), "IDAT"), frames, 2);
}

QByteArray stillAnimatedPng(QSize size, int frames, const QColor &colour)
{
    const QByteArray image = solidPng(size, colour);
    return animated(image, true, size, pngChunkData(image, "IDAT"), frames, 1);
}

QByteArray withJpegSegments(const QByteArray &jpeg, int marker, const QByteArray &body, int count)
{
    QByteArray segment;
    appendJpegSegment(segment, marker, body);
    // The first two bytes are the start marker, which has to stay in front.
    return jpeg.left(2) + segment.repeated(count) + jpeg.mid(2);
}

QByteArray solidJpeg(QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

QByteArray svgDrawingFile(const QString &path)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"400\" height=\"300\">"
                          "<rect width=\"400\" height=\"300\" fill=\"white\"/>"
                          "<image x=\"0\" y=\"0\" width=\"400\" height=\"300\" xlink:href=\"%1\"/></svg>\n")
        .arg(path)
        .toUtf8();
}
