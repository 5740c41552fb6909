/*
 * Serves HTTP on the loopback address from a thread of its own and answers with scripted replies,
 * kept uploads or fixture files. The listener makes a connection object per socket, which parses a
 * request, gets its reply from answer(), passes it through asSent() and writes it at once, after a
 * delay or on release. A connection deals with one request at a time, and finishReply() lets the
 * next one in. The scripts, the request log and the sign-ins are shared with the test's threads
 * under m_mutex, which is let go before handlers run and signals go out. The first listen() starts
 * the thread and the destructor ends it.
 */
#include "StandInService.h"

#include "platform/http/ApiPaths.h"
#include "rtsdk/MediaToken.h"


#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <QDateTime>
#include <QRandomGenerator>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef VELTRO_FIXTURE_DIR
// Lets the code compile when the build names no fixture folder; setFixtureRoot() can still give
// one.
#define VELTRO_FIXTURE_DIR ""
#endif

namespace {

QByteArray gzipBody(const QByteArray &data)
{
    z_stream stream{};
    // 15 is the largest window, 32 KB, and the added 16 makes zlib write a gzip header and trailer
    // instead of its own, which is what "Content-Encoding: gzip" announces.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return data;
    // deflateBound() gives the most the output can need, so the one deflate() call with Z_FINISH
    // can end the stream without a loop. The buffer is then cut to total_out.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QString formDecode(QByteArray text)
{
    // Plus signs become blanks before the percent signs are decoded, so that an escaped plus
    // survives: "a%2Bb+c" gives "a+b c".
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

QByteArray headerParam(const QByteArray &header, const QByteArray &name)
{
    // Finds name="value" or name=value inside a header value.
    const QList<QByteArray> pieces = header.split(';');
    for (QByteArray piece : pieces) {
        piece = piece.trimmed();
        const int eq = piece.indexOf('=');
        // A piece without a name before '=' is passed over, such as the leading "form-data". The
        // found name is put in lower case, so `name` has to be given in lower case.
        if (eq <= 0 || piece.left(eq).trimmed().toLower() != name)
            continue;
        QByteArray value = piece.mid(eq + 1).trimmed();
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QByteArray();
}

// Goes from delimiter to delimiter, taking a part's headers up to the blank line and its data up
// to the line break before the next delimiter. A part that lacks either ends the parse, and the
// parts found until then are returned.
QList<StandInService::Part> parseMultipart(const QByteArray &body, const QByteArray &boundary)
{
    QList<StandInService::Part> parts;
    const QByteArray delimiter = "--" + boundary;
    int pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break; // closing delimiter
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        const int headEnd = body.indexOf("\r\n\r\n", pos);
        const int next = body.indexOf("\r\n" + delimiter, pos);
        // A blank line beyond the next delimiter belongs to a later part, so this one has no end
        // to its headers.
        if (headEnd < 0 || next < 0 || headEnd > next)
            break;
        StandInService::Part part;
        // Splitting at LF leaves a CR on the lines, which trimmed() takes off.
        for (const QByteArray &line : body.mid(pos, headEnd - pos).split('\n')) {
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            part.headers.append({name, value});
            if (name.toLower() == "content-disposition") {
                part.name = headerParam(value, "name");
                part.fileName = headerParam(value, "filename");
            } else if (name.toLower() == "content-type") {
                part.contentType = value;
            }
        }
        // The 4 stands for the two line breaks after the headers. With headEnd 100 and next 150
        // the data is the 46 bytes from 104 on; the line break at 150 belongs to the delimiter.
        part.data = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        // Steps over that line break, so that pos stands on a delimiter again, as the loop
        // expects.
        pos = next + 2;
    }
    return parts;
}

QByteArray contentTypeForFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("json"))
        return "application/json;charset=UTF-8";
    if (suffix == QLatin1String("txt") || suffix == QLatin1String("csv") || suffix == QLatin1String("sh"))
        return "text/plain";
    return "application/octet-stream";
}

} // namespace

// One client connection: reads requests one at a time and writes their replies.
class StandInConnection : public QObject
{
    // What the socket holds of a large body at a time.
    static constexpr qint64 kFedBytes = 1024 * 1024;

public:
    // Made on the server thread, where the listener lives, so the socket, the timers and the
    // lambdas bound to this object run there too.
    StandInConnection(qintptr descriptor, StandInService *service, QObject *parent)
        : QObject(parent), m_service(service), m_socket(new QTcpSocket(this))
    {
        m_socket->setSocketDescriptor(descriptor);
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { readSome(); });
        connect(m_socket, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) { m_service->countSent(bytes); });
        // Queued to this thread: a reply held here is always stored before
        // the release that sends it arrives.
        connect(service, &StandInService::repliesReleased, this, [this](const QString &path) {
            // The signal reaches the other connections as well, so the path tells whether the
            // reply held here is meant.
            if (m_heldPath.isEmpty() || m_heldPath != path)
                return;
            // Cleared before sending, so that a second release of the same path does not send the
            // reply twice.
            m_heldPath.clear();
            dispatch(m_heldReply);
        });
    }

    // The flood thread is told to stop and joined first: destroying a std::thread that is still
    // joinable would end the program. Its poll() waits 50 ms at most, so the join is short.
    ~StandInConnection() override
    {
        *m_stopFlood = true;
        if (m_flood.joinable())
            m_flood.join();
    }

