// The camera's filter chain on real pictures: the colour tables read by the
// documented tile layout (pixels through the identity table), the graded
// tables, re-typing and removing the colour filter, the smoothing switch and
// its parameter, and filters switched on the GUI thread while a capture
// thread applies them. A sheet of one scene through every filter is saved.

#include "TestPictures.h"
#include "modules/live/videoprocess/TQBilateralFilter.h"
#include "modules/live/videoprocess/TQFilterChain.h"
#include "modules/live/videoprocess/TQLiveCustomFilter.h"
#include "modules/live/videoprocess/TQVideoFrame.h"

#include <QPainter>
#include <QtTest>

#include <opencv2/core.hpp>

#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

using Rgb = std::array<int, 3>;

// A frame of one colour (RGB).
std::unique_ptr<TQVideoFrame> solidFrame(const Rgb &rgb, int width = 8, int height = 8)
{
    cv::UMat picture(height, width, CV_8UC3, cv::Scalar(rgb[0], rgb[1], rgb[2]));
    return std::make_unique<TQVideoFrame>(nullptr, picture, width, height, 1);
}

Rgb pixelAt(const TQVideoFrame &frame, int x, int y)
{
    const cv::Mat pixels = frame.picture.getMat(cv::ACCESS_READ);
    const cv::Vec3b p = pixels.at<cv::Vec3b>(y, x);
    return {p[0], p[1], p[2]};
}

// A small scene with skin-like tones, greys, saturated patches and noise.
QImage scene()
{
    QImage image(240, 240, QImage::Format_RGB888);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 240, 0);
    sky.setColorAt(0, QColor(20, 20, 20));
    sky.setColorAt(1, QColor(235, 235, 235));
    painter.fillRect(0, 0, 240, 60, sky);
    painter.fillRect(0, 60, 80, 90, QColor(224, 172, 138));
    painter.fillRect(80, 60, 80, 90, QColor(141, 85, 60));
    painter.fillRect(160, 60, 80, 90, QColor(70, 130, 180));
    painter.fillRect(0, 150, 60, 90, Qt::red);
    painter.fillRect(60, 150, 60, 90, Qt::green);
    painter.fillRect(120, 150, 60, 90, Qt::blue);
    painter.fillRect(180, 150, 60, 90, QColor(250, 220, 60));
    painter.end();
    // Grain for the smoothing to remove.
    quint32 seed = 7;
    for (int y = 60; y < 150; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < 240 * 3; ++x) {
            seed = seed * 1103515245u + 12345u;
            line[x] = uchar(qBound(0, int(line[x]) + int((seed >> 16) % 21) - 10, 255));
        }
    }
    return image;
}

std::unique_ptr<TQVideoFrame> frameOf(const QImage &image)
{
    const cv::Mat wrapped(image.height(), image.width(), CV_8UC3, const_cast<uchar *>(image.constBits()),
                          size_t(image.bytesPerLine()));
    cv::UMat picture;
    wrapped.copyTo(picture);
    return std::make_unique<TQVideoFrame>(nullptr, picture, image.width(), image.height(), 1);
}

QImage imageOf(const TQVideoFrame &frame)
{
    const cv::Mat pixels = frame.picture.getMat(cv::ACCESS_READ);
    return QImage(pixels.data, pixels.cols, pixels.rows, int(pixels.step), QImage::Format_RGB888).copy();
}

// What a call writes on the standard output.
template<typename Call> QByteArray standardOutputOf(Call call)
{
    std::fflush(stdout);
    char path[] = "/tmp/veltro-stdout-XXXXXX";
    const int file = mkstemp(path);
    const int saved = dup(STDOUT_FILENO);
    dup2(file, STDOUT_FILENO);
    call();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    ::close(saved);
    QFile written(QString::fromLatin1(path));
    written.open(QIODevice::ReadOnly);
    const QByteArray text = written.readAll();
    ::close(file);
    unlink(path);
    return text;
}

} // namespace

Q_DECLARE_METATYPE(Rgb)

