#pragma once

#include "ObjectThread.h"

#include <QObject>

#include <atomic>

class PacingLine;

// A slow uplink on 127.0.0.1: forwards every connection to a server on
// 127.0.0.1, the bytes towards it paced to a set rate (what reaches the
// server is what a slow line lets through), the answers at full speed.
// It reads no further ahead than its pace, so the sender's socket fills and
// the sender sees the line's speed. After stallAfterBytes towards the server
// it takes nothing more and leaves the connection open: a line that stopped.
// The line runs on a thread of its own, as a real one keeps its pace
// whatever the test's thread does meanwhile (waits that sleep between
// looks, a machine busy with others). Made, set and asked on one thread.
class PacingProxy : public QObject
{
    Q_OBJECT
public:
    explicit PacingProxy(quint16 targetPort, qint64 bytesPerSecond, QObject *parent = nullptr);
    ~PacingProxy() override;
    // Before listen().
    void setStallAfterBytes(qint64 bytes);
    // Before listen(): the first `count` connections each get a pace of their
    // own and stop after stallAfterBytes of their own (-1: never); the later
    // ones keep the proxy's. Senders to the same server over lines of their
    // own.
    void setFirstConnections(int count, qint64 bytesPerSecond, qint64 stallAfterBytes);
    void setFirstConnection(qint64 bytesPerSecond, qint64 stallAfterBytes)
    {
        setFirstConnections(1, bytesPerSecond, stallAfterBytes);
    }
    // Before listen(): the system's own socket buffers on the proxy's side,
    // as a server has, where a line that stopped holds megabytes of the
    // sender's in the system (by default small ones: they wait in the
    // sender).
    void setSystemBuffers();
    bool listen();
    QString baseUrl() const;
    // Bytes forwarded towards the server, all connections together.
    qint64 forwarded() const;
    // Connections taken so far.
    int connections() const;

private:
    std::atomic<qint64> m_stallAfterBytes{-1};
    std::atomic<qint64> m_forwarded{0};
    std::atomic<int> m_connections{0};
    PacingLine *m_line; // on its thread once listening
    ObjectThread m_lineThread; // after what the line refers to: it ends first
    quint16 m_port = 0;
};
