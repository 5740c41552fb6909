// What a reply's Content-Encoding list costs before its body is read: an
// honest "gzip" against lists of thousands of codings (one 8 KB line, four
// such lines, a 97 KB line). First the unpacker's factory alone (processor
// time per call, memory held by what it returns), then whole replies through
// the service client from the tests' stand-in service on 127.0.0.1 (the
// processor time of the thread that asked, from the send to the reply's
// end). Last, replies of thousands of Set-Cookie lines (which Qt reads again
// for each line, on the thread of its network manager) through the service
// client and as a student's photo through the downloader: the asking
// thread's longest stall beside that of an honest reply, and the time to the
// end. Then a student's honest 64x64 photo while two classmates' addresses
// answer thousands of Set-Cookie lines, each classmate with as many
// downloads running as his share allows: the wall time from the ask to the
// stored file, against the same photo asked for alone.
#include "utils/network/CBoundedInflater.h"
#include "utils/network/CHttpClient.h"

#include "utils/network/CFileDownloader.h"
#include "utils/network/CDownloadQueue.h"

#include "BenchFigure.h"
#include "BenchHome.h"
#include "GuiStallProbe.h"
#include "StandInService.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QNetworkReply>
#include <QSignalSpy>

#include <cstdio>
#include <memory>
#include <vector>

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BENCH_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BENCH_ASAN 1
#endif
#ifdef BENCH_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace {

// Bytes the process holds from the allocator now.
qint64 allocatedBytes()
{
#ifdef BENCH_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return qint64(mallinfo2().uordblks);
#endif
}

struct Case
{
    const char *name;
    QList<QByteArray> lines; // each sent as a header line of its own
    // As the client reads them: the lines of one name joined by ", ".
    QByteArray contentEncoding() const { return lines.join(", "); }
};

QByteArray codings(int count)
{
    QByteArray list;
    for (int i = 0; i < count; ++i)
        list += i == 0 ? "gzip" : ",gzip";
    return list;
}

std::vector<Case> cases()
{
    const QByteArray line = codings(1600); // 8 KB
    return {{"honest \"gzip\"", {"gzip"}},
            {"1,600 codings, one 8 KB line", {line}},
            {"four such lines", {line, line, line, line}},
            {"97 KB of \"identity\", \"gzip\"", {QByteArray(97 * 1024 / 9, ' ').replace(" ", "identity,") + "gzip"}},
            {"a 97 KB line", {codings(97 * 1024 / 5)}}};
}

void factory(const Case &c)
{
    const QByteArray list = c.contentEncoding();
    // Memory while the inflater lives, as a reply would hold it.
    const qint64 before = allocatedBytes();
    std::unique_ptr<CBoundedInflater> held = CBoundedInflater::forContentEncoding(list, 16 << 20);
    const qint64 heldBytes = allocatedBytes() - before;
    const QString problem = held ? held->problem() : QString();
    held.reset();
    const BenchFigure perCall = bench::perCall([&list] {
        auto inflater = CBoundedInflater::forContentEncoding(list, 16 << 20);
        if (!inflater)
            std::abort();
    });
    std::printf("  %-30s %6d bytes listed: %s us a call, %lld KB held; %s\n", c.name, int(list.size()),
                perCall.text(1e6, 2).c_str(), static_cast<long long>(heldBytes / 1024),
                problem.isEmpty() ? "taken" : qPrintable(problem));
}

void wholeReply(StandInService &service, const Case &c)
{
    const QString path = QStringLiteral("/bench/encoding");
    StandInService::Reply reply =
        StandInService::Reply::raw(StandInService::gzipped(R"({"statusCode":0})"), 200, "application/json");
    for (const QByteArray &line : c.lines)
        reply.headers.append(qMakePair(QByteArray("Content-Encoding"), line));
    service.setReply(path, reply);
    std::vector<double> samples;
    QString reason;
    for (int run = 0; run < bench::runs(); ++run) {
        std::unique_ptr<CHttpClient> client(CHttpClient::createClient());
        QSignalSpy commit(client.get(), &CHttpClient::requestCommit_signal);
        const double start = bench::threadSeconds();
        client->post(service.baseUrl() + path, {});
        if (!commit.wait(60000))
            std::abort();
        samples.push_back(bench::threadSeconds() - start);
        reason = client->abortReason();
        CHttpClient::removeFromPool(client->poolId());
    }
    std::printf("  %-30s the reply ends after %s ms of the reading thread; %s\n", c.name,
                BenchFigure::of(samples).text(1e3, 2).c_str(), reason.isEmpty() ? "taken" : qPrintable(reason));
}

StandInService::Reply cookieReply(int lines, const QByteArray &body, const QByteArray &contentType)
{
    StandInService::Reply reply = StandInService::Reply::raw(body, 200, contentType);
    for (int i = 0; i < lines; ++i)
        reply.headers.append(qMakePair(QByteArray("Set-Cookie"), "c" + QByteArray::number(i) + "=" + QByteArray(20, 'x')));
    return reply;
}

struct StallAndEnd
{
    BenchFigure stallMs;
    BenchFigure endMs;
};

// The asking thread's longest stall and the wall time until `send` ended.
template <typename Send>
StallAndEnd stallWhile(Send send)
{
    std::vector<double> stalls;
    std::vector<double> ends;
    for (int run = 0; run < bench::scaled(5, 2); ++run) {
        GuiStallProbe probe;
        probe.start();
        QElapsedTimer clock;
        clock.start();
        send();
        ends.push_back(double(clock.elapsed()));
        probe.stop();
        stalls.push_back(double(probe.longestStallMs()));
    }
    return {BenchFigure::of(stalls), BenchFigure::of(ends)};
}

