#include "utils/CHttpClient.h"

#include "platform/http/AppInfo.h"
#include "utils/CBoundedInflater.h"
#include "utils/CLog.h"
#include "utils/CSqliteHelper.h"
#include "utils/TimeUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHttpMultiPart>
#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>
#include <QDateTime>
#include <QNetworkReply>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>

namespace {

struct Pool
{
    QMutex mutex;
    QMap<int, CHttpClient *> clients;
    int counter = 1; // raised before each use: the first id is 2
};

Pool &pool()
{
    static Pool instance;
    return instance;
}

// The cookies of each host as last answered, shared by all clients. Kept per
// host so that one service's cookies never travel to another host.
struct SharedCookies
{
    QMutex mutex;
    QHash<QString, QList<QNetworkCookie>> byHost;
};

SharedCookies &sharedCookies()
{
    static SharedCookies instance;
    return instance;
}

std::atomic<int> &transferTimeoutMs()
{
    static std::atomic<int> value{CHttpClient::kDefaultTransferTimeoutMs};
    return value;
}

std::atomic<int> &deadlineMs()
{
    static std::atomic<int> value{CHttpClient::kDefaultDeadlineMs};
    return value;
}

std::atomic<qint64> &minUploadRate()
{
    static std::atomic<qint64> value{CHttpClient::kMinUploadBytesPerSecond};
    return value;
}

// An upload's floor and the shortest window it is judged over.
struct UploadFloor
{
    std::atomic<qint64> bytesPerSecond{CHttpClient::kUploadFloorBytesPerSecond};
    std::atomic<int> shortestWindowMs{CHttpClient::kUploadWindowMs};
};

UploadFloor &uploadFloor()
{
    static UploadFloor instance;
    return instance;
}

// A quoted value of a Content-Disposition header: quotes and line breaks would
// end the value or the header, so they travel percent-encoded as browsers do.
QByteArray dispositionValue(const QString &text)
{
    QByteArray value = text.toUtf8();
    value.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + value + '"';
}

} // namespace

CHttpClient::CHttpClient()
{
    connect(&m_manager, &QNetworkAccessManager::finished, this, &CHttpClient::serviceRequestFinished);
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_lastReply && !m_lastReply->isFinished())
            giveUp(m_lastReply, QStringLiteral("no whole reply within %1 ms").arg(m_deadline.interval()));
    });
    connect(&m_uploadFloorCheck, &QTimer::timeout, this, &CHttpClient::checkUploadFloor);
}

CHttpClient::~CHttpClient()
{
    m_manager.disconnect(this);
    if (m_lastReply && !m_lastReply->isFinished()) {
        m_lastReply->disconnect(this);
        m_lastReply->abort();
    }
}

CHttpClient *CHttpClient::createClient()
{
    Pool &p = pool();
    QMutexLocker lock(&p.mutex);
    auto *client = new CHttpClient;
    client->m_poolId = ++p.counter;
    p.clients.insert(client->m_poolId, client);
    return client;
}

void CHttpClient::removeFromPool(int id)
{
    Pool &p = pool();
    QMutexLocker lock(&p.mutex);
    p.clients.remove(id);
}

int CHttpClient::poolSize()
{
    Pool &p = pool();
    QMutexLocker lock(&p.mutex);
    return p.clients.size();
}

QString CHttpClient::buildQueryString(const QMap<QString, QString> &params)
{
    QByteArray text;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (!text.isEmpty())
            text += '&';
        text += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    return QString::fromLatin1(text);
}

void CHttpClient::setTransferTimeout(int milliseconds)
{
    transferTimeoutMs() = milliseconds > 0 ? milliseconds : kDefaultTransferTimeoutMs;
}

int CHttpClient::transferTimeout()
{
    return transferTimeoutMs();
}

void CHttpClient::setDeadlineForTesting(int milliseconds)
{
    deadlineMs() = milliseconds > 0 ? milliseconds : kDefaultDeadlineMs;
}

int CHttpClient::deadline()
{
    return deadlineMs();
}

void CHttpClient::setMinUploadRateForTesting(qint64 bytesPerSecond)
{
    minUploadRate() = bytesPerSecond > 0 ? bytesPerSecond : kMinUploadBytesPerSecond;
}

qint64 CHttpClient::minUploadBytesPerSecond()
{
    return minUploadRate();
}