private:
    void readSome()
    {
        // Added to what earlier reads left: a request may come in several pieces, and one read may
        // bring more than one request.
        m_buffer += m_socket->readAll();
        processBuffer();
    }

    void processBuffer()
    {
        // A reply written in full clears m_busy through finishReply(), and the loop goes on with
        // the next request in the buffer. A held, delayed or streamed reply leaves m_busy set,
        // which ends the loop; further bytes then only gather in m_buffer.
        while (!m_busy) {
            StandInService::Request request;
            if (!takeRequest(request))
                return;
            m_busy = true;
            // A client that asks for the connection to close after its
            // reply gets that, as servers do.
            m_closeAfterReply = request.header("Connection").toLower().contains("close");
            // answer() records the request before the hold is looked at, so a test can wait for
            // the request and release its reply afterwards.
            const StandInService::Reply reply = m_service->asSent(request, m_service->answer(request));
            if (m_service->repliesHeld(request.path)) {
                m_heldPath = request.path;
                m_heldReply = reply;
                return;
            }
            dispatch(reply);
        }
    }

    void dispatch(const StandInService::Reply &reply)
    {
        // The timer has this connection as its context, so a delayed reply is forgotten when the
        // connection goes first.
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, this, [this, reply] { send(reply); });
        else
            send(reply);
    }

    // Takes one whole request off the front of m_buffer. While its head or body is incomplete the
    // buffer is left as it is, and the next read parses it again from the start.
    bool takeRequest(StandInService::Request &request)
    {
        const int headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        // Without a method and a target there is nothing to answer, so the connection is cut.
        if (start.size() < 2) {
            m_socket->abort();
            return false;
        }
        request.method = start[0];
        const QUrl url = QUrl::fromEncoded(start[1]);
        request.path = url.path();
        request.query = QUrlQuery(url);
        // Stays 0 when no Content-Length comes, which makes the body empty unless it is chunked.
        qint64 length = 0;
        bool chunked = false;
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.toLower() == "content-length")
                length = value.toLongLong();
            else if (name.toLower() == "transfer-encoding" && value.toLower().contains("chunked"))
                chunked = true;
        }
        int consumed = headEnd + 4;
        if (chunked) {
            QByteArray body;
            int pos = consumed;
            for (;;) {
                const int lineEnd = m_buffer.indexOf("\r\n", pos);
                if (lineEnd < 0)
                    return false;
                bool ok = false;
                // The size is hexadecimal and may carry an extension after ';': "1a;x=y" announces
                // 26 bytes.
                const int size = m_buffer.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toInt(&ok, 16);
                if (!ok)
                    return false;
                // The 2s are the line breaks after the size and after the data. With lineEnd 100
                // and a size of 26 the buffer must hold 130 bytes, and the next chunk starts at
                // 130.
                if (m_buffer.size() < lineEnd + 2 + size + 2)
                    return false;
                body += m_buffer.mid(lineEnd + 2, size);
                pos = lineEnd + 2 + size + 2;
                // The empty chunk ends the body; its closing line break was counted above, so pos
                // is already past it.
                if (size == 0)
                    break;
            }
            request.body = body;
            consumed = pos;
        } else {
            if (m_buffer.size() < consumed + length)
                return false;
            request.body = m_buffer.mid(consumed, int(length));
            consumed += int(length);
        }
        // What is left is the beginning of the next request and stays for the next round.
        m_buffer.remove(0, consumed);

        const QByteArray type = request.header("Content-Type");
        if (type.toLower().startsWith("application/x-www-form-urlencoded")) {
            for (const QByteArray &field : request.body.split('&')) {
                if (field.isEmpty())
                    continue;
                // Split at the first '=', so later ones belong to the value: "a=b=c" gives "a" and
                // "b=c". A field without one is a key with an empty value.
                const int eq = field.indexOf('=');
                request.form.append({formDecode(eq < 0 ? field : field.left(eq)),
                                     eq < 0 ? QString() : formDecode(field.mid(eq + 1))});
            }
        } else if (type.toLower().startsWith("multipart/")) {
            request.parts = parseMultipart(request.body, headerParam(type, "boundary"));
        }
        return true;
    }

    // One chunk of a chunked body.
    static QByteArray chunkOf(const QByteArray &piece)
    {
        // The size is written in hexadecimal: a piece of 65536 bytes starts with "10000". An empty
        // piece would read as the end of the body.
        return QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }

    // Writes the reply in the first manner that applies: cut at once, cut after some bytes,
    // stalled, streamed, in chunks, fed in pieces or whole. Where the body is sent to its end,
    // finishReply() follows; a stalled or endless reply keeps the connection busy, so no later
    // request on it is answered.
    void send(const StandInService::Reply &reply)
    {
        if (reply.drop) {
            m_socket->abort();
            return;
        }
        // Packed before the head is built, so that Content-Length counts the compressed bytes.
        QByteArray body = reply.gzip ? gzipBody(reply.body) : reply.body;
        // An announced length puts Content-Length in the head instead of the chunked coding, so
        // that a reply can claim a size other than its body's.
        const bool chunked = (reply.endless || reply.chunked) && reply.announcedLength < 0;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        head += "Content-Type: " + reply.contentType + "\r\n";
        if (chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else
            head += "Content-Length: "
                    + QByteArray::number(reply.announcedLength >= 0 ? reply.announcedLength : qint64(body.size())) + "\r\n";
        if (reply.gzip)
            head += "Content-Encoding: gzip\r\n";
        for (const auto &header : reply.headers)
            head += header.first + ": " + header.second + "\r\n";
        head += m_closeAfterReply ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";

        if (reply.dropAfterBytes >= 0) {
            // The count covers body bytes alone; the head goes out whole.
            m_socket->write(head + body.left(reply.dropAfterBytes));
            m_socket->flush();
            // abort() throws away what the socket still buffers, so the cut waits 50 ms to let the
            // bytes above go out first.
            QTimer::singleShot(50, m_socket, [socket = QPointer<QTcpSocket>(m_socket)] {
                if (socket)
                    socket->abort();
            });
            return;
        }
        if (reply.stallAfterBytes >= 0) {
            // The connection stays open and silent until the client gives up.
            m_socket->write(head + body.left(reply.stallAfterBytes));
            return;
        }
        if (reply.endless || reply.trickleMs > 0) {
            m_socket->write(head);
            // stream() fills its unit with copies of the body and takes positions modulo its size,
            // so an empty body has to be replaced by filler.
            stream(body.isEmpty() ? QByteArray(64 * 1024, 'x') : body, chunked, reply.endless, reply.unpaced, reply.trickleMs);
            return;
        }
        if (chunked) {
            m_socket->write(head);
            // A body of 150000 bytes goes out as chunks of 65536, 65536 and 18928 bytes, followed
            // by the empty chunk that ends it.
            for (int at = 0; at < body.size(); at += 64 * 1024)
                m_socket->write(chunkOf(body.mid(at, 64 * 1024)));
            m_socket->write("0\r\n\r\n");
        } else if (body.size() > kFedBytes) {
            m_socket->write(head);
            feed(body);
            return;
        } else {
            m_socket->write(head + body);
        }
        finishReply();
    }

    // A body of megabytes goes out a piece at a time as the client takes
    // it, as a server sends a file: the socket copies whatever it is handed
    // into its buffer, and a test that weighs the client would weigh this
    // copy too. The connection's other requests wait until it is all out.
    void feed(const QByteArray &body)
    {
        // Shared because connect() copies the lambda: the copy called by the signal and the one
        // called below must move the same position.
        auto fed = std::make_shared<qint64>(0);
        // Shared too, as the lambda is copied before connect() returns the handle it needs to
        // disconnect itself.
        auto taking = std::make_shared<QMetaObject::Connection>();
        const auto more = [this, body, fed, taking] {
            // A piece is added while less than 1 MB waits in the socket, so its buffer stays below
            // 2 MB. A body of 2.5 MB goes as pieces of 1, 1 and 0.5 MB.
            while (*fed < body.size() && m_socket->bytesToWrite() < kFedBytes) {
                const qint64 piece = std::min<qint64>(kFedBytes, body.size() - *fed);
                m_socket->write(body.constData() + *fed, piece);
                *fed += piece;
            }
            if (*fed < body.size())
                return;
            // Left connected, the lambda would run again on the bytes of later replies and finish
            // those before their time.
            disconnect(*taking);
            finishReply();
        };
        *taking = connect(m_socket, &QTcpSocket::bytesWritten, this, more);
        // Starts the transfer: bytesWritten comes only after something was written. By now the
        // handle is set, so the lambda can disconnect itself.
        more();
    }

    // Sends `body` after the head: one byte every `trickleMs`, or as fast as
    // the client takes it; over and over when `endless`, until the client
    // goes. The connection's other requests wait until a finite one is sent.
    void stream(const QByteArray &body, bool chunked, bool endless, bool unpaced, int trickleMs)
    {
        auto frame = [chunked](const QByteArray &piece) { return chunked ? chunkOf(piece) : piece; };
        if (trickleMs > 0) {
            auto *timer = new QTimer(this);
            auto sent = std::make_shared<int>(0);
            connect(timer, &QTimer::timeout, this, [this, timer, sent, body, frame, chunked, endless] {
                // The position wraps around for an endless reply: with a body of 3 bytes the
                // fourth one sent is the first again. In chunked coding each byte is a chunk of
                // its own.
                m_socket->write(frame(body.mid(*sent % body.size(), 1)));
                if (++*sent < body.size() || endless)
                    return;
                timer->deleteLater();
                if (chunked)
                    m_socket->write("0\r\n\r\n");
                finishReply();
            });
            timer->start(trickleMs);
            return;
        }
        // Endless at the pace of a link (a unit every 4 ms at most, about
        // 16 MB/s), and only when the one before has gone out. A server
        // reaches the client through a link; a writer on this process's own
        // processors, refilling the loopback socket whenever it drains,
        // outruns the client's network thread whenever that thread gets fewer
        // processor turns than this one, and keeps it from ever returning to
        // its event loop.
        QByteArray unit = body;
        // Whole copies are added, so the body's pattern goes on unbroken from one unit to the
        // next: a body of 30000 bytes gives a unit of 90000.
        while (unit.size() < 64 * 1024)
            unit += body;
        const QByteArray framed = frame(unit);
        if (unpaced) {
            flood(framed);
            return;
        }
        auto *pace = new QTimer(this);
        pace->setTimerType(Qt::PreciseTimer);
        connect(pace, &QTimer::timeout, this, [this, pace, framed] {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                pace->stop();
            else if (m_socket->bytesToWrite() == 0)
                m_socket->write(framed);
        });
        pace->start(4);
        m_socket->write(framed);
    }

    // A server on a fast link: whatever the client takes is refilled at
    // once, by a thread of its own (as a server outside this process), so
    // that neither this thread's turns nor the sanitizers' cost hold it back.
    // It writes through a descriptor of its own until the client goes.
    void flood(const QByteArray &framed)
    {
        // The head has to leave Qt's buffer before another thread writes to the same connection,
        // or body bytes could overtake it. The wait is given up when nothing goes out for a
        // second.
        while (m_socket->bytesToWrite() > 0 && m_socket->waitForBytesWritten(1000)) {
        }
        // The duplicate leads to the same connection but is closed separately, so the thread
        // cannot end up writing to a number that the socket closed and the system gave out again.
        const int descriptor = ::dup(int(m_socket->socketDescriptor()));
        if (descriptor < 0)
            return;
        // The stop flag is shared and the frame copied, so the thread does not read this object's
        // members while the server thread uses them.
        m_flood = std::thread([descriptor, framed, service = m_service, stop = m_stopFlood] {
            qint64 at = 0;
            while (!*stop) {
                pollfd writable{descriptor, POLLOUT, 0};
                // Limited to 50 ms, so that the stop flag is read even when the client takes
                // nothing.
                const int ready = ::poll(&writable, 1, 50);
                if (ready < 0 && errno != EINTR)
                    break;
                if (ready <= 0)
                    continue;
                if (writable.revents & (POLLERR | POLLHUP))
                    break;
                // MSG_NOSIGNAL makes a write to a closed connection fail instead of raising
                // SIGPIPE, which would end the process. MSG_DONTWAIT keeps a full socket from
                // blocking the thread past its stop flag.
                const ssize_t sent = ::send(descriptor, framed.constData() + at, size_t(framed.size() - at),
                                            MSG_NOSIGNAL | MSG_DONTWAIT);
                if (sent < 0) {
                    if (errno == EAGAIN || errno == EINTR)
                        continue;
                    break;
                }
                service->countSent(sent);
                // A send may take part of the frame, and the next one goes on from there, which
                // keeps the chunks whole. In a frame of 70000 bytes, 10000 sent from 60000 on lead
                // back to 0.
                at = (at + sent) % framed.size();
            }
            ::close(descriptor);
        });
    }

    void finishReply()
    {
        if (m_closeAfterReply) {
            // Unlike abort(), this writes out what is buffered before it closes. m_busy stays set,
            // so requests still in the buffer get no answer.
            m_socket->disconnectFromHost();
            return;
        }
        m_busy = false;
        // Goes through the event loop because processBuffer() may be the caller further up. For a
        // reply that ended later, this call takes up the requests that came meanwhile.
        QTimer::singleShot(0, this, [this] { processBuffer(); });
    }

    StandInService *m_service;
    QTcpSocket *m_socket;
    QByteArray m_buffer;
    bool m_busy = false;
    bool m_closeAfterReply = false;
    QString m_heldPath; // the path of the reply waiting for its release
    StandInService::Reply m_heldReply;
    std::shared_ptr<std::atomic<bool>> m_stopFlood = std::make_shared<std::atomic<bool>>(false);
    std::thread m_flood;
};

