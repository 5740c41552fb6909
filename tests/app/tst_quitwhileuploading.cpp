// Quits the real program while two uploads to one https server take turns
// there: the veltroquituploading plugin loaded into it sends them to a server
// that completes connections and never answers them (TLS infinitely slow to
// set up), the second waiting for the first's connection or its turn's end,
// and closes the windows 0-15 ms (as the first's connection shows) or
// 900-1100 ms (as the turn's time would run out) after. Every quit ends normally,
// without a crash or a sanitizer's report, and no upload's connection
// reaches the server after the program has done what it does as the quit
// begins (the plugin's own connection, made then, is the last to come): no
// turn passes and no upload starts once the quit began, and those under way
// have ended.
#include "ProgramQuits.h"
#include "StandInService.h"

#include <QRegularExpression>
#include <QtTest>

#include <map>
#include <memory>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A server whose connections the system completes and queues and nobody
// takes or answers until the program has gone; then they are taken in the
// order they came, closed ones included.
class UntakenServer
{
public:
    UntakenServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (m_socket < 0 || ::fcntl(m_socket, F_SETFL, O_NONBLOCK) != 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
            || ::listen(m_socket, 64) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~UntakenServer()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    UntakenServer(const UntakenServer &) = delete;
    UntakenServer &operator=(const UntakenServer &) = delete;

    quint16 port() const { return m_port; }
    // The first byte each connection sent, in the order they came ('\0'
    // for one that sent nothing).
    QByteArray firstBytes()
    {
        QByteArray bytes;
        for (;;) {
            const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (connection < 0)
                return bytes;
            char first = '\0';
            if (::recv(connection, &first, 1, 0) != 1)
                first = '\0';
            bytes += first;
            ::close(connection);
        }
    }

private:
    int m_socket = -1;
    quint16 m_port = 0;
};

} // namespace

class TestQuitWhileUploading : public QObject
{
    Q_OBJECT

private slots:
    void noUploadStartsOnceTheQuitBegan();
};

void TestQuitWhileUploading::noUploadStartsOnceTheQuitBegan()
{
    QVERIFY(QFile::exists(qEnvironmentVariable("VELTRO_APP_BINARY")));
    StandInService service;
    QVERIFY(service.listen());
    // A server of its own for each quit: what reached it is that quit's.
    std::map<int, std::unique_ptr<UntakenServer>> servers;
    std::map<int, int> reachedBefore; // quits by the uploads' connections that reached the server
    ProgramQuits::Probe probe;
    probe.ciQuits = 8;
    probe.readyLine = QStringLiteral("quituploading: started");
    probe.environment = [&](int index) {
        auto &server = servers[index];
        server = std::make_unique<UntakenServer>();
        const int delayMs = index % 4 != 0 ? (index * 5) % 16 : 900 + (index * 37) % 201;
        return QStringList{QStringLiteral("QT_PLUGIN_PATH=") + qEnvironmentVariable("VELTRO_TEST_PLUGIN_PATH"),
                           QStringLiteral("QT_QPA_GENERIC_PLUGINS=veltroquituploading:%1 https://127.0.0.1:%2")
                               .arg(delayMs)
                               .arg(server->port())};
    };
    probe.check = [&](const ProgramQuits::Run &run) {
        const QByteArray first = servers.at(run.index)->firstBytes();
        const int marked = first.indexOf('M');
        if (marked < 0)
            return QStringLiteral("the quit's mark never reached the server");
        ++reachedBefore[marked];
        return marked == first.size() - 1
                   ? QString()
                   : QStringLiteral("%1 connections reached the server after the quit began").arg(first.size() - 1 - marked);
    };
    const int quits = ProgramQuits::count(probe);
    const QString failure = ProgramQuits::run(probe, quits, service.baseUrl());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QString spread;
    for (const auto &entry : reachedBefore)
        spread += QStringLiteral(" %1 with %2 before").arg(entry.second).arg(entry.first);
    qInfo("%d quits with uploads taking turns, each a clean end, no upload's connection reaching the server after "
          "it began:%s",
          quits, qPrintable(spread));
}

QTEST_MAIN(TestQuitWhileUploading)
#include "tst_quitwhileuploading.moc"
