#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// An HTTP server on 127.0.0.1 that takes connections and requests and never
// answers: what a client opens against it stays open until the client gives
// up. Counts the connections open at once. GUI thread.
class SilentServer : public QObject
{
    Q_OBJECT
public:
    explicit SilentServer(QObject *parent = nullptr);
    bool listen();
    QString baseUrl() const;

    int openConnections() const { return m_open.size(); }
    int mostOpenAtOnce() const { return m_most; }
    int connectionsSeen() const { return m_seen; }
    // The request lines ("GET /path HTTP/1.1") read so far.
    QStringList requestLines() const { return m_lines; }

private:
    void accept();

    QTcpServer m_server;
    QList<QTcpSocket *> m_open;
    QStringList m_lines;
    int m_most = 0;
    int m_seen = 0;
};
