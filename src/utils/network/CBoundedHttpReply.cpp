#include "utils/network/CBoundedHttpReply.h"

#include <QMetaObject>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <cstring>

namespace {

// What is read from the socket at a time, and what the socket holds ahead.
constexpr qint64 kReadStep = 64 * 1024;

QNetworkReply::NetworkError replyErrorOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyConnectionRefusedError:
        return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyConnectionClosedError:
        return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyNotFoundError:
        return QNetworkReply::ProxyNotFoundError;
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return QNetworkReply::ProxyTimeoutError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

bool isHttps(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// A line of a header block without its line end ("\r\n", or "\n" alone).
QByteArray withoutLineEnd(const QByteArray &line)
{
    return line.endsWith('\r') ? line.left(line.size() - 1) : line;
}

} // namespace

CBoundedHttpReply::CBoundedHttpReply(const QNetworkRequest &request, QObject *parent)
    : QNetworkReply(parent)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::GetOperation);
    // Read here, in what readData gives: no second buffer in QIODevice.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
}

CBoundedHttpReply::~CBoundedHttpReply()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void CBoundedHttpReply::start()
{
    if (m_ended)
        return;
    const QUrl address = url();
    const bool secure = isHttps(address);
    if (!secure && address.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0) {
        end(ProtocolUnknownError, QStringLiteral("Protocol \"%1\" is unknown").arg(address.scheme()));
        return;
    }
    if (address.host().isEmpty()) {
        end(HostNotFoundError, QStringLiteral("No host in the address"));
        return;
    }
    const int timeoutMs = request().transferTimeout();
    if (timeoutMs > 0) {
        m_idle = new QTimer(this);
        m_idle->setSingleShot(true);
        m_idle->setInterval(timeoutMs);
        connect(m_idle, &QTimer::timeout, this, [this, timeoutMs] {
            end(TimeoutError, QStringLiteral("Nothing received for %1 ms").arg(timeoutMs));
        });
        m_idle->start();
    }
    m_socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    // The socket reads ahead of this side no more than this.
    m_socket->setReadBufferSize(kReadStep);
    connect(m_socket, &QAbstractSocket::readyRead, this, &CBoundedHttpReply::pump);
    connect(m_socket, &QAbstractSocket::disconnected, this, &CBoundedHttpReply::socketClosed);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &CBoundedHttpReply::socketError);
    const quint16 port = quint16(address.port(secure ? 443 : 80));
    if (secure) {
        auto *tls = static_cast<QSslSocket *>(m_socket);
        connect(tls, &QSslSocket::encrypted, this, &CBoundedHttpReply::sendRequest);
        tls->connectToHostEncrypted(address.host(), port);
    } else {
        connect(m_socket, &QAbstractSocket::connected, this, &CBoundedHttpReply::sendRequest);
        m_socket->connectToHost(address.host(), port);
    }
}

void CBoundedHttpReply::sendRequest()
{
    if (m_ended)
        return;
    if (m_idle)
        m_idle->start();
    const QUrl address = url();
    QByteArray target = address.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (address.hasQuery())
        target += '?' + address.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = address.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int defaultPort = isHttps(address) ? 443 : 80;
    if (address.port(defaultPort) != defaultPort)
        host += ':' + QByteArray::number(address.port());
    QByteArray head = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    bool userAgent = false;
    for (const QByteArray &name : request().rawHeaderList()) {
        const QByteArray value = request().rawHeader(name);
        const QByteArray lower = name.toLower();
        // Ours to send; a line break would start a header of its own.
        if (lower == "host" || lower == "connection" || name.contains('\n') || name.contains('\r')
            || value.contains('\n') || value.contains('\r'))
            continue;
        userAgent = userAgent || lower == "user-agent";
        head += name + ": " + value + "\r\n";
    }
    // What Qt's manager sends.
    if (!userAgent)
        head += "User-Agent: Mozilla/5.0\r\n";
    head += "Connection: close\r\n\r\n";
    m_socket->write(head);
}

