// Students' files and the class's own, fetched through the proxies schools
// have: a proxy of the test's own on 127.0.0.1 (TestProxy) in front of the
// stand-in service (http) and an HTTPS server of the test's own, set the
// ways a teacher's machine sets one (http_proxy, https_proxy, no_proxy, the
// application's proxy). A student's file is read by the bounded reader, the
// class's by Qt's manager: for each way, both are asked of the proxy alike
// (what the proxy saw is compared) and end alike, and a proxy that asks for
// a password is named as such in the failure. The host name leads nowhere
// but through the proxy, which takes every name for 127.0.0.1 (Qt never
// sends 127.0.0.1 itself to a proxy). And a class's file read ahead no
// further than its bound while its lane is held, on every connection.
#include "utils/network/CFileDownloader.h"
#include "utils/network/CStudentFileCache.h"
#include "utils/storage/FileUtils.h"

#include "GuiStallProbe.h"
#include "LaneHold.h"
#include "StandInService.h"
#include "TestProxy.h"
#include "TlsFront.h"
#include "TlsTestServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QtTest>

namespace {

const QString kHost = QString::fromLatin1(TlsTestServer::kHostName);
const QByteArray kPhoto(20000, 'p');

// Where a proxy is set, and the proxy's own settings.
struct ProxySetting
{
    QByteArray variable;    // "http_proxy", "https_proxy", or "" for the application's proxy
    TestProxy::Kind kind = TestProxy::Kind::Http;
    bool tunnelTo443Only = false;
    bool asksForPassword = false;
    QString password;       // the password set with the proxy ("" none)
};

// The bytes Qt's network threads have read (their sockets' included), all
// together; -1 where the kernel does not say.
qint64 readByQtNetworkThreads()
{
    qint64 total = -1;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        // "QNetworkAccessManager thread", as the system keeps it.
        if (!name.open(QIODevice::ReadOnly) || !name.readAll().startsWith("QNetworkAccessM"))
            continue;
        QFile io(tasks.filePath(task + QStringLiteral("/io")));
        if (!io.open(QIODevice::ReadOnly))
            continue;
        const QByteArray first = io.readLine(); // "rchar: <bytes>"
        if (first.startsWith("rchar:"))
            total = std::max<qint64>(total, 0) + first.mid(6).trimmed().toLongLong();
    }
    return total;
}

// How one download ended.
struct Ending
{
    bool stored = false;
    // What the failure signal carried, when it failed.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString failure;
};

} // namespace

Q_DECLARE_METATYPE(ProxySetting)

class TestProxiedDownloads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void throughTheProxy_data();
    void throughTheProxy();
    void noProxyForTheHost();
    void boundWhileTheLaneIsHeld_data();
    void boundWhileTheLaneIsHeld();

private:
    // The download of `address` as a student's photo (`owner` non-empty) or
    // as the class's file.
    Ending fetch(const QString &address, const QString &owner);

    StandInService m_service;
    TlsTestServer m_tls{kPhoto};
};

void TestProxiedDownloads::initTestCase()
{
    // Whatever proxy the machine running the test sets is not the test's.
    cleanup();
    qunsetenv("all_proxy");
    QVERIFY(m_service.listen());
    m_service.setReply(QStringLiteral("/photo.jpg"), StandInService::Reply::raw(kPhoto, 200, "image/jpeg"));
    QVERIFY(m_tls.listenLocally());
    TlsTestServer::trust();
}

