// Time from start to the first frame of the client's sign-in window against a
// bare one-QQuickView program, the two started in turn in each pair, on the
// offscreen platform and, when a display is there (DISPLAY, e.g. under
// xvfb-run), on X11: the bare program drawing in software without OpenGL,
// the client as a user starts it, at its first start (a fresh home: it waits
// for its OpenGL probe) and at later ones (a home kept from an earlier start,
// which kept the probe's answer). The first frame is seen
// by a generic plugin loaded into both (startup/FirstFramePlugin.cpp), which
// also counts the shared objects mapped at that moment.
//
//   bench_startup [pairs [client]]   (default 11 pairs, the client built beside)
#include "BenchFigure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

struct Run
{
    double ms = 0;
    int sharedObjects = 0;
};

struct Setup
{
    const char *name;
    QStringList environment; // set on top of a clean environment
    QStringList bareEnvironment; // and for the bare program
    // The client starts in a home kept from an earlier start, not a fresh one.
    bool laterStart = false;
};

// One start of program until its first frame, in `keptHome` or else a fresh
// home; nothing when it ended or took longer than a minute.
std::optional<Run> timeFirstFrame(const QString &program, const Setup &setup, bool bare,
                                  const QTemporaryDir *keptHome = nullptr)
{
    QTemporaryDir freshHome;
    const QTemporaryDir &home = keptHome ? *keptHome : freshHome;
    for (const char *dir : {"data", "config", "cache", "runtime"})
        QDir(home.path()).mkpath(QLatin1String(dir));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // As a user starts it: the program chooses its own scene graph.
    for (const char *name : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QT_XCB_GL_INTEGRATION", "QT_QPA_GENERIC_PLUGINS"})
        environment.remove(QLatin1String(name));
    // Offscreen as on a machine without a display (a CI runner): Qt's
    // offscreen platform would otherwise reach for the display's OpenGL.
    if (setup.environment.contains(QStringLiteral("QT_QPA_PLATFORM=offscreen")))
        environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(VELTRO_FIRST_FRAME_PLUGIN_DIR));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("veltrofirstframe"));
    for (const QString &pair : setup.environment + (bare ? setup.bareEnvironment : QStringList()))
        environment.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, QStringList());
    static const QRegularExpression line(QStringLiteral("first frame: (-?\\d+)"));
    QString seen;
    std::optional<Run> run;
    while (clock.elapsed() < 60000) {
        process.waitForReadyRead(50);
        seen += QString::fromUtf8(process.readAllStandardError());
        const QRegularExpressionMatch match = line.match(seen);
        if (match.hasMatch()) {
            run = Run{clock.nsecsElapsed() / 1e6, match.captured(1).toInt()};
            break;
        }
        if (process.state() == QProcess::NotRunning)
            break;
    }
    if (!run) {
        std::fprintf(stderr, "%s gave no first frame; its errors:\n%s\n", qPrintable(program), qPrintable(seen));
        process.kill();
    }
    process.waitForFinished();
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;
    const QString client = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(VELTRO_CLIENT_BINARY);
    const QString bare = QStringLiteral(VELTRO_BARE_BINARY);

    // Without a display the offscreen platform has no OpenGL, and a bare Qt
    // Quick program then fails unless told to draw in software (the client
    // finds that out itself). On X11 the bare program draws as the client
    // does on a machine without a GPU (Xvfb): in software, loading no OpenGL.
    const QStringList bareSoftware{QStringLiteral("QT_QUICK_BACKEND=software")};
    const QStringList bareWithoutOpenGl{QStringLiteral("QT_QUICK_BACKEND=software"),
                                        QStringLiteral("QT_XCB_GL_INTEGRATION=none")};
    std::vector<Setup> setups{{"offscreen", {QStringLiteral("QT_QPA_PLATFORM=offscreen")}, bareSoftware}};
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        setups.push_back({"xcb first", {QStringLiteral("QT_QPA_PLATFORM=xcb")}, bareWithoutOpenGl});
        setups.push_back({"xcb later", {QStringLiteral("QT_QPA_PLATFORM=xcb")}, bareWithoutOpenGl, true});
    }

    std::printf("bench_startup: start to first frame, %d pairs per set-up, a fresh home each run but the "
                "client's later starts\n",
                pairs);
    for (const Setup &setup : setups) {
        std::vector<double> bareMs, clientMs, ratios;
        int bareObjects = 0, clientObjects = 0;
        // Later starts: one start first, untimed, leaves what it keeps.
        QTemporaryDir clientHome;
        if (setup.laterStart && !timeFirstFrame(client, setup, false, &clientHome))
            return 1;
        const QTemporaryDir *kept = setup.laterStart ? &clientHome : nullptr;
        for (int pair = 0; pair < pairs; ++pair) {
            // Each goes first in every other pair, so neither always finds the caches warm.
            std::optional<Run> b, c;
            if (pair % 2 == 0) {
                b = timeFirstFrame(bare, setup, true);
                c = timeFirstFrame(client, setup, false, kept);
            } else {
                c = timeFirstFrame(client, setup, false, kept);
                b = timeFirstFrame(bare, setup, true);
            }
            if (!b || !c)
                return 1;
            bareMs.push_back(b->ms);
            clientMs.push_back(c->ms);
            ratios.push_back(c->ms / b->ms);
            bareObjects = b->sharedObjects;
            clientObjects = c->sharedObjects;
        }
        const BenchFigure bareFigure = BenchFigure::of(bareMs);
        const BenchFigure clientFigure = BenchFigure::of(clientMs);
        const BenchFigure ratio = BenchFigure::of(ratios);
        std::printf("%-10s bare %s ms, client %s ms, ratio %s (median of the pairs' ratios (min-max)), "
                    "median ratio %.2f\n",
                    setup.name, bareFigure.text().c_str(), clientFigure.text().c_str(), ratio.text(1.0, 2).c_str(),
                    clientFigure.median / bareFigure.median);
        std::printf("%-10s shared objects at the first frame: bare %d, client %d\n", setup.name, bareObjects,
                    clientObjects);
        std::fflush(stdout);
    }

    // Class entry: the class library is mapped on a worker after sign-in;
    // a class entered after that waits only for its entry, one entered at
    // once for the rest of the load.
    std::vector<double> mapped, entry, cold;
    const QRegularExpression warmLine(QStringLiteral("mapped ([\\d.]+) entry ([\\d.]+)"));
    const QRegularExpression coldLine(QStringLiteral("cold ([\\d.]+)"));
    for (int run = 0; run < pairs; ++run) {
        for (const char *mode : {"warm", "cold"}) {
            QProcess process;
            QTemporaryDir home;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            environment.insert(QStringLiteral("HOME"), home.path());
            for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
                environment.insert(QLatin1String(name), home.path());
            process.setProcessEnvironment(environment);
            process.start(QStringLiteral(VELTRO_CLASS_LOAD_TIME_BINARY),
                          {QStringLiteral(VELTRO_CLASS_LIBRARY), QLatin1String(mode)});
            process.waitForFinished(120000);
            const QString out = QString::fromUtf8(process.readAllStandardOutput());
            if (const QRegularExpressionMatch m = warmLine.match(out); m.hasMatch()) {
                mapped.push_back(m.captured(1).toDouble());
                entry.push_back(m.captured(2).toDouble());
            } else if (const QRegularExpressionMatch c = coldLine.match(out); c.hasMatch()) {
                cold.push_back(c.captured(1).toDouble());
            } else {
                std::fprintf(stderr, "class load timing gave no figure: %s\n", qPrintable(out));
                return 1;
            }
        }
    }
    std::printf("class code: mapped on the worker %s ms; then at class entry %s ms; "
                "class entry before the worker finished %s ms\n",
                BenchFigure::of(mapped).text().c_str(), BenchFigure::of(entry).text().c_str(),
                BenchFigure::of(cold).text().c_str());
    return 0;
}
