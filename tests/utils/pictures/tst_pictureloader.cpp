// The bounded picture loader: the size a picture is decoded at, what it
// takes (JPEG and PNG by their content, whatever the name says), the limits
// read from the header (pixels, the decoder's own memory, a JPEG's scans),
// the memory the decoders really take against what is counted, the budget of
// decoded pictures, the time limit, and decoding on worker threads with the
// answer on the caller's thread, on the loader's threads alone.
#include "utils/pictures/CPictureHeader.h"
#include "utils/pictures/CPictureImageProvider.h"
#include "utils/pictures/CPictureLoader.h"
#include "utils/pictures/CPictureScaler.h"

#include "CameraJpeg.h"
#include "DecodeCost.h"
#include "HeldPhoto.h"
#include "HeldPictureLane.h"
#include "TestPictures.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <optional>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <sys/syscall.h>
#include <zlib.h>
#include <unistd.h>

namespace {

QByteArray encoded(QSize size, const char *format, QImage::Format pixels = QImage::Format_RGB32,
                   bool progressive = false)
{
    QImage image(size, pixels);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A GIF of one white pixel, as any GIF reader takes it.
QByteArray oneWhitePixelGif()
{
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                      ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                      35);
}

QByteArray chopped(QByteArray bytes, int n)
{
    bytes.chop(n);
    return bytes;
}

// Where the `nth` chunk of `type` of `png` starts, walked by their lengths
// (never found in the data of another); -1 when there is none.
int pngChunkAt(const QByteArray &png, const char *type, int nth)
{
    for (int at = 8; at + 8 <= png.size();) {
        if (png.mid(at + 4, 4) == type && nth-- == 0)
            return at;
        at += 12 + int(qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(png.constData()) + at));
    }
    return -1;
}

// A PNG of 57 bytes whose text chunk claims a gigabyte: its signature and
// header, then the text chunk's length and type and a few bytes of it.
QByteArray textClaimPng()
{
    QByteArray png = solidPng(QSize(8, 8), Qt::white).left(33);
    png.append("\x40\x00\x00\x00tEXtComment\0abcdefgh", 24);
    return png;
}

// A PNG of 8 x 8 with 64 packed text chunks of a megabyte each, 64 KB in
// all.
QByteArray textBombPng()
{
    QByteArray packed(compressBound(1 << 20), '\0');
    uLongf length = uLongf(packed.size());
    const QByteArray text(1 << 20, 'a');
    compress2(reinterpret_cast<Bytef *>(packed.data()), &length, reinterpret_cast<const Bytef *>(text.constData()),
              uLong(text.size()), 9);
    packed.resize(int(length));
    QByteArray png = solidPng(QSize(8, 8), Qt::darkCyan);
    for (int i = 0; i < 64; ++i)
        png = withPngChunk(png, "zTXt", QByteArray("Comment\0\0", 9) + packed);
    return png;
}

// The picture of a file that an SVG draws: magenta, found nowhere else.
const QColor kSecretColour(255, 0, 255);

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// The highest resident size since the last reset, and the reset; -1 when
// the kernel does not say.
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// A progressive JPEG among the slowest the loader takes (a tenth of a
// second or more): 1400 x 1400 whose AC band is scanned 700 times, under the
// loader's limit on scans.
QByteArray slowJpeg()
{
    return progressiveJpeg(QSize(1400, 1400), 250);
}

// What a thread of this process has done so far: its processor time in
// clock ticks and the times it was switched in; and its name.
struct ThreadWork
{
    qint64 ticks = 0;
    qint64 switches = 0;
    QString name;
};

QHash<qint64, ThreadWork> threadWork()
{
    QHash<qint64, ThreadWork> work;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(id + QStringLiteral("/stat")));
        QFile status(tasks.filePath(id + QStringLiteral("/status")));
        QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
        if (!stat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly) || !comm.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        ThreadWork thread;
        // After the name in brackets: the state, then utime and stime as
        // the 12th and 13th fields.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        thread.ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
        for (const QByteArray &entry : status.readAll().split('\n'))
            if (entry.contains("ctxt_switches:"))
                thread.switches += entry.mid(entry.indexOf(':') + 1).trimmed().toLongLong();
        thread.name = QString::fromUtf8(comm.readAll().trimmed());
        work.insert(id.toLongLong(), thread);
    }
    return work;
}

// The ids of the threads of the loader's shared lane, each made to report
// while all of them are held. The threads stay (waiting for the loader to be
// done would end them).
QSet<qint64> sharedLaneThreads()
{
    QObject context;
    std::promise<void> gate;
    const std::shared_future<void> opened = gate.get_future().share();
    auto ids = std::make_shared<std::vector<std::atomic<qint64>>>(CPictureLoader::kThreads);
    auto held = std::make_shared<std::atomic<int>>(0);
    int done = 0;
    for (int i = 0; i < CPictureLoader::kThreads; ++i)
        CPictureLoader::runLater(
            [opened, ids, held] {
                (*ids)[size_t(held->fetch_add(1))] = qint64(syscall(SYS_gettid));
                opened.wait();
            },
            &context, [&done] { ++done; });
    const bool all = QTest::qWaitFor([&] { return held->load() == CPictureLoader::kThreads; });
    gate.set_value();
    if (!all || !QTest::qWaitFor([&] { return done == CPictureLoader::kThreads; }))
        return {};
    QSet<qint64> threads;
    for (const std::atomic<qint64> &id : *ids)
        threads.insert(id.load());
    return threads;
}

// A picture whose channels each vary on their own, across and down, with
// edges between: a channel taken for another, or a row or a column out of
// place, shows.
QImage channelPattern(QSize size, QImage::Format format)
{
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgba(x * 255 / std::max(1, size.width() - 1), ((x / 7 + y / 5) % 2) * 200 + 20,
                           y * 255 / std::max(1, size.height() - 1), format == QImage::Format_RGB32 ? 255 : (x + 2 * y) % 256);
    }
    return picture.convertToFormat(format);
}

// The exact average of what each pixel of `size` covers in `picture`
// (premultiplied channels as they are stored), as floats.
cv::Mat exactAverage(const QImage &picture, QSize size)
{
    const cv::Mat wrapped(picture.height(), picture.width(), CV_8UC4, const_cast<uchar *>(picture.constBits()),
                          size_t(picture.bytesPerLine()));
    cv::Mat floats;
    wrapped.convertTo(floats, CV_32FC4);
    cv::Mat exact;
    cv::resize(floats, exact, cv::Size(size.width(), size.height()), 0, 0, cv::INTER_AREA);
    return exact;
}

// Why this process's resident peak says nothing of what a decode takes,
// or null when it does (the peak is reset for the caller).
const char *peakMemoryUnmeasured()
{
#if defined(__SANITIZE_THREAD__)
    return "ThreadSanitizer's shadow takes several times what is allocated";
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    return "ThreadSanitizer's shadow takes several times what is allocated";
#endif
#endif
    if (!resetPeakResident() || peakResidentBytes() < 0)
        return "the kernel does not say the resident peak";
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(CameraJpegCoding)

class TestPictureLoader : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void decodeSize_data();
    void decodeSize();
    void outcomes_data();
    void outcomes();
    void cameraPhotosShow_data();
    void cameraPhotosShow();
    void photosShowAsHeld_data();
    void photosShowAsHeld();
    void exifFromOutsideIsBounded_data();
    void exifFromOutsideIsBounded();
    void scalingAveragesWhatEachPixelCovers_data();
    void scalingAveragesWhatEachPixelCovers();
    void scaledPhotosAreAsCloseAsQtsReader_data();
    void scaledPhotosAreAsCloseAsQtsReader();
    void sharedDecodesTakeNoOtherThread();
    void svgNeverDrawsTheFileItNames();
    void headerSaysWhatTheReaderSays_data();
    void headerSaysWhatTheReaderSays();
    void animatedPngsShowAsQtsReaderShowsThem_data();
    void animatedPngsShowAsQtsReaderShowsThem();
    void emptyChunksAfterTheImageDataAreRefusedAtOnce();
    void pngEndsAreReadAsQtsReaderReadsThem_data();
    void pngEndsAreReadAsQtsReaderReadsThem();
    void everyCutAndChangeAfterTheImageDataAsQtsReader();
    void scansAreCountedWhereverTheirMarkersFall_data();
    void scansAreCountedWhereverTheirMarkersFall();
    void claimsInTheHeaderTakeNothing_data();
    void claimsInTheHeaderTakeNothing();
    void sendersTakeTurns();
    void honestPhotoAmongHostileSenders();
    void decoderMemoryIsCounted_data();
    void decoderMemoryIsCounted();
    void budgetRefusesAndIsGivenBack();
    void laterAnswersOnTheCallersThread();
    void decodeStopsAtTheTimeLimit();
    void droppedDecodesFreeTheirThreads();
    void imageProviderTakesWhatTheLoaderTakes_data();
    void imageProviderTakesWhatTheLoaderTakes();
    // Last: the loader takes nothing after its end.
    void endDropsQueuedAndWaitsForRunning();
};

void TestPictureLoader::cleanup()
{
    CPictureLoader::waitForDone();
    CPictureLoader::setTimeLimitForTesting(0);
}

void TestPictureLoader::decodeSize_data()
{
    QTest::addColumn<QSize>("full");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("smaller than shown: as it is") << QSize(64, 48) << QSize(200, 100) << QSize(64, 48);
    QTest::newRow("larger: fits, aspect kept") << QSize(4000, 3000) << QSize(400, 400) << QSize(400, 300);
    QTest::newRow("nothing shown: the side limit") << QSize(4000, 3000) << QSize() << QSize(2048, 1536);
    QTest::newRow("shown larger than allowed") << QSize(8000, 8000) << QSize(5000, 5000) << QSize(2048, 2048);
    QTest::newRow("tall page at the board's width: pixel bound")
        << QSize(1000, 8000) << QSize(1000, 8000) << QSize(724, 5792);
    QTest::newRow("one pixel high stays one") << QSize(30000, 1) << QSize(300, 300) << QSize(300, 1);
    QTest::newRow("no picture") << QSize() << QSize(300, 300) << QSize();
}

