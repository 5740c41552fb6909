/*
 * Builds a network manager under the given parent, attaches a disk cache in the directory
 * FileUtils names, and logs that directory on each call.
 */
#include "utils/network/CCustomNetworkAccessManagerFactory.h"

#include "utils/log/CLog.h"
#include "utils/storage/FileUtils.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>

CCustomNetworkAccessManagerFactory::~CCustomNetworkAccessManagerFactory() = default;

QNetworkAccessManager *CCustomNetworkAccessManagerFactory::create(QObject *parent)
{
    auto *manager = new QNetworkAccessManager(parent);
    // With the manager as its parent, the cache is deleted along with it.
    auto *cache = new QNetworkDiskCache(manager);
    const QString dir = FileUtils::getQmlCacheDir();
    CLog::debug(QStringLiteral("CCustomNetworkAccessManagerFactory::create qml cache path %1").arg(dir),
                QStringLiteral("%1 ").arg(QStringLiteral("CCustomNetworkAccessManagerFactory::create")));
    cache->setCacheDirectory(dir);
    cache->setMaximumCacheSize(kCacheSize);
    manager->setCache(cache);
    return manager;
}
