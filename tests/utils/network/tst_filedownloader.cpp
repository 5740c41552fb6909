#include "utils/network/CBoundedHttpReply.h"
#include "utils/network/CFileDownloader.h"
#include "utils/network/CStudentFileCache.h"
#include "utils/network/CDownloadQueue.h"
#include "utils/network/CDownloadTransfer.h"
#include "utils/network/CNetworkThread.h"
#include "utils/storage/FileUtils.h"
#include "utils/text/OutsideText.h"
#include "utils/storage/GlobalConfig.h"

#include "BusyProcessors.h"
#include "CookieFlood.h"
#include "GuiStallProbe.h"
#include "HangGuard.h"
#include "LaneHold.h"
#include "PacedFileServer.h"
#include "SilentServer.h"
#include "StandInService.h"
#include "TestChildProcess.h"
#include "TestLogCapture.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <future>
#include <memory>
#include <optional>
#include <vector>

Q_DECLARE_METATYPE(StandInService::Reply)

namespace {

// What one caller of a downloader hears, in order.
class Listener : public QObject
{
public:
    explicit Listener(CFileDownloader *downloader)
    {
        connect(downloader, &CFileDownloader::filedownloader_downlaoded_failed_signal, this,
                [this](const QString &url) { events << QStringLiteral("failed ") + url; });
        connect(downloader, &CFileDownloader::filedownloader_downloaded_signal, this,
                [this](const QString &url) { events << QStringLiteral("downloaded ") + url; });
        connect(downloader, &CFileDownloader::filedownloader_download_progress_signal, this,
                [this](qlonglong received, qlonglong total) { progress << qMakePair(received, total); });
    }

    // Every transfer ends, at the latest when its time-out strikes: the wait
    // outlasts that, so a slow machine makes it longer, never a failure.
    bool waitForEnd(int timeoutMs = CFileDownloader::transferTimeout() + 30000)
    {
        return QTest::qWaitFor([this] { return !events.isEmpty() && events.last().startsWith("downloaded "); },
                               timeoutMs);
    }

    QStringList events;
    QList<QPair<qlonglong, qlonglong>> progress;
};

QStringList succeeded(const QString &url)
{
    return {QStringLiteral("downloaded ") + url};
}

QStringList failed(const QString &url)
{
    return {QStringLiteral("failed ") + url, QStringLiteral("downloaded ") + url};
}

// A time-out short enough for the transfers that are meant to stall. Only
// they get it: a whole body still arriving on a loaded machine must not race
// it.
class ShortTransferTimeout
{
public:
    ShortTransferTimeout() { CFileDownloader::setTransferTimeout(700); }
    ~ShortTransferTimeout() { CFileDownloader::setTransferTimeout(CFileDownloader::kDefaultTransferTimeoutMs); }
    ShortTransferTimeout(const ShortTransferTimeout &) = delete;
    ShortTransferTimeout &operator=(const ShortTransferTimeout &) = delete;
};

QByteArray pattern(int size, int seed = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251 + seed) & 0xff);
    return bytes;
}

StandInService::Reply delayed(const QByteArray &body, int delayMs)
{
    StandInService::Reply reply = StandInService::Reply::raw(body);
    reply.delayMs = delayMs;
    return reply;
}

QByteArray fixture(const QString &name)
{
    QFile file(StandInService::defaultFixtureRoot() + QStringLiteral("/files/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList partFiles()
{
    QStringList found;
    QDirIterator it(FileUtils::getResourceDir(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".part")))
            found << path;
    }
    return found;
}

// The child's jobs. "quit <base>": downloads of <base>/dl/quit-0..2 (which
// stall) until each has its ".part", then the program quits as a teacher's
// does. "start": what a program does first.
int childMain(const QString &mode)
{
    if (mode == QLatin1String("start")) {
        TestChildProcess::report({{"removed", CFileDownloader::removeStaleParts()}});
        return 0;
    }
    const QString base = mode.section(QLatin1Char(' '), 1);
    for (int i = 0; i < 3; ++i)
        CFileDownloader::getDownloaderWork(base + QStringLiteral("/dl/quit-%1").arg(i))->download(true);
    const bool started = QTest::qWaitFor([] { return partFiles().size() == 3; }, 20000);
    const int whileRunning = partFiles().size();
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    TestChildProcess::report({{"started", started}, {"whileRunning", whileRunning}, {"afterQuit", partFiles().size()}});
    return 0;
}

// An HTTP server on 127.0.0.1 that answers every request with the bytes it
// is given, as they are, then closes the connection; it keeps the requests'
// heads. GUI thread.
class ScriptedServer : public QObject
{
public:
    explicit ScriptedServer(const QByteArray &reply)
        : m_reply(reply)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    QByteArray &head = m_heads[socket];
                    if (head.endsWith("\r\n\r\n"))
                        return;
                    head += socket->readAll();
                    if (!head.endsWith("\r\n\r\n"))
                        return;
                    heads << head;
                    socket->write(m_reply);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    QList<QByteArray> heads;

private:
    QTcpServer m_server;
    QByteArray m_reply;
    QHash<QTcpSocket *, QByteArray> m_heads;
};

} // namespace

class TestFileDownloader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void endsInSignals_data();
    void endsInSignals();
    void oneDownloadPerAddress_data();
    void oneDownloadPerAddress();
    void cachedAddress();
    void shortAddress_data();
    void shortAddress();
    void cacheFileAppearsWhileRunning_data();
    void cacheFileAppearsWhileRunning();
    void unwritableCache_data();
    void unwritableCache();
    void progress_data();
    void progress();
    void fileSize();
    void httpsFallback_data();
    void httpsFallback();
    void httpsGoesOverHttpAfterAFailure();
    void queueBoundsTransfers();
    void stallingStudentsHoldNoClassmatesPlace_data();
    void stallingStudentsHoldNoClassmatesPlace();
    void honestPhotoBesideSilentServers_data();
    void honestPhotoBesideSilentServers();
    void classmatesJoiningTakeNothingFromAStudent_data();
    void classmatesJoiningTakeNothingFromAStudent();
    void waitingDoesNotCountAgainstTheWindow();
    void resumedBodyIsOneVersion_data();
    void resumedBodyIsOneVersion();
    void downloadIsJudgedByItsProgress_data();
    void downloadIsJudgedByItsProgress();
    void tricklingStudentsHoldNoClassmatesPlace();
    void laterAddressOfTheSameOwnerSupersedes();
    void bodiesHaveABound_data();
    void bodiesHaveABound();
    void lateReadBoundLeavesTheNetworkThreadFree();
    void cancelEndsADownload();
    void noPartOutlivesItsDownload();
    void transferLetGoLeavesTheNextItsFile();
    void studentsFilesAreBounded_data();
    void studentsFilesAreBounded();
    void filesInUseStay();
    void fileAskedForAgainIsNewest();
    void sharedDownloadServesEveryone_data();
    void sharedDownloadServesEveryone();
    void replyHeadersAreBounded_data();
    void replyHeadersAreBounded();
    void studentRepliesReadAsSent_data();
    void studentRepliesReadAsSent();
    void honestPhotoBesideFloods();
    void heldLaneHoldsOnlyItsStudents();

private:
    QString url(const QString &path) const { return m_service.baseUrl() + path; }

    StandInService m_service;
    QString m_mountPoint;
};

void TestFileDownloader::initTestCase()
{
    QVERIFY(m_service.listen());
}

void TestFileDownloader::cleanup()
{
    CFileDownloader::setOwnerFloorForTesting(0, 0);
    m_service.clearReplies();
    if (!m_mountPoint.isEmpty()) {
        QProcess::execute(QStringLiteral("umount"), {m_mountPoint});
        m_mountPoint.clear();
    }
}

void TestFileDownloader::endsInSignals_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("scripted");
    QTest::addColumn<StandInService::Reply>("reply");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QByteArray>("stored"); // what the cache holds afterwards; empty: no file

    using Reply = StandInService::Reply;
    const QByteArray big = pattern(3 * 1024 * 1024 + 17);
    Reply gzip = Reply::raw(big, 200, "application/octet-stream");
    gzip.gzip = true;
    Reply dropped = Reply::raw(big);
    dropped.dropAfterBytes = 4096;
    Reply stalled = Reply::raw(big);
    stalled.stallAfterBytes = 4096;
    Reply refused = Reply::raw(big);
    refused.drop = true;
    const QByteArray packed = StandInService::packedZeros(1024 * 1024);
    Reply cutShort = Reply::raw(packed.left(packed.size() / 2), 200, "application/octet-stream");
    cutShort.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    // A gzip file may hold several members, each a stream of its own.
    Reply twoMembers = Reply::raw(StandInService::packedZeros(70000) + StandInService::packedZeros(30000), 200,
                                  "application/octet-stream");
    twoMembers.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    Reply notPacked = Reply::raw(big, 200, "application/octet-stream");
    notPacked.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    // Codings in the order applied: every one asked for is undone, and a
    // body packed in a way that was not asked for is no file.
    const auto coded = [](const QByteArray &body, const QByteArray &codings) {
        Reply reply = Reply::raw(body, 200, "application/octet-stream");
        reply.headers.append(qMakePair(QByteArray("Content-Encoding"), codings));
        return reply;
    };
    const Reply packedTwice = coded(StandInService::gzipped(StandInService::gzipped(big)), "gzip, gzip");
    const Reply identityFirst = coded(StandInService::gzipped(big), "identity, gzip");
    const Reply brotli = coded(big.left(4096), "br");
    const Reply brotliOverGzip = coded(StandInService::gzipped(big), "gzip, br");
    // Judged before anything is made for it: 1,600 codings in one 8 KB line.
    const Reply manyCodings = coded(StandInService::gzipped(big), QByteArray("gzip,").repeated(1600));
    Reply redirected = Reply::raw("<a href=\"/files/hello.txt\">moved</a>", 302, "text/html");
    redirected.headers.append(qMakePair(QByteArray("Location"), QByteArray("/files/hello.txt")));

    QTest::newRow("fixture text") << "/files/hello.txt" << false << Reply() << false << fixture("hello.txt");
    QTest::newRow("fixture picture") << "/files/board.png" << false << Reply() << false << fixture("board.png");
    QTest::newRow("large body") << "/dl/large" << true << Reply::raw(big) << false << big;
    QTest::newRow("gzip body") << "/dl/gzip" << true << gzip << false << big;
    QTest::newRow("empty body") << "/dl/empty" << true << Reply::raw("") << false << QByteArray();
    QTest::newRow("gzip of two members") << "/dl/two-members" << true << twoMembers << false
                                         << QByteArray(100000, '\0');
    QTest::newRow("packed twice") << "/dl/gzip-gzip" << true << packedTwice << false << big;
    QTest::newRow("identity, then gzip") << "/dl/identity-gzip" << true << identityFirst << false << big;
    QTest::newRow("packed as br, not asked for") << "/dl/br" << true << brotli << true << QByteArray();
    QTest::newRow("gzip under br") << "/dl/gzip-br" << true << brotliOverGzip << true << QByteArray();
    QTest::newRow("1,600 codings in one line") << "/dl/gzip-1600" << true << manyCodings << true << QByteArray();
    QTest::newRow("packed body cut short") << "/dl/cut-short" << true << cutShort << true << QByteArray();
    QTest::newRow("said packed, is not") << "/dl/not-packed" << true << notPacked << true << QByteArray();
    QTest::newRow("not found") << "/files/missing.png" << false << Reply() << true << QByteArray();
    QTest::newRow("server error") << "/dl/error" << true << Reply::raw("broken", 500) << true << QByteArray();
    QTest::newRow("redirection") << "/dl/moved" << true << redirected << true << QByteArray();
    QTest::newRow("dropped mid-body") << "/dl/dropped" << true << dropped << true << QByteArray();
    QTest::newRow("slower than the time-out") << "/dl/stalled" << true << stalled << true << QByteArray();
    QTest::newRow("closed before answering") << "/dl/closed" << true << refused << true << QByteArray();
}

void TestFileDownloader::endsInSignals()
{
    QFETCH(QString, path);
    QFETCH(bool, scripted);
    QFETCH(StandInService::Reply, reply);
    QFETCH(bool, fails);
    QFETCH(QByteArray, stored);
    if (scripted)
        m_service.setReply(path, reply);
    const QString address = url(path);
    std::optional<ShortTransferTimeout> stallBound;
    if (reply.stallAfterBytes >= 0)
        stallBound.emplace();

    QPointer<CFileDownloader> downloader = CFileDownloader::getDownloaderWork(address);
    Listener listener(downloader);
    downloader->download(true);
    QVERIFY(listener.events.isEmpty());
    QVERIFY(listener.waitForEnd());

    QCOMPARE(listener.events, fails ? failed(address) : succeeded(address));
    QVERIFY(!m_service.requestsTo(path).isEmpty());
    const QString cachePath = FileUtils::getResourceFileFromUrl(address);
    if (stored.isEmpty()) {
        QCOMPARE(CFileDownloader::getDownloadedFile(address), QString());
        QVERIFY(!QFileInfo::exists(cachePath));
    } else {
        QCOMPARE(CFileDownloader::getDownloadedFile(address), cachePath);
        QVERIFY(FileUtils::getFileContent(cachePath) == stored);
    }
    QVERIFY2(partFiles().isEmpty(), qPrintable(partFiles().join(QLatin1Char(' '))));
    QTRY_VERIFY(downloader.isNull());
    // The address is free again: the next caller gets a new downloader.
    CFileDownloader *next = CFileDownloader::getDownloaderWork(address);
    Listener nextListener(next);
    next->download(true);
    QVERIFY(nextListener.waitForEnd());
}

