/*
 * Asks the download cache on each call, so a clip's JSON changes from network address to local
 * file URL once its file is cached.
 */
#include "modules/live/videocard/TQVideoFragment.h"

#include "utils/network/CFileDownloader.h"

#include <QUrl>

QJsonObject TQVideoFragment::toJson() const
{
    const QString cached = CFileDownloader::getDownloadedFile(url);
    const QString shown = cached.isEmpty() ? url : QUrl::fromLocalFile(cached).toString();
    return QJsonObject{{QStringLiteral("url"), shown}, {QStringLiteral("start"), start}, {QStringLiteral("end"), end}};
}