// Gives an accepted descriptor to a connection object that is the listener's child, so deleting
// the listener takes its open connections with it.
class StandInListener : public QTcpServer
{
public:
    explicit StandInListener(StandInService *service) : m_service(service) {}

protected:
    void incomingConnection(qintptr descriptor) override { new StandInConnection(descriptor, m_service, this); }

private:
    StandInService *m_service;
};

// Names are compared without regard to case, as HTTP has it. The first match counts, and an absent
// header reads as empty.
QByteArray StandInService::Request::header(const QByteArray &name) const
{
    for (const Header &h : headers) {
        if (h.first.toLower() == name.toLower())
            return h.second;
    }
    return QByteArray();
}

// The first field of that name counts; an absent field and an empty one look the same to the
// caller.
QString StandInService::Request::formValue(const QString &key) const
{
    for (const auto &field : form) {
        if (field.first == key)
            return field.second;
    }
    return QString();
}

// Keys come in the order they were sent, repeated ones included, so a test can check the form's
// exact shape.
QStringList StandInService::Request::formKeys() const
{
    QStringList keys;
    for (const auto &field : form)
        keys.append(field.first);
    return keys;
}

StandInService::Reply StandInService::Reply::json(const QJsonObject &object, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return reply;
}

// Builds the envelope that signInOf(), enrolled() and asSent() take apart: a statusCode of 0 means
// success, and the payload sits in returnResult.
StandInService::Reply StandInService::Reply::ok(const QJsonObject &returnResult)
{
    return json({{"statusCode", 0}, {"errorMsg", ""}, {"returnResult", returnResult}});
}