void CHttpClient::setUploadFloorForTesting(qint64 bytesPerSecond, int windowMs)
{
    uploadFloor().bytesPerSecond = bytesPerSecond > 0 ? bytesPerSecond : kUploadFloorBytesPerSecond;
    uploadFloor().shortestWindowMs = windowMs > 0 ? windowMs : kUploadWindowMs;
}

qint64 CHttpClient::uploadFloorBytesPerSecond()
{
    return uploadFloor().bytesPerSecond;
}

qint64 CHttpClient::systemSendBufferBytes()
{
    // The third of "min default max": what the system lets a send buffer
    // grow to by itself.
    static const qint64 bytes = [] {
        QFile file(QStringLiteral("/proc/sys/net/ipv4/tcp_wmem"));
        const QList<QByteArray> values =
            file.open(QIODevice::ReadOnly) ? file.read(256).simplified().split(' ') : QList<QByteArray>();
        const qint64 largest = values.size() == 3 ? values[2].toLongLong() : 0;
        return largest > 0 ? largest : qint64(4 * 1024 * 1024);
    }();
    return bytes;
}

int CHttpClient::uploadWindowMs()
{
    // Two of the steps in which a line at the sized pace is seen to move.
    const qint64 sizedPace = uploadFloorBytesPerSecond() * kUploadWindowPaceFactor;
    const qint64 stepsMs = 2 * (systemSendBufferBytes() / 3) * 1000 / sizedPace;
    return int(std::min<qint64>(std::max<qint64>(uploadFloor().shortestWindowMs, stepsMs), std::numeric_limits<int>::max()));
}

int CHttpClient::poolId() const
{
    return m_poolId;
}

QByteArray CHttpClient::takeBody()
{
    const QByteArrayList pieces = std::exchange(m_pieces, QByteArrayList());
    m_bodySize = 0;
    return pieces.size() == 1 ? pieces.first() : pieces.join();
}

bool CHttpClient::fitsLastPiece(int size) const
{
    // Room made for it already (an announced length), or small reads that
    // together stay small: a body sent a few bytes at a time is not kept as
    // thousands of arrays.
    if (m_pieces.isEmpty())
        return false;
    const QByteArray &last = m_pieces.last();
    return last.capacity() - last.size() >= size || last.size() + size <= kPieceBytes;
}

void CHttpClient::keep(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    // A large read is kept as Qt handed it over, without a copy.
    if (fitsLastPiece(bytes.size()))
        m_pieces.last().append(bytes);
    else
        m_pieces.append(bytes);
    m_bodySize += bytes.size();
}

void CHttpClient::keep(const char *data, int size)
{
    // The unpacker's output lives in its buffer: a piece of its own is a copy.
    keep(fitsLastPiece(size) ? QByteArray::fromRawData(data, size) : QByteArray(data, size));
}

void CHttpClient::prepareRequest(const QUrl &url)
{
    m_request = QNetworkRequest(url);
    m_request.setTransferTimeout(transferTimeout());
    // What the last send left.
    m_uploadFloorCheck.stop();
    m_abortReason.clear();
    m_inflater.reset();
    m_pieces.clear();
    m_bodySize = 0;
    setRequestCookies(url);
}

