// Pictures of extreme shapes decoded by the loader at every size they may be
// shown at, and pictures that are hard to scale well compared with what Qt's
// own reader shows. libjpeg and libswscale are not built with the
// sanitizers: a write past a buffer they are handed lands where ASan does
// not look. So this test is also built without the sanitizers and run under
// glibc's checking allocator (tst_picturesizes_checked), which ends the
// program at the first block whose bounds were written over.
#include "utils/pictures/CPictureLoader.h"

#include "CameraJpeg.h"
#include "HeldPhoto.h"
#include "TestPictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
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
enum class Sizes { Every, Few };

// The sizes a picture may be shown at: 1 to 16 px on a side (a square bound,
// and one side bound with the other free), and the views' sizes: the camera
// tile, a photo answer's tile, the student's tile, the preview, the board
// and the photo panel (no bound: the loader's largest side). Few: a pixel
// and the tile.
std::vector<QSize> shownSizes(Sizes which)
{
    if (which == Sizes::Few)
        return {QSize(1, 1), QSize(288, 288)};
    std::vector<QSize> sizes;
    constexpr int kFree = 1 << 20;
    for (int side = 1; side <= 16; ++side) {
        sizes.emplace_back(side, side);
        sizes.emplace_back(side, kFree);
        sizes.emplace_back(kFree, side);
    }
    for (const QSize view : {QSize(160, 120), QSize(240, 240), QSize(288, 288), QSize(626, 626), QSize(1280, 720),
                             QSize()})
        sizes.push_back(view);
    return sizes;
}

// Peak signal to noise of `seen` against `meant`, both premultiplied, over
// every channel (opacity too: an invisible pixel's colour counts for
// nothing, a rim of it shows).
double psnr(const QImage &seen, const QImage &meant)
{
    const QImage a = seen.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = meant.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (a.size() != b.size())
        return 0;
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *p = a.constScanLine(y);
        const uchar *q = b.constScanLine(y);
        for (int i = 0; i < a.width() * 4; ++i)
            squares += double(p[i] - q[i]) * double(p[i] - q[i]);
    }
    const double mse = squares / (4.0 * a.width() * a.height());
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Sharp edges between saturated colours, across and down, with a few thin
// lines: what bleeds shows. `opacity`: the background is invisible, in a
// loud colour of its own that must never show.
QImage sharpColours(QSize size, bool opacity)
{
    QImage picture(size, QImage::Format_ARGB32);
    const QRgb colours[] = {qRgb(230, 20, 20), qRgb(20, 200, 40), qRgb(30, 40, 230), qRgb(250, 240, 20),
                            qRgb(255, 255, 255), qRgb(10, 10, 10)};
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int band = (x * 3 / std::max(1, size.width()) + y * 2 / std::max(1, size.height()) * 3) % 6;
            QRgb colour = colours[band];
            if (opacity && ((x / 5 + y / 7) % 3 == 0))
                colour = qRgba(0, 255, 0, 0);
            row[x] = colour;
        }
    }
    return picture;
}

// A picture of a few pixels, each of its own colour.
QImage tinyColours(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 97 + y * 31) % 256, (x * 53 + y * 151) % 256, (x * 11 + y * 201) % 256));
    return picture;
}

// The ways a picture is decoded: on the calling thread (the homework
// review, the pictures QML asks for), on the students' lane from a file
// (their pictures on the board, the photo panel, the preview) or from bytes
// (a camera's tile), and on the teacher's own pages' lane (the board).
enum class Way { CallingThread, SharedLane, BytesLane, TeacherPagesLane };

const char *wayName(Way way)
{
    static const char *const names[] = {"on the calling thread", "on the students' lane",
                                        "from bytes on the students' lane", "on the teacher's pages' lane"};
    return names[int(way)];
}

CPictureLoader::Result decodedThrough(Way way, const QByteArray &bytes, QSize shown)
{
    if (way == Way::CallingThread)
        return CPictureLoader::decodeBytes(bytes, shown);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("picture")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return CPictureLoader::Result();
    file.close();
    std::optional<CPictureLoader::Result> answer;
    QObject context;
    const auto done = [&answer](const CPictureLoader::Result &result) { answer = result; };
    if (way == Way::BytesLane)
        CPictureLoader::decodeBytesLater(bytes, shown, &context, done);
    else
        CPictureLoader::decodeFileLater(file.fileName(), shown, &context, done,
                                        way == Way::SharedLane ? CPictureLoader::Lane::Shared
                                                               : CPictureLoader::Lane::TeacherPages);
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 10 * 60 * 1000))
        return CPictureLoader::Result();
    return *answer;
}

} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Sizes)
Q_DECLARE_METATYPE(Way)

