// Homework time through the downloads' queue, against a file server with a
// rate per connection: the tests' paced server (ranges served, or none, as
// many servers do) and nginx with its limit_rate (--nginx, when installed).
//
// Joining: ten classmates' 20 MB files and a student's two files (20 MB,
// then 12 MB, 12 s alone) hold the students' twelve places at 1 MB/s a
// connection, and a classmate with a 1 MB photo joins every 3 s (and every
// 6 s) until those files have ended. Printed: how the second file ended and
// when, how often it was asked for and the bytes sent for it; the slowest
// joining photo; how many files were stored of those asked for; the most
// requests of one file; the bytes sent against the files' sizes.
//
// Hand-in: a class of 30 (and 16) students hands in 3 MB pictures at
// 200 KB/s a connection, one student every 400 ms, through the class's
// binary download manager with its retries; the first student hands in two
// (his homework, then his photo). Printed: the first student's photo's time
// and requests, and apart from it when the class's last picture was stored
// (the class's whole time), how many were, the most requests of one
// picture, the bytes sent against the pictures' sizes.
//
// Class: 30 students hand in at once files of 1-12 MB (the i-th 1 + 5i mod
// 12 MB, 189 MB in all) from servers of 200 KB/s, 500 KB/s and 1 MB/s a
// connection in turn, through the manager; beside them the same files
// fetched 16 at a time by curl (or, where it is not installed, a plain
// fetch with a connection each). Printed: when the class's last file was
// stored against the reference's time, how many were, the most requests of
// one file, the bytes sent against the files' sizes; and the same class
// where every server pauses 1.5 s after each 256 KB (a lossy or busy line;
// the paced server only).
//
// Goal: every file stored, none asked for more than twice, at most 1.5x the
// files' bytes sent (the class: 1.05x, its last file within 1.2x of the
// reference).
//
// bench_handins [--nginx] [--no-paced]
#include "modules/live/communications/binary/TQBinaryDownloadManager.h"
#include "utils/network/CFileDownloader.h"
#include "utils/network/CStudentFileCache.h"

#include "BenchFigure.h"
#include "BenchHome.h"
#include "PacedFileServer.h"
#include "PlainFetch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QBuffer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr qint64 kMB = 1024 * 1024;

// Sizes and rates of a quick run: a small share of the bytes, and of the time.
struct Scale
{
    double bytes = 1;
    double time = 1;
    qint64 size(qint64 full) const { return std::max<qint64>(1024, qint64(double(full) * bytes)); }
    qint64 rate(qint64 full) const { return qint64(double(full) * bytes / time); }
    int ms(int full) const { return int(full * time); }
};

// Where the files are served from: each file's address, what was asked of
// it and what was sent.
class FileSource
{
public:
    virtual ~FileSource() = default;
    virtual QString name() const = 0;
    // `path` is "/s1/..." (1 MB/s a connection), "/s2/..." (200 KB/s) or
    // "/s3/..." (500 KB/s).
    virtual void put(const QString &path, const QByteArray &body) = 0;
    virtual QString url(const QString &path) const = 0;
    virtual int requestsOf(const QString &path) = 0;
    virtual qint64 bytesSentOf(const QString &path) = 0;
};

class PacedSource : public FileSource
{
public:
    // `pausing`: every answer pauses 1.5 s after each 256 KB.
    PacedSource(const Scale &scale, bool ranges, bool pausing = false)
        : m_joining(scale.rate(kMB))
        , m_handIn(scale.rate(200 * 1024))
        , m_middle(scale.rate(500 * 1024))
        , m_ranges(ranges)
        , m_pausing(pausing)
    {
        for (PacedFileServer *server : {&m_joining, &m_handIn, &m_middle}) {
            server->setRanges(ranges);
            if (pausing)
                server->setPauses(scale.size(256 * 1024), scale.ms(1500));
            server->listen();
        }
    }
    QString name() const override
    {
        return QStringLiteral("paced, %1%2").arg(m_ranges ? QStringLiteral("ranges") : QStringLiteral("no ranges"),
                                                 m_pausing ? QStringLiteral(", pausing") : QString());
    }
    void put(const QString &path, const QByteArray &body) override { server(path).putFile(path, body); }
    QString url(const QString &path) const override
    {
        return const_cast<PacedSource *>(this)->server(path).baseUrl() + path;
    }
    int requestsOf(const QString &path) override { return server(path).requestsOf(path).size(); }
    qint64 bytesSentOf(const QString &path) override { return server(path).bytesSentOf(path); }

private:
    PacedFileServer &server(const QString &path)
    {
        return path.startsWith(QLatin1String("/s1/")) ? m_joining
               : path.startsWith(QLatin1String("/s3/")) ? m_middle
                                                        : m_handIn;
    }
    PacedFileServer m_joining;
    PacedFileServer m_handIn;
    PacedFileServer m_middle;
    bool m_ranges;
    bool m_pausing;
};

