/*
 * Turns a cached index file into the clips of a card. The constructor looks the file up in the
 * download cache, decodes it as UTF-8 and hands the text to parseIndex, which passes the lines
 * that are long enough to parseFragmentLine and keeps the clips that come back with an address.
 * Nothing is downloaded here, so the index file must be in the cache before a card is built from
 * its address.
 */
#include "modules/live/videocard/TQVideoCardItem.h"

#include "utils/network/CFileDownloader.h"
#include "utils/log/CLog.h"
#include "utils/storage/FileUtils.h"

#include <QJsonArray>
#include <QUrl>

#include <climits>
#include <cmath>

namespace {

const QString kCardItemTag = QStringLiteral("TQVideoCardItem ");
// Shorter lines cannot hold a clip; they are skipped before any trimming.
constexpr int kShortestLine = 10;

// Seconds as written in the index file to milliseconds, truncated; false
// for a value no clip can have (not finite, or beyond the 32-bit range).
bool secondsToMs(const QString &field, int *ms)
{
    // Text that is no number reads as 0, so such a field counts as 0 ms; "1.2345" becomes 1234.
    const double seconds = field.trimmed().toDouble();
    const double value = std::trunc(seconds * 1000.0);
    if (!std::isfinite(value) || value < double(INT_MIN) || value > double(INT_MAX))
        return false;
    *ms = int(value);
    return true;
}

} // namespace

TQVideoCardItem::TQVideoCardItem(const QString &url)
{
    const QString path = CFileDownloader::getDownloadedFile(url);
    if (path.isEmpty()) {
        CLog::error(QStringLiteral("local file %1 not found").arg(url), kCardItemTag);
        return;
    }
    const QByteArray bytes = FileUtils::getFileContent(path);
    if (bytes.isEmpty()) {
        CLog::error(QStringLiteral("read %1 error size %2").arg(path).arg(bytes.size()), kCardItemTag);
        return;
    }
    const QString content = QString::fromUtf8(bytes);
    CLog::log(QStringLiteral("get %1 content %2").arg(url, content), kCardItemTag);
    const QUrl parsed(url);
    CLog::log(QStringLiteral("url %1, scheme %2, host %3").arg(url, parsed.scheme(), parsed.host()), kCardItemTag);
    // Set only once the file has been read: the early returns above leave the address empty, which
    // is how handleCsvFile recognises a failed read.
    indexUrl = url;
    fragments = parseIndex(content, url);
}

QVector<TQVideoFragment> TQVideoCardItem::parseIndex(const QString &content, const QString &indexUrl)
{
    QVector<TQVideoFragment> clips;
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.size() <= kShortestLine)
            continue;
        TQVideoFragment clip = parseFragmentLine(line, indexUrl);
        if (!clip.url.isEmpty())
            clips.append(clip);
    }
    return clips;
}

// Fields after the third are ignored. Each early return hands back a clip whose address is still
// empty, and parseIndex drops it.
TQVideoFragment TQVideoCardItem::parseFragmentLine(const QString &line, const QString &base)
{
    TQVideoFragment clip;
    QString text = line.trimmed();
    text.remove(QLatin1Char('\r'));
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() < 3)
        return clip;
    int start = 0;
    int end = 0;
    // A clip must end after it starts. A heading line, whose words both read as 0, fails this test
    // as well.
    if (!secondsToMs(fields.at(1), &start) || !secondsToMs(fields.at(2), &end) || start >= end)
        return clip;
    const QString url = fields.at(0).trimmed();
    if (url.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
        clip.url = url;
    } else if (url.startsWith(QLatin1Char('/'))) {
        // A path on the index file's own server: the index address's
        // scheme, host and port. Joined as text, so that a path starting
        // "//" stays on that server.
        const QUrl origin = QUrl(base).adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
                                                | QUrl::RemoveFragment);
        clip.url = origin.toString() + url;
    } else {
        return clip;
    }
    clip.start = start;
    clip.end = end;
    return clip;
}

QJsonObject TQVideoCardItem::toJson() const
{
    QJsonArray clips;
    for (const TQVideoFragment &clip : fragments)
        clips.append(clip.toJson());
    QJsonArray times;
    for (int t : timeLine)
        times.append(t);
    return QJsonObject{{QStringLiteral("title"), title},
                       {QStringLiteral("indexUrl"), indexUrl},
                       {QStringLiteral("fragments"), clips},
                       {QStringLiteral("timeLine"), times}};
}
