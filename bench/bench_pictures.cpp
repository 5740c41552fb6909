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
// Then (also alone with --scans) the blocks a 12 MP progressive phone photo's
// scans go through with several scan scripts, libjpeg's own and finer ones
// (the photo's coefficients written again with each, as jpegtran -scans
// does), and what decoding each costs: the bound on scan blocks is set from
// these. Then (also alone with --senders) an honest 12 MP photo sent by one
// student while 20 others each send pictures just under the loader's bounds
// (the most kept blocks and scan blocks it takes): how long the honest one
// waits from its sending until it is answered, against the same photo sent
// alone, on the loader's own lanes and time limit; with --senders, also a
// progressive one (2x2 chroma, full colour) beside those just under the
// cost of the lane of honest photos. Goal: a few seconds.
// Then (also alone with --turns) a 12 MP sequential photo stored with each
// EXIF orientation read for 626, 1280, half its width (read by halves,
// nothing left to scale) and 2048 wide by the loader and by Qt's reader
// turning it as it reads, on the machine as it is and with a busy program
// for each processor beside (in sessions of their own, as other programs
// run), wall-clock and processor ratios paired by round, with the machine's
// load; and the pages the loader's reads took anew from the system (faulted
// in and zeroed, a cost its processor time carries) past the first round,
// and the heap after each row: a decode whose memory is not used again
// grows both. Goal: within 1.1 of Qt's reader in every row, loaded or not;
// no page taken anew past the first round, the heap flat.
// Last (alone with --priorities) an honest photo decoded on a thread of the
// scheduling class and nice value each row names while the machine is busy
// with 4 busy programs for each core it may use, in sessions of their own (other
// programs) or in this one's: wall-clock and processor time of the decode.
// Alone with --loaded: honest 12 MP photos handed to the loader's shared
// lane one after another, as a student's come, while 4 busy programs for
// each core the benchmark may use keep the machine loaded (in this
// program's session, where the lanes' nice values count against them, and
// in sessions of their own), against Qt's reader at the same size on an
// ordinary thread of this program in the same rounds: wall-clock from
// hand-over to answer. Goal: within 2x Qt's reader by median, 15 s at the
// worst. Pin it to a few cores ("taskset -c 5-7") on a shared machine.
#include "utils/pictures/CPictureHeader.h"
#include "utils/pictures/CPictureLoader.h"

#include "BenchFigure.h"
#include "BenchHome.h"
#include "CameraJpeg.h"
#include "HeldPhoto.h"
#include "TestPictures.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QThread>
#include <QTimer>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Wall-clock ms of Qt's reader and of the loader reading the same picture,
// and their ratio, a round each.
struct AgainstQt
{
    std::vector<double> qt, loader, ratios;
    // The processor time of the whole program in each read (Qt's scaling
    // may take other threads), and the ratio of the two.
    std::vector<double> qtProcessor, loaderProcessor, processorRatios;
};

// Times `qtRead` and `loaderRead` `rounds` times each; which goes first
// alternates from round to round, so that neither always finds the caches
// the other warmed.
AgainstQt timeAgainstQt(int rounds, const std::function<void()> &qtRead, const std::function<void()> &loaderRead)
{
    AgainstQt times;
    for (int round = 0; round < rounds; ++round) {
        double q = 0;
        double l = 0;
        double qProcessor = 0;
        double lProcessor = 0;
        for (int turn = 0; turn < 2; ++turn) {
            QElapsedTimer clock;
            clock.start();
            const double processor = bench::processSeconds();
            const bool qtsTurn = (turn + round) % 2 == 0;
            (qtsTurn ? qtRead : loaderRead)();
            (qtsTurn ? q : l) = double(clock.nsecsElapsed()) / 1e6;
            (qtsTurn ? qProcessor : lProcessor) = (bench::processSeconds() - processor) * 1e3;
        }
        times.qt.push_back(q);
        times.loader.push_back(l);
        times.ratios.push_back(l / q);
        times.qtProcessor.push_back(qProcessor);
        times.loaderProcessor.push_back(lProcessor);
        times.processorRatios.push_back(lProcessor / std::max(qProcessor, 1e-3));
    }
    return times;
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
            QImage fromQt, fromLoader;
            const AgainstQt times = timeAgainstQt(
                bench::runs(), [&] { fromQt = qtScaledRead(bytes, size); },
                [&] {
                    const CPictureLoader::Result result = CPictureLoader::decodeBytes(bytes, QSize(width, full.height()));
                    if (!result.decoded() || result.picture.size() != size)
                        std::abort();
                    fromLoader = result.picture;
                });
            cv::Mat exact;
            cv::resize(wholeFloat, exact, cv::Size(size.width(), size.height()), 0, 0, cv::INTER_AREA);
            std::printf("  %-11s at %4d wide: Qt's reader %s ms, the loader %s ms, ratio loader/Qt %s (goal: within "
                        "1.1); PSNR Qt %.1f dB, loader %.1f dB\n",
                        coding.name, width, BenchFigure::of(times.qt).text(1, 1).c_str(),
                        BenchFigure::of(times.loader).text(1, 1).c_str(), BenchFigure::of(times.ratios).text(1, 2).c_str(),
                        psnr(fromQt, exact), psnr(fromLoader, exact));
        }
    }
}