void CBoundedHttpReply::pump()
{
    bool progressed = true;
    bool bodyGrew = false;
    while (!m_ended && progressed) {
        progressed = false;
        // What the socket holds comes in as the reader's buffer has room.
        if (bodyRoom() > 0 && m_in.size() < kReadStep && m_socket && m_socket->bytesAvailable() > 0) {
            m_in += m_socket->read(kReadStep - m_in.size());
            progressed = true;
            if (m_idle)
                m_idle->start();
        }
        const qint64 before = m_received;
        const int inBefore = m_in.size();
        const Stage stageBefore = m_stage;
        switch (m_stage) {
        case Stage::Head:
            if (takeHead())
                headerDone();
            break;
        case Stage::Body: {
            qint64 take = m_in.size();
            if (m_length >= 0)
                take = qMin(take, m_length - m_received);
            takeBodyBytes(take);
            if (m_length >= 0 && m_received == m_length)
                m_stage = Stage::Done;
            break;
        }
        case Stage::ChunkSize: {
            const int lineEnd = m_in.indexOf('\n');
            if (lineEnd < 0) {
                if (m_in.size() > kMaxChunkLineBytes)
                    end(ProtocolFailure, QStringLiteral("A chunk's size line over %1 bytes").arg(kMaxChunkLineBytes));
                break;
            }
            if (lineEnd > kMaxChunkLineBytes) {
                end(ProtocolFailure, QStringLiteral("A chunk's size line over %1 bytes").arg(kMaxChunkLineBytes));
                break;
            }
            QByteArray line = withoutLineEnd(m_in.left(lineEnd));
            m_in.remove(0, lineEnd + 1);
            const int extension = line.indexOf(';');
            if (extension >= 0)
                line.truncate(extension);
            line = line.trimmed();
            bool ok = false;
            const qint64 size = line.size() <= 15 ? line.toLongLong(&ok, 16) : -1;
            if (!ok || size < 0) {
                end(ProtocolFailure, QStringLiteral("A chunk's size is no number"));
                break;
            }
            m_chunkLeft = size;
            m_stage = size == 0 ? Stage::Trailer : Stage::ChunkData;
            break;
        }
        case Stage::ChunkData:
            takeBodyBytes(qMin<qint64>(m_in.size(), m_chunkLeft));
            m_chunkLeft -= m_received - before;
            if (m_chunkLeft == 0)
                m_stage = Stage::ChunkEnd;
            break;
        case Stage::ChunkEnd: {
            const int lineEnd = m_in.indexOf('\n');
            if (lineEnd < 0) {
                if (m_in.size() > 1)
                    end(ProtocolFailure, QStringLiteral("A chunk runs past its size"));
                break;
            }
            if (!withoutLineEnd(m_in.left(lineEnd)).isEmpty()) {
                end(ProtocolFailure, QStringLiteral("A chunk runs past its size"));
                break;
            }
            m_in.remove(0, lineEnd + 1);
            m_stage = Stage::ChunkSize;
            break;
        }
        case Stage::Trailer:
            if (takeTrailer())
                m_stage = Stage::Done;
            break;
        case Stage::Done:
            break;
        }
        bodyGrew = bodyGrew || m_received != before;
        progressed = progressed || m_in.size() != inBefore || m_stage != stageBefore;
        if (m_stage == Stage::Done)
            break;
    }
    if (bodyGrew && !m_ended) {
        emit downloadProgress(m_received, m_chunked ? -1 : m_length);
        emit readyRead();
    }
    if (m_stage == Stage::Done && !m_ended)
        end(NoError, QString());
}

bool CBoundedHttpReply::countLine(const QByteArray &line)
{
    m_headerBytes += line.size() + 2;
    if (m_headerBytes > kMaxHeaderBytes) {
        end(ProtocolFailure, QStringLiteral("Headers over %1 bytes").arg(kMaxHeaderBytes));
        return false;
    }
    if (!line.isEmpty() && ++m_headerLines > kMaxHeaderLines) {
        end(ProtocolFailure, QStringLiteral("Headers over %1 lines").arg(kMaxHeaderLines));
        return false;
    }
    return true;
}

bool CBoundedHttpReply::nextHeaderLine(QByteArray *line)
{
    const int lineEnd = m_in.indexOf('\n');
    if (lineEnd < 0) {
        // A line that never ends is held to the same bound.
        if (m_headerBytes + m_in.size() > kMaxHeaderBytes)
            end(ProtocolFailure, QStringLiteral("Headers over %1 bytes").arg(kMaxHeaderBytes));
        return false;
    }
    *line = withoutLineEnd(m_in.left(lineEnd));
    m_in.remove(0, lineEnd + 1);
    return true;
}

bool CBoundedHttpReply::takeHead()
{
    QByteArray line;
    while (nextHeaderLine(&line)) {
        if (m_statusLine.isEmpty()) {
            // The status line counts by its bytes.
            m_headerBytes += line.size() + 2;
            if (m_headerBytes > kMaxHeaderBytes) {
                end(ProtocolFailure, QStringLiteral("Headers over %1 bytes").arg(kMaxHeaderBytes));
                return false;
            }
            const QList<QByteArray> parts = line.split(' ');
            bool ok = false;
            const int status = parts.size() >= 2 && parts.at(1).size() == 3 ? parts.at(1).toInt(&ok) : 0;
            if (!line.startsWith("HTTP/1.") || !ok || status < 100) {
                end(ProtocolFailure, QStringLiteral("No HTTP reply"));
                return false;
            }
            m_statusLine = line;
            m_status = status;
            continue;
        }
        if (!countLine(line))
            return false;
        if (line.isEmpty()) {
            // An interim reply (100 Continue) is followed by the real one.
            if (m_status < 200) {
                m_statusLine.clear();
                m_fields.clear();
                continue;
            }
            return true;
        }
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue; // no header: skipped, as Qt does
        const QByteArray name = line.left(colon).trimmed();
        // A file's server keeps no cookies here: counted, never read.
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            continue;
        m_fields.append({name, line.mid(colon + 1).trimmed()});
    }
    return false;
}

