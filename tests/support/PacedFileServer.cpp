/*
 * Serves files held in memory over HTTP on the local host, at a limited pace and with delays,
 * pauses, cuts and range behaviour set beforehand. PacedFileServer is the caller's side and
 * PacedFileLine does the socket work on its own thread. A connection passes from accept() to
 * readHead(), which builds its answer, then to pace(), which sends it tick by tick, and at last to
 * drop(). The files, the request log and the byte counts are shared by both threads under the
 * server's mutex, while the settings are written only before the line's thread runs.
 */
#include "PacedFileServer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int kPaceTickMs = 25;
// What waits in the socket's own buffer beyond the pace, at most: two
// ticks' worth.
constexpr qint64 kLeastAheadBytes = 16 * 1024;
constexpr int kMostHeadBytes = 64 * 1024;

// The size is in hexadecimal: version 3 of a file of 4096 bytes gets "v3-1000", quotes included.
QByteArray etagOf(int version, qint64 size)
{
    return "\"v" + QByteArray::number(version) + '-' + QByteArray::number(size, 16) + '"';
}

// Versions lie a minute apart, so each has a date of its own although HTTP dates have no fraction
// of a second. The C locale keeps the day and month names English, as HTTP requires.
QByteArray lastModifiedOf(int version)
{
    const QDateTime at = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(60LL * version);
    return QLocale::c().toString(at, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

} // namespace

// The server itself, on its thread from listen() on.
class PacedFileLine : public QObject
{
public:
    PacedFileLine(PacedFileServer &owner, qint64 bytesPerSecond)
        : m_owner(owner)
        , m_bytesPerSecond(bytesPerSecond)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &PacedFileLine::accept);
        m_tick.setInterval(kPaceTickMs);
        connect(&m_tick, &QTimer::timeout, this, &PacedFileLine::pace);
        m_clock.start();
    }

    ~PacedFileLine() override
    {
        // Their sockets go with the server, after them, and must not report.
        for (Answer *answer : qAsConst(m_answers))
            answer->socket->disconnect(this);
        qDeleteAll(m_answers);
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }

    bool ranges = true;
    int firstByteDelayMs = 0;
    qint64 pauseEveryBytes = 0;
    int pauseMs = 0;
    // A negative value means no cut. Otherwise it limits the body of the first request for each
    // path, so a second request can get the rest.
    qint64 cutAfterBytes = -1;
    bool lastModifiedOnly = false;
    bool chunkedRanges = false;
    // Bytes missing from the end of a chunked range, although its Content-Range still names them.
    qint64 chunkedShortBytes = 0;

