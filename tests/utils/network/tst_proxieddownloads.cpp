// Students' files and the class's own, fetched through the proxies schools
// have: a proxy of the test's own on 127.0.0.1 (TestProxy) in front of the
// stand-in service (http) and an HTTPS server of the test's own, set the
// ways a teacher's machine sets one (http_proxy, https_proxy, no_proxy, the
// application's proxy). A student's file is read by the bounded reader, the
// class's by Qt's manager: for each way, both are asked of the proxy alike
// (what the proxy saw is compared) and end alike, and a proxy that asks for
// a password is named as such in the failure. The host name leads nowhere
// but through the proxy, which takes every name for 127.0.0.1 (Qt never
// sends 127.0.0.1 itself to a proxy).
#include "utils/network/CFileDownloader.h"
#include "utils/storage/FileUtils.h"

#include "StandInService.h"
#include "TestLogCapture.h"
#include "TestProxy.h"
#include "TlsTestServer.h"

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

// How one download ended.
struct Ending
{
    bool stored = false;
    QString failure; // the log's "fialed" line, when it failed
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
    TestLogCapture log;
    CFileDownloader *downloader = owner.isEmpty() ? CFileDownloader::getDownloaderWork(address)
                                                  : CFileDownloader::getOwnerDownloaderWork(address, owner, QStringLiteral("photo"));
    // The proxy and the TLS server answer on this thread: a loop that runs
    // its events as they come, where QTest::qWaitFor sleeps between looks.
    bool ended = false;
    QEventLoop loop;
    connect(downloader, &CFileDownloader::filedownloader_downloaded_signal, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QTimer::singleShot(CFileDownloader::transferTimeout() + 30000, &loop, &QEventLoop::quit);
    downloader->download(true);
    if (!ended)
        loop.exec();
    if (!ended)
        return {false, QStringLiteral("never ended")};
    const QString file = owner.isEmpty() ? CFileDownloader::getDownloadedFile(address) : CFileDownloader::getDownloadedOwnerFile(address);
    Ending ending;
    ending.stored = !file.isEmpty() && FileUtils::getFileContent(file) == kPhoto;
    const QStringList failures = log.messages().filter(QStringLiteral("fialed"));
    ending.failure = failures.isEmpty() ? QString() : failures.last();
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

QTEST_GUILESS_MAIN(TestProxiedDownloads)
#include "tst_proxieddownloads.moc"