void TestPictureLoader::decodeSize()
{
    QFETCH(QSize, full);
    QFETCH(QSize, shown);
    QFETCH(QSize, expected);
    const QSize size = CPictureLoader::decodeSize(full, shown);
    QCOMPARE(size, expected);
    QVERIFY(qint64(size.width()) * size.height() <= CPictureLoader::kMaxDecodedPixels);
}

void TestPictureLoader::outcomes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QSize>("decoded");

    const int ok = int(CPictureLoader::Outcome::Decoded);
    const int tooLarge = int(CPictureLoader::Outcome::TooLarge);
    const int wrongFormat = int(CPictureLoader::Outcome::WrongFormat);
    const int unreadable = int(CPictureLoader::Outcome::Unreadable);
    QTest::newRow("png at the size shown") << encoded(QSize(800, 600), "PNG") << "page.png" << QSize(400, 400) << ok
                                           << QSize(400, 300);
    QTest::newRow("jpeg at the size shown") << encoded(QSize(800, 600), "JPG") << "photo.jpg" << QSize(80, 80) << ok
                                            << QSize(80, 60);
    QTest::newRow("16-bit png brought to 4 bytes a pixel")
        << encoded(QSize(64, 64), "PNG", QImage::Format_RGBA64) << "page.png" << QSize() << ok << QSize(64, 64);
    // What the name says is not asked: the content decides.
    QTest::newRow("png named .svg") << encoded(QSize(800, 600), "PNG") << "page.svg" << QSize(400, 400) << ok
                                    << QSize(400, 300);
    QTest::newRow("jpeg named .svg") << encoded(QSize(800, 600), "JPG") << "photo.svg" << QSize(400, 400) << ok
                                     << QSize(400, 300);
    // Pictures of other formats are refused undecoded, whatever their name.
    QTest::newRow("svg named .png") << svgDrawingFile(QStringLiteral("/etc/hostname")) << "page.png" << QSize()
                                    << wrongFormat << QSize(0, 0);
    QTest::newRow("gif") << oneWhitePixelGif() << "photo.gif" << QSize() << wrongFormat << QSize(0, 0);
    QTest::newRow("bmp named .jpg") << encoded(QSize(64, 64), "BMP") << "photo.jpg" << QSize() << wrongFormat
                                    << QSize(0, 0);
    QTest::newRow("an error page") << QByteArray("<html><body>502 Bad Gateway</body></html>") << "photo.jpg"
                                   << QSize() << unreadable << QSize(0, 0);
    // Judged from the header's bytes: a chunk that goes past the end of the
    // file is a file cut short (or a claim of memory), and the system's
    // decoder takes 8-bit samples only.
    QTest::newRow("header only") << hugeGreyPng(100).left(60) << "page.png" << QSize() << unreadable << QSize(0, 0);
    QTest::newRow("png cut short in its image data")
        << chopped(solidPng(QSize(300, 200), Qt::darkCyan), 40) << "page.png" << QSize() << unreadable << QSize(0, 0);
    QTest::newRow("57-byte png claiming a 1 GiB text chunk")
        << textClaimPng() << "page.png" << QSize() << unreadable << QSize(0, 0);
    // A thousand chunks or segments before the image data at most: no
    // honest picture has that many, and each costs every reader a step.
    const QByteArray cyan = solidPng(QSize(300, 200), Qt::darkCyan);
    const int most = CPictureHeader::kMostPartsBeforeImage;
    QTest::newRow("png of nearly the most chunks before its image data")
        << withEmptyPngChunks(cyan, cyan.size() + (most - 10) * 12) << "page.png" << QSize() << ok << QSize(300, 200);
    QTest::newRow("png of one chunk more") << withEmptyPngChunks(cyan, cyan.size() + most * 12) << "page.png"
                                           << QSize() << unreadable << QSize(0, 0);
    // Image data in more chunks than any encoder writes: each costs the
    // reader a step, where it cannot be stopped between them.
    const QByteArray small = solidPng(QSize(64, 64), Qt::darkCyan);
    const qint64 mostData = CPictureHeader::mostImageDataChunks(QSize(64, 64));
    QTest::newRow("png of image data in nearly the most chunks")
        << withImageDataChunks(small, 1, mostData - 10) << "page.png" << QSize() << ok << QSize(64, 64);
    QTest::newRow("png of image data in a chunk too many")
        << withImageDataChunks(small, 1, mostData + 1) << "page.png" << QSize() << unreadable << QSize(0, 0);
    // What follows the image data its reader is never given, but its
    // chunks, framing counted, average no fewer bytes than an animation's
    // frames take: not a download's worth of empty ones.
    QTest::newRow("png of 2.8 million empty chunks after its image data")
        << withPngChunksAfterData(small, 32 * 1024 * 1024 / 12) << "page.png" << QSize() << unreadable
        << QSize(0, 0);
    const int least = CPictureHeader::kMinAverageChunkAfterImage - 12;
    QTest::newRow("png of chunks after its image data at the least average")
        << withPngChunksAfterData(small, 4000, least) << "page.png" << QSize() << ok << QSize(64, 64);
    QTest::newRow("png of chunks after its image data a byte under the least average")
        << withPngChunksAfterData(small, 4000, least - 1) << "page.png" << QSize() << unreadable << QSize(0, 0);
    QTest::newRow("animated png, 300 frames from FFmpeg")
        << ffmpegAnimatedPng(QSize(160, 120), 300, QColor(40, 120, 200)) << "page.png" << QSize(100, 100) << ok
        << QSize(100, 75);
    QTest::newRow("jpeg of a segment too many before its scan")
        << withJpegSegments(encoded(QSize(64, 48), "JPG"), 0xfe, "note", most) << "photo.jpg" << QSize()
        << unreadable << QSize(0, 0);
    QTest::newRow("12-bit jpeg") << twelveBitJpeg(QSize(64, 48)) << "photo.jpg" << QSize() << unreadable
                                 << QSize(0, 0);
    // Text is never unpacked: a picture with 64 MB of it in packed chunks
    // shows as it would without.
    QTest::newRow("png with 64 MB of packed text") << textBombPng() << "page.png" << QSize() << ok << QSize(8, 8);
    // Refused from the header: too many pixels.
    QTest::newRow("20000 x 20000") << hugeGreyPng(20000) << "page.png" << QSize(400, 400) << tooLarge << QSize(0, 0);
    QTest::newRow("one pixel over the limit") << hugeGreyPng(8001) << "page.png" << QSize() << tooLarge << QSize(0, 0);
    QTest::newRow("at the limit, 8-bit grey and alpha scaled as it is read")
        << constantPng(QSize(8000, 8000), 8, 4) << "page.png" << QSize(300, 300) << ok << QSize(300, 300);
    // Refused from the header: the decoder would hold more than one picture
    // may take (the whole picture at full size, and a converted copy).
    QTest::newRow("8-bit grey at the limit, decoded whole")
        << hugeGreyPng(8000) << "page.png" << QSize(300, 300) << tooLarge << QSize(0, 0);
    QTest::newRow("16 bits a channel, 4000 x 4000")
        << constantPng(QSize(4000, 4000), 16, 6) << "page.png" << QSize(300, 300) << tooLarge << QSize(0, 0);
    QTest::newRow("16 bits a channel, 2000 x 2000")
        << constantPng(QSize(2000, 2000), 16, 6) << "page.png" << QSize(500, 500) << ok << QSize(500, 500);
    QTest::newRow("interlaced colour, 5200 x 5200")
        << constantPng(QSize(5200, 5200), 8, 2, true) << "page.png" << QSize(300, 300) << tooLarge << QSize(0, 0);
    QTest::newRow("progressive 16000 x 4000") << progressiveJpeg(QSize(16000, 4000)) << "photo.jpg" << QSize(400, 100)
                                              << tooLarge << QSize(0, 0);
    QTest::newRow("a scan per component, 16000 x 4000")
        << scanPerComponentJpeg(QSize(16000, 4000)) << "photo.jpg" << QSize(400, 100) << tooLarge << QSize(0, 0);
    QTest::newRow("progressive from Qt's writer, 2000 x 1500")
        << encoded(QSize(2000, 1500), "JPG", QImage::Format_RGB32, true) << "photo.jpg" << QSize(400, 400) << ok
        << QSize(400, 300);
    // Refused from the markers: a scan repeated without end.
    QTest::newRow("1000 x 1000 scanned 100,000 times")
        << progressiveJpeg(QSize(1000, 1000), 100000) << "photo.jpg" << QSize() << tooLarge << QSize(0, 0);
    // A progressive decoder keeps and goes over every block of the picture,
    // whatever size it is shown at: a few KB claiming 27 MP in full colour
    // would hold a thread for seconds. Refused from the header, on every
    // lane (the costly lane takes more than the others: picturelanes); an
    // honest progressive page of 10 MP as cameras code it is taken.
    QTest::newRow("progressive 5200 x 5200 in 5 KB, shown small")
        << progressiveJpeg(QSize(5200, 5200), 390) << "photo.jpg" << QSize(150, 150) << tooLarge << QSize(0, 0);
    QTest::newRow("progressive 5200 x 5200, one scan")
        << progressiveJpeg(QSize(5200, 5200)) << "photo.jpg" << QSize(150, 150) << tooLarge << QSize(0, 0);
    QTest::newRow("progressive from Qt's writer, 3500 x 3000")
        << encoded(QSize(3500, 3000), "JPG", QImage::Format_RGB32, true) << "photo.jpg" << QSize(350, 350) << ok
        << QSize(350, 300);
}

