/*
 * Builds the data folder tree under one root, offers whole-file helpers on top of it, and packs
 * logs and crash dumps for upload. Folder getters go through subDir(), so asking for a path also
 * creates the folder. Packing runs as a chain: getCompressedLogFile() takes a mutex,
 * getFileListNeedUpload() moves logs and dumps into the staging folder, compressFiles() writes
 * them into one archive in the tmp folder, and the staged files are deleted only after that
 * succeeds. The mutex sits in getCompressedLogFile() alone, so a direct call to either of the
 * other two steps is not serialised.
 */
#include "utils/storage/FileUtils.h"

#include "utils/log/CLog.h"
#include "utils/log/CZipLzmaWriter.h"
#include "utils/TimeUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QPixmap>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Fixed once, before main(): the application name does not exist yet, so the
// generic location is used and the folder name appended by hand.
const QString &dataRoot()
{
    static const QString root =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/VeltroTeacher");
    return root;
}

// The comma expression runs dataRoot() during static initialisation and discards its result. That
// fills the function's static early, so later changes to the application name or environment
// cannot move the root while the program runs.
[[maybe_unused]] const bool kDataRootFixedAtLoad = (dataRoot(), true);

// mkpath(".") creates the folder together with any missing parents. Its result is dropped, so
// callers learn of a failure only when they use the path.
void makeDir(const QString &path)
{
    QDir dir(path);
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
}

} // namespace

QString FileUtils::getAppDataDir()
{
    makeDir(dataRoot());
    return dataRoot();
}

// The name must start with a slash, because it is appended to the root as is: "/db" gives root +
// "/db". The root itself is created first by getAppDataDir().
QString FileUtils::subDir(const char *name)
{
    const QString path = getAppDataDir() + QLatin1String(name);
    makeDir(path);
    return path;
}

QString FileUtils::getResourceDir() { return subDir("/Resource"); }
QString FileUtils::getLogDir() { return subDir("/xlog"); }
QString FileUtils::getTempUploadDir() { return subDir("/tempUpload"); }
QString FileUtils::getDmpDir() { return subDir("/dmp"); }
QString FileUtils::getDbDir() { return subDir("/db"); }
QString FileUtils::getTmpDir() { return subDir("/tmp"); }
QString FileUtils::getRecordDir() { return subDir("/record"); }
QString FileUtils::getUpgradeDir() { return subDir("/upgrade"); }
QString FileUtils::getRecordCacheDir() { return subDir("/record_cache"); }
QString FileUtils::getQmlCacheDir() { return subDir("/qml_cache"); }
QString FileUtils::getConfigDir() { return subDir("/config"); }
QString FileUtils::getRecordingDir() { return subDir("/recording"); }
QString FileUtils::getRecordTempDir() { return subDir("/record_temp"); }

QString FileUtils::getInstallerPath()
{
    return getUpgradeDir() + QStringLiteral("/veltro_lecturer-setup.run");
}

// Building this list also creates the five folders. The tmp, staging and QML cache folders are not
// part of it.
QStringList FileUtils::getCacheDirs()
{
    return {getResourceDir(), getRecordCacheDir(), getRecordTempDir(), getRecordDir(), getRecordingDir()};
}

// Maps a URL to a fixed place, so the same URL finds the same file again. Three levels of
// subfolders come from the first six digest characters, which keeps single folders small: a digest
// starting "9f86d0" lands in "/Resource/9f/86/d0/" under its full digest as name. The name carries
// no extension, and the file itself need not exist.
QString FileUtils::getResourceFileFromUrl(const QString &url)
{
    const QString digest = md5Hex(url.toUtf8());
    const QString folder = getResourceDir() + QLatin1Char('/') + digest.mid(0, 2) + QLatin1Char('/')
                           + digest.mid(2, 2) + QLatin1Char('/') + digest.mid(4, 2);
    makeDir(folder);
    return folder + QLatin1Char('/') + digest;
}

bool FileUtils::copyFileToResource(const QString &source, const QString &url)
{
    // Checked before the target path is computed, since computing it creates folders that a
    // missing source would leave empty.
    if (!QFileInfo::exists(source))
        return false;
    const QString target = getResourceFileFromUrl(url);
    // Linux file names are case-sensitive: only the very same path is "in place".
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        return true;
    return QFile::copy(source, target); // never overwrites an existing file
}

