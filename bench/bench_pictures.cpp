// What refusing a JPEG whose scans repeat without end costs, against decoding
// an honest photo of the same size in the same rounds: the refusal reads the
// markers up to the scan that goes over the loader's limit, so it should
// cost a small share of the decode whatever the number of scans.
#include "utils/CPictureLoader.h"

#include "BenchFigure.h"
#include "BenchHome.h"
#include "TestPictures.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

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