// `jpeg`'s coefficients written again with the scans of `script` (none:
// libjpeg's own progressive scans), lossless, as jpegtran -scans does.
QByteArray withScans(const QByteArray &jpeg, const std::vector<jpeg_scan_info> &script)
{
    jpeg_decompress_struct in{};
    jpeg_error_mgr inErrors{};
    in.err = jpeg_std_error(&inErrors);
    jpeg_create_decompress(&in);
    jpeg_mem_src(&in, reinterpret_cast<const unsigned char *>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&in, TRUE);
    jvirt_barray_ptr *coefficients = jpeg_read_coefficients(&in);
    jpeg_compress_struct out{};
    jpeg_error_mgr outErrors{};
    out.err = jpeg_std_error(&outErrors);
    jpeg_create_compress(&out);
    unsigned char *bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&out, &bytes, &size);
    jpeg_copy_critical_parameters(&in, &out);
    if (script.empty()) {
        jpeg_simple_progression(&out);
    } else {
        out.scan_info = script.data();
        out.num_scans = int(script.size());
    }
    jpeg_write_coefficients(&out, coefficients);
    jpeg_finish_compress(&out);
    jpeg_destroy_compress(&out);
    jpeg_finish_decompress(&in);
    jpeg_destroy_decompress(&in);
    const QByteArray written(reinterpret_cast<const char *>(bytes), int(size));
    std::free(bytes);
    return written;
}

jpeg_scan_info scan(std::initializer_list<int> components, int ss, int se, int ah, int al)
{
    jpeg_scan_info info{};
    info.comps_in_scan = int(components.size());
    int i = 0;
    for (const int c : components)
        info.component_index[i++] = c;
    info.Ss = ss, info.Se = se, info.Ah = ah, info.Al = al;
    return info;
}

