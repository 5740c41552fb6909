#pragma once

#include "ObjectThread.h"

#include <QObject>
#include <QString>

#include <atomic>

class TlsFrontLine;

// HTTPS in front of a test's plain HTTP server on 127.0.0.1 (the stand-in
// service): takes TLS with TlsTestServer's certificate, for its name and
// for 127.0.0.1 (trust() it first), and passes each connection's bytes on
// to the server and back, as a load balancer that ends TLS does. It reads
// no further ahead of either side than a few hundred kilobytes, so a client
// that stops reading holds the server back. A far or busy server's
// connections take a while to open: setOpenDelay sets up each one's TLS
// that long after it was accepted (the client's TCP connection is there at
// once, its TLS waits). It may listen on several ports, each a server of
// its own to a client. Runs on a thread of its own; made, set and asked on
// one thread.
class TlsFront : public QObject
{
    Q_OBJECT
public:
    explicit TlsFront(quint16 targetPort, QObject *parent = nullptr);
    ~TlsFront() override;
    TlsFront(const TlsFront &) = delete;
    TlsFront &operator=(const TlsFront &) = delete;

    // Before listen().
    void setOpenDelay(int ms);
    bool listen(int ports = 1);
    // "https://127.0.0.1:<port>" of port `index`.
    QString baseUrl(int index = 0) const;
    quint16 port(int index = 0) const;

    // Connections accepted so far, all ports together.
    int connections() const { return m_connections; }
    // Bytes passed on to the server, and back to the clients.
    qint64 toServer() const { return m_toServer; }
    qint64 toClients() const { return m_toClients; }

private:
    std::atomic<int> m_connections{0};
    std::atomic<qint64> m_toServer{0};
    std::atomic<qint64> m_toClients{0};
    TlsFrontLine *m_line; // on its thread once listening
    ObjectThread m_lineThread; // after what the line refers to: it ends first
    QList<quint16> m_ports;
};
