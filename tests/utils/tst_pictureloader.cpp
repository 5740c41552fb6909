// The bounded picture loader: the size a picture is decoded at, the limit
// read from the header, the budget of decoded pictures, and decoding on
// worker threads with the answer on the caller's thread.
#include "utils/CPictureLoader.h"

#include "TestPictures.h"

#include <QBuffer>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Makes the bytes of a picture file in memory, filled with one color. The pixel format matters for
// PNG, where QImage::Format_RGBA64 gives a file with 16 bits a channel.
QByteArray encoded(QSize size, const char *format, QImage::Format pixels = QImage::Format_RGB32)
{
    QImage image(size, pixels);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TestPictureLoader : public QObject
{
    Q_OBJECT

private slots:
    void decodeSize_data();
    void decodeSize();
    void outcomes_data();
    void outcomes();
    void budgetRefusesAndIsGivenBack();
    void laterAnswersOnTheCallersThread();
};

void TestPictureLoader::decodeSize_data()
{
    // "full" is the picture's own size, "shown" the area it is meant for, and "expected" the size
    // to decode at. An invalid QSize() as shown means that no area is given.
    QTest::addColumn<QSize>("full");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("expected");

    // A picture is scaled down but never up.
    QTest::newRow("smaller than shown: as it is") << QSize(64, 48) << QSize(200, 100) << QSize(64, 48);
    QTest::newRow("larger: fits, aspect kept") << QSize(4000, 3000) << QSize(400, 400) << QSize(400, 300);
    // The longer side becomes 2048 and the other follows: 3000 * 2048 / 4000 = 1536.
    QTest::newRow("nothing shown: the side limit") << QSize(4000, 3000) << QSize() << QSize(2048, 1536);
    QTest::newRow("shown larger than allowed") << QSize(8000, 8000) << QSize(5000, 5000) << QSize(2048, 2048);
    // The height stays far above 2048 here, so it is the number of pixels that limits the size:
    // 724 * 5792 is 4193408, just under 2048 * 2048 = 4194304.
    QTest::newRow("tall page at the board's width: pixel bound")
        << QSize(1000, 8000) << QSize(1000, 8000) << QSize(724, 5792);
    // Scaled by 1/100 the height would round to 0 and leave an empty picture, so it is held at 1.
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
    // The width is widened first so that the product is formed in 64 bits. For the "no picture"
    // row both sides are -1, the product is 1, and the check still holds.
    QVERIFY(qint64(size.width()) * size.height() <= CPictureLoader::kMaxDecodedPixels);
}

void TestPictureLoader::outcomes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<int>("outcome");
    // Refused rows expect QSize(0, 0), the size of a null QImage, and not QSize(), which is -1 x
    // -1.
    QTest::addColumn<QSize>("decoded");

    const int ok = int(CPictureLoader::Outcome::Decoded);
    QTest::newRow("png at the size shown") << encoded(QSize(800, 600), "PNG") << QSize(400, 400) << ok << QSize(400, 300);
    QTest::newRow("jpeg at the size shown") << encoded(QSize(800, 600), "JPG") << QSize(80, 80) << ok << QSize(80, 60);
    // The source has 8 bytes a pixel; outcomes() checks that the decoded depth is at most 32 bits.
    QTest::newRow("16-bit png brought to 4 bytes a pixel")
        << encoded(QSize(64, 64), "PNG", QImage::Format_RGBA64) << QSize() << ok << QSize(64, 64);
    // Refused from the header alone, never decoded.
    QTest::newRow("20000 x 20000") << hugeGreyPng(20000) << QSize(400, 400) << int(CPictureLoader::Outcome::TooLarge)
                                   << QSize(0, 0);
    // Together with the next row this pins the limit from both sides: 8001 a side is refused and
    // 8000 is decoded.
    QTest::newRow("one pixel over the limit") << hugeGreyPng(8001) << QSize() << int(CPictureLoader::Outcome::TooLarge)
                                              << QSize(0, 0);
    QTest::newRow("at the limit") << hugeGreyPng(8000) << QSize(300, 300) << ok << QSize(300, 300);
    // Starts with the GIF signature, so recognising the first bytes alone is not enough to count
    // as readable.
    QTest::newRow("not a picture") << QByteArray("GIF89a but not really") << QSize()
                                   << int(CPictureLoader::Outcome::Unreadable) << QSize(0, 0);
    // The PNG signature and header chunk take 33 bytes, so 60 bytes still tell the picture's size,
    // but the data is cut off.
    QTest::newRow("header only") << hugeGreyPng(100).left(60) << QSize() << int(CPictureLoader::Outcome::Unreadable)
                                 << QSize(0, 0);
}

