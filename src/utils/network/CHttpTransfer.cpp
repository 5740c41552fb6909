#include "utils/network/CHttpTransfer.h"

#include "utils/network/CBoundedInflater.h"
#include "utils/network/CHttpClient.h"
#include "utils/log/CLog.h"
#include "utils/network/CTcpSendProgress.h"
#include "utils/network/CReadAheadBound.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QHttpMultiPart>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>

#include <algorithm>
#include <atomic>
#include <deque>
#include <limits>
#include <map>
#include <unordered_set>

namespace {

// The uploads of the service lane: those that hold or wait for a server's
// turn (CHttpTransfer::takeTurn), by server, and every one made ready or
// under way. On the lane only.
struct UploadTurns
{
    struct Server
    {
        CHttpTransfer *holder = nullptr;
        std::deque<CHttpTransfer *> waiting;
    };
    std::map<QString, Server> servers;
    std::unordered_set<CHttpTransfer *> uploading;
};

UploadTurns &uploadTurns()
{
    static UploadTurns instance;
    return instance;
}

// Set as the application's quit begins (any thread): no upload starts after.
std::atomic<bool> &uploadsEnded()
{
    static std::atomic<bool> ended{false};
    return ended;
}

// Whether Qt's manager reaches the address's server itself, as the system
// then names the other end of its connection: not through a proxy (the one
// the manager takes: the application's, the environment's or the system's).
bool reachedDirectly(const QUrl &url)
{
    const QNetworkProxy::ProxyType proxy = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url)).value(0).type();
    return proxy == QNetworkProxy::NoProxy || proxy == QNetworkProxy::DefaultProxy;
}

quint16 portOf(const QUrl &url)
{
    return quint16(url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80));
}

// A quoted value of a Content-Disposition header: quotes and line breaks would
// end the value or the header, so they travel percent-encoded as browsers do.
QByteArray dispositionValue(const QString &text)
{
    QByteArray value = text.toUtf8();
    value.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + value + '"';
}

int clampedMs(qint64 ms)
{
    return int(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}

} // namespace

CHttpTransfer::CHttpTransfer()
{
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_reply && !m_reply->isFinished())
            giveUp(m_reply, QStringLiteral("no whole reply within %1 ms").arg(m_deadline.interval()));
    });
    connect(&m_uploadCheck, &QTimer::timeout, this, &CHttpTransfer::checkUpload);
    m_turnHeld.setSingleShot(true);
    connect(&m_turnHeld, &QTimer::timeout, this, &CHttpTransfer::passTurn);
    m_turnLook.setSingleShot(true);
    connect(&m_turnLook, &QTimer::timeout, this, &CHttpTransfer::lookForConnection);
}

CHttpTransfer::~CHttpTransfer()
{
    passTurn();
    uploadTurns().uploading.erase(this);
    if (m_peerLookup >= 0)
        QHostInfo::abortHostLookup(m_peerLookup);
    if (m_reply) {
        m_reply->disconnect(this);
        if (!m_reply->isFinished())
            m_reply->abort();
        delete m_reply;
    }
}

void CHttpTransfer::prepare()
{
    // What the last send left.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->deleteLater();
    }
    m_deadline.stop();
    m_uploadCheck.stop();
    passTurn();
    uploadTurns().uploading.erase(this);
    delete m_waitingBody;
    m_waitingBody = nullptr;
    if (m_peerLookup >= 0)
        QHostInfo::abortHostLookup(m_peerLookup);
    m_peerLookup = -1;
    m_peer.reset();
    dropUploadManager();
    m_abortReason.clear();
    m_inflater.reset();
    m_pieces.clear();
    m_bodySize = 0;
}

QNetworkAccessManager *CHttpTransfer::manager()
{
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    return m_manager;
}

void CHttpTransfer::dropUploadManager()
{
    // Its reply (a child) goes with it, if it has not gone already.
    if (m_uploadManager)
        m_uploadManager->deleteLater();
    m_uploadManager = nullptr;
}

void CHttpTransfer::post(QNetworkRequest request, const QByteArray &body)
{
    prepare();
    m_reply = manager()->post(CReadAheadBound::requestFor(request), body);
    guard(m_reply, 0);
}

void CHttpTransfer::get(QNetworkRequest request)
{
    prepare();
    m_reply = manager()->get(CReadAheadBound::requestFor(request));
    guard(m_reply, 0);
}

