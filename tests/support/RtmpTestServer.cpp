#include "RtmpTestServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>

namespace {

const char *const kNginx = "/usr/sbin/nginx";
const char *const kModule = "/usr/lib/nginx/modules/ngx_rtmp_module.so";

} // namespace

RtmpTestServer::RtmpTestServer()
{
    mProcess.setProcessChannelMode(QProcess::MergedChannels);
}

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
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool RtmpTestServer::start()
{
    if (!available() || !mDir.isValid() || isRunning())
        return false;
    if (mPort == 0)
        mPort = freePort();
    const QString root = mDir.path();
    QDir(root).mkpath(QStringLiteral("rec"));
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
    mProcess.start(QString::fromLatin1(kNginx), {QStringLiteral("-p"), root, QStringLiteral("-e"),
                                                 root + QStringLiteral("/error.log"), QStringLiteral("-c"),
                                                 file.fileName()});
    if (!mProcess.waitForStarted(5000))
        return false;
    return waitForPort(5000);
}

bool RtmpTestServer::waitForPort(int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (!isRunning())
            return false;
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(mPort));
        if (socket.waitForConnected(200))
            return true;
        QThread::msleep(20);
    }
    return false;
}

void RtmpTestServer::kill()
{
    if (!isRunning())
        return;
    if (mFrozen)
        thaw();
    mProcess.kill();
    mProcess.waitForFinished(5000);
}

void RtmpTestServer::freeze()
{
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
    return QStringLiteral("rtmp://127.0.0.1:%1/live/%2").arg(mPort).arg(stream);
}

QStringList RtmpTestServer::recordings() const
{
    QDir dir(mDir.path() + QStringLiteral("/rec"));
    QStringList paths;
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.flv")}, QDir::Files, QDir::Time | QDir::Reversed))
        paths << info.absoluteFilePath();
    return paths;
}

QString RtmpTestServer::errorLog() const
{
    QFile file(mDir.path() + QStringLiteral("/error.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
