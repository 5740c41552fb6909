#include "utils/network/CHttpClient.h"

#include "platform/http/AppInfo.h"
#include "utils/network/CBoundedInflater.h"
#include "utils/network/CFinishedReply.h"
#include "utils/log/CLog.h"
#include "utils/network/CNetworkThread.h"
#include "utils/storage/CSqliteHelper.h"
#include "utils/TimeUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>
#include <QDateTime>
#include <QNetworkReply>
#include <QPointer>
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

} // namespace

CHttpClient::CHttpClient()
    : m_transfer(new CHttpTransfer)
{
    m_transfer->moveToThread(CNetworkThread::lane(CNetworkThread::Service).thread());
    // By name: a functor's slot object would be shared by the lane, which
    // emits and may free it once this side disconnected, and this thread,
    // which calls it from the queued event.
    connect(m_transfer, SIGNAL(finished()), this, SLOT(takeOutcomes()), Qt::QueuedConnection);
}

CHttpClient::~CHttpClient()
{
    // Its reply, still under way, is aborted with it, on its thread; what it
    // finished meanwhile is not delivered to a client that is gone.
    m_transfer->disconnect(this);
    CNetworkThread::lane(CNetworkThread::Service).deleteOnLane(m_transfer);
}

CHttpClient *CHttpClient::createClient()
{
    // Added after the lanes' own (the lane first), so that the
    // application's end, which runs them last added first, runs it before it
    // stops the lanes.
    static const bool endsAtQuit = [] {
        CNetworkThread::lane(CNetworkThread::Service);
        qAddPostRoutine(&CHttpClient::endUploads);
        QCoreApplication *app = QCoreApplication::instance();
        return app && QObject::connect(app, &QCoreApplication::aboutToQuit, app, &CHttpClient::endUploads);
    }();
    Q_UNUSED(endsAtQuit)
    Pool &p = pool();
    QMutexLocker lock(&p.mutex);
    auto *client = new CHttpClient;
    client->m_poolId = ++p.counter;
    p.clients.insert(client->m_poolId, client);
    return client;
}

void CHttpClient::endUploads()
{
    // At once: a turn that passes on the lane before the call below runs
    // starts nothing.
    CHttpTransfer::stopStartingUploads();
    CNetworkThread &lane = CNetworkThread::lane(CNetworkThread::Service);
    lane.post(&CHttpTransfer::endUploads);
    lane.waitForPosted();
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
    return uploadFloor().shortestWindowMs;
}

int CHttpClient::uploadStallMs()
{
    // One step in which the system takes bytes in (a third of its send
    // buffer, with what Qt keeps beside it) at the floor's pace.
    const qint64 stepBytes = systemSendBufferBytes() / 3 + 64 * 1024;
    const qint64 ms = stepBytes * 1000 / uploadFloorBytesPerSecond();
    return int(std::min<qint64>(std::max<qint64>(uploadWindowMs(), ms), std::numeric_limits<int>::max()));
}

int CHttpClient::poolId() const
{
    return m_poolId;
}

QByteArray CHttpClient::takeBody()
{
    const QByteArrayList pieces = std::exchange(m_pieces, QByteArrayList());
    return pieces.size() == 1 ? pieces.first() : pieces.join();
}

void CHttpClient::prepareRequest(const QUrl &url)
{
    m_request = QNetworkRequest(url);
    m_request.setTransferTimeout(transferTimeout());
    // The cookies are this client's to send and keep (shared by host with
    // the other clients): its manager on the lane keeps none of its own.
    m_request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    m_request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // What the last send left.
    m_abortReason.clear();
    m_pieces.clear();
    setRequestCookies(url);
}

void CHttpClient::post(const QString &url, const QMap<QString, QString> &params)
{
    const QByteArray body = buildQueryString(params).toUtf8();
    prepareRequest(QUrl(url, QUrl::TolerantMode));
    setRequestHeaders();
    CNetworkThread::lane(CNetworkThread::Service).post([transfer = m_transfer, request = m_request, body] {
        transfer->post(request, body);
    });
}

void CHttpClient::get(const QString &url, const QMap<QString, QString> &params)
{
    const QString query = buildQueryString(params);
    prepareRequest(QUrl(query.isEmpty() ? url : url + QLatin1Char('?') + query, QUrl::TolerantMode));
    setRequestHeaders();
    CNetworkThread::lane(CNetworkThread::Service).post([transfer = m_transfer, request = m_request] {
        transfer->get(request);
    });
}

void CHttpClient::postWithFile(const QString &url, const QMap<QString, QString> &params,
                               const QMap<QString, QString> &files)
{
    // The files are opened where they are sent from, off this thread.
    prepareRequest(QUrl(url, QUrl::TolerantMode));
    CNetworkThread::lane(CNetworkThread::Service).post([transfer = m_transfer, request = m_request, params, files] {
        transfer->postWithFile(request, params, files);
    });
}

void CHttpClient::takeOutcomes()
{
    const QPointer<CHttpClient> alive(this);
    for (const CHttpTransfer::Outcome &outcome : m_transfer->takeOutcomes()) {
        m_abortReason = outcome.abortReason;
        m_pieces = outcome.body;
        if (outcome.error == QNetworkReply::NoError && m_abortReason.isEmpty() && !outcome.cookies.isEmpty())
            saveReplyCookies(outcome.url.host(QUrl::FullyDecoded), outcome.cookies, outcome.cookiesBeyond);
        auto *reply = new CFinishedReply(outcome, this);
        emit requestCommit_signal(reply, m_poolId);
        if (!alive)
            return; // a receiver deleted it, and the reply with it
        reply->deleteLater();
    }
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

void CHttpClient::saveReplyCookies(const QString &host, const QList<QNetworkCookie> &setByReply, int beyond)
{
    // A reply that sets nothing keeps what the host set before.
    const QDateTime now = currentDateTime();
    SharedCookies &shared = sharedCookies();
    QMutexLocker lock(&shared.mutex);
    QList<QNetworkCookie> &cookies = shared.byHost[host];
    if (cookies.isEmpty())
        cookies = loadCookiesFromDb(host);
    // They go back with every request: a host keeps its newest few, each
    // small, as browsers do, so that its requests never outgrow what a server
    // takes. What a reply sets beyond them would be dropped anyway.
    int dropped = beyond + std::max(0, setByReply.size() - kMaxCookiesPerHost);
    // A cookie replaces the one of the same name; an expired one removes it.
    for (auto it = setByReply.cbegin() + std::max(0, setByReply.size() - kMaxCookiesPerHost); it != setByReply.cend(); ++it) {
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

void CHttpClient::forgetCookiesForTesting()
{
    SharedCookies &shared = sharedCookies();
    QMutexLocker lock(&shared.mutex);
    shared.byHost.clear();
    CSqliteHelper::executeQuery(QStringLiteral("delete from tq_cookies;"), {});
}
