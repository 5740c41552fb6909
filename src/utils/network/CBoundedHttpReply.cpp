#include "utils/network/CBoundedHttpReply.h"

#include <QMetaObject>
#include <QNetworkProxyFactory>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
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

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A chunk's size line (without its "\n") read in place as Qt's manager
// reads it: what precedes any extension, trimmed, a hexadecimal number of
// at most 15 digits. No copy of the line: a body may have many chunks.
bool chunkSizeOf(const char *line, int length, qint64 *size)
{
    if (length > 0 && line[length - 1] == '\r')
        --length;
    // What servers write: hexadecimal digits alone.
    if (length > 0 && length <= 15) {
        qint64 value = 0;
        int i = 0;
        for (; i < length; ++i) {
            const char c = line[i];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0)
                break;
            value = value * 16 + digit;
        }
        if (i == length) {
            *size = value;
            return true;
        }
    }
    if (const void *extension = length > 0 ? std::memchr(line, ';', size_t(length)) : nullptr)
        length = int(static_cast<const char *>(extension) - line);
    while (length > 0 && isAsciiSpace(line[0])) {
        ++line;
        --length;
    }
    while (length > 0 && isAsciiSpace(line[length - 1]))
        --length;
    if (length == 0 || length > 15)
        return false;
    char digits[16];
    std::memcpy(digits, line, size_t(length));
    digits[length] = '\0';
    char *end = nullptr;
    const long long value = std::strtoll(digits, &end, 16);
    if (end != digits + length || value < 0)
        return false;
    *size = value;
    return true;
}

// Whether a Proxy-Authenticate field offers Basic among its challenges.
bool offersBasic(const QByteArray &field)
{
    for (const QByteArray &part : field.split(',')) {
        const QByteArray word = part.trimmed();
        if (word.size() >= 5 && qstrnicmp(word.constData(), "basic", 5) == 0
            && (word.size() == 5 || word.at(5) == ' '))
            return true;
    }
    return false;
}

// Why a proxy that asks for a password is not answered: what the teacher
// is told.
QString passwordRefusal(const QNetworkProxy &proxy, bool sent)
{
    const QString name = QStringLiteral("%1:%2").arg(proxy.hostName()).arg(proxy.port());
    if (sent)
        return QStringLiteral("The proxy %1 refused the password set for it").arg(name);
    if (proxy.user().isEmpty())
        return QStringLiteral("The proxy %1 asks for a password, and none is set").arg(name);
    return QStringLiteral("The proxy %1 asks for a password in a way this client does not answer (Basic only)").arg(name);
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
    // The first proxy that can carry the request, as Qt's manager picks
    // it: an HTTP proxy takes a plain request itself, anything that tunnels
    // (a SOCKS or HTTP proxy, or none) carries either.
    m_forwardProxy = QNetworkProxy(QNetworkProxy::DefaultProxy);
    m_tunnelProxy = QNetworkProxy(QNetworkProxy::DefaultProxy);
    for (const QNetworkProxy &proxy : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(address))) {
        if (!secure && (proxy.capabilities() & QNetworkProxy::CachingCapability)
            && (proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::HttpCachingProxy)) {
            m_forwardProxy = proxy;
            m_tunnelProxy = QNetworkProxy(QNetworkProxy::NoProxy);
            break;
        }
        if (proxy.isTransparentProxy()) {
            m_forwardProxy = QNetworkProxy(QNetworkProxy::NoProxy);
            m_tunnelProxy = proxy;
            break;
        }
    }
    if (m_tunnelProxy.type() == QNetworkProxy::DefaultProxy) {
        end(ProxyNotFoundError, QStringLiteral("No suitable proxy found"));
        return;
    }
    connectSocket();
}