namespace {

// A row for each kind of picture of each shape, and the sizes it goes to.
// Under the checking allocator every kind of every shape goes to every size:
// the libraries' writes are seen there only. Under ASan, which sees our own
// code's (alike for every kind), a large shape goes to every size in one
// kind of each way to libswscale (the planes of a JPEG, the colours of a
// JPEG), the other JPEGs and the PNGs of the two layouts it takes them in
// to a few: a large PNG takes a tenth of a second or more to decode.
void addShapeRows(std::initializer_list<QSize> shapes)
{
    QTest::addColumn<QSize>("full");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Sizes>("sizes");
    for (const QSize full : shapes) {
        const bool large = full.width() * full.height() > 1000000;
        for (int k = 0; k <= int(Kind::PngInterlaced); ++k) {
            const Kind kind = Kind(k);
            Sizes sizes = Sizes::Every;
#ifndef VELTRO_PICTURES_CHECKED
            if (large && kind > Kind::PngGrey)
                continue;
            if (large && kind != Kind::Jpeg420 && kind != Kind::JpegGrey)
                sizes = Sizes::Few;
#endif
            QTest::addRow("%dx%d %s", full.width(), full.height(), kindName(kind)) << full << kind << sizes;
        }
    }
}

// Decoded at every size, each picture is of the size the loader says, and
// of the picture's own even colour in every pixel.
void decodesEvenAtEverySize()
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

} // namespace

// Three functions, one for the small shapes and one for each large one, so
// that the checked run can go in parts side by side.
class TestPictureSizes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void smallShapesAtEverySize_data();
    void smallShapesAtEverySize() { decodesEvenAtEverySize(); }
    void longScreenshotAtEverySize_data() { addShapeRows({QSize(1080, 8000)}); }
    void longScreenshotAtEverySize() { decodesEvenAtEverySize(); }
    void panoramaAtEverySize_data() { addShapeRows({QSize(8000, 1080)}); }
    void panoramaAtEverySize() { decodesEvenAtEverySize(); }
    void picturesLookAsQtsReaderShowsThem_data();
    void picturesLookAsQtsReaderShowsThem();
};

void TestPictureSizes::initTestCase()
{
    // Every decode runs to its end, however slow the build.
    CPictureLoader::setTimeLimitForTesting(10 * 60 * 1000);
}

// A camera's frame 3 wide, a line of pixels; and students' pictures that
// ended the program: a line of a photo at the preview's size, camera frames
// of 64 x 6000 and 3 x 1000 at the tiles.
void TestPictureSizes::smallShapesAtEverySize_data()
{
    addShapeRows({QSize(3, 250), QSize(1, 5000)});
    for (const QSize full : {QSize(1, 999), QSize(64, 6000), QSize(3, 1000)})
        QTest::addRow("%dx%d %s", full.width(), full.height(), kindName(Kind::Jpeg420))
            << full << Kind::Jpeg420 << Sizes::Every;
}