void TestPictureLoader::outcomes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(QSize, shown);
    QFETCH(int, outcome);
    QFETCH(QSize, decoded);

    const int ok = int(CPictureLoader::Outcome::Decoded);
    // What a picture comes to, however slow the machine: the time limit is
    // tested on its own.
    CPictureLoader::setTimeLimitForTesting(10 * 60 * 1000);
    const qint64 before = CPictureLoader::heldBytes();
    {
        const CPictureLoader::Result result = CPictureLoader::decodeBytes(bytes, shown);
        QVERIFY2(int(result.outcome) == outcome, qPrintable(result.describe()));
        QCOMPARE(result.picture.size(), decoded);
        if (result.decoded()) {
            QVERIFY(result.picture.depth() <= 32);
            QCOMPARE(CPictureLoader::heldBytes(), before + result.picture.sizeInBytes());
            QVERIFY(result.decoderBytes <= CPictureLoader::kMaxPictureBytes);
        } else {
            QCOMPARE(CPictureLoader::heldBytes(), before);
        }
        // A JPEG's scans are counted no further than the scan that goes
        // over the limit: a file of endless scans costs the walk over its
        // markers no more than an honest picture's.
        const QRegularExpressionMatch scans =
            QRegularExpression(QStringLiteral("scans go through (\\d+) blocks")).match(result.detail);
        if (scans.hasMatch()) {
            const qint64 fullBlocks =
                qint64((result.fullSize.width() + 7) / 8) * ((result.fullSize.height() + 7) / 8);
            QVERIFY2(scans.captured(1).toLongLong() <= CPictureLoader::kMaxJpegScanBlocks + 4 * fullBlocks,
                     qPrintable(result.detail));
        }
        if (result.outcome == CPictureLoader::Outcome::WrongFormat)
            QVERIFY2(QRegularExpression(QStringLiteral("svg|gif|bmp")).match(result.describe()).hasMatch(),
                     qPrintable(result.describe()));
        // A file says the same as its bytes, and its header alone says
        // whether it will be taken.
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath(fileName), bytes);
        QVERIFY(!path.isEmpty());
        QCOMPARE(int(CPictureLoader::decodeFile(path, shown).outcome), outcome);
        QCOMPARE(int(CPictureLoader::examineFile(path).outcome), outcome);
        // Where the header is read alone (the GUI thread), all but a JPEG's
        // scans and a PNG's chunks from its image data on are judged.
        const bool wholeFileSays = scans.hasMatch() || result.detail.contains(QLatin1String("image data comes in"))
                                   || result.detail.contains(QLatin1String("after its image data"));
        QCOMPARE(CPictureLoader::headerSize(path).isValid(),
                 outcome == ok || outcome == int(CPictureLoader::Outcome::TooLarge) || wholeFileSays);
        QCOMPARE(int(CPictureLoader::examineFileHeader(path).outcome), wholeFileSays ? ok : outcome);
    }
    QCOMPARE(CPictureLoader::heldBytes(), before);
}

void TestPictureLoader::cameraPhotosShow_data()
{
    QTest::addColumn<QSize>("full");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<QSize>("chroma");

    const QSize phones(2, 2);
    const QSize halfColour(2, 1);
    const QSize fullColour(1, 1);
    QTest::newRow("12 MP 4000 x 3000, progressive") << QSize(4000, 3000) << true << phones;
    QTest::newRow("12 MP 4032 x 3024, progressive") << QSize(4032, 3024) << true << phones;
    QTest::newRow("12 MP 3024 x 4032 upright, progressive") << QSize(3024, 4032) << true << phones;
    QTest::newRow("12 MP 4032 x 3024, progressive, 2 x 1 chroma") << QSize(4032, 3024) << true << halfColour;
    QTest::newRow("12 MP 4032 x 3024, progressive, full colour") << QSize(4032, 3024) << true << fullColour;
    QTest::newRow("12 MP 4032 x 3024, sequential") << QSize(4032, 3024) << false << phones;
    QTest::newRow("12 MP 3999 x 2999, progressive") << QSize(3999, 2999) << true << phones;
    QTest::newRow("16 MP 4608 x 3456, progressive") << QSize(4608, 3456) << true << phones;
    QTest::newRow("16 MP 4624 x 3468, progressive, 2 x 1 chroma") << QSize(4624, 3468) << true << halfColour;
    QTest::newRow("16 MP 4608 x 3456, sequential, full colour") << QSize(4608, 3456) << false << fullColour;
    QTest::newRow("A4 at 300 dpi, progressive, full colour") << QSize(2480, 3508) << true << fullColour;
    QTest::newRow("A4 at 300 dpi, progressive") << QSize(2480, 3508) << true << phones;
    QTest::newRow("A4 at 300 dpi, sequential, full colour") << QSize(2480, 3508) << false << fullColour;
}

void TestPictureLoader::cameraPhotosShow()
{
    QFETCH(QSize, full);
    QFETCH(bool, progressive);
    QFETCH(QSize, chroma);

    CPictureLoader::setTimeLimitForTesting(10 * 60 * 1000);
    QTemporaryDir dir;
    const QString path =
        writeFile(dir.filePath(QStringLiteral("photo.jpg")),
                  cameraJpeg(full, CameraJpegCoding{progressive, chroma.width(), chroma.height()}));
    QVERIFY(!path.isEmpty());
    QCOMPARE(CPictureLoader::examineFile(path).outcome, CPictureLoader::Outcome::Decoded);
    // On a board 1280 wide, as a photo answer's tile, and at no size given.
    for (const QSize shown : {QSize(1280, full.height()), QSize(240, 240), QSize()}) {
        std::optional<CPictureLoader::Result> answer;
        QObject context;
        CPictureLoader::decodeFileLater(path, shown, &context,
                                        [&](const CPictureLoader::Result &result) { answer = result; });
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 60000);
        QVERIFY2(answer->decoded(), qPrintable(answer->describe()));
        const QImage &picture = answer->picture;
        QCOMPARE(picture.size(), CPictureLoader::decodeSize(full, shown));
        QVERIFY(picture.depth() == 32);
        // Opaque as RGB32 must be, in memory too.
        QCOMPARE(picture.format(), QImage::Format_RGB32);
        QCOMPARE(qAlpha(reinterpret_cast<const QRgb *>(picture.constScanLine(picture.height() / 2))[picture.width() / 3]),
                 255);
        // The page as it was taken, its edges too: the band along the top,
        // the mark in the bottom right corner, paper between.
        const auto near = [](QColor seen, QColor meant) {
            return std::abs(seen.red() - meant.red()) < 40 && std::abs(seen.green() - meant.green()) < 40
                   && std::abs(seen.blue() - meant.blue()) < 40;
        };
        const QColor band = picture.pixelColor(picture.width() / 2, 1);
        const QColor mark = picture.pixelColor(picture.width() - 2, picture.height() - 2);
        QVERIFY2(near(band, QColor(40, 90, 200)), qPrintable(band.name()));
        QVERIFY2(near(mark, QColor(210, 30, 30)), qPrintable(mark.name()));
        QVERIFY2(qGray(picture.pixel(picture.width() / 4, picture.height() / 2)) > 100, qPrintable(answer->describe()));
    }
}

void TestPictureLoader::photosShowAsHeld_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("shown");

    for (int orientation = 1; orientation <= 8; ++orientation) {
        QTest::addRow("orientation %d, whole", orientation) << orientation << QSize();
        // Read by halves at the size shown: turned as its rows come.
        QTest::addRow("orientation %d, half", orientation) << orientation << QSize(600, 400);
        // On the board, read by eighths and scaled the rest; as a tile.
        QTest::addRow("orientation %d, board", orientation) << orientation << QSize(700, 700);
        QTest::addRow("orientation %d, tile", orientation) << orientation << QSize(120, 120);
    }
}

// A photo taken with the phone held any of the eight ways is shown as it was
// seen, at the size it was seen, from the file and from its bytes, and its
// header gives that size to lay it out.
void TestPictureLoader::photosShowAsHeld()
{
    QFETCH(int, orientation);
    QFETCH(QSize, shown);

    const QSize seen(1200, 800);
    const QByteArray bytes = heldPhotoJpeg(quadrantPicture(seen), orientation);
    QTemporaryDir dir;
    const QString path = writeFile(dir.filePath(QStringLiteral("photo.jpg")), bytes);
    QVERIFY(!path.isEmpty());
    QCOMPARE(CPictureLoader::headerSize(path), seen);
    QCOMPARE(CPictureLoader::examineFileHeader(path).fullSize, seen);
    const CPictureLoader::Result fromFile = CPictureLoader::decodeFile(path, shown);
    const CPictureLoader::Result fromBytes = CPictureLoader::decodeBytes(bytes, shown);
    for (const CPictureLoader::Result &result : {fromFile, fromBytes}) {
        QVERIFY2(result.decoded(), qPrintable(result.describe()));
        QCOMPARE(result.fullSize, seen);
        QCOMPARE(result.picture.size(), CPictureLoader::decodeSize(seen, shown));
        QCOMPARE(quadrantsOf(result.picture, result.picture.rect()), kQuadrantsUpright);
    }
    // Looked at: every way it was held, as its rows come turned at half its
    // size; a quarter turn whole too.
    if (shown == QSize(600, 400) || (orientation == 6 && shown.isEmpty()))
        QVERIFY(!saveTestPicture(fromFile.picture, QStringLiteral("loader_orientation_%1_%2x%3")
                                                       .arg(orientation)
                                                       .arg(fromFile.picture.width())
                                                       .arg(fromFile.picture.height()))
                     .isEmpty());
}

