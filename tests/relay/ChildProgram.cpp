/*
 * Runs one child process at a time and gathers its standard output into a list of lines that
 * callers search by substring. The list grows only while Qt events are processed, which is why
 * waitForLine runs the event loop between its checks.
 */
#include "ChildProgram.h"

#include "TiedChild.h"

#include <QProcess>
#include <QTest>

ChildProgram::ChildProgram(QString binary) : mBinary(std::move(binary)) {}

ChildProgram::~ChildProgram()
{
    kill();
}

void ChildProgram::start(const QStringList &arguments)
{
    mProcess = std::make_unique<QProcess>();
    mProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(mProcess.get(), &QProcess::readyReadStandardOutput, [this] {
        // One signal may bring several lines or half of one; a half line stays in the process's
        // buffer until its newline arrives.
        while (mProcess->canReadLine()) {
            mLines << QString::fromUtf8(mProcess->readLine()).trimmed();
            if (mMaxLines >= 0 && mLines.size() > mMaxLines)
                mLines.removeFirst();
        }
    });
    TiedChild::start(*mProcess, mBinary, arguments);
}

void ChildProgram::kill()
{
    if (!mProcess)
        return;
    mProcess->kill();
    mProcess->waitForFinished(5000);
    mProcess.reset();
}

void ChildProgram::writeLine(const QString &line)
{
    if (mProcess)
        mProcess->write((line + QLatin1Char('\n')).toUtf8());
}

void ChildProgram::keepLatestLines(int lines)
{
    // A negative limit becomes 0, since a negative mMaxLines means that all lines are kept.
    mMaxLines = qMax(0, lines);
    if (mLines.size() > mMaxLines)
        mLines.erase(mLines.begin(), mLines.end() - mMaxLines);
}

int ChildProgram::count(const QString &needle) const
{
    return int(mLines.filter(needle).size());
}

bool ChildProgram::waitForLine(const QString &needle, int times, int timeoutMs)
{
    // Lines dropped by the limit no longer count towards `times`.
    return QTest::qWaitFor([&] { return count(needle) >= times; }, timeoutMs);
}

QString ChildProgram::firstLine(const QString &needle) const
{
    const QStringList found = mLines.filter(needle);
    return found.isEmpty() ? QString() : found.first();
}

QString ChildProgram::dump() const
{
    return mLines.join(QLatin1Char('\n'));
}
