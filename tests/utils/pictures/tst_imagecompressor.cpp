// Re-encoding pictures for upload and loading pictures by their content.
#include "utils/network/CFileDownloader.h"
#include "utils/pictures/CImageCompressorUtil.h"
#include "utils/storage/FileUtils.h"
#include "HeldPhoto.h"
#include "TestClock.h"
#include "TestLogCapture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A PNG of the given sides, padded after its end chunk to exactly `bytes`
// (readers stop at the end chunk), so that the file size rules can be driven
// independently of the picture.
bool writePaddedPng(const QString &path, int width, int height, qint64 bytes)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), gradient);
    // The painter must let go of the image before it is saved.
    painter.end();
    if (!image.save(path, "png"))
        return false;
    QFile file(path);
    // ReadWrite opens the file without emptying it. A PNG already larger than asked for is
    // refused, since cutting it to size would damage the picture.
    if (!file.open(QIODevice::ReadWrite) || file.size() > bytes)
        return false;
    return file.resize(bytes);
}

// Sum of the differences in red, green and blue, alpha left out: 0 for equal colours, 765 between
// black and white, 510 between white and pure red.
int colourDistance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

} // namespace

// Each test writes its pictures into m_dir, hands the path to CImageCompressorUtil and judges what
// comes back: the file written, the picture loaded or the line logged.
class TestImageCompressor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void tempFilePath_data();
    void tempFilePath();

    void lowCompress_data();
    void lowCompress();
    void lowCompressPaintsTransparencyWhite();
    void lowCompressUnreadable_data();
    void lowCompressUnreadable();

    void realPicture_data();
    void realPicture();
    void phonePhotosAsHeld_data();
    void phonePhotosAsHeld();

private:
    // Deletes the folder and all the source pictures in it when the test object goes.
    QTemporaryDir m_tmp;
    QString m_dir; // a folder name beyond ASCII, as Chinese users have
};

// QtTest runs this before the other tests and skips them if it fails, so they can count on m_dir
// being there.
void TestImageCompressor::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    m_dir = m_tmp.filePath(QStringLiteral("图片"));
    QVERIFY(QDir().mkpath(m_dir));
}

void TestImageCompressor::tempFilePath_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<qint64>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("suffix without full stop") << "jpg" << qint64(5) << "5.jpg";
    QTest::newRow("suffix with full stop") << ".png" << qint64(42) << "42.png";
    QTest::newRow("name 0 is now") << ".jpg" << qint64(0) << "1570844490123.jpg";
}

void TestImageCompressor::tempFilePath()
{
    QFETCH(QString, suffix);
    QFETCH(qint64, name);
    QFETCH(QString, file);
    // Stands for the present time while in scope, so the row with name 0 has a file name known
    // beforehand.
    TestClock clock(1570844490123);
    const QString path = CFileDownloader::getTempFilePath(suffix, name);
    QCOMPARE(path, FileUtils::getTmpDir() + QLatin1Char('/') + file);
    // Only a path is made, not the file. A 5.jpg or 42.png left in the temporary folder by
    // something else would fail this too.
    QVERIFY(!QFile::exists(path));
}

// Two limits are driven here, 1024 pixels a side and 2 MiB a file. A picture within both keeps its
// sides; the rows just at and just past each limit pin down where scaling starts.
void TestImageCompressor::lowCompress_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QSize>("result");
    const qint64 mib = 1024 * 1024;
    QTest::newRow("900x600 500 KB only re-encoded") << 900 << 600 << qint64(500000) << QSize(900, 600);
    QTest::newRow("1024x1024 of exactly 2 MiB untouched") << 1024 << 1024 << 2 * mib << QSize(1024, 1024);
    QTest::newRow("2048x1024 1 MB halved") << 2048 << 1024 << qint64(1000000) << QSize(1024, 512);
    // 600 * 1024 / 3000 is 204.8, and the fraction is cut off, not rounded.
    QTest::newRow("600x3000 tall") << 600 << 3000 << qint64(300000) << QSize(204, 1024);
    // 10 * 1024 / 1025 is 9.99, which becomes 9; rounding would give 10.
    QTest::newRow("1025x10 a pixel too wide") << 1025 << 10 << qint64(5000) << QSize(1024, 9);
    // Both sides are under 1024, yet the file size alone brings on scaling, here upwards: the
    // longer side becomes 1024 (factor 1.28).
    QTest::newRow("800x600 3 MiB enlarged") << 800 << 600 << 3 * mib << QSize(1024, 768);
    // Here the shorter side becomes 1024 (factor 1.024) and the longer one ends up above it,
    // unlike in the row before.
    QTest::newRow("4000x1000 3 MiB size ratio wins") << 4000 << 1000 << 3 * mib << QSize(4096, 1024);
    QTest::newRow("500x500 one byte above 2 MiB") << 500 << 500 << 2 * mib + 1 << QSize(1024, 1024);
}