void TestPictureLoader::exifFromOutsideIsBounded_data()
{
    QTest::addColumn<QByteArray>("tiff"); // after "Exif\0\0"
    QTest::addColumn<bool>("turned");     // shown a quarter turned (orientation 6)

    // Little-endian TIFF with IFD0 at 8 holding `entries` entries.
    const auto ifd = [](int entries) {
        QByteArray t("II*\0\x08\0\0\0", 8);
        t.append(char(entries & 0xff)).append(char(entries >> 8));
        return t;
    };
    const QByteArray orientation6("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 12);
    QTest::newRow("honest") << ifd(1) + orientation6 << true;
    QTest::newRow("count past the segment") << ifd(65535) + orientation6 << true;
    QTest::newRow("count past the segment, entry cut") << ifd(2) + orientation6.left(11) << false;
    QTest::newRow("IFD past the segment") << QByteArray("II*\0\xff\xff\xff\x7f", 8) + orientation6 << false;
    QTest::newRow("IFD at the end of 32 bits") << QByteArray("MM\0*\xff\xff\xff\xff", 8) << false;
    QTest::newRow("IFD inside the header") << QByteArray("II*\0\x02\0\0\0", 8) + orientation6 << false;
    QTest::newRow("orientation 9") << ifd(1) + QByteArray("\x12\x01\x03\0\x01\0\0\0\x09\0\0\0", 12) << false;
    QTest::newRow("orientation 0") << ifd(1) + QByteArray("\x12\x01\x03\0\x01\0\0\0\0\0\0\0", 12) << false;
    QTest::newRow("orientation as a LONG") << ifd(1) + QByteArray("\x12\x01\x04\0\x01\0\0\0\x06\0\0\0", 12)
                                           << false;
    QTest::newRow("no byte order") << QByteArray("XX*\0\x08\0\0\0\x01\0", 10) + orientation6 << false;
    QTest::newRow("empty") << QByteArray() << false;
}

// The EXIF segment is the sender's: offsets and counts that point past it,
// values out of range and the wrong types are read as no orientation, never
// past the segment (ASan), and the picture still shows.
void TestPictureLoader::exifFromOutsideIsBounded()
{
    QFETCH(QByteArray, tiff);
    QFETCH(bool, turned);

    const QSize stored(64, 32);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(quadrantPicture(stored).save(&buffer, "JPG"));
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    const QByteArray segment =
        QByteArray("\xff\xe1", 2) + char((body.size() + 2) >> 8) + char((body.size() + 2) & 0xff) + body;
    // Its own copy: a read past the segment's end is a read past the bytes.
    const QByteArray bytes = buffer.data().left(2) + segment + buffer.data().mid(2);
    const CPictureLoader::Result result = CPictureLoader::decodeBytes(bytes, QSize());
    QVERIFY2(result.decoded(), qPrintable(result.describe()));
    QCOMPARE(result.picture.size(), turned ? stored.transposed() : stored);
    // The segment alone, as a header's last bytes.
    QCOMPARE(CPictureLoader::decodeBytes(QByteArray("\xff\xd8", 2) + segment, QSize()).outcome,
             CPictureLoader::Outcome::Unreadable);
}

void TestPictureLoader::scalingAveragesWhatEachPixelCovers_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<int>("format");

    const int opaque = int(QImage::Format_RGB32);
    const int premultiplied = int(QImage::Format_ARGB32_Premultiplied);
    // What a decoder at eighths leaves to be scaled: a little, a third, by
    // whole and by uneven steps; a picture a line high; with opacity.
    QTest::newRow("630 x 473 to 512 x 384") << QSize(630, 473) << QSize(512, 384) << opaque;
    QTest::newRow("378 x 284 to 320 x 240") << QSize(378, 284) << QSize(320, 240) << opaque;
    QTest::newRow("400 x 300 to 100 x 75") << QSize(400, 300) << QSize(100, 75) << opaque;
    QTest::newRow("301 x 203 to 123 x 77") << QSize(301, 203) << QSize(123, 77) << opaque;
    QTest::newRow("1000 x 1 to 37 x 1") << QSize(1000, 1) << QSize(37, 1) << opaque;
    QTest::newRow("with opacity, 301 x 203 to 123 x 77") << QSize(301, 203) << QSize(123, 77) << premultiplied;
}

void TestPictureLoader::scalingAveragesWhatEachPixelCovers()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(int, format);

    const QImage picture = channelPattern(from, QImage::Format(format));
    const QImage whole = CPictureScaler::scaled(picture, to);
    QCOMPARE(whole.size(), to);
    QCOMPARE(whole.format(), QImage::Format(format));
    // Rows handed on a few at a time, as a decoder does, make the same.
    CPictureScaler scaler(from, to, QImage::Format(format));
    for (int y = 0; y < from.height(); y += 16)
        QVERIFY(scaler.addRows(picture.constScanLine(y), std::min(16, from.height() - y), picture.bytesPerLine()));
    QVERIFY(!scaler.addRows(picture.constScanLine(0), 1, picture.bytesPerLine()));
    const QImage banded = scaler.result();
    QCOMPARE(banded, whole);

    // Each channel within a step or two of the exact average, opacity too:
    // the planes come back in their places.
    const cv::Mat exact = exactAverage(picture, to);
    double worst = 0;
    for (int y = 0; y < to.height(); ++y) {
        const uchar *seen = whole.constScanLine(y);
        const float *meant = exact.ptr<float>(y);
        for (int i = 0; i < to.width() * 4; ++i)
            worst = std::max(worst, std::abs(double(seen[i]) - double(meant[i])));
    }
    QVERIFY2(worst <= 2.0, qPrintable(QString::number(worst)));
    // Premultiplied stays so: no colour above its opacity.
    if (format == int(QImage::Format_ARGB32_Premultiplied)) {
        for (int y = 0; y < to.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(whole.constScanLine(y));
            for (int x = 0; x < to.width(); ++x)
                QVERIFY(qRed(row[x]) <= qAlpha(row[x]) && qGreen(row[x]) <= qAlpha(row[x])
                        && qBlue(row[x]) <= qAlpha(row[x]));
        }
    }
}

void TestPictureLoader::scaledPhotosAreAsCloseAsQtsReader_data()
{
    QTest::addColumn<QSize>("full");
    QTest::addColumn<int>("width");
    QTest::addColumn<CameraJpegCoding>("coding");

    using Colours = CameraJpegCoding::Colours;
    const QSize full(1600, 1200);
    // Five eighths or more of a photo of subsampled chroma: read whole as
    // planes, scaled from them; every sampling libswscale has planes for.
    QTest::newRow("2 x 2 chroma, five eighths") << full << 990 << CameraJpegCoding{false, 2, 2};
    QTest::newRow("2 x 2 chroma, progressive") << full << 990 << CameraJpegCoding{true, 2, 2};
    QTest::newRow("2 x 1 chroma") << full << 990 << CameraJpegCoding{false, 2, 1};
    QTest::newRow("1 x 2 chroma") << full << 990 << CameraJpegCoding{false, 1, 2};
    QTest::newRow("4 x 1 chroma") << full << 990 << CameraJpegCoding{false, 4, 1};
    QTest::newRow("2 x 2 chroma, seven eighths") << full << 1390 << CameraJpegCoding{false, 2, 2};
    // Shown at more than seven eighths: as the decoder makes its colours.
    QTest::newRow("2 x 2 chroma, a little smaller") << full << 1500 << CameraJpegCoding{false, 2, 2};
    QTest::newRow("2 x 2 chroma, odd sides, odd width")
        << QSize(1603, 1201) << 991 << CameraJpegCoding{true, 2, 2};
    // Three eighths read by halves; a quarter as it is asked.
    QTest::newRow("2 x 2 chroma, three eighths") << full << 560 << CameraJpegCoding{false, 2, 2};
    QTest::newRow("2 x 2 chroma, a quarter") << full << 380 << CameraJpegCoding{true, 2, 2};
    // Read as colours by the decoder, then scaled.
    QTest::newRow("full colour, five eighths") << full << 990 << CameraJpegCoding{false, 1, 1};
    QTest::newRow("grey, five eighths") << full << 990 << CameraJpegCoding{false, 1, 1, Colours::Grey};
    QTest::newRow("CMYK, five eighths") << full << 990 << CameraJpegCoding{false, 1, 1, Colours::Cmyk};
}

// A photo shown smaller is at least as close to the exact average of what
// each pixel covers (in Qt's reader's whole picture) as Qt's reader makes
// it: a chroma plane taken for another, colours of the wrong range, chroma
// out of place or a band of rows left out would each take it well below.
void TestPictureLoader::scaledPhotosAreAsCloseAsQtsReader()
{
    QFETCH(QSize, full);
    QFETCH(int, width);
    QFETCH(CameraJpegCoding, coding);

    CPictureLoader::setTimeLimitForTesting(10 * 60 * 1000);
    // The rows' pattern is made once for each size: it is the same picture
    // whatever the coding.
    static QImage pattern;
    if (pattern.size() != full)
        pattern = channelPattern(full, QImage::Format_RGB32);
    const QByteArray bytes = cameraJpeg(pattern, coding);
    const QSize shown(width, full.height());
    const QSize size = CPictureLoader::decodeSize(full, shown);
    const CPictureLoader::Result result = CPictureLoader::decodeBytes(bytes, shown);
    QVERIFY2(result.decoded(), qPrintable(result.describe()));
    QCOMPARE(result.picture.size(), size);
    QCOMPARE(result.picture.format(), QImage::Format_RGB32);

    const auto read = [&bytes](QSize scaled) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        reader.setScaledSize(scaled);
        return reader.read().convertToFormat(QImage::Format_RGB32);
    };
    const cv::Mat exact = exactAverage(read(QSize()), size);
    // Peak signal to noise against the exact average, over the colours.
    const auto psnr = [&exact](const QImage &picture) {
        double squares = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const uchar *seen = picture.constScanLine(y);
            const float *meant = exact.ptr<float>(y);
            for (int x = 0; x < picture.width(); ++x) {
                for (int c = 0; c < 3; ++c) {
                    const double d = double(seen[x * 4 + c]) - double(meant[x * 4 + c]);
                    squares += d * d;
                }
            }
        }
        const double mse = squares / (3.0 * picture.width() * picture.height());
        return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
    };
    const double loader = psnr(result.picture);
    const double qt = psnr(read(size));
    std::fprintf(stderr, "PSNR against the exact average: the loader %.1f dB, Qt's reader %.1f dB\n", loader, qt);
    QVERIFY2(loader >= qt - 0.5, qPrintable(QStringLiteral("%1 dB, Qt's reader %2 dB").arg(loader).arg(qt)));
    // Each colour's mean kept, as averaging keeps it: colours read in
    // another range or by another matrix move it.
    const cv::Mat seen(size.height(), size.width(), CV_8UC4, const_cast<uchar *>(result.picture.constBits()),
                       size_t(result.picture.bytesPerLine()));
    const cv::Scalar seenMean = cv::mean(seen);
    const cv::Scalar exactMean = cv::mean(exact);
    for (int c = 0; c < 3; ++c)
        QVERIFY2(std::abs(seenMean[c] - exactMean[c]) < 1.0,
                 qPrintable(QStringLiteral("channel %1: %2 against %3").arg(c).arg(seenMean[c]).arg(exactMean[c])));
}