QString FileUtils::saveBitmapToLocal(const QPixmap &picture, const QString &suffix)
{
    const QString tag = QStringLiteral("%1 ").arg(QStringLiteral("FileUtils::saveBitmapToLocal"));
    // Named by the moment; a second picture saved within the same millisecond
    // (two pastes, a paste and a moment) gets a name of its own instead of
    // replacing a file that may still wait for its upload.
    const QString stem = getTmpDir() + QLatin1Char('/') + QString::number(currentTimeMillis());
    // The suffix serves twice: in lower case as the file extension, and as given as the image
    // format passed to save(), so it must name a format Qt can write.
    const QString ending = QLatin1Char('.') + suffix.toLower();
    QString path = stem + ending;
    // The first free name wins: with "<ms>.png" and "<ms>_1.png" present, the picture goes to
    // "<ms>_2.png".
    for (int n = 1; QFile::exists(path); ++n)
        path = stem + QLatin1Char('_') + QString::number(n) + ending;
    // A null pixmap is only logged here. Its save() below then fails, and that path returns the
    // empty string.
    if (picture.isNull())
        CLog::error(QStringLiteral("pixmap isNull()"), tag);
    CLog::printf("FileUtils::saveBitmapToLocal localFilePath=%s", path.toUtf8().constData());
    if (!picture.save(path, suffix.toUtf8().constData())) {
        CLog::error(QStringLiteral("save %1 failed, pixmap[%2x%3]").arg(path).arg(picture.width()).arg(picture.height()),
                    tag);
        return QString();
    }
    return path;
}

void FileUtils::removeFile(const QString &path)
{
    if (QFile::exists(path))
        QFile::remove(path);
}

// True means the file is gone afterwards, so a file that was never there counts as success.
// removeFile() does the same work but reports nothing.
bool FileUtils::deleteFile(const QString &path)
{
    if (!QFile::exists(path))
        return true;
    return QFile::remove(path);
}

// Zero stands for an empty path, a missing file and an empty file alike, so the result cannot be
// used to test for existence.
qint64 FileUtils::getFileSize(const QString &path)
{
    if (path.isEmpty())
        return 0;
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

QByteArray FileUtils::getFileContent(const QString &path)
{
    const QString tag = QStringLiteral("%1 ").arg(QStringLiteral("FileUtils::getFileContent"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (QFileInfo::exists(path))
            CLog::error(QStringLiteral("open file %1 failed").arg(path), tag);
        return QByteArray();
    }
    QByteArray content = file.readAll();
    // readAll() can return the bytes read before an error, so the error state is checked and a
    // partial result is dropped rather than passed off as the whole file.
    if (file.error() != QFileDevice::NoError) {
        CLog::error(QStringLiteral("read file %1 failed: %2").arg(path, file.errorString()), tag);
        return QByteArray();
    }
    return content;
}

bool FileUtils::putFileContent(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) > 0) {
        file.close();
        return true;
    }
    CLog::error(QStringLiteral("write file data file %1=>%2").arg(QString::fromUtf8(data), path),
                QStringLiteral("%1 ").arg(QStringLiteral("FileUtils::putFileContent")));
    file.close();
    return false;
}

QString FileUtils::getConfigFilePath()
{
    return getConfigDir() + QStringLiteral("/v.json");
}

// A missing file, broken JSON and a top-level array all come back as an empty object. Callers that
// must tell these apart have to parse the file themselves, as GlobalConfig does when loading.
QJsonObject FileUtils::readConfigData()
{
    return QJsonDocument::fromJson(getFileContent(getConfigFilePath())).object();
}

// Replaces the whole file, so the object must hold every setting that is to survive, not just the
// changed ones.
bool FileUtils::saveConfigData(const QJsonObject &object)
{
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
    const QString tag = QStringLiteral("%1 ").arg(QStringLiteral("FileUtils::saveConfigData"));
    CLog::log(QStringLiteral("save config %1").arg(QString::fromUtf8(text)), tag);
    // Written to a temporary file and renamed into place, so a crash or a full
    // disk mid-write never leaves a truncated settings file behind.
    QSaveFile file(getConfigFilePath());
    // The order matters: commit() is reached only after every byte was accepted. If an earlier
    // test fails, the QSaveFile is destroyed uncommitted and the old settings file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        CLog::error(QStringLiteral("write file data file %1=>%2").arg(QString::fromUtf8(text), getConfigFilePath()),
                    tag);
        return false;
    }
    return true;
}