// nginx serving a folder, 1 MB/s a connection under /s1/, 200 KB/s under
// /s2/ and 500 KB/s under /s3/; what it sent is read from its access log.
class NginxSource : public FileSource
{
public:
    explicit NginxSource(const Scale &scale)
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        const QString root = m_dir.path();
        for (const char *folder : {"www", "tmp"})
            QDir(root).mkpath(QString::fromLatin1(folder));
        const QString config =
            QStringLiteral("daemon off;\nmaster_process off;\nworker_processes 1;\npid %1/nginx.pid;\n"
                           "error_log %1/error.log;\nevents { worker_connections 1024; }\n"
                           "http {\n  log_format sent '$uri $status $body_bytes_sent';\n"
                           "  access_log %1/access.log sent;\n"
                           "  client_body_temp_path %1/tmp; proxy_temp_path %1/tmp; fastcgi_temp_path %1/tmp;\n"
                           "  uwsgi_temp_path %1/tmp; scgi_temp_path %1/tmp;\n"
                           "  server {\n    listen 127.0.0.1:%2;\n    root %1/www;\n"
                           "    location /s1/ { limit_rate %3; }\n    location /s2/ { limit_rate %4; }\n"
                           "    location /s3/ { limit_rate %5; }\n  }\n}\n")
                .arg(root)
                .arg(m_port)
                .arg(scale.rate(kMB))
                .arg(scale.rate(200 * 1024))
                .arg(scale.rate(500 * 1024));
        QFile file(root + QStringLiteral("/nginx.conf"));
        if (file.open(QIODevice::WriteOnly))
            file.write(config.toUtf8());
        file.close();
        m_nginx.start(QStringLiteral("/usr/sbin/nginx"),
                      {QStringLiteral("-p"), root, QStringLiteral("-e"), root + QStringLiteral("/error.log"),
                       QStringLiteral("-c"), file.fileName()});
        m_nginx.waitForStarted(5000);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(200)) {
                m_running = true;
                break;
            }
            bench::settle(50);
        }
    }
    ~NginxSource() override
    {
        m_nginx.kill();
        m_nginx.waitForFinished(5000);
    }
    static bool installed() { return QFileInfo::exists(QStringLiteral("/usr/sbin/nginx")); }
    bool running() const { return m_running; }
    QString name() const override { return QStringLiteral("nginx"); }
    void put(const QString &path, const QByteArray &body) override
    {
        const QString local = m_dir.path() + QStringLiteral("/www") + path;
        QDir().mkpath(QFileInfo(local).path());
        QFile file(local);
        if (file.open(QIODevice::WriteOnly))
            file.write(body);
    }
    QString url(const QString &path) const override { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }
    int requestsOf(const QString &path) override
    {
        int count = 0;
        for (const auto &line : log())
            count += line.first == path ? 1 : 0;
        return count;
    }
    qint64 bytesSentOf(const QString &path) override
    {
        qint64 sent = 0;
        for (const auto &line : log())
            sent += line.first == path ? line.second : 0;
        return sent;
    }

private:
    // The access log's lines: the path and the body bytes sent.
    std::vector<std::pair<QString, qint64>> log() const
    {
        std::vector<std::pair<QString, qint64>> lines;
        QFile file(m_dir.path() + QStringLiteral("/access.log"));
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() == 3)
                lines.emplace_back(QString::fromUtf8(fields.at(0)), fields.at(2).toLongLong());
        }
        return lines;
    }

    QTemporaryDir m_dir;
    QProcess m_nginx;
    quint16 m_port = 0;
    bool m_running = false;
};

QByteArray noise(qint64 size, quint32 seed)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes;
}

// A PNG of noise of about `size` bytes: what the hand-in's checks take for a picture.
QByteArray picture(qint64 size, quint32 seed = 7)
{
    const int side = std::max(16, int(std::sqrt(double(size) / 3)));
    QImage image(side, side, QImage::Format_RGB888);
    QRandomGenerator random(seed);
    for (int y = 0; y < side; ++y)
        random.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), side * 3 / 4);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    return png;
}