void TestProxiedDownloads::cleanup()
{
    qunsetenv("http_proxy");
    qunsetenv("https_proxy");
    qunsetenv("no_proxy");
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

Ending TestProxiedDownloads::fetch(const QString &address, const QString &owner)
{
    CFileDownloader *downloader = owner.isEmpty() ? CFileDownloader::getDownloaderWork(address)
                                                  : CFileDownloader::getOwnerDownloaderWork(address, owner, QStringLiteral("photo"));
    // The proxy and the TLS server answer on this thread: a loop that runs
    // its events as they come, where QTest::qWaitFor sleeps between looks.
    bool ended = false;
    Ending ending;
    QEventLoop loop;
    connect(downloader, &CFileDownloader::filedownloader_downlaoded_failed_signal, &loop,
            [&ending](const QString &, QNetworkReply::NetworkError error, const QString &text) {
                ending.error = error;
                ending.failure = text;
            });
    connect(downloader, &CFileDownloader::filedownloader_downloaded_signal, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QTimer::singleShot(CFileDownloader::transferTimeout() + 30000, &loop, &QEventLoop::quit);
    downloader->download(true);
    if (!ended)
        loop.exec();
    if (!ended) {
        ending.failure = QStringLiteral("never ended");
        return ending;
    }
    const QString file = owner.isEmpty() ? CFileDownloader::getDownloadedFile(address) : CStudentFileCache::downloadedFile(address);
    ending.stored = !file.isEmpty() && FileUtils::getFileContent(file) == kPhoto;
    return ending;
}

void TestProxiedDownloads::throughTheProxy_data()
{
    QTest::addColumn<ProxySetting>("setting");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QStringList>("asked"); // %1: host and port
    QTest::addColumn<QString>("failure");   // "" when stored

    const QString get = QStringLiteral("GET http://%1 ");
    const QString tunnel = QStringLiteral("CONNECT %1 ");
    ProxySetting setting;
    setting.variable = "http_proxy";
    QTest::newRow("http_proxy, tunnels anywhere") << setting << "http" << QStringList{get + "forwarded"} << QString();
    setting.tunnelTo443Only = true;
    QTest::newRow("http_proxy, tunnels to 443 only") << setting << "http" << QStringList{get + "forwarded"} << QString();
    setting.asksForPassword = true;
    QTest::newRow("http_proxy asks for a password, none set") << setting << "http" << QStringList{get + "407"}
                                                            << QStringLiteral("asks for a password, and none is set");
    setting.password = QStringLiteral("chalk");
    QTest::newRow("http_proxy asks for the password set") << setting << "http" << QStringList{get + "407", get + "forwarded"}
                                                          << QString();
    setting = ProxySetting();
    setting.variable = "https_proxy";
    setting.tunnelTo443Only = true;
    QTest::newRow("https_proxy refuses the tunnel") << setting << "https" << QStringList{tunnel + "403"}
                                                    << QStringLiteral("Proxy denied connection");
    setting.tunnelTo443Only = false;
    QTest::newRow("https_proxy tunnels https") << setting << "https" << QStringList{tunnel + "tunnelled"} << QString();
    setting.asksForPassword = true;
    QTest::newRow("https_proxy asks for a password, none set") << setting << "https" << QStringList{tunnel + "407"}
                                                             << QStringLiteral("asks for a password, and none is set");
    setting.password = QStringLiteral("chalk");
    QTest::newRow("https_proxy asks for the password set") << setting << "https" << QStringList{tunnel + "407", tunnel + "tunnelled"}
                                                           << QString();
    setting = ProxySetting();
    QTest::newRow("the application's HTTP proxy") << setting << "http" << QStringList{get + "forwarded"} << QString();
    setting.kind = TestProxy::Kind::Socks5;
    QTest::newRow("the application's SOCKS5 proxy") << setting << "http" << QStringList{QStringLiteral("SOCKS %1 tunnelled")}
                                                    << QString();
}

void TestProxiedDownloads::throughTheProxy()
{
    QFETCH(ProxySetting, setting);
    QFETCH(QString, scheme);
    QFETCH(QStringList, asked);
    QFETCH(QString, failure);
    TestProxy proxy(setting.kind);
    if (setting.tunnelTo443Only)
        proxy.setTunnelPorts({443});
    if (setting.asksForPassword)
        proxy.requirePassword(QStringLiteral("teacher"), QStringLiteral("chalk"));
    QVERIFY(proxy.listen());
    const QString credentials = setting.password.isEmpty() ? QString() : QStringLiteral("teacher:%1@").arg(setting.password);
    if (setting.variable.isEmpty()) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(
            setting.kind == TestProxy::Kind::Http ? QNetworkProxy::HttpProxy : QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"),
            proxy.port()));
    } else {
        qputenv(setting.variable, "http://" + credentials.toUtf8() + "127.0.0.1:" + QByteArray::number(proxy.port()));
    }
    const QString authority = QStringLiteral("%1:%2").arg(kHost).arg(scheme == QLatin1String("https") ? m_tls.serverPort() : m_service.port());
    for (QString &line : asked)
        line = line.arg(authority);

    // The class's file through Qt's manager, then a student's photo from the
    // same place through the bounded reader: asked the same, ended the same.
    const QString tag = QString::number(qHash(QString::fromLatin1(QTest::currentDataTag())));
    const Ending byManager = fetch(QStringLiteral("%1://%2/photo.jpg?class=%3").arg(scheme, authority, tag), QString());
    QCOMPARE(proxy.asked(), asked);
    proxy.clearAsked();
    const Ending byReader = fetch(QStringLiteral("%1://%2/photo.jpg?student=%3").arg(scheme, authority, tag), QStringLiteral("201"));
    QCOMPARE(proxy.asked(), asked);
    QCOMPARE(byManager.stored, failure.isEmpty());
    QCOMPARE(byReader.stored, failure.isEmpty());
    if (!failure.isEmpty())
        QVERIFY2(byReader.failure.contains(failure), qPrintable(byReader.failure));
    // Its listeners can tell a proxy that wants a password from any failure.
    const bool password = failure.contains(QLatin1String("password"));
    QCOMPARE(byReader.error == QNetworkReply::ProxyAuthenticationRequiredError, password);
    QCOMPARE(byManager.error == QNetworkReply::ProxyAuthenticationRequiredError, password);
}