StandInService::Reply StandInService::Reply::failure(int statusCode, const QString &errorMsg)
{
    return json({{"statusCode", statusCode}, {"errorMsg", errorMsg}, {"returnResult", QJsonObject()}});
}

StandInService::Reply StandInService::Reply::raw(const QByteArray &body, int status, const QByteArray &contentType)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

// The run tag joins the start time in milliseconds and a random number, both in base 36, so that
// two services started in the same millisecond still hardly share an upload address.
StandInService::StandInService(QObject *parent)
    : QObject(parent)
    , m_fixtureRoot(defaultFixtureRoot())
    , m_runTag(QString::number(QDateTime::currentMSecsSinceEpoch(), 36) + QLatin1Char('x')
               + QString::number(QRandomGenerator::global()->generate(), 36))
{
}

// With the tag "abc", number 3 and suffix "png" this is "/files/uploads/abc-3.png". The path ends
// the file's address and is also the key under which answer() finds it.
QString StandInService::keptUploadPath(int number, const QString &suffix) const
{
    return QStringLiteral("/files/uploads/%1-%2.%3").arg(m_runTag).arg(number).arg(suffix);
}

StandInService::~StandInService()
{
    // A service that never listened has no thread. Otherwise the event loop is ended and waited
    // for, so the listener and its connections are gone before the members they read.
    if (m_thread) {
        // The listener and its connections go as the thread ends (listen()).
        m_thread->quit();
        m_thread->wait();
        // Pairs with the lock the server thread took last: QThread::wait
        // joins in a way thread checkers cannot see.
        std::lock_guard<std::mutex> lock(m_mutex);
        delete m_thread;
    }
}

// The first call makes the listener and its thread; later ones ask the same listener again. The
// thread runs even when the first attempt fails, so another port can be tried. With port 0 the
// system chooses one, which m_port then holds.
bool StandInService::listen(quint16 port)
{
    if (!m_thread) {
        // The first listen happens here, before the thread starts, so that
        // nothing crosses to it but through its start.
        m_listener = new StandInListener(this);
        const bool ok = m_listener->listen(QHostAddress::LocalHost, port);
        m_port = m_listener->serverPort();
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("StandInService"));
        // The listener was made without a parent, as moveToThread() requires. Connections accepted
        // from now on are served on that thread.
        m_listener->moveToThread(m_thread);
        // On the server thread as it ends, the last our code does there: its
        // connections, deleted with the listener, let go of their signals
        // from this object, which reads it. The lock then orders all of it
        // before the destructor, where a thread checker sees it.
        connect(
            m_thread, &QThread::finished, m_thread,
            [this] {
                delete m_listener;
                std::lock_guard<std::mutex> lock(m_mutex);
            },
            Qt::DirectConnection);
        m_thread->start();
        return ok;
    }
    bool ok = false;
    // The listener may be used only on its own thread, so the call runs there and is waited for,
    // which keeps the captured references valid. Made from the server thread itself, as from a
    // handler, it would wait for itself forever.
    QMetaObject::invokeMethod(
        m_listener,
        [&] {
            ok = m_listener->listen(QHostAddress::LocalHost, port);
            m_port = m_listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
    return ok;
}

quint16 StandInService::port() const
{
    return m_port;
}

QString StandInService::baseUrl() const
{
    // Of use only once listen() has set m_port; the fixtures' "${base}" and the upload addresses
    // are built on it.
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

// Brings paths to one form, so that "a/b" and "/a/b" name the same entry in the maps.
QString StandInService::normalise(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

void StandInService::holdReplies(const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // While a path is held its requests are still recorded and their replies worked out; the
    // sending alone waits.
    m_held.insert(normalise(path));
}

void StandInService::releaseReplies(const QString &path)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held.remove(normalise(path));
    }
    // Sent once the path is no longer marked and the lock is gone: replies already waiting go out
    // on the signal, later ones are not held at all.
    emit repliesReleased(normalise(path));
}

bool StandInService::repliesHeld(const QString &path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held.contains(normalise(path));
}

// The reply serves any number of requests until it is replaced or cleared. answer() prefers a
// queued reply or a handler for the same path.
void StandInService::setReply(const QString &path, const Reply &reply)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_standing.insert(normalise(path), reply);
}