void CHttpClient::guard(QNetworkReply *reply, qint64 uploadBytes)
{
    // The body is taken as it arrives and Qt reads no further ahead than
    // this, so a body never costs much more than the limit, however fast it
    // comes. Qt takes the size only once it started the send (queued after
    // this), and not at all when a deferred start came later: then from the
    // headers on.
    auto readAhead = [reply] { reply->setReadBufferSize(kReadAheadBytes); };
    QMetaObject::invokeMethod(reply, readAhead, Qt::QueuedConnection);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, readAhead] {
        readAhead();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            checkSize(reply, length.toLongLong(), true);
        // The room a plain body of announced length needs, at once: it then
        // arrives into one block, written once. (What a packed body unpacks
        // to is not announced.)
        if (length.isValid() && m_abortReason.isEmpty() && m_pieces.isEmpty()
            && !reply->hasRawHeader("Content-Encoding") && length.toLongLong() > 0) {
            m_pieces.append(QByteArray());
            m_pieces.last().reserve(int(length.toLongLong()));
        }
        if (!m_inflater) {
            m_inflater = CBoundedInflater::forContentEncoding(reply->rawHeader("Content-Encoding"), kMaxReplyBytes);
            // Packed in a way this side cannot undo: refused before any byte.
            if (m_inflater && !m_inflater->problem().isEmpty() && m_abortReason.isEmpty())
                giveUp(reply, QStringLiteral("reply body %1").arg(m_inflater->problem()));
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { collect(reply); });
    if (uploadBytes <= 0) {
        m_deadline.start(deadline());
        return;
    }
    // An upload goes on as long as its bytes move at the floor's pace over
    // the window, however long it takes; one slower than that ends. The
    // reply's deadline starts with the last byte handed to the system, which
    // may still hold up to its send buffer of them: those get the time they
    // take at the slowest line allowed. (Qt's own transfer time-out is off
    // for an upload: it would count the time the system sends what it holds
    // as a stall.)
    m_deadline.stop();
    m_uploadClock.start();
    m_uploadWindowMs = uploadWindowMs();
    m_uploadSent.assign(1, {0, 0});
    // Judged often enough that an upload ends soon after it fell short.
    m_uploadFloorCheck.start(std::max(100, m_uploadWindowMs / 16));
    m_halfSentAtMs = -1;
    connect(reply, &QNetworkReply::uploadProgress, this, [this, reply, uploadBytes](qint64 sent, qint64 total) {
        if (reply != m_lastReply || !m_abortReason.isEmpty() || m_deadline.isActive())
            return;
        if (total <= 0 || sent < total) {
            // Counts within a tenth of a second make one: a fast upload
            // reports every few kilobytes.
            const qint64 now = m_uploadClock.elapsed();
            if (m_uploadSent.size() > 1 && now - m_uploadSent.back().first < 100)
                m_uploadSent.back() = {now, sent};
            else
                m_uploadSent.emplace_back(now, sent);
            if (total > 0 && sent * 2 >= total && m_halfSentAtMs < 0) {
                m_halfSentAtMs = m_uploadClock.elapsed();
                m_halfSentBytes = sent;
            }
            return;
        }
        m_uploadFloorCheck.stop();
        // The line's pace as the second half went, when it took a while to
        // tell; a line slower than the slowest allowed gets its own time.
        qint64 rate = minUploadBytesPerSecond();
        const qint64 secondHalfMs = m_uploadClock.elapsed() - m_halfSentAtMs;
        if (m_halfSentAtMs >= 0 && secondHalfMs >= 1000)
            rate = std::min(rate, std::max<qint64>(1, (total - m_halfSentBytes) * 1000 / secondHalfMs));
        const qint64 held = std::min(uploadBytes, systemSendBufferBytes());
        const qint64 ms = deadline() + held * 1000 / rate;
        m_deadline.start(int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
    });
}

void CHttpClient::checkUploadFloor()
{
    if (!m_lastReply || m_lastReply->isFinished() || !m_abortReason.isEmpty())
        return;
    const qint64 now = m_uploadClock.elapsed();
    if (now < m_uploadWindowMs)
        return;
    // What was handed over when the window began: the last count before it.
    const qint64 windowStart = now - m_uploadWindowMs;
    while (m_uploadSent.size() > 1 && m_uploadSent[1].first <= windowStart)
        m_uploadSent.pop_front();
    const qint64 moved = m_uploadSent.back().second - m_uploadSent.front().second;
    const qint64 floor = uploadFloorBytesPerSecond() * m_uploadWindowMs / 1000;
    if (moved < floor)
        giveUp(m_lastReply, QStringLiteral("upload stalled: %1 bytes sent in the last %2 ms, under the floor of %3")
                                .arg(moved)
                                .arg(m_uploadWindowMs)
                                .arg(floor));
}

void CHttpClient::collect(QNetworkReply *reply)
{
    const QByteArray bytes = reply->readAll();
    if (!m_abortReason.isEmpty())
        return;
    if (!m_inflater) {
        // Judged before it is kept: a body past the limit is not grown to
        // hold what is given up anyway.
        checkSize(reply, m_bodySize + bytes.size(), false);
        if (m_abortReason.isEmpty())
            keep(bytes);
        return;
    }
    const bool unpacked = m_inflater->feed(bytes, [this](const char *data, int size) {
        keep(data, size);
        return true;
    });
    if (!unpacked)
        giveUp(reply, QStringLiteral("reply body %1").arg(m_inflater->problem()));
}

void CHttpClient::checkSize(QNetworkReply *reply, qint64 bytes, bool announced)
{
    if (bytes <= kMaxReplyBytes || !m_abortReason.isEmpty())
        return;
    giveUp(reply, QStringLiteral("reply body %1 %2 bytes, over the limit of %3")
                      .arg(announced ? QStringLiteral("announced as") : QStringLiteral("past"))
                      .arg(bytes)
                      .arg(kMaxReplyBytes));
}

void CHttpClient::giveUp(QNetworkReply *reply, const QString &reason)
{
    m_abortReason = reason;
    m_pieces.clear();
    m_bodySize = 0;
    m_deadline.stop();
    m_uploadFloorCheck.stop();
    CLog::printf("CHttpClient::giveUp %s: %s", reply->url().toString().toUtf8().constData(),
                 reason.toUtf8().constData());
    // Not from inside the reply's own signal: its failure's receivers may
    // spin an event loop.
    QMetaObject::invokeMethod(
        reply,
        [reply] {
            if (!reply->isFinished())
                reply->abort();
        },
        Qt::QueuedConnection);
}

void CHttpClient::post(const QString &url, const QMap<QString, QString> &params)
{
    const QByteArray body = buildQueryString(params).toUtf8();
    prepareRequest(QUrl(url, QUrl::TolerantMode));
    setRequestHeaders();
    m_lastReply = m_manager.post(m_request, body);
    guard(m_lastReply, 0);
}

void CHttpClient::get(const QString &url, const QMap<QString, QString> &params)
{
    const QString query = buildQueryString(params);
    prepareRequest(QUrl(query.isEmpty() ? url : url + QLatin1Char('?') + query, QUrl::TolerantMode));
    setRequestHeaders();
    m_lastReply = m_manager.get(m_request);
    guard(m_lastReply, 0);
}

void CHttpClient::postWithFile(const QString &url, const QMap<QString, QString> &params,
                               const QMap<QString, QString> &files)
{
    const QUrl target(url, QUrl::TolerantMode);
    // The body and the files it reads go with the reply, which frees them
    // after the last byte has been sent (or the send was given up).
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    qint64 uploadBytes = 0;

    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString &path = it.value();
        const QString mimeType = getMimeType(path);
        CLog::printf("CHttpClient::postWithFile fileName %s", path.toUtf8().constData());
        auto *file = new QFile(path, multiPart);
        if (file->size() <= 0 || !file->open(QIODevice::ReadOnly)) {
            delete file;
            continue;
        }
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentTypeHeader, mimeType);
        // Only the file's name: the local path is nobody else's business.
        part.setRawHeader("Content-Disposition", "form-data; name=" + dispositionValue(it.key())
                                                     + "; filename=" + dispositionValue(QFileInfo(path).fileName()));
        part.setBodyDevice(file);
        multiPart->append(part);
        uploadBytes += file->size();
    }
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
        part.setRawHeader("Content-Disposition", "form-data; name=" + dispositionValue(it.key()));
        part.setBody(it.value().toUtf8());
        multiPart->append(part);
    }

    prepareRequest(target);
    if (uploadBytes > 0)
        m_request.setTransferTimeout(0); // see guard()
    QNetworkReply *reply = m_manager.post(m_request, multiPart);
    multiPart->setParent(reply);
    m_lastReply = reply;
    guard(reply, uploadBytes);
    CLog::printf("CHttpClient::postWithFile done : %s", url.toUtf8().constData());
}