void TestFileDownloader::oneDownloadPerAddress_data()
{
    QTest::addColumn<bool>("bothAskFirst");
    QTest::newRow("second asks while the first downloads") << false;
    QTest::newRow("both ask before either starts") << true;
}

void TestFileDownloader::oneDownloadPerAddress()
{
    QFETCH(bool, bothAskFirst);
    const QString path = QStringLiteral("/dl/shared-%1").arg(int(bothAskFirst));
    m_service.setReply(path, delayed(pattern(5000), 300));
    const QString address = url(path);

    QPointer<CFileDownloader> first = CFileDownloader::getDownloaderWork(address);
    QPointer<CFileDownloader> second = bothAskFirst ? CFileDownloader::getDownloaderWork(address) : nullptr;
    Listener firstListener(first);
    first->download(true);
    if (!bothAskFirst) {
        second = CFileDownloader::getDownloaderWork(address);
        QCOMPARE(second.data(), first.data());
    }
    Listener secondListener(second);
    second->download(true);
    QVERIFY(secondListener.events.isEmpty());

    QVERIFY(firstListener.waitForEnd());
    QVERIFY(secondListener.waitForEnd());
    QTest::qWait(100);
    QCOMPARE(firstListener.events, succeeded(address));
    QCOMPARE(secondListener.events, succeeded(address));
    QCOMPARE(m_service.requestsTo(path).size(), 1);
    QVERIFY(FileUtils::getFileContent(CFileDownloader::getDownloadedFile(address)) == pattern(5000));
    QTRY_VERIFY(first.isNull() && second.isNull());
}

void TestFileDownloader::cachedAddress()
{
    const QString path = QStringLiteral("/dl/uploaded.png");
    const QString address = url(path);
    QCOMPARE(CFileDownloader::copyLocalFileToResourceUrl(QStringLiteral("/nonexistent/file.png"), address), false);
    QCOMPARE(CFileDownloader::getDownloadedFile(address), QString());

    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("local.png"));
    QVERIFY(FileUtils::putFileContent(local, fixture("board.png")));
    QVERIFY(CFileDownloader::copyLocalFileToResourceUrl(local, address));
    const QString cachePath = FileUtils::getResourceFileFromUrl(address);
    QCOMPARE(CFileDownloader::getDownloadedFile(address), cachePath);

    QPointer<CFileDownloader> downloader = CFileDownloader::getDownloaderWork(address);
    Listener listener(downloader);
    downloader->download(true);
    QCOMPARE(listener.events, succeeded(address)); // reported inside the call
    QTRY_VERIFY(downloader.isNull());
    QCOMPARE(m_service.requestsTo(path).size(), 0);
    QVERIFY(FileUtils::getFileContent(cachePath) == fixture("board.png"));

    // A file uploaded to an address the cache holds already is what the
    // address holds now: it takes the old one's place.
    const QString newer = dir.filePath(QStringLiteral("newer.png"));
    QVERIFY(FileUtils::putFileContent(newer, fixture("hello.txt")));
    QVERIFY(CFileDownloader::copyLocalFileToResourceUrl(newer, address));
    QVERIFY(FileUtils::getFileContent(cachePath) == fixture("hello.txt"));
    QVERIFY(!QFileInfo::exists(cachePath + QStringLiteral(".copy")));
    // The cache file itself is in place already.
    QVERIFY(CFileDownloader::copyLocalFileToResourceUrl(cachePath, address));
    QVERIFY(FileUtils::getFileContent(cachePath) == fixture("hello.txt"));
}

void TestFileDownloader::shortAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << QString();
    QTest::newRow("one character") << QStringLiteral("a");
}

void TestFileDownloader::shortAddress()
{
    QFETCH(QString, address);
    const int before = m_service.requests().size();
    QPointer<CFileDownloader> downloader = CFileDownloader::getDownloaderWork(address);
    Listener listener(downloader);
    downloader->download(true);
    QCOMPARE(listener.events, failed(address));
    QTRY_VERIFY(downloader.isNull());
    QCOMPARE(m_service.requests().size(), before);
}

void TestFileDownloader::cacheFileAppearsWhileRunning_data()
{
    QTest::addColumn<QByteArray>("placed");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray body = pattern(6000);
    QTest::newRow("same size is left alone") << QByteArray(body.size(), 'x') << QByteArray(body.size(), 'x');
    QTest::newRow("other size is replaced") << QByteArray(100, 'x') << body;
}

void TestFileDownloader::cacheFileAppearsWhileRunning()
{
    // Someone else fills the cache path while the request runs; a second caller
    // must not make the running downloader report early or delete itself.
    QFETCH(QByteArray, placed);
    QFETCH(QByteArray, expected);
    const QString path = QStringLiteral("/dl/appears-%1").arg(placed.size());
    m_service.setReply(path, StandInService::Reply::raw(pattern(6000)));
    // The reply waits until the file is placed: the request runs all that
    // while, however slow the machine.
    m_service.holdReplies(path);
    const QString address = url(path);

    QPointer<CFileDownloader> downloader = CFileDownloader::getDownloaderWork(address);
    Listener first(downloader);
    downloader->download(true);
    QTRY_COMPARE(m_service.requestsTo(path).size(), 1);

    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("placed.bin"));
    QVERIFY(FileUtils::putFileContent(local, placed));
    QVERIFY(CFileDownloader::copyLocalFileToResourceUrl(local, address));
    CFileDownloader *again = CFileDownloader::getDownloaderWork(address);
    QCOMPARE(again, downloader.data());
    Listener second(again);
    again->download(true);
    QCOMPARE(second.events, QStringList());
    QTest::qWait(50);
    QVERIFY(!downloader.isNull());
    m_service.releaseReplies(path);

    QVERIFY(first.waitForEnd());
    QVERIFY(second.waitForEnd());
    QCOMPARE(first.events, succeeded(address));
    QCOMPARE(second.events, succeeded(address));
    QVERIFY(FileUtils::getFileContent(CFileDownloader::getDownloadedFile(address)) == expected);
    QCOMPARE(m_service.requestsTo(path).size(), 1);
    QTRY_VERIFY(downloader.isNull());
}

void TestFileDownloader::unwritableCache_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("directory where the part file goes") << false;
    QTest::newRow("cache folder on a full disk") << true;
}

void TestFileDownloader::unwritableCache()
{
    QFETCH(bool, fullDisk);
    const QString path = QStringLiteral("/dl/unwritable-%1").arg(int(fullDisk));
    const QString address = url(path);
    const QString cachePath = FileUtils::getResourceFileFromUrl(address);
    if (fullDisk) {
        const QString folder = QFileInfo(cachePath).absolutePath();
        if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", folder}) != 0)
            QSKIP("mounting a tmpfs is not permitted here");
        m_mountPoint = folder;
    } else {
        QVERIFY(QDir().mkpath(cachePath + QStringLiteral(".part")));
    }
    m_service.setReply(path, StandInService::Reply::raw(pattern(256 * 1024)));

    QPointer<CFileDownloader> downloader = CFileDownloader::getDownloaderWork(address);
    Listener listener(downloader);
    downloader->download(true);
    QVERIFY(listener.waitForEnd());
    QCOMPARE(listener.events, failed(address));
    QVERIFY(!QFileInfo::exists(cachePath));
    QCOMPARE(CFileDownloader::getDownloadedFile(address), QString());
    if (fullDisk)
        QVERIFY(!QFileInfo::exists(cachePath + QStringLiteral(".part")));
    else
        QVERIFY(QFileInfo(cachePath + QStringLiteral(".part")).isDir());
    QTRY_VERIFY(downloader.isNull());
}

void TestFileDownloader::progress_data()
{
    QTest::addColumn<bool>("report");
    QTest::newRow("reported") << true;
    QTest::newRow("quiet") << false;
}

void TestFileDownloader::progress()
{
    QFETCH(bool, report);
    const QString path = QStringLiteral("/dl/progress-%1").arg(int(report));
    const int size = 2 * 1024 * 1024;
    m_service.setReply(path, StandInService::Reply::raw(pattern(size)));
    const QString address = url(path);

    CFileDownloader *downloader = CFileDownloader::getDownloaderWork(address);
    Listener listener(downloader);
    downloader->setReportProgress(report);
    downloader->download(true);
    QVERIFY(listener.waitForEnd());
    QCOMPARE(listener.events, succeeded(address));
    if (report) {
        QVERIFY(!listener.progress.isEmpty());
        QCOMPARE(listener.progress.last(), qMakePair(qlonglong(size), qlonglong(size)));
    } else {
        QVERIFY(listener.progress.isEmpty());
    }
}

void TestFileDownloader::fileSize()
{
    QCOMPARE(CFileDownloader::getFileSize(QUrl(url(QStringLiteral("/files/board.png")))),
             qint64(fixture("board.png").size()));
    QCOMPARE(CFileDownloader::getFileSize(QUrl(url(QStringLiteral("/files/missing.png")))), qint64(0));
}

void TestFileDownloader::httpsFallback_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("failures");
    QTest::addColumn<QString>("fileUrl");
    QTest::addColumn<QString>("requestUrl");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("retry");

    const QString https = QStringLiteral("https://cdn.example/a.png");
    const QString http = QStringLiteral("http://cdn.example/a.png");
    const int unknown = QNetworkReply::UnknownNetworkError;
    QTest::newRow("off by default") << false << 0 << https << https << unknown << false;
    QTest::newRow("allowed, unknown error") << true << 0 << https << https << unknown << true;
    QTest::newRow("upper-case scheme") << true << 0 << "HTTPS://cdn.example/a.png" << "HTTPS://cdn.example/a.png" << unknown << true;
    QTest::newRow("other error") << true << 0 << https << https << int(QNetworkReply::ConnectionRefusedError) << false;
    QTest::newRow("already went over http") << true << 1 << https << http << unknown << false;
    QTest::newRow("plain http address") << true << 0 << http << http << unknown << false;
    QTest::newRow("retries used up") << true << 10 << https << https << unknown << false;
    QTest::newRow("one retry left") << true << 9 << https << https << unknown << true;
}

void TestFileDownloader::httpsFallback()
{
    QFETCH(bool, allowed);
    QFETCH(int, failures);
    QFETCH(QString, fileUrl);
    QFETCH(QString, requestUrl);
    QFETCH(int, error);
    QFETCH(bool, retry);

    GlobalConfig().setValue(QStringLiteral("allow_http_fallback"), allowed ? QStringLiteral("1") : QStringLiteral("0"));
    CFileDownloader::setHttpsFailureCountForTesting(failures);
    QCOMPARE(CFileDownloader::retriesOverHttp(fileUrl, requestUrl, QNetworkReply::NetworkError(error)), retry);
    CFileDownloader::setHttpsFailureCountForTesting(0);
}

void TestFileDownloader::httpsGoesOverHttpAfterAFailure()
{
    GlobalConfig().setValue(QStringLiteral("allow_http_fallback"), QStringLiteral("1"));
    // After one https failure, https addresses go out over http but keep their own name.
    CFileDownloader::setHttpsFailureCountForTesting(1);
    const QString address = QStringLiteral("HTTPS://127.0.0.1:%1/files/hello.txt").arg(m_service.port());
    m_service.clearRequests();
    CFileDownloader *downloader = CFileDownloader::getDownloaderWork(address);
    Listener later(downloader);
    downloader->download(true);
    QVERIFY(later.waitForEnd());
    QCOMPARE(later.events, succeeded(address));
    QCOMPARE(m_service.requestsTo(QStringLiteral("/files/hello.txt")).size(), 1);
    QVERIFY(FileUtils::getFileContent(CFileDownloader::getDownloadedFile(address)) == fixture("hello.txt"));
    QCOMPARE(CFileDownloader::getDownloadedFile(url(QStringLiteral("/files/hello.txt")).replace("http:", "https:")),
             QString());
    CFileDownloader::setHttpsFailureCountForTesting(0);
}

