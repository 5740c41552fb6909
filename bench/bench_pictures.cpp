// What the phone photos and scanned pages the loader takes cost to decode at
// a board's width (1280) and as a photo answer's tile (240), in processor
// time and in what the loader counts for their decoders: the bounds on a
// JPEG's kept blocks are set from these. Then what refusing a JPEG whose
// scans repeat without end costs, against decoding an honest photo of the
// same size in the same rounds: the refusal reads the markers up to the scan
// that goes over the loader's limit, so it should cost a small share of the
// decode whatever the number of scans.
#include "utils/CPictureLoader.h"

#include "BenchFigure.h"
#include "BenchHome.h"
#include "CameraJpeg.h"
#include "TestPictures.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void decodeAs(const QByteArray &bytes, CPictureLoader::Outcome expected)
{
    if (CPictureLoader::decodeBytes(bytes, QSize()).outcome != expected)
        std::abort();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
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
    return 0;
}
