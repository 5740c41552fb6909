// Quits the real program while its downloads are in flight: students'
// transfers to a server that accepts and answers nothing (https and plain
// http) and to one that stops halfway through a body, and one of the class's
// own, started by the veltroquitdownloading plugin loaded into it 10 to 400
// ms before the quit; every other quit has them go through a proxy that asks
// for the password its address gives (http_proxy and https_proxy). Every
// quit ends normally, without a crash or a sanitizer's report, and leaves no
// unfinished body in the cache.
#include "ProgramQuits.h"
#include "SilentServer.h"
#include "StandInService.h"
#include "TestProxy.h"

#include <QDirIterator>
#include <QtTest>

class TestQuitWhileDownloading : public QObject
{
    Q_OBJECT

private slots:
    void quitsWithDownloadsInFlightNeverCrash();
};

void TestQuitWhileDownloading::quitsWithDownloadsInFlightNeverCrash()
{
    QVERIFY(QFile::exists(qEnvironmentVariable("VELTRO_APP_BINARY")));
    StandInService service;
    QVERIFY(service.listen());
    StandInService::Reply halfway = StandInService::Reply::raw(QByteArray(256 * 1024, 'p'), 200, "image/jpeg");
    halfway.stallAfterBytes = 64 * 1024;
    service.setReply(QStringLiteral("/quit/halfway.jpg"), halfway);
    SilentServer silent;
    QVERIFY(silent.listen());
    // The proxy takes every name for 127.0.0.1, which Qt itself never sends
    // to a proxy: the proxied quits name the servers otherwise.
    TestProxy proxy;
    proxy.requirePassword(QStringLiteral("teacher"), QStringLiteral("chalk"));
    QVERIFY(proxy.listen());
    const QString proxyAddress = QStringLiteral("http://teacher:chalk@127.0.0.1:%1").arg(proxy.port());
    const auto named = [](const QString &address) {
        QUrl url(address);
        url.setHost(QStringLiteral("quit.school.test"));
        return url.toString();
    };

    ProgramQuits::Probe probe;
    probe.ciQuits = 6;
    probe.readyLine = QStringLiteral("quitdownloading: started");
    probe.environment = [&](int index) {
        // Spread over 10-400 ms: some quits find the transfers connecting,
        // others reading, writing or timing out.
        const int delayMs = 10 + (index * 97) % 391;
        const bool proxied = index % 2 == 0;
        const QString silentBase = proxied ? named(silent.baseUrl()) : silent.baseUrl();
        const QString stalling = service.baseUrl() + QStringLiteral("/quit/halfway.jpg");
        QStringList environment{QStringLiteral("QT_PLUGIN_PATH=") + qEnvironmentVariable("VELTRO_TEST_PLUGIN_PATH"),
                                QStringLiteral("QT_QPA_GENERIC_PLUGINS=veltroquitdownloading:%1 %2 %3")
                                    .arg(delayMs)
                                    .arg(QUrl(silentBase).authority(), proxied ? named(stalling) : stalling)};
        if (proxied)
            environment << QStringLiteral("http_proxy=") + proxyAddress << QStringLiteral("https_proxy=") + proxyAddress;
        return environment;
    };
    probe.check = [](const ProgramQuits::Run &run) {
        // The quit found them under way.
        if (!run.output.contains(QStringLiteral("downloads ended")))
            return QStringLiteral("no download was under way at the quit");
        QDirIterator parts(run.homePath, {QStringLiteral("*.part")}, QDir::Files, QDirIterator::Subdirectories);
        return parts.hasNext() ? QStringLiteral("left %1").arg(parts.next()) : QString();
    };
    const int quits = ProgramQuits::count(probe);
    const QString failure = ProgramQuits::run(probe, quits, service.baseUrl());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(!proxy.asked().isEmpty());
    qInfo("%d quits with downloads in flight, each a clean end; %d requests through the proxy: %s", quits,
          int(proxy.asked().size()), qPrintable(proxy.asked().mid(0, 6).join(QStringLiteral(", "))));
}

QTEST_MAIN(TestQuitWhileDownloading)
#include "tst_quitwhiledownloading.moc"
