// What the phone photos and scanned pages the loader takes cost to decode at
// a board's width (1280) and as a photo answer's tile (240), in processor
// time and in what the loader counts for their decoders: the bounds on a
// JPEG's kept blocks are set from these. Then what refusing a JPEG whose
// scans repeat without end costs, against decoding an honest photo of the
// same size in the same rounds: the refusal reads the markers up to the scan
// that goes over the loader's limit, so it should cost a small share of the
// decode whatever the number of scans. Last, a 12 MP phone photo read for
// 626, 1280 and 2048 wide (and one in full colour at the photo panel's 2048)
// by the loader (libjpeg scaling by eighths as it
// reads, libswscale the rest, on the calling thread alone) against Qt's
// reader asked for the same size (its decoder by halves, its smooth scaling
// the rest), paired by round, in wall-clock time since Qt's scaling may take
// other threads; and how close each comes to the exact average of the pixels
// each output pixel covers (the whole picture area-scaled by OpenCV in
// floating point): PSNR in dB, higher is closer. Goal: the loader within
// 1.1x of Qt's reader, and at least as close.
#include "utils/CPictureLoader.h"

#include "BenchFigure.h"
#include "BenchHome.h"
#include "CameraJpeg.h"
#include "TestPictures.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void decodeAs(const QByteArray &bytes, CPictureLoader::Outcome expected)
{
    if (CPictureLoader::decodeBytes(bytes, QSize()).outcome != expected)
        std::abort();
}

QImage qtScaledRead(const QByteArray &bytes, QSize size)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setScaledSize(size);
    return reader.read();
}

