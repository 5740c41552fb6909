/*
 * Decodes the file an image id names on the calling thread through CPictureLoader; a failure is
 * logged and reaches Qt Quick as a null image.
 */
#include "utils/pictures/CPictureImageProvider.h"

#include "utils/log/CLog.h"
#include "utils/pictures/CPictureLoader.h"

#include <QUrl>

CPictureImageProvider::CPictureImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQuickImageProvider::ForceAsynchronousImageLoading)
{
}

QImage CPictureImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // The id lacks its leading slash: "tmp/a%20b.png" becomes "/tmp/a b.png".
    const QString path = QLatin1Char('/') + QUrl::fromPercentEncoding(id.toUtf8());
    const CPictureLoader::Result result = CPictureLoader::decodeFile(path, requestedSize);
    if (!result.decoded())
        CLog::error(QStringLiteral("%1: %2").arg(path, result.describe()), CLog::tag("requestImage", "CPictureImageProvider"));
    // The decoded size, not the file's full size; 0x0 after a failure.
    if (size)
        *size = result.picture.size();
    return result.picture;
}
