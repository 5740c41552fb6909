// The class's downloads beside students whose servers accept a connection
// and answer nothing: 4 and 8 such students with four addresses each, 13
// with one and 30 with four, then eight honest classmates ask for a photo
// each and the teacher's course page is asked for, all from the tests'
// stand-in service on 127.0.0.1. Printed: the wall time from the ask to the
// stored file, the slowest honest photo and the course page, against the
// same asked for with nobody stalling, in the same run, with the machine's
// load. The stalled transfers run into the real time-out (30 s without
// data) and the real floor (4 KB/s over 30 s). Goal: the photos and the page
// within 2 s of their time alone.
//
// bench_stallingstudents [--runs=N] [STUDENTSxADDRESSES...]: the rows (all
// of the above without), N runs of each (3).
#include "utils/network/CDownloadQueue.h"
#include "utils/network/CFileDownloader.h"

#include "BenchFigure.h"
#include "SilentServer.h"
#include "StandInService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QPair>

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

// One round: `stalling` students ask for `addresses` downloads each, then
// the honest ones and the course page are asked for. Ends every download
// before it returns.
Round round(StandInService &service, SilentServer &silent, int stalling, int addresses, int index)
{
    for (int student = 0; student < stalling; ++student) {
        for (int i = 0; i < addresses; ++i) {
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
    int runs = bench::scaled(3, 1);
    QList<QPair<int, int>> rows;
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg.startsWith(QLatin1String("--runs=")))
            runs = std::max(1, arg.mid(7).toInt());
        else if (arg.contains(QLatin1Char('x')))
            rows.append({arg.section(QLatin1Char('x'), 0, 0).toInt(), arg.section(QLatin1Char('x'), 1).toInt()});
    }
    if (rows.isEmpty())
        rows = {{4, 4}, {8, 4}, {13, 1}, {30, 4}};
    rows.prepend({0, 0});
    std::printf("Eight honest photos and the course page beside students whose servers answer nothing:\n");
    int index = 0;
    Round alone;
    for (const auto &row : qAsConst(rows)) {
        const int stalling = row.first;
        std::vector<double> photos, pages;
        int failures = 0;
        for (int run = 0; run < (stalling == 0 ? runs + 2 : runs); ++run) {
            const Round r = round(service, silent, stalling, row.second, ++index);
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
        std::printf("  %d x %d stalling: slowest photo %s ms (%.1fx alone), course page %s ms (%.1fx alone), %d failed; load %s\n",
                    stalling, row.second, photo.text(1, 0).c_str(), photo.median / std::max(alone.slowestPhotoMs, 1e-3),
                    page.text(1, 0).c_str(), page.median / std::max(alone.coursePageMs, 1e-3), failures,
                    qPrintable(load()));
    }
    return 0;
}