private:
    // The state of one connection, created in accept() and deleted in drop() or with the line.
    // answerAtMs leaves -1 once the request is read, and headerAtMs once the header is written.
    // handed never goes beyond allowed or ends.
    struct Answer
    {
        QTcpSocket *socket = nullptr; // child of the server
        QByteArray head;              // the request's until it is whole, then the answer's
        qint64 headCounted = 0;       // of the answer's head, written out
        QString path;
        QByteArray body;              // what the answer's body sends
        qint64 handed = 0;            // of the body, to the socket
        qint64 ends = 0;              // where its body ends: its size, or where it is cut
        qint64 headerAtMs = -1;       // when the header went; -1: not yet
        qint64 answerAtMs = -1;       // when it may go
        qint64 allowed = 0;           // what the pace lets go by now
        qint64 lastPaceMs = 0;
        qint64 pausedUntilMs = -1;    // sends nothing before; -1: no pause
        qint64 pausedAt = 0;          // of the body, where it paused last
    };

    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto *answer = new Answer;
            answer->socket = socket;
            m_answers.append(answer);
            connect(socket, &QTcpSocket::readyRead, this, [this, answer] { readHead(answer); });
            connect(socket, &QTcpSocket::bytesWritten, this, [this, answer](qint64 written) { count(answer, written); });
            connect(socket, &QTcpSocket::disconnected, this, [this, answer] { drop(answer); });
        }
        // The timer stays idle until the first connection comes in.
        if (!m_tick.isActive())
            m_tick.start();
    }

    void readHead(Answer *answer)
    {
        // One request is answered per connection. Whatever arrives after it is read and thrown
        // away, so that it does not pile up in the socket.
        if (answer->answerAtMs >= 0) {
            answer->socket->readAll();
            return;
        }
        answer->head += answer->socket->readAll();
        const int end = answer->head.indexOf("\r\n\r\n");
        if (end < 0) {
            // abort() can emit disconnected, which makes drop() delete the answer, so the answer
            // is not touched after it.
            if (answer->head.size() > kMostHeadBytes)
                answer->socket->abort();
            return;
        }
        // Splitting at the line feed leaves a carriage return at the end of each line, which the
        // trimming below removes.
        const QList<QByteArray> lines = answer->head.left(end).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        PacedFileServer::Request request;
        // Only the path counts: a request for /a.bin?x=1 is looked up and logged as /a.bin.
        request.path = QUrl(QString::fromLatin1(requestLine.value(1))).path();
        for (const QByteArray &line : lines.mid(1)) {
            const int colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "range")
                request.range = value;
            else if (name == "if-range")
                request.ifRange = value;
        }
        answer->path = request.path;
        QByteArray header;
        bool first = false;
        {
            // The lock covers the look-up, the copy of the body and the log entry together. A
            // later putFile() does not change an answer under way, which keeps its own copy.
            std::lock_guard<std::mutex> lock(m_owner.m_mutex);
            const auto file = m_owner.m_files.constFind(request.path);
            if (file == m_owner.m_files.cend()) {
                request.status = 404;
                header = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n";
            } else {
                header = answerOf(*file, request, &answer->body);
            }
            QList<PacedFileServer::Request> &requests = m_owner.m_requests[request.path];
            // Taken before the request is logged, otherwise no request would ever be the first. A
            // 404 is logged as well.
            first = requests.isEmpty();
            requests.append(request);
        }
        answer->ends = answer->body.size();
        // The header was built from the uncut body: a file of 1000 bytes cut after 400 still
        // announces a Content-Length of 1000, and the client sees the connection end early.
        if (first && cutAfterBytes >= 0)
            answer->ends = std::min(answer->ends, cutAfterBytes);
        // From here on head holds the answer's header instead of the request, and count() relies
        // on its size.
        answer->head = header + "Connection: close\r\n\r\n";
        answer->answerAtMs = m_clock.elapsed() + firstByteDelayMs;
    }

    // The header of the answer to `request` of a file, and the body it sends.
    QByteArray answerOf(const PacedFileServer::File &stored, PacedFileServer::Request &request, QByteArray *body) const
    {
        const QByteArray &file = stored.body;
        const qint64 size = file.size();
        const QByteArray etag = lastModifiedOnly ? QByteArray() : etagOf(stored.version, size);
        const QByteArray lastModified = lastModifiedOf(stored.dated);
        QByteArray validators = "Last-Modified: " + lastModified + "\r\n";
        if (!etag.isEmpty())
            validators += "ETag: " + etag + "\r\n";
        if (ranges)
            validators += "Accept-Ranges: bytes\r\n";
        // -1 stands for the whole file.
        qint64 from = -1;
        qint64 to = size - 1;
        // A range is served when If-Range is absent or matches the present ETag or date. With any
        // other value the client holds an older file and gets the whole new one with status 200.
        const bool current = request.ifRange.isEmpty() || (!etag.isEmpty() && request.ifRange == etag)
                             || request.ifRange == lastModified;
        // A request for several ranges at once is answered with the whole file, which HTTP allows.
        if (ranges && current && request.range.startsWith("bytes=") && !request.range.contains(',')) {
            const QByteArray bounds = request.range.mid(6);
            const int dash = bounds.indexOf('-');
            bool fromOk = false;
            bool toOk = true;
            from = bounds.left(dash).toLongLong(&fromOk);
            qint64 last = -1; // the range's end, where it names one
            if (dash > 0 && bounds.size() > dash + 1)
                last = bounds.mid(dash + 1).toLongLong(&toOk);
            // For a file of 1000 bytes, "900-1999" gives from 900 and to 999, while "900-" keeps
            // to at 999. Suffix ranges such as "-500", unreadable numbers and an end before the
            // start fall back to the whole file.
            if (dash <= 0 || !fromOk || !toOk || (last >= 0 && last < from))
                from = -1;
            else if (last >= 0)
                to = std::min(size - 1, last);
        }
        // With 1000 bytes the last valid start is 999, so a client that already has everything and
        // asks from 1000 gets 416. An empty file asked for without a range has from at -1 and
        // passes on to the 200.
        if (from >= size) {
            request.status = 416;
            return "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + QByteArray::number(size)
                   + "\r\nContent-Length: 0\r\n";
        }
        if (from >= 0) {
            request.status = 206;
            const QByteArray range = "HTTP/1.1 206 Partial Content\r\n" + validators + "Content-Range: bytes "
                                     + QByteArray::number(from) + '-' + QByteArray::number(to) + '/'
                                     + QByteArray::number(size) + "\r\n";
            // With 10 bytes to leave out, a range of 100 sends 90 in well-formed chunks, so only
            // the Content-Range shows that some are missing. The lower limit of 0 covers ranges
            // shorter than the shortfall.
            if (chunkedRanges) {
                *body = chunked(file.mid(int(from), int(std::max<qint64>(0, to - from + 1 - chunkedShortBytes))));
                return range + "Transfer-Encoding: chunked\r\n";
            }
            *body = file.mid(int(from), int(to - from + 1));
            return range + "Content-Length: " + QByteArray::number(body->size()) + "\r\n";
        }
        request.status = 200;
        *body = file;
        return "HTTP/1.1 200 OK\r\n" + validators + "Content-Type: application/octet-stream\r\nContent-Length: "
               + QByteArray::number(size) + "\r\n";
    }

    // `payload` framed in chunks of 16 KB, with the last, empty one.
    static QByteArray chunked(const QByteArray &payload)
    {
        constexpr int kChunkBytes = 16 * 1024;
        QByteArray framed;
        // A payload of 40000 bytes becomes chunks of 16384, 16384 and 7232 bytes, headed 4000,
        // 4000 and 1c40 in hexadecimal. An empty payload gives just the closing chunk.
        for (int at = 0; at < payload.size(); at += kChunkBytes) {
            const int size = std::min(kChunkBytes, payload.size() - at);
            framed += QByteArray::number(size, 16) + "\r\n" + payload.mid(at, size) + "\r\n";
        }
        return framed + "0\r\n\r\n";
    }

    void pace()
    {
        const qint64 now = m_clock.elapsed();
        for (Answer *answer : qAsConst(m_answers)) {
            QTcpSocket *socket = answer->socket;
            // The first-byte delay is kept here: the answer waits until a tick at or after
            // answerAtMs.
            if (answer->answerAtMs < 0 || now < answer->answerAtMs || socket->state() != QAbstractSocket::ConnectedState)
                continue;
            if (answer->headerAtMs < 0) {
                socket->write(answer->head);
                answer->headerAtMs = now;
                answer->lastPaceMs = now;
                // One tick's worth may go along with the header: 25000 bytes at a pace of 1000000
                // per second.
                answer->allowed = m_bytesPerSecond * kPaceTickMs / 1000;
            }
            // A pause of the line's own saves nothing up for after it.
            if (now < answer->pausedUntilMs) {
                answer->allowed = answer->handed;
                answer->lastPaceMs = now;
                continue;
            }
            // A pause of this thread is made up for, up to a second's worth.
            answer->allowed = std::min(answer->allowed + (now - answer->lastPaceMs) * m_bytesPerSecond / 1000,
                                       answer->handed + m_bytesPerSecond);
            // The allowance grows by the time really passed, not by a fixed step, so late ticks do
            // not slow the pace. At 1000000 bytes per second a gap of 30 ms adds 30000.
            answer->lastPaceMs = now;
            qint64 left = answer->ends - answer->handed;
            // Ends the write exactly at the next pause: with a pause every 1000 bytes and 2500
            // handed over, at most (2 + 1) * 1000 - 2500 = 500 may go now.
            if (pauseEveryBytes > 0)
                left = std::min(left, (answer->handed / pauseEveryBytes + 1) * pauseEveryBytes - answer->handed);
            // At 1000000 bytes per second two ticks make 50000, so with 10000 still waiting there
            // is room for 40000. At 100000 they make only 5000, and the minimum of 16384 applies.
            const qint64 room = std::max(kLeastAheadBytes, m_bytesPerSecond * kPaceTickMs * 2 / 1000) - socket->bytesToWrite();
            // Can be zero or negative when the buffer is full, and then nothing is written in this
            // tick.
            const qint64 take = std::min({answer->allowed - answer->handed, left, room});
            if (take > 0) {
                socket->write(answer->body.constData() + answer->handed, take);
                answer->handed += take;
            }
            // pausedAt keeps the line from pausing again at the same place when a tick after the
            // pause sends nothing yet. No pause is made at the very end of the body.
            if (pauseEveryBytes > 0 && answer->handed % pauseEveryBytes == 0 && answer->handed > answer->pausedAt
                && answer->handed < answer->ends) {
                answer->pausedAt = answer->handed;
                answer->pausedUntilMs = now + pauseMs;
            }
            if (answer->handed == answer->ends && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        }
    }

    void count(Answer *answer, qint64 written)
    {
        // The header's bytes go first, in the first writes.
        const qint64 headerLeft = std::max<qint64>(0, answer->head.size() - answer->headCounted);
        // bytesWritten does not tell header from body: with a header of 200 bytes, a first report
        // of 1000 counts 200 as header and 800 as body. Chunk framing counts as body.
        const qint64 header = std::min(headerLeft, written);
        answer->headCounted += header;
        const qint64 body = written - header;
        if (body <= 0)
            return;
        std::lock_guard<std::mutex> lock(m_owner.m_mutex);
        m_owner.m_sent[answer->path] += body;
        m_owner.m_sentInAll += body;
    }

    void drop(Answer *answer)
    {
        m_answers.removeOne(answer);
        // This runs inside a signal of the socket, which therefore must not be deleted at once.
        answer->socket->deleteLater();
        delete answer;
    }

    PacedFileServer &m_owner;
    qint64 m_bytesPerSecond;
    QList<Answer *> m_answers;
    // Children, so that they move to the line's thread with it.
    QTcpServer m_server{this};
    QTimer m_tick{this};
    QElapsedTimer m_clock;
};