void scanBlocksOfHonestPhotos()
{
    const QSize full(4032, 3024);
    struct Script
    {
        const char *name;
        std::vector<jpeg_scan_info> scans;
    };
    std::vector<Script> scripts;
    scripts.push_back({"libjpeg's own (cjpeg -progressive, jpegtran -progressive)", {}});
    {
        // Each component's AC coefficients in ten bands, no refinement.
        std::vector<jpeg_scan_info> bands{scan({0, 1, 2}, 0, 0, 0, 0)};
        const int edges[] = {1, 3, 6, 10, 15, 21, 28, 36, 45, 55, 64};
        for (int c = 0; c < 3; ++c)
            for (int b = 0; b + 1 < int(std::size(edges)); ++b)
                bands.push_back(scan({c}, edges[b], edges[b + 1] - 1, 0, 0));
        scripts.push_back({"ten bands a component, 31 scans", bands});
    }
    {
        // Every coefficient refined bit by bit: four scans a component.
        std::vector<jpeg_scan_info> refined{scan({0, 1, 2}, 0, 0, 0, 2), scan({0, 1, 2}, 0, 0, 2, 1),
                                            scan({0, 1, 2}, 0, 0, 1, 0)};
        for (int c = 0; c < 3; ++c) {
            refined.push_back(scan({c}, 1, 63, 0, 3));
            for (int bit = 3; bit > 0; --bit)
                refined.push_back(scan({c}, 1, 63, bit, bit - 1));
        }
        scripts.push_back({"refined bit by bit, 15 scans", refined});
    }
    {
        // Both: four bands a component, each refined twice.
        std::vector<jpeg_scan_info> both{scan({0, 1, 2}, 0, 0, 0, 1), scan({0, 1, 2}, 0, 0, 1, 0)};
        const int edges[] = {1, 6, 15, 28, 64};
        for (int c = 0; c < 3; ++c)
            for (int b = 0; b < 4; ++b) {
                both.push_back(scan({c}, edges[b], edges[b + 1] - 1, 0, 2));
                both.push_back(scan({c}, edges[b], edges[b + 1] - 1, 2, 1));
                both.push_back(scan({c}, edges[b], edges[b + 1] - 1, 1, 0));
            }
        scripts.push_back({"four bands a component refined twice, 38 scans", both});
    }
    {
        // Each coefficient in a scan of its own: no encoder's choice.
        std::vector<jpeg_scan_info> each{scan({0, 1, 2}, 0, 0, 0, 0)};
        for (int c = 0; c < 3; ++c)
            for (int k = 1; k < 64; ++k)
                each.push_back(scan({c}, k, k, 0, 0));
        scripts.push_back({"a scan for every coefficient, 190 scans", each});
    }
    std::printf("Scan blocks of a 12 MP progressive photo (4032 x 3024) by scan script; the loader's bound %lld, "
                "its cheap lane up to %lld blocks of cost; decode at 2048 on one thread, processor ms, median of %d\n",
                CPictureLoader::kMaxJpegScanBlocks, CPictureLoader::kMaxCheapDecodeBlocks, bench::scaled(3, 1));
    for (const auto &[chromaWidth, chromaHeight] : {std::pair{2, 2}, std::pair{2, 1}, std::pair{1, 1}}) {
        const QByteArray sequential = cameraJpeg(full, CameraJpegCoding{false, chromaWidth, chromaHeight});
        for (const Script &script : scripts) {
            const QByteArray bytes = withScans(sequential, script.scans);
            const CPictureHeader header = CPictureHeader::of(bytes);
            const qint64 scanBlocks = header.jpegScanBlocks(bytes, header.size(), std::numeric_limits<qint64>::max());
            const qint64 kept = header.jpegBufferedBlocks(header.size());
            std::vector<double> samples;
            CPictureLoader::Outcome outcome = CPictureLoader::Outcome::Decoded;
            for (int i = 0; i < bench::scaled(3, 1); ++i) {
                const double start = bench::threadSeconds();
                outcome = CPictureLoader::decodeBytes(bytes, QSize()).outcome;
                samples.push_back(bench::threadSeconds() - start);
            }
            std::printf("  %dx%d chroma, %-58s %6.2f M scan blocks (%4.1f per kept block), cost %5.2f M: %s, %s ms\n",
                        chromaWidth, chromaHeight, script.name, double(scanBlocks) / 1e6,
                        double(scanBlocks) / double(kept), double(scanBlocks + kept) / 1e6,
                        outcome == CPictureLoader::Outcome::Decoded ? "decoded" : "refused",
                        BenchFigure::of(samples).text(1e3, 0).c_str());
        }
    }
    // A PNG of the same photo, for its cost against its decode.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        CPictureLoader::decodeBytes(cameraJpeg(full, CameraJpegCoding{}), QSize(full.width(), full.height()))
            .picture.convertToFormat(QImage::Format_RGB888)
            .save(&buffer, "PNG");
    }
    std::vector<double> samples;
    for (int i = 0; i < bench::scaled(3, 1); ++i) {
        const double start = bench::threadSeconds();
        if (!CPictureLoader::decodeBytes(png, QSize()).decoded())
            std::abort();
        samples.push_back(bench::threadSeconds() - start);
    }
    std::printf("  the same photo as an RGB PNG (%d KB), cost %5.2f M: decoded, %s ms\n", int(png.size() >> 10),
                double(full.width()) * full.height() * 4 / 16 / 1e6, BenchFigure::of(samples).text(1e3, 0).c_str());
}