class TestCameraFilters : public QObject
{
    Q_OBJECT

private slots:
    void tablesFollowTheTileLayout();
    void colourLookup_data();
    void colourLookup();
    void gradedTablesRecolour();
    void chainRetypesAndRemoves();
    void smoothingSwitchAndParameter();
    void filtersChangeWhileCaptureApplies();
    void sheetOfEveryFilter();
};

// Every table is 512 x 512; the cool table is the identity: each level
// quantised to 6 bits, read back where the layout says it lies.
void TestCameraFilters::tablesFollowTheTileLayout()
{
    for (int type = 1; type <= 4; ++type) {
        const QImage table(TQLiveCustomFilter::tablePath(type));
        QCOMPARE(table.size(), QSize(512, 512));
    }
    const QImage cool = QImage(TQLiveCustomFilter::tablePath(1)).convertToFormat(QImage::Format_RGB888);
    for (int b = 0; b < 64; b += 3) {
        for (int g = 0; g < 64; g += 5) {
            for (int r = 0; r < 64; r += 7) {
                const QColor c = cool.pixelColor((b % 8) * 64 + r, (b / 8) * 64 + g);
                QVERIFY(qAbs(c.red() - r * 255 / 63) <= 1);
                QVERIFY(qAbs(c.green() - g * 255 / 63) <= 1);
                QVERIFY(qAbs(c.blue() - b * 255 / 63) <= 1);
            }
        }
    }
}

void TestCameraFilters::colourLookup_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Rgb>("in");
    QTest::addColumn<Rgb>("out");
    QTest::newRow("pure red stays") << 1 << Rgb{255, 0, 0} << Rgb{255, 0, 0};
    QTest::newRow("near red reads column 63 row 0") << 1 << Rgb{254, 1, 2} << Rgb{255, 0, 0};
    QTest::newRow("white stays") << 1 << Rgb{255, 255, 255} << Rgb{255, 255, 255};
    QTest::newRow("black stays") << 1 << Rgb{0, 0, 0} << Rgb{0, 0, 0};
    QTest::newRow("blue picks the last tile") << 1 << Rgb{0, 0, 255} << Rgb{0, 0, 255};
    // Levels 25, 37, 50 of 63: 101, 150, 202.
    QTest::newRow("mid colour to its 6-bit level") << 1 << Rgb{100, 150, 200} << Rgb{101, 150, 202};
}

void TestCameraFilters::colourLookup()
{
    QFETCH(int, type);
    QFETCH(Rgb, in);
    QFETCH(Rgb, out);
    TQLiveCustomFilter filter(type);
    auto frame = solidFrame(in);
    QVERIFY(filter.apply(frame.get()));
    QCOMPARE(pixelAt(*frame, 0, 0), out);
    QCOMPARE(pixelAt(*frame, 7, 7), out);
}

// The graded tables really recolour, each its own way, and an unknown type
// is the morning table.
void TestCameraFilters::gradedTablesRecolour()
{
    const Rgb grey{128, 128, 128};
    QSet<QString> results;
    for (int type : {2, 3, 4}) {
        TQLiveCustomFilter filter(type);
        auto frame = solidFrame(grey);
        filter.apply(frame.get());
        const Rgb p = pixelAt(*frame, 3, 3);
        QVERIFY2(p != Rgb({130, 130, 130}), qPrintable(QString::number(type)));
        results << QStringLiteral("%1,%2,%3").arg(p[0]).arg(p[1]).arg(p[2]);
    }
    QCOMPARE(results.size(), 3);

    TQLiveCustomFilter morning(4);
    TQLiveCustomFilter seven(7);
    QCOMPARE(seven.tablePath(7), morning.tablePath(4));
    auto a = solidFrame({200, 120, 90});
    auto b = solidFrame({200, 120, 90});
    morning.apply(a.get());
    seven.apply(b.get());
    QCOMPARE(pixelAt(*b, 0, 0), pixelAt(*a, 0, 0));
}