void TestPictureLoader::sharedDecodesTakeNoOtherThread()
{
    // Phone photos decoded at sizes their decoder reaches by dividing and
    // scaling the rest, as the photo answers and the review do, and
    // screenshots.
    const QByteArray photo = cameraJpeg(QSize(4000, 3000), CameraJpegCoding{true, 2, 2});
    // A screenshot of 16 bits a channel: decoded whole, converted and
    // scaled after.
    const QByteArray screenshot = constantPng(QSize(2400, 1500), 16, 6);
    const QSet<qint64> lane = sharedLaneThreads();
    QCOMPARE(lane.size(), CPictureLoader::kThreads);
    // Which threads work, however slow the machine: the time limit is
    // tested on its own.
    CPictureLoader::setTimeLimitForTesting(10 * 60 * 1000);
    const qint64 self = qint64(syscall(SYS_gettid));
    const QHash<qint64, ThreadWork> before = threadWork();

    QObject context;
    int decoded = 0;
    constexpr int kDecodes = 12;
    for (int i = 0; i < kDecodes; ++i)
        CPictureLoader::decodeBytesLater(i % 4 == 3 ? screenshot : photo, QSize(1900 - 10 * i, 1900), &context,
                                         [&](const CPictureLoader::Result &result) { decoded += result.decoded(); });
    QTRY_COMPARE_WITH_TIMEOUT(decoded, kDecodes, 120000);

    // Every thread but this one and the lane's did nothing meanwhile, and
    // the lane's did the work. Threads that were there before under the
    // program's own name are none of Qt's (a sanitizer's own, which wakes
    // by itself); a new one is counted whatever its name.
    const QSet<qint64> laneAfter = sharedLaneThreads();
    const QHash<qint64, ThreadWork> after = threadWork();
    QStringList others;
    qint64 laneTicks = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const ThreadWork was = before.value(it.key());
        if (lane.contains(it.key()) || laneAfter.contains(it.key())) {
            laneTicks += it->ticks - was.ticks;
            continue;
        }
        const bool sanitizers = before.contains(it.key()) && it->name == before.value(self).name;
        if (it.key() != self && !sanitizers && (it->ticks > was.ticks || it->switches > was.switches))
            others << QStringLiteral("%1 \"%2\" (%3 ticks, %4 switches)")
                          .arg(it.key())
                          .arg(it->name)
                          .arg(it->ticks - was.ticks)
                          .arg(it->switches - was.switches);
    }
    QVERIFY2(others.isEmpty(), qPrintable(others.join(QStringLiteral(", "))));
    QVERIFY(laneTicks > 0);
}

void TestPictureLoader::svgNeverDrawsTheFileItNames()
{
    QTemporaryDir dir;
    QImage secret(64, 64, QImage::Format_RGB32);
    secret.fill(kSecretColour);
    const QString secretPath = dir.filePath(QStringLiteral("secret.png"));
    QVERIFY(secret.save(secretPath, "PNG"));
    const QByteArray svg = svgDrawingFile(secretPath);
    if (!QImageReader::supportedImageFormats().contains("svg"))
        QSKIP("no SVG image plugin on this machine: nothing to show the attack with");

    // What any reader that follows links makes of it: the teacher's file.
    QByteArray copy(svg);
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const QImage drawn = QImageReader(&buffer).read();
    QCOMPARE(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), kSecretColour);

    // The loader refuses it by its content, under any name.
    for (const QString &name : {QStringLiteral("homework.svg"), QStringLiteral("homework.png")}) {
        const QString path = writeFile(dir.filePath(name), svg);
        const CPictureLoader::Result result = CPictureLoader::decodeFile(path, QSize());
        QCOMPARE(result.outcome, CPictureLoader::Outcome::WrongFormat);
        QVERIFY(result.picture.isNull());
        QCOMPARE(CPictureLoader::examineFile(path).outcome, CPictureLoader::Outcome::WrongFormat);
        QVERIFY(!CPictureLoader::headerSize(path).isValid());
    }
}

void TestPictureLoader::animatedPngsShowAsQtsReaderShowsThem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QColor>("colour"); // its default image's, all over it
    QTest::addColumn<QString>("name");

    const QColor still(40, 120, 200);
    // As FFmpeg's muxer writes one: its first frame is its default image.
    QTest::newRow("300 frames from FFmpeg, 10 s") << ffmpegAnimatedPng(QSize(160, 120), 300, still) << still
                                                  << "ffmpeg";
    // Its default image is no frame: the reader shows that image, never a
    // frame.
    QTest::newRow("400 frames beside its default image")
        << animatedPngBesideItsImage(QSize(320, 240), 400, still, QColor(230, 150, 20)) << still << "beside";
    // Every frame the same: the fewest bytes a frame takes, far over the
    // least average of the chunks after the image data.
    QTest::newRow("600 frames of a still picture from FFmpeg")
        << ffmpegAnimatedPng(QSize(160, 120), 600, still, true) << still << "ffmpeg_still";
    QTest::newRow("2000 frames of 1 x 1") << stillAnimatedPng(QSize(1, 1), 2000, still) << still << "one_pixel";
}

// An animated PNG, or one with anything after its image data, is shown on
// every lane as Qt's reader shows the whole file: its default image, the
// same pixels at the size shown (the times printed beside Qt's reader's).
void TestPictureLoader::animatedPngsShowAsQtsReaderShowsThem()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QColor, colour);
    QFETCH(QString, name);

    CPictureLoader::setTimeLimitForTesting(10 * 60 * 1000);
    QVERIFY(!bytes.isEmpty());
    const auto qtRead = [&bytes](QSize size) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        if (size.isValid())
            reader.setScaledSize(size);
        return reader.read().convertToFormat(QImage::Format_RGB32);
    };
    QElapsedTimer clock;
    clock.start();
    const QImage whole = qtRead(QSize());
    const qint64 qtNs = clock.nsecsElapsed();
    QVERIFY(!whole.isNull());
    const QColor middle = whole.pixelColor(whole.width() / 2, whole.height() / 2);
    QVERIFY2(std::abs(middle.red() - colour.red()) + std::abs(middle.green() - colour.green())
                     + std::abs(middle.blue() - colour.blue()) < 12,
             qPrintable(middle.name()));

    clock.restart();
    const CPictureLoader::Result here = CPictureLoader::decodeBytes(bytes, QSize());
    const qint64 loaderNs = clock.nsecsElapsed();
    QVERIFY2(here.decoded(), qPrintable(here.describe()));
    QCOMPARE(here.picture.convertToFormat(QImage::Format_RGB32), whole);
    QVERIFY(!saveTestPicture(here.picture, QStringLiteral("animated_png_%1").arg(name)).isEmpty());
    qInfo("%s: %d KB, Qt's reader %.1f ms, the loader %.1f ms", QTest::currentDataTag(), int(bytes.size() >> 10),
          double(qtNs) / 1e6, double(loaderNs) / 1e6);

    QTemporaryDir dir;
    const QString path = writeFile(dir.filePath(QStringLiteral("animated.png")), bytes);
    QVERIFY(!path.isEmpty());
    const QSize shown(whole.width() / 2 + 1, whole.height() / 2 + 1);
    const QImage small = qtRead(CPictureLoader::decodeSize(whole.size(), shown));
    std::optional<CPictureLoader::Result> examined, sharedBytes, sharedFile, page;
    QObject context;
    CPictureLoader::examineFileLater(
        path, &context, [&](const CPictureLoader::Result &result) { examined = result; }, QStringLiteral("student"));
    CPictureLoader::decodeBytesLater(
        bytes, shown, &context, [&](const CPictureLoader::Result &result) { sharedBytes = result; },
        QStringLiteral("student"));
    CPictureLoader::decodeFileLater(
        path, shown, &context, [&](const CPictureLoader::Result &result) { sharedFile = result; },
        CPictureLoader::Lane::Shared, QStringLiteral("student"));
    CPictureLoader::decodeFileLater(
        path, shown, &context, [&](const CPictureLoader::Result &result) { page = result; },
        CPictureLoader::Lane::TeacherPages);
    QTRY_VERIFY_WITH_TIMEOUT(examined && sharedBytes && sharedFile && page, 60 * 1000);
    QVERIFY2(examined->decoded(), qPrintable(examined->describe()));
    QCOMPARE(examined->fullSize, whole.size());
    for (const CPictureLoader::Result &result : {*sharedBytes, *sharedFile, *page}) {
        QVERIFY2(result.decoded(), qPrintable(result.describe()));
        QCOMPARE(result.picture.convertToFormat(QImage::Format_RGB32), small);
    }
}

// A download's worth of empty chunks after the image data is refused as
// soon as their average is judged: the walk goes no further.
void TestPictureLoader::emptyChunksAfterTheImageDataAreRefusedAtOnce()
{
    const QByteArray bytes = withPngChunksAfterData(solidPng(QSize(64, 48), Qt::darkCyan), 32 * 1024 * 1024 / 12);
    QTemporaryDir dir;
    const QString path = writeFile(dir.filePath(QStringLiteral("page.png")), bytes);
    QVERIFY(!path.isEmpty());
    QElapsedTimer clock;
    clock.start();
    const CPictureLoader::Result decoded = CPictureLoader::decodeBytes(bytes, QSize());
    const qint64 decodeNs = clock.nsecsElapsed();
    clock.restart();
    const CPictureLoader::Result examined = CPictureLoader::examineFile(path);
    const qint64 examineNs = clock.nsecsElapsed();
    const QString stoppedAt = QStringLiteral("over %1 chunks").arg(CPictureHeader::kChunksAfterImageBeforeJudging);
    for (const CPictureLoader::Result &result : {decoded, examined}) {
        QCOMPARE(int(result.outcome), int(CPictureLoader::Outcome::Unreadable));
        QVERIFY2(result.detail.contains(stoppedAt), qPrintable(result.describe()));
    }
    qInfo("%d KB: its bytes refused in %.2f ms, its file read and refused in %.2f ms", int(bytes.size() >> 10),
          double(decodeNs) / 1e6, double(examineNs) / 1e6);
}