void TestImageCompressor::lowCompress()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(qint64, bytes);
    QFETCH(QSize, result);
    // The sides are in the name, and no two rows share them, so no row meets another's file.
    const QString source = m_dir + QStringLiteral("/picture_%1x%2.png").arg(width).arg(height);
    QVERIFY(writePaddedPng(source, width, height, bytes));
    QCOMPARE(QFileInfo(source).size(), bytes);

    const std::string output = CImageCompressorUtil::lowCompress(source.toStdString());
    const QString path = QString::fromStdString(output);
    // On failure lowCompress gives the source path back (see lowCompressUnreadable), so a
    // different path shows that a new file was meant to be written.
    QVERIFY(path != source);
    QVERIFY(path.startsWith(FileUtils::getTmpDir() + QLatin1Char('/')));
    QVERIFY(path.endsWith(QStringLiteral(".jpg")));
    QImageReader reader(path);
    // Without this the reader would go by the .jpg suffix first; the bytes themselves have to be
    // JPEG. It must be set before the format is asked for.
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), result);
    QVERIFY(QFile::exists(source)); // the original stays for the caller
}

void TestImageCompressor::lowCompressPaintsTransparencyWhite()
{
    QImage image(200, 100, QImage::Format_ARGB32);
    // Qt::transparent is black with alpha 0, so merely dropping the alpha would turn this half
    // black, at a distance of 765 from white.
    image.fill(Qt::transparent);
    // The painter is a temporary that ends with this statement, which leaves the image free to be
    // saved below.
    QPainter(&image).fillRect(100, 0, 100, 100, Qt::red);
    const QString source = m_dir + QStringLiteral("/transparent.png");
    QVERIFY(image.save(source, "png"));

    const QImage out(QString::fromStdString(CImageCompressorUtil::lowCompress(source.toStdString())));
    QCOMPARE(out.size(), QSize(200, 100));
    // Both points lie 60 pixels from the edge between the halves, away from the blur JPEG leaves
    // there. The tolerances allow for lossy coding but stay far below the 510 between white and
    // red.
    QVERIFY(colourDistance(out.pixel(40, 50), qRgb(255, 255, 255)) < 20);
    QVERIFY(colourDistance(out.pixel(160, 50), qRgb(255, 0, 0)) < 60);
}

void TestImageCompressor::lowCompressUnreadable_data()
{
    QTest::addColumn<qint64>("bytes");
    // A negative size means that no file is written at all.
    QTest::newRow("missing file") << qint64(-1);
    QTest::newRow("small garbage") << qint64(1000);
    QTest::newRow("garbage above 2 MiB") << qint64(3 * 1024 * 1024); // no sides to scale by
}

void TestImageCompressor::lowCompressUnreadable()
{
    QFETCH(qint64, bytes);
    const QString source = m_dir + QStringLiteral("/broken.jpg");
    // All rows use the same name, so the file of the row before must go, or "missing file" could
    // find one. Failing to remove what isn't there is fine.
    QFile::remove(source);
    // The file is closed at the end of this block, so all its bytes are on disk before lowCompress
    // opens it.
    if (bytes >= 0) {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray(int(bytes), '\x5a')) == bytes);
    }
    TestLogCapture capture;
    // The caller gets its own path back unchanged, not an empty one.
    QCOMPARE(CImageCompressorUtil::lowCompress(source.toStdString()), source.toStdString());
    const QString line = capture.messages().join(QLatin1Char('\n'));
    // Only the start of the line is checked, up to where the target path would follow.
    QVERIFY2(line.contains(QStringLiteral("CImageCompressorUtil::lowCompress image %1 save as ").arg(source)),
             qPrintable(line));
}

void TestImageCompressor::realPicture_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("loaded");
    // Empty means that the function under test must log nothing under its own name.
    QTest::addColumn<QString>("logged"); // "%1" stands for the path
    QTest::newRow("png under its own name") << "png" << true << "";
    QTest::newRow("png under a .jpg name") << "png as jpg" << true << "read %1 success";
    QTest::newRow("garbage") << "garbage" << false << "%1 canRead return false";
    QTest::newRow("cut-off png") << "cut png" << false << "read %1 return false [";
}