void TestPictureSizes::picturesLookAsQtsReaderShowsThem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<Way>("way");

    // Reduced with opacity: no rim in the colour of the invisible pixels.
    const QImage seeThrough = sharpColours(QSize(600, 400), true);
    for (const QSize shown : {QSize(250, 250), QSize(97, 97), QSize(13, 13)})
        QTest::addRow("PNG with invisible parts in %dx%d", shown.width(), shown.height())
            << pngOf(seeThrough) << shown << Way::CallingThread;
    QTest::addRow("PNG palette with invisible parts in 97x97")
        << pngOf(seeThrough.convertToFormat(QImage::Format_Indexed8)) << QSize(97, 97) << Way::CallingThread;
    // A page wider than the board with invisible parts, on every lane, at
    // the board's width, a thumbnail's, the photo panel's and the review's
    // (no size: the largest side), and a tile's.
    const QByteArray widePage = pngOf(sharpColours(QSize(1700, 500), true));
    const struct
    {
        const char *view;
        QSize shown;
        Way way;
    } kPageViews[] = {
        {"on the board", QSize(1280, 500), Way::TeacherPagesLane},
        {"in a tile", QSize(288, 288), Way::TeacherPagesLane},
        {"on the board", QSize(1280, 500), Way::SharedLane},
        {"in the photo panel", QSize(), Way::SharedLane},
        {"in a tile", QSize(288, 288), Way::BytesLane},
        {"in a thumbnail", QSize(160, 120), Way::CallingThread},
        {"in the review", QSize(), Way::CallingThread},
    };
    for (const auto &view : kPageViews)
        QTest::addRow("page with invisible parts %s, %s", view.view, wayName(view.way))
            << widePage << view.shown << view.way;
    QTest::addRow("palette page with invisible parts on the board, %s", wayName(Way::TeacherPagesLane))
        << pngOf(sharpColours(QSize(1700, 500), true).convertToFormat(QImage::Format_Indexed8))
        << QSize(1280, 500) << Way::TeacherPagesLane;
    // A photo taken with the phone held each of the eight ways: scaled (and
    // turned as its rows are made), at its own size and at half of it (read
    // at that size, turned as its rows come), and under 8 px a side (made
    // larger and averaged).
    const QImage seen = sharpColours(QSize(400, 300), false);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QByteArray held = heldPhotoJpeg(seen, orientation);
        QTest::addRow("photo of orientation %d in 160x160", orientation) << held << QSize(160, 160)
                                                                        << Way::CallingThread;
        QTest::addRow("photo of orientation %d at its size", orientation) << held << QSize() << Way::CallingThread;
        QTest::addRow("photo of orientation %d at half its size", orientation) << held << seen.size() / 2
                                                                              << Way::SharedLane;
        QTest::addRow("photo of orientation %d in 5x5", orientation) << held << QSize(5, 5) << Way::CallingThread;
    }
    for (const int orientation : {5, 6})
        QTest::addRow("photo of orientation %d on the board, %s", orientation, wayName(Way::TeacherPagesLane))
            << heldPhotoJpeg(seen, orientation) << QSize(250, 250) << Way::TeacherPagesLane;
    // Under 8 px a side, shown at its own size.
    for (const QSize small : {QSize(3, 2), QSize(1, 1), QSize(5, 7), QSize(7, 7), QSize(7, 3)})
        for (const CameraJpegCoding coding : {CameraJpegCoding{false, 1, 1}, CameraJpegCoding{false, 2, 2}})
            QTest::addRow("JPEG %dx%d of %dx%d chroma at its size", small.width(), small.height(),
                          coding.chromaWidth, coding.chromaHeight)
                << cameraJpeg(tinyColours(small), coding) << small << Way::CallingThread;
    // Sharp colour edges shown very small, in samplings libswscale has no
    // layout for and one it has.
    const QImage sharp = sharpColours(QSize(1600, 1200), false);
    for (const CameraJpegCoding coding : {CameraJpegCoding{false, 4, 1}, CameraJpegCoding{false, 3, 1},
                                         CameraJpegCoding{false, 3, 2}, CameraJpegCoding{false, 2, 2}})
        for (const QSize shown : {QSize(1, 1), QSize(3, 3), QSize(8, 8), QSize(40, 40), QSize(200, 200)})
            QTest::addRow("JPEG of %dx%d chroma in %dx%d", coding.chromaWidth, coding.chromaHeight, shown.width(),
                          shown.height())
                << cameraJpeg(sharp, coding) << shown << Way::CallingThread;
}

// Shown as Qt's reader shows it: its whole picture, turned as the camera was
// held, smoothly scaled to the size the loader decodes at, whichever way it
// is decoded.
void TestPictureSizes::picturesLookAsQtsReaderShowsThem()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    QFETCH(Way, way);

    const QImage whole = qtRead(bytes);
    QVERIFY(!whole.isNull());
    const CPictureLoader::Result result = decodedThrough(way, bytes, shown);
    QVERIFY2(result.decoded(), qPrintable(result.describe()));
    const QSize size = CPictureLoader::decodeSize(whole.size(), shown);
    QCOMPARE(result.picture.size(), size);
    const QImage meant = whole.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double db = psnr(result.picture, meant);
    std::fprintf(stderr, "%.1f dB from Qt's reader\n", db);
    // Looked at: the page's rim, and a photo turned and mirrored at once.
    const QByteArray tag(QTest::currentDataTag());
    if (tag.startsWith("page with invisible parts on the board, on the teacher")
        || tag == "photo of orientation 7 in 160x160" || tag == "photo of orientation 6 at half its size")
        QVERIFY(!saveTestPicture(result.picture, QString::fromLatin1(tag).replace(QLatin1Char(' '), QLatin1Char('_')))
                     .isEmpty());
    QVERIFY2(db >= 35.0, qPrintable(QStringLiteral("%1 dB from Qt's reader").arg(db, 0, 'f', 1)));
}

QTEST_GUILESS_MAIN(TestPictureSizes)
#include "tst_picturesizes.moc"