bool CBoundedHttpReply::takeTrailer()
{
    QByteArray line;
    while (nextHeaderLine(&line)) {
        if (!countLine(line))
            return false;
        if (line.isEmpty())
            return true;
    }
    return false;
}

void CBoundedHttpReply::headerDone()
{
    // The lines of one name as Qt joins them.
    QList<QByteArray> names;
    QList<QByteArray> values;
    QList<QByteArray> lengths;
    QByteArray transferEncoding;
    for (const auto &field : qAsConst(m_fields)) {
        const QByteArray lower = field.first.toLower();
        if (lower == "content-length") {
            lengths.append(field.second);
            continue;
        }
        if (lower == "transfer-encoding")
            transferEncoding += (transferEncoding.isEmpty() ? "" : ",") + field.second.toLower();
        const int index = names.indexOf(lower);
        if (index < 0) {
            names.append(lower);
            values.append(field.second);
        } else {
            values[index] += ", " + field.second;
        }
    }
    m_fields.clear();
    const QList<QByteArray> codings = transferEncoding.split(',');
    m_chunked = !transferEncoding.isEmpty() && codings.last().trimmed() == "chunked";
    if (transferEncoding.isEmpty() && !lengths.isEmpty()) {
        // One length, however often it is named: two would leave the end unknown.
        for (const QByteArray &length : qAsConst(lengths)) {
            bool ok = false;
            const qint64 value = length.toLongLong(&ok);
            bool digits = !length.isEmpty();
            for (const char c : length)
                digits = digits && c >= '0' && c <= '9';
            if (!ok || !digits || (m_length >= 0 && value != m_length)) {
                end(ProtocolFailure, QStringLiteral("No single Content-Length"));
                return;
            }
            m_length = value;
        }
        names.append("content-length");
        values.append(QByteArray::number(m_length));
    }
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_status);
    // "HTTP/1.1 200 OK": what follows the code.
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(m_statusLine.mid(13)));
    for (int i = 0; i < names.size(); ++i)
        setRawHeader(names.at(i), values.at(i));
    const bool noBody = m_status == 204 || m_status == 304 || m_length == 0;
    m_stage = noBody ? Stage::Done : m_chunked ? Stage::ChunkSize : Stage::Body;
    emit metaDataChanged();
}

qint64 CBoundedHttpReply::bodyRoom() const
{
    // Once the connection has ended, its socket holds no more than its own
    // buffer: that is taken whole.
    const qint64 limit = readBufferSize();
    if (limit <= 0 || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return kReadStep;
    return qMax<qint64>(0, limit - m_body.size());
}

void CBoundedHttpReply::takeBodyBytes(qint64 size)
{
    size = qMin(size, bodyRoom());
    if (size <= 0)
        return;
    m_body += m_in.left(int(size));
    m_in.remove(0, int(size));
    m_received += size;
}

qint64 CBoundedHttpReply::bytesAvailable() const
{
    return QNetworkReply::bytesAvailable() + m_body.size();
}

qint64 CBoundedHttpReply::readData(char *data, qint64 maxSize)
{
    if (m_body.isEmpty())
        return m_ended ? -1 : 0;
    const qint64 size = qMin<qint64>(maxSize, m_body.size());
    std::memcpy(data, m_body.constData(), size_t(size));
    m_body.remove(0, int(size));
    // Room again: what waits in the socket comes in, once the reader is done.
    if (!m_ended && m_socket && m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &CBoundedHttpReply::pump, Qt::QueuedConnection);
    return size;
}

void CBoundedHttpReply::socketClosed()
{
    if (m_ended)
        return;
    // What the socket still holds is taken first.
    pump();
    if (m_ended)
        return;
    // A body without a length ends with the connection.
    if (m_stage == Stage::Body && m_length < 0) {
        end(NoError, QString());
        return;
    }
    end(RemoteHostClosedError, QStringLiteral("Connection closed before the reply's end"));
}

void CBoundedHttpReply::socketError()
{
    if (m_ended || !m_socket)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    if (error == QAbstractSocket::RemoteHostClosedError) {
        socketClosed();
        return;
    }
    end(replyErrorOf(error), m_socket->errorString());
}

void CBoundedHttpReply::abort()
{
    if (m_ended)
        return;
    end(OperationCanceledError, QStringLiteral("Operation canceled"));
    QIODevice::close();
}

void CBoundedHttpReply::end(NetworkError error, const QString &text)
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_idle)
        m_idle->stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    m_in.clear();
    if (error != NoError) {
        m_body.clear();
        setError(error, text);
    }
    setFinished(true);
    if (error != NoError)
        emit errorOccurred(error);
    emit readChannelFinished();
    emit finished();
}
