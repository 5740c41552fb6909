#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

// A helper program (the relay, the simulated class) run as a child process:
// its stdout is kept line by line, its stderr goes to ours. Killed at the
// latest with this object.
class ChildProgram
{
public:
    explicit ChildProgram(QString binary);
    ~ChildProgram();
    ChildProgram(const ChildProgram &) = delete;
    ChildProgram &operator=(const ChildProgram &) = delete;

    // Starts it again; the lines of earlier runs are kept.
    void start(const QStringList &arguments);
    void kill();
    // Writes one line to its standard input.
    void writeLine(const QString &line);
    // From now on only the latest `lines` lines are kept (count, firstLine
    // and dump see those): a long run of a talkative child, as a bench's
    // class of many students, must not add to the memory it measures.
    void keepLatestLines(int lines);

    // Lines that contain `needle`.
    int count(const QString &needle) const;
    // Waits, processing events, until `times` lines contain `needle`. The
    // bound is generous: a sanitized child starting on a busy machine may
    // take many seconds to say its first line, and the wait ends with it.
    bool waitForLine(const QString &needle, int times = 1, int timeoutMs = 60000);
    QString firstLine(const QString &needle) const;
    QString dump() const;

private:
    const QString mBinary;
    std::unique_ptr<QProcess> mProcess;
    QStringList mLines;
    int mMaxLines = -1; // all
};