// A progressive JPEG just under the loader's bounds: kept blocks up to
// `keptBlocks` (3 full-resolution components) and scans of its luma
// repeated up to kMaxJpegScanBlocks, or up to a cost of `mostCost` (its scan
// blocks and its kept blocks), as a hostile student makes them.
QByteArray costlyJpeg(qint64 keptBlocks, qint64 mostCost)
{
    const int blocksASide = int(std::sqrt(double(keptBlocks) / 3));
    const QSize size(blocksASide * 8, blocksASide * 8);
    const qint64 perComponent = qint64(blocksASide) * blocksASide;
    const qint64 scanBlocks = std::min(CPictureLoader::kMaxJpegScanBlocks, mostCost - 3 * perComponent);
    const int scans = int((scanBlocks - 3 * perComponent) / perComponent);
    return progressiveJpeg(size, scans);
}

void honestPhotoBesideCostlySenders(const QByteArray &costly,
                                     CameraJpegCoding coding = CameraJpegCoding{false, 2, 2})
{
    constexpr int kSenders = 20;
    const QByteArray photo = cameraJpeg(QSize(4032, 3024), coding);
    {
        const CPictureHeader header = CPictureHeader::of(costly);
        std::printf("An honest 12 MP photo (%s, %s) sent beside %d students each sending 2 pictures "
                    "of %d x %d with %lld kept blocks and %.1f M scan blocks (%d KB) shown as a 288 tile; the loader's time limit: "
                    "wall-clock ms from sending to answer, median (min-max) of %d rounds; %s\n",
                    coding.progressive ? "progressive" : "sequential",
                    coding.chromaWidth == 1 ? "full colour" : coding.chromaHeight == 1 ? "2x1 chroma" : "2x2 chroma",
                    kSenders, header.size().width(),
                    header.size().height(),
                    header.jpegBufferedBlocks(header.size()),
                    double(header.jpegScanBlocks(costly, header.size(), std::numeric_limits<qint64>::max())) / 1e6,
                    int(costly.size() >> 10), bench::scaled(5, 1), bench::machineLoad().c_str());
        // On the lanes, where theirs go (the costly lane takes more than a
        // decode on this thread).
        QObject context;
        CPictureLoader::Result alone;
        bool answered = false;
        QElapsedTimer clock;
        clock.start();
        CPictureLoader::decodeBytesLater(costly, QSize(), &context, [&](const CPictureLoader::Result &result) {
            alone = result;
            answered = true;
        });
        bench::waitUntil([&] { return answered; });
        std::printf("  one of theirs decoded alone on the lanes: %s, %lld ms on the clock\n", qPrintable(alone.describe()),
                    clock.elapsed());
    }
    CPictureLoader::setTimeLimitForTesting(0);
    std::vector<double> alone, beside, ratios;
    for (int round = 0; round < bench::scaled(5, 1); ++round) {
        const auto honestWait = [&](bool flood) {
            auto context = std::make_unique<QObject>();
            if (flood)
                for (int n = 0; n < 2; ++n)
                    for (int i = 0; i < kSenders; ++i)
                        CPictureLoader::decodeBytesLater(costly, QSize(288, 288), context.get(), [](const CPictureLoader::Result &) {},
                                                         QStringLiteral("costly %1").arg(i));
            QElapsedTimer clock;
            clock.start();
            double waited = -1;
            CPictureLoader::decodeBytesLater(
                photo, QSize(), context.get(),
                [&](const CPictureLoader::Result &result) {
                    waited = double(clock.nsecsElapsed()) / 1e6;
                    if (!result.decoded())
                        std::printf("    the honest photo: %s\n", qPrintable(result.describe()));
                },
                QStringLiteral("honest"));
            bench::waitUntil([&] { return waited >= 0; });
            // The rest are dropped: those waiting never start, those running
            // stop at their next read.
            context.reset();
            CPictureLoader::waitForDone();
            QCoreApplication::processEvents();
            return waited;
        };
        alone.push_back(honestWait(false));
        beside.push_back(honestWait(true));
        ratios.push_back(beside.back() / alone.back());
    }
    std::printf("  honest photo alone              %s ms\n", BenchFigure::of(alone).text(1, 0).c_str());
    std::printf("  honest photo beside %d senders  %s ms\n", kSenders, BenchFigure::of(beside).text(1, 0).c_str());
    std::printf("  ratio beside/alone              %s (goal: a few seconds beside them; beside those just under the "
                "shared lane's cost, within 2000 ms by median and 4000 ms at the worst); %s\n",
                BenchFigure::of(ratios).text(1, 1).c_str(), bench::machineLoad().c_str());
    CPictureLoader::setTimeLimitForTesting(10 * 60 * 1000);
}

