#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>

#include <unordered_set>

// What the system says of this process's TCP connections to one server:
// the bytes the server has acknowledged, and those the system still holds
// for it (unsent or unacknowledged). Qt's count of an upload moves only as
// the system takes bytes in, in steps of a third of a send buffer that grows
// to megabytes; the server's acknowledgements move with the line itself.
// Asked of the system over a socket diagnostics query of its own, for the
// sockets the process holds: no other thread's descriptor is touched. Used on
// one thread at a time.
class CTcpSendProgress
{
public:
    struct Sample
    {
        int connections = 0;        // none: the system says nothing of the server
        qint64 acknowledged = 0;    // since the first sample, all connections together
        qint64 held = 0;            // unsent or unacknowledged now, summed
        qint64 sendBufferBytes = 0; // the largest of them
    };

    CTcpSendProgress(const QList<QHostAddress> &addresses, quint16 port);

    // A connection that ends takes its count with it: what it was
    // acknowledged stays counted. One first seen after the first sample
    // counts from its start.
    Sample sample();

private:
    // The inodes of the sockets the process holds, as its descriptors name them.
    static std::unordered_set<quint64> ownSocketInodes();
    // Adds the connections of one address family to the server to `sample`.
    void addConnections(int diag, int family, const std::unordered_set<quint64> &own, bool first, Sample *sample);

    QList<QHostAddress> m_addresses;
    quint16 m_port;
    QHash<quint64, qint64> m_acknowledgedBy; // by the socket's inode, as last seen
    qint64 m_acknowledged = 0;
    bool m_sampled = false;
};