struct Asked
{
    QString path;
    qint64 size = 0;
    qint64 askedMs = 0;
    qint64 endedMs = -1;
    bool failed = false;
};

// Ends the row's downloads still under way.
void sweep()
{
    CFileDownloader::endAll();
}

struct Sent
{
    int stored = 0;
    int asked = 0;
    int mostRequests = 0;
    double bytesRatio = 0;
    double worstFileRatio = 0; // the bytes sent for one file against its size, the most
};

Sent sentFor(FileSource &source, const std::vector<Asked> &files, const std::function<bool(const Asked &)> &isStored)
{
    Sent sent;
    qint64 sizes = 0;
    qint64 bytes = 0;
    for (const Asked &file : files) {
        ++sent.asked;
        sent.stored += isStored(file) ? 1 : 0;
        sent.mostRequests = std::max(sent.mostRequests, source.requestsOf(file.path));
        sizes += file.size;
        bytes += source.bytesSentOf(file.path);
        sent.worstFileRatio = std::max(sent.worstFileRatio, double(source.bytesSentOf(file.path)) / double(file.size));
    }
    sent.bytesRatio = double(bytes) / double(std::max<qint64>(1, sizes));
    return sent;
}

void joining(FileSource &source, const Scale &scale, int joinEverySeconds, int row)
{
    const QString base = QStringLiteral("/s1/r%1/").arg(row);
    const QByteArray big = noise(scale.size(20 * kMB), 1);
    const QByteArray second = noise(scale.size(12 * kMB), 2);
    const QByteArray photo = noise(scale.size(kMB), 3);
    std::vector<Asked> files;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QObject>> listeners;
    const auto ask = [&](const QString &name, const QByteArray &body, const QString &owner, const QString &purpose) {
        const QString path = base + name;
        source.put(path, body);
        files.push_back({path, body.size(), clock.elapsed()});
        const size_t at = files.size() - 1;
        CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(source.url(path), owner, purpose);
        listeners.push_back(std::make_unique<QObject>());
        QObject::connect(downloader, &CFileDownloader::filedownloader_downlaoded_failed_signal, listeners.back().get(),
                         [&files, &clock, at] {
                             // Ended too: the row reports it as failed rather than wait for it.
                             files[at].failed = true;
                             files[at].endedMs = clock.elapsed();
                         });
        QObject::connect(downloader, &CFileDownloader::filedownloader_downloaded_signal, listeners.back().get(),
                         [&files, &clock, at] { files[at].endedMs = clock.elapsed(); });
        downloader->download(true);
    };
    for (int i = 0; i < 10; ++i)
        ask(QStringLiteral("c%1.bin").arg(i), big, QStringLiteral("c%1").arg(i), QStringLiteral("homework"));
    ask(QStringLiteral("x1.bin"), big, QStringLiteral("x"), QStringLiteral("homework"));
    ask(QStringLiteral("x2.bin"), second, QStringLiteral("x"), QStringLiteral("photo"));
    const size_t firstPhoto = files.size();
    const auto heldEnded = [&] {
        return std::all_of(files.begin(), files.begin() + long(firstPhoto), [](const Asked &a) { return a.endedMs >= 0; });
    };
    QTimer joins;
    int joined = 0;
    QObject::connect(&joins, &QTimer::timeout, [&] {
        if (heldEnded()) {
            joins.stop();
            return;
        }
        ask(QStringLiteral("n%1.jpg").arg(joined), photo, QStringLiteral("n%1").arg(joined), QStringLiteral("photo"));
        ++joined;
    });
    joins.start(scale.ms(joinEverySeconds * 1000));
    bench::waitUntil([&] {
        return !joins.isActive() && std::all_of(files.begin(), files.end(), [](const Asked &a) { return a.endedMs >= 0; });
    });
    const Asked &x2 = files[firstPhoto - 1];
    qint64 slowestPhoto = 0;
    for (size_t i = firstPhoto; i < files.size(); ++i)
        slowestPhoto = std::max(slowestPhoto, files[i].endedMs - files[i].askedMs);
    const Sent sent = sentFor(source, files, [](const Asked &a) { return !a.failed; });
    std::printf("  %-16s joining every %d s: second file %s after %.1f s, asked %d times, %.1f MB sent for %.1f MB; "
                "slowest photo %.1f s of %d; stored %d of %d, most requests %d, sent %.2fx the files (one file %.2fx)\n",
                qPrintable(source.name()), joinEverySeconds, x2.failed ? "FAILED" : "stored", double(x2.endedMs) / 1000,
                source.requestsOf(x2.path), double(source.bytesSentOf(x2.path)) / kMB, double(x2.size) / kMB,
                double(slowestPhoto) / 1000, joined, sent.stored, sent.asked, sent.mostRequests, sent.bytesRatio,
                sent.worstFileRatio);
    std::fflush(stdout);
    sweep();
}