void cookieFloods(StandInService &service)
{
    const QString path = QStringLiteral("/bench/cookies");
    int file = 0;
    const auto viaClient = [&] {
        std::unique_ptr<CHttpClient> client(CHttpClient::createClient());
        QSignalSpy commit(client.get(), &CHttpClient::requestCommit_signal);
        client->post(service.baseUrl() + path, {});
        if (!commit.wait(120000))
            std::abort();
        CHttpClient::removeFromPool(client->poolId());
    };
    const auto viaDownloader = [&] {
        // A new address each time: a file on the disk is not fetched again.
        const QString address = service.baseUrl() + path + QStringLiteral("?n=%1").arg(++file);
        CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(address, QStringLiteral("201"), QStringLiteral("photo"));
        QSignalSpy done(downloader, &CFileDownloader::filedownloader_downloaded_signal);
        downloader->download(true);
        if (!done.wait(120000))
            std::abort();
    };
    StallAndEnd reference[2];
    for (int lines : {1, 100, bench::scaled(2000, 200), bench::scaled(5000, 500)}) {
        const char *const ways[] = {"service client", "student's photo"};
        for (int way = 0; way < 2; ++way) {
            service.setReply(path, way == 0 ? cookieReply(lines, R"({"statusCode":0})", "application/json")
                                            : cookieReply(lines, QByteArray(64 * 1024, 'p'), "image/jpeg"));
            const StallAndEnd figure = way == 0 ? stallWhile(viaClient) : stallWhile(viaDownloader);
            if (lines == 1)
                reference[way] = figure;
            std::printf("  %5d Set-Cookie lines, %-15s: longest stall %s ms (an honest reply's %s), ends after %s ms\n",
                        lines, ways[way], figure.stallMs.text(1, 0).c_str(), reference[way].stallMs.text(1, 0).c_str(),
                        figure.endMs.text(1, 0).c_str());
        }
    }
}

// The wall time of an honest student's photo, in ms, or -1 when it failed,
// asked for while two classmates' addresses answer `lines` Set-Cookie lines
// (none: alone). Returns once every download of the round has ended.
double honestPhotoMs(StandInService &service, int lines, int round)
{
    const QString flood = QStringLiteral("/bench/flood");
    if (lines > 0)
        service.setReply(flood, cookieReply(lines, QByteArray(64 * 1024, 'p'), "image/jpeg"));
    std::vector<std::unique_ptr<QSignalSpy>> ends;
    for (int student = 0; lines > 0 && student < 2; ++student) {
        for (int i = 0; i < CDownloadQueue::kMaxRunningPerOwner; ++i) {
            const QString address = service.baseUrl() + flood + QStringLiteral("?r=%1&s=%2&i=%3").arg(round).arg(student).arg(i);
            // Purposes of their own: none supersedes another.
            CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(
                address, QString::number(301 + student), QStringLiteral("homework-%1").arg(i));
            ends.push_back(std::make_unique<QSignalSpy>(downloader, &CFileDownloader::filedownloader_downloaded_signal));
            downloader->download(true);
        }
    }
    const QString address = service.baseUrl() + QStringLiteral("/bench/honest.jpg?r=%1").arg(round);
    CFileDownloader *honest = CFileDownloader::getOwnerDownloaderWork(address, QStringLiteral("303"), QStringLiteral("photo"));
    QSignalSpy failed(honest, &CFileDownloader::filedownloader_downlaoded_failed_signal);
    QSignalSpy done(honest, &CFileDownloader::filedownloader_downloaded_signal);
    QElapsedTimer clock;
    clock.start();
    honest->download(true);
    if (done.isEmpty() && !done.wait(120000))
        std::abort();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    for (const auto &end : ends)
        if (end->isEmpty() && !end->wait(120000))
            std::abort();
    return failed.isEmpty() ? ms : -1;
}

void honestBesideFloods(StandInService &service)
{
    QImage photo(64, 64, QImage::Format_RGB32);
    photo.fill(QColor(40, 120, 200));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG");
    service.setReply(QStringLiteral("/bench/honest.jpg"), StandInService::Reply::raw(jpeg, 200, "image/jpeg"));
    int round = 0;
    BenchFigure alone;
    for (int lines : {0, bench::scaled(3000, 300), bench::scaled(6000, 600)}) {
        std::vector<double> samples;
        int failures = 0;
        for (int run = 0; run < bench::scaled(5, 1); ++run) {
            const double ms = honestPhotoMs(service, lines, ++round);
            if (ms < 0)
                ++failures;
            else
                samples.push_back(ms);
        }
        const BenchFigure figure = BenchFigure::of(samples);
        if (lines == 0)
            alone = figure;
        std::printf("  beside %4d Set-Cookie lines: the honest photo in %s ms (%.1fx alone), %d of %d failed\n", lines,
                    samples.empty() ? "-" : figure.text(1, 1).c_str(),
                    samples.empty() || alone.median <= 0 ? 0.0 : figure.median / alone.median, failures,
                    bench::scaled(5, 1));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qRegisterMetaType<QNetworkReply *>();
    std::printf("The unpacker for a reply's Content-Encoding, made and freed:\n");
    for (const Case &c : cases())
        factory(c);
    StandInService service;
    if (!service.listen())
        return 1;
    std::printf("Whole replies from the stand-in service on 127.0.0.1:\n");
    for (const Case &c : cases())
        wholeReply(service, c);
    std::printf("Set-Cookie floods, the asking thread's longest stall:\n");
    cookieFloods(service);
    std::printf("A student's honest photo while two classmates' addresses answer Set-Cookie floods:\n");
    honestBesideFloods(service);
    return 0;
}
