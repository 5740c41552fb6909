#include "utils/startup/SingleInstance.h"

#include "utils/log/CLog.h"
#include "utils/storage/FileUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char *const kInstanceKey = "Veltro";

const QString &logTag()
{
    static const QString tag = QStringLiteral("%1 ").arg(QStringLiteral("checkSingleInstance"));
    return tag;
}

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What failed, said to the teacher in her language as the rest of the
// program speaks to her (the system's own texts are English here, whatever
// the desktop's language); the log keeps the system's text.
QString reasonForTeacher(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case ENOENT:
        return QStringLiteral("文件或文件夹不存在");
    case ENOTDIR:
        return QStringLiteral("路径中有一项不是文件夹");
    case EISDIR:
        return QStringLiteral("这是一个文件夹");
    case ELOOP:
        return QStringLiteral("符号链接的层数过多");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EROFS:
        return QStringLiteral("文件系统是只读的");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件太多");
    case ENOMEM:
        return QStringLiteral("内存不足");
    case EIO:
        return QStringLiteral("读写出错");
    case ENOLCK:
        return QStringLiteral("文件系统不支持加锁");
    case EAGAIN:
        return QStringLiteral("锁文件一再被替换");
    case EINTR:
        return QStringLiteral("操作被打断");
    default:
        return QStringLiteral("系统错误（错误号 %1）").arg(error);
    }
}

SingleInstanceCheck failed(const QString &what, const QString &path, int error)
{
    CLog::error(QStringLiteral("%1 %2 failed: %3").arg(what, path, reasonOf(error)), logTag());
    SingleInstanceCheck check;
    check.outcome = SingleInstanceCheck::Failed;
    check.failure = QStringLiteral("Veltro无法%1它的锁文件，没有启动。\n文件：%2\n原因：%3")
                        .arg(what == QLatin1String("lock") ? QStringLiteral("锁定") : QStringLiteral("打开"), path,
                             reasonForTeacher(error));
    return check;
}

// Whether any process holds a lock on the file with this inode now. Only the
// inode number is compared: a file system layered over another may report
// another device than the lock table does, and a stranger's lock on a file of
// the same number on another device only makes us keep the file.
bool lockHeldOn(ino_t inode)
{
    FILE *locks = std::fopen("/proc/locks", "re");
    if (!locks)
        return true;
    bool held = false;
    char line[256];
    while (!held && std::fgets(line, sizeof line, locks)) {
        char *save = nullptr;
        for (char *token = strtok_r(line, " \t\n", &save); token; token = strtok_r(nullptr, " \t\n", &save)) {
            unsigned int major = 0;
            unsigned int minor = 0;
            unsigned long long number = 0;
            char rest = 0;
            if (std::sscanf(token, "%x:%x:%llu%c", &major, &minor, &number, &rest) == 3) {
                held = number == static_cast<unsigned long long>(inode);
                break;
            }
        }
    }
    std::fclose(locks);
    return held;
}

// Opens the lock file for flock(), which a read-only descriptor serves as
// well: a file another user left, or a folder in its place, still locks.
// Never through a link: one in the file's place (dangling or not) would have
// the program create or lock a file anywhere the link points; it fails with
// ELOOP instead, and the caller replaces the link.
int openLockFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0)
        return fd;
    const int error = errno;
    if (error != EACCES && error != EPERM && error != EISDIR && error != EROFS)
        return -1;
    const int readOnly = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // No file to read: what failed is the making of it.
    if (readOnly < 0 && errno == ENOENT)
        errno = error;
    return readOnly;
}

enum class Step { Done, NoLocks };

