#pragma once

#include "ObjectThread.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <mutex>

class PacedFileLine;

// A file server on 127.0.0.1 that sends each connection's answer at a set
// pace, as a static file server with a rate limit per connection does
// (nginx's limit_rate): every file with a strong ETag, a Last-Modified date
// and "Accept-Ranges: bytes"; a request's single "Range: bytes=N-" or
// "bytes=N-M" answered 206 with its Content-Range, or 416 past the end, and
// with "If-Range" only while the validator named is the file's (else the
// whole file, 200). Without ranges (setRanges(false)) it answers every
// request with the whole file and names no ranges, as many servers do. A
// busy server: setFirstByteDelay; a trickling one: a low pace; a lossy or
// busy line: setPauses; a line that fails mid-body: setCutAfter. Servers
// that answer ranges unsoundly: a file named by its Last-Modified date alone
// that grows behind it (setLastModifiedOnly), and a 206 sent chunked that
// ends short of its Content-Range (setChunkedRanges). Each answer closes its
// connection.
// The server runs on a thread of its own, so its pace holds whatever the
// test's thread does. Made, set and asked on one thread.
class PacedFileServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QString path;
        QByteArray range;   // the Range header; "" without
        QByteArray ifRange; // the If-Range header; "" without
        int status = 0;     // what it was answered
    };

    explicit PacedFileServer(qint64 bytesPerSecond, QObject *parent = nullptr);
    ~PacedFileServer() override;
    PacedFileServer(const PacedFileServer &) = delete;
    PacedFileServer &operator=(const PacedFileServer &) = delete;

    // Before listen().
    void setRanges(bool served);
    void setFirstByteDelay(int ms);
    // After every `everyBytes` of an answer's body it sends nothing for `ms`.
    void setPauses(qint64 everyBytes, int ms);
    // The first answer to each path ends its connection after `bytes` of its
    // body, short of the length it announced.
    void setCutAfter(qint64 bytes);
    // No ETag, only a Last-Modified date, which a file put again keeps (it
    // grew within the second its date names, or the server keeps the date).
    void setLastModifiedOnly(bool only);
    // A 206 is sent chunked, and ends `shortBytes` before the end its
    // Content-Range names (0: honestly at it).
    void setChunkedRanges(qint64 shortBytes);
    bool listen();
    QString baseUrl() const;

    // Serves `body` at `path` ("/a.jpg"); a file put again at the same path
    // is a new version, with validators of its own. Any time.
    void putFile(const QString &path, const QByteArray &body);

    // The requests of `path` so far, in order.
    QList<Request> requestsOf(const QString &path) const;
    // Body bytes handed to the line for `path`, and for every path.
    qint64 bytesSentOf(const QString &path) const;
    qint64 bytesSent() const;

private:
    friend class PacedFileLine;
    struct File
    {
        QByteArray body;
        int version = 0;
        int dated = 0; // the version its Last-Modified date is of
    };

    // Shared with the line's thread.
    mutable std::mutex m_mutex;
    QHash<QString, File> m_files;
    QHash<QString, QList<Request>> m_requests;
    QHash<QString, qint64> m_sent;
    qint64 m_sentInAll = 0;
    bool m_lastModifiedOnly = false; // set before listening

    PacedFileLine *m_line; // on its thread once listening
    ObjectThread m_lineThread; // after what the line refers to: it ends first
    quint16 m_port = 0;
};
