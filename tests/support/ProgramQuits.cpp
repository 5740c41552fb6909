/*
 * Runs a given number of program copies, up to three at a time, and returns the first failure as
 * text or an empty string. run() starts the first copies and then waits in a local event loop.
 * Each finished process is judged in its own handler, which frees its home and then launches the
 * next copy or ends the loop. The handlers share run()'s local variables by reference, so none of
 * them may fire after run() returns.
 */
#include "ProgramQuits.h"

#include "HangGuard.h"
#include "ProgramHome.h"
#include "TiedChild.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace ProgramQuits {

namespace {

constexpr int kAtOnce = 3;

// Members are destroyed in reverse order, so the process object goes before the home it runs in.
struct Quit
{
    std::unique_ptr<ProgramHome> home;
    std::unique_ptr<QProcess> process;
    Run run;
};

QString dumpsOf(const QString &homePath)
{
    // A missing folder lists no entries, so a run without dumps yields an empty text. Only the
    // first 6000 bytes of each dump are kept.
    QString text;
    QDir dumps(homePath + QStringLiteral("/data/VeltroTeacher/dmp"));
    for (const QString &dump : dumps.entryList(QDir::Files)) {
        QFile file(dumps.filePath(dump));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.read(6000));
    }
    return text;
}

} // namespace

int count(const Probe &probe)
{
    return qEnvironmentVariableIsSet("VELTRO_QUITS") ? qEnvironmentVariableIntValue("VELTRO_QUITS") : probe.ciQuits;
}

QString run(const Probe &probe, int quits, const QString &serviceUrl)
{
    // Declared before the loop and so destroyed after it. The loop is the context of the process
    // connections, so they are cut before the processes go. Holding pointers keeps each Quit at
    // its address when the vector grows, which the handlers rely on.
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
        at->run.index = ++begun;
        // One copy of the program per home.
        at->home = std::make_unique<ProgramHome>(QStringLiteral("quit"), serviceUrl);
        at->run.homePath = at->home->path();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only the first equals sign splits an entry: "A=b=c" sets A to "b=c". The probe's entries
        // come last, so they win over the home's and the system's.
        for (const QString &entry : at->home->environment() + probe.environment(at->run.index))
            environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        at->process = std::make_unique<QProcess>();
        at->process->setProcessEnvironment(environment);
        at->process->setProcessChannelMode(QProcess::MergedChannels);
        QProcess *process = at->process.get();
        QObject::connect(process, &QProcess::readyRead, &loop,
                         [at, process] { at->run.output += QString::fromUtf8(process->readAll()); });
        // With 5 quits, copies 1 to 3 start at once, the first two good endings launch 4 and 5,
        // and the fifth ends the loop.
        QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, [&, at] {
            // Output may still be buffered when the process ends, and the ready line or a report
            // could be in it.
            at->run.output += QString::fromUtf8(at->process->readAll());
            const QString &output = at->run.output;
            const bool ready = output.contains(probe.readyLine);
            // An exit code of 0 is not enough: the undefined behaviour sanitizer by default prints
            // its "runtime error" and lets the program go on.
            const bool clean = at->process->exitStatus() == QProcess::NormalExit && at->process->exitCode() == 0
                               && !output.contains(QStringLiteral("Sanitizer"))
                               && !output.contains(QStringLiteral("runtime error"));
            QString problem;
            if (!ready || !clean)
                problem = at->process->exitStatus() == QProcess::CrashExit
                              ? QStringLiteral("crashed")
                              : QStringLiteral("ended with %1%2")
                                    .arg(at->process->exitCode())
                                    .arg(ready ? QString() : QStringLiteral(" before the probe was ready"));
            else if (probe.check)
                problem = probe.check(at->run);
            // Only the first failure is kept. The last three texts go in through one arg call, so
            // a "%3" inside the output is not taken for a placeholder.
            if (!problem.isEmpty() && failure.isEmpty())
                failure = QStringLiteral("quit %1 %2:\n%3%4")
                              .arg(at->run.index)
                              .arg(problem, output.right(6000), dumpsOf(at->run.homePath));
            if (!failure.isEmpty()) {
                loop.quit();
                return;
            }
            at->home.reset();
            // Restarted at each good quit, so the guard limits the time between two endings and
            // not the whole run.
            hangGuard.start(kHangGuardMs);
            if (++ended == quits)
                loop.quit();
            else if (begun < quits)
                launch();
        });
        // The program ends with the test, however the test ends.
        TiedChild::start(*process, qEnvironmentVariable("VELTRO_APP_BINARY"), QStringList());
    };
    // A program that cannot be started emits no finished signal, so this timer is what ends the
    // wait then.
    hangGuard.start(kHangGuardMs);
    for (int i = 0; i < std::min(kAtOnce, quits); ++i)
        launch();
    loop.exec();
    // After a failure other copies may still run. Waiting here can fire their finished handlers,
    // which return early because failure is already set.
    for (const auto &entry : all) {
        entry->process->kill();
        entry->process->waitForFinished(5000);
    }
    if (failure.isEmpty() && ended != quits)
        failure = QStringLiteral("%1 of %2 quits ended").arg(ended).arg(quits);
    return failure;
}

} // namespace ProgramQuits