// Marks the path so that answer() stores the file of an upload to it, unless a script answers
// first. A path has one mark, so a later answerStoreKeys() for it replaces this one.
void StandInService::keepUploads(const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_kept.insert(normalise(path), Kept::Uploads);
}

void StandInService::answerStoreKeys(const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_kept.insert(normalise(path), Kept::StoreKeys);
}

QStringList StandInService::keptAddresses(const QString &path) const
{
    // Requests that brought no file, or that a script answered, carry no address and are left out.
    QStringList addresses;
    for (const Request &request : requestsTo(path))
        if (!request.keptAddress.isEmpty())
            addresses.append(request.keptAddress);
    return addresses;
}

namespace {

// A part counts as a file when it has a file name, and the first such part is taken. The pointer
// leads into `request` and is valid no longer than that.
const StandInService::Part *uploadedFile(const StandInService::Request &request)
{
    for (const StandInService::Part &part : request.parts)
        if (!part.fileName.isEmpty())
            return &part;
    return nullptr;
}

} // namespace

// Starts from the path's fixture, so that its other members stay, and overwrites those that depend
// on the file. answer() calls this only after it found a file in the request, so `file` is not
// null here.
StandInService::Reply StandInService::keptUploadReply(const Request &request, int number, const QString &fixtureRoot)
{
    const Reply fixture = fixtureReply(request, fixtureRoot);
    QJsonObject envelope = QJsonDocument::fromJson(fixture.body).object();
    // A missing statusCode reads as -1 and so counts as a failure. A missing or failing fixture
    // gives way to a bare success, since the upload itself is kept.
    if (fixture.status != 200 || envelope.value(QStringLiteral("statusCode")).toInt(-1) != 0)
        envelope = QJsonObject{ { QStringLiteral("statusCode"), 0 }, { QStringLiteral("errorMsg"), QString() } };
    QJsonObject result = envelope.value(QStringLiteral("returnResult")).toObject();
    const Part *file = uploadedFile(request);
    const Reply stored = Reply::raw(file->data, 200,
                                    file->contentType.isEmpty() ? "application/octet-stream" : file->contentType);
    QString key;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stored under the path without scheme, host and port, because answer() looks files up by
        // the request's path.
        m_keptFiles.insert(QUrl(request.keptAddress).path(), stored);
        if (result.contains(QStringLiteral("storeKey"))) {
            key = request.formValue(QStringLiteral("storeKey"));
            // A key of two characters or fewer counts as none, and one is made from the upload's
            // number, such as "upload-3".
            if (key.size() <= 2)
                key = QStringLiteral("upload-%1").arg(number);
            m_uploadKeys.insert(key, request.keptAddress);
        }
    }
    result.insert(QStringLiteral("file_url"), request.keptAddress);
    if (!key.isEmpty())
        result.insert(QStringLiteral("storeKey"), key);
    envelope.insert(QStringLiteral("returnResult"), result);
    return Reply::json(envelope);
}

// The counterpart of keptUploadReply(): turns a key given out or accepted there back into the
// file's address. A key that was never recorded gets a failure.
StandInService::Reply StandInService::storeKeyReply(const Request &request) const
{
    QString address;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        address = m_uploadKeys.value(request.formValue(QStringLiteral("storeKey")));
    }
    if (address.isEmpty())
        return Reply::failure(1, QStringLiteral("no such file"));
    return Reply::ok(QJsonObject{ { QStringLiteral("file_url"), address } });
}

// Sets up the whole round trip: files sent to these paths are kept, and the last path exchanges
// their keys for addresses.
void StandInService::keepClientUploads()
{
    for (const QString &path : { ApiPaths::kUploadTempFile, ApiPaths::kLiveConfig,
                                 ApiPaths::kPushCourseScheduleBinaryRecord,
                                 ApiPaths::kPushParticipantCourseScheduleBinaryRecord,
                                 ApiPaths::kPushCourseScheduleStudentLog })
        keepUploads(path);
    answerStoreKeys(ApiPaths::kGetUploadedTempFile);
}

void StandInService::queueReply(const QString &path, const Reply &reply)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A queued reply answers a single request. Several go out in the order they were queued, ahead
    // of the path's handler and standing reply.
    m_queued[normalise(path)].append(reply);
}

// For a request the handler runs on the server thread without m_mutex, so it may call this
// object's locking methods, but whatever it shares with the test needs its own guard.
void StandInService::setHandler(const QString &path, const Handler &handler)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_handlers.insert(normalise(path), handler);
}

// Takes back scripts and holds alone; the upload marks, the kept files, the request log and the
// sign-ins stay.
void StandInService::clearReplies()
{
    QSet<QString> held;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_queued.clear();
        m_standing.clear();
        m_handlers.clear();
        // Moved out under the lock, so that the signals below can go out without it.
        held.swap(m_held);
    }
    // Nothing a test held waits into the next one.
    for (const QString &path : qAsConst(held))
        emit repliesReleased(path);
}

void StandInService::setFixtureRoot(const QString &dir)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_fixtureRoot = dir;
}

QString StandInService::defaultFixtureRoot()
{
    return QStringLiteral(VELTRO_FIXTURE_DIR);
}

QList<StandInService::Request> StandInService::requests() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returned as a copy, so the caller can go through it while the server thread adds more.
    return m_requests;
}

QList<StandInService::Request> StandInService::requestsTo(const QString &path) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    QList<Request> found;
    for (const Request &request : m_requests) {
        if (request.path == normalise(path))
            found.append(request);
    }
    return found;
}

QByteArray StandInService::gzipped(const QByteArray &data)
{
    return gzipBody(data);
}

