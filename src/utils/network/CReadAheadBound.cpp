/*
 * Caps how far a reply reads ahead by calling one slot, handOver, at several moments of the
 * reply's life. requestFor and the constructor both consult boundAtOnce, so a URL that fails it
 * gets "Connection: close" and a bound that waits for the reply's signals.
 */
#include "utils/network/CReadAheadBound.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>

QNetworkRequest CReadAheadBound::requestFor(QNetworkRequest request)
{
    if (!boundAtOnce(request.url()))
        request.setRawHeader("Connection", "close");
    return request;
}

void CReadAheadBound::handTo(QNetworkReply *reply, qint64 bytes)
{
    // The reply becomes the QObject parent and deletes this object with itself, so no caller keeps
    // a pointer.
    new CReadAheadBound(reply, bytes);
}

bool CReadAheadBound::boundAtOnce(const QUrl &url)
{
    // Any other scheme yields false, as does https with an empty proxy list: value(0) is then a
    // default-constructed proxy, of type DefaultProxy.
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        return true;
    // The proxy Qt's manager takes: the application's, the environment's or
    // the system's (none for this machine's own addresses).
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
           && QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url)).value(0).type() == QNetworkProxy::NoProxy;
}

CReadAheadBound::CReadAheadBound(QNetworkReply *reply, qint64 bytes)
    : QObject(reply)
    , m_reply(reply)
    , m_bytes(bytes)
{
    if (boundAtOnce(reply->url())) {
        handOver();
        QMetaObject::invokeMethod(this, "handOver", Qt::QueuedConnection);
    }
    connect(reply, SIGNAL(encrypted()), this, SLOT(handOver()));
    connect(reply, SIGNAL(metaDataChanged()), this, SLOT(handOver()));
}

void CReadAheadBound::handOver()
{
    // Repeated calls pass the same m_bytes, so it does not matter which trigger comes first.
    m_reply->setReadBufferSize(m_bytes);
}
