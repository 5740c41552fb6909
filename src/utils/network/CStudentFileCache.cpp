#include "utils/network/CStudentFileCache.h"

#include "utils/log/CLog.h"
#include "utils/log/LogPace.h"
#include "utils/storage/FileUtils.h"
#include "utils/text/OutsideText.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

QList<CStudentFileCache::File> CStudentFileCache::s_files;
QHash<QString, int> CStudentFileCache::s_pins;
qint64 CStudentFileCache::s_cap = CStudentFileCache::kCapBytes;

namespace {

// The students' files in the cache, one cache path a line: what the next
// start removes.
QString indexPath()
{
    return FileUtils::getResourceDir() + QStringLiteral("/students.list");
}

} // namespace

QString CStudentFileCache::folder()
{
    // The class's files are named by the digest of their address in nested
    // folders beside it, and never here.
    return FileUtils::getResourceDir() + QStringLiteral("/students");
}

void CStudentFileCache::setCapForTesting(qint64 bytes)
{
    s_cap = bytes > 0 ? bytes : kCapBytes;
}

qint64 CStudentFileCache::bytes()
{
    qint64 bytes = 0;
    for (const File &file : qAsConst(s_files))
        bytes += file.bytes;
    return bytes;
}

QString CStudentFileCache::filePath(const QString &fileUrl)
{
    return folder() + QLatin1Char('/')
           + QString::fromLatin1(QCryptographicHash::hash(fileUrl.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString CStudentFileCache::downloadedFile(const QString &fileUrl)
{
    const QString path = filePath(fileUrl);
    return QFileInfo(path).isFile() ? path : QString();
}

void CStudentFileCache::pin(const QString &path)
{
    if (!path.startsWith(folder() + QLatin1Char('/')))
        return;
    ++s_pins[path];
}

void CStudentFileCache::unpin(const QString &path)
{
    const auto pin = s_pins.find(path);
    if (pin == s_pins.end())
        return;
    if (--pin.value() > 0)
        return;
    s_pins.erase(pin);
    // Superseded while it was in use: it goes now.
    for (int i = 0; i < s_files.size(); ++i) {
        if (s_files.at(i).path == path && s_files.at(i).superseded) {
            drop(i);
            writeIndex();
            return;
        }
    }
}

bool CStudentFileCache::isPinned(const QString &path)
{
    return s_pins.contains(path);
}

void CStudentFileCache::drop(int index)
{
    File &file = s_files[index];
    if (isPinned(file.path)) {
        file.superseded = true;
        return;
    }
    // A download of the same address under way writes its own ".part".
    QFile::remove(file.path);
    s_files.removeAt(index);
}

bool CStudentFileCache::remove(const QString &fileUrl)
{
    const QString path = filePath(fileUrl);
    if (isPinned(path) || !QFile::remove(path))
        return false;
    for (int i = s_files.size() - 1; i >= 0; --i)
        if (s_files.at(i).path == path)
            s_files.removeAt(i);
    writeIndex();
    return true;
}

bool CStudentFileCache::adopt(const QString &fileUrl)
{
    const QString own = downloadedFile(fileUrl);
    if (own.isEmpty())
        return false;
    // What the class holds under the address already stays as it is.
    const QString classPath = FileUtils::getResourceFileFromUrl(fileUrl);
    if ((!classPath.isEmpty() && QFileInfo(classPath).isFile()) || FileUtils::copyFileToResource(own, fileUrl))
        return true;
    CLog::error(QStringLiteral("copy %1 for the class failed").arg(OutsideText::quoted(fileUrl)),
                CLog::tag("CStudentFileCache::adopt"));
    return false;
}

bool CStudentFileCache::keep(const QString &fileUrl, const QString &path, const QList<Interest> &newInterests,
                             const QString &owner)
{
    const qint64 bytes = QFileInfo(path).size();
    // The same address again counts once, as the newest, for everyone who
    // named it before or now; in other files, this file's students lose
    // their interest of the same purpose, and a file nobody wants any more
    // goes (once nobody uses it).
    QList<Interest> interests = newInterests;
    for (int i = s_files.size() - 1; i >= 0; --i) {
        File &file = s_files[i];
        if (file.url == fileUrl) {
            for (const Interest &earlier : qAsConst(file.interests))
                if (!interests.contains(earlier))
                    interests.append(earlier);
            s_files.removeAt(i);
            continue;
        }
        bool lost = false;
        for (const Interest &interest : newInterests)
            lost = (!interest.purpose.isEmpty() && file.interests.removeAll(interest) > 0) || lost;
        if (lost && file.interests.isEmpty())
            drop(i);
    }
    // The oldest not in use go first while the students' files are over
    // their share. A superseded file still in use is not counted: it goes
    // as soon as its user turns to the file that superseded it, which it
    // must not keep out.
    static LogPace pace;
    static int droppedSinceLog = 0;
    static qint64 bytesSinceLog = 0;
    qint64 total = bytes;
    for (const File &file : qAsConst(s_files))
        total += file.superseded ? 0 : file.bytes;
    for (int i = 0; i < s_files.size() && total > s_cap;) {
        const File oldest = s_files.at(i);
        if (oldest.superseded || isPinned(oldest.path)) {
            ++i;
            continue;
        }
        drop(i);
        total -= oldest.bytes;
        ++droppedSinceLog;
        bytesSinceLog += oldest.bytes;
    }
    if (droppedSinceLog > 0 && pace.due()) {
        CLog::log(QStringLiteral("students' files over %1 bytes: %2 files of %3 bytes dropped for room")
                      .arg(s_cap)
                      .arg(droppedSinceLog)
                      .arg(bytesSinceLog),
                  CLog::tag("CStudentFileCache::keep"));
        droppedSinceLog = 0;
        bytesSinceLog = 0;
    }
    // Whatever its size the newest stays (its own bound held), unless the
    // room is taken by files in use: those are never dropped for it. (A
    // file fetched again where it is in use is counted as it is.)
    const bool fits = total <= s_cap || total == bytes || isPinned(path);
    if (fits) {
        s_files.append({fileUrl, path, interests, bytes});
    } else {
        CLog::error(QStringLiteral("%1 of %2 (%3 bytes) refused: the students' files in use take %4 of %5 bytes")
                        .arg(OutsideText::quoted(fileUrl), owner)
                        .arg(bytes)
                        .arg(CStudentFileCache::bytes())
                        .arg(s_cap),
                    CLog::tag("CStudentFileCache::keep"));
        QFile::remove(path);
    }
    writeIndex();
    return fits;
}

void CStudentFileCache::writeIndex()
{
    QStringList paths;
    for (const File &file : qAsConst(s_files))
        paths << file.path;
    FileUtils::putFileContent(indexPath(), paths.join(QLatin1Char('\n')).toUtf8());
}

int CStudentFileCache::removeEarlierFiles()
{
    const QString index = indexPath();
    const QString root = FileUtils::getResourceDir() + QLatin1Char('/');
    QSet<QString> removed;
    // The list names them; an earlier version kept them among the class's.
    for (const QByteArray &line : FileUtils::getFileContent(index).split('\n')) {
        const QString path = QString::fromUtf8(line);
        // Only files of the cache, whatever the list says.
        if (path.startsWith(root) && !path.contains(QLatin1String("/../")) && QFile::remove(path))
            removed.insert(path);
    }
    QDirIterator it(folder(), QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFile::remove(path))
            removed.insert(path);
    }
    QFile::remove(index);
    s_files.clear();
    s_pins.clear();
    if (!removed.isEmpty())
        CLog::log(QStringLiteral("%1 students' files of an earlier class removed").arg(removed.size()),
                  CLog::tag("CStudentFileCache::removeEarlierFiles"));
    return removed.size();
}
