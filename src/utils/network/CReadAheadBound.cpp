#include "utils/network/CReadAheadBound.h"

#include <QNetworkReply>

void CReadAheadBound::handTo(QNetworkReply *reply, qint64 bytes)
{
    new CReadAheadBound(reply, bytes);
}

CReadAheadBound::CReadAheadBound(QNetworkReply *reply, qint64 bytes)
    : QObject(reply)
    , m_reply(reply)
    , m_bytes(bytes)
{
    if (reply->url().scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0) {
        handOver();
        QMetaObject::invokeMethod(this, "handOver", Qt::QueuedConnection);
    }
    connect(reply, SIGNAL(encrypted()), this, SLOT(handOver()));
    connect(reply, SIGNAL(metaDataChanged()), this, SLOT(handOver()));
}

void CReadAheadBound::handOver()
{
    m_reply->setReadBufferSize(m_bytes);
}