// What a picture's file costs its reader besides its pixels, per chunk (a
// PNG's, of image data and after it; a JPEG's segments) and per byte: the
// weights of a picture's cost by its file are set from these, in blocks
// (what a JPEG block of an honest photo costs, measured here too).
void fileCosts()
{
    const auto processorMs = [](const QByteArray &bytes, CPictureLoader::Outcome *outcome) {
        std::vector<double> samples;
        for (int i = 0; i < bench::scaled(3, 1); ++i) {
            const double start = bench::threadSeconds();
            *outcome = CPictureLoader::decodeBytes(bytes, QSize()).outcome;
            samples.push_back((bench::threadSeconds() - start) * 1e3);
        }
        return BenchFigure::of(samples).median;
    };
    const auto costOf = [](const QByteArray &bytes) {
        const CPictureHeader header = CPictureHeader::of(bytes);
        return header.jpegScanBlocks(bytes, header.size(), std::numeric_limits<qint64>::max())
               + header.jpegBufferedBlocks(header.size());
    };
    std::printf("What a picture's file costs its reader: processor ms, median of %d\n", bench::scaled(3, 1));
    CPictureLoader::Outcome outcome;
    double nsPerBlock = 0;
    for (const bool progressive : {false, true}) {
        const QByteArray photo = cameraJpeg(QSize(4032, 3024), CameraJpegCoding{progressive, 2, 2});
        const double ms = processorMs(photo, &outcome);
        nsPerBlock = ms * 1e6 / double(costOf(photo));
        std::printf("  12 MP %-11s photo: cost %.2f M blocks, %.0f ms: %.0f ns a block\n",
                    progressive ? "progressive" : "sequential", double(costOf(photo)) / 1e6, ms, nsPerBlock);
    }
    {
        // A PNG's cost is its bytes of pixels over 16.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        CPictureLoader::decodeBytes(cameraJpeg(QSize(4032, 3024), CameraJpegCoding{}), QSize(4032, 3024))
            .picture.convertToFormat(QImage::Format_RGB888)
            .save(&buffer, "PNG");
        const double ms = processorMs(png, &outcome);
        const double cost = 4032.0 * 3024 * 4 / 16;
        std::printf("  12 MP RGB PNG: cost %.2f M blocks, %.0f ms: %.0f ns a block\n", cost / 1e6, ms, ms * 1e6 / cost);
    }
    const QByteArray small = solidPng(QSize(64, 64), Qt::darkCyan);
    const QByteArray none = withImageDataChunks(small, 1 << 20, 0);
    const double base = processorMs(none, &outcome);
    const auto row = [&](const char *name, const QByteArray &bytes, qint64 parts) {
        const double ms = processorMs(bytes, &outcome) - base;
        std::printf("  %-44s %6d KB: %7.1f ms (%s): %6.1f ns a part, %5.2f ns a byte\n", name, int(bytes.size() >> 10), ms,
                    outcome == CPictureLoader::Outcome::Decoded ? "decoded" : "refused", ms * 1e6 / double(parts),
                    ms * 1e6 / double(bytes.size()));
    };
    for (const int chunks : {bench::scaled(400 * 1000, 4000), bench::scaled(2400 * 1000, 8000)}) {
        row(qPrintable(QStringLiteral("64x64 PNG, image data in %1 chunks of 1 byte").arg(chunks)),
            withImageDataChunks(small, 1, chunks), chunks);
        row(qPrintable(QStringLiteral("64x64 PNG, %1 empty chunks after its data").arg(chunks)),
            withPngChunksAfterData(small, chunks), chunks);
        // The least average taken: walked, never read.
        row(qPrintable(QStringLiteral("64x64 PNG, %1 chunks of %2 bytes after its data")
                           .arg(chunks)
                           .arg(CPictureHeader::kMinAverageChunkAfterImage - 12)),
            withPngChunksAfterData(small, chunks, CPictureHeader::kMinAverageChunkAfterImage - 12), chunks);
    }
    for (const int mb : {bench::scaled(8, 1), bench::scaled(30, 1)}) {
        const qint64 bytes = qint64(mb) << 20;
        row(qPrintable(QStringLiteral("64x64 PNG, %1 MB of image data in 8 KB chunks").arg(mb)),
            withImageDataChunks(small, 8192, bytes), bytes / 8192);
    }
    const QByteArray jpeg = photoJpeg(QSize(64, 64));
    for (const int segments : {bench::scaled(400 * 1000, 4000), bench::scaled(2400 * 1000, 8000)}) {
        // Comments after the scan, before the end.
        QByteArray comments;
        for (int i = 0; i < segments; ++i)
            comments.append("\xff\xfe\x00\x02", 4);
        row(qPrintable(QStringLiteral("64x64 JPEG, %1 empty comments after its scan").arg(segments)),
            jpeg.left(jpeg.size() - 2) + comments + jpeg.right(2), segments);
    }
    std::printf("  (a block of an honest progressive photo: %.0f ns)\n", nsPerBlock);
}