// A host no_proxy names is reached directly, though http_proxy is set: the
// machine's own name, which leads to 127.0.0.1 where the service listens.
void TestProxiedDownloads::noProxyForTheHost()
{
    const QString host = QHostInfo::localHostName();
    if (!QHostInfo::fromName(host).addresses().contains(QHostAddress(QHostAddress::LocalHost)))
        QSKIP("This machine's name does not lead to 127.0.0.1, where the service listens");
    TestProxy proxy;
    QVERIFY(proxy.listen());
    qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()).toUtf8());
    qputenv("no_proxy", QStringLiteral("example.org,%1").arg(host).toUtf8());
    const QString base = QStringLiteral("http://%1:%2/photo.jpg").arg(host).arg(m_service.port());
    QVERIFY(fetch(base + QStringLiteral("?class=direct"), QString()).stored);
    QVERIFY(fetch(base + QStringLiteral("?student=direct"), QStringLiteral("201")).stored);
    QCOMPARE(proxy.asked(), QStringList());
    // A name no_proxy does not cover still goes through the proxy.
    qputenv("no_proxy", "example.org");
    QVERIFY(fetch(base + QStringLiteral("?student=proxied"), QStringLiteral("201")).stored);
    QCOMPARE(proxy.asked(), QStringList{QStringLiteral("GET http://%1:%2 forwarded").arg(host).arg(m_service.port())});
}

void TestProxiedDownloads::boundWhileTheLaneIsHeld_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("proxied");   // through a proxy that asks for the password set
    QTest::addColumn<bool>("afterFirst"); // a small file of the server's fetched first

    // A connection Qt kept from the first file asks nothing of the lane
    // before the second file's request goes out: once handed over only from
    // the headers on, which the held lane had not read, the bound let Qt's
    // thread read on (69-276 MB of a 200 MB file).
    QTest::newRow("https, a second file on the connection kept") << "https" << false << true;
    QTest::newRow("https, a first file on a new connection") << "https" << false << false;
    QTest::newRow("https through a proxy that asks for the password set, a second file") << "https" << true << true;
    QTest::newRow("http, a second file on the connection kept") << "http" << false << true;
}