void CHttpTransfer::postWithFile(QNetworkRequest request, const QMap<QString, QString> &params,
                                 const QMap<QString, QString> &files)
{
    prepare();
    request = CReadAheadBound::requestFor(request);
    // The body and the files it reads go with the reply, which frees them
    // after the last byte has been sent (or the send was given up); a child
    // until then.
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType, this);
    qint64 uploadBytes = 0;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString &path = it.value();
        const QString mimeType = CHttpClient::getMimeType(path);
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
    if (uploadBytes <= 0) {
        QNetworkReply *reply = manager()->post(request, multiPart);
        multiPart->setParent(reply);
        m_reply = reply;
        guard(reply, 0);
    } else {
        request.setTransferTimeout(0); // see guard()
        m_waitingRequest = request;
        m_waitingBody = multiPart;
        m_waitingBytes = uploadBytes;
        uploadTurns().uploading.insert(this);
        if (uploadsEnded()) {
            endUpload();
        } else {
            if (reachedDirectly(request.url()))
                m_turnServer = request.url().host().toLower() + QLatin1Char(':') + QString::number(portOf(request.url()));
            if (m_turnServer.isEmpty() || takeTurn())
                sendUpload();
        }
    }
    CLog::printf("CHttpClient::postWithFile done : %s", request.url().toString().toUtf8().constData());
}

void CHttpTransfer::sendUpload()
{
    // Once the quit began, nothing starts that would set TLS up while
    // OpenSSL ends.
    if (uploadsEnded()) {
        endUpload();
        return;
    }
    // A connection of its own, opened after this, that carries nothing
    // else: the system's account of it is the upload's alone (see
    // CTcpSendProgress).
    m_socketsBeforeUpload = CTcpSendProgress::socketsNow();
    m_uploadManager = new QNetworkAccessManager(this);
    QNetworkReply *reply = m_uploadManager->post(m_waitingRequest, m_waitingBody);
    m_waitingBody->setParent(reply);
    m_waitingBody = nullptr;
    m_reply = reply;
    guard(reply, m_waitingBytes);
}

bool CHttpTransfer::takeTurn()
{
    UploadTurns::Server &server = uploadTurns().servers[m_turnServer];
    if (server.holder && server.holder != this) {
        server.waiting.push_back(this);
        return false;
    }
    server.holder = this;
    holdTurn();
    return true;
}

void CHttpTransfer::holdTurn()
{
    m_turnHeld.start(kTurnMs);
    // Its connection is looked for from the moment Qt may have made it,
    // soon and then less and less often.
    m_turnLookMs = kFirstTurnLookMs;
    m_turnLook.start(m_turnLookMs);
}

void CHttpTransfer::lookForConnection()
{
    if (m_turnServer.isEmpty())
        return;
    if (m_peer && m_peer->claimOpened()) {
        passTurn();
        return;
    }
    m_turnLookMs = std::min(m_turnLookMs * 2, kLastTurnLookMs);
    m_turnLook.start(m_turnLookMs);
}

void CHttpTransfer::passTurn()
{
    m_turnHeld.stop();
    m_turnLook.stop();
    if (m_turnServer.isEmpty())
        return;
    auto &servers = uploadTurns().servers;
    const auto it = servers.find(m_turnServer);
    m_turnServer.clear();
    if (it == servers.end())
        return;
    UploadTurns::Server &server = it->second;
    server.waiting.erase(std::remove(server.waiting.begin(), server.waiting.end(), this), server.waiting.end());
    if (server.holder == this)
        server.holder = nullptr;
    // Once the quit began, the waiting ones stay (the quit ends them).
    if (!server.holder && !server.waiting.empty() && !uploadsEnded()) {
        CHttpTransfer *next = server.waiting.front();
        server.waiting.pop_front();
        server.holder = next;
        next->holdTurn();
        next->sendUpload();
        return;
    }
    if (!server.holder)
        servers.erase(it);
}

void CHttpTransfer::guard(QNetworkReply *reply, qint64 uploadBytes)
{
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
    // The body is taken as it arrives and Qt reads no further ahead than
    // this, so a body never costs much more than the limit, however fast it
    // comes.
    CReadAheadBound::handTo(reply, CHttpClient::kReadAheadBytes);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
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
            m_inflater = CBoundedInflater::forContentEncoding(reply->rawHeader("Content-Encoding"), CHttpClient::kMaxReplyBytes);
            // Packed in a way this side cannot undo: refused before any byte.
            if (m_inflater && !m_inflater->problem().isEmpty() && m_abortReason.isEmpty())
                giveUp(reply, QStringLiteral("reply body %1").arg(m_inflater->problem()));
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { collect(reply); });
    if (uploadBytes <= 0) {
        m_deadline.start(CHttpClient::deadline());
        return;
    }
    watchUpload(reply, uploadBytes);
}