// Packs `size` zero bytes without ever holding them all: the same 1 MB block is fed again and
// again, and only the small packed output grows.
QByteArray StandInService::packedZeros(qint64 size)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const QByteArray zeros(1024 * 1024, '\0');
    QByteArray out;
    char piece[64 * 1024];
    // For 2.5 MB the rounds feed 1, 1 and 0.5 MB, the last with Z_FINISH. A size of 0 still makes
    // one round, which writes a complete gzip stream with nothing in it.
    for (qint64 left = size; left >= 0; left -= zeros.size()) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = uInt(std::min<qint64>(left, zeros.size()));
        const int flush = left <= zeros.size() ? Z_FINISH : Z_NO_FLUSH;
        // A piece filled to the brim means that zlib may have more to give, so it is asked again
        // until it leaves room.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(piece);
            stream.avail_out = sizeof(piece);
            deflate(&stream, flush);
            out.append(piece, int(sizeof(piece) - stream.avail_out));
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&stream);
    return out;
}

void StandInService::clearRequests()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_requests.clear();
}

qint64 StandInService::bytesSent() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_bytesSent;
}

// Called by the server thread and by flood threads, hence the lock. The bytes of heads and of
// chunk framing count as well.
void StandInService::countSent(qint64 bytes)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_bytesSent += bytes;
}

bool StandInService::waitForRequests(int count, int timeoutMs) const
{
    // qWaitFor() goes on processing the calling thread's events while it waits. The count starts
    // anew after clearRequests().
    return QTest::qWaitFor([&] { return requests().size() >= count; }, timeoutMs);
}

// Picks the first that applies: queued reply, handler, standing reply, kept file, new upload,
// store key, student sign-in, fixture. Choice and record are made under one lock. Handlers and
// file reads come after it, because they may lead to methods that lock m_mutex again, and a
// std::mutex cannot be taken twice by one thread.
StandInService::Reply StandInService::answer(const Request &request)
{
    Handler handler;
    QString fixtureRoot;
    Request recorded = request;
    std::optional<Reply> ready;
    Kept kept = Kept::None;
    int keptNumber = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // What the test scripted first, then what the service keeps.
        auto queued = m_queued.find(request.path);
        if (queued != m_queued.end() && !queued->isEmpty())
            ready = queued->takeFirst();
        else if (!(handler = m_handlers.value(request.path))) {
            if (m_standing.contains(request.path))
                ready = m_standing.value(request.path);
            else if (m_keptFiles.contains(request.path))
                ready = m_keptFiles.value(request.path);
            else
                kept = m_kept.value(request.path, Kept::None);
        }
        // The address is given as the request is recorded: whoever sees the
        // upload among the requests can read where its file went.
        const Part *file = kept == Kept::Uploads ? uploadedFile(request) : nullptr;
        if (file) {
            const QString suffix = QFileInfo(QString::fromUtf8(file->fileName)).suffix();
            keptNumber = ++m_uploadsKept;
            // "scan.jpeg" keeps its suffix, cut to 8 characters if longer; a name without a suffix
            // gets "bin".
            recorded.keptAddress =
                baseUrl() + keptUploadPath(keptNumber, suffix.isEmpty() ? QStringLiteral("bin") : suffix.left(8));
        }
        m_requests.append(recorded);
        fixtureRoot = m_fixtureRoot;
    }
    // Sent after the request was recorded, so whoever gets the signal finds it in requests().
    emit requestReceived(request.path);
    if (ready)
        return *ready;
    if (handler)
        return handler(request);
    // The number is above 0 only when a file was found; a request without one to an upload path
    // goes on to the fixtures.
    if (keptNumber > 0)
        return keptUploadReply(recorded, keptNumber, fixtureRoot);
    if (kept == Kept::StoreKeys)
        return storeKeyReply(request);
    // A student's login is checked against the derived password; a login without this field value
    // is answered from the fixtures.
    if (request.path == ApiPaths::kLoginCheck && request.formValue(QStringLiteral("fromStudentPoint")) == QLatin1String("1"))
        return studentSignIn(request, fixtureRoot);
    return fixtureReply(request, fixtureRoot);
}

void StandInService::setStudentSecret(const QString &secret)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_studentSecret = secret;
}

// Derives the password from the secret and the user id with HMAC-SHA256, so that the service and a
// simulated student who know the secret reach the same one without passing it along. The first 32
// hex digits, 128 bits, are used. Without a secret the result is empty, which studentSignIn()
// refuses.
QString StandInService::studentPassword(const QString &secret, qint64 userId)
{
    if (secret.isEmpty())
        return QString();
    const QByteArray digest = QMessageAuthenticationCode::hash(
        "student-password/" + QByteArray::number(userId), secret.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(32));
}

// Pads the id to 8 digits after the prefix: 42 gives "13800000042". studentSignIn() reads exactly
// 8 digits back, so ids up to 99999999 make the round trip.
QString StandInService::studentPhone(qint64 userId)
{
    return QStringLiteral("138%1").arg(userId, 8, 10, QLatin1Char('0'));
}

// Reads the user id back out of the phone number, derives that user's password again and compares
// it with the one given. A success carries a new random token, which asSent() reads out of the
// reply to remember whose it is.
StandInService::Reply StandInService::studentSignIn(const Request &request, const QString &fixtureRoot)
{
    QString secret;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        secret = m_studentSecret;
    }
    static const QRegularExpression phone(QStringLiteral("^138(\\d{8})$"));
    const QRegularExpressionMatch match = phone.match(request.formValue(QStringLiteral("mobilePhone")));
    // "00000042" becomes 42. A number of another form leaves 0, which is refused below.
    const qint64 user = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    const QString password = studentPassword(secret, user);
    const QByteArray given = request.formValue(QStringLiteral("passwordStr")).toUtf8();
    const QByteArray expected = password.toUtf8();
    // Every byte compared, whatever differs first.
    unsigned char differs = given.size() == expected.size() ? 0 : 1;
    // Positions past the end of the given text count as 0. A difference in length is already noted
    // in `differs`, so a text that is too short or too long is refused whatever its bytes are.
    for (int i = 0; i < expected.size(); ++i)
        differs |= static_cast<unsigned char>(expected.at(i) ^ (i < given.size() ? given.at(i) : 0));
    // A teacher of the fixtures never signs in as a student.
    bool teacher = false;
    for (const SignIn &signIn : fixtureSignIns(fixtureRoot))
        teacher = teacher || signIn.user == user;
    // These cases get one and the same answer, so it does not tell which of them applied.
    if (password.isEmpty() || differs || user <= 0 || teacher)
        return Reply::failure(10030, QStringLiteral("密码错误"));
    const QString token = QStringLiteral("standin-student-%1%2")
                              .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
                              .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    // The id goes as a string because signInOf() reads it with toString(), which gives an empty
    // text for a JSON number. A user_type of 1 is what marks the account as a student's there.
    return Reply::ok({{"tokenStatus", QJsonObject{{"token", token}, {"valid_duration", 604800}}},
                      {"accountDetails", QJsonObject{{"user_id", QString::number(user)},
                                                     {"mobile_phone", studentPhone(user)},
                                                     {"user_type", 1}}},
                      {"isNewUser", false}});
}