void TestFileDownloader::queueBoundsTransfers()
{
    // Four servers that never answer, so that the network manager's own
    // limit per server does not hide the queue's.
    const ShortTransferTimeout stallBound;
    std::vector<std::unique_ptr<SilentServer>> servers;
    for (int i = 0; i < 4; ++i) {
        servers.push_back(std::make_unique<SilentServer>());
        QVERIFY(servers.back()->listen());
    }
    const QStringList owners{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"), QString()};
    std::vector<std::unique_ptr<Listener>> listeners;
    // Three students ask for eight files each, then the class for eight.
    for (const QString &owner : owners) {
        for (int i = 0; i < 8; ++i) {
            const QString address = servers[size_t(i % 4)]->baseUrl()
                                    + QStringLiteral("/q/%1-%2").arg(owner.isEmpty() ? QStringLiteral("own") : owner).arg(i);
            CFileDownloader *downloader = owner.isEmpty() ? CFileDownloader::getDownloaderWork(address)
                                                          : CFileDownloader::getOwnerDownloaderWork(address, owner, QString());
            listeners.push_back(std::make_unique<Listener>(downloader));
            downloader->download(true);
        }
    }
    QCOMPARE(CDownloadQueue::runningCount(), CDownloadQueue::kMaxRunning);
    QCOMPARE(CDownloadQueue::queuedCount(), 32 - CDownloadQueue::kMaxRunning);
    for (const QString &owner : owners.mid(0, 3))
        QCOMPARE(CDownloadQueue::runningCountOf(owner), CDownloadQueue::kMaxRunningPerOwner);

    // Until every transfer has timed out: never more at once than the caps,
    // and the class's own waiting files go before the students' waiting ones.
    int mostRunning = 0;
    int mostOfStudents = 0;
    int mostOfOneStudent = 0;
    const auto allEnded = [&] {
        mostRunning = qMax(mostRunning, CDownloadQueue::runningCount());
        mostOfStudents = qMax(mostOfStudents, CDownloadQueue::studentsRunningCount());
        for (const QString &owner : owners.mid(0, 3))
            mostOfOneStudent = qMax(mostOfOneStudent, CDownloadQueue::runningCountOf(owner));
        return std::all_of(listeners.begin(), listeners.end(),
                           [](const auto &l) { return !l->events.isEmpty() && l->events.last().startsWith("downloaded"); });
    };
    QVERIFY(QTest::qWaitFor(allEnded, 30000));
    QCOMPARE(mostRunning, CDownloadQueue::kMaxRunning);
    QCOMPARE(mostOfStudents, CDownloadQueue::kMaxRunningStudents);
    QCOMPARE(mostOfOneStudent, CDownloadQueue::kMaxRunningPerOwner);
    QStringList requests;
    for (const auto &server : servers)
        requests << server->requestLines();
    // Each asked for; again only where it gave way to a student who had
    // none running (his all timed out at once, the class took their places).
    QCOMPARE(QSet<QString>(requests.begin(), requests.end()).size(), 32);
    for (const auto &l : listeners)
        QCOMPARE(l->events.first().left(7), QStringLiteral("failed "));
    QCOMPARE(CDownloadQueue::queuedCount(), 0);
    QCOMPARE(CDownloadQueue::runningCount(), 0);
}

void TestFileDownloader::stallingStudentsHoldNoClassmatesPlace_data()
{
    QTest::addColumn<int>("stalling");
    QTest::newRow("4 stalling students") << 4;
    QTest::newRow("8 stalling students") << 8;
}

// Students whose servers accept and answer nothing, each with as many
// downloads as his share allows, hold none of the class's places, and no
// second place while a classmate has none: the course page starts at once,
// honest classmates take the stalling students' youngest transfers' places
// (as many as are left once each student has one), and all of them are
// stored while every stalled transfer still waits for its time-out. The
// places go back to the stalling students once the classmates are done.
void TestFileDownloader::stallingStudentsHoldNoClassmatesPlace()
{
    QFETCH(int, stalling);
    constexpr int kHonest = 8;
    SilentServer silent;
    QVERIFY(silent.listen());
    std::vector<std::unique_ptr<Listener>> stalled;
    for (int student = 0; student < stalling; ++student) {
        for (int i = 0; i < CDownloadQueue::kMaxRunningPerOwner; ++i) {
            // Purposes of their own: none supersedes another.
            CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(
                silent.baseUrl() + QStringLiteral("/stall-%1-%2-%3").arg(stalling).arg(student).arg(i),
                QString::number(500 + student), QStringLiteral("homework-%1").arg(i));
            stalled.push_back(std::make_unique<Listener>(downloader));
            downloader->download(true);
        }
    }
    QCOMPARE(CDownloadQueue::studentsRunningCount(), CDownloadQueue::kMaxRunningStudents);

    std::vector<std::unique_ptr<Listener>> honest;
    QStringList addresses;
    for (int student = 0; student < kHonest; ++student) {
        const QString path = QStringLiteral("/dl/classmate-%1-%2.jpg").arg(stalling).arg(student);
        m_service.setReply(path, StandInService::Reply::raw(pattern(8 * 1024 + student), 200, "image/jpeg"));
        addresses << url(path);
        CFileDownloader *downloader =
            CFileDownloader::getOwnerDownloaderWork(addresses.last(), QString::number(700 + student), QStringLiteral("photo"));
        honest.push_back(std::make_unique<Listener>(downloader));
        downloader->download(true);
    }
    const QString page = QStringLiteral("/dl/course-page-beside-%1").arg(stalling);
    m_service.setReply(page, StandInService::Reply::raw(pattern(256 * 1024)));
    addresses << url(page);
    CFileDownloader *pageDownloader = CFileDownloader::getDownloaderWork(addresses.last());
    honest.push_back(std::make_unique<Listener>(pageDownloader));
    pageDownloader->download(true);

    // Placed at once: the page in a place of the class's, every student one.
    QCOMPARE(CDownloadQueue::runningCount() - CDownloadQueue::studentsRunningCount(), 1);
    QCOMPARE(CDownloadQueue::studentsRunningCount(), CDownloadQueue::kMaxRunningStudents);
    for (int student = 0; student < stalling; ++student)
        QCOMPARE(CDownloadQueue::runningCountOf(QString::number(500 + student)), 1);
    int honestRunning = 0;
    for (int student = 0; student < kHonest; ++student)
        honestRunning += CDownloadQueue::runningCountOf(QString::number(700 + student));
    QCOMPARE(honestRunning, std::min(kHonest, CDownloadQueue::kMaxRunningStudents - stalling));

    for (size_t i = 0; i < honest.size(); ++i) {
        QVERIFY(honest[i]->waitForEnd());
        QCOMPARE(honest[i]->events, succeeded(addresses.at(int(i))));
    }
    for (const auto &l : stalled)
        QCOMPARE(l->events, QStringList());
    // Their transfers that gave way run again, beside the others, none of
    // which holds a place: as many as the students' transfers may be.
    QTRY_COMPARE(CDownloadQueue::runningCount(),
                 std::min<int>(int(stalled.size()), CDownloadQueue::kMaxStudentTransfers));
    QTRY_COMPARE(CDownloadQueue::studentPlacesTaken(), 0);
    CFileDownloader::endAll();
    QCOMPARE(CDownloadQueue::runningCount() + CDownloadQueue::queuedCount(), 0);
}

void TestFileDownloader::honestPhotoBesideSilentServers_data()
{
    QTest::addColumn<int>("stalling");  // students whose server answers nothing
    QTest::addColumn<int>("addresses"); // each
    QTest::addColumn<bool>("whenHeld"); // asked once the stalled hold every connection
    QTest::addColumn<int>("firstByteMs"); // of the honest server
    QTest::addColumn<int>("rate");        // of the honest server, bytes a second
    QTest::addColumn<int>("photoBytes");
    QTest::newRow("13 x 1") << 13 << 1 << false << 0 << 8 * 1024 * 1024 << 64 * 1024;
    QTest::newRow("30 x 4") << 30 << 4 << false << 0 << 8 * 1024 * 1024 << 64 * 1024;
    QTest::newRow("30 x 4, every connection held") << 30 << 4 << true << 0 << 8 * 1024 * 1024 << 64 * 1024;
    QTest::newRow("30 x 4, busy server") << 30 << 4 << false << 2500 << 8 * 1024 * 1024 << 64 * 1024;
    QTest::newRow("30 x 4, slow server") << 30 << 4 << false << 0 << 200 * 1024 << 200 * 1024;
}

// Students whose server accepts and answers nothing ask for their addresses
// (one or four each, on one server), and at once, or once their transfers
// hold every connection the students' may have, an honest classmate asks
// for his photo: it is stored within 2 s of its time alone, from one
// request, also from a busy server (seconds to its first byte) and a slow
// one, which never count as stalled. The silent students' downloads all go
// on meanwhile, none failed, none lost: a transfer that gave way for its
// silence asks again later.
void TestFileDownloader::honestPhotoBesideSilentServers()
{
    QFETCH(int, stalling);
    QFETCH(int, addresses);
    QFETCH(bool, whenHeld);
    QFETCH(int, firstByteMs);
    QFETCH(int, rate);
    QFETCH(int, photoBytes);
    PacedFileServer honest(rate);
    honest.setFirstByteDelay(firstByteMs);
    QVERIFY(honest.listen());
    const QByteArray photo = pattern(photoBytes);
    honest.putFile(QStringLiteral("/alone.jpg"), photo);
    honest.putFile(QStringLiteral("/photo.jpg"), photo);
    const auto fetch = [&](const QString &path, std::unique_ptr<Listener> *listener) {
        CFileDownloader *downloader =
            CFileDownloader::getOwnerDownloaderWork(honest.baseUrl() + path, QStringLiteral("900"), QStringLiteral("photo"));
        *listener = std::make_unique<Listener>(downloader);
        downloader->download(true);
    };
    QElapsedTimer clock;
    std::unique_ptr<Listener> alone;
    clock.start();
    fetch(QStringLiteral("/alone.jpg"), &alone);
    QVERIFY(alone->waitForEnd());
    const qint64 aloneMs = clock.elapsed();
    QCOMPARE(alone->events, succeeded(honest.baseUrl() + QStringLiteral("/alone.jpg")));

    SilentServer silent;
    QVERIFY(silent.listen());
    TestLogCapture log;
    std::vector<std::unique_ptr<Listener>> stalled;
    for (int student = 0; student < stalling; ++student) {
        for (int i = 0; i < addresses; ++i) {
            CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(
                silent.baseUrl() + QStringLiteral("/silent-%1-%2").arg(student).arg(i), QString::number(1000 + student),
                QStringLiteral("homework-%1").arg(i));
            stalled.push_back(std::make_unique<Listener>(downloader));
            downloader->download(true);
        }
    }
    if (whenHeld)
        QTRY_COMPARE(CDownloadQueue::studentsRunningCount(), CDownloadQueue::kMaxStudentTransfers);
    std::unique_ptr<Listener> beside;
    clock.restart();
    fetch(QStringLiteral("/photo.jpg"), &beside);
    QVERIFY(beside->waitForEnd());
    const qint64 besideMs = clock.elapsed();
    std::fprintf(stderr, "%s: alone %lld ms, beside %lld ms\n", QTest::currentDataTag(), static_cast<long long>(aloneMs),
                 static_cast<long long>(besideMs));
    QCOMPARE(beside->events, succeeded(honest.baseUrl() + QStringLiteral("/photo.jpg")));
    QVERIFY(FileUtils::getFileContent(CStudentFileCache::downloadedFile(honest.baseUrl() + QStringLiteral("/photo.jpg"))) == photo);
    QVERIFY2(besideMs <= aloneMs + 2000, qPrintable(QStringLiteral("%1 ms, alone %2 ms").arg(besideMs).arg(aloneMs)));
    QCOMPARE(honest.requestsOf(QStringLiteral("/photo.jpg")).size(), 1);
    for (const auto &l : stalled)
        QCOMPARE(l->events, QStringList());
    QCOMPARE(CDownloadQueue::runningCount() + CDownloadQueue::queuedCount(), stalling * addresses);
    const QStringList gaveWay = log.messages().filter(QStringLiteral("while its server sends nothing"));
    QCOMPARE(gaveWay.isEmpty(), !whenHeld);
    if (whenHeld) {
        // It asks again once a connection is free, as the first of those
        // waiting.
        const QString path = QRegularExpression(QStringLiteral("/silent-[0-9]+-[0-9]+")).match(gaveWay.first()).captured();
        QVERIFY(!path.isEmpty());
        QTRY_COMPARE(silent.requestLines().filter(QStringLiteral("GET %1 ").arg(path)).size(), 2);
    }
    CFileDownloader::endAll();
}

void TestFileDownloader::classmatesJoiningTakeNothingFromAStudent_data()
{
    QTest::addColumn<bool>("ranges");     // the server sends ranges
    QTest::addColumn<int>("joinEveryMs"); // a classmate with a photo joins
    QTest::addColumn<bool>("changes");    // the second file changes on the server while it runs
    QTest::newRow("ranges, a classmate every 0.3 s") << true << 300 << false;
    QTest::newRow("ranges, a classmate every 0.6 s") << true << 600 << false;
    QTest::newRow("no ranges") << false << 300 << false;
    QTest::newRow("file changed while it waits") << true << 300 << true;
}

// Ten classmates' files and a student's two hold the students' places at a
// server with a pace a connection, and a classmate with a photo joins every
// so often until they have ended: every file is stored whole, none asked for
// more than twice, and each photo within 2 s (0.125 s alone): none waits
// behind the student's second place. Where the server sends ranges, his
// second file (which has received least) gives way to the first classmate
// and goes on where it stopped, asking "If-Range" on the version it had
// (whole again where the file changed), and neither of his gives way twice;
// where the server sends no ranges, they would lose what came and give way
// to nobody: the classmates get places beyond. The server sends at most 1.5
// times the files, and each of them.
void TestFileDownloader::classmatesJoiningTakeNothingFromAStudent()
{
    QFETCH(bool, ranges);
    QFETCH(int, joinEveryMs);
    QFETCH(bool, changes);
    PacedFileServer server(128 * 1024);
    server.setRanges(ranges);
    QVERIFY(server.listen());
    struct Asked
    {
        QString path;
        QByteArray body;
        std::unique_ptr<Listener> listener;
        qint64 askedMs = 0;
        qint64 endedMs = -1;
    };
    std::vector<Asked> asked;
    QElapsedTimer clock;
    clock.start();
    const auto ask = [&](const QString &name, int size, const QString &owner, const QString &purpose) {
        Asked file{QLatin1Char('/') + name, pattern(size + int(asked.size())), nullptr, clock.elapsed()};
        server.putFile(file.path, file.body);
        CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(server.baseUrl() + file.path, owner, purpose);
        file.listener = std::make_unique<Listener>(downloader);
        const size_t at = asked.size();
        connect(downloader, &CFileDownloader::filedownloader_downloaded_signal, file.listener.get(),
                [&asked, &clock, at] { asked[at].endedMs = clock.elapsed(); });
        asked.push_back(std::move(file));
        downloader->download(true);
    };
    for (int i = 0; i < 10; ++i)
        ask(QStringLiteral("c%1.bin").arg(i), 320 * 1024, QStringLiteral("20%1").arg(i), QStringLiteral("homework"));
    ask(QStringLiteral("x1.bin"), 320 * 1024, QStringLiteral("300"), QStringLiteral("homework"));
    QTRY_VERIFY(server.bytesSentOf(QStringLiteral("/x1.bin")) >= 32 * 1024);
    ask(QStringLiteral("x2.bin"), 192 * 1024, QStringLiteral("300"), QStringLiteral("photo"));
    QCOMPARE(CDownloadQueue::studentPlacesTaken(), CDownloadQueue::kMaxRunningStudents);
    const size_t held = asked.size();
    // What his second file's first answer holds.
    const QByteArray firstVersion = asked[held - 1].body;
    if (changes) {
        // Its first answer is on its way: the file it gives way in is
        // another version when it asks again.
        QTRY_COMPARE(server.requestsOf(QStringLiteral("/x2.bin")).size(), 1);
        asked[held - 1].body = pattern(192 * 1024 + 7);
        server.putFile(QStringLiteral("/x2.bin"), asked[held - 1].body);
    }
    const auto ended = [](const Asked &file) {
        return !file.listener->events.isEmpty() && file.listener->events.last().startsWith("downloaded ");
    };
    QTimer joins;
    int joined = 0;
    connect(&joins, &QTimer::timeout, this, [&] {
        if (std::all_of(asked.begin(), asked.begin() + long(held), ended)) {
            joins.stop();
            return;
        }
        ask(QStringLiteral("n%1.jpg").arg(joined), 16 * 1024, QStringLiteral("40%1").arg(joined), QStringLiteral("photo"));
        ++joined;
    });
    joins.start(joinEveryMs);
    QVERIFY(QTest::qWaitFor([&] { return !joins.isActive() && std::all_of(asked.begin(), asked.end(), ended); }, 60000));
    QVERIFY(joined >= 2);

    // A busy machine may hold a classmate's transfer back for a second: it
    // then holds no place (see stallingStudentsHoldNoClassmatesPlace), the
    // classmates who join take that one, and his second file need not give
    // way. It is then stored from its one answer.
    const bool gaveWay = server.requestsOf(QStringLiteral("/x2.bin")).size() > 1;
    if (ranges && !gaveWay)
        qInfo("his second file did not give way: a place was free for each classmate");
    qint64 sizes = 0;
    for (const Asked &file : asked) {
        const QString url = server.baseUrl() + file.path;
        QCOMPARE(file.listener->events, succeeded(url));
        const QByteArray &stored = file.path == QLatin1String("/x2.bin") && !gaveWay ? firstVersion : file.body;
        QVERIFY2(FileUtils::getFileContent(CStudentFileCache::downloadedFile(url)) == stored, qPrintable(file.path));
        QVERIFY2(server.requestsOf(file.path).size() <= 2, qPrintable(file.path));
        QVERIFY2(server.bytesSentOf(file.path) <= file.body.size() * 3 / 2, qPrintable(file.path));
        sizes += file.body.size();
    }
    for (size_t i = held; i < asked.size(); ++i)
        QVERIFY2(asked[i].endedMs - asked[i].askedMs < 2000,
                 qPrintable(QStringLiteral("%1: %2 ms").arg(asked[i].path).arg(asked[i].endedMs - asked[i].askedMs)));
    QVERIFY(server.bytesSent() <= sizes * 3 / 2);
    for (const QString &path : {QStringLiteral("/x1.bin"), QStringLiteral("/x2.bin")}) {
        const QList<PacedFileServer::Request> requests = server.requestsOf(path);
        // Without ranges neither gives way (it would lose what came); with
        // them his second, which has received least, gives way once.
        if (!ranges || (path == QLatin1String("/x2.bin") && gaveWay))
            QCOMPARE(requests.size(), ranges ? 2 : 1);
        QCOMPARE(requests.at(0).range, QByteArray());
        QCOMPARE(requests.at(0).status, 200);
        if (requests.size() == 1)
            continue;
        QVERIFY2(requests.at(1).range.startsWith("bytes=") && requests.at(1).range.endsWith('-')
                     && requests.at(1).range.mid(6).chopped(1).toLongLong() > 0,
                 requests.at(1).range.constData());
        QVERIFY(requests.at(1).ifRange.startsWith("\"v1-"));
        QCOMPARE(requests.at(1).status, changes && path == QLatin1String("/x2.bin") ? 200 : 206);
    }
    if (ranges && !changes)
        QVERIFY(server.bytesSentOf(QStringLiteral("/x2.bin")) < 192 * 1024 + 32 * 1024);
    QCOMPARE(partFiles().filter(CStudentFileCache::folder()), QStringList());
}

// A student's download that gave its place to a classmate waits without
// its window running: the second of his files, whose window (over which it
// must take half the server's pace) is shorter than its wait, goes on where
// it stopped once a place is free and is stored, its window counting only
// the time it ran.
void TestFileDownloader::waitingDoesNotCountAgainstTheWindow()
{
    constexpr int kRate = 64 * 1024;
    PacedFileServer server(kRate);
    QVERIFY(server.listen());
    std::vector<std::unique_ptr<Listener>> listeners;
    const auto ask = [&](const QString &path, int size, const QString &owner, const QString &purpose) {
        server.putFile(path, pattern(size));
        CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(server.baseUrl() + path, owner, purpose);
        listeners.push_back(std::make_unique<Listener>(downloader));
        downloader->download(true);
        return listeners.back().get();
    };
    // Ten classmates and his first file hold the places for 4 s.
    for (int i = 0; i < 10; ++i)
        ask(QStringLiteral("/held-%1").arg(i), 4 * kRate, QStringLiteral("50%1").arg(i), QStringLiteral("homework"));
    ask(QStringLiteral("/first"), 4 * kRate, QStringLiteral("600"), QStringLiteral("homework"));
    QTRY_VERIFY(server.bytesSentOf(QStringLiteral("/first")) >= kRate / 4);
    // His second runs 1 s alone, judged over 2 s: less than it waits.
    CFileDownloader::setOwnerFloorForTesting(kRate / 2, 2000);
    QElapsedTimer clock;
    clock.start();
    Listener *second = ask(QStringLiteral("/second"), kRate, QStringLiteral("600"), QStringLiteral("photo"));
    CFileDownloader::setOwnerFloorForTesting(0, 0);
    QTRY_VERIFY(server.bytesSentOf(QStringLiteral("/second")) >= kRate / 8);
    // A classmate with none, whose file takes 2.5 s: the second gives way.
    TestLogCapture log;
    ask(QStringLiteral("/joining"), kRate * 5 / 2, QStringLiteral("700"), QStringLiteral("photo"));
    QCOMPARE(log.messages().filter(QStringLiteral("queued again")).size(), 1);
    QVERIFY(log.messages().filter(QStringLiteral("queued again")).first().contains(QStringLiteral("/second")));
    QVERIFY(second->waitForEnd());
    QVERIFY2(clock.elapsed() > 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(second->events, succeeded(server.baseUrl() + QStringLiteral("/second")));
    QVERIFY(FileUtils::getFileContent(CStudentFileCache::downloadedFile(server.baseUrl() + QStringLiteral("/second")))
            == pattern(kRate));
    const QList<PacedFileServer::Request> requests = server.requestsOf(QStringLiteral("/second"));
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1).status, 206);
    for (const auto &l : listeners)
        QVERIFY(l->waitForEnd());
}