// Takes the lock on `path` into `fd`; NoLocks when its file system takes none.
Step takeLock(const QString &path, int &fd, SingleInstanceCheck &check)
{
    const QByteArray encoded = QFile::encodeName(path);
    // A few rounds: each starts again when the file was replaced between
    // opening and locking it (a copy that set aside a stranger's file).
    for (int round = 0; round < 8; ++round) {
        fd = openLockFile(encoded);
        if (fd < 0) {
            const int error = errno;
            struct stat status{};
            const bool named = ::lstat(encoded.constData(), &status) == 0;
            if (error == ELOOP && named && S_ISLNK(status.st_mode)) {
                // A link holds no lock of ours: no copy of the program makes
                // one, so it is a file another left. The link goes, never
                // what it points to.
                if (::unlink(encoded.constData()) == 0 || errno == ENOENT) {
                    CLog::log(QStringLiteral("%1 was a link; replaced").arg(path), logTag());
                    continue;
                }
                check = failed(QStringLiteral("open"), path, errno);
                return Step::Done;
            }
            if ((error == EACCES || error == EPERM) && named && S_ISREG(status.st_mode)) {
                // Another user's file no process locks (a start under sudo left
                // it): ours to replace. One a process locks is a running copy.
                if (lockHeldOn(status.st_ino)) {
                    CLog::log(QStringLiteral("another user's copy is running over the data folder %1")
                                  .arg(FileUtils::getAppDataDir()),
                              logTag());
                    check.outcome = SingleInstanceCheck::HeldByAnotherCopy;
                    return Step::Done;
                }
                if (::unlink(encoded.constData()) == 0 || errno == ENOENT) {
                    CLog::log(QStringLiteral("%1 belonged to another user and no copy held it; replaced").arg(path),
                              logTag());
                    continue;
                }
            }
            check = failed(QStringLiteral("open"), path, error);
            return Step::Done;
        }
        int result = 0;
        do {
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            const int error = errno;
            ::close(fd);
            fd = -1;
            if (error == EWOULDBLOCK) {
                CLog::log(QStringLiteral("another copy is running over the data folder %1")
                              .arg(FileUtils::getAppDataDir()),
                          logTag());
                check.outcome = SingleInstanceCheck::HeldByAnotherCopy;
                return Step::Done;
            }
            if (error == ENOLCK || error == EOPNOTSUPP || error == EINVAL) {
                CLog::log(QStringLiteral("lock %1 failed: %2").arg(path, reasonOf(error)), logTag());
                return Step::NoLocks;
            }
            check = failed(QStringLiteral("lock"), path, error);
            return Step::Done;
        }
        struct stat held{};
        struct stat named{};
        // The name itself must be the locked file, not a link put in its place
        // since: lstat, so that a link to it does not pass.
        if (::fstat(fd, &held) == 0 && ::lstat(encoded.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            check.outcome = SingleInstanceCheck::Held;
            return Step::Done;
        }
        ::close(fd);
        fd = -1;
    }
    check = failed(QStringLiteral("lock"), path, EAGAIN);
    return Step::Done;
}

// Where the lock goes when the data folder's file system takes none: the same
// name for every copy over that data folder.
QString fallbackLockPath()
{
    const QByteArray folder = QFile::encodeName(QDir(FileUtils::getAppDataDir()).canonicalPath());
    const QByteArray digest = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16);
    return QDir::tempPath() + QLatin1Char('/') + QLatin1String(kInstanceKey) + QLatin1Char('-')
           + QString::fromLatin1(digest) + QStringLiteral(".lock");
}

} // namespace

QString singleInstanceLockPath()
{
    // In the data folder itself: what one copy must keep from another is
    // that folder (its downloads, its students' files, its database), and a
    // second start under another runtime folder (another login, `su -`, no
    // XDG_RUNTIME_DIR) still shares it.
    return FileUtils::getAppDataDir() + QLatin1Char('/') + QLatin1String(kInstanceKey) + QStringLiteral(".lock");
}

SingleInstanceCheck checkSingleInstance()
{
    // Held, never closed, for the life of the process. Close-on-exec keeps
    // programs we start (the installer) from inheriting the lock.
    static int s_lockFd = -1;
    SingleInstanceCheck check;
    if (s_lockFd >= 0) {
        check.outcome = SingleInstanceCheck::Held;
        return check;
    }
    int fd = -1;
    if (takeLock(singleInstanceLockPath(), fd, check) == Step::NoLocks) {
        const QString fallback = fallbackLockPath();
        CLog::log(QStringLiteral("the data folder's file system takes no locks; locking %1 instead").arg(fallback),
                  logTag());
        if (takeLock(fallback, fd, check) == Step::NoLocks)
            check = failed(QStringLiteral("lock"), fallback, ENOLCK);
    }
    if (check.outcome == SingleInstanceCheck::Held)
        s_lockFd = fd;
    return check;
}
