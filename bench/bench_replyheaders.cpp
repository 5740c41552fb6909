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
// stored file, against the same photo asked for alone. Last, what a body's
// framing costs the students' reader: 1 MB framed by chunks of several
// sizes (1-byte chunks are refused once judged), the reading thread's
// processor time against the same body sent with a length, from a server of
// plain sockets on a thread of its own.
#include "utils/network/CBoundedHttpReply.h"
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
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QNetworkReply>
#include <QSignalSpy>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// Answers every connection on 127.0.0.1 with the same bytes, from plain
// sockets on a thread of its own: what the reading thread spends is the
// reader's alone.
class RawServer
{
public:
    RawServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~RawServer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    RawServer(const RawServer &) = delete;
    RawServer &operator=(const RawServer &) = delete;

    int port() const { return m_port; }
    // For the connections accepted from now on. A reader that refused the
    // last reply early may be gone while this thread still writes it: that
    // connection keeps the reply it was given.
    void setReply(std::string reply)
    {
        auto next = std::make_shared<const std::string>(std::move(reply));
        const std::lock_guard<std::mutex> lock(m_replyMutex);
        m_reply = std::move(next);
    }

private:
    // One connection at a time: the reader takes one.
    void serve()
    {
        while (!m_stop) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            std::shared_ptr<const std::string> reply;
            {
                const std::lock_guard<std::mutex> lock(m_replyMutex);
                reply = m_reply;
            }
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::read(client, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                head.append(buffer, size_t(got));
            }
            for (size_t sent = 0; reply && sent < reply->size();) {
                const ssize_t put = ::write(client, reply->data() + sent, std::min<size_t>(reply->size() - sent, 256 * 1024));
                if (put <= 0)
                    break;
                sent += size_t(put);
            }
            ::shutdown(client, SHUT_WR);
            while (::read(client, buffer, sizeof buffer) > 0) {
            }
            ::close(client);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::mutex m_replyMutex;
    std::shared_ptr<const std::string> m_reply; // under m_replyMutex
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

std::string lengthFramed(size_t bytes)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(bytes) + "\r\n\r\n"
           + std::string(bytes, 'p');
}

std::string chunkFramed(size_t bytes, size_t chunk)
{
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nTransfer-Encoding: chunked\r\n\r\n";
    char line[32];
    for (size_t at = 0; at < bytes; at += chunk) {
        const size_t size = std::min(chunk, bytes - at);
        std::snprintf(line, sizeof line, "%zx\r\n", size);
        reply += line;
        reply.append(size, 'p');
        reply += "\r\n";
    }
    return reply + "0\r\n\r\n";
}

struct Fetched
{
    double seconds = 0; // the reading thread's processor time
    qint64 bytes = 0;
    QString problem;
};

// One GET through the students' reader, its body read as the downloader
// reads it, on this thread.
Fetched fetchBounded(int port)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/photo.jpg").arg(port)));
    request.setTransferTimeout(60000);
    Fetched fetched;
    const double start = bench::threadSeconds();
    CBoundedHttpReply reply(request);
    reply.setReadBufferSize(CFileDownloader::kReadBufferBytes);
    QEventLoop loop;
    QObject::connect(&reply, &QNetworkReply::readyRead, [&] { fetched.bytes += reply.read(reply.bytesAvailable()).size(); });
    QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    fetched.bytes += reply.readAll().size();
    fetched.seconds = bench::threadSeconds() - start;
    if (reply.error() != QNetworkReply::NoError)
        fetched.problem = reply.errorString();
    return fetched;
}

QString machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QStringLiteral("unknown");
}

void chunkedBodies()
{
    RawServer server;
    const size_t body = 1 << 20;
    const std::string reference = lengthFramed(body);
    struct Framing
    {
        const char *name;
        std::string reply;
    };
    const std::vector<Framing> framings{{"16 KB chunks", chunkFramed(body, 16 * 1024)},
                                        {"1 KB chunks", chunkFramed(body, 1024)},
                                        {"16-byte chunks", chunkFramed(body, CBoundedHttpReply::kMinChunkAverageBytes)},
                                        {"1-byte chunks", chunkFramed(body, 1)}};
    std::printf("  (load average %s)\n", qPrintable(machineLoad()));
    for (const Framing &framing : framings) {
        std::vector<double> references, subjects, ratios;
        Fetched last;
        for (int run = 0; run < bench::scaled(11, 2); ++run) {
            server.setReply(reference);
            const Fetched byLength = fetchBounded(server.port());
            server.setReply(framing.reply);
            last = fetchBounded(server.port());
            if (!byLength.problem.isEmpty() || byLength.bytes != qint64(body))
                std::abort();
            references.push_back(byLength.seconds);
            subjects.push_back(last.seconds);
            ratios.push_back(last.seconds / byLength.seconds);
        }
        std::printf("  1 MB in %-15s %s ms of the reading thread against %s ms with a length: %sx; %s\n", framing.name,
                    BenchFigure::of(subjects).text(1e3, 2).c_str(), BenchFigure::of(references).text(1e3, 2).c_str(),
                    BenchFigure::of(ratios).text(1, 2).c_str(),
                    last.problem.isEmpty() ? qPrintable(QStringLiteral("%1 bytes taken").arg(last.bytes)) : qPrintable(last.problem));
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
    std::printf("A body's framing, what the students' reader spends on 1 MB:\n");
    chunkedBodies();
    return 0;
}