void TestFileDownloader::resumedBodyIsOneVersion_data()
{
    QTest::addColumn<QString>("server"); // how the server answers a range
    QTest::addColumn<QList<int>>("answers"); // the statuses the student's file was answered
    QTest::newRow("honest resume over a chunked 206") << "chunked" << QList<int>{200, 206};
    QTest::newRow("chunked 206 ending 10 KB short of its range") << "short" << QList<int>{200, 206, 200};
    QTest::newRow("file grown behind only a Last-Modified") << "grown" << QList<int>{200, 206, 200};
}

// Ten classmates' files and the first of a student's two hold the students'
// places at a server that sends ranges; his second gives way to a joining
// classmate and asks for the rest once a place is free. The 206 that
// answers is stored only when it ends where its Content-Range says and its
// total is the length of the first answer: a chunked one ending 10 KB short,
// or one of a file that grew since, under the same Last-Modified date (no
// ETag), is no rest of the file, and the file is asked for whole again. The
// file stored is one version, whole; never a head of one and the tail of
// another, nor short.
void TestFileDownloader::resumedBodyIsOneVersion()
{
    QFETCH(QString, server);
    QFETCH(QList<int>, answers);
    constexpr int kRate = 128 * 1024;
    PacedFileServer files(kRate);
    if (server == QLatin1String("grown"))
        files.setLastModifiedOnly(true);
    else
        files.setChunkedRanges(server == QLatin1String("short") ? 10 * 1024 : 0);
    QVERIFY(files.listen());
    std::vector<std::unique_ptr<Listener>> listeners;
    const auto ask = [&](const QString &path, const QByteArray &body, const QString &owner, const QString &purpose) {
        files.putFile(path, body);
        CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(files.baseUrl() + path, owner, purpose);
        listeners.push_back(std::make_unique<Listener>(downloader));
        downloader->download(true);
        return listeners.back().get();
    };
    const QString tag = QStringLiteral("resume-") + server;
    for (int i = 0; i < 10; ++i)
        ask(QStringLiteral("/%1-held-%2").arg(tag).arg(i), pattern(2 * kRate), QStringLiteral("50%1").arg(i), QStringLiteral("homework"));
    ask(QStringLiteral("/%1-first").arg(tag), pattern(2 * kRate), QStringLiteral("600"), QStringLiteral("homework"));
    const QString second = QStringLiteral("/%1-second").arg(tag);
    QByteArray body = pattern(kRate, 1);
    Listener *his = ask(second, body, QStringLiteral("600"), QStringLiteral("photo"));
    QTRY_VERIFY(files.bytesSentOf(second) >= kRate / 4);
    TestLogCapture log;
    ask(QStringLiteral("/%1-joining").arg(tag), pattern(kRate / 2), QStringLiteral("700"), QStringLiteral("photo"));
    const QStringList gaveWay = log.messages().filter(QStringLiteral("queued again"));
    QVERIFY2(gaveWay.size() == 1 && gaveWay.first().contains(second), qPrintable(gaveWay.join(QLatin1Char('\n'))));
    if (server == QLatin1String("grown")) {
        // Another file, longer, under the same date: a mix of the two would
        // differ from either at every byte.
        body = pattern(kRate + 64 * 1024, 2);
        files.putFile(second, body);
    }
    QVERIFY(his->waitForEnd());
    QCOMPARE(his->events, succeeded(files.baseUrl() + second));
    const QByteArray stored = FileUtils::getFileContent(CStudentFileCache::downloadedFile(files.baseUrl() + second));
    QCOMPARE(stored.size(), body.size());
    QVERIFY(stored == body);
    QList<int> statuses;
    for (const PacedFileServer::Request &request : files.requestsOf(second))
        statuses << request.status;
    QCOMPARE(statuses, answers);
    QCOMPARE(files.requestsOf(second).at(1).ifRange.startsWith('"'), server != QLatin1String("grown"));
    for (const auto &l : listeners)
        QVERIFY(l->waitForEnd());
    QCOMPARE(partFiles().filter(CStudentFileCache::folder()), QStringList());
}

