// Uploads that stall together at one server: when each is given up, and what
// the window thread feels meanwhile. N recordings go at once through the
// service client to a line on 127.0.0.1 (the tests' pacing line in front of
// the stand-in service) that takes each upload's first 64 KB and then nothing
// more, leaving the connections open; the floor is the real one, its window
// scaled down to 3 s (1 s in a quick run). Printed for each N, over a few
// rounds: the time from the sends to each upload's end and how many ended
// on the server's side over their window; the share of a processor the
// service's network lane took meanwhile (where every service call and every
// upload's judging runs) and its processor time in the first second (where
// the uploads take their turns at the server), and a service call's time a
// second after the sends, with the lane's processor time meanwhile (its
// work, whatever the machine's load); the window thread's longest stall
// in a round (how late it ran a 10 ms timer; the time it stood ready without
// a processor is left out) and how many of its stalls passed 50 ms, against
// the same thread with nothing under way for as long, right after each
// round (the reference: what this machine does to a thread that waits for
// a timer; and the same service call then). Goal: each ends on its own
// window, the lane's share and the call's time do not grow with N, and no
// stall over 50 ms beside 50 of them that the reference does not show too.
//
// bench_uploads [--rounds=R] [N...]: the counts of uploads (1, 5 and 50
// without), R rounds of each (7).
#include "utils/network/CHttpClient.h"

#include "BenchFigure.h"
#include "BenchHome.h"
#include "GuiStallProbe.h"
#include "PacingProxy.h"
#include "StandInService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const QString kPath = QStringLiteral("/bench/upload");

QString loadText()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("?");
}

// The processor time the service's network lane has taken, in ms; -1
// before it started.
double laneCpuMs()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("network: servic"))
            continue;
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            return schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return -1;
}

// A service call's time, from the ask to its reply, and the service lane's
// processor time meanwhile (its own work and whatever else the lane did
// then: a count of work, not of the machine's load).
struct CallTime
{
    double ms = 0;
    double laneMs = 0;
};

CallTime serviceCall(StandInService &service)
{
    std::unique_ptr<CHttpClient> client(CHttpClient::createClient());
    QEventLoop loop;
    QObject::connect(client.get(), &CHttpClient::requestCommit_signal, &loop, &QEventLoop::quit);
    const double laneBefore = laneCpuMs();
    QElapsedTimer clock;
    clock.start();
    client->post(service.baseUrl() + kPath, {});
    loop.exec();
    CallTime time;
    time.ms = double(clock.nsecsElapsed()) / 1e6;
    time.laneMs = laneCpuMs() - laneBefore;
    CHttpClient::removeFromPool(client->poolId());
    return time;
}

struct Round
{
    std::vector<double> endedMs; // each upload's that ended
    int byWindow = 0;            // given up on the server's side over a window
    qint64 wallMs = 0;
    double longestStallMs = 0;
    int stallsOver50 = 0;
    QString stallText; // the longest stall and what it was made of
    double laneShare = 0; // of one processor
    double firstSecondLaneMs = 0; // the lane's processor time from the sends to the call
    CallTime call;
};

Round stalled(StandInService &service, const QString &file, int uploads, int waitMs)
{
    PacingProxy line(service.port(), 1024 * 1024);
    line.setFirstConnections(uploads, 1024 * 1024, 64 * 1024);
    if (!line.listen())
        std::abort();
    Round round;
    std::vector<std::unique_ptr<CHttpClient>> clients;
    QElapsedTimer clock;
    GuiStallProbe probe;
    QEventLoop loop;
    const double laneBefore = laneCpuMs();
    probe.start();
    clock.start();
    QTimer::singleShot(1000, &loop, [&] {
        round.firstSecondLaneMs = laneCpuMs() - laneBefore;
        round.call = serviceCall(service);
    });
    for (int i = 0; i < uploads; ++i) {
        clients.emplace_back(CHttpClient::createClient());
        CHttpClient *client = clients.back().get();
        QObject::connect(client, &CHttpClient::requestCommit_signal, &loop, [&, client] {
            round.endedMs.push_back(double(clock.elapsed()));
            if (client->abortReason().startsWith(QLatin1String("upload stalled: the server took")))
                ++round.byWindow;
            if (int(round.endedMs.size()) == uploads)
                loop.quit();
        });
        client->postWithFile(line.baseUrl() + kPath, {{"k", QString::number(i)}}, {{"binary_file", file}});
    }
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.exec();
    probe.stop();
    round.wallMs = clock.elapsed();
    round.laneShare = (laneCpuMs() - laneBefore) / double(std::max<qint64>(1, round.wallMs));
    round.longestStallMs = double(probe.longestStallMs());
    round.stallsOver50 = probe.stallsLongerThan(50);
    round.stallText = probe.longestStallText();
    for (const std::unique_ptr<CHttpClient> &client : clients)
        CHttpClient::removeFromPool(client->poolId());
    return round;
}