QString CHttpClient::getUserAgent()
{
    return QStringLiteral("os/%1 %2 appVersion/%3 appCode/%4 osVersion/%5")
        .arg(AppInfo::getOsName(), AppInfo::getAppKey(), AppInfo::getAppVersion())
        .arg(AppInfo::getVersionCode())
        .arg(AppInfo::getOsVersion());
}

QString CHttpClient::getMimeType(const QString &path)
{
    return QMimeDatabase().mimeTypeForFile(path).name();
}

void CHttpClient::setRequestHeaders()
{
    // Asked for by hand: Qt then leaves a packed reply packed, and it is
    // unpacked as it arrives within the reply's bound; Qt would unpack each
    // piece whole first, a few kilobytes into gigabytes.
    m_request.setRawHeader("Accept-Encoding", CBoundedInflater::kAcceptEncoding);
    m_request.setRawHeader("Accept", "application/json, text/plain, */*");
    m_request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    m_request.setRawHeader("User-Agent", getUserAgent().toUtf8());
}

void CHttpClient::setRequestCookies(const QUrl &url)
{
    const QString host = url.host(QUrl::FullyDecoded);
    QList<QNetworkCookie> cookies;
    {
        SharedCookies &shared = sharedCookies();
        QMutexLocker lock(&shared.mutex);
        QList<QNetworkCookie> &known = shared.byHost[host];
        if (known.isEmpty())
            known = loadCookiesFromDb(host);
        cookies = known;
    }
    if (cookies.isEmpty())
        m_request.setHeader(QNetworkRequest::CookieHeader, QVariant());
    else
        m_request.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(cookies));
}

