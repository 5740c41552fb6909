/*
 * Caps what a reply buffers unread by setting the same bound repeatedly as the request advances,
 * at encryption and at each metadata change.
 */
#include "utils/network/ReadAheadBound.h"

#include <QNetworkReply>

void handReadAheadBound(QNetworkReply *reply, qint64 bytes)
{
    const auto handOver = [reply, bytes] { reply->setReadBufferSize(bytes); };
    if (reply->url().scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0) {
        handOver();
        // Runs again from the event loop of the reply's thread, and is dropped if the reply is
        // destroyed first.
        QMetaObject::invokeMethod(reply, handOver, Qt::QueuedConnection);
    }
    QObject::connect(reply, &QNetworkReply::encrypted, reply, handOver);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, handOver);
}