// The same thread over `ms` with nothing under way, and the same call.
Round idle(StandInService &service, qint64 ms)
{
    Round round;
    GuiStallProbe probe;
    probe.start();
    bench::settle(1000);
    round.call = serviceCall(service);
    bench::settle(int(std::max<qint64>(0, ms - 1000)));
    probe.stop();
    round.longestStallMs = double(probe.longestStallMs());
    round.stallsOver50 = probe.stallsLongerThan(50);
    return round;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int windowMs = bench::scaled(3000, 1000);
    CHttpClient::setUploadFloorForTesting(0, windowMs);
    CHttpClient::setTransferTimeout(1000);
    StandInService service;
    if (!service.listen())
        return 1;
    service.setReply(kPath, StandInService::Reply::ok());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("1_7_9_100.mp4"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray(4 * 1024 * 1024, 'v')) != 4 * 1024 * 1024)
            return 1;
    }
    std::vector<int> rows;
    int rounds = bench::scaled(7, 1);
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith("--rounds="))
            rounds = std::max(1, argument.mid(9).toInt());
        else
            rows.push_back(std::max(1, argument.toInt()));
    }
    if (rows.empty())
        rows = {1, 5, bench::scaled(50, 10)};
    // Long enough for the longest honest end (the floor's own time), short
    // enough to show one that is not ended on its window.
    const int waitMs = bench::scaled(120000, 30000);
    std::printf("uploads stalled at one server after 64 KB, window %d ms, floor %lld B/s, %d rounds; load %s\n",
                windowMs, static_cast<long long>(CHttpClient::uploadFloorBytesPerSecond()), rounds, qPrintable(loadText()));
    for (const int uploads : rows) {
        std::vector<double> ended, stall, reference, ratio, lane, firstSecond, call, callLane, callReference, callReferenceLane;
        int byWindow = 0;
        int notEnded = 0;
        int over50 = 0;
        int referenceOver50 = 0;
        QString longest; // the longest stall of all rounds, and what it was made of
        double longestMs = -1;
        for (int r = 0; r < rounds; ++r) {
            const Round round = stalled(service, file, uploads, waitMs);
            const Round quiet = idle(service, round.wallMs);
            ended.insert(ended.end(), round.endedMs.cbegin(), round.endedMs.cend());
            byWindow += round.byWindow;
            notEnded += uploads - int(round.endedMs.size());
            stall.push_back(round.longestStallMs);
            if (round.longestStallMs > longestMs) {
                longestMs = round.longestStallMs;
                longest = round.stallText;
            }
            reference.push_back(quiet.longestStallMs);
            ratio.push_back((round.longestStallMs + 1) / (quiet.longestStallMs + 1));
            over50 += round.stallsOver50;
            lane.push_back(round.laneShare * 100);
            firstSecond.push_back(round.firstSecondLaneMs);
            call.push_back(round.call.ms);
            callLane.push_back(round.call.laneMs);
            callReference.push_back(quiet.call.ms);
            callReferenceLane.push_back(quiet.call.laneMs);
            referenceOver50 += quiet.stallsOver50;
        }
        std::printf("  %2d stalled: ended after %s ms (window %d ms), %d of %d on the server's side over their window, "
                    "%d not within %d s\n",
                    uploads, ended.empty() ? "-" : BenchFigure::of(ended).text(1, 0).c_str(), windowMs, byWindow,
                    uploads * rounds, notEnded, waitMs / 1000);
        std::printf("      service lane busy %s %% of a processor, %s ms of it in the first second; a service call beside "
                    "them %s ms (the lane's processor meanwhile %s ms), with nothing under way %s ms (%s ms)\n",
                    BenchFigure::of(lane).text(1, 1).c_str(), BenchFigure::of(firstSecond).text(1, 1).c_str(),
                    BenchFigure::of(call).text(1, 1).c_str(), BenchFigure::of(callLane).text(1, 2).c_str(),
                    BenchFigure::of(callReference).text(1, 1).c_str(), BenchFigure::of(callReferenceLane).text(1, 2).c_str());
        std::printf("      window thread's longest stall in a round %s ms, %d over 50 ms; with nothing under way %s ms, "
                    "%d over 50 ms; ratio (+1 ms) %s; load %s\n",
                    BenchFigure::of(stall).text(1, 0).c_str(), over50, BenchFigure::of(reference).text(1, 0).c_str(),
                    referenceOver50, BenchFigure::of(ratio).text(1, 2).c_str(), qPrintable(loadText()));
        std::printf("      the longest: %s\n", qPrintable(longest));
    }
    std::printf("Goal: each ends on its own window; no stall over 50 ms beside 50 that the reference does not show\n");
    CHttpClient::setUploadFloorForTesting(0, 0);
    CHttpClient::setTransferTimeout(0);
    return 0;
}
