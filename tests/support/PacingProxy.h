#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

// A slow uplink on 127.0.0.1: forwards every connection to a server on
// 127.0.0.1, the bytes towards it paced to a set rate (what reaches the
// server is what a slow line lets through), the answers at full speed.
// It reads no further ahead than its pace, so the sender's socket fills and
// the sender sees the line's speed. After stallAfterBytes towards the server
// it takes nothing more and leaves the connection open: a line that stopped.
// GUI thread.
class PacingProxy : public QObject
{
    Q_OBJECT
public:
    explicit PacingProxy(quint16 targetPort, qint64 bytesPerSecond, QObject *parent = nullptr);
    ~PacingProxy() override;
    bool listen();
    QString baseUrl() const;
    void setStallAfterBytes(qint64 bytes) { m_stallAfterBytes = bytes; }
    // Bytes forwarded towards the server, all connections together.
    qint64 forwarded() const { return m_forwarded; }

private:
    struct Link;
    void accept();
    void pace();

    QTcpServer m_server;
    QTimer m_tick;
    QElapsedTimer m_clock;
    QList<Link *> m_links;
    quint16 m_targetPort;
    qint64 m_bytesPerSecond;
    qint64 m_stallAfterBytes = -1;
    qint64 m_forwarded = 0;
    qint64 m_lastTickMs = 0;
};