void TestImageCompressor::realPicture()
{
    QFETCH(QString, kind);
    QFETCH(bool, loaded);
    QFETCH(QString, logged);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::green);
    // Only the plain "png" row gets a fitting suffix; the other three are named .jpg.
    const QString path = m_dir + (kind == QLatin1String("png") ? QStringLiteral("/real.png") : QStringLiteral("/real.jpg"));
    // The format is given outright, so PNG data is written even under the .jpg name.
    QVERIFY(image.save(path, "png"));
    if (kind == QLatin1String("garbage"))
        QVERIFY(FileUtils::putFileContent(path, QByteArray(500, 'g')));
    // The PNG signature (8 bytes) and header chunk (25) take 33 bytes, so 60 keep both: the format
    // is recognised and only the reading itself fails.
    if (kind == QLatin1String("cut png"))
        QVERIFY(QFile(path).resize(60)); // the header says PNG, the data ends early

    // Both loaders must behave alike. The name picks the call below and is also the prefix looked
    // for in the log.
    for (const char *function : {"CImageCompressorUtil::getRealPixmap", "CImageCompressorUtil::getRealImage"}) {
        // Made anew in each round, so that one loader's lines aren't taken for the other's.
        TestLogCapture capture;
        bool isLoaded = false;
        QSize size;
        if (QByteArray(function).endsWith("Pixmap")) {
            const std::unique_ptr<QPixmap> pixmap = CImageCompressorUtil::getRealPixmap(path);
            // A null pointer and a null picture both count as not loaded.
            isLoaded = pixmap && !pixmap->isNull();
            size = pixmap ? pixmap->size() : QSize();
        } else {
            const std::unique_ptr<QImage> picture = CImageCompressorUtil::getRealImage(path);
            isLoaded = picture && !picture->isNull();
            size = picture ? picture->size() : QSize();
        }
        QCOMPARE(isLoaded, loaded);
        if (loaded)
            QCOMPARE(size, QSize(64, 48));
        const QString lines = capture.messages().join(QLatin1Char('\n'));
        // With "read %1 success" the line looked for is the function's name, a space, "read ", the
        // path and " success".
        if (logged.isEmpty())
            QVERIFY2(!lines.contains(QLatin1String(function)), qPrintable(lines));
        else
            QVERIFY2(lines.contains(QStringLiteral("%1 %2").arg(QLatin1String(function), logged.arg(path))),
                     qPrintable(lines));
    }
}

void TestImageCompressor::phonePhotosAsHeld_data()
{
    QTest::addColumn<int>("orientation");
    // EXIF knows the orientations 1 to 8: 1 is upright, and 5 to 8 also swap width and height.
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("orientation %d", orientation) << orientation;
}

// A phone photo the teacher pastes from a file, and one sent smaller, are
// as the phone was held: what the class receives carries no orientation.
void TestImageCompressor::phonePhotosAsHeld()
{
    QFETCH(int, orientation);
    // The sides differ on purpose: a quarter turn left undone would show as 1200x1600.
    const QSize seen(1600, 1200);
    const QString path = m_dir + QStringLiteral("/held%1.jpg").arg(orientation);
    QVERIFY(FileUtils::putFileContent(path, heldPhotoJpeg(quadrantPicture(seen), orientation)));

    const std::unique_ptr<QPixmap> pasted = CImageCompressorUtil::getRealPixmap(path);
    // Ends the test here on a null pointer, before it is dereferenced below.
    QVERIFY(pasted);
    QCOMPARE(pasted->size(), seen);
    QCOMPARE(quadrantsOf(pasted->toImage(), pasted->rect()), kQuadrantsUpright);
    const std::unique_ptr<QImage> image = CImageCompressorUtil::getRealImage(path);
    QVERIFY(image);
    QCOMPARE(quadrantsOf(*image, image->rect()), kQuadrantsUpright);

    // Sent as a smaller JPEG, read back as any reader reads it.
    const QImage sent(QString::fromStdString(CImageCompressorUtil::lowCompress(path.toStdString())));
    // 1600 becomes 1024 and 1200 * 1024 / 1600 is 768; a photo scaled but left on its side would
    // be 768x1024.
    QCOMPARE(sent.size(), QSize(1024, 768));
    // QImage loads a file without applying its orientation tag, so the pixels themselves must have
    // been turned.
    QCOMPARE(quadrantsOf(sent, sent.rect()), kQuadrantsUpright);
}

// Runs the tests with a GUI application object, which QPixmap needs.
QTEST_MAIN(TestImageCompressor)
#include "tst_imagecompressor.moc"