void TestFileDownloader::downloadIsJudgedByItsProgress_data()
{
    QTest::addColumn<int>("rate");        // the server's pace, bytes a second
    QTest::addColumn<int>("firstByteMs"); // before its answer
    QTest::addColumn<int>("pauseEvery");  // it pauses 1.2 s after each this many bytes; 0: never
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("stored");
    QTest::newRow("just above the floor, for many windows") << 24 * 1024 << 0 << 0 << 96 * 1024 << true;
    QTest::newRow("a line that pauses") << 128 * 1024 << 0 << 32 * 1024 << 96 * 1024 << true;
    QTest::newRow("a busy server's first byte") << 128 * 1024 << 1200 << 0 << 96 * 1024 << true;
    QTest::newRow("trickling under the floor") << 4 * 1024 << 0 << 0 << 64 * 1024 << false;
}

// A student's download is judged by what its server sends over the window
// of its running, never by its age (floor 16 KB/s over 1.5 s here, the
// window scaled down 20 times and the floor up 4 times): one just above the
// floor for nearly three windows, one whose line pauses, one whose server
// is slow to begin, are stored whole from one request; one whose server
// trickles under the floor ends as failed once a window of it has run,
// within a check of it, leaving nothing behind.
void TestFileDownloader::downloadIsJudgedByItsProgress()
{
    QFETCH(int, rate);
    QFETCH(int, firstByteMs);
    QFETCH(int, pauseEvery);
    QFETCH(int, size);
    QFETCH(bool, stored);
    constexpr int kWindowMs = 1500;
    CFileDownloader::setOwnerFloorForTesting(16 * 1024, kWindowMs);
    PacedFileServer server(rate);
    server.setFirstByteDelay(firstByteMs);
    if (pauseEvery > 0)
        server.setPauses(pauseEvery, 1200);
    QVERIFY(server.listen());
    // A server of its own: an address of its own.
    const QString path = QStringLiteral("/judged.jpg");
    const QString address = server.baseUrl() + path;
    server.putFile(path, pattern(size));
    TestLogCapture log;
    QElapsedTimer clock;
    clock.start();
    CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(address, QStringLiteral("801"), QStringLiteral("photo"));
    Listener listener(downloader);
    downloader->download(true);
    QVERIFY(listener.waitForEnd());
    const qint64 endedMs = clock.elapsed();
    std::fprintf(stderr, "%s: ended after %lld ms\n", QTest::currentDataTag(), static_cast<long long>(endedMs));
    QCOMPARE(server.requestsOf(path).size(), 1);
    QCOMPARE(partFiles().filter(CStudentFileCache::folder()), QStringList());
    if (stored) {
        QCOMPARE(listener.events, succeeded(address));
        QVERIFY(FileUtils::getFileContent(CStudentFileCache::downloadedFile(address)) == pattern(size));
        QVERIFY(log.messages().filter(QStringLiteral("under the floor")).isEmpty());
        return;
    }
    QCOMPARE(listener.events, failed(address));
    QCOMPARE(log.messages().filter(QStringLiteral("under the floor of 24576")).size(), 1);
    QVERIFY2(endedMs >= kWindowMs && endedMs < kWindowMs + 1500, qPrintable(QString::number(endedMs)));
    QVERIFY(CStudentFileCache::downloadedFile(address).isEmpty());
}

// Twelve students whose servers trickle under the floor (a second's worth
// of it takes 4 s) hold none of the students' twelve places once they have
// trickled a second: an honest classmate's photo is stored within 2 s of its
// time alone, from one request, while they trickle on; each of theirs ends
// as failed once its window (3 s here) has run.
void TestFileDownloader::tricklingStudentsHoldNoClassmatesPlace()
{
    constexpr int kWindowMs = 3000;
    PacedFileServer trickling(1024);
    PacedFileServer honest(512 * 1024);
    QVERIFY(trickling.listen());
    QVERIFY(honest.listen());
    const QByteArray photo = pattern(64 * 1024, 3);
    honest.putFile(QStringLiteral("/alone.jpg"), photo);
    honest.putFile(QStringLiteral("/photo.jpg"), photo);
    const auto fetch = [&](const QString &address, const QString &owner) {
        CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(address, owner, QStringLiteral("photo"));
        auto listener = std::make_unique<Listener>(downloader);
        downloader->download(true);
        return listener;
    };
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<Listener> alone = fetch(honest.baseUrl() + QStringLiteral("/alone.jpg"), QStringLiteral("900"));
    QVERIFY(alone->waitForEnd());
    const qint64 aloneMs = clock.elapsed();

    CFileDownloader::setOwnerFloorForTesting(0, kWindowMs);
    std::vector<std::unique_ptr<Listener>> tricklers;
    clock.restart();
    for (int student = 0; student < CDownloadQueue::kMaxRunningStudents; ++student) {
        const QString path = QStringLiteral("/trickle-%1.jpg").arg(student);
        trickling.putFile(path, pattern(64 * 1024));
        tricklers.push_back(fetch(trickling.baseUrl() + path, QString::number(810 + student)));
    }
    CFileDownloader::setOwnerFloorForTesting(0, 0);
    QCOMPARE(CDownloadQueue::studentPlacesTaken(), CDownloadQueue::kMaxRunningStudents);
    QTRY_COMPARE(CDownloadQueue::studentPlacesTaken(), 0);
    QVERIFY(clock.elapsed() < kWindowMs);
    QElapsedTimer beside;
    beside.start();
    std::unique_ptr<Listener> photoListener = fetch(honest.baseUrl() + QStringLiteral("/photo.jpg"), QStringLiteral("901"));
    QVERIFY(photoListener->waitForEnd());
    const qint64 besideMs = beside.elapsed();
    std::fprintf(stderr, "photo alone %lld ms, beside the trickling %lld ms\n", static_cast<long long>(aloneMs),
                 static_cast<long long>(besideMs));
    QCOMPARE(photoListener->events, succeeded(honest.baseUrl() + QStringLiteral("/photo.jpg")));
    QVERIFY2(besideMs <= aloneMs + 2000, qPrintable(QString::number(besideMs)));
    QCOMPARE(honest.requestsOf(QStringLiteral("/photo.jpg")).size(), 1);
    for (const auto &l : tricklers)
        QVERIFY(l->events.isEmpty());
    for (size_t i = 0; i < tricklers.size(); ++i) {
        QVERIFY(tricklers[i]->waitForEnd());
        QCOMPARE(tricklers[i]->events, failed(trickling.baseUrl() + QStringLiteral("/trickle-%1.jpg").arg(i)));
    }
    QVERIFY2(clock.elapsed() < kWindowMs + 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(partFiles().filter(CStudentFileCache::folder()), QStringList());
}

void TestFileDownloader::laterAddressOfTheSameOwnerSupersedes()
{
    SilentServer server;
    QVERIFY(server.listen());
    const ShortTransferTimeout stallBound;
    TestLogCapture log;
    std::vector<std::unique_ptr<Listener>> photos;
    const auto ask = [&](const QString &name, const QString &purpose) {
        CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(server.baseUrl() + QLatin1Char('/') + name,
                                                                              QStringLiteral("101"), purpose);
        auto listener = std::make_unique<Listener>(downloader);
        downloader->download(true);
        return listener;
    };
    // His homework picture is no photo: it stays.
    const std::unique_ptr<Listener> homework = ask(QStringLiteral("homework"), QStringLiteral("homework"));
    for (int i = 0; i < 5; ++i) {
        photos.push_back(ask(QStringLiteral("photo-%1").arg(i), QStringLiteral("photo")));
        // The one before ends at once, as failed.
        if (i > 0)
            QCOMPARE(photos[size_t(i - 1)]->events, failed(server.baseUrl() + QStringLiteral("/photo-%1").arg(i - 1)));
    }
    QVERIFY(photos.back()->events.isEmpty());
    QVERIFY(homework->events.isEmpty());
    QCOMPARE(CDownloadQueue::runningCountOf(QStringLiteral("101")), 2);
    QCOMPARE(log.messages().filter(QStringLiteral("superseded")).size(), 4);
    QVERIFY(photos.back()->waitForEnd());
    QVERIFY(homework->waitForEnd());
}

void TestFileDownloader::bodiesHaveABound_data()
{
    QTest::addColumn<StandInService::Reply>("reply");
    QTest::addColumn<QString>("refusal"); // the log line's words; "" when the file is stored
    QTest::addColumn<bool>("student");    // a student's picture rather than the class's file
    QTest::addColumn<bool>("loaded");     // every processor busy with other work meanwhile

    using Reply = StandInService::Reply;
    const int bound = 256 * 1024;
    Reply endless = Reply::raw(pattern(5000), 200, "image/png");
    endless.endless = true;
    Reply lying = endless;
    lying.announcedLength = 2147483648LL;
    Reply endlessError = endless;
    endlessError.status = 500;
    Reply gzipOver = Reply::raw(QByteArray(bound + 1, 'z'));
    gzipOver.gzip = true;
    // 256 MB packed into a quarter of a megabyte: unpacked whole before any
    // check, it would take the memory.
    Reply bomb = Reply::raw(StandInService::packedZeros(256 * 1024 * 1024), 200, "application/octet-stream");
    bomb.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));

    QTest::newRow("endless chunked body") << endless << QStringLiteral("over its bound of 262144 bytes") << false << false;
    QTest::newRow("huge length announced") << lying << QStringLiteral("2147483648 bytes announced, over its bound") << false
                                           << false;
    QTest::newRow("one byte over, announced") << Reply::raw(pattern(bound + 1))
                                              << QStringLiteral("262145 bytes announced, over its bound") << false << false;
    QTest::newRow("compressed, over once unpacked")
        << gzipOver << QStringLiteral("unpacks to over 262144 bytes") << false << false;
    QTest::newRow("packed bomb") << bomb << QStringLiteral("unpacks to over 262144 bytes") << false << false;
    QTest::newRow("endless error page") << endlessError << QStringLiteral("over its bound of 262144 bytes") << false << false;
    QTest::newRow("exactly the bound") << Reply::raw(pattern(bound)) << QString() << false << false;
    // Qt's network thread reads the class's file as long as it has no bound
    // (a student's goes through a reader of this side's own).
    Reply fast = endless;
    fast.unpaced = true;
    QTest::newRow("endless chunked body over a fast link, processors busy")
        << fast << QStringLiteral("over its bound of 262144 bytes") << false << true;
    QTest::newRow("a student's, endless over a fast link, processors busy")
        << fast << QStringLiteral("over its bound of 262144 bytes") << true << true;
}

void TestFileDownloader::bodiesHaveABound()
{
    QFETCH(StandInService::Reply, reply);
    QFETCH(QString, refusal);
    QFETCH(bool, student);
    QFETCH(bool, loaded);
    const qint64 bound = 256 * 1024;
    const QString path = QStringLiteral("/dl/bound-%1").arg(QTest::currentDataTag()).replace(' ', '-');
    m_service.setReply(path, reply);
    const QString address = url(path);
    TestLogCapture log;

    QPointer<CFileDownloader> downloader =
        student ? CFileDownloader::getOwnerDownloaderWork(address, QStringLiteral("201"), QStringLiteral("photo"))
                : CFileDownloader::getDownloaderWork(address);
    downloader->setMaxBytes(bound);
    Listener listener(downloader);
    std::optional<BusyProcessors> busy;
    if (loaded) {
        busy.emplace();
        QVERIFY(busy->count() > 0);
    }
    GuiStallProbe probe;
    probe.start();
    downloader->download(true);
    QVERIFY(listener.waitForEnd());
    probe.stop();
    busy.reset();
    const qint64 growth = probe.peakResidentGrowthBytes();
    std::fprintf(stderr, "%s: memory +%lld MB at the peak\n", QTest::currentDataTag(),
                 static_cast<long long>(growth / (1024 * 1024)));
    QVERIFY2(growth < 64 * 1024 * 1024, qPrintable(QString::number(growth)));

    const QString cachePath = student ? CStudentFileCache::filePath(address) : FileUtils::getResourceFileFromUrl(address);
    QVERIFY(!QFileInfo::exists(cachePath + QStringLiteral(".part")));
    // What the downloader took of the body, from its closing line (which
    // quotes the address).
    const QStringList ends = log.messages().filter(QStringLiteral("fileDownloaded_slot url=") + OutsideText::quoted(address));
    QCOMPARE(ends.size(), 1);
    const qint64 taken = QRegularExpression(QStringLiteral("length=(\\d+)")).match(ends.first()).captured(1).toLongLong();
    QVERIFY2(taken <= bound, qPrintable(ends.first()));
    if (refusal.isEmpty()) {
        QCOMPARE(listener.events, succeeded(address));
        QVERIFY(FileUtils::getFileContent(cachePath) == reply.body);
    } else {
        QCOMPARE(listener.events, failed(address));
        QVERIFY(!QFileInfo::exists(cachePath));
        QCOMPARE(log.messages().filter(QStringLiteral("given up")).filter(refusal).size(), 1);
    }
    QTRY_VERIFY(downloader.isNull());
}