// The class's file's bound (its reader 1 MB behind) holds before its first
// byte on every connection: its lane is held (a call that waits there, as
// a busy machine or a slow disk holds it) from just after its request went
// out until 1.5 s after its 64 MB body began and the server has put 8 MB of
// it on the way, or could put no more for half a second (the system's
// buffers take some 8 MB, less on a busy machine that held the line before
// they grew; a reader without the bound takes all that comes, and the
// server never stops), while the server sends as fast as it is taken. Qt's
// network threads read no more than 4 MB of it meanwhile (the bound and a
// few socket buffers), and the client grows by less than 24 MB; the file is
// stored whole once the lane goes on.
void TestProxiedDownloads::boundWhileTheLaneIsHeld()
{
    QFETCH(QString, scheme);
    QFETCH(bool, proxied);
    QFETCH(bool, afterFirst);
    constexpr qint64 kBody = 64 * 1024 * 1024;
    constexpr qint64 kOnTheWay = 8 * 1024 * 1024;
    constexpr qint64 kReadBound = 4 * 1024 * 1024;
    constexpr qint64 kGrowthBound = 24 * 1024 * 1024;
    TlsFront front(m_service.port());
    QVERIFY(front.listen());
    TestProxy proxy;
    proxy.requirePassword(QStringLiteral("teacher"), QStringLiteral("chalk"));
    QVERIFY(proxy.listen());
    if (proxied)
        qputenv("https_proxy", "http://teacher:chalk@127.0.0.1:" + QByteArray::number(proxy.port()));
    // Through the proxy by a name, which Qt sends there (never 127.0.0.1).
    const QString base = scheme == QLatin1String("http")
                             ? QStringLiteral("http://127.0.0.1:%1").arg(m_service.port())
                             : proxied ? QStringLiteral("https://%1:%2").arg(kHost).arg(front.port()) : front.baseUrl();
    const QString tag = QString::number(qHash(QString::fromLatin1(QTest::currentDataTag())));
    if (afterFirst)
        QVERIFY(fetch(QStringLiteral("%1/photo.jpg?first=%2").arg(base, tag), QString()).stored);

    // The reply's head waits a moment, so that the lane is held before it comes.
    const QString path = QStringLiteral("/bound-%1.bin").arg(tag);
    StandInService::Reply large = StandInService::Reply::raw(QByteArray(int(kBody), 'b'), 200, "application/octet-stream");
    large.delayMs = 300;
    m_service.setReply(path, large);
    const QString address = base + path;
    CFileDownloader *downloader = CFileDownloader::getDownloaderWork(address);
    downloader->setMaxBytes(kBody + 1024 * 1024);
    bool failed = false;
    bool ended = false;
    connect(downloader, &CFileDownloader::filedownloader_downlaoded_failed_signal, this, [&] { failed = true; });
    connect(downloader, &CFileDownloader::filedownloader_downloaded_signal, this, [&] { ended = true; });
    GuiStallProbe probe;
    probe.start();
    const qint64 sentBefore = m_service.bytesSent();
    downloader->download(true);
    // The proxy runs on this thread: waits run its events as they come.
    const auto waitFor = [](const std::function<bool()> &done, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    };
    QVERIFY(waitFor([&] { return m_service.requestsTo(path).size() == 1; }, 30000));
    LaneHold hold(CNetworkThread::ClassFiles);
    const qint64 readBefore = readByQtNetworkThreads();
    QVERIFY(readBefore >= 0);
    const auto sent = [&] { return m_service.bytesSent() - sentBefore; };
    QVERIFY(waitFor([&] { return sent() > 64 * 1024; }, 30000));
    QElapsedTimer held;
    held.start();
    qint64 sentLast = sent();
    QElapsedTimer sentStill;
    sentStill.start();
    const auto full = [&] {
        if (sent() != sentLast) {
            sentLast = sent();
            sentStill.restart();
        }
        return sentLast >= kOnTheWay || sentStill.elapsed() >= 500;
    };
    QVERIFY(waitFor([&] { return full() && held.elapsed() >= 1500; }, 60000));
    const qint64 readAhead = readByQtNetworkThreads() - readBefore;
    std::fprintf(stderr, "%s: held %lld ms from the body's start; the server sent %lld KB, Qt's network threads read %lld KB\n",
                 QTest::currentDataTag(), static_cast<long long>(held.elapsed()), static_cast<long long>(sent() / 1024),
                 static_cast<long long>(readAhead / 1024));
    hold.release();
    QVERIFY(waitFor([&] { return ended; }, 120000));
    probe.stop();
    std::fprintf(stderr, "%s: memory +%lld MB at the peak\n", QTest::currentDataTag(),
                 static_cast<long long>(probe.peakResidentGrowthBytes() / (1024 * 1024)));
    QVERIFY2(readAhead < kReadBound, qPrintable(QString::number(readAhead)));
#ifndef VELTRO_SLOW_BUILD
    // The sanitizers keep what was freed meanwhile.
    QVERIFY2(probe.peakResidentGrowthBytes() < kGrowthBound, qPrintable(QString::number(probe.peakResidentGrowthBytes())));
#endif
    QVERIFY(!failed);
    QCOMPARE(QFileInfo(CFileDownloader::getDownloadedFile(address)).size(), kBody);
    // Straight to the server, the second file went on the connection kept.
    if (scheme == QLatin1String("https") && !proxied)
        QCOMPARE(front.connections(), 1);
    if (proxied)
        QVERIFY(!proxy.asked().filter(QStringLiteral("tunnelled")).isEmpty());
}

QTEST_GUILESS_MAIN(TestProxiedDownloads)
#include "tst_proxieddownloads.moc"