void CBoundedHttpReply::connectSocket()
{
    const QUrl address = url();
    const bool secure = isHttps(address);
    m_socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    // Set, never left to the socket: it would ask for a proxy of its own.
    m_socket->setProxy(m_tunnelProxy);
    // The socket reads ahead of this side no more than this.
    m_socket->setReadBufferSize(kReadStep);
    connect(m_socket, &QAbstractSocket::readyRead, this, &CBoundedHttpReply::pump);
    connect(m_socket, &QAbstractSocket::disconnected, this, &CBoundedHttpReply::socketClosed);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &CBoundedHttpReply::socketError);
    if (secure) {
        auto *tls = static_cast<QSslSocket *>(m_socket);
        connect(tls, &QSslSocket::encrypted, this, &CBoundedHttpReply::sendRequest);
        tls->connectToHostEncrypted(address.host(), quint16(address.port(443)));
    } else if (m_forwardProxy.type() != QNetworkProxy::NoProxy) {
        connect(m_socket, &QAbstractSocket::connected, this, &CBoundedHttpReply::sendRequest);
        m_socket->connectToHost(m_forwardProxy.hostName(), m_forwardProxy.port());
    } else {
        connect(m_socket, &QAbstractSocket::connected, this, &CBoundedHttpReply::sendRequest);
        m_socket->connectToHost(address.host(), quint16(address.port(80)));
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
    const bool forward = m_forwardProxy.type() != QNetworkProxy::NoProxy;
    // To an HTTP proxy the request names the whole address.
    if (forward)
        target = "http://" + host + target;
    QByteArray head = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    if (forward && m_proxyPasswordSent) {
        const QByteArray credentials = m_forwardProxy.user().toUtf8() + ':' + m_forwardProxy.password().toUtf8();
        head += "Proxy-Authorization: Basic " + credentials.toBase64() + "\r\n";
    }
    bool userAgent = false;
    for (const QByteArray &name : request().rawHeaderList()) {
        const QByteArray value = request().rawHeader(name);
        const QByteArray lower = name.toLower();
        // Ours to send; a line break would start a header of its own.
        if (lower == "host" || lower == "connection" || lower == "proxy-authorization" || name.contains('\n') || name.contains('\r')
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
    const qint64 before = m_received;
    while (!m_ended) {
        take();
        if (m_ended || m_stage == Stage::Done || !readMore())
            break;
    }
    if (m_received != before && !m_ended) {
        emit downloadProgress(m_received, m_chunked ? -1 : m_length);
        emit readyRead();
    }
    if (m_stage == Stage::Done && !m_ended)
        end(NoError, QString());
}

bool CBoundedHttpReply::readMore()
{
    if (bodyRoom() <= 0 || !m_socket || m_socket->bytesAvailable() <= 0)
        return false;
    // What was taken goes once per read, not once per piece taken: a body
    // of many small chunks would move the read-ahead for each.
    if (m_inAt > 0) {
        m_in.remove(0, m_inAt);
        m_inAt = 0;
    }
    const int held = m_in.size();
    if (held >= kReadStep)
        return false;
    // Kept when emptied: the read-ahead is filled again and again.
    if (m_in.capacity() < kReadStep)
        m_in.reserve(int(kReadStep));
    m_in.resize(int(kReadStep));
    const qint64 got = m_socket->read(m_in.data() + held, kReadStep - held);
    m_in.resize(held + int(qMax<qint64>(0, got)));
    if (got <= 0)
        return false;
    if (m_idle)
        m_idle->start();
    return true;
}

void CBoundedHttpReply::take()
{
    switch (m_stage) {
    case Stage::Head:
        if (!takeHead())
            return;
        headerDone();
        if (m_ended || m_stage == Stage::Head || m_stage == Stage::Done)
            return;
        take();
        return;
    case Stage::Body: {
        qint64 size = m_in.size() - m_inAt;
        if (m_length >= 0)
            size = qMin(size, m_length - m_received);
        takeBodyBytes(size);
        if (m_length >= 0 && m_received == m_length)
            m_stage = Stage::Done;
        return;
    }
    case Stage::ChunkSize:
    case Stage::ChunkData:
    case Stage::ChunkEnd:
        takeChunks();
        if (m_stage != Stage::Trailer)
            return;
        Q_FALLTHROUGH();
    case Stage::Trailer:
        if (takeTrailer())
            m_stage = Stage::Done;
        return;
    case Stage::Done:
        return;
    }
}

void CBoundedHttpReply::takeChunks()
{
    // Asked once: nothing but this loop fills the reader's buffer meanwhile.
    qint64 room = bodyRoom();
    while (!m_ended) {
        const char *const at = m_in.constData() + m_inAt;
        const int held = m_in.size() - m_inAt;
        switch (m_stage) {
        case Stage::ChunkSize: {
            const int scan = qMin(held, kMaxChunkLineBytes + 1);
            const void *found = scan > 0 ? std::memchr(at, '\n', size_t(scan)) : nullptr;
            if (!found) {
                if (held > kMaxChunkLineBytes)
                    end(ProtocolFailure, QStringLiteral("A chunk's size line over %1 bytes").arg(kMaxChunkLineBytes));
                return;
            }
            const int lineEnd = int(static_cast<const char *>(found) - at);
            qint64 size = 0;
            if (!chunkSizeOf(at, lineEnd, &size)) {
                end(ProtocolFailure, QStringLiteral("A chunk's size is no number"));
                return;
            }
            m_inAt += lineEnd + 1;
            m_chunkLeft = size;
            if (size == 0) {
                m_stage = Stage::Trailer;
                return;
            }
            // Each chunk costs its framing whatever it carries: chunks of a
            // few bytes each, which no server writes, are not read on.
            if (m_chunks >= kChunksBeforeJudging && m_received < m_chunks * kMinChunkAverageBytes) {
                end(ProtocolFailure, QStringLiteral("Chunks averaging under %1 bytes over %2 chunks: no server frames a file so")
                                         .arg(kMinChunkAverageBytes)
                                         .arg(m_chunks));
                return;
            }
            ++m_chunks;
            m_stage = Stage::ChunkData;
            break;
        }
        case Stage::ChunkData: {
            const int size = int(qMin(qMin<qint64>(held, m_chunkLeft), room));
            if (size > 0) {
                m_body.append(at, size);
                m_inAt += size;
                m_received += size;
                m_chunkLeft -= size;
                room -= size;
            }
            if (m_chunkLeft > 0)
                return; // more to come, or no room for it now
            m_stage = Stage::ChunkEnd;
            break;
        }
        case Stage::ChunkEnd:
            // "\r\n", or "\n" alone.
            if (held >= 1 && at[0] == '\n') {
                m_inAt += 1;
            } else if (held >= 2 && at[0] == '\r' && at[1] == '\n') {
                m_inAt += 2;
            } else if (held >= 2 || (held == 1 && at[0] != '\r')) {
                end(ProtocolFailure, QStringLiteral("A chunk runs past its size"));
                return;
            } else {
                return;
            }
            m_stage = Stage::ChunkSize;
            break;
        default:
            return;
        }
    }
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
    const char *const at = m_in.constData() + m_inAt;
    const int held = m_in.size() - m_inAt;
    const void *found = held > 0 ? std::memchr(at, '\n', size_t(held)) : nullptr;
    if (!found) {
        // A line that cannot end within the bound fails now.
        if (m_headerBytes + held + 1 > kMaxHeaderBytes)
            end(ProtocolFailure, QStringLiteral("Headers over %1 bytes").arg(kMaxHeaderBytes));
        return false;
    }
    const int lineEnd = int(static_cast<const char *>(found) - at);
    *line = QByteArray(at, lineEnd > 0 && at[lineEnd - 1] == '\r' ? lineEnd - 1 : lineEnd);
    m_inAt += lineEnd + 1;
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
    if (m_status == 407 && m_forwardProxy.type() != QNetworkProxy::NoProxy) {
        QList<QByteArray> challenges;
        for (const auto &field : qAsConst(m_fields))
            if (field.first.compare("Proxy-Authenticate", Qt::CaseInsensitive) == 0)
                challenges.append(field.second);
        m_fields.clear();
        proxyAsksForPassword(challenges);
        return;
    }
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

void CBoundedHttpReply::proxyAsksForPassword(const QList<QByteArray> &challenges)
{
    const bool basic = std::any_of(challenges.begin(), challenges.end(), offersBasic);
    if (m_proxyPasswordSent || m_forwardProxy.user().isEmpty() || !basic) {
        end(ProxyAuthenticationRequiredError, passwordRefusal(m_forwardProxy, m_proxyPasswordSent));
        return;
    }
    // Asked again with the password, on a connection of its own as every
    // request here is. The socket is in the middle of telling us this.
    m_proxyPasswordSent = true;
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
    m_in.clear();
    m_inAt = 0;
    m_statusLine.clear();
    m_headerLines = 0;
    m_headerBytes = 0;
    m_status = 0;
    m_stage = Stage::Head;
    connectSocket();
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
    m_body.append(m_in.constData() + m_inAt, int(size));
    m_inAt += int(size);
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
    if (error == QAbstractSocket::ProxyAuthenticationRequiredError) {
        // The socket's tunnel answers with the proxy's password itself.
        end(ProxyAuthenticationRequiredError, passwordRefusal(m_tunnelProxy, !m_tunnelProxy.user().isEmpty()));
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
    m_inAt = 0;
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