// m_lineThread owns the line and deletes it. m_line is a plain pointer, used to set the line up
// before its thread starts.
PacedFileServer::PacedFileServer(qint64 bytesPerSecond, QObject *parent)
    : QObject(parent)
    , m_line(new PacedFileLine(*this, bytesPerSecond))
    , m_lineThread(m_line, QStringLiteral("PacedFileServer"))
{
}

PacedFileServer::~PacedFileServer() = default;

// Like the other settings, ignored once the thread runs, because the line reads these fields there
// without a lock.
void PacedFileServer::setRanges(bool served)
{
    if (!m_lineThread.isRunning())
        m_line->ranges = served;
}

void PacedFileServer::setFirstByteDelay(int ms)
{
    if (!m_lineThread.isRunning())
        m_line->firstByteDelayMs = ms;
}

void PacedFileServer::setPauses(qint64 everyBytes, int ms)
{
    if (m_lineThread.isRunning())
        return;
    m_line->pauseEveryBytes = everyBytes;
    m_line->pauseMs = ms;
}

void PacedFileServer::setCutAfter(qint64 bytes)
{
    if (!m_lineThread.isRunning())
        m_line->cutAfterBytes = bytes;
}

void PacedFileServer::setLastModifiedOnly(bool only)
{
    if (m_lineThread.isRunning())
        return;
    m_line->lastModifiedOnly = only;
    // Kept here as well because putFile() needs it, and that may be called while the line is
    // serving.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastModifiedOnly = only;
}