void CHttpTransfer::watchUpload(QNetworkReply *reply, qint64 uploadBytes)
{
    // An upload goes on as long as the server takes its bytes at the
    // floor's pace over the window, however long it takes; one slower than
    // that ends. (Qt's own transfer time-out is off for an upload: it would
    // count the time the system sends what it holds as a stall.) The reply's
    // deadline starts once the server has taken every byte.
    m_uploadClock.start();
    m_uploadBytes = uploadBytes;
    m_acknowledged.clear();
    m_peerSeenSinceMs = -1;
    m_handed = 0;
    m_handedAtMs = 0;
    m_allHanded = false;
    m_halfHandedAtMs = -1;
    m_halfHandedBytes = 0;
    m_mayBeTakenSinceMs = -1;
    // The server's address, as the system names the other end of a
    // connection. Through a proxy (the one the manager takes: the
    // application's, the environment's or the system's) the other end is the
    // proxy, and only Qt's count tells.
    const QUrl url = reply->url();
    if (reachedDirectly(url)) {
        const quint16 port = portOf(url);
        const QString host = url.host();
        QHostAddress literal;
        if (literal.setAddress(host)) {
            m_peer = std::make_unique<CTcpSendProgress>(QList<QHostAddress>{literal}, port, std::move(m_socketsBeforeUpload));
        } else {
            m_peerLookup = QHostInfo::lookupHost(host, this, [this, port, reply](const QHostInfo &info) {
                m_peerLookup = -1;
                if (reply == m_reply && info.error() == QHostInfo::NoError)
                    m_peer = std::make_unique<CTcpSendProgress>(info.addresses(), port, std::move(m_socketsBeforeUpload));
            });
        }
    }
    // Judged often enough that an upload ends soon after it fell short.
    m_uploadCheck.start(std::max(100, std::min(CHttpClient::uploadWindowMs(), CHttpClient::uploadStallMs()) / 16));
    connect(reply, &QNetworkReply::uploadProgress, this,
            [this, reply](qint64 sent, qint64 total) { uploadProgressed(reply, sent, total); });
}

void CHttpTransfer::uploadProgressed(QNetworkReply *reply, qint64 sent, qint64 total)
{
    if (reply != m_reply || !m_abortReason.isEmpty() || m_allHanded)
        return;
    const qint64 now = m_uploadClock.elapsed();
    if (sent > m_handed) {
        m_handed = sent;
        m_handedAtMs = now;
        // Holding its server's turn, it is looked for as soon as it hands
        // bytes over.
        if (!m_turnServer.isEmpty())
            QMetaObject::invokeMethod(this, &CHttpTransfer::checkUpload, Qt::QueuedConnection);
    }
    if (total > 0 && sent * 2 >= total && m_halfHandedAtMs < 0) {
        m_halfHandedAtMs = now;
        m_halfHandedBytes = sent;
    }
    if (total <= 0 || sent < total)
        return;
    m_allHanded = true;
    // Where the server's side is seen, its acknowledgements tell when all
    // is taken; else the time the system may need for what it holds. (A
    // small file is handed over before the first look.)
    checkUpload();
}

void CHttpTransfer::startDeadlineAfterUpload(bool allTaken)
{
    m_uploadCheck.stop();
    qint64 ms = CHttpClient::deadline();
    if (!allTaken) {
        // The line's pace as the second half went, when it took a while to
        // tell; a line slower than the slowest allowed gets its own time.
        qint64 rate = CHttpClient::minUploadBytesPerSecond();
        const qint64 secondHalfMs = m_uploadClock.elapsed() - m_halfHandedAtMs;
        if (m_halfHandedAtMs >= 0 && secondHalfMs >= 1000)
            rate = std::min(rate, std::max<qint64>(1, (m_uploadBytes - m_halfHandedBytes) * 1000 / secondHalfMs));
        // Never less than the floor allows for.
        rate = std::min(rate, CHttpClient::uploadFloorBytesPerSecond());
        const qint64 held = std::min(m_uploadBytes, CHttpClient::systemSendBufferBytes());
        ms += held * 1000 / std::max<qint64>(1, rate);
    }
    m_deadline.start(clampedMs(ms));
}

