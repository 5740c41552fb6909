/*
 * Plays an HTTP or SOCKS5 proxy on the local machine. Each client's bytes gather on its socket
 * until the parser for the proxy's kind has a whole request; the parser then stops listening and
 * either answers with a refusal or hands the socket to relay. From there bytes pass both ways
 * unread until one side ends. Whatever host is asked for, the connection goes to the local machine
 * at the requested port, and m_asked records the host that was named.
 */
#include "TestProxy.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QtEndian>
#include <QUrl>

namespace {

// What a client sent that is not yet answered, kept on its socket.
const char *const kPending = "testProxyPending";
// What a relayed side may hold of the other's bytes before the other is read
// no further, and the most read at a time.
constexpr qint64 kRelayHeldBytes = 256 * 1024;
constexpr qint64 kRelayReadBytes = 64 * 1024;

QByteArray pendingOf(QTcpSocket *client)
{
    // Nothing is taken out of the gathered bytes, so a parser sees them from the start on each
    // call and can simply return when they are too few.
    QByteArray bytes = client->property(kPending).toByteArray() + client->readAll();
    client->setProperty(kPending, bytes);
    return bytes;
}

void answerAndClose(QTcpSocket *client, const QByteArray &answer)
{
    client->write(answer);
    client->disconnectFromHost();
}

} // namespace

TestProxy::TestProxy(Kind kind, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
{
    // Keeps a proxy set for the whole application from being applied to this server.
    m_server.setProxy(QNetworkProxy::NoProxy);
    connect(&m_server, &QTcpServer::newConnection, this, &TestProxy::accept);
}

void TestProxy::requirePassword(const QString &user, const QString &password)
{
    // The complete header value a client must send, compared as it stands by passwordGiven. Only
    // the HTTP side asks for it.
    m_basic = "Basic " + (user.toUtf8() + ':' + password.toUtf8()).toBase64();
}

bool TestProxy::listen()
{
    // No port is given, so the system picks a free one.
    return m_server.listen(QHostAddress::LocalHost);
}

void TestProxy::accept()
{
    // One signal may stand for several waiting connections, so all are taken.
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        client->setParent(this);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        // The receiver here is the proxy, so a later client->disconnect(this) removes just this
        // connection. The one that deletes the socket has the client as receiver and stays.
        connect(client, &QTcpSocket::readyRead, this, [this, client] {
            if (m_kind == Kind::Http)
                readHttp(client);
            else
                readSocks(client);
        });
    }
}

