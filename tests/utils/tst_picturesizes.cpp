// Pictures of extreme shapes decoded by the loader at every size they may be
// shown at. libjpeg and libswscale are not built with the
// sanitizers: a write past a buffer they are handed lands where ASan does
// not look. So this test is also built without the sanitizers and run under
// glibc's checking allocator (tst_picturesizes_checked), which ends the
// program at the first block whose bounds were written over.
#include "utils/CPictureLoader.h"

#include "CameraJpeg.h"
#include "TestPictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtTest>

#include <algorithm>
#include <vector>

namespace {

// An even colour: a channel taken for another, or a colour made from too
// few or the wrong samples, shows.
const QColor kEven(200, 60, 30);

QByteArray pngOf(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Fast: the pictures are large and even.
    writer.setCompression(1);
    return writer.write(picture) ? bytes : QByteArray();
}

// The kinds of picture a student may send, of `size` and one even colour.
enum class Kind {
    Jpeg444,
    Jpeg422,
    Jpeg440,
    Jpeg420,
    Jpeg411,
    Jpeg410,
    Jpeg31,
    JpegProgressive420,
    JpegGrey,
    JpegCmyk,
    PngColour,
    PngAlpha,
    PngGrey,
    PngGrey16,
    PngColour16Alpha,
    PngPalette,
    PngGreyAlpha,
    PngInterlaced,
};

QByteArray pictureOf(Kind kind, QSize size)
{
    using Colours = CameraJpegCoding::Colours;
    QImage even(size, QImage::Format_RGB32);
    even.fill(kEven);
    const auto jpeg = [&](CameraJpegCoding coding) { return cameraJpeg(even, coding); };
    switch (kind) {
    case Kind::Jpeg444:
        return jpeg({false, 1, 1});
    case Kind::Jpeg422:
        return jpeg({false, 2, 1});
    case Kind::Jpeg440:
        return jpeg({false, 1, 2});
    case Kind::Jpeg420:
        return jpeg({false, 2, 2});
    case Kind::Jpeg411:
        return jpeg({false, 4, 1});
    case Kind::Jpeg410:
        return jpeg({false, 4, 2});
    case Kind::Jpeg31:
        return jpeg({false, 3, 1});
    case Kind::JpegProgressive420:
        return jpeg({true, 2, 2});
    case Kind::JpegGrey:
        return jpeg({false, 1, 1, Colours::Grey});
    case Kind::JpegCmyk:
        return jpeg({false, 1, 1, Colours::Cmyk});
    case Kind::PngColour:
        return pngOf(even);
    case Kind::PngAlpha: {
        QImage seeThrough(size, QImage::Format_ARGB32);
        seeThrough.fill(QColor(kEven.red(), kEven.green(), kEven.blue(), 128));
        return pngOf(seeThrough);
    }
    case Kind::PngGrey:
        return pngOf(even.convertToFormat(QImage::Format_Grayscale8));
    case Kind::PngGrey16:
        return pngOf(even.convertToFormat(QImage::Format_Grayscale16));
    case Kind::PngColour16Alpha: {
        QImage deep(size, QImage::Format_RGBA64);
        deep.fill(QColor(kEven.red(), kEven.green(), kEven.blue(), 200));
        return pngOf(deep);
    }
    case Kind::PngPalette:
        return pngOf(even.convertToFormat(QImage::Format_Indexed8));
    case Kind::PngGreyAlpha:
        return constantPng(size, 8, 4);
    case Kind::PngInterlaced:
        return constantPng(size, 8, 2, true);
    }
    return QByteArray();
}

const char *kindName(Kind kind)
{
    static const char *const names[] = {"JPEG 4:4:4", "JPEG 4:2:2", "JPEG 4:4:0", "JPEG 4:2:0", "JPEG 4:1:1",
                                        "JPEG 4:1:0", "JPEG 3x1", "progressive JPEG 4:2:0", "grey JPEG", "CMYK JPEG",
                                        "PNG colour", "PNG with opacity", "PNG grey", "PNG grey 16 bits",
                                        "PNG colour 16 bits with opacity", "PNG palette", "PNG grey with opacity",
                                        "interlaced PNG"};
    return names[int(kind)];
}

QImage qtRead(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

// Which of the sizes below a picture is shown at.
enum class Sizes { Every, Squares, Few };

// The sizes a picture may be shown at: 1 to 16 px on a side (a square bound
// and, for Every, one side bound with the other free), and the views'
// sizes: the camera tile, a photo answer's tile, the student's tile, the
// preview, the board and the photo panel (no bound: the loader's largest
// side). Few: a pixel and the tile.
std::vector<QSize> shownSizes(Sizes which)
{
    if (which == Sizes::Few)
        return {QSize(1, 1), QSize(288, 288)};
    std::vector<QSize> sizes;
    constexpr int kFree = 1 << 20;
    for (int side = 1; side <= 16; ++side) {
        sizes.emplace_back(side, side);
        if (which == Sizes::Every) {
            sizes.emplace_back(side, kFree);
            sizes.emplace_back(kFree, side);
        }
    }
    for (const QSize view : {QSize(160, 120), QSize(240, 240), QSize(288, 288), QSize(626, 626), QSize(1280, 720),
                             QSize()})
        sizes.push_back(view);
    return sizes;
}

} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Sizes)