// Reads from a login reply who signed in, for replies on their way out and for fixture files
// alike. Without a statusCode of 0, a token and a positive id the result is a default one, which
// callers tell by its user.
StandInService::SignIn StandInService::signInOf(const QByteArray &replyBody)
{
    const QJsonObject body = QJsonDocument::fromJson(replyBody).object();
    const QJsonObject result = body.value(QLatin1String("returnResult")).toObject();
    const QString token = result.value(QLatin1String("tokenStatus")).toObject().value(QLatin1String("token")).toString();
    const QJsonObject account = result.value(QLatin1String("accountDetails")).toObject();
    const qint64 user = account.value(QLatin1String("user_id")).toString().toLongLong();
    if (body.value(QLatin1String("statusCode")).toInt(-1) != 0 || token.isEmpty() || user <= 0)
        return {};
    const int kStudentAccount = 1;
    return {token, user, account.value(QLatin1String("user_type")).toInt() == kStudentAccount};
}

// Collects the sign-ins of the login fixtures by token, variants for particular form fields
// included. The files are read on every call, so a changed fixture or root takes effect at once.
QHash<QString, StandInService::SignIn> StandInService::fixtureSignIns(const QString &fixtureRoot)
{
    QHash<QString, SignIn> signIns;
    if (fixtureRoot.isEmpty())
        return signIns;
    // For a login path "/a/b/login" this is the folder "a/b" below the root, and the name looked
    // for there is "login".
    const QDir folder(QDir(fixtureRoot).filePath(ApiPaths::kLoginCheck.mid(1).section(QLatin1Char('/'), 0, -2)));
    const QString name = ApiPaths::kLoginCheck.section(QLatin1Char('/'), -1);
    for (const QString &file : folder.entryList({name + QStringLiteral("*.json")}, QDir::Files)) {
        QFile fixture(folder.filePath(file));
        if (!fixture.open(QIODevice::ReadOnly))
            continue;
        const SignIn signIn = signInOf(fixture.readAll());
        if (signIn.user > 0)
            signIns.insert(signIn.token, signIn);
    }
    return signIns;
}

// Tokens sent in this run are looked up first, then those written in the fixtures, which are valid
// without any login request.
StandInService::SignIn StandInService::signInFor(const QString &userToken) const
{
    if (userToken.isEmpty())
        return {};
    QString fixtureRoot;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_signIns.constFind(userToken);
        if (found != m_signIns.constEnd())
            return found.value();
        // Copied, so that the fixture files are read without the lock.
        fixtureRoot = m_fixtureRoot;
    }
    return fixtureSignIns(fixtureRoot).value(userToken);
}

qint64 StandInService::signedInUser(const QString &userToken) const
{
    return signInFor(userToken).user;
}

// Puts a request of its own to the handler or fixture without going through answer(), so it is
// neither recorded nor signalled. It takes m_mutex itself, so the caller must not hold it.
bool StandInService::enrolled(const QString &courseScheduleId, qint64 userId)
{
    // The class as the lecturer's path answers it now: a handler's (the run
    // program's course), a standing reply's, or the fixture's for that
    // schedule (a queued reply is the next request's: left alone).
    Request request;
    request.method = "POST";
    request.path = ApiPaths::kGetCourseScheduleDetailForLecturer;
    request.form.append({QStringLiteral("courseScheduleID"), courseScheduleId});
    Handler handler;
    QString fixtureRoot;
    Reply reply;
    bool standing = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        handler = m_handlers.value(request.path);
        standing = !handler && m_standing.contains(request.path);
        if (standing)
            reply = m_standing.value(request.path);
        fixtureRoot = m_fixtureRoot;
    }
    if (!standing)
        reply = handler ? handler(request) : fixtureReply(request, fixtureRoot);
    const QJsonObject detail =
        QJsonDocument::fromJson(reply.body).object().value(QLatin1String("returnResult")).toObject();
    // A standing reply or a general fixture may describe another schedule, whose lists say nothing
    // about this one.
    if (reply.status != 200 || detail.value(QLatin1String("course_schedule_id")).toString() != courseScheduleId)
        return false;
    const QString user = QString::number(userId);
    // A bystander counts as in the class just as a participant does.
    for (const char *list : {"participants", "bystanders"}) {
        for (const QJsonValue &entry : detail.value(QLatin1String(list)).toArray()) {
            if (entry.toObject().value(QLatin1String("user_brief_info")).toObject().value(QLatin1String("user_id")).toString()
                == user)
                return true;
        }
    }
    return false;
}

// While the secret is empty, asSent() adds no tokens and course details go out as they were
// chosen.
void StandInService::setMediaTokenSecret(const QByteArray &secret)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mediaSecret = secret;
}

void StandInService::issueTokensPerEntry(const QString &folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tokenEntries = folder;
}