void TestPictureLoader::pngEndsAreReadAsQtsReaderReadsThem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusal"); // what the loader says; empty: shown

    const QByteArray png = solidPng(QSize(64, 48), QColor(40, 120, 200));
    const QByteArray image = png.left(png.size() - 12);
    const QByteArray end = png.right(12);
    const QString cut = QStringLiteral("cut short");
    // Qt's reader reads on past the image data to the end chunk, and fails
    // at the end of the file, but for the end chunk's check sum, which it
    // supplies.
    QTest::newRow("cut after its image data") << image << cut;
    QTest::newRow("cut in its end chunk's length") << image + end.left(3) << cut;
    QTest::newRow("cut in its end chunk's kind") << image + end.left(6) << cut;
    QTest::newRow("cut before its end chunk's check sum") << image + end.left(8) << QString();
    QTest::newRow("cut in its end chunk's check sum") << image + end.left(10) << QString();
    QTest::newRow("cut in a chunk after its image data")
        << withPngChunksAfterData(png, 1, 6).left(image.size() + 14) << cut;
    QTest::newRow("cut before the check sum of an end chunk of data")
        << image + QByteArray("\0\0\0\3IENDabc", 11) << cut;
    // What follows a whole end chunk is never read.
    QTest::newRow("bytes after its end chunk") << png + QByteArray(100, 'x') << QString();
    QTest::newRow("a chunk cut short after its end chunk") << png + QByteArray("\0\0\x10\0prIv", 8) << QString();
    QTest::newRow("a critical chunk after its end chunk") << png + pngChunk("ABCD", "x") << QString();
    // libpng takes a private chunk of any check sum there, image data and a
    // palette out of place; it refuses a kind of other than letters, any
    // other critical chunk, a second palette, and a critical chunk's wrong
    // check sum.
    const auto wrongSum = [](QByteArray chunk) {
        chunk[chunk.size() - 1] = char(chunk.at(chunk.size() - 1) ^ 1);
        return chunk;
    };
    const QString refused = QStringLiteral("where its reader refuses it");
    const QString wrong = QStringLiteral("wrong check sum");
    QTest::newRow("a private chunk of a wrong check sum after its image data")
        << image + wrongSum(pngChunk("prIv", "x")) + end << QString();
    QTest::newRow("image data after a chunk after its image data")
        << image + pngChunk("prIv", "") + pngChunk("IDAT", "x") + end << QString();
    QTest::newRow("image data of a wrong check sum after a chunk after its image data")
        << image + pngChunk("prIv", "") + wrongSum(pngChunk("IDAT", "x")) + end << wrong;
    QTest::newRow("a palette after its image data") << image + pngChunk("PLTE", "abc") + end << QString();
    QTest::newRow("a palette of a wrong check sum after its image data")
        << image + wrongSum(pngChunk("PLTE", "abc")) + end << wrong;
    QImage indexed(8, 8, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(40, 120, 200)});
    indexed.fill(0);
    QByteArray palettePng;
    QBuffer paletteBuffer(&palettePng);
    paletteBuffer.open(QIODevice::WriteOnly);
    indexed.save(&paletteBuffer, "PNG");
    QTest::newRow("a second palette after its image data")
        << palettePng.left(palettePng.size() - 12) + pngChunk("PLTE", "abc") + end << refused;
    QTest::newRow("a header after its image data") << image + png.mid(8, 25) + end << refused;
    QTest::newRow("an unknown critical chunk after its image data") << image + pngChunk("ABCD", "x") + end << refused;
    QTest::newRow("a chunk of no kind after its image data")
        << image + pngChunk("pr[v", "x") + end << QStringLiteral("of no kind");
    QTest::newRow("an end chunk of a wrong check sum") << image + wrongSum(end) << wrong;
    QTest::newRow("an end chunk of a wrong check sum and bytes after it")
        << image + wrongSum(end) + QByteArray(100, 'x') << wrong;

    const QByteArray animation = ffmpegAnimatedPng(QSize(160, 120), 300, QColor(40, 120, 200));
    const int control = pngChunkAt(animation, "fcTL", 100);
    const int data = pngChunkAt(animation, "fdAT", 100);
    QTest::newRow("animation cut within a frame's data") << animation.left(data + 8 + 100) << cut;
    QTest::newRow("animation cut within a frame's control") << animation.left(control + 20) << cut;
    QTest::newRow("animation cut between frames") << animation.left(control) << cut;
    QTest::newRow("animation cut in its end chunk's check sum") << chopped(animation, 2) << QString();
}

// What follows a PNG's image data, which its reader is never given, is
// judged as Qt's reader judges the whole file: refused where it refuses it
// (a file cut short, what libpng refuses there), the same picture shown
// where it shows it.
void TestPictureLoader::pngEndsAreReadAsQtsReaderReadsThem()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QImage qt = reader.read();
    QCOMPARE(qt.isNull(), !refusal.isEmpty());

    QTemporaryDir dir;
    const QString path = writeFile(dir.filePath(QStringLiteral("page.png")), bytes);
    QVERIFY(!path.isEmpty());
    const CPictureLoader::Result decoded = CPictureLoader::decodeBytes(bytes, QSize());
    const CPictureLoader::Result examined = CPictureLoader::examineFile(path);
    if (refusal.isEmpty()) {
        QVERIFY2(decoded.decoded(), qPrintable(decoded.describe()));
        QCOMPARE(decoded.picture.convertToFormat(QImage::Format_RGB32), qt.convertToFormat(QImage::Format_RGB32));
        QVERIFY2(examined.decoded(), qPrintable(examined.describe()));
        return;
    }
    for (const CPictureLoader::Result &result : {decoded, examined}) {
        QCOMPARE(int(result.outcome), int(CPictureLoader::Outcome::Unreadable));
        QVERIFY2(result.detail.contains(refusal), qPrintable(result.describe()));
    }
}

// A small animation cut at every byte after its image data, and each byte
// there changed (a kind's letter to the other case: critical or not), is
// shown where Qt's reader shows it, refused where it refuses it.
void TestPictureLoader::everyCutAndChangeAfterTheImageDataAsQtsReader()
{
    const QByteArray animation = stillAnimatedPng(QSize(2, 2), 3, QColor(40, 120, 200));
    const int end = pngChunkAt(animation, "fcTL", 1);
    QVERIFY(end > 0);
    int shown = 0;
    const auto same = [&shown](QByteArray bytes) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        const bool qt = !reader.read().isNull();
        shown += qt ? 1 : 0;
        return CPictureLoader::decodeBytes(bytes, QSize()).decoded() == qt;
    };
    for (int at = end; at <= animation.size(); ++at) {
        QVERIFY2(same(animation.left(at)), qPrintable(QStringLiteral("cut at %1 of %2").arg(at).arg(animation.size())));
        if (at == animation.size())
            break;
        QByteArray changed = animation;
        changed[at] = char(changed.at(at) ^ 0x20);
        QVERIFY2(same(changed), qPrintable(QStringLiteral("byte %1 of %2 changed").arg(at).arg(animation.size())));
    }
    // Both kinds of ending met.
    QVERIFY(shown > 4);
    QVERIFY(shown < 2 * (animation.size() - end) - 4);
}

void TestPictureLoader::headerSaysWhatTheReaderSays_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("png grey, 1 bit") << constantPng(QSize(33, 20), 1, 0);
    QTest::newRow("png grey, 2 bits") << constantPng(QSize(33, 20), 2, 0);
    QTest::newRow("png grey, 4 bits") << constantPng(QSize(33, 20), 4, 0);
    QTest::newRow("png grey, 8 bits") << constantPng(QSize(33, 20), 8, 0);
    QTest::newRow("png grey, 16 bits") << constantPng(QSize(33, 20), 16, 0);
    QTest::newRow("png grey, 8 bits, a transparent grey")
        << withPngChunk(constantPng(QSize(33, 20), 8, 0), "tRNS", QByteArray("\0\x10", 2));
    QTest::newRow("png grey, 16 bits, a transparent grey")
        << withPngChunk(constantPng(QSize(33, 20), 16, 0), "tRNS", QByteArray("\0\x10", 2));
    QTest::newRow("png grey and alpha, 8 bits") << constantPng(QSize(33, 20), 8, 4);
    QTest::newRow("png grey and alpha, 16 bits") << constantPng(QSize(33, 20), 16, 4);
    QTest::newRow("png colour, 8 bits") << constantPng(QSize(33, 20), 8, 2);
    QTest::newRow("png colour, 16 bits") << constantPng(QSize(33, 20), 16, 2);
    QTest::newRow("png colour, a transparent colour")
        << withPngChunk(constantPng(QSize(33, 20), 8, 2), "tRNS", QByteArray("\0\1\0\2\0\3", 6));
    QTest::newRow("png colour and alpha, 8 bits") << constantPng(QSize(33, 20), 8, 6);
    QTest::newRow("png colour and alpha, 16 bits") << constantPng(QSize(33, 20), 16, 6);
    QTest::newRow("png colour, interlaced") << constantPng(QSize(33, 20), 8, 2, true);
    QTest::newRow("png from Qt's writer, indexed") << encoded(QSize(33, 20), "PNG", QImage::Format_Indexed8);
    QTest::newRow("png from Qt's writer, one bit") << encoded(QSize(33, 20), "PNG", QImage::Format_Mono);
    QTest::newRow("png from Qt's writer, alpha") << encoded(QSize(33, 20), "PNG", QImage::Format_ARGB32);
    QTest::newRow("jpeg colour") << encoded(QSize(33, 20), "JPG");
    QTest::newRow("jpeg grey") << encoded(QSize(33, 20), "JPG", QImage::Format_Grayscale8);
    QTest::newRow("jpeg progressive") << progressiveJpeg(QSize(300, 200));
    QTest::newRow("camera jpeg") << photoJpeg(QSize(640, 480));
}

