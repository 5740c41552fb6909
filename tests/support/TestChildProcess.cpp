/*
 * Runs the current executable again with a marker argument and a mode, then collects its exit
 * state and both output streams. run() launches through start(); runUnprivileged() does the same
 * for a normal user, but as root it prepares folders under dataHome and launches through setpriv.
 * Both paths end in waitFor(), which turns the finished process into a Result. In the child,
 * childMode() looks for the same marker in argv, and report() prints the lines that the parent
 * finds in Result::out.
 */
#include "TestChildProcess.h"

#include "TiedChild.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kModeArgument[] = "--veltro-child";

TestChildProcess::Result waitFor(QProcess &process, int timeoutMs)
{
    TestChildProcess::Result result;
    QByteArray ending;
    if (!process.waitForFinished(timeoutMs)) {
        // On this path finished stays false and exitCode stays -1. The second wait gives the
        // killed process up to 2 s to end before its output is read.
        process.kill();
        process.waitForFinished(2000);
        ending = "child killed: not finished within " + QByteArray::number(timeoutMs) + " ms";
    } else {
        result.finished = process.exitStatus() == QProcess::NormalExit;
        result.exitCode = process.exitCode();
        // A child ended by a signal (SIGKILL among them) may say nothing itself.
        if (!result.finished)
            ending = "child crashed or was killed: " + process.errorString().toUtf8();
        else if (result.exitCode != 0)
            ending = "child exited with code " + QByteArray::number(result.exitCode);
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    // First: a failed check shows only the start of what it is given.
    if (!ending.isEmpty())
        result.err.prepend("[" + ending + "]\n");
    return result;
}

} // namespace

void TestChildProcess::start(QProcess &process, const QString &mode, const QString &dataHome)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!dataHome.isEmpty())
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    process.setProcessEnvironment(environment);
    TiedChild::start(process, QCoreApplication::applicationFilePath(), {QString::fromLatin1(kModeArgument), mode});
}

TestChildProcess::Result TestChildProcess::run(const QString &mode, const QString &dataHome, int timeoutMs)
{
    QProcess process;
    start(process, mode, dataHome);
    return waitFor(process, timeoutMs);
}

bool TestChildProcess::dropsPrivileges()
{
    return ::geteuid() == 0;
}

TestChildProcess::Result TestChildProcess::runUnprivileged(const QString &mode, const QString &dataHome, int timeoutMs)
{
    if (!dropsPrivileges())
        return run(mode, dataHome, timeoutMs);

    // Everything the child writes lies under dataHome and belongs to it.
    const QString home = QDir(dataHome).absolutePath();
    // The folders must exist before the walk below, which changes the owner of what it finds. The
    // run folder gets mode 0700 because a runtime directory has to be closed to other users.
    for (const char *sub : {"home", "config", "cache", "run"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
    ::chmod(QFile::encodeName(home + QStringLiteral("/run")).constData(), 0700);
    // lchown() changes a symbolic link itself and not its target, so a link cannot pass ownership
    // of something outside home. A failure is printed and the walk goes on.
    const auto handOver = [](const QString &path) {
        if (::lchown(QFile::encodeName(path).constData(), kNobodyId, kNobodyId) != 0)
            std::perror("lchown");
    };
    handOver(home);
    // Hidden adds dot files, and System adds sockets, pipes and broken links, which AllEntries
    // alone would leave with their old owner.
    QDirIterator it(home, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        handOver(it.next());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    // Without these the child would inherit root's own folders, which the unprivileged user may be
    // unable to read or write.
    environment.insert(QStringLiteral("HOME"), home + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    QProcess process;
    process.setProcessEnvironment(environment);
    const QString id = QString::number(kNobodyId);
    // setpriv replaces itself with the command after its options, so the process waited for is
    // that command. Clearing the groups drops root's supplementary ones, which a change of user id
    // alone would keep.
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                              QStringLiteral("--clear-groups")}
                      + TiedChild::arguments(QCoreApplication::applicationFilePath(),
                                             {QString::fromLatin1(kModeArgument), mode}));
    return waitFor(process, timeoutMs);
}



QString TestChildProcess::childMode(int argc, char **argv)
{
    // A marker with no mode after it also gives "", and the program then runs as an ordinary test.
    if (argc >= 3 && qstrcmp(argv[1], kModeArgument) == 0)
        return QString::fromLocal8Bit(argv[2]);
    return QString();
}

void TestChildProcess::report(const QJsonObject &object)
{
    std::fputs(QJsonDocument(object).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    // Output to a pipe is buffered, so without the flush a finding would be lost if the child
    // crashed or was killed later.
    std::fflush(stdout);
}