// Qt hands a reply's read bound to its network thread after the request,
// so a GUI thread that loses the processor in between (crowded processors)
// lets the first part of a body come unbounded. A server that reaches the
// client through a link leaves that thread time to take the bound and the
// abort; the stand-in must too, or the endless body holds the thread, every
// later request of the manager waits and the memory grows without end.
void TestFileDownloader::lateReadBoundLeavesTheNetworkThreadFree()
{
    StandInService::Reply endless = StandInService::Reply::raw(pattern(5000), 200, "image/png");
    endless.endless = true;
    m_service.setReply(QStringLiteral("/dl/late-bound"), endless);
    QNetworkAccessManager manager;
    // A connection kept open from an earlier request: the next one goes out at once.
    std::unique_ptr<QNetworkReply> earlier(manager.get(QNetworkRequest(QUrl(url(QStringLiteral("/files/hello.txt"))))));
    QTRY_VERIFY(earlier->isFinished());

    const qint64 sentBefore = m_service.bytesSent();
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url(QStringLiteral("/dl/late-bound"))))));
    // The bound handed over once the body has run past it.
    QVERIFY(QTest::qWaitFor(
        [&] { return m_service.bytesSent() - sentBefore > 2 * CFileDownloader::kReadBufferBytes; }, 30000));
    reply->setReadBufferSize(CFileDownloader::kReadBufferBytes);
    // Generous waits: on crowded processors each thread gets few turns.
    QTRY_VERIFY_WITH_TIMEOUT(reply->bytesAvailable() >= 256 * 1024, 30000);
    reply->abort();

    std::unique_ptr<QNetworkReply> next(manager.get(QNetworkRequest(QUrl(url(QStringLiteral("/files/hello.txt"))))));
    QVERIFY(QTest::qWaitFor([&next] { return next->isFinished(); }, 30000));
    QCOMPARE(next->error(), QNetworkReply::NoError);
    const qint64 sent = m_service.bytesSent() - sentBefore;
    QVERIFY2(sent < 64 * 1024 * 1024, qPrintable(QString::number(sent)));
}

void TestFileDownloader::cancelEndsADownload()
{
    SilentServer server;
    QVERIFY(server.listen());
    const QString address = server.baseUrl() + QStringLiteral("/never");
    QVERIFY(!CFileDownloader::cancel(address));
    CFileDownloader *downloader = CFileDownloader::getDownloaderWork(address);
    Listener listener(downloader);
    downloader->download(true);
    QTRY_COMPARE(server.requestLines().size(), 1);
    QVERIFY(CFileDownloader::cancel(address));
    QCOMPARE(listener.events, failed(address));
    QCOMPARE(CDownloadQueue::runningCount(), 0);
    QVERIFY(!CFileDownloader::cancel(address));
}

// Downloads under way when the program quits end there, and what a program
// that ended abruptly left in the cache goes at the next start; files
// elsewhere in the data folder (recordings waiting for their upload) stay.
void TestFileDownloader::noPartOutlivesItsDownload()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    StandInService::Reply stalled = StandInService::Reply::raw(pattern(1024 * 1024), 200, "application/octet-stream");
    stalled.stallAfterBytes = 64 * 1024;
    for (int i = 0; i < 3; ++i)
        m_service.setReply(QStringLiteral("/dl/quit-%1").arg(i), stalled);
    const QString data = home.path() + QStringLiteral("/VeltroTeacher");
    const auto parts = [&data] {
        QStringList found;
        QDirIterator it(data, {QStringLiteral("*.part")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    };

    const TestChildProcess::Result quit = TestChildProcess::run(QStringLiteral("quit ") + m_service.baseUrl(), home.path());
    QVERIFY2(quit.finished && quit.exitCode == 0, quit.err.constData());
    const QJsonObject ran = QJsonDocument::fromJson(quit.out.trimmed().split('\n').last()).object();
    QVERIFY2(ran.value(QStringLiteral("started")).toBool(), quit.out.constData());
    QCOMPARE(ran.value(QStringLiteral("whileRunning")).toInt(), 3);
    QCOMPARE(ran.value(QStringLiteral("afterQuit")).toInt(), 0);
    QCOMPARE(parts(), QStringList());

    // What a program killed mid-download leaves, beside a recording's file.
    const QString stale = data + QStringLiteral("/Resource/ab/cd/ef/abcdef.part");
    const QString recording = data + QStringLiteral("/recording/segment.mp4.part");
    QVERIFY(QDir().mkpath(QFileInfo(stale).path()) && QDir().mkpath(QFileInfo(recording).path()));
    QVERIFY(FileUtils::putFileContent(stale, pattern(4096)));
    QVERIFY(FileUtils::putFileContent(recording, pattern(4096)));
    const TestChildProcess::Result start = TestChildProcess::run(QStringLiteral("start"), home.path());
    QVERIFY2(start.finished && start.exitCode == 0, start.err.constData());
    QCOMPARE(QJsonDocument::fromJson(start.out.trimmed().split('\n').last()).object().value(QStringLiteral("removed")).toInt(), 1);
    QCOMPARE(parts(), QStringList{recording});
}

// A transfer let go on one lane goes on a while, and ends, after a new
// download of the same address started on another lane (as a classmate's
// asks for it once the first one's student named another): the new one
// stores its whole body, none of whose bytes the first wrote or removed.
void TestFileDownloader::transferLetGoLeavesTheNextItsFile()
{
    PacedFileServer server(256 * 1024);
    const QByteArray before = pattern(2 * 1024 * 1024);
    const QByteArray now(1024 * 1024, 'n');
    server.putFile(QStringLiteral("/before.jpg"), before);
    server.putFile(QStringLiteral("/now.jpg"), now);
    QVERIFY(server.listen());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    const auto start = [&path](int index, const QString &address) {
        const CNetworkThread::Lane laneId = CNetworkThread::studentFilesLane(index);
        CNetworkThread &lane = CNetworkThread::lane(laneId);
        auto *transfer = new CDownloadTransfer(laneId, path, 32 * 1024 * 1024, CDownloadTransfer::Resume());
        transfer->moveToThread(lane.thread());
        const QNetworkRequest request{QUrl(address)};
        lane.post([transfer, request] { transfer->start(request); });
        return transfer;
    };

    CDownloadTransfer *first = start(0, server.baseUrl() + QStringLiteral("/before.jpg"));
    QTRY_VERIFY_WITH_TIMEOUT(first->activity().received > 0, 10000);
    CDownloadTransfer *second = start(1, server.baseUrl() + QStringLiteral("/now.jpg"));
    QTRY_VERIFY_WITH_TIMEOUT(second->activity().received > 0, 10000);
    // The first writes on after the second began.
    const qint64 firstHad = first->activity().received;
    QTRY_VERIFY_WITH_TIMEOUT(first->activity().received >= firstHad + 128 * 1024, 10000);
    QVERIFY(second->activity().received < now.size());
    CNetworkThread::lane(CNetworkThread::studentFilesLane(0)).deleteOnLane(first);
    CNetworkThread::lane(CNetworkThread::studentFilesLane(0)).waitForPosted();

    CDownloadTransfer::Outcome outcome;
    bool ended = false;
    QTRY_VERIFY_WITH_TIMEOUT(ended || (ended = second->takeOutcome(&outcome)), 30000);
    CNetworkThread::lane(CNetworkThread::studentFilesLane(1)).deleteOnLane(second);
    QVERIFY2(outcome.stored, qPrintable(outcome.storeProblem + outcome.problem));
    QFile stored(path);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QVERIFY(stored.readAll() == now);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".part")));
}

void TestFileDownloader::studentsFilesAreBounded_data()
{
    QTest::addColumn<bool>("oneStudent"); // one student's pictures, else one picture of each of 20
    QTest::addColumn<int>("kept");        // the students' files left in the cache, the newest
    QTest::addColumn<int>("roomLines");   // log lines of files dropped for room
    QTest::newRow("one student, 20 pictures at new addresses") << true << 1 << 0;
    // 20 pictures of 300 KB, in a share of 1 MB: the three newest fit.
    QTest::newRow("20 students, a picture each") << false << 3 << 1;
}

// What students' addresses bring to the disk stays within their share: a
// superseded picture goes, the oldest go first for room, the class's own
// files stay, and the next start clears what is left.
void TestFileDownloader::studentsFilesAreBounded()
{
    QFETCH(bool, oneStudent);
    QFETCH(int, kept);
    QFETCH(int, roomLines);
    CStudentFileCache::removeEarlierFiles();
    CStudentFileCache::setCapForTesting(1024 * 1024);
    const auto restore = qScopeGuard([] { CStudentFileCache::setCapForTesting(0); });
    TestLogCapture log;
    const QString tag = QString::number(oneStudent);

    const auto fetch = [this](const QString &address, const QString &owner) {
        QPointer<CFileDownloader> downloader = owner.isEmpty()
                                                   ? CFileDownloader::getDownloaderWork(address)
                                                   : CFileDownloader::getOwnerDownloaderWork(address, owner, QStringLiteral("homework"));
        Listener listener(downloader);
        downloader->download(true);
        return listener.waitForEnd() && listener.events == succeeded(address);
    };
    const QString course = url(QStringLiteral("/dl/course-page-") + tag);
    using Reply = StandInService::Reply;
    m_service.setReply(QStringLiteral("/dl/course-page-") + tag, Reply::raw(pattern(600 * 1024)));
    QVERIFY(fetch(course, QString()));
    QStringList pictures;
    for (int i = 0; i < 20; ++i) {
        const QString path = QStringLiteral("/dl/student-%1-%2.jpg").arg(tag).arg(i);
        m_service.setReply(path, Reply::raw(pattern(300 * 1024 + i), 200, "image/jpeg"));
        pictures << url(path);
        QVERIFY(fetch(pictures.last(), oneStudent ? QStringLiteral("201") : QString::number(300 + i)));
        // The newest is always there for the teacher to see.
        QCOMPARE(CStudentFileCache::downloadedFile(pictures.last()), CStudentFileCache::filePath(pictures.last()));
    }
    QStringList onDisk;
    for (const QString &picture : qAsConst(pictures))
        if (!CStudentFileCache::downloadedFile(picture).isEmpty())
            onDisk << picture;
    QCOMPARE(onDisk, pictures.mid(pictures.size() - kept));
    QVERIFY(CStudentFileCache::bytes() <= 1024 * 1024);
    QCOMPARE(log.messages().filter(QStringLiteral("dropped for room")).size(), roomLines);
    QVERIFY(!CFileDownloader::getDownloadedFile(course).isEmpty());

    // The next start.
    QCOMPARE(CStudentFileCache::removeEarlierFiles(), kept);
    for (const QString &picture : qAsConst(pictures))
        QCOMPARE(CStudentFileCache::downloadedFile(picture), QString());
    QVERIFY(!CFileDownloader::getDownloadedFile(course).isEmpty());
}