namespace {

// Files of this size or more are never packed: they stay where they are.
constexpr qint64 kMaxUploadFileSize = 52428800;

} // namespace

// Takes the last part that is not blank, with either kind of slash as separator: "C:\logs\a.log"
// gives "a.log", and "/tmp/dir/" gives "dir" because the empty part after the final slash is
// skipped. A path of separators only gives an empty string.
QString FileUtils::getFileName(const QString &path)
{
    QStringList parts = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        const QString part = it->trimmed();
        if (!part.isEmpty())
            return part;
    }
    return QString();
}

bool FileUtils::isNameInList(const QString &name, const QStringList &list)
{
    return list.contains(name, Qt::CaseSensitive);
}

// Puts a counter before the last extension: "a.log" with "a.log" and "a(1).log" in use becomes
// "a(2).log". The caller must add the result to its list itself, or the next call may return the
// same name.
QString FileUtils::makeUniqueName(const QString &name, const QStringList &used)
{
    if (!isNameInList(name, used))
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 does not start an extension, so ".env" becomes ".env(1)" and not
    // "(1).env". Only the last dot counts: "a.tar.gz" becomes "a.tar(1).gz".
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int number = 1;; ++number) {
        const QString candidate = QStringLiteral("%1(%2)%3").arg(base).arg(number).arg(extension);
        if (!isNameInList(candidate, used))
            return candidate;
    }
}

// Returns the staged paths of the files this call moved, logs first and then dumps. Files leave
// their folders by rename, so the caller becomes responsible for them. One that cannot be renamed
// stays where it is and is not listed.
QStringList FileUtils::getFileListNeedUpload()
{
    const QString tag = QStringLiteral("%1 ").arg(QStringLiteral("FileUtils::getFileListNeedUpload"));
    const QString staging = getTempUploadDir();
    QStringList collected;

    // Hidden files, symbolic links, FIFOs and the like are never packed.
    const QFileInfoList logs =
        QDir(getLogDir()).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : logs) {
        CLog::log(QStringLiteral("get file %1").arg(info.fileName()), tag);
        const QString source = info.absoluteFilePath();
        const qint64 size = info.size();
        // Empty logs are deleted on the spot, as there is nothing in them to upload.
        if (size == 0) {
            QFile::remove(source);
            continue;
        }
        // The limit is exclusive: 52428799 bytes is still packed, 52428800 is not. Such a file
        // stays in the log folder and is met again on the next run.
        if (size >= kMaxUploadFileSize) {
            CLog::debug(QStringLiteral("get log file need compress file %1 size error %2").arg(source).arg(size), tag);
            continue;
        }
        const QString target = staging + QLatin1Char('/') + info.fileName();
        // QFile::rename() refuses to replace an existing file, so a staged log of the same name
        // has to go first. For logs the newer file therefore wins, unlike for dumps below.
        if (QFile::exists(target)) {
            QFile::remove(target);
            CLog::log(QStringLiteral("check exist %1, remove %2").arg(source, target), tag);
        }
        if (QFile::rename(source, target)) {
            collected.append(target);
            CLog::log(QStringLiteral("rename %1=>%2").arg(source, target), tag);
        }
    }

    // The paths are gathered completely before any is moved or deleted, so the folder tree does
    // not change under the iterator. Sorting then gives a stable order, which QDirIterator does
    // not promise.
    QStringList dumps;
    QDirIterator it(getDmpDir(), QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        dumps.append(it.next());
    dumps.sort();
    for (const QString &source : qAsConst(dumps)) {
        const QFileInfo info(source);
        const qint64 size = info.size();
        if (size == 0) {
            QFile::remove(source);
            continue;
        }
        if (size >= kMaxUploadFileSize) {
            CLog::debug(QStringLiteral("get dmp file need compress file %1 size error %2")
                            .arg(info.absoluteFilePath())
                            .arg(size),
                        tag);
            continue;
        }
        // A dump of the same name already waiting is kept: this one stays for a later pack.
        const QString target = staging + QLatin1Char('/') + info.fileName();
        // Subfolders are flattened into one staging folder, so "a/x.dmp" and "b/x.dmp" compete for
        // one name. The first in sorted order moves; the rename of the second fails and leaves it
        // in place.
        if (QFile::rename(source, target))
            collected.append(target);
    }
    return collected;
}

