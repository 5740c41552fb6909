#include "TlsFront.h"

#include "TlsTestServer.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// What a side may hold of the other's bytes before the other is read no
// further, and the most read at a time.
constexpr qint64 kFrontHeldBytes = 256 * 1024;
constexpr qint64 kFrontReadBytes = 64 * 1024;

// What a socket still has to send: TLS keeps what it has not encrypted
// apart from what it has.
qint64 unsent(QTcpSocket *socket)
{
    const auto *tls = qobject_cast<QSslSocket *>(socket);
    return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

// Hands the descriptors of accepted connections over, unread.
class FrontListener : public QTcpServer
{
public:
    std::function<void(qintptr)> accepted;

protected:
    void incomingConnection(qintptr descriptor) override { accepted(descriptor); }
};

} // namespace

// The front itself, on its thread from its first connection on.
class TlsFrontLine : public QObject
{
public:
    TlsFrontLine(quint16 targetPort, std::atomic<int> &connections, std::atomic<qint64> &toServer,
                 std::atomic<qint64> &toClients)
        : m_targetPort(targetPort)
        , m_connections(connections)
        , m_toServer(toServer)
        , m_toClients(toClients)
    {
    }

    ~TlsFrontLine() override
    {
        // Their ends tell no one as they go with it.
        for (QTcpSocket *socket : findChildren<QTcpSocket *>())
            socket->disconnect();
    }

    void setOpenDelay(int ms) { m_openDelayMs = ms; }

    bool listen(int ports, QList<quint16> *listening)
    {
        for (int i = 0; i < ports; ++i) {
            auto listener = std::make_unique<FrontListener>();
            listener->setParent(this);
            listener->setProxy(QNetworkProxy::NoProxy);
            listener->accepted = [this](qintptr descriptor) { accept(descriptor); };
            if (!listener->listen(QHostAddress::LocalHost))
                return false;
            listening->append(listener->serverPort());
            listener.release();
        }
        return true;
    }

private:
    void accept(qintptr descriptor)
    {
        ++m_connections;
        auto *client = new QSslSocket(this);
        if (!client->setSocketDescriptor(descriptor)) {
            delete client;
            return;
        }
        client->setReadBufferSize(kFrontReadBytes);
        client->setLocalCertificate(TlsTestServer::certificate());
        client->setPrivateKey(TlsTestServer::privateKey());
        connect(client, &QSslSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QSslSocket::encrypted, client, [this, client] { reachServer(client); });
        // What the client sent meanwhile waits in the system.
        QTimer::singleShot(m_openDelayMs, client, [client] { client->startServerEncryption(); });
    }

    void reachServer(QSslSocket *client)
    {
        auto *server = new QTcpSocket(client);
        server->setProxy(QNetworkProxy::NoProxy);
        server->setReadBufferSize(kFrontReadBytes);
        const auto pass = [this](QTcpSocket *from, QTcpSocket *to, std::atomic<qint64> &count) {
            if (to->state() != QAbstractSocket::ConnectedState)
                return;
            while (from->bytesAvailable() > 0 && unsent(to) < kFrontHeldBytes) {
                const QByteArray bytes = from->read(kFrontReadBytes);
                to->write(bytes);
                count += bytes.size();
            }
        };
        const auto toServer = [=] { pass(client, server, m_toServer); };
        const auto toClient = [=] { pass(server, client, m_toClients); };
        connect(server, &QTcpSocket::connected, client, toServer);
        connect(client, &QSslSocket::readyRead, server, toServer);
        connect(server, &QTcpSocket::bytesWritten, client, toServer);
        connect(server, &QTcpSocket::readyRead, client, toClient);
        connect(client, &QSslSocket::encryptedBytesWritten, server, toClient);
        // Either side's end ends the other, once what came before it has
        // gone on.
        connect(server, &QTcpSocket::disconnected, client, [=] {
            toClient();
            client->disconnectFromHost();
        });
        connect(client, &QSslSocket::disconnected, server, [server] { server->disconnectFromHost(); });
        server->connectToHost(QHostAddress::LocalHost, m_targetPort);
    }

    const quint16 m_targetPort;
    int m_openDelayMs = 0;
    std::atomic<int> &m_connections;
    std::atomic<qint64> &m_toServer;
    std::atomic<qint64> &m_toClients;
};

TlsFront::TlsFront(quint16 targetPort, QObject *parent)
    : QObject(parent)
    , m_line(new TlsFrontLine(targetPort, m_connections, m_toServer, m_toClients))
    , m_lineThread(m_line, QStringLiteral("tls front"))
{
}

TlsFront::~TlsFront() = default;

void TlsFront::setOpenDelay(int ms)
{
    m_line->setOpenDelay(ms);
}

bool TlsFront::listen(int ports)
{
    if (!m_line->listen(ports, &m_ports))
        return false;
    m_lineThread.start();
    return true;
}

quint16 TlsFront::port(int index) const
{
    return m_ports.value(index);
}

QString TlsFront::baseUrl(int index) const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(port(index));
}