void TestCameraFilters::chainRetypesAndRemoves()
{
    TQFilterChain chain;
    QVERIFY(chain.isBilateralEnabled());
    QCOMPARE(chain.customFilter(), nullptr);

    chain.setCustomFilter(4);
    const TQLiveCustomFilter *attached = chain.customFilter();
    QVERIFY(attached);
    chain.setCustomFilter(2);
    QCOMPARE(chain.customFilter(), attached); // re-typed, not a second filter
    QCOMPARE(chain.customFilterType(), 2);

    // Smoothing off and the cool table: a flat colour goes to its level.
    chain.setBilateralEnabled(false);
    chain.setCustomFilter(1);
    auto frame = solidFrame({100, 150, 200});
    chain.apply(frame.get());
    QCOMPARE(pixelAt(*frame, 4, 4), Rgb({101, 150, 202}));

    chain.setCustomFilter(0);
    QCOMPARE(chain.customFilter(), nullptr);
    QCOMPARE(chain.customFilterType(), 0);
    // Nothing on: the picture is untouched, byte for byte.
    const QImage before = scene();
    auto untouched = frameOf(before);
    chain.apply(untouched.get());
    QCOMPARE(imageOf(*untouched), before);
}

void TestCameraFilters::smoothingSwitchAndParameter()
{
    const QImage grainy = scene();
    TQFilterChain chain;
    auto smoothed = frameOf(grainy);
    chain.apply(smoothed.get());
    const QImage five = imageOf(*smoothed);
    QVERIFY(five != grainy);
    // Smoothing keeps the edges: the flat patches keep their colour.
    QCOMPARE(QColor(five.pixel(30, 195)), QColor(Qt::red));

    TQBilateralFilter filter;
    QCOMPARE(filter.param("d"), 5.0);
    QVERIFY(filter.setParam("d", 7));
    QCOMPARE(filter.param("d"), 7.0);
    auto seven = frameOf(grainy);
    filter.apply(seven.get());
    QVERIFY(imageOf(*seven) != five);

    bool accepted = true;
    const QByteArray printed = standardOutputOf([&] { accepted = filter.setParam("x", 1); });
    QVERIFY(!accepted);
    QCOMPARE(printed, QByteArray("para x is not support!\n"));
    QCOMPARE(filter.param("d"), 7.0);
}

// The teacher switches filters while frames pass on the capture thread:
// no frame reads a table that was replaced under it (run under TSan too).
void TestCameraFilters::filtersChangeWhileCaptureApplies()
{
    TQFilterChain chain;
    std::atomic<bool> stop{false};
    std::atomic<int> filtered{0};
    const QImage picture = scene();
    std::thread capture([&] {
        while (!stop) {
            auto frame = frameOf(picture);
            chain.apply(frame.get());
            ++filtered;
        }
    });
    const int types[] = {1, 2, 0, 3, 4, 7, 0, 2};
    for (int round = 0; round < 40 || filtered < 20; ++round) {
        chain.setCustomFilter(types[round % 8]);
        chain.setBilateralEnabled(round % 3 != 0);
        QThread::msleep(2);
    }
    stop = true;
    capture.join();
    QVERIFY(filtered >= 20);
}

void TestCameraFilters::sheetOfEveryFilter()
{
    const QImage original = scene();
    QImage sheet(6 * 250, 270, QImage::Format_RGB888);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    const QStringList labels{"original", "smoothing", "cool", "subash", "Inciting", "morning"};
    for (int i = 0; i < 6; ++i) {
        QImage shown = original;
        if (i > 0) {
            TQFilterChain chain;
            chain.setBilateralEnabled(i == 1);
            if (i > 1)
                chain.setCustomFilter(i - 1);
            auto frame = frameOf(original);
            chain.apply(frame.get());
            shown = imageOf(*frame);
        }
        painter.drawImage(i * 250 + 5, 5, shown);
        painter.setPen(Qt::black);
        painter.drawText(i * 250 + 5, 262, labels.at(i));
    }
    painter.end();
    QVERIFY(!saveTestPicture(sheet, "camera_filters").isEmpty());
}

QTEST_MAIN(TestCameraFilters)
#include "tst_camerafilters.moc"