// Students' files handed in through the class's manager, and when each
// ended, stored or not.
class HandIns
{
public:
    explicit HandIns(FileSource &source)
        : m_source(source)
    {
        QObject::connect(&m_manager, &TQBinaryDownloadManager::bdManager_handleBinaryDownloaded_signal, &m_manager,
                         [this](const QString &url) {
                             const auto it = m_byUrl.find(url);
                             if (it != m_byUrl.end() && files[it->second].endedMs < 0)
                                 files[it->second].endedMs = m_clock.elapsed();
                         });
        m_clock.start();
    }
    // The clock starts again: the time of the hand-ins from now.
    void restartClock() { m_clock.restart(); }
    // `path` (put at the source already, `size` bytes) handed in by `owner`.
    void hand(const QString &path, qint64 size, const QString &owner, const QString &purpose)
    {
        files.push_back({path, size, m_clock.elapsed()});
        m_byUrl[m_source.url(path)] = files.size() - 1;
        m_manager.downloadStudentUrl(m_source.url(path), owner, purpose);
    }
    void waitForAll(const std::function<bool()> &allHanded = [] { return true; })
    {
        bench::waitUntil([&] {
            return allHanded() && std::all_of(files.begin(), files.end(), [](const Asked &a) { return a.endedMs >= 0; });
        });
    }
    qint64 lastMs() const
    {
        qint64 last = 0;
        for (const Asked &file : files)
            last = std::max(last, file.endedMs);
        return last;
    }
    bool stored(const Asked &file) const
    {
        return QFileInfo(CStudentFileCache::downloadedFile(m_source.url(file.path))).size() == file.size;
    }
    Sent sent() const
    {
        return sentFor(m_source, files, [this](const Asked &a) { return stored(a); });
    }

    std::vector<Asked> files;

private:
    FileSource &m_source;
    TQBinaryDownloadManager m_manager;
    QElapsedTimer m_clock;
    std::map<QString, size_t> m_byUrl;
};

void handIn(FileSource &source, const Scale &scale, int students, int row)
{
    const QString base = QStringLiteral("/s2/r%1/").arg(row);
    const QByteArray body = picture(scale.size(3 * kMB));
    HandIns handIns(source);
    const auto hand = [&](const QString &name, const QString &owner, const QString &purpose) {
        source.put(base + name, body);
        handIns.hand(base + name, body.size(), owner, purpose);
    };
    int handed = 0;
    QTimer next;
    QObject::connect(&next, &QTimer::timeout, [&] {
        hand(QStringLiteral("s%1-homework.png").arg(handed), QStringLiteral("s%1").arg(handed), QStringLiteral("homework"));
        if (handed == 0)
            hand(QStringLiteral("s0-photo.png"), QStringLiteral("s0"), QStringLiteral("photo"));
        if (++handed == students)
            next.stop();
    });
    next.start(scale.ms(400));
    handIns.waitForAll([&] { return handed == students; });
    const Asked &photo = handIns.files[1];
    const Sent sent = handIns.sent();
    std::printf("  %-16s %d students: first student's photo %s after %.1f s, asked %d times; the class's last stored after "
                "%.1f s; stored %d of %d, most requests %d, sent %.2fx the pictures (one %.2fx)\n",
                qPrintable(source.name()), students, handIns.stored(photo) ? "stored" : "NOT STORED",
                double(photo.endedMs) / 1000, source.requestsOf(photo.path), double(handIns.lastMs()) / 1000, sent.stored,
                sent.asked, sent.mostRequests,
                sent.bytesRatio, sent.worstFileRatio);
    std::fflush(stdout);
    sweep();
}

