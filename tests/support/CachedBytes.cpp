/*
 * Stages the bytes in a temporary file, from which CFileDownloader copies them.
 */
#include "CachedBytes.h"

#include "utils/network/CFileDownloader.h"

#include <QFile>
#include <QTemporaryDir>

bool cacheBytes(const QString &url, const QByteArray &bytes)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("file")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // Flushes QFile's buffer, so the copy finds every byte.
    file.close();
    return CFileDownloader::copyLocalFileToResourceUrl(file.fileName(), url);
}
