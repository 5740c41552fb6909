#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starts the real program (VELTRO_APP_BINARY) again and again, a few copies
// at a time, each in a home of its own with a probe plugin loaded into it
// that makes it quit in a state worth quitting in: every quit must end
// normally, without a crash or a sanitizer's report. A fault that comes once
// in some quits needs many to show: VELTRO_QUITS sets how many (a loop
// outside CI); CI runs `ciQuits`.
namespace ProgramQuits {

struct Run
{
    int index = 0;       // 1-based
    QString homePath;    // the copy's home (ProgramHome)
    QString output;      // stdout and stderr together
};

struct Probe
{
    int ciQuits = 12;
    // The line the probe prints once it has set things up (a quit before
    // it proves nothing).
    QString readyLine;
    // What run `index` adds to the program's environment ("NAME=value").
    std::function<QStringList(int index)> environment;
    // Checks a run that ended cleanly: "" when it holds, else why not.
    std::function<QString(const Run &run)> check;
};

// How many quits to run: VELTRO_QUITS, else the probe's ciQuits.
int count(const Probe &probe);
// Runs `quits` quits against the stand-in service at `serviceUrl`; "" when
// each ended cleanly, else what the first that did not left (its output and
// the crash handler's dump).
QString run(const Probe &probe, int quits, const QString &serviceUrl);

} // namespace ProgramQuits