void TestPictureLoader::outcomes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    QFETCH(int, outcome);
    QFETCH(QSize, decoded);

    // The count is shared by the whole process, so the test compares against its value at the
    // start instead of against 0.
    const qint64 before = CPictureLoader::heldBytes();
    {
        // The result lives in a block of its own, because its pixels stay counted until the
        // picture is gone; the check after the block needs that to have happened.
        const CPictureLoader::Result result = CPictureLoader::decodeBytes(bytes, shown);
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.picture.size(), decoded);
        if (result.decoded()) {
            QVERIFY(result.picture.depth() <= 32);
            QCOMPARE(CPictureLoader::heldBytes(), before + result.picture.sizeInBytes());
        } else {
            QCOMPARE(CPictureLoader::heldBytes(), before);
        }
        // A file says the same as its bytes.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // The file's result is a temporary that is gone at the end of this statement, so it adds
        // nothing to the final count.
        QCOMPARE(int(CPictureLoader::decodeFile(path, shown).outcome), outcome);
    }
    QCOMPARE(CPictureLoader::heldBytes(), before);
}

void TestPictureLoader::budgetRefusesAndIsGivenBack()
{
    // Pictures of 2048 x 2048 take 16 MiB each; the budget holds 16 of them.
    const QByteArray bytes = encoded(QSize(2048, 2048), "PNG");
    std::vector<QImage> held;
    CPictureLoader::Result last;
    // 20 rounds at 16 MiB would need 320 MiB, more than the budget of 256 MiB, so a refusal has to
    // come before the loop runs out.
    for (int i = 0; i < 20; ++i) {
        last = CPictureLoader::decodeBytes(bytes, QSize());
        if (!last.decoded())
            break;
        // QImage shares its pixels between copies, so this copy keeps them alive and counted when
        // the next round overwrites last.
        held.push_back(last.picture);
    }
    QCOMPARE(last.outcome, CPictureLoader::Outcome::OverBudget);
    QVERIFY(CPictureLoader::heldBytes() <= CPictureLoader::kMaxHeldBytes);
    QVERIFY(held.size() >= 14 && held.size() < 20);
    // A copy keeps the pixels counted; the last copy gives them back.
    const QImage copy = held.front();
    // The last result was a refusal and holds no pixels, so after this the copy is the sole owner
    // of the first picture and the count must equal its size alone.
    held.clear();
    QCOMPARE(CPictureLoader::heldBytes(), copy.sizeInBytes());
    // With the budget free again, the same bytes that were just refused must decode.
    QVERIFY(CPictureLoader::decodeBytes(bytes, QSize()).decoded());
}

void TestPictureLoader::laterAnswersOnTheCallersThread()
{
    const QByteArray bytes = encoded(QSize(640, 480), "JPG");
    QList<QSize> sizes;
    QList<QThread *> threads;
    // Declared after the lists, so it is destroyed before them and no answer can be delivered to
    // lists that are gone.
    QObject context;
    // Each request asks for a slightly different size, so the answers can be told apart.
    for (int i = 0; i < 8; ++i)
        CPictureLoader::decodeBytesLater(bytes, QSize(64 + i, 64 + i), &context,
                                         [&](const CPictureLoader::Result &result) {
                                             sizes << result.picture.size();
                                             threads << QThread::currentThread();
                                         });
    // Runs the event loop while waiting, which is what lets the answers arrive on this thread.
    QTRY_COMPARE(sizes.size(), 8);
    // 640 x 480 fitted into 64 x 64 gives 64 x 48. The test looks for it anywhere in the list, as
    // the workers may finish in a different order.
    QVERIFY(sizes.contains(QSize(64, 48)));
    QCOMPARE(threads.count(QThread::currentThread()), 8);

    // A context gone before the answer hears nothing, and nothing stays held.
    const qint64 before = CPictureLoader::heldBytes();
    bool called = false;
    auto gone = std::make_unique<QObject>();
    for (int i = 0; i < 8; ++i)
        CPictureLoader::decodeBytesLater(bytes, QSize(), gone.get(),
                                         [&](const CPictureLoader::Result &) { called = true; });
    // The context goes while decodes may still be waiting or running. The order after it matters:
    // first the workers finish, then events are processed so that an answer already queued would
    // be delivered, and after that "not called" means something.
    gone.reset();
    CPictureLoader::waitForDone();
    QCoreApplication::processEvents();
    QVERIFY(!called);
    QCOMPARE(CPictureLoader::heldBytes(), before);
}

QTEST_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
