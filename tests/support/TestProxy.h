#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// A proxy on 127.0.0.1 of the kinds schools and offices run, in front of
// the tests' own servers. Every host name it is asked for leads to
// 127.0.0.1, so that a test can name a host that the client does not take
// for its own machine. As an HTTP proxy it forwards requests in absolute
// form ("GET http://host:port/path") and tunnels CONNECT, to any port or
// only to those it is told (as proxies commonly allow 443 alone); it may ask
// for a password (Basic). As a SOCKS5 proxy it connects without one. One
// request per connection: what it forwards asks the server to close.
//
// It keeps a line for each request, without the path: "GET http://host:port
// forwarded", "GET http://host:port 407", "CONNECT host:port tunnelled",
// "CONNECT host:port 403", "SOCKS host:port tunnelled". Lives on the thread
// that made it.
class TestProxy : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Http, Socks5 };

    explicit TestProxy(Kind kind = Kind::Http, QObject *parent = nullptr);
    // CONNECT only to these ports; none named: to any.
    void setTunnelPorts(const QList<quint16> &ports) { m_tunnelPorts = ports; }
    // Forwards and tunnels only for this user and password.
    void requirePassword(const QString &user, const QString &password);
    bool listen();
    quint16 port() const { return m_server.serverPort(); }

    QStringList asked() const { return m_asked; }
    void clearAsked() { m_asked.clear(); }

private:
    void accept();
    // Reads what a client asks; once the whole of it is there, answers it.
    void readHttp(QTcpSocket *client);
    void readSocks(QTcpSocket *client);
    // Connects to 127.0.0.1:port, sends `first` there and then carries
    // bytes both ways until either side ends; `ready` goes to the client
    // once the server is reached.
    void relay(QTcpSocket *client, quint16 port, const QByteArray &first, const QByteArray &ready);
    bool passwordGiven(const QByteArray &head) const;

    Kind m_kind;
    QTcpServer m_server;
    QList<quint16> m_tunnelPorts;
    QByteArray m_basic; // "Basic <credentials>" when one is asked for
    QStringList m_asked;
};
