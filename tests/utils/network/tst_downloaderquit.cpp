#include "utils/network/CFileDownloader.h"
#include "utils/network/CNetworkThread.h"

#include "StandInService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

// The downloads' network thread ends with the application object: a timer of
// its idle connections that fired after the application had gone crashed the
// quit. So does a lane's own thread, its thread-local clean-up included
// (OpenSSL's takes locks that OpenSSL frees at exit): a lane once counted as
// ended while that clean-up still ran.
class TestDownloaderQuit : public QObject
{
    Q_OBJECT
private slots:
    void networkThreadEndsWithTheApplication();
};

namespace {

// Threads of this process whose name starts with `prefix`.
int threadsNamed(const QByteArray &prefix)
{
    int n = 0;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith(prefix))
            ++n;
    }
    return n;
}

// A thread-local object of a lane's thread whose clean-up takes a while, as
// a busy machine can make any thread's last steps take.
std::atomic<bool> laneCleanedUp{false};

struct SlowCleanUp
{
    void touch() {}
    ~SlowCleanUp()
    {
        QThread::msleep(300);
        laneCleanedUp = true;
    }
};

} // namespace

void TestDownloaderQuit::networkThreadEndsWithTheApplication()
{
    {
        int argc = 1;
        char name[] = "tst_downloaderquit";
        char *argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        StandInService service;
        QVERIFY(service.listen());
        const QString path = QStringLiteral("/quit/page.png");
        service.setReply(path, StandInService::Reply::raw(QByteArray(1000, 'p'), 200, "image/png"));
        CFileDownloader *downloader = CFileDownloader::getDownloaderWork(service.baseUrl() + path);
        QSignalSpy done(downloader, &CFileDownloader::filedownloader_downloaded_signal);
        downloader->download(true);
        QVERIFY(done.wait(60000));
        // Its connection stays open for the next download, and its thread runs.
        QCOMPARE(threadsNamed("QNetworkAccessM"), 1);
        CNetworkThread::lane(CNetworkThread::ClassFiles).post([] {
            static thread_local SlowCleanUp cleanUp;
            cleanUp.touch();
        });
    }
    // The lane's thread ended with the application, its last steps done.
    QVERIFY(laneCleanedUp);
    // The manager went with the application: it asked its thread to end and
    // waited until the thread had left its event loop. The thread's last
    // steps (its thread-local cleanup) run after that wait returned, and the
    // system drops it only once they are done: on a busy machine a moment
    // later. A thread still running its event loop never goes.
    QDeadlineTimer ended(60000);
    while (threadsNamed("QNetworkAccessM") > 0 && !ended.hasExpired())
        QTest::qSleep(10);
    QCOMPARE(threadsNamed("QNetworkAccessM"), 0);
}

QTEST_APPLESS_MAIN(TestDownloaderQuit)
#include "tst_downloaderquit.moc"
