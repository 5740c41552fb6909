// The class's downloads beside students whose servers accept a connection
// and answer nothing: 0, 4 and 8 such students, each with four downloads
// of his own running, then eight honest classmates ask for a photo each and
// the teacher's course page is asked for, all from the tests' stand-in
// service on 127.0.0.1. Printed: the wall time from the ask to the stored
// file, the slowest honest photo and the course page, against the same
// asked for with nobody stalling, in the same run, with the machine's load.
// The stalled transfers run into the real time-out (30 s without data).
#include "utils/network/CDownloadQueue.h"
#include "utils/network/CFileDownloader.h"

#include "BenchFigure.h"
#include "SilentServer.h"
#include "StandInService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kHonest = 8;

QString load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("?");
}

struct Round
{
    double slowestPhotoMs = 0;
    double coursePageMs = 0;
    int failures = 0;
};

// One round: `stalling` students hold four downloads each, then the honest
// ones and the course page are asked for. Ends every download before it
// returns.
Round round(StandInService &service, SilentServer &silent, int stalling, int index)
{
    for (int student = 0; student < stalling; ++student) {
        for (int i = 0; i < CDownloadQueue::kMaxRunningPerOwner; ++i) {
            const QString address = silent.baseUrl() + QStringLiteral("/r%1-s%2-%3").arg(index).arg(student).arg(i);
            // Purposes of their own: none supersedes another.
            CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(
                address, QString::number(600 + student), QStringLiteral("homework-%1").arg(i));
            downloader->download(true);
        }
    }
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    std::vector<double> ms(kHonest + 1, -1);
    std::vector<bool> failed(kHonest + 1, false);
    int ended = 0;
    const auto ask = [&](CFileDownloader *downloader, size_t at) {
        QObject::connect(downloader, &CFileDownloader::filedownloader_downlaoded_failed_signal, &loop,
                         [&failed, at] { failed[at] = true; });
        QObject::connect(downloader, &CFileDownloader::filedownloader_downloaded_signal, &loop, [&, at] {
            ms[at] = double(clock.nsecsElapsed()) / 1e6;
            if (++ended == kHonest + 1)
                loop.quit();
        });
        downloader->download(true);
    };
    for (int student = 0; student < kHonest; ++student)
        ask(CFileDownloader::getOwnerDownloaderWork(
                service.baseUrl() + QStringLiteral("/bench/photo.jpg?r=%1&s=%2").arg(index).arg(student),
                QString::number(700 + student), QStringLiteral("photo")),
            size_t(student));
    ask(CFileDownloader::getDownloaderWork(service.baseUrl() + QStringLiteral("/bench/page.png?r=%1").arg(index)),
        kHonest);
    if (ended < kHonest + 1)
        loop.exec();
    Round result;
    for (int i = 0; i < kHonest; ++i)
        result.slowestPhotoMs = std::max(result.slowestPhotoMs, ms[size_t(i)]);
    result.coursePageMs = ms[kHonest];
    result.failures = int(std::count(failed.begin(), failed.end(), true));
    // The stalled ones go without waiting for their time-out.
    CFileDownloader::endAll();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    StandInService service;
    SilentServer silent;
    if (!service.listen() || !silent.listen())
        return 1;
    service.setReply(QStringLiteral("/bench/photo.jpg"),
                     StandInService::Reply::raw(QByteArray(16 * 1024, 'j'), 200, "image/jpeg"));
    service.setReply(QStringLiteral("/bench/page.png"),
                     StandInService::Reply::raw(QByteArray(1024 * 1024, 'p'), 200, "image/png"));
    std::printf("Eight honest photos and the course page beside students whose servers answer nothing:\n");
    int index = 0;
    Round alone;
    for (int stalling : {0, 4, 8}) {
        std::vector<double> photos, pages;
        int failures = 0;
        for (int run = 0; run < bench::scaled(stalling == 0 ? 5 : 3, 1); ++run) {
            const Round r = round(service, silent, stalling, ++index);
            photos.push_back(r.slowestPhotoMs);
            pages.push_back(r.coursePageMs);
            failures += r.failures;
        }
        const BenchFigure photo = BenchFigure::of(photos);
        const BenchFigure page = BenchFigure::of(pages);
        if (stalling == 0) {
            alone.slowestPhotoMs = photo.median;
            alone.coursePageMs = page.median;
        }
        std::printf("  %d stalling: slowest photo %s ms (%.1fx alone), course page %s ms (%.1fx alone), %d failed; load %s\n",
                    stalling, photo.text(1, 0).c_str(), photo.median / std::max(alone.slowestPhotoMs, 1e-3),
                    page.text(1, 0).c_str(), page.median / std::max(alone.coursePageMs, 1e-3), failures,
                    qPrintable(load()));
    }
    return 0;
}
