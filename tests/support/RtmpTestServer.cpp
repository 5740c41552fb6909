/*
 * Runs an nginx with its RTMP module on a loopback port, with configuration, log and recordings in
 * a temporary folder. start() chooses a port, startOn() writes the configuration and launches the
 * process, and waitForPort() polls until that very process is listening. The port is kept after a
 * success, so a server killed and started again has the same URL. freeze() and thaw() suspend and
 * resume the process by signals. Checking the listener needs Linux's /proc.
 */
#include "RtmpTestServer.h"

#include "TiedChild.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QSet>

#include <csignal>
#include <unistd.h>

namespace {

const char *const kNginx = "/usr/sbin/nginx";
const char *const kModule = "/usr/lib/nginx/modules/ngx_rtmp_module.so";

// Whether process `pid` holds the socket listening on 127.0.0.1:`port`. A
// connection alone does not tell: the port was free when probed, but
// another test's server may have taken it before nginx tried to, and nginx
// then exits while the connection reaches that server.
bool listensOn(qint64 pid, int port)
{
    QSet<QByteArray> sockets;
    const QByteArray fds = QStringLiteral("/proc/%1/fd").arg(pid).toLocal8Bit();
    // The System filter is needed because socket links point to no real file and would otherwise
    // be left out.
    for (const QString &fd : QDir(QString::fromLocal8Bit(fds)).entryList(QDir::AllEntries | QDir::System)) {
        char target[64] = {};
        const QByteArray path = fds + '/' + fd.toLocal8Bit();
        // readlink adds no terminating zero, so the returned length sets the end. A failure gives
        // an empty link, which is skipped.
        const ssize_t length = ::readlink(path.constData(), target, sizeof target - 1);
        const QByteArray link(target, length > 0 ? int(length) : 0);
        // Keeps the inode number alone: "socket:[12345]" has 14 characters, and the 5 from
        // position 8 are "12345".
        if (link.startsWith("socket:[") && link.endsWith(']'))
            sockets.insert(link.mid(8, link.size() - 9));
    }
    QFile table(QStringLiteral("/proc/%1/net/tcp").arg(pid));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        // State 0A means listening. The inode ties the table row to a socket this process holds,
        // since the table lists those of other processes too.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
        if (fields.size() > 9 && fields.at(1) == local && fields.at(3) == "0A" && sockets.contains(fields.at(9)))
            return true;
    }
    return false;
}

} // namespace

RtmpTestServer::RtmpTestServer()
{
    mProcess.setProcessChannelMode(QProcess::MergedChannels);
}

// This body runs before the members are destroyed, so nginx is killed while its folder still
// exists.
RtmpTestServer::~RtmpTestServer()
{
    kill();
}

bool RtmpTestServer::available()
{
    return QFileInfo::exists(QString::fromLatin1(kNginx)) && QFileInfo::exists(QString::fromLatin1(kModule));
}

int RtmpTestServer::freePort()
{
    // Port 0 lets the system choose. The probe closes on return, so the port is free only until
    // someone else takes it.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool RtmpTestServer::start()
{
    if (!available() || !mDir.isValid() || isRunning())
        return false;
    // A restart must come back on the port clients already know, so no other port is tried.
    if (mPort != 0)
        return startOn(mPort);
    // A port probed free may be taken again before nginx listens: then
    // another.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (startOn(freePort()))
            return true;
        // An nginx that started but did not listen in time would still occupy mProcess and block
        // the next attempt.
        kill();
    }
    mPort = 0;
    return false;
}

bool RtmpTestServer::startOn(int port)
{
    mPort = port;
    const QString root = mDir.path();
    QDir(root).mkpath(QStringLiteral("rec"));
    // Without a daemon or a master process, nginx stays the one process that was launched, so its
    // pid is right for the port check and for the signals.
    const QString config = QStringLiteral(
                               "load_module %1;\n"
                               "daemon off;\n"
                               "master_process off;\n"
                               "pid %2/nginx.pid;\n"
                               "error_log %2/error.log info;\n"
                               "events { worker_connections 64; }\n"
                               "rtmp {\n"
                               "  server {\n"
                               "    listen 127.0.0.1:%3;\n"
                               "    application live {\n"
                               "      live on;\n"
                               "      record all;\n"
                               "      record_path %2/rec;\n"
                               "      record_unique on;\n"
                               "    }\n"
                               "  }\n"
                               "}\n")
                               .arg(QString::fromLatin1(kModule), root)
                               .arg(mPort);
    QFile file(root + QStringLiteral("/nginx.conf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0)
        return false;
    file.close();
    TiedChild::start(mProcess, QString::fromLatin1(kNginx), {QStringLiteral("-p"), root, QStringLiteral("-e"),
                                                 root + QStringLiteral("/error.log"), QStringLiteral("-c"),
                                                 file.fileName()});
    if (!mProcess.waitForStarted(5000))
        return false;
    return waitForPort(5000);
}

bool RtmpTestServer::waitForPort(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (!isRunning())
            return false;
        if (listensOn(mProcess.processId(), mPort))
            return true;
        // Also notes an nginx that ended (its port was taken).
        mProcess.waitForFinished(20);
    }
    return false;
}

void RtmpTestServer::kill()
{
    if (!isRunning())
        return;
    // Clears mFrozen, so that the next nginx does not start out marked as frozen.
    if (mFrozen)
        thaw();
    mProcess.kill();
    mProcess.waitForFinished(5000);
}

void RtmpTestServer::freeze()
{
    // A stopped process keeps its sockets open, so clients see a silent server and not a closed
    // connection. The global kill needs its colons because the member function hides it.
    if (isRunning() && ::kill(pid_t(mProcess.processId()), SIGSTOP) == 0)
        mFrozen = true;
}

void RtmpTestServer::thaw()
{
    if (isRunning() && ::kill(pid_t(mProcess.processId()), SIGCONT) == 0)
        mFrozen = false;
}

QString RtmpTestServer::url(const QString &stream) const
{
    // The "live" part must match the application name in the configuration.
    return QStringLiteral("rtmp://127.0.0.1:%1/live/%2").arg(mPort).arg(stream);
}

QStringList RtmpTestServer::recordings() const
{
    QDir dir(mDir.path() + QStringLiteral("/rec"));
    QStringList paths;
    // Time alone sorts the newest first; reversed, the oldest recording leads.
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.flv")}, QDir::Files, QDir::Time | QDir::Reversed))
        paths << info.absoluteFilePath();
    return paths;
}

QString RtmpTestServer::errorLog() const
{
    QFile file(mDir.path() + QStringLiteral("/error.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
