#include "PacingProxy.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <atomic>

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

// The line itself, on the proxy's thread from its first connection on.
class PacingLine : public QObject
{
public:
    PacingLine(quint16 targetPort, qint64 bytesPerSecond, const std::atomic<qint64> &stallAfterBytes,
               std::atomic<qint64> &forwarded, std::atomic<int> &connections)
        : m_targetPort(targetPort)
        , m_bytesPerSecond(bytesPerSecond)
        , m_stallAfterBytes(stallAfterBytes)
        , m_forwarded(forwarded)
        , m_connections(connections)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &PacingLine::accept);
        m_tick.setInterval(kTickMs);
        connect(&m_tick, &QTimer::timeout, this, &PacingLine::pace);
        m_clock.start();
    }

    ~PacingLine() override { qDeleteAll(m_links); }

    bool listen()
    {
        if (!m_server.listen(QHostAddress::LocalHost))
            return false;
        // Set on the listening socket, so that a connection starts with a
        // small window instead of one it can only shrink later.
        const int size = kSocketBufferBytes;
        if (!m_systemBuffers)
            ::setsockopt(int(m_server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
        return true;
    }

    // Before the line moves to its thread.
    void setSystemBuffers() { m_systemBuffers = true; }

    quint16 port() const { return m_server.serverPort(); }

    // Before the line moves to its thread.
    void setFirstConnections(int count, qint64 bytesPerSecond, qint64 stallAfterBytes)
    {
        m_firstCount = count;
        m_firstBytesPerSecond = bytesPerSecond;
        m_firstStallAfterBytes = stallAfterBytes;
    }

private:
    struct Link
    {
        QTcpSocket *client = nullptr; // owned by the line's server (child)
        QTcpSocket *server = nullptr; // owned (child of the line)
        qint64 budget = 0;            // bytes the pace allows now
        qint64 bytesPerSecond = 0;
        // Where the link stops by its own count; -1: by the proxy's.
        qint64 stallAfterBytes = -1;
        qint64 forwarded = 0;
    };

    void accept()
    {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            auto *link = new Link;
            link->client = client;
            link->bytesPerSecond = m_bytesPerSecond;
            if (m_links.size() < m_firstCount && m_firstBytesPerSecond > 0) {
                link->bytesPerSecond = m_firstBytesPerSecond;
                link->stallAfterBytes = m_firstStallAfterBytes;
            }
            ++m_connections;
            // What one tick may forward, no more.
            client->setReadBufferSize(std::max<qint64>(kSocketBufferBytes, link->bytesPerSecond * kTickMs / 1000 * 2));
            link->server = new QTcpSocket(this);
            if (!m_systemBuffers) {
                client->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kSocketBufferBytes);
                link->server->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSocketBufferBytes);
            }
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

    void pace()
    {
        const qint64 now = m_clock.elapsed();
        const qint64 elapsedMs = now - m_lastTickMs;
        m_lastTickMs = now;
        const qint64 stallAfter = m_stallAfterBytes;
        for (Link *link : qAsConst(m_links)) {
            if (link->server->state() != QAbstractSocket::ConnectedState)
                continue;
            // A real line keeps its pace whatever this side does: a pause of
            // this thread (a busy machine) is made up for, up to a second's
            // worth (what one tick forwards stays within what the buffers
            // hold); time the line stood idle is not.
            const qint64 rate = link->bytesPerSecond;
            link->budget = std::min(link->budget + elapsedMs * rate / 1000, rate + 1);
            if (isIdle(link->client))
                link->budget = std::min(link->budget, rate * kTickMs * 2 / 1000 + 1);
            qint64 take = std::min(link->budget, link->client->bytesAvailable());
            if (link->stallAfterBytes >= 0)
                take = std::min(take, std::max<qint64>(0, link->stallAfterBytes - link->forwarded));
            else if (stallAfter >= 0)
                take = std::min(take, std::max<qint64>(0, stallAfter - m_forwarded));
            if (take <= 0)
                continue;
            const QByteArray bytes = link->client->read(take);
            link->budget -= bytes.size();
            link->forwarded += bytes.size();
            m_forwarded += bytes.size();
            link->server->write(bytes);
        }
    }

    // Children, so that they move to the line's thread with it.
    QTcpServer m_server{this};
    QTimer m_tick{this};
    QElapsedTimer m_clock;
    QList<Link *> m_links;
    quint16 m_targetPort;
    qint64 m_bytesPerSecond;
    qint64 m_lastTickMs = 0;
    int m_firstCount = 0;
    bool m_systemBuffers = false;
    qint64 m_firstBytesPerSecond = -1;
    qint64 m_firstStallAfterBytes = -1;
    const std::atomic<qint64> &m_stallAfterBytes; // the proxy's
    std::atomic<qint64> &m_forwarded;             // the proxy's
    std::atomic<int> &m_connections;              // the proxy's
};

PacingProxy::PacingProxy(quint16 targetPort, qint64 bytesPerSecond, QObject *parent)
    : QObject(parent)
    , m_line(new PacingLine(targetPort, bytesPerSecond, m_stallAfterBytes, m_forwarded, m_connections))
    , m_lineThread(m_line, QStringLiteral("PacingProxy"))
{
}

PacingProxy::~PacingProxy() = default;

void PacingProxy::setStallAfterBytes(qint64 bytes)
{
    m_stallAfterBytes = bytes;
}

void PacingProxy::setFirstConnections(int count, qint64 bytesPerSecond, qint64 stallAfterBytes)
{
    if (!m_lineThread.isRunning())
        m_line->setFirstConnections(count, bytesPerSecond, stallAfterBytes);
}

void PacingProxy::setSystemBuffers()
{
    if (!m_lineThread.isRunning())
        m_line->setSystemBuffers();
}

bool PacingProxy::listen()
{
    // Here, before the thread starts: nothing crosses to it but through its
    // start.
    if (m_lineThread.isRunning() || !m_line->listen())
        return false;
    m_port = m_line->port();
    m_lineThread.start();
    return true;
}

QString PacingProxy::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

qint64 PacingProxy::forwarded() const
{
    return m_forwarded;
}

int PacingProxy::connections() const
{
    return m_connections;
}
