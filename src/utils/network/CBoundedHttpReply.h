#pragma once

#include <QByteArray>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

class QTcpSocket;
class QTimer;

// A GET over HTTP/1.1 (plain or TLS) whose reply's header block is read
// within bounds before anything of it is parsed: at most kMaxHeaderLines
// lines and kMaxHeaderBytes bytes, counted as they arrive (interim replies
// and a chunked body's trailer included), and a chunk's size line at most
// kMaxChunkLineBytes. Qt's network manager offers no such bound: it reads
// the whole block, however long, and parses each Set-Cookie line again for
// every one. A reply over a bound fails at once (ProtocolFailure), its
// connection closed. Set-Cookie lines are counted and dropped unread: a
// file's server keeps no cookies here. A chunked body whose chunks average
// under kMinChunkAverageBytes once kChunksBeforeJudging have come fails the
// same way: no server frames a file so, and every chunk costs its framing.
//
// The proxy is the one Qt's manager would take for the address
// (QNetworkProxyFactory::proxyForQuery: the application's, else the
// environment's http_proxy / https_proxy / no_proxy): an http address goes
// to an HTTP proxy as an absolute-form request, answered within the same
// bounds (proxies commonly tunnel to port 443 only); https and any SOCKS
// proxy go through the socket's tunnel. A proxy that asks for a password
// fails the reply with ProxyAuthenticationRequiredError, after trying the
// one set for it (Basic) if any.
//
// It is a QNetworkReply, to be read as the manager's are (headers and the
// status attribute on metaDataChanged, the body on readyRead, then
// finished): one request on a connection of its own ("Connection: close"),
// its raw headers sent as given, redirections not followed, the request's
// transfer time-out restarted by every byte that arrives, the body kept to
// readBufferSize() ahead of the reader. Only http and https; any other
// scheme fails (ProtocolUnknownError). Lives on the thread that made it.
class CBoundedHttpReply : public QNetworkReply
{
    Q_OBJECT

public:
    static constexpr int kMaxHeaderLines = 100;
    static constexpr int kMaxHeaderBytes = 64 * 1024;
    static constexpr int kMaxChunkLineBytes = 1024;
    static constexpr int kMinChunkAverageBytes = 16;
    static constexpr int kChunksBeforeJudging = 1024;

    // Sends the request (once the event loop runs).
    explicit CBoundedHttpReply(const QNetworkRequest &request, QObject *parent = nullptr);
    ~CBoundedHttpReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    enum class Stage { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Done };

    void start();
    // Opens the connection (again, after a proxy's request for a password).
    void connectSocket();
    void sendRequest();
    // Reads what the socket holds, as far as the reader's buffer allows.
    void pump();
    // Takes what the read-ahead holds, stage by stage, as far as it goes.
    void take();
    // Takes chunks, their framing in place; returns when it needs more.
    void takeChunks();
    // Compacts the read-ahead and adds what the socket holds; false when
    // nothing came (or the reader's buffer is full).
    bool readMore();
    // The next whole line of a header block from the read-ahead, without
    // its line end; false when it has not all come yet, or failed over the
    // bound.
    bool nextHeaderLine(QByteArray *line);
    // Takes lines of a header block; false when it needs more.
    bool takeHead();
    bool takeTrailer();
    // One line of a header block (without its line end), within the bounds;
    // false when over them (failed).
    bool countLine(const QByteArray &line);
    // The status and headers are read: sets them and says so.
    void headerDone();
    // The proxy answered 407: asks again with its password, once, or fails.
    void proxyAsksForPassword(const QList<QByteArray> &challenges);
    // How much more of the body may wait for the reader now.
    qint64 bodyRoom() const;
    void takeBodyBytes(qint64 size);
    void socketClosed();
    void socketError();
    // Ends the reply; `error` NoError when it is whole.
    void end(NetworkError error, const QString &text);

    QTcpSocket *m_socket = nullptr; // owned (child)
    QTimer *m_idle = nullptr;       // owned (child): the transfer time-out
    // The HTTP proxy an http request is sent to in absolute form; NoProxy
    // when the socket reaches the host, directly or through its tunnel
    // (m_tunnelProxy, NoProxy when direct).
    QNetworkProxy m_forwardProxy;
    QNetworkProxy m_tunnelProxy;
    bool m_proxyPasswordSent = false;
    Stage m_stage = Stage::Head;
    QByteArray m_in;        // read from the socket; taken up to m_inAt
    int m_inAt = 0;
    QByteArray m_body;      // the body for the reader
    QByteArray m_statusLine;
    QList<QPair<QByteArray, QByteArray>> m_fields; // the block's lines but Set-Cookie
    int m_headerLines = 0;  // every header block and trailer, counted together
    qint64 m_headerBytes = 0;
    qint64 m_length = -1;   // the body's length; -1: until the connection ends or chunked
    bool m_chunked = false;
    qint64 m_chunkLeft = 0;
    qint64 m_chunks = 0;
    qint64 m_received = 0;  // body bytes
    int m_status = 0;
    bool m_ended = false;
};
