// Quits the real program while its picture loader has page decodes queued and
// running (the decodes handed to it by the veltroquitdecoding plugin loaded
// into it, 5 ms before the quit): every quit ends normally, without a crash
// or a sanitizer's report. A fault that comes once in some quits needs many
// to show: VELTRO_QUITS sets how many (a loop outside CI); CI runs a dozen.
#include "HangGuard.h"
#include "ProgramHome.h"
#include "StandInService.h"
#include "TestPictures.h"
#include "TiedChild.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

class TestQuitWhileDecoding : public QObject
{
    Q_OBJECT

private slots:
    void quitsWithDecodesQueuedNeverCrash();
};

void TestQuitWhileDecoding::quitsWithDecodesQueuedNeverCrash()
{
    QVERIFY(QFile::exists(qEnvironmentVariable("VELTRO_APP_BINARY")));
    const int quits = qEnvironmentVariableIsSet("VELTRO_QUITS") ? qEnvironmentVariableIntValue("VELTRO_QUITS") : 12;
    constexpr int kAtOnce = 3;
    // What the program asks the service goes here, never further.
    StandInService service;
    QVERIFY(service.listen());
    // A course page as a scanner makes it: a tenth of a second or more to
    // decode, so that most of the eight wait when the program quits.
    QTemporaryDir pictures;
    QVERIFY(pictures.isValid());
    const QString page = pictures.filePath(QStringLiteral("page.jpg"));
    {
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(photoJpeg(QSize(4000, 3000))) > 0);
    }

    struct Quit
    {
        std::unique_ptr<ProgramHome> home;
        std::unique_ptr<QProcess> process;
        QString output;
        int index = 0;
    };
    std::vector<std::unique_ptr<Quit>> all;
    int begun = 0;
    int ended = 0;
    QString failure;
    QEventLoop loop;
    QTimer hangGuard;
    hangGuard.setSingleShot(true);
    QObject::connect(&hangGuard, &QTimer::timeout, &loop, [&] {
        failure = QStringLiteral("no quit within the hang guard");
        loop.quit();
    });

    std::function<void()> launch = [&] {
        all.push_back(std::make_unique<Quit>());
        Quit *at = all.back().get();
        at->index = ++begun;
        // Each in a home of its own: one copy of the program per home.
        at->home = std::make_unique<ProgramHome>(QStringLiteral("quit"), service.baseUrl());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &entry : at->home->environment())
            environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"), qEnvironmentVariable("VELTRO_TEST_PLUGIN_PATH"));
        environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("veltroquitdecoding:") + page);
        at->process = std::make_unique<QProcess>();
        at->process->setProcessEnvironment(environment);
        at->process->setProcessChannelMode(QProcess::MergedChannels);
        QProcess *process = at->process.get();
        QObject::connect(process, &QProcess::readyRead, &loop,
                         [at, process] { at->output += QString::fromUtf8(process->readAll()); });
        QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, [&, at] {
            at->output += QString::fromUtf8(at->process->readAll());
            const bool queued = at->output.contains(QStringLiteral("quitdecoding: queued 8"));
            const bool clean = at->process->exitStatus() == QProcess::NormalExit && at->process->exitCode() == 0
                               && !at->output.contains(QStringLiteral("Sanitizer"))
                               && !at->output.contains(QStringLiteral("runtime error"));
            if ((!queued || !clean) && failure.isEmpty())
                failure = QStringLiteral("quit %1 %2:\n%3")
                              .arg(at->index)
                              .arg(at->process->exitStatus() == QProcess::CrashExit
                                       ? QStringLiteral("crashed")
                                       : QStringLiteral("ended with %1%2")
                                             .arg(at->process->exitCode())
                                             .arg(queued ? QString() : QStringLiteral(" before its decodes")))
                              .arg(at->output.right(6000));
            if (!failure.isEmpty()) {
                // What the crash handler wrote of it.
                QDir dumps(at->home->path() + QStringLiteral("/data/VeltroTeacher/dmp"));
                for (const QString &dump : dumps.entryList(QDir::Files)) {
                    QFile file(dumps.filePath(dump));
                    if (file.open(QIODevice::ReadOnly))
                        failure += QString::fromUtf8(file.read(6000));
                }
            }
            if (!failure.isEmpty()) {
                loop.quit();
                return;
            }
            at->home.reset();
            hangGuard.start(kHangGuardMs);
            if (++ended == quits)
                loop.quit();
            else if (begun < quits)
                launch();
        });
        // The program ends with the test, however the test ends.
        TiedChild::start(*process, qEnvironmentVariable("VELTRO_APP_BINARY"), QStringList());
    };
    hangGuard.start(kHangGuardMs);
    for (int i = 0; i < std::min(kAtOnce, quits); ++i)
        launch();
    loop.exec();
    for (const auto &entry : all) {
        entry->process->kill();
        entry->process->waitForFinished(5000);
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(ended, quits);
    qInfo("%d quits with page decodes queued, each a clean end", ended);
}

QTEST_MAIN(TestQuitWhileDecoding)
#include "tst_quitwhiledecoding.moc"
