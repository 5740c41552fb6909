#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A local RTMP server for the live stream's tests: Debian's nginx with its
// RTMP module, one process (no master), listening on 127.0.0.1 on a free
// port (its own: a port taken meanwhile by another program is given up for
// another), with its configuration, logs and recordings in a temporary folder.
// Every stream published to application "live" is recorded there as FLV.
// The test starts it, can kill it, freeze it (SIGSTOP) and start it again on
// the same port; the destructor ends it.
class RtmpTestServer
{
public:
    RtmpTestServer();
    ~RtmpTestServer();
    RtmpTestServer(const RtmpTestServer &) = delete;
    RtmpTestServer &operator=(const RtmpTestServer &) = delete;

    // Whether nginx and its RTMP module are installed (scripts/install-deps).
    static bool available();

    // Starts the server and waits until it accepts connections.
    bool start();
    void kill();
    void freeze();
    void thaw();
    bool isRunning() const { return mProcess.state() == QProcess::Running; }

    int port() const { return mPort; }
    QString url(const QString &stream) const;
    // The recordings of the streams published so far, oldest first.
    QStringList recordings() const;
    // nginx's own log, for a failing test's message.
    QString errorLog() const;

private:
    static int freePort();
    bool startOn(int port);
    bool waitForPort(int timeoutMs);

    QTemporaryDir mDir;
    QProcess mProcess;
    int mPort = 0;
    bool mFrozen = false;
};
