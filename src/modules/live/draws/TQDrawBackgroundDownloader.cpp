/*
 * Maps a url to its cache file through FileUtils, for managers that don't override it.
 */
#include "modules/live/draws/TQDrawBackgroundDownloader.h"

#include "utils/storage/FileUtils.h"

TQDrawBackgroundDownloader::~TQDrawBackgroundDownloader() = default;

QString TQDrawBackgroundDownloader::cachePathOf(const QString &url) const
{
    return FileUtils::getResourceFileFromUrl(url);
}