void TestPictureLoader::headerSaysWhatTheReaderSays()
{
    // The header is read from the bytes alone; the reader's plugin, which
    // handles every chunk before it says the size, must agree with it.
    QFETCH(QByteArray, bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const CPictureHeader header = CPictureHeader::of(bytes);
    QVERIFY2(header.fault().isEmpty(), qPrintable(header.fault()));
    QCOMPARE(header.size(), reader.size());
    QCOMPARE(header.pixelFormat(), reader.imageFormat());
    // The first bytes say as much as the whole, and say when they are too
    // few.
    const CPictureHeader start = CPictureHeader::of(bytes.left(40), bytes.size());
    QVERIFY(start.needsMore() || start.size() == header.size());
    QVERIFY(start.fault().isEmpty());
    QVERIFY(!reader.read().isNull());
}

void TestPictureLoader::scansAreCountedWhereverTheirMarkersFall_data()
{
    // What lies at the end of each scan's coded data, just before the next
    // marker.
    QTest::addColumn<QByteArray>("end");
    QTest::newRow("coded bytes") << QByteArray("\x12\x34\x56", 3);
    QTest::newRow("stuffed bytes") << QByteArray("\xff\x00\x7f\xff\x00\xff\x00", 7);
    QTest::newRow("fill bytes") << QByteArray("\xff\x00\xff\xff\xff", 5);
    QTest::newRow("restart marker") << QByteArray("\xff\x00\xff\xd3\xff\x00", 6);
}

void TestPictureLoader::scansAreCountedWhereverTheirMarkersFall()
{
    // The walk over a JPEG's scans steps over coded data sixteen bytes at a
    // time: each scan's marker, and the bytes before it, are put at every
    // place within and across those steps.
    QFETCH(QByteArray, end);
    const QSize size(64, 64);
    constexpr qint64 kEnough = std::numeric_limits<qint64>::max();
    const QByteArray first = progressiveJpeg(size);
    const CPictureHeader header = CPictureHeader::of(first);
    qint64 firstSegments = 0;
    const qint64 firstBlocks = header.jpegScanBlocks(first, size, kEnough, &firstSegments);
    const qint64 scanBlocks = header.jpegScanBlocks(progressiveJpeg(size, 1), size, kEnough) - firstBlocks;
    QVERIFY(firstBlocks > 0 && scanBlocks > 0);
    constexpr int kScans = 3;
    for (int offset = 0; offset < 48; ++offset) {
        QByteArray jpeg = first.chopped(2);
        for (int scan = 0; scan < kScans; ++scan) {
            jpeg.append("\xff\xda\x00\x08\x01\x01\x00\x01\x3f\x00", 10);
            jpeg.append(QByteArray(offset, '\x55')).append(end);
        }
        jpeg.append("\xff\xd9", 2);
        qint64 segments = 0;
        const qint64 blocks = header.jpegScanBlocks(jpeg, size, kEnough, &segments);
        QVERIFY2(blocks == firstBlocks + kScans * scanBlocks && segments == firstSegments + kScans,
                 qPrintable(QStringLiteral("at %1: %2 blocks in %3 segments").arg(offset).arg(blocks).arg(segments)));
    }
}

void TestPictureLoader::claimsInTheHeaderTakeNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("outcome");

    QTest::newRow("a 1 GiB text chunk in 57 bytes") << textClaimPng() << int(CPictureLoader::Outcome::Unreadable);
    QTest::newRow("64 MB of packed text in 64 KB") << textBombPng() << int(CPictureLoader::Outcome::Decoded);
}

void TestPictureLoader::claimsInTheHeaderTakeNothing()
{
    // What a few bytes claim is never made: neither judging them nor
    // decoding them takes more than the picture does.
    QFETCH(QByteArray, bytes);
    QFETCH(int, outcome);
    if (const char *why = peakMemoryUnmeasured())
        QSKIP(why);
    QTemporaryDir dir;
    const QString path = writeFile(dir.filePath(QStringLiteral("page.png")), bytes);
    QVERIFY(!path.isEmpty());
    const qint64 before = peakResidentBytes();
    QElapsedTimer clock;
    clock.start();
    const CPictureLoader::Result header = CPictureLoader::examineFileHeader(path);
    const CPictureLoader::Result decoded = CPictureLoader::decodeFile(path, QSize());
    const qint64 peak = peakResidentBytes() - before;
    std::fprintf(stderr, "%s: %s, %lld ms, the process took up to %lld MB more\n", QTest::currentDataTag(),
                 qPrintable(decoded.describe()), clock.elapsed(), peak >> 20);
    QCOMPARE(int(header.outcome), outcome);
    QVERIFY2(int(decoded.outcome) == outcome, qPrintable(decoded.describe()));
    QVERIFY2(peak < 16 * 1024 * 1024, qPrintable(QString::number(peak >> 20)));
}

void TestPictureLoader::sendersTakeTurns()
{
    // 20 senders queue three pictures each while the lane's threads are
    // held, then another sends one: his is taken once every sender before
    // him has had one turn, before any of their second.
    constexpr int kSenders = 20;
    QObject context;
    std::mutex mutex;
    std::vector<QString> order; // under mutex
    const auto note = [&](const QString &sender) {
        return [&mutex, &order, sender] {
            const std::lock_guard<std::mutex> lock(mutex);
            order.push_back(sender);
        };
    };
    {
        HeldPictureLane held;
        QVERIFY(held.held());
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < kSenders; ++i) {
                const QString sender = QStringLiteral("hostile %1").arg(i);
                CPictureLoader::runLater(note(sender), &context, [] {}, CPictureLoader::Lane::Shared, sender);
            }
        CPictureLoader::runLater(note(QStringLiteral("honest")), &context, [] {}, CPictureLoader::Lane::Shared,
                                 QStringLiteral("honest"));
    }
    CPictureLoader::waitForDone();
    const std::lock_guard<std::mutex> lock(mutex);
    QCOMPARE(int(order.size()), 3 * kSenders + 1);
    // Taken in turns; two threads may note two taken together either way.
    const int honest = int(std::find(order.begin(), order.end(), QStringLiteral("honest")) - order.begin());
    QVERIFY2(honest >= kSenders - 1 && honest <= kSenders + 1, qPrintable(QString::number(honest)));
    // Every sender's first before any one's second.
    const std::set<QString> firsts(order.begin(), order.begin() + kSenders - 1);
    QCOMPARE(int(firsts.size()), kSenders - 1);
}

void TestPictureLoader::honestPhotoAmongHostileSenders()
{
    // 20 senders each send pictures among the slowest the loader takes,
    // then a student sends an honest camera photo: it shows while most of
    // theirs still wait, decoded on the lane's real threads.
    constexpr int kSenders = 20;
    constexpr int kEach = 2;
    const QByteArray slow = slowJpeg();
    const QByteArray photo = photoJpeg(QSize(4000, 3000));
    QObject context;
    int hostileAnswered = 0;
    int hostileWhenHonestShown = -1;
    for (int n = 0; n < kEach; ++n)
        for (int i = 0; i < kSenders; ++i)
            CPictureLoader::decodeBytesLater(
                slow, QSize(), &context, [&](const CPictureLoader::Result &) { ++hostileAnswered; },
                QStringLiteral("hostile %1").arg(i));
    CPictureLoader::Result honest;
    CPictureLoader::decodeBytesLater(
        photo, QSize(1280, 1280), &context,
        [&](const CPictureLoader::Result &result) {
            honest = result;
            hostileWhenHonestShown = hostileAnswered;
        },
        QStringLiteral("honest"));
    QTRY_VERIFY_WITH_TIMEOUT(hostileWhenHonestShown >= 0, 10 * 60 * 1000);
    QTRY_COMPARE_WITH_TIMEOUT(hostileAnswered, kSenders * kEach, 10 * 60 * 1000);
    std::fprintf(stderr, "honest photo shown after %d of %d hostile pictures\n", hostileWhenHonestShown,
                 kSenders * kEach);
    QVERIFY2(honest.decoded(), qPrintable(honest.describe()));
    // At most one of each sender's before it, those the threads held when
    // it came, and those the other threads finished while it was decoded
    // (all 40 were it first come first taken).
    QVERIFY2(hostileWhenHonestShown <= kSenders + 2 * CPictureLoader::kThreads,
             qPrintable(QString::number(hostileWhenHonestShown)));
}

void TestPictureLoader::decoderMemoryIsCounted_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("16 bits a channel and alpha, 2500 x 2500") << constantPng(QSize(2500, 2500), 16, 6);
    QTest::newRow("8-bit grey, 6000 x 6000") << hugeGreyPng(6000);
    QTest::newRow("interlaced colour, 4000 x 4000") << constantPng(QSize(4000, 4000), 8, 2, true);
    QTest::newRow("progressive, 2800 x 1900") << progressiveJpeg(QSize(2800, 1900));
    QTest::newRow("a scan per component, 2800 x 1900") << scanPerComponentJpeg(QSize(2800, 1900));
    QTest::newRow("8-bit colour, 6000 x 6000, scaled as read") << constantPng(QSize(6000, 6000), 8, 2);
    QTest::newRow("12 MP phone photo, progressive")
        << cameraJpeg(QSize(4032, 3024), CameraJpegCoding{true, 2, 2});
    QTest::newRow("A4 at 300 dpi, progressive, full colour")
        << cameraJpeg(QSize(2480, 3508), CameraJpegCoding{true, 1, 1});
}

void TestPictureLoader::decoderMemoryIsCounted()
{
    QFETCH(QByteArray, bytes);
    if (const char *why = peakMemoryUnmeasured())
        QSKIP(why);
    // What the decoder takes, however slow the machine.
    CPictureLoader::setTimeLimitForTesting(10 * 60 * 1000);
    const qint64 before = peakResidentBytes();
    const CPictureLoader::Result result = CPictureLoader::decodeBytes(bytes, QSize(800, 800));
    const qint64 peak = peakResidentBytes() - before;
    const QString figures = QStringLiteral("%1: counted %2 MB, the process took up to %3 MB more")
                                .arg(result.describe())
                                .arg(result.decoderBytes >> 20)
                                .arg(peak >> 20);
    std::fprintf(stderr, "%s: %s\n", QTest::currentDataTag(), qPrintable(figures));
    QVERIFY2(result.decoded(), qPrintable(figures));
    // What was counted covers what the decoder took, within a little (and
    // the eighth a sanitizer's shadow adds to what is allocated).
    QVERIFY2(peak <= result.decoderBytes + result.decoderBytes / 8 + 16 * 1024 * 1024, qPrintable(figures));
}