void PacedFileServer::setChunkedRanges(qint64 shortBytes)
{
    if (m_lineThread.isRunning())
        return;
    m_line->chunkedRanges = true;
    m_line->chunkedShortBytes = shortBytes;
}

bool PacedFileServer::listen()
{
    // Here, before the thread starts: nothing crosses to it but through its start.
    if (m_lineThread.isRunning() || !m_line->listen())
        return false;
    // Read before the start, since the QTcpServer belongs to the line's thread afterwards.
    m_port = m_line->port();
    m_lineThread.start();
    return true;
}

QString PacedFileServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

// Each call makes a new version and with it a new ETag. With only Last-Modified in use, a file
// that has a date keeps it: version 1 dated 1 becomes version 2 still dated 1, so an If-Range with
// the old date goes on matching although the body is new.
void PacedFileServer::putFile(const QString &path, const QByteArray &body)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    File &file = m_files[path];
    file.body = body;
    ++file.version;
    if (!m_lastModifiedOnly || file.dated == 0)
        file.dated = file.version;
}

QList<PacedFileServer::Request> PacedFileServer::requestsOf(const QString &path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests.value(path);
}

// Counts body bytes the sockets reported as written, over all requests for the path. Headers are
// left out, and an unknown path gives 0.
qint64 PacedFileServer::bytesSentOf(const QString &path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sent.value(path);
}

qint64 PacedFileServer::bytesSent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sentInAll;
}
