#include "utils/SingleInstance.h"

#include "utils/CLog.h"
#include "utils/FileUtils.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
const char *const kInstanceKey = "Veltro";
} // namespace

QString singleInstanceLockPath()
{
    // In the data folder itself: what one copy must keep from another is
    // that folder (its downloads, its students' files, its database), and a
    // second start under another runtime folder (another login, `su -`, no
    // XDG_RUNTIME_DIR) still shares it.
    return FileUtils::getAppDataDir() + QLatin1Char('/') + QLatin1String(kInstanceKey) + QStringLiteral(".lock");
}

bool checkSingleInstance()
{
    // Held, never closed, for the life of the process. Close-on-exec keeps
    // programs we start (the installer) from inheriting the lock.
    static int s_lockFd = -1;
    if (s_lockFd >= 0)
        return true;

    const QString path = singleInstanceLockPath();
    const QString tag = QStringLiteral("%1 ").arg(QStringLiteral("checkSingleInstance"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        CLog::error(QStringLiteral("open %1 failed: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))), tag);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK)
            CLog::log(QStringLiteral("another copy is running over the data folder %1").arg(FileUtils::getAppDataDir()),
                        tag);
        else
            CLog::error(QStringLiteral("lock %1 failed: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))),
                        tag);
        ::close(fd);
        return false;
    }
    s_lockFd = fd;
    return true;
}