// A student's file in use (pinned) is neither dropped when superseded nor
// for room: the superseded one goes when it is let go, and a new file that
// finds the room taken by files in use is refused as a failed download.
void TestFileDownloader::filesInUseStay()
{
    CStudentFileCache::removeEarlierFiles();
    CStudentFileCache::setCapForTesting(500 * 1024);
    const auto restore = qScopeGuard([] { CStudentFileCache::setCapForTesting(0); });
    const auto fetch = [this](const QString &name, const QString &owner) {
        const QString path = QStringLiteral("/dl/in-use-") + name;
        m_service.setReply(path, StandInService::Reply::raw(pattern(300 * 1024), 200, "image/jpeg"));
        const QString address = url(path);
        CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(address, owner, QStringLiteral("photo"));
        Listener listener(downloader);
        downloader->download(true);
        return listener.waitForEnd() && listener.events == succeeded(address);
    };
    QVERIFY(fetch(QStringLiteral("a"), QStringLiteral("201")));
    const QString a = CStudentFileCache::filePath(url(QStringLiteral("/dl/in-use-a")));
    CStudentFileCache::pin(a);
    // His next photo supersedes the open one: it stays while open.
    QVERIFY(fetch(QStringLiteral("b"), QStringLiteral("201")));
    QVERIFY(QFileInfo::exists(a));
    CStudentFileCache::unpin(a);
    QVERIFY(!QFileInfo::exists(a));

    // Another student's file finds the room taken by the open one.
    const QString b = CStudentFileCache::filePath(url(QStringLiteral("/dl/in-use-b")));
    CStudentFileCache::pin(b);
    TestLogCapture log;
    QVERIFY(!fetch(QStringLiteral("c"), QStringLiteral("202")));
    QVERIFY(QFileInfo::exists(b));
    QCOMPARE(CStudentFileCache::downloadedFile(url(QStringLiteral("/dl/in-use-c"))), QString());
    QCOMPARE(log.messages().filter(QStringLiteral("refused: the students' files in use take")).size(), 1);
    // Let go, it makes room for the next.
    CStudentFileCache::unpin(b);
    QVERIFY(fetch(QStringLiteral("c"), QStringLiteral("202")));
    QVERIFY(!QFileInfo::exists(b));
}

// A student's superseded file still in use, asked for again, is served from
// the disk as his newest: it outlives its first user, and the file it
// supersedes now goes.
void TestFileDownloader::fileAskedForAgainIsNewest()
{
    CStudentFileCache::removeEarlierFiles();
    const auto fetch = [this](const QString &name) {
        const QString path = QStringLiteral("/dl/again-") + name;
        m_service.setReply(path, StandInService::Reply::raw(pattern(100 * 1024), 200, "image/jpeg"));
        const QString address = url(path);
        CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(address, QStringLiteral("201"), QStringLiteral("photo"));
        Listener listener(downloader);
        downloader->download(true);
        return listener.waitForEnd() && listener.events == succeeded(address);
    };
    const QString a = CStudentFileCache::filePath(url(QStringLiteral("/dl/again-a")));
    const QString b = CStudentFileCache::filePath(url(QStringLiteral("/dl/again-b")));
    QVERIFY(fetch(QStringLiteral("a")));
    CStudentFileCache::pin(a);
    QVERIFY(fetch(QStringLiteral("b")));
    const int requestsOfA = m_service.requestsTo(QStringLiteral("/dl/again-a")).size();
    QVERIFY(fetch(QStringLiteral("a")));
    QCOMPARE(m_service.requestsTo(QStringLiteral("/dl/again-a")).size(), requestsOfA); // from the disk
    QVERIFY(!QFileInfo::exists(b));
    CStudentFileCache::unpin(a);
    QVERIFY(QFileInfo::exists(a));
    QCOMPARE(CStudentFileCache::bytes(), qint64(100 * 1024));
    // The next start still clears it.
    QCOMPARE(CStudentFileCache::removeEarlierFiles(), 1);
}

// Two students who name the same address share one download, whose
// interests are its students' own: one who moves on (a newer address of the
// same purpose) drops only his, the download and the stored file serve
// whoever still wants them, a pinned file waits for its pin, and the
// students' files are counted exactly (once, while on the disk). Each ask:
// "<owner> <purpose> <name>"; the names are addresses of their own sizes.
void TestFileDownloader::sharedDownloadServesEveryone_data()
{
    QTest::addColumn<QStringList>("asks");
    QTest::addColumn<bool>("madeFirst");        // every downloader got before any download() starts
    QTest::addColumn<bool>("landed");           // and the first one's file is stored before its outcome is taken
    QTest::addColumn<QStringList>("outcomes");  // per ask: "stored" or "failed"
    QTest::addColumn<QStringList>("kept");      // the names on the disk once all ended
    QTest::addColumn<QString>("pinned");        // a name pinned then, "" for none
    QTest::addColumn<QStringList>("later");     // asks then, each to its end
    QTest::addColumn<QStringList>("keptLater"); // the names on the disk then
    QTest::addColumn<QStringList>("keptUnpinned"); // and once the pin goes

    const QStringList none;
    const QStringList stored3{"stored", "stored", "stored"};
    QTest::newRow("one student moves on: the download goes on for the other")
        << QStringList{"201 photo s", "202 photo s", "201 photo n"} << false << false << stored3 << QStringList{"s", "n"}
        << QString() << QStringList{"202 photo m"} << QStringList{"n", "m"} << QStringList{"n", "m"};
    QTest::newRow("the student who joined moves on")
        << QStringList{"201 photo s", "202 photo s", "202 photo m"} << false << false << stored3 << QStringList{"s", "m"}
        << QString() << QStringList{"201 photo n"} << QStringList{"m", "n"} << QStringList{"m", "n"};
    QTest::newRow("both move on: superseded for both")
        << QStringList{"201 photo s", "202 photo s", "201 photo n", "202 photo m"} << false << false
        << QStringList{"failed", "failed", "stored", "stored"} << QStringList{"n", "m"} << QString() << none
        << QStringList{"n", "m"} << QStringList{"n", "m"};
    QTest::newRow("made before either started, one moves on")
        << QStringList{"201 photo s", "202 photo s", "201 photo n"} << true << false << stored3 << QStringList{"s", "n"}
        << QString() << QStringList{"202 photo m"} << QStringList{"n", "m"} << QStringList{"n", "m"};
    QTest::newRow("made before either started, both move on")
        << QStringList{"201 photo s", "202 photo s", "201 photo n", "202 photo m"} << true << false
        << QStringList{"failed", "failed", "stored", "stored"} << QStringList{"n", "m"} << QString() << none
        << QStringList{"n", "m"} << QStringList{"n", "m"};
    // The first one's transfer has stored the file, and its outcome waits for
    // this thread: the others join it all the same, and the file stays.
    QTest::newRow("made before either started, the file landed, one moves on")
        << QStringList{"201 photo s", "202 photo s", "201 photo n"} << true << true << stored3 << QStringList{"s", "n"}
        << QString() << QStringList{"202 photo m"} << QStringList{"n", "m"} << QStringList{"n", "m"};
    QTest::newRow("made before either started, the file landed, both move on")
        << QStringList{"201 photo s", "202 photo s", "201 photo n", "202 photo m"} << true << true
        << QStringList{"failed", "failed", "stored", "stored"} << QStringList{"n", "m"} << QString() << none
        << QStringList{"n", "m"} << QStringList{"n", "m"};
    QTest::newRow("one student, two purposes: the other purpose keeps it")
        << QStringList{"201 photo s", "201 homework s", "201 photo n"} << false << false << stored3 << QStringList{"s", "n"}
        << QString() << QStringList{"201 homework h"} << QStringList{"n", "h"} << QStringList{"n", "h"};
    QTest::newRow("a shared file in use outlives both, then goes")
        << QStringList{"201 photo s", "202 photo s"} << false << false << QStringList{"stored", "stored"} << QStringList{"s"}
        << QStringLiteral("s") << QStringList{"201 photo n", "202 photo m"} << QStringList{"s", "n", "m"}
        << QStringList{"n", "m"};
    QTest::newRow("a stored file asked for by another is his too")
        << QStringList{"201 photo s"} << false << false << QStringList{"stored"} << QStringList{"s"} << QString()
        << QStringList{"202 photo s", "201 photo n"} << QStringList{"s", "n"} << QStringList{"s", "n"};
    QTest::newRow("a student alone: his newer supersedes")
        << QStringList{"201 photo s", "201 photo n"} << false << false << QStringList{"failed", "stored"} << QStringList{"n"}
        << QString() << none << QStringList{"n"} << QStringList{"n"};
}

void TestFileDownloader::sharedDownloadServesEveryone()
{
    QFETCH(QStringList, asks);
    QFETCH(bool, madeFirst);
    QFETCH(bool, landed);
    QFETCH(QStringList, outcomes);
    QFETCH(QStringList, kept);
    QFETCH(QString, pinned);
    QFETCH(QStringList, later);
    QFETCH(QStringList, keptLater);
    QFETCH(QStringList, keptUnpinned);
    CStudentFileCache::removeEarlierFiles();
    const QStringList names{"s", "n", "m", "h"};
    const QString row = QString::number(qHash(QString::fromLatin1(QTest::currentDataTag())));
    const auto address = [&](const QString &name) { return url(QStringLiteral("/dl/share-%1-%2").arg(row, name)); };
    for (int i = 0; i < names.size(); ++i)
        m_service.setReply(QStringLiteral("/dl/share-%1-%2").arg(row, names.at(i)),
                           StandInService::Reply::raw(pattern(10000 + 1000 * i), 200, "image/jpeg"));
    const auto get = [&](const QString &ask) {
        const QStringList parts = ask.split(QLatin1Char(' '));
        return CFileDownloader::getOwnerDownloaderWork(address(parts.at(2)), parts.at(0), parts.at(1));
    };
    // What is on the disk is what is counted.
    const auto onDisk = [&] {
        QStringList found;
        qint64 bytes = 0;
        for (const QString &name : names) {
            const QString file = CStudentFileCache::downloadedFile(address(name));
            if (!file.isEmpty()) {
                found << name;
                bytes += QFileInfo(file).size();
            }
        }
        return std::make_pair(found, bytes);
    };
    const auto sameNames = [](QStringList a, QStringList b) {
        a.sort();
        b.sort();
        return a == b;
    };

    std::vector<std::unique_ptr<Listener>> listeners;
    std::vector<CFileDownloader *> made;
    for (const QString &ask : asks) {
        CFileDownloader *downloader = get(ask);
        listeners.push_back(std::make_unique<Listener>(downloader));
        made.push_back(downloader);
        if (!madeFirst)
            downloader->download(true);
    }
    for (size_t i = 0; madeFirst && i < made.size(); ++i) {
        made[i]->download(true);
        if (i > 0 || !landed)
            continue;
        // The lane stores the file from the service's thread; this thread
        // takes no event meanwhile, so the outcome waits.
        const QString file = CStudentFileCache::filePath(address(asks.first().section(QLatin1Char(' '), 2)));
        QDeadlineTimer guard(kHangGuardMs);
        while (!QFileInfo::exists(file) && !guard.hasExpired())
            QThread::msleep(1);
        QVERIFY(QFileInfo::exists(file));
    }
    for (int i = 0; i < asks.size(); ++i) {
        QVERIFY2(listeners[size_t(i)]->waitForEnd(), qPrintable(asks.at(i)));
        const QString name = address(asks.at(i).section(QLatin1Char(' '), 2));
        QCOMPARE(listeners[size_t(i)]->events, outcomes.at(i) == QLatin1String("stored") ? succeeded(name) : failed(name));
    }
    QTRY_COMPARE(CDownloadQueue::runningCount(), 0);
    auto disk = onDisk();
    QVERIFY2(sameNames(disk.first, kept), qPrintable(disk.first.join(',')));
    QCOMPARE(CStudentFileCache::bytes(), disk.second);

    const QString pinnedPath = pinned.isEmpty() ? QString() : CStudentFileCache::filePath(address(pinned));
    if (!pinnedPath.isEmpty())
        CStudentFileCache::pin(pinnedPath);
    for (const QString &ask : later) {
        CFileDownloader *downloader = get(ask);
        Listener listener(downloader);
        downloader->download(true);
        QVERIFY2(listener.waitForEnd(), qPrintable(ask));
        QCOMPARE(listener.events, succeeded(address(ask.section(QLatin1Char(' '), 2))));
    }
    disk = onDisk();
    QVERIFY2(sameNames(disk.first, keptLater), qPrintable(disk.first.join(',')));
    QCOMPARE(CStudentFileCache::bytes(), disk.second);
    if (!pinnedPath.isEmpty())
        CStudentFileCache::unpin(pinnedPath);
    disk = onDisk();
    QVERIFY2(sameNames(disk.first, keptUnpinned), qPrintable(disk.first.join(',')));
    QCOMPARE(CStudentFileCache::bytes(), disk.second);
    QCOMPARE(CStudentFileCache::removeEarlierFiles(), keptUnpinned.size());
}

// A student's reply whose header block is over its bounds (lines or bytes,
// Set-Cookie lines counted like any) fails before its headers are parsed,
// with no file and no ".part"; an honest one a little within them is stored.
void TestFileDownloader::replyHeadersAreBounded_data()
{
    QTest::addColumn<int>("lines");     // extra header lines
    QTest::addColumn<int>("lineBytes"); // each of about this many bytes
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("refusal"); // "" when stored
    const int most = CBoundedHttpReply::kMaxHeaderLines;
    // The stand-in's own lines: Content-Type, Content-Length, Connection.
    QTest::newRow("honest: a few cookies") << 10 << 40 << QByteArray("Set-Cookie") << QString();
    QTest::newRow("the most lines") << most - 3 << 40 << QByteArray("X-Field") << QString();
    QTest::newRow("one line too many") << most - 2 << 40 << QByteArray("X-Field") << QStringLiteral("Headers over 100 lines");
    QTest::newRow("thousands of Set-Cookie lines") << 3000 << 30 << QByteArray("Set-Cookie") << QStringLiteral("Headers over 100 lines");
    QTest::newRow("one line over the bytes") << 1 << CBoundedHttpReply::kMaxHeaderBytes << QByteArray("X-Field")
                                             << QStringLiteral("Headers over 65536 bytes");
    QTest::newRow("a few long lines over the bytes") << 9 << 8000 << QByteArray("Set-Cookie")
                                                     << QStringLiteral("Headers over 65536 bytes");
}