// Busy programs, one spinning on each of `count` processes, in sessions of
// their own or in this program's; gone with the object or the benchmark.
class BusyPrograms
{
public:
    BusyPrograms(int count, bool ownSessions)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (ownSessions)
                    setsid();
                for (volatile unsigned long spin = 0;; spin = spin + 1) {
                }
            }
            mChildren.push_back(child);
        }
    }
    ~BusyPrograms()
    {
        for (const pid_t child : mChildren) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    BusyPrograms(const BusyPrograms &) = delete;
    BusyPrograms &operator=(const BusyPrograms &) = delete;

private:
    std::vector<pid_t> mChildren;
};

int coresAllowed()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    return std::max(1, CPU_COUNT(&allowed));
}

void handOverWhileLoaded()
{
    const int cores = coresAllowed();
    const int rounds = bench::scaled(7, 1);
    const QSize full(4032, 3024);
    const struct
    {
        const char *name;
        CameraJpegCoding coding;
        std::vector<int> widths;
    } kCodings[] = {
        {"sequential 2x2", {false, 2, 2}, {626, 2048}},
        {"progressive 2x2", {true, 2, 2}, {626, 2048}},
        {"progressive full colour", {true, 1, 1}, {626, 2048}},
    };
    // The shared lane's thread's scheduling as the system has it (the
    // library's, whatever this program was built with).
    int laneNice = 0;
    int lanePolicy = -1;
    bool read = false;
    QObject context;
    CPictureLoader::runLater(
        [&] {
            laneNice = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
            lanePolicy = sched_getscheduler(0);
        },
        &context, [&] { read = true; }, CPictureLoader::Lane::Shared, QStringLiteral("student"));
    bench::waitUntil([&] { return read; });
    std::printf("An honest 12 MP photo handed to the loader's shared lane while %d busy programs run on the %d cores "
                "it may use, against Qt's reader at the same size on an ordinary thread: wall-clock ms from hand-over "
                "to answer, median (min-max) of %d rounds; the shared lane's thread at nice %d (%s class), the window "
                "at %d\n",
                4 * cores, cores, rounds, laneNice, lanePolicy == SCHED_BATCH ? "batch" : "another",
                getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid))));
    for (const bool ownSessions : {false, true}) {
        if (ownSessions && bench::quick())
            break;
        std::printf("  busy programs in %s; %s\n", ownSessions ? "sessions of their own" : "this program's session",
                    bench::machineLoad().c_str());
        std::fflush(stdout);
        const BusyPrograms busy(4 * cores, ownSessions);
        for (const auto &coding : kCodings) {
            const QByteArray photo = cameraJpeg(full, coding.coding);
            for (const int width : coding.widths) {
                if (bench::quick() && width != coding.widths.front())
                    continue;
                const QSize shown(width, full.height());
                const QSize size = CPictureLoader::decodeSize(full, shown);
                const AgainstQt times = timeAgainstQt(
                    rounds,
                    [&] {
                        std::thread reading([&] {
                            if (qtScaledRead(photo, size).isNull())
                                std::abort();
                        });
                        reading.join();
                    },
                    [&] {
                        QObject context;
                        bool answered = false;
                        CPictureLoader::decodeBytesLater(
                            photo, shown, &context,
                            [&](const CPictureLoader::Result &result) {
                                if (!result.decoded())
                                    std::printf("    the photo: %s\n", qPrintable(result.describe()));
                                answered = true;
                            },
                            QStringLiteral("student"));
                        bench::waitUntil([&] { return answered; });
                    });
                std::printf("    %-23s at %4d: Qt's reader %s ms, the loader %s ms, ratio loader/Qt %s (goal: within 2 "
                            "by median, 15000 ms at the worst)\n",
                            coding.name, width, BenchFigure::of(times.qt).text(1, 0).c_str(),
                            BenchFigure::of(times.loader).text(1, 0).c_str(), BenchFigure::of(times.ratios).text(1, 2).c_str());
                std::fflush(stdout);
            }
        }
    }
    std::printf("  %s\n", bench::machineLoad().c_str());
}