void TestPictureLoader::budgetRefusesAndIsGivenBack()
{
    // Pictures of 2048 x 2048 take 16 MiB each; the budget holds 16 of them.
    const QByteArray bytes = encoded(QSize(2048, 2048), "PNG");
    std::vector<QImage> held;
    CPictureLoader::Result last;
    for (int i = 0; i < 20; ++i) {
        last = CPictureLoader::decodeBytes(bytes, QSize());
        if (!last.decoded())
            break;
        held.push_back(last.picture);
    }
    QCOMPARE(last.outcome, CPictureLoader::Outcome::OverBudget);
    QVERIFY(CPictureLoader::heldBytes() <= CPictureLoader::kMaxHeldBytes);
    QVERIFY(held.size() >= 14 && held.size() < 20);
    // A copy keeps the pixels counted; the last copy gives them back.
    const QImage copy = held.front();
    held.clear();
    QCOMPARE(CPictureLoader::heldBytes(), copy.sizeInBytes());
    QVERIFY(CPictureLoader::decodeBytes(bytes, QSize()).decoded());
}

void TestPictureLoader::laterAnswersOnTheCallersThread()
{
    const QByteArray bytes = encoded(QSize(640, 480), "JPG");
    QList<QSize> sizes;
    QList<QThread *> threads;
    QObject context;
    for (int i = 0; i < 8; ++i)
        CPictureLoader::decodeBytesLater(bytes, QSize(64 + i, 64 + i), &context,
                                         [&](const CPictureLoader::Result &result) {
                                             sizes << result.picture.size();
                                             threads << QThread::currentThread();
                                         });
    QTRY_COMPARE(sizes.size(), 8);
    QVERIFY(sizes.contains(QSize(64, 48)));
    QCOMPARE(threads.count(QThread::currentThread()), 8);

    // A context gone before the answer hears nothing, and nothing stays held.
    const qint64 before = CPictureLoader::heldBytes();
    bool called = false;
    auto gone = std::make_unique<QObject>();
    for (int i = 0; i < 8; ++i)
        CPictureLoader::decodeBytesLater(bytes, QSize(), gone.get(),
                                         [&](const CPictureLoader::Result &) { called = true; });
    gone.reset();
    CPictureLoader::waitForDone();
    QCoreApplication::processEvents();
    QVERIFY(!called);
    QCOMPARE(CPictureLoader::heldBytes(), before);
}

void TestPictureLoader::decodeStopsAtTheTimeLimit()
{
    const QByteArray slow = slowJpeg();
    const auto threadMs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    };
    // The whole decode, the least of a few (the first also touches memory
    // of its own for the first time), and the limit a fifth of it: the
    // slowest picture the loader takes is decoded in a few tens of ms by an
    // optimised build, several times that under the sanitizers.
    QElapsedTimer clock;
    double wholeProcessorMs = 0;
    qint64 wholeMs = 0;
    for (int i = 0; i < 3; ++i) {
        clock.start();
        const double wholeAtStart = threadMs();
        QVERIFY(CPictureLoader::decodeBytes(slow, QSize()).decoded());
        const double spent = threadMs() - wholeAtStart;
        if (i == 0 || spent < wholeProcessorMs) {
            wholeProcessorMs = spent;
            wholeMs = clock.elapsed();
        }
    }
    const int limitMs = std::max(1, int(wholeProcessorMs / 5));

    CPictureLoader::setTimeLimitForTesting(limitMs);
    const qint64 before = CPictureLoader::heldBytes();
    clock.restart();
    const double processorAtStart = threadMs();
    const CPictureLoader::Result result = CPictureLoader::decodeBytes(slow, QSize());
    const double processorMs = threadMs() - processorAtStart;
    const qint64 stoppedMs = clock.elapsed();
    std::fprintf(stderr, "whole decode %lld ms, stopped after %lld ms (%.1f ms of its thread) at a limit of %d ms\n",
                 wholeMs, stoppedMs, processorMs, limitMs);
    QCOMPARE(result.outcome, CPictureLoader::Outcome::TimedOut);
    QVERIFY(result.picture.isNull());
    QCOMPARE(CPictureLoader::heldBytes(), before);
    // The decoder stopped at its next read, long before its end, its own
    // processor time too: the clocks go unasked only while the limit cannot
    // have passed.
    QVERIFY2(wholeMs > 2 * limitMs, qPrintable(QString::number(wholeMs)));
    QVERIFY2(stoppedMs < wholeMs, qPrintable(QStringLiteral("%1 of %2 ms").arg(stoppedMs).arg(wholeMs)));
    QVERIFY2(wholeProcessorMs > 4 * limitMs && processorMs < wholeProcessorMs / 2,
             qPrintable(QStringLiteral("%1 of %2 ms").arg(processorMs).arg(wholeProcessorMs)));
}

void TestPictureLoader::droppedDecodesFreeTheirThreads()
{
    // A quarter of what a slow picture takes this build on this machine.
    const QByteArray slow = slowJpeg();
    const int limitMs = std::max(1, int(leastDecodeProcessorMs(slow) / 4));
    CPictureLoader::setTimeLimitForTesting(limitMs);
    const QByteArray small = encoded(QSize(64, 64), "PNG");
    const qint64 before = CPictureLoader::heldBytes();
    QObject context;
    // More slow pictures than threads, and a small one queued behind them.
    QList<CPictureLoader::Outcome> outcomes;
    const auto answer = [&](const CPictureLoader::Result &result) { outcomes << result.outcome; };
    for (int i = 0; i < CPictureLoader::kThreads + 1; ++i)
        CPictureLoader::decodeBytesLater(slow, QSize(), &context, answer);
    CPictureLoader::decodeBytesLater(small, QSize(), &context, answer);
    // The limit counts the decoding threads' own processor time, which they
    // get below the window's priority: on a busy machine it takes seconds
    // of the clock.
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), CPictureLoader::kThreads + 2, 60000);
    // Each told once. The slow ones are dropped at the limit, counted from
    // when a thread took each; the small one waited longer than the limit
    // in the queue, and is decoded all the same once a thread is free.
    QCOMPARE(outcomes.count(CPictureLoader::Outcome::TimedOut), CPictureLoader::kThreads + 1);
    QCOMPARE(outcomes.count(CPictureLoader::Outcome::Decoded), 1);
    // The dropped decoders stop at their next read: the threads are free
    // again.
    CPictureLoader::waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(outcomes.size(), CPictureLoader::kThreads + 2);
    outcomes.clear();
    QCOMPARE(CPictureLoader::heldBytes(), before);

    // Threads held far longer than the limit by other work (a homework's
    // marked copies): what waits meanwhile is decoded once they are free.
    std::promise<void> gate;
    const std::shared_future<void> opened = gate.get_future().share();
    auto held = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < CPictureLoader::kThreads; ++i)
        CPictureLoader::runLater(
            [opened, held] {
                ++*held;
                opened.wait();
            },
            &context, [] {});
    QTRY_COMPARE(held->load(), CPictureLoader::kThreads);
    for (int i = 0; i < 8; ++i)
        CPictureLoader::decodeBytesLater(small, QSize(), &context, answer);
    // What this waits for is the time itself: the limit, many times over.
    QTest::qWait(10 * limitMs);
    QVERIFY(outcomes.isEmpty());
    gate.set_value();
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 8, 60000);
    QCOMPARE(outcomes.count(CPictureLoader::Outcome::Decoded), 8);
}

void TestPictureLoader::imageProviderTakesWhatTheLoaderTakes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QSize>("picture");

    QTest::newRow("png named .svg") << encoded(QSize(800, 600), "PNG") << "a page.svg" << QSize(200, 150);
    QTest::newRow("jpeg") << encoded(QSize(800, 600), "JPG") << "photo#1.jpg" << QSize(200, 150);
    QTest::newRow("svg") << svgDrawingFile(QStringLiteral("/etc/hostname")) << "photo.png" << QSize(0, 0);
    QTest::newRow("16 bits a channel, 4000 x 4000") << constantPng(QSize(4000, 4000), 16, 6) << "page.png"
                                                    << QSize(0, 0);
}

void TestPictureLoader::imageProviderTakesWhatTheLoaderTakes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(QSize, picture);

    QTemporaryDir dir;
    const QString path = writeFile(dir.filePath(fileName), bytes);
    QVERIFY(!path.isEmpty());
    // The address a view gives it: the path without its leading "/", each
    // part percent-encoded; what Qt Quick hands on is the part after the
    // provider's name.
    QStringList parts = path.mid(1).split(QLatin1Char('/'));
    for (QString &part : parts)
        part = QString::fromLatin1(QUrl::toPercentEncoding(part));
    const QUrl url(QStringLiteral("image://picture/") + parts.join(QLatin1Char('/')));
    const QString id = url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);

    CPictureImageProvider provider;
    QCOMPARE(provider.flags() & QQmlImageProviderBase::ForceAsynchronousImageLoading,
             QQmlImageProviderBase::ForceAsynchronousImageLoading);
    QSize size;
    const QImage image = provider.requestImage(id, &size, QSize(200, 200));
    QCOMPARE(image.size(), picture);
    QCOMPARE(size, image.size());
}

void TestPictureLoader::endDropsQueuedAndWaitsForRunning()
{
    const QByteArray slow = slowJpeg();
    const qint64 before = CPictureLoader::heldBytes();
    QObject context;
    int decodesAnswered = 0;
    // Every thread busy with work that is no decode, and decodes queued
    // behind it.
    std::promise<void> gate;
    const std::shared_future<void> opened = gate.get_future().share();
    auto started = std::make_shared<std::atomic<int>>(0);
    auto finished = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < CPictureLoader::kThreads; ++i)
        CPictureLoader::runLater(
            [opened, started, finished] {
                ++*started;
                opened.wait();
                ++*finished;
            },
            &context, [] {});
    QTRY_COMPARE(started->load(), CPictureLoader::kThreads);
    for (int i = 0; i < 8; ++i)
        CPictureLoader::decodeBytesLater(slow, QSize(), &context,
                                         [&](const CPictureLoader::Result &) { ++decodesAnswered; });
    // The work goes on a while after the end begins: the end waits for it.
    std::thread opener([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        gate.set_value();
    });
    CPictureLoader::end();
    QCOMPARE(finished->load(), CPictureLoader::kThreads);
    opener.join();
    // Nothing queued started and nothing new is taken.
    CPictureLoader::decodeBytesLater(slow, QSize(), &context,
                                     [&](const CPictureLoader::Result &) { ++decodesAnswered; });
    CPictureLoader::waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(decodesAnswered, 0);
    QCOMPARE(CPictureLoader::heldBytes(), before);
}

QTEST_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
