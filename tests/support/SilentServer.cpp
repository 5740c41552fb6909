/*
 * Accepts connections, notes their request lines and sends no reply. Each new socket enters m_open
 * and leaves it on its disconnected signal, while m_most keeps the highest count reached.
 */
#include "SilentServer.h"

#include <QHostAddress>
#include <QTcpSocket>

SilentServer::SilentServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &SilentServer::accept);
}

bool SilentServer::listen()
{
    // No port is given, so the system picks a free one; baseUrl is meaningful only after this
    // succeeds.
    return m_server.listen(QHostAddress::LocalHost);
}

QString SilentServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void SilentServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Connections the client has closed meanwhile, whose end the event
        // loop has not yet seen, are not counted as open.
        const QList<QTcpSocket *> open = m_open;
        // The loop runs over a copy because the wait can emit disconnected, whose handler removes
        // the socket from m_open.
        for (QTcpSocket *other : open)
            if (other->state() == QAbstractSocket::ConnectedState)
                other->waitForReadyRead(0);
        socket->setParent(this);
        m_open.append(socket);
        ++m_seen;
        m_most = qMax(m_most, m_open.size());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // A line that has arrived only in part stays buffered until the rest comes.
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine().trimmed();
                if (line.startsWith("GET ") || line.startsWith("HEAD "))
                    m_lines.append(QString::fromLatin1(line));
            }
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_open.removeAll(socket);
            socket->deleteLater();
        });
    }
}