// A thread's scheduling, as the row says.
struct Scheduling
{
    const char *name;
    int policy;
    int nice;
};

void decodeWhileBusy()
{
    const QByteArray photo = cameraJpeg(QSize(4032, 3024), CameraJpegCoding{true, 2, 2});
    const int busyCount = 4 * coresAllowed();
    const Scheduling rows[] = {{"normal, nice 0", SCHED_OTHER, 0},
                               {"batch, nice 10", SCHED_BATCH, 10},
                               {"batch, nice 19", SCHED_BATCH, 19},
                               {"idle class", SCHED_IDLE, 0}};
    std::printf("A 12 MP progressive photo decoded at 2048 on a thread of each scheduling while %d busy programs "
                "run: wall-clock (processor) ms, median of %d\n",
                busyCount, bench::scaled(3, 1));
    for (const bool ownSessions : {true, false}) {
        const BusyPrograms busy(busyCount, ownSessions);
        std::printf("  busy programs in %s\n", ownSessions ? "sessions of their own" : "this program's session");
        std::fflush(stdout);
        for (const Scheduling &row : rows) {
            std::vector<double> wall, processor;
            for (int i = 0; i < bench::scaled(3, 1); ++i) {
                std::thread decoding([&] {
                    sched_param parameters{};
                    pthread_setschedparam(pthread_self(), row.policy, &parameters);
                    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), row.nice);
                    QElapsedTimer clock;
                    clock.start();
                    const double start = bench::threadSeconds();
                    if (!CPictureLoader::decodeBytes(photo, QSize()).decoded())
                        std::abort();
                    processor.push_back((bench::threadSeconds() - start) * 1e3);
                    wall.push_back(double(clock.nsecsElapsed()) / 1e6);
                });
                decoding.join();
            }
            std::printf("    %-16s %s (%s) ms\n", row.name, BenchFigure::of(wall).text(1, 0).c_str(),
                        BenchFigure::of(processor).text(1, 0).c_str());
            std::fflush(stdout);
        }
    }
}

// The pages the calling thread has faulted in so far.
long threadMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Qt's reader asked for `held` (as shown), turning the picture as its EXIF
// orientation says: it scales the stored picture, then turns it.
QImage qtHeldRead(const QByteArray &bytes, QSize held, int orientation)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(true);
    reader.setScaledSize(orientation >= 5 ? held.transposed() : held);
    return reader.read();
}

