#pragma once

#include <QByteArray>
#include <QString>

// Puts a file of `bytes` into the download cache under `url`, as if it had
// been downloaded; false when it could not be written.
bool cacheBytes(const QString &url, const QByteArray &bytes);