void CHttpTransfer::checkUpload()
{
    if (!m_reply || m_reply->isFinished() || !m_abortReason.isEmpty() || m_deadline.isActive())
        return;
    const qint64 now = m_uploadClock.elapsed();
    // Seen since Qt's last count while it holds its server's turn (to be
    // known at once) and once all is handed over (a look older than the
    // last bytes would show them taken before they were sent).
    const CTcpSendProgress::Sample server =
        m_peer ? m_peer->sample(m_handed, !m_turnServer.isEmpty() || m_allHanded) : CTcpSendProgress::Sample();
    // Known by its connection: the next upload to the server may open its own.
    if (server.found)
        passTurn();
    // Its own connection, or every one it may be on: what they took
    // together is at least what it did.
    if (server.found || server.bounded) {
        if (m_peerSeenSinceMs < 0) {
            m_peerSeenSinceMs = now;
            m_acknowledged.clear();
        }
        m_acknowledged.emplace_back(now, server.acknowledged);
        // All handed over and the server has it all: its reply's deadline.
        if (m_allHanded && server.held == 0 && server.found) {
            startDeadlineAfterUpload(true);
            return;
        }
        // One of several it may be on holds nothing: that one may be its
        // own, waiting for the reply, which then has its deadline before
        // the window may end it. Once none does (another upload's, taken
        // by its own or closed), the window judges again.
        if (!m_allHanded || server.held != 0)
            m_mayBeTakenSinceMs = -1;
        else if (m_mayBeTakenSinceMs < 0)
            m_mayBeTakenSinceMs = now;
        const int windowMs = CHttpClient::uploadWindowMs();
        if (now - m_peerSeenSinceMs < windowMs)
            return;
        if (m_mayBeTakenSinceMs >= 0 && now - m_mayBeTakenSinceMs < CHttpClient::deadline())
            return;
        // What the server had taken when the window began: the last count
        // before it.
        const qint64 windowStart = now - windowMs;
        while (m_acknowledged.size() > 1 && m_acknowledged[1].first <= windowStart)
            m_acknowledged.pop_front();
        const qint64 moved = m_acknowledged.back().second - m_acknowledged.front().second;
        const qint64 floor = CHttpClient::uploadFloorBytesPerSecond() * windowMs / 1000;
        if (moved < floor)
            giveUp(m_reply, QStringLiteral("upload stalled: the server took %1%2 bytes in the last %3 ms, under the floor of %4")
                                .arg(server.found ? QString() : QStringLiteral("at most "))
                                .arg(moved)
                                .arg(windowMs)
                                .arg(floor));
        return;
    }
    if (server.early)
        return;
    // The server's side unseen (a proxy in between, or its connection not
    // up yet): Qt's count moves only in the steps in which the system takes
    // bytes in, so only a pause longer than one such step takes at the floor
    // tells that the line is under it.
    m_peerSeenSinceMs = -1;
    if (m_allHanded) {
        startDeadlineAfterUpload(false);
        return;
    }
    const int stallMs = CHttpClient::uploadStallMs();
    if (now - m_handedAtMs >= stallMs)
        giveUp(m_reply, QStringLiteral("upload stalled: nothing handed over in the last %1 ms, under the floor of %2 bytes a second")
                            .arg(now - m_handedAtMs)
                            .arg(CHttpClient::uploadFloorBytesPerSecond()));
}

bool CHttpTransfer::fitsLastPiece(int size) const
{
    // Room made for it already (an announced length), or small reads that
    // together stay small: a body sent a few bytes at a time is not kept as
    // thousands of arrays.
    if (m_pieces.isEmpty())
        return false;
    const QByteArray &last = m_pieces.last();
    return last.capacity() - last.size() >= size || last.size() + size <= kPieceBytes;
}

void CHttpTransfer::keep(const QByteArray &bytes)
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

void CHttpTransfer::keep(const char *data, int size)
{
    // The unpacker's output lives in its buffer: a piece of its own is a copy.
    keep(fitsLastPiece(size) ? QByteArray::fromRawData(data, size) : QByteArray(data, size));
}