void turnedPhotosAgainstQt()
{
    const QSize stored(4032, 3024);
    const QByteArray photo = cameraJpeg(stored, CameraJpegCoding{false, 2, 2});
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    const int processors = std::max(1, CPU_COUNT(&allowed));
    const int rounds = bench::scaled(9, 2);
    const std::vector<int> orientations = bench::quick() ? std::vector<int>{1, 6} : std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8};
    // 0: half the width it is seen at, which the decoder reads by halves
    // with nothing left to scale.
    const std::vector<int> widths = bench::quick() ? std::vector<int>{626, 0} : std::vector<int>{626, 1280, 0, 2048};
    std::printf("A 12 MP sequential photo (4032 x 3024 stored, 2x2 chroma) with each EXIF orientation, read for the "
                "width shown by the loader and by Qt's reader turning it: wall-clock ms and the program's processor "
                "ms, median (min-max) of %d rounds\n",
                rounds);
    for (const bool loaded : {false, true}) {
        std::unique_ptr<BusyPrograms> busy;
        if (loaded)
            busy = std::make_unique<BusyPrograms>(processors, true);
        std::printf("  %s; %s\n",
                    loaded ? qPrintable(QStringLiteral("with %1 busy programs beside").arg(processors))
                           : "the machine as it is",
                    bench::machineLoad().c_str());
        std::fflush(stdout);
        for (const int orientation : orientations) {
            const QByteArray bytes = withOrientation(photo, orientation);
            const QSize held = orientation >= 5 ? stored.transposed() : stored;
            for (const int widthAsked : widths) {
                const int width = widthAsked > 0 ? widthAsked : held.width() / 2;
                const QSize shown(width, held.height());
                const QSize size = CPictureLoader::decodeSize(held, shown);
                int loaderRounds = 0;
                long newPages = 0;
                const AgainstQt times = timeAgainstQt(
                    rounds,
                    [&] {
                        if (qtHeldRead(bytes, size, orientation).size() != size)
                            std::abort();
                    },
                    [&] {
                        const long faultsBefore = threadMinorFaults();
                        const CPictureLoader::Result result = CPictureLoader::decodeBytes(bytes, shown);
                        if (!result.decoded() || result.picture.size() != size)
                            std::abort();
                        if (loaderRounds++ > 0)
                            newPages += threadMinorFaults() - faultsBefore;
                    });
                const struct mallinfo2 heap = mallinfo2();
                std::printf("    orientation %d at %4d wide (%4d x %4d%s): Qt's reader %s ms, the loader %s ms, ratio "
                            "loader/Qt %s (goal: within 1.1); processor: Qt's reader %s ms, the loader %s ms, ratio %s; "
                            "the loader's new pages past its first round %ld, heap %zu MB\n",
                            orientation, width, size.width(), size.height(), widthAsked > 0 ? "" : ", half",
                            BenchFigure::of(times.qt).text(1, 1).c_str(), BenchFigure::of(times.loader).text(1, 1).c_str(),
                            BenchFigure::of(times.ratios).text(1, 2).c_str(),
                            BenchFigure::of(times.qtProcessor).text(1, 1).c_str(),
                            BenchFigure::of(times.loaderProcessor).text(1, 1).c_str(),
                            BenchFigure::of(times.processorRatios).text(1, 2).c_str(), newPages,
                            (heap.arena + heap.hblkhd) >> 20);
                std::fflush(stdout);
            }
        }
        std::printf("  at the end %s\n", bench::machineLoad().c_str());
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
    if (argc > 1 && QByteArray(argv[1]) == "--file-costs") {
        fileCosts();
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "--turns") {
        turnedPhotosAgainstQt();
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "--scans") {
        scanBlocksOfHonestPhotos();
        return 0;
    }
    // Just under every bound (the costly lane's), and just under the cost
    // of the lane of honest photos.
    const QByteArray costly =
        costlyJpeg(CPictureLoader::kMaxCostlyJpegBufferedBlocks, std::numeric_limits<qint64>::max());
    const QByteArray underCheap =
        costlyJpeg(CPictureLoader::kMaxJpegBufferedBlocks, CPictureLoader::kMaxCheapDecodeBlocks);
    if (argc > 1 && QByteArray(argv[1]) == "--senders") {
        honestPhotoBesideCostlySenders(costly);
        honestPhotoBesideCostlySenders(costly, CameraJpegCoding{true, 1, 1});
        // Every coding of honest photos, each in a tier below theirs.
        for (const bool progressive : {false, true})
            for (const auto &[chromaWidth, chromaHeight] : {std::pair{2, 2}, std::pair{2, 1}, std::pair{1, 1}})
                honestPhotoBesideCostlySenders(underCheap, CameraJpegCoding{progressive, chromaWidth, chromaHeight});
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "--loaded") {
        handOverWhileLoaded();
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "--priorities") {
        decodeWhileBusy();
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
    turnedPhotosAgainstQt();
    scanBlocksOfHonestPhotos();
    honestPhotoBesideCostlySenders(underCheap);
    honestPhotoBesideCostlySenders(costly);
    return 0;
}
