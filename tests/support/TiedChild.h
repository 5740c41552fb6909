#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A program a test starts ends with the test, however the test ends: a
// crash, an abort of the sanitizers, or CTest ending it at its time-out
// would otherwise leave the child running (a server holding its port, a
// program writing into the test's home while the next run cleans it). The
// child is started through setpriv with SIGKILL as its parent-death signal,
// which the kernel sends when the thread that started it ends; start it from
// a thread that outlives it (the test's main thread).
namespace TiedChild {

inline QStringList arguments(const QString &program, const QStringList &arguments)
{
    return QStringList{QStringLiteral("--pdeathsig"), QStringLiteral("KILL"), QStringLiteral("--"), program}
           + arguments;
}

inline void start(QProcess &process, const QString &program, const QStringList &args,
                  QIODevice::OpenMode mode = QIODevice::ReadWrite)
{
    process.start(QStringLiteral("setpriv"), arguments(program, args), mode);
}

} // namespace TiedChild