void TestFileDownloader::replyHeadersAreBounded()
{
    QFETCH(int, lines);
    QFETCH(int, lineBytes);
    QFETCH(QByteArray, name);
    QFETCH(QString, refusal);
    StandInService::Reply reply = StandInService::Reply::raw(pattern(64 * 1024), 200, "image/jpeg");
    for (int i = 0; i < lines; ++i)
        reply.headers.append({name, "f" + QByteArray::number(i) + "=" + QByteArray(lineBytes, 'x')});
    const QString path = QStringLiteral("/dl/headers-%1").arg(qHash(QString::fromLatin1(QTest::currentDataTag())));
    m_service.setReply(path, reply);
    const QString address = url(path);
    TestLogCapture log;
    CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(address, QStringLiteral("201"), QStringLiteral("photo"));
    Listener listener(downloader);
    GuiStallProbe probe;
    probe.start();
    downloader->download(true);
    QVERIFY(listener.waitForEnd());
    probe.stop();
    QVERIFY2(probe.longestStallMs() < 1000, qPrintable(probe.longestStallText()));
    if (refusal.isEmpty()) {
        QCOMPARE(listener.events, succeeded(address));
        QVERIFY(FileUtils::getFileContent(CStudentFileCache::downloadedFile(address)) == reply.body);
    } else {
        QCOMPARE(listener.events, failed(address));
        QCOMPARE(CStudentFileCache::downloadedFile(address), QString());
        QCOMPARE(log.messages().filter(refusal).size(), 1);
    }
    QVERIFY(!QFileInfo::exists(CStudentFileCache::filePath(address) + QStringLiteral(".part")));
}

// A student's reply is read by hand: every way a server may end its header
// block and body, and what it must not send, as the bytes come.
void TestFileDownloader::studentRepliesReadAsSent_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("file");  // stored; null when it fails
    QTest::addColumn<QString>("refusal");  // the failure's log words

    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    QTest::newRow("by its length") << ok + "Content-Length: 5\r\n\r\nhello" << QByteArray("hello") << QString();
    QTest::newRow("to the connection's end") << QByteArray("HTTP/1.0 200 OK\r\n\r\nhello world")
                                             << QByteArray("hello world") << QString();
    QTest::newRow("chunked, an extension and a trailer")
        << ok + "Transfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n6\r\n world\r\n0\r\nX-Sum: 1\r\n\r\n"
        << QByteArray("hello world") << QString();
    QTest::newRow("lines ended by LF alone") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 2\n\nhi") << QByteArray("hi")
                                             << QString();
    QTest::newRow("an interim reply first") << "HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nok"
                                            << QByteArray("ok") << QString();
    QTest::newRow("packed") << ok + "Content-Encoding: gzip\r\n\r\n" + StandInService::gzipped("packed photo")
                            << QByteArray("packed photo") << QString();
    QTest::newRow("cut short of its length") << ok + "Content-Length: 10\r\n\r\nhello" << QByteArray()
                                             << QStringLiteral("before the reply's end");
    QTest::newRow("chunked, cut short") << ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhel" << QByteArray()
                                        << QStringLiteral("before the reply's end");
    QTest::newRow("two lengths") << ok + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!" << QByteArray()
                                 << QStringLiteral("No single Content-Length");
    QTest::newRow("a length that is no number") << ok + "Content-Length: -5\r\n\r\nhello" << QByteArray()
                                                << QStringLiteral("No single Content-Length");
    QTest::newRow("no HTTP") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n\r\n") << QByteArray()
                             << QStringLiteral("No HTTP reply");
    QTest::newRow("a chunk's size line without end")
        << ok + "Transfer-Encoding: chunked\r\n\r\n5;" + QByteArray(4000, 'x') + "\r\nhello\r\n0\r\n\r\n" << QByteArray()
        << QStringLiteral("A chunk's size line over 1024 bytes");
    QTest::newRow("a chunk's size that is no number") << ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n"
                                                      << QByteArray() << QStringLiteral("A chunk's size is no number");
    QTest::newRow("a chunk longer than its size") << ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nhello\r\n0\r\n\r\n"
                                                  << QByteArray() << QStringLiteral("A chunk runs past its size");
    QTest::newRow("a header line that never ends") << ok + "X-Field: " + QByteArray(70 * 1024, 'x') << QByteArray()
                                                   << QStringLiteral("Headers over 65536 bytes");
    QTest::newRow("a trailer over the lines")
        << ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\n" + QByteArray("X: y\r\n").repeated(200) + "\r\n"
        << QByteArray() << QStringLiteral("Headers over 100 lines");
    QTest::newRow("not found") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nnop") << QByteArray()
                               << QStringLiteral("fialed status 404");
    // Every chunk costs its framing: many that carry a byte or two are no
    // file; as many of the smallest average honest framing has pass.
    const auto chunked = [&ok](int chunks, int bytes) {
        const QByteArray chunk = QByteArray::number(bytes, 16) + "\r\n" + QByteArray(bytes, 'c') + "\r\n";
        return ok + "Transfer-Encoding: chunked\r\n\r\n" + chunk.repeated(chunks) + "0\r\n\r\n";
    };
    const int judged = CBoundedHttpReply::kChunksBeforeJudging;
    const int smallest = CBoundedHttpReply::kMinChunkAverageBytes;
    QTest::newRow("chunks of a byte") << chunked(4 * judged, 1) << QByteArray()
                                      << QStringLiteral("Chunks averaging under %1 bytes over %2 chunks").arg(smallest).arg(judged);
    QTest::newRow("chunks of a byte, as many as go unjudged") << chunked(judged, 1) << QByteArray(judged, 'c') << QString();
    QTest::newRow("chunks of the smallest average") << chunked(2 * judged, smallest) << QByteArray(2 * judged * smallest, 'c')
                                                    << QString();
}

void TestFileDownloader::studentRepliesReadAsSent()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, file);
    QFETCH(QString, refusal);
    ScriptedServer server(reply);
    QVERIFY(server.listen());
    const QString address = server.baseUrl() + QStringLiteral("/raw/%1?a=1&b=%20c").arg(qHash(QString::fromLatin1(QTest::currentDataTag())));
    TestLogCapture log;
    CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(address, QStringLiteral("201"), QStringLiteral("photo"));
    Listener listener(downloader);
    downloader->download(true);
    QVERIFY(listener.waitForEnd());
    // One request, as the address names it, on a connection of its own.
    QCOMPARE(server.heads.size(), 1);
    const QByteArray head = server.heads.first();
    QVERIFY2(head.startsWith("GET " + QUrl(address).path(QUrl::FullyEncoded).toLatin1() + "?a=1&b=%20c HTTP/1.1\r\n"), head.constData());
    QVERIFY2(head.contains("\r\nHost: " + QUrl(address).authority().toLatin1() + "\r\n"), head.constData());
    QVERIFY2(head.contains("\r\nConnection: close\r\n"), head.constData());
    QVERIFY2(head.contains("\r\nAccept-Encoding: "), head.constData());
    if (!file.isNull()) {
        QCOMPARE(listener.events, succeeded(address));
        QCOMPARE(FileUtils::getFileContent(CStudentFileCache::downloadedFile(address)), file);
    } else {
        QCOMPARE(listener.events, failed(address));
        QCOMPARE(CStudentFileCache::downloadedFile(address), QString());
        QVERIFY2(!log.messages().filter(refusal).isEmpty(), qPrintable(log.messages().join('\n')));
    }
    QVERIFY(!QFileInfo::exists(CStudentFileCache::filePath(address) + QStringLiteral(".part")));
}

// Two students' servers answer thousands of Set-Cookie lines to every
// download their share allows, while a classmate's honest server serves his
// photo: each student's transfers run on a lane of his own, the floods are
// refused on their header lines, and the honest photo is stored.
void TestFileDownloader::honestPhotoBesideFloods()
{
    StandInService honest;
    QVERIFY(honest.listen());
    const QByteArray photo = pattern(12 * 1024);
    honest.setReply(QStringLiteral("/photo.jpg"), StandInService::Reply::raw(photo, 200, "image/jpeg"));
    StandInService::Reply flood = StandInService::Reply::raw(pattern(64 * 1024), 200, "image/jpeg");
    addCookieFlood(flood);
    m_service.setReply(QStringLiteral("/dl/flood.jpg"), flood);
    TestLogCapture log;
    std::vector<std::unique_ptr<Listener>> floods;
    const QStringList flooders{QStringLiteral("301"), QStringLiteral("302")};
    for (const QString &student : flooders) {
        for (int i = 0; i < CDownloadQueue::kMaxRunningPerOwner; ++i) {
            CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(
                url(QStringLiteral("/dl/flood.jpg?s=%1&i=%2").arg(student).arg(i)), student, QStringLiteral("homework-%1").arg(i));
            floods.push_back(std::make_unique<Listener>(downloader));
            downloader->download(true);
        }
    }
    const QString address = honest.baseUrl() + QStringLiteral("/photo.jpg");
    CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(address, QStringLiteral("303"), QStringLiteral("photo"));
    Listener listener(downloader);
    GuiStallProbe probe;
    probe.start();
    downloader->download(true);
    const QList<int> lanes{CDownloadQueue::studentLaneOf(flooders.at(0)), CDownloadQueue::studentLaneOf(flooders.at(1)),
                           CDownloadQueue::studentLaneOf(QStringLiteral("303"))};
    QVERIFY(lanes.at(0) >= 0 && lanes.at(1) >= 0 && lanes.at(2) >= 0);
    QCOMPARE(QSet<int>(lanes.begin(), lanes.end()).size(), 3);
    QVERIFY(listener.waitForEnd());
    for (const auto &l : floods)
        QVERIFY(l->waitForEnd());
    probe.stop();
    QCOMPARE(listener.events, succeeded(address));
    QVERIFY(FileUtils::getFileContent(CStudentFileCache::downloadedFile(address)) == photo);
    for (const auto &l : floods)
        QCOMPARE(l->events.first().left(7), QStringLiteral("failed "));
    QCOMPARE(log.messages().filter(QStringLiteral("Headers over 100 lines")).size(), int(floods.size()));
    QVERIFY2(probe.longestStallMs() < 1000, qPrintable(probe.longestStallText()));
}

// Whatever holds a student's lane (here a call that waits on it) holds only
// the students whose transfers run there: a classmate's photo is fetched on
// a lane of its own.
void TestFileDownloader::heldLaneHoldsOnlyItsStudents()
{
    SilentServer silent;
    QVERIFY(silent.listen());
    std::vector<std::unique_ptr<Listener>> stalled;
    {
        const ShortTransferTimeout stallBound;
        for (const QString &student : {QStringLiteral("401"), QStringLiteral("402")}) {
            CFileDownloader *downloader =
                CFileDownloader::getOwnerDownloaderWork(silent.baseUrl() + QStringLiteral("/held-") + student, student, QStringLiteral("photo"));
            stalled.push_back(std::make_unique<Listener>(downloader));
            downloader->download(true);
        }
    }
    const int first = CDownloadQueue::studentLaneOf(QStringLiteral("401"));
    const int second = CDownloadQueue::studentLaneOf(QStringLiteral("402"));
    QVERIFY(first >= 0 && second >= 0 && first != second);
    LaneHold holdFirst(CNetworkThread::studentFilesLane(first));
    LaneHold holdSecond(CNetworkThread::studentFilesLane(second));

    m_service.setReply(QStringLiteral("/dl/beside-held.jpg"), StandInService::Reply::raw(pattern(4096), 200, "image/jpeg"));
    const QString address = url(QStringLiteral("/dl/beside-held.jpg"));
    CFileDownloader *downloader = CFileDownloader::getOwnerDownloaderWork(address, QStringLiteral("403"), QStringLiteral("photo"));
    Listener listener(downloader);
    downloader->download(true);
    QVERIFY(listener.waitForEnd());
    QCOMPARE(listener.events, succeeded(address));
    // The held students' transfers are still where they were.
    for (const auto &l : stalled)
        QVERIFY(l->events.isEmpty());
    holdFirst.release();
    holdSecond.release();
    for (const auto &l : stalled)
        QVERIFY(l->waitForEnd());
}

VELTRO_TEST_MAIN_WITH_CHILD(TestFileDownloader, childMain)
#include "tst_filedownloader.moc"