// The reference: `urls` fetched 16 at a time, by curl where it is
// installed, else by a plain fetch with a connection each; its seconds, and
// what fetched them.
std::pair<double, QString> fetchSixteenAtATime(const QStringList &urls)
{
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (!curl.isEmpty()) {
        QStringList args{QStringLiteral("--silent"), QStringLiteral("--parallel"), QStringLiteral("--parallel-max"),
                         QStringLiteral("16")};
        for (const QString &url : urls)
            args << QStringLiteral("--output") << QStringLiteral("/dev/null") << url;
        QElapsedTimer clock;
        clock.start();
        QProcess process;
        bool ended = false;
        QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), [&] { ended = true; });
        QObject::connect(&process, &QProcess::errorOccurred, [&] { ended = true; });
        process.start(curl, args);
        bench::waitUntil([&] { return ended; });
        return {double(clock.elapsed()) / 1000, QStringLiteral("curl")};
    }
    return {double(PlainFetch::allOf(urls, 16)) / 1000, QStringLiteral("plain fetch")};
}

// A class of 30 hands in at once the files of 1-12 MB from the three
// servers in turn, through the manager, after the same files were fetched
// 16 at a time.
void wholeClass(FileSource &source, const Scale &scale, int row)
{
    constexpr int kStudents = 30;
    const QStringList folders{QStringLiteral("/s2/"), QStringLiteral("/s3/"), QStringLiteral("/s1/")};
    std::vector<std::pair<QString, qint64>> paths;
    QStringList references;
    qint64 sizes = 0;
    for (int i = 0; i < kStudents; ++i) {
        const QByteArray body = picture(scale.size((1 + (5 * i) % 12) * kMB), quint32(100 + i));
        const QString path = folders.at(i % 3) + QStringLiteral("c%1/s%2.png").arg(row).arg(i);
        const QString reference = folders.at(i % 3) + QStringLiteral("c%1/reference-s%2.png").arg(row).arg(i);
        source.put(path, body);
        source.put(reference, body);
        paths.emplace_back(path, body.size());
        references << source.url(reference);
        sizes += body.size();
    }
    const std::pair<double, QString> alone = fetchSixteenAtATime(references);

    HandIns handIns(source);
    handIns.restartClock();
    for (size_t i = 0; i < paths.size(); ++i)
        handIns.hand(paths[i].first, paths[i].second, QStringLiteral("s%1").arg(i), QStringLiteral("homework"));
    handIns.waitForAll();
    const double last = double(handIns.lastMs()) / 1000;
    const Sent sent = handIns.sent();
    std::printf("  %-24s class of %d (%.0f MB) at once: last file stored after %.1f s, %s 16 at a time %.1f s (%.2fx); "
                "stored %d of %d, most requests %d, sent %.2fx the files (one %.2fx)\n",
                qPrintable(source.name()), kStudents, double(sizes) / kMB, last, qPrintable(alone.second), alone.first,
                last / std::max(alone.first, 1e-3), sent.stored, sent.asked, sent.mostRequests,
                sent.bytesRatio, sent.worstFileRatio);
    std::fflush(stdout);
    sweep();
}

void scenes(FileSource &source, const Scale &scale, int &row)
{
    for (int every : {3, 6}) {
        if (bench::quick() && every == 6)
            continue;
        joining(source, scale, every, ++row);
    }
    for (int students : {30, 16}) {
        if (bench::quick() && students == 16)
            continue;
        handIn(source, scale, students, ++row);
    }
    wholeClass(source, scale, ++row);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    Scale scale;
    if (bench::quick()) {
        scale.bytes = 1.0 / 32;
        scale.time = 0.25;
    }
    std::printf("Homework time at a rate per connection (%s); machine %s\n", bench::quick() ? "quick: a share of sizes and time" : "full size",
                bench::machineLoad().c_str());
    int row = 0;
    if (!args.contains(QStringLiteral("--no-paced"))) {
        for (bool ranges : {true, false}) {
            if (bench::quick() && !ranges)
                continue;
            PacedSource source(scale, ranges);
            scenes(source, scale, row);
        }
        if (!bench::quick()) {
            PacedSource pausing(scale, true, true);
            wholeClass(pausing, scale, ++row);
        }
    }
    if (args.contains(QStringLiteral("--nginx"))) {
        NginxSource nginx(scale);
        if (NginxSource::installed() && nginx.running())
            scenes(nginx, scale, row);
        else
            std::printf("  nginx: not installed or not started\n");
    }
    std::printf("Goal: every file stored, none asked for more than twice, at most 1.5x the files' bytes sent (the class: "
                "1.05x, its last file within 1.2x of 16 at a time); %s\n",
                bench::machineLoad().c_str());
    return 0;
}