void CHttpTransfer::collect(QNetworkReply *reply)
{
    // An aborted reply is closed: nothing more to read.
    if (!reply->isOpen())
        return;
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

void CHttpTransfer::checkSize(QNetworkReply *reply, qint64 bytes, bool announced)
{
    if (bytes <= CHttpClient::kMaxReplyBytes || !m_abortReason.isEmpty())
        return;
    giveUp(reply, QStringLiteral("reply body %1 %2 bytes, over the limit of %3")
                      .arg(announced ? QStringLiteral("announced as") : QStringLiteral("past"))
                      .arg(bytes)
                      .arg(CHttpClient::kMaxReplyBytes));
}

void CHttpTransfer::giveUp(QNetworkReply *reply, const QString &reason)
{
    m_abortReason = reason;
    m_pieces.clear();
    m_bodySize = 0;
    m_deadline.stop();
    m_uploadCheck.stop();
    CLog::printf("CHttpClient::giveUp %s: %s", reply->url().toString().toUtf8().constData(),
                 reason.toUtf8().constData());
    // Not from inside the reply's own signal.
    QMetaObject::invokeMethod(
        reply,
        [reply] {
            if (!reply->isFinished())
                reply->abort();
        },
        Qt::QueuedConnection);
}

void CHttpTransfer::replyFinished(QNetworkReply *reply)
{
    if (reply != m_reply)
        return;
    CLog::printf("CHttpClient::serviceRequestFinished %s, errorCode=%d",
                 reply->url().toString().toUtf8().constData(), int(reply->error()));
    m_deadline.stop();
    m_uploadCheck.stop();
    passTurn();
    // What came after the last readyRead (a body over the limit fails here).
    collect(reply);
    if (m_abortReason.isEmpty() && m_inflater && !m_inflater->atEnd() && reply->error() == QNetworkReply::NoError)
        giveUp(reply, QStringLiteral("packed reply body cut short"));
    Outcome outcome;
    outcome.request = reply->request();
    outcome.url = reply->url();
    outcome.operation = reply->operation();
    outcome.error = reply->error();
    outcome.errorString = reply->errorString();
    outcome.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    outcome.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute);
    outcome.contentLength = reply->header(QNetworkRequest::ContentLengthHeader);
    outcome.contentType = reply->rawHeader("Content-Type");
    if (reply->hasRawHeader("Content-Encoding")) {
        // Whether there is one is what counts there; the list may be long.
        outcome.contentEncoding = reply->rawHeader("Content-Encoding").left(1024);
        if (outcome.contentEncoding.isNull())
            outcome.contentEncoding = QByteArray("");
    }
    outcome.abortReason = m_abortReason;
    if (m_abortReason.isEmpty())
        outcome.body = std::exchange(m_pieces, QByteArrayList());
    m_pieces.clear();
    m_bodySize = 0;
    if (outcome.error == QNetworkReply::NoError && m_abortReason.isEmpty()) {
        // Only the newest a host keeps travel on; the caller says how many
        // more there were.
        const QList<QNetworkCookie> setByReply =
            reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
        outcome.cookiesBeyond = std::max(0, setByReply.size() - CHttpClient::kMaxCookiesPerHost);
        outcome.cookies = setByReply.mid(outcome.cookiesBeyond);
    }
    // The upload's files are done with: close them before the caller hears
    // (and may delete them).
    for (QFile *file : reply->findChildren<QFile *>())
        file->close();
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    // The upload's connection is closed with its manager, not kept idle.
    m_peer.reset();
    dropUploadManager();
    uploadTurns().uploading.erase(this);
    bool waiting = false;
    {
        std::lock_guard<std::mutex> lock(m_outcomesMutex);
        waiting = !m_outcomes.empty();
        m_outcomes.push_back(std::move(outcome));
    }
    // One call takes all that waits.
    if (!waiting)
        emit finished();
}

void CHttpTransfer::stopStartingUploads()
{
    uploadsEnded() = true;
}

void CHttpTransfer::endUploads()
{
    stopStartingUploads();
    const std::unordered_set<CHttpTransfer *> all = uploadTurns().uploading;
    for (CHttpTransfer *transfer : all)
        transfer->endUpload();
}

void CHttpTransfer::endUpload()
{
    passTurn();
    uploadTurns().uploading.erase(this);
    if (m_waitingBody) {
        CLog::printf("CHttpClient::postWithFile %s not sent: the application quits",
                     m_waitingRequest.url().toString().toUtf8().constData());
        delete m_waitingBody;
        m_waitingBody = nullptr;
    }
    if (!m_uploadManager)
        return;
    // Its reply, a child, ends with it (given up: its files stay), and so
    // does the thread Qt sends it on.
    QNetworkAccessManager *manager = std::exchange(m_uploadManager, nullptr);
    if (m_reply && !m_reply->isFinished()) {
        m_abortReason = QStringLiteral("the application quits");
        m_reply->abort();
    }
    delete manager;
}

std::deque<CHttpTransfer::Outcome> CHttpTransfer::takeOutcomes()
{
    std::lock_guard<std::mutex> lock(m_outcomesMutex);
    return std::exchange(m_outcomes, {});
}