// Packs the files flat, without their folders. A listed file that no longer exists is skipped and
// does not fail the pack, while an error adding a file or finishing the archive does. The source
// files are left alone; deleting them is up to the caller.
bool FileUtils::compressFiles(const QStringList &files, const QString &archive)
{
    const QByteArray archiveText = archive.toUtf8();
    CLog::printf("FileUtils::compressFiles begin to process %s", archiveText.constData());
    if (QFileInfo(archive).exists() && !QFile::remove(archive)) {
        CLog::printf("FileUtils::compressFiles error for exist zip file path %s, and remove failed",
                     archiveText.constData());
        return false;
    }

    // The writer builds the archive beside its place and moves it there only
    // when complete, so a failure never leaves half an archive.
    CZipLzmaWriter writer(archive);
    QStringList used;
    for (const QString &path : files) {
        if (!QFile::exists(path)) {
            CLog::printf("FileUtils::compressFiles file %s does not exists", path.toUtf8().constData());
            continue;
        }
        const QString fileName = getFileName(path);
        // Files from different folders may share a name, so the second "x.log" is stored as
        // "x(1).log".
        const QString entryName = makeUniqueName(fileName, used);
        used.append(entryName);
        const QByteArray fileText = fileName.toUtf8();
        CLog::printf("FileUtils::compressFiles add file %s to zip", fileText.constData());
        if (!writer.addFile(path, entryName)) {
            CLog::printf("FileUtils::compressFiles add file %s to zip get error", fileText.constData());
            return false;
        }
        CLog::printf("FileUtils::compressFiles add file %s to zip done", fileText.constData());
    }
    if (!writer.finish()) {
        CLog::printf("FileUtils::compressFiles write zip file %s get error", archiveText.constData());
        return false;
    }
    CLog::printf("FileUtils::compressFiles compress all files done");
    return true;
}

// The result has three forms: empty when there was nothing to pack, the single archive path on
// success, or the staged files themselves when compression failed. Callers must not assume that a
// non-empty list holds an archive.
QStringList FileUtils::getCompressedLogFile()
{
    // Two packs at once would take each other's files from the staging folder.
    static QMutex packMutex;
    QMutexLocker lock(&packMutex);

    const QStringList files = getFileListNeedUpload();
    // One dump among the staged files is enough to mark the archive name with "_with_crash".
    const bool withCrash = std::any_of(files.cbegin(), files.cend(), [](const QString &file) {
        return file.endsWith(QStringLiteral("dmp"), Qt::CaseInsensitive);
    });
    const QString name = QStringLiteral("%1%2%3.zip")
                             .arg(QStringLiteral("ZiraverUroruvo"),
                                  currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")),
                                  withCrash ? QStringLiteral("_with_crash") : QString());
    // A pack of the same second may still wait for its upload and must not
    // be replaced.
    const QString tmpDir = getTmpDir();
    // Folders, hidden and system entries are listed too, because anything under that name would be
    // in the way. A clash puts "(1)" before ".zip".
    const QStringList present = QDir(tmpDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QString pack = tmpDir + QLatin1Char('/') + makeUniqueName(name, present);

    // Comes after the logs were moved to staging and before the empty check, so it also runs when
    // there is nothing to pack.
    CLog::resetLogFile();
    CLog::printf("FileUtils::getCompressedLogFile begin compress logFile %s", pack.toUtf8().constData());
    if (files.isEmpty())
        return QStringList();
    if (!compressFiles(files, pack))
        return files;
    // Reached only once the archive is complete; until then the staged files are the only copies.
    for (const QString &file : files) {
        QFile::remove(file);
        CLog::printf("FileUtils::getCompressedLogFile remove logFile %s", file.toUtf8().constData());
    }
    return QStringList{pack};
}