bool TestProxy::passwordGiven(const QByteArray &head) const
{
    if (m_basic.isEmpty())
        return true;
    for (const QByteArray &line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("Proxy-Authorization", Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed() == m_basic;
    }
    return false;
}

void TestProxy::readHttp(QTcpSocket *client)
{
    const QByteArray pending = pendingOf(client);
    const int headEnd = pending.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    // From here the bytes belong to relay or are ignored; a second request on this connection is
    // not parsed.
    client->disconnect(this);
    const QByteArray head = pending.left(headEnd);
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray method = requestLine.value(0);
    if (method == "CONNECT") {
        const QByteArray authority = requestLine.value(1);
        // Searches from the end because an IPv6 address has colons of its own: [::1]:443 gives
        // 443.
        const quint16 port = quint16(authority.mid(authority.lastIndexOf(':') + 1).toUInt());
        const QString line = QStringLiteral("CONNECT %1").arg(QString::fromLatin1(authority));
        if (!passwordGiven(head)) {
            m_asked << line + QStringLiteral(" 407");
            answerAndClose(client, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"school\"\r\n"
                                   "Content-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        // An empty list of ports allows every port.
        if (!m_tunnelPorts.isEmpty() && !m_tunnelPorts.contains(port)) {
            m_asked << line + QStringLiteral(" 403");
            answerAndClose(client, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        m_asked << line + QStringLiteral(" tunnelled");
        relay(client, port, pending.mid(headEnd + 4), "HTTP/1.1 200 Connection established\r\n\r\n");
        return;
    }
    // A request for a server: the whole address in its line.
    const QUrl address(QString::fromLatin1(requestLine.value(1)));
    const QString line = QStringLiteral("%1 %2://%3").arg(QString::fromLatin1(method), address.scheme(), address.authority());
    if (address.scheme() != QLatin1String("http") || address.host().isEmpty()) {
        m_asked << line + QStringLiteral(" 400");
        answerAndClose(client, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    if (!passwordGiven(head)) {
        m_asked << line + QStringLiteral(" 407");
        answerAndClose(client, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"school\"\r\n"
                               "Content-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    m_asked << line + QStringLiteral(" forwarded");
    QByteArray forwarded = method + ' ' + address.path(QUrl::FullyEncoded).toLatin1();
    if (address.hasQuery())
        forwarded += '?' + address.query(QUrl::FullyEncoded).toLatin1();
    forwarded += ' ' + requestLine.value(2) + "\r\n";
    const QList<QByteArray> lines = head.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray name = lines.at(i).left(lines.at(i).indexOf(':')).trimmed().toLower();
        // These headers concern only the client's link to the proxy. The server is told to close
        // instead, and its closing is what ends the client's connection in relay.
        if (name.startsWith("proxy-") || name == "connection")
            continue;
        forwarded += lines.at(i).trimmed() + "\r\n";
    }
    forwarded += "Connection: close\r\n\r\n";
    relay(client, quint16(address.port(80)), forwarded + pending.mid(headEnd + 4), QByteArray());
}

void TestProxy::readSocks(QTcpSocket *client)
{
    const QByteArray pending = pendingOf(client);
    // The greeting: version, count of methods, the methods.
    if (pending.size() < 2 || pending.size() < 2 + quint8(pending.at(1)))
        return;
    const int greeting = 2 + quint8(pending.at(1));
    // The greeting stays in the gathered bytes and is met again on each read, so this mark keeps
    // the answer from being sent twice.
    if (!client->property("testProxyGreeted").toBool()) {
        client->setProperty("testProxyGreeted", true);
        client->write(QByteArray("\x05\x00", 2)); // no password
    }
    // The request: version, CONNECT, 0, the address's kind, the address, the port.
    const QByteArray request = pending.mid(greeting);
    // Five bytes reach the kind of address at 3 and, for a name, its length at 4.
    if (request.size() < 5)
        return;
    QString host;
    int addressEnd = 0;
    switch (request.at(3)) {
    case 1:
        addressEnd = 8;
        if (request.size() >= addressEnd)
            host = QHostAddress(qFromBigEndian<quint32>(request.constData() + 4)).toString();
        break;
    case 3:
        // The name localhost has 9 letters, so its address ends at 14 and the request at 16 with
        // the port. The name may still be incomplete here; the size check after the switch comes
        // before its use.
        addressEnd = 5 + quint8(request.at(4));
        host = QString::fromLatin1(request.mid(5, quint8(request.at(4))));
        break;
    default:
        client->disconnect(this);
        answerAndClose(client, QByteArray("\x05\x08\x00\x01\x00\x00\x00\x00\x00\x00", 10));
        return;
    }
    if (request.size() < addressEnd + 2)
        return;
    client->disconnect(this);
    const quint16 port = qFromBigEndian<quint16>(request.constData() + addressEnd);
    m_asked << QStringLiteral("SOCKS %1:%2 tunnelled").arg(host).arg(port);
    relay(client, port, request.mid(addressEnd + 2), QByteArray("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10));
}

void TestProxy::relay(QTcpSocket *client, quint16 port, const QByteArray &first, const QByteArray &ready)
{
    // A child of the client's socket, so it is deleted along with it.
    auto *server = new QTcpSocket(client);
    server->setProxy(QNetworkProxy::NoProxy);
    // What one side sends goes to the other while it is there to take it,
    // and no further ahead of it than a proxy's buffers: a side that stops
    // reading holds the other back.
    client->setReadBufferSize(kRelayReadBytes);
    server->setReadBufferSize(kRelayReadBytes);
    const auto pass = [](QTcpSocket *from, QTcpSocket *to) {
        // Before the server is connected the client's bytes wait in its buffer; the connected
        // handler passes them on after the request's first bytes.
        if (to->state() != QAbstractSocket::ConnectedState)
            return;
        // The limit is checked before each read, so this loop can pass it by less than one read of
        // 64 KB.
        while (from->bytesAvailable() > 0 && to->bytesToWrite() < kRelayHeldBytes)
            to->write(from->read(kRelayReadBytes));
    };
    connect(server, &QTcpSocket::connected, client, [=] {
        if (!ready.isEmpty() && client->state() == QAbstractSocket::ConnectedState)
            client->write(ready);
        server->write(first);
        pass(client, server);
    });
    connect(server, &QTcpSocket::readyRead, client, [=] { pass(server, client); });
    // Resumes a direction that was held back. A source with a full buffer gives no new readyRead,
    // so without this the transfer would stall.
    connect(client, &QTcpSocket::bytesWritten, server, [=] { pass(server, client); });
    connect(client, &QTcpSocket::readyRead, server, [=] { pass(client, server); });
    connect(server, &QTcpSocket::bytesWritten, client, [=] { pass(client, server); });
    // Either side's end ends the other, once what came before it is passed on.
    connect(server, &QTcpSocket::disconnected, client, [=] {
        client->write(server->readAll());
        client->disconnectFromHost();
    });
    // A failed connection attempt never gives a disconnected signal, so the client is let go here.
    // While still connected, the handler above does it after passing on the remaining bytes.
    connect(server, &QTcpSocket::errorOccurred, client, [client, server] {
        if (server->state() != QAbstractSocket::ConnectedState)
            client->disconnectFromHost();
    });
    connect(client, &QTcpSocket::disconnected, server, [server] { server->disconnectFromHost(); });
    server->connectToHost(QHostAddress::LocalHost, port);
}