// Does two things to a reply before it is held or sent: remembers the sign-in that a login reply
// carries, and puts the media and message tokens into a course detail.
StandInService::Reply StandInService::asSent(const Request &request, Reply reply)
{
    if (request.path == ApiPaths::kLoginCheck && reply.status == 200) {
        const SignIn signIn = signInOf(reply.body);
        if (signIn.user > 0) {
            // Recorded before the reply leaves, so the client's first request with the token
            // already finds it. This holds for scripted login replies too.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_signIns.insert(signIn.token, signIn);
        }
    }
    QByteArray secret;
    rtsdk::TokenEntries entries;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        secret = m_mediaSecret;
        entries = rtsdk::TokenEntries(m_tokenEntries.toStdString());
    }
    const bool forStudent = request.path == ApiPaths::kGetCourseScheduleDetailForStudent;
    if (secret.isEmpty() || (!forStudent && request.path != ApiPaths::kGetCourseScheduleDetailForLecturer))
        return reply;
    const QString schedule = request.formValue(QStringLiteral("courseScheduleID"));
    bool ok = false;
    // A negative number, other text or a value above 4294967295 clears ok, so the id is known to
    // fit 32 bits.
    const quint32 user = request.formValue(QStringLiteral("userID")).toUInt(&ok, 10);
    // A ticket only for the user whose sign-in the token is, of a schedule:
    // never for another, nor for 0 (no one signs in as 0); a student's only
    // through his own path, for a class he is in, a teacher's only through
    // the lecturer's.
    const SignIn signIn = signInFor(request.formValue(QStringLiteral("userToken")));
    // When a condition fails the reply goes out unchanged, without added tokens, rather than as an
    // error.
    if (!ok || user == 0 || schedule.isEmpty() || signIn.user != qint64(user) || signIn.student != forStudent
        || (forStudent && !enrolled(schedule, user)))
        return reply;
    // When nothing answers the student's path, a student who passed the checks gets a minimal
    // detail that can carry the tokens.
    if (forStudent && reply.status == 404)
        reply = Reply::ok(QJsonObject{{"course_schedule_id", schedule}});
    QJsonObject body = QJsonDocument::fromJson(reply.body).object();
    if (reply.status != 200 || !body.value(QLatin1String("returnResult")).isObject())
        return reply;
    QJsonObject result = body.value(QLatin1String("returnResult")).toObject();
    // Counted before the reply leaves: a channel that checks the entry
    // knows of it by the time the user joins with it.
    const std::string login = std::to_string(user) + "_rtm";
    // The number issued under a key goes into the token made for the same user below, so that a
    // token and its entry belong together.
    const unsigned mediaEntry = entries.issue(rtsdk::TokenEntries::mediaKey(schedule.toStdString(), user));
    const unsigned loginEntry = entries.issue(rtsdk::TokenEntries::messageKey(login));
    result.insert(QStringLiteral("dynamic_key"),
                  QString::fromStdString(
                      rtsdk::issueMediaToken(secret.toStdString(), schedule.toStdString(), user, mediaEntry)));
    result.insert(QStringLiteral("rtm_token"),
                  QString::fromStdString(rtsdk::issueMessageToken(secret.toStdString(), login, loginEntry)));
    body.insert(QStringLiteral("returnResult"), result);
    // Written anew from the parsed object, so the members come out sorted by name and not in the
    // order of the fixture.
    reply.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return reply;
}

// Sends the first candidate file that can be read. Placeholders are filled in for JSON files
// alone; others, such as images, go out byte for byte.
StandInService::Reply StandInService::fixtureReply(const Request &request, const QString &fixtureRoot) const
{
    // A path with ".." could lead out of the fixture folder, so it gets the 404 below.
    if (!fixtureRoot.isEmpty() && !request.path.contains(QLatin1String(".."))) {
        // The leading slash is taken off because filePath() returns an absolute path as it is,
        // without the root.
        const QString base = QDir(fixtureRoot).filePath(request.path.mid(1));
        for (const QString &candidate : fixtureCandidates(base, request)) {
            QFile file(candidate);
            if (!QFileInfo(candidate).isFile() || !file.open(QIODevice::ReadOnly))
                continue;
            QByteArray body = file.readAll();
            if (candidate.endsWith(QLatin1String(".json")))
                body = expandFixture(body, baseUrl());
            return Reply::raw(body, 200, contentTypeForFile(candidate));
        }
    }
    return Reply::raw("not found", 404);
}

// Lists the particular files before the general ones: a form with courseScheduleStatus=20 tries
// "x@courseScheduleStatus=20.json", then "x.json", then "x". With several fields the order of the
// form decides.
QStringList StandInService::fixtureCandidates(const QString &base, const Request &request)
{
    // "<path>@<field>=<value>.json" answers only requests with that form
    // field, e.g. the past course list (courseScheduleStatus=20).
    QStringList candidates;
    for (const auto &field : request.form) {
        // A slash from the form would point into another folder, so a field that holds one names
        // no candidate.
        if (!field.first.contains(QLatin1Char('/')) && !field.second.contains(QLatin1Char('/'))
            && !field.second.contains(QLatin1String("..")))
            candidates.append(QStringLiteral("%1@%2=%3.json").arg(base, field.first, field.second));
    }
    candidates << base + QStringLiteral(".json") << base;
    return candidates;
}

QByteArray StandInService::expandFixture(const QByteArray &text, const QString &baseUrl)
{
    // "${base}": this server's address; "${day+N}" / "${day-N}": the date N
    // days from today as yyyy-MM-dd, so that a week of schedules is always
    // the current week.
    QString expanded = QString::fromUtf8(text);
    expanded.replace(QLatin1String("${base}"), baseUrl);
    static const QRegularExpression day(QStringLiteral("\\$\\{day([+-]\\d+)?\\}"));
    QString result;
    // Marks the end of the last placeholder; the text from there to the next one is copied as it
    // stands.
    int last = 0;
    auto it = day.globalMatch(expanded);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += expanded.midRef(last, match.capturedStart() - last);
        // A bare "${day}" captures nothing, which toInt() reads as 0, so it means today. On 30
        // January "${day+3}" gives 2 February, as addDays() carries over the month's end.
        result += QDate::currentDate().addDays(match.captured(1).toInt()).toString(QStringLiteral("yyyy-MM-dd"));
        last = match.capturedEnd();
    }
    result += expanded.midRef(last);
    return result.toUtf8();
}