// Peak signal to noise of `picture` against `exact` (4 floats a pixel),
// over the colour channels.
double psnr(const QImage &picture, const cv::Mat &exact)
{
    const QImage four = picture.convertToFormat(QImage::Format_RGB32);
    const cv::Mat wrapped(four.height(), four.width(), CV_8UC4, const_cast<uchar *>(four.constBits()),
                          size_t(four.bytesPerLine()));
    cv::Mat seen;
    wrapped.convertTo(seen, CV_32FC4);
    cv::Mat difference;
    cv::absdiff(seen, exact, difference);
    difference = difference.mul(difference);
    const cv::Scalar sums = cv::sum(difference);
    const double mse = (sums[0] + sums[1] + sums[2]) / (3.0 * double(four.width()) * four.height());
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

void phonePhotoAgainstQt()
{
    const QSize full(4032, 3024);
    std::printf("A 12 MP phone photo (4032 x 3024, 2x2 chroma; and in full colour, as some cameras and editors "
                "save it, for the photo panel) read for the width shown: wall-clock ms, median (min-max) of %d "
                "rounds\n",
                bench::runs());
    const struct
    {
        const char *name;
        CameraJpegCoding coding;
        std::vector<int> widths;
    } kCodings[] = {
        {"sequential", {false, 2, 2}, {626, 1280, 2048}},
        {"progressive", {true, 2, 2}, {626, 1280, 2048}},
        {"4:4:4", {false, 1, 1}, {2048}},
    };
    for (const auto &coding : kCodings) {
        const QByteArray bytes = cameraJpeg(full, coding.coding);
        QImage whole = qtScaledRead(bytes, QSize()).convertToFormat(QImage::Format_RGB32);
        const cv::Mat wholeMat(whole.height(), whole.width(), CV_8UC4, whole.bits(), size_t(whole.bytesPerLine()));
        cv::Mat wholeFloat;
        wholeMat.convertTo(wholeFloat, CV_32FC4);
        for (const int width : coding.widths) {
            const QSize size = CPictureLoader::decodeSize(full, QSize(width, full.height()));
            std::vector<double> qt, loader, ratios;
            QImage fromQt, fromLoader;
            for (int round = 0; round < bench::runs(); ++round) {
                QElapsedTimer clock;
                double q = 0;
                double l = 0;
                for (int turn = 0; turn < 2; ++turn) {
                    clock.start();
                    if ((turn + round) % 2 == 0) {
                        fromQt = qtScaledRead(bytes, size);
                        q = double(clock.nsecsElapsed()) / 1e6;
                    } else {
                        const CPictureLoader::Result result = CPictureLoader::decodeBytes(bytes, QSize(width, full.height()));
                        l = double(clock.nsecsElapsed()) / 1e6;
                        if (!result.decoded() || result.picture.size() != size)
                            std::abort();
                        fromLoader = result.picture;
                    }
                }
                qt.push_back(q);
                loader.push_back(l);
                ratios.push_back(l / q);
            }
            cv::Mat exact;
            cv::resize(wholeFloat, exact, cv::Size(size.width(), size.height()), 0, 0, cv::INTER_AREA);
            std::printf("  %-11s at %4d wide: Qt's reader %s ms, the loader %s ms, ratio loader/Qt %s (goal: within "
                        "1.1); PSNR Qt %.1f dB, loader %.1f dB\n",
                        coding.name, width, BenchFigure::of(qt).text(1, 1).c_str(),
                        BenchFigure::of(loader).text(1, 1).c_str(), BenchFigure::of(ratios).text(1, 2).c_str(),
                        psnr(fromQt, exact), psnr(fromLoader, exact));
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // Every decode measured runs to its end, however busy or slow the build:
    // the time limit is a test's, not a figure's.
    CPictureLoader::setTimeLimitForTesting(10 * 60 * 1000);
    if (argc > 1 && QByteArray(argv[1]) == "--phone") {
        phonePhotoAgainstQt();
        return 0;
    }
    const QSize size(1000, 1000);
    const QByteArray photo = photoJpeg(size);

    std::printf("Honest photos, decoded on one thread: median (min-max) of %d runs, ms\n", bench::scaled(5, 1));
    const struct
    {
        const char *name;
        QSize size;
        CameraJpegCoding coding;
    } kPhotos[] = {
        {"12 MP progressive, 2x2 chroma", QSize(4032, 3024), {true, 2, 2}},
        {"12 MP progressive, full colour", QSize(4032, 3024), {true, 1, 1}},
        {"12 MP sequential, 2x2 chroma", QSize(4032, 3024), {false, 2, 2}},
        {"16 MP progressive, 2x2 chroma", QSize(4608, 3456), {true, 2, 2}},
        {"16 MP progressive, 2x1 chroma", QSize(4608, 3456), {true, 2, 1}},
        {"A4 300 dpi progressive, full colour", QSize(2480, 3508), {true, 1, 1}},
    };
    for (const auto &photo : kPhotos) {
        const QByteArray bytes = cameraJpeg(photo.size, photo.coding);
        for (const QSize shown : {QSize(1280, photo.size.height()), QSize(240, 240)}) {
            std::vector<double> samples;
            qint64 counted = 0;
            for (int i = 0; i < bench::scaled(5, 1); ++i) {
                const double start = bench::threadSeconds();
                const CPictureLoader::Result result = CPictureLoader::decodeBytes(bytes, shown);
                samples.push_back(bench::threadSeconds() - start);
                if (!result.decoded())
                    std::abort();
                counted = result.decoderBytes;
            }
            std::printf("  %-36s %4d KB at %4d wide: %s ms, %lld MB counted\n", photo.name, int(bytes.size() >> 10),
                        shown.width(), BenchFigure::of(samples).text(1e3, 1).c_str(), counted >> 20);
        }
    }
    std::printf("Figures: median (min-max) of %d runs; pictures of %d x %d; home %s\n", bench::runs(), size.width(),
                size.height(), BenchHome::path());
    for (const int scans : {bench::scaled(10000, 2000), bench::scaled(100000, 4000), bench::scaled(1000000, 8000)}) {
        const QByteArray endless = progressiveJpeg(size, scans);
        const BenchComparison c =
            bench::compare([&] { decodeAs(photo, CPictureLoader::Outcome::Decoded); },
                           [&] { decodeAs(endless, CPictureLoader::Outcome::TooLarge); });
        std::printf("  %d scans (%d KB)\n", scans, int(endless.size() >> 10));
        std::printf("    decoding the photo     %s ms\n", c.reference.text(1e3, 2).c_str());
        std::printf("    refusing the scans     %s ms\n", c.subject.text(1e3, 2).c_str());
        std::printf("    ratio refusal/decode   %s  (goal: well under 1, flat in the scans)\n",
                    c.ratio.text(1.0, 3).c_str());
    }
    phonePhotoAgainstQt();
    return 0;
}