void CHttpClient::saveReplyCookies(QNetworkReply *reply)
{
    const QList<QNetworkCookie> setByReply =
        reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
    if (setByReply.isEmpty())
        return; // a reply that sets nothing keeps what the host set before
    const QString host = reply->url().host(QUrl::FullyDecoded);
    const QDateTime now = currentDateTime();
    SharedCookies &shared = sharedCookies();
    QMutexLocker lock(&shared.mutex);
    QList<QNetworkCookie> &cookies = shared.byHost[host];
    if (cookies.isEmpty())
        cookies = loadCookiesFromDb(host);
    // They go back with every request: a host keeps its newest few, each
    // small, as browsers do, so that its requests never outgrow what a server
    // takes. What a reply sets beyond them would be dropped anyway.
    int dropped = std::max(0, setByReply.size() - kMaxCookiesPerHost);
    // A cookie replaces the one of the same name; an expired one removes it.
    for (auto it = setByReply.cbegin() + dropped; it != setByReply.cend(); ++it) {
        const QNetworkCookie &cookie = *it;
        if (cookie.name().size() + cookie.value().size() > kMaxCookieBytes) {
            ++dropped;
            continue;
        }
        cookies.erase(std::remove_if(cookies.begin(), cookies.end(),
                                     [&](const QNetworkCookie &known) { return known.name() == cookie.name(); }),
                      cookies.end());
        if (!cookie.expirationDate().isValid() || cookie.expirationDate() > now)
            cookies.append(QNetworkCookie(cookie.name(), cookie.value()));
    }
    if (cookies.size() > kMaxCookiesPerHost) {
        dropped += cookies.size() - kMaxCookiesPerHost;
        cookies.erase(cookies.begin(), cookies.end() - kMaxCookiesPerHost);
    }
    if (dropped > 0)
        CLog::printf("CHttpClient::saveReplyCookies %s: %d cookies not kept (at most %d of %d bytes)",
                     host.toUtf8().constData(), dropped, int(kMaxCookiesPerHost), int(kMaxCookieBytes));
    saveCookiesToDb(host, cookies);
}

QList<QNetworkCookie> CHttpClient::loadCookiesFromDb(const QString &host)
{
    return CSqliteHelper::loadCookies(host);
}

void CHttpClient::saveCookiesToDb(const QString &host, const QList<QNetworkCookie> &cookies)
{
    CSqliteHelper::saveCookies(host, cookies);
}

void CHttpClient::serviceRequestFinished(QNetworkReply *reply)
{
    CLog::printf("CHttpClient::serviceRequestFinished %s, errorCode=%d",
                 reply->url().toString().toUtf8().constData(), int(reply->error()));
    m_lastReply = reply;
    m_deadline.stop();
    m_uploadFloorCheck.stop();
    // What came after the last readyRead (a body over the limit fails here).
    collect(reply);
    if (m_abortReason.isEmpty() && m_inflater && !m_inflater->atEnd() && reply->error() == QNetworkReply::NoError)
        giveUp(reply, QStringLiteral("packed reply body cut short"));
    if (reply->error() == QNetworkReply::NoError && m_abortReason.isEmpty())
        saveReplyCookies(reply);
    // The upload's files are done with: close them before receivers may
    // delete them.
    for (QFile *file : reply->findChildren<QFile *>())
        file->close();
    emit requestCommit_signal(reply, m_poolId);
    reply->deleteLater();
}
