#pragma once

#include <QHostAddress>
#include <QList>

#include <unordered_set>
#include <vector>

// What the system says of the one TCP connection that carries an upload: the
// bytes the server has acknowledged on it, and those the system still holds
// for it (unsent or unacknowledged). Qt's count of an upload moves only as
// the system takes bytes in, in steps of a third of a send buffer that grows
// to megabytes; the server's acknowledgements move with the line itself.
//
// Qt names no reply's socket, so the connection is found by what the system
// says of the process's connections to the server: the upload goes on a
// connection of its own, opened after it was sent (a manager of its own),
// so it is one that was not there before, that no other upload of the
// process follows, and that has taken in about what Qt says it handed over.
// Until one connection alone fits, none is followed: another upload's or
// call's progress is never counted as this one's.
//
// Asked of the system over a socket diagnostics query of its own, for the
// sockets the process holds: no other thread's descriptor is touched. Used on
// one thread at a time; the connections followed are shared by all uploads
// under a lock.
class CTcpSendProgress
{
public:
    struct Sample
    {
        bool found = false;         // false: no connection is known as the upload's
        qint64 acknowledged = 0;    // since it was sent, the connections it went on together
        qint64 held = 0;            // unsent or unacknowledged now
        qint64 sendBufferBytes = 0; // the connection's send buffer
    };

    // The process's sockets now (their inodes): taken just before the
    // upload is sent, they are the connections that are not its own.
    static std::unordered_set<quint64> socketsNow();

    CTcpSendProgress(const QList<QHostAddress> &addresses, quint16 port, std::unordered_set<quint64> before);
    ~CTcpSendProgress();
    CTcpSendProgress(const CTcpSendProgress &) = delete;
    CTcpSendProgress &operator=(const CTcpSendProgress &) = delete;

    // `handed`: what Qt says it handed over of the upload's body. A
    // connection that ends takes its count with it (what it was acknowledged
    // stays counted); Qt may send the upload again on another one, which is
    // then found as the first was.
    Sample sample(qint64 handed);

private:
    struct Connection
    {
        quint64 inode = 0;
        qint64 acknowledged = 0; // over the connection's life
        qint64 held = 0;
        qint64 sendBufferBytes = 0;
    };
    // The process's connections to the server, of one address family.
    void addConnections(int diag, int family, const std::unordered_set<quint64> &own, std::vector<Connection> *found) const;
    // The connection that is the upload's, once one alone fits.
    const Connection *claim(const std::vector<Connection> &connections, qint64 handed);
    void release();

    QList<QHostAddress> m_addresses;
    quint16 m_port;
    std::unordered_set<quint64> m_before;
    quint64 m_followed = 0;             // the inode of the connection followed; 0: none
    qint64 m_followedAcknowledged = 0;  // its count when last seen
    qint64 m_acknowledged = 0;
};