class TestPictureSizes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void extremeShapesAtEverySize_data();
    void extremeShapesAtEverySize();
};

void TestPictureSizes::initTestCase()
{
    // Every decode runs to its end, however slow the build.
    CPictureLoader::setTimeLimitForTesting(10 * 60 * 1000);
}

void TestPictureSizes::extremeShapesAtEverySize_data()
{
    QTest::addColumn<QSize>("full");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Sizes>("sizes");

    // A camera's frame 3 wide, a line of pixels, a long screenshot, a
    // panorama. Of the two large shapes (whose decode takes from a few
    // milliseconds to more than a second each), two kinds go to every size,
    // the kinds that are decoded whole (progressive JPEG; PNG but of 8-bit
    // colour, which Qt's reader scales as it reads) to a few, the rest to
    // the squares and the views' sizes: each reaches libswscale in a layout
    // another kind reaches it in at every size.
    for (const QSize full : {QSize(3, 250), QSize(1, 5000), QSize(1080, 8000), QSize(8000, 1080)}) {
        const bool large = full.width() * full.height() > 1000000;
        for (int k = 0; k <= int(Kind::PngInterlaced); ++k) {
            const Kind kind = Kind(k);
            Sizes sizes = Sizes::Every;
            if (large && kind != Kind::Jpeg420 && kind != Kind::JpegGrey)
                sizes = kind == Kind::JpegProgressive420 || kind > Kind::PngColour ? Sizes::Few : Sizes::Squares;
            QTest::addRow("%dx%d %s", full.width(), full.height(), kindName(kind)) << full << kind << sizes;
        }
    }
}

// Decoded at every size, each picture is of the size the loader says, and
// of the picture's own even colour in every pixel.
void TestPictureSizes::extremeShapesAtEverySize()
{
    QFETCH(QSize, full);
    QFETCH(Kind, kind);
    QFETCH(Sizes, sizes);

    const QByteArray bytes = pictureOf(kind, full);
    QVERIFY(!bytes.isEmpty());
    // The colour as Qt's reader reads it (a grey picture's grey), from a
    // small picture of the same kind: an even picture's blocks are alike.
    const QImage small = qtRead(pictureOf(kind, QSize(16, 16))).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!small.isNull());
    const QRgb meant = small.pixel(8, 8);
    for (const QSize shown : shownSizes(sizes)) {
        const CPictureLoader::Result result = CPictureLoader::decodeBytes(bytes, shown);
        const QString at = QStringLiteral("shown in %1x%2").arg(shown.width()).arg(shown.height());
        QVERIFY2(result.decoded(), qPrintable(at + QStringLiteral(": ") + result.describe()));
        QCOMPARE(result.picture.size(), CPictureLoader::decodeSize(full, shown));
        const QImage seen = result.picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        int worst = 0;
        for (int y = 0; y < seen.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(seen.constScanLine(y));
            for (int x = 0; x < seen.width(); ++x)
                worst = std::max({worst, std::abs(qRed(row[x]) - qRed(meant)), std::abs(qGreen(row[x]) - qGreen(meant)),
                                  std::abs(qBlue(row[x]) - qBlue(meant)), std::abs(qAlpha(row[x]) - qAlpha(meant))});
        }
        QVERIFY2(worst <= 6, qPrintable(at + QStringLiteral(": a colour off by %1").arg(worst)));
    }
}

QTEST_GUILESS_MAIN(TestPictureSizes)
#include "tst_picturesizes.moc"
