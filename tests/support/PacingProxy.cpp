#include "PacingProxy.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>

#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

constexpr int kTickMs = 10;
// Small socket buffers on the proxy's side, so that the sender's bytes wait
// in the sender, not here.
constexpr int kSocketBufferBytes = 4096;

// Nothing waits from the sender, here or in the system.
bool isIdle(QTcpSocket *socket)
{
    int waiting = 0;
    return socket->bytesAvailable() == 0
           && (::ioctl(int(socket->socketDescriptor()), FIONREAD, &waiting) != 0 || waiting == 0);
}

} // namespace

struct PacingProxy::Link
{
    QTcpSocket *client = nullptr; // owned by the proxy's server (child)
    QTcpSocket *server = nullptr; // owned (child of the proxy)
    qint64 budget = 0;            // bytes the pace allows now
};

PacingProxy::PacingProxy(quint16 targetPort, qint64 bytesPerSecond, QObject *parent)
    : QObject(parent)
    , m_targetPort(targetPort)
    , m_bytesPerSecond(bytesPerSecond)
{
    connect(&m_server, &QTcpServer::newConnection, this, &PacingProxy::accept);
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &PacingProxy::pace);
    m_clock.start();
}

PacingProxy::~PacingProxy()
{
    qDeleteAll(m_links);
}

bool PacingProxy::listen()
{
    if (!m_server.listen(QHostAddress::LocalHost))
        return false;
    // Set on the listening socket, so that a connection starts with a small
    // window instead of one it can only shrink later.
    const int size = kSocketBufferBytes;
    ::setsockopt(int(m_server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    return true;
}

QString PacingProxy::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void PacingProxy::accept()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        auto *link = new Link;
        link->client = client;
        // What one tick may forward, no more.
        client->setReadBufferSize(std::max<qint64>(kSocketBufferBytes, m_bytesPerSecond * kTickMs / 1000 * 2));
        client->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kSocketBufferBytes);
        link->server = new QTcpSocket(this);
        link->server->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSocketBufferBytes);
        link->server->connectToHost(QHostAddress::LocalHost, m_targetPort);
        m_links.append(link);
        // The answers go back as they come.
        connect(link->server, &QTcpSocket::readyRead, this, [link] { link->client->write(link->server->readAll()); });
        connect(link->server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, link->server, &QTcpSocket::disconnectFromHost);
    }
    if (!m_tick.isActive()) {
        m_lastTickMs = m_clock.elapsed();
        m_tick.start();
    }
}

void PacingProxy::pace()
{
    const qint64 now = m_clock.elapsed();
    const qint64 allowance = (now - m_lastTickMs) * m_bytesPerSecond / 1000;
    m_lastTickMs = now;
    for (Link *link : qAsConst(m_links)) {
        if (link->server->state() != QAbstractSocket::ConnectedState)
            continue;
        // A real line keeps its pace whatever this side does: a pause of the
        // event loop (a busy machine) is made up for, up to a second's worth
        // (what one tick forwards stays within what the buffers hold); time
        // the line stood idle is not.
        link->budget = std::min(link->budget + allowance, m_bytesPerSecond + 1);
        if (isIdle(link->client))
            link->budget = std::min(link->budget, m_bytesPerSecond * kTickMs * 2 / 1000 + 1);
        qint64 take = std::min(link->budget, link->client->bytesAvailable());
        if (m_stallAfterBytes >= 0)
            take = std::min(take, std::max<qint64>(0, m_stallAfterBytes - m_forwarded));
        if (take <= 0)
            continue;
        const QByteArray bytes = link->client->read(take);
        link->budget -= bytes.size();
        m_forwarded += bytes.size();
        link->server->write(bytes);
    }
}
