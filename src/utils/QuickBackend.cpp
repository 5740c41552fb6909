#include "utils/QuickBackend.h"

#include "utils/CLog.h"
#include "utils/GlobalConfig.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const QString kProbeKey = QStringLiteral("gl_probe");
const QString kProbeFailed = QStringLiteral("failed");

// The probe program beside this program, as installed; else the one of the
// build tree, where tests and benchmarks run from their own folders.
QString defaultProbeProgram()
{
    const QString beside =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath() +
        QStringLiteral("/VeltroGlProbe");
    if (QFileInfo(beside).isExecutable())
        return beside;
#ifdef VELTRO_GL_PROBE_BUILD_PATH
    return QStringLiteral(VELTRO_GL_PROBE_BUILD_PATH);
#else
    return beside;
#endif
}

// The one probe of this process: a child started with posix_spawn (no Qt
// object is needed, so it may start before the application object) whose
// standard output is read through a pipe.
struct ProbeChild
{
    pid_t pid = -1;
    int output = -1;
    QDeadlineTimer deadline;
    bool started = false;
};

ProbeChild &probeChild()
{
    static ProbeChild child;
    return child;
}

// Ends the child at once and reaps it.
void killProbe(ProbeChild &child)
{
    if (child.pid > 0) {
        ::kill(child.pid, SIGKILL);
        while (::waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (child.output >= 0)
        ::close(child.output);
    child.pid = -1;
    child.output = -1;
}

// The offscreen platform without an X display has no OpenGL at all: there
// is nothing for a probe to find, and waiting for one only delays the first
// frame.
bool offscreenWithoutDisplay(const QString &platform)
{
    return platform.startsWith(QLatin1String("offscreen")) && qEnvironmentVariableIsEmpty("DISPLAY");
}

} // namespace

bool isSoftwareGlRenderer(const QString &renderer)
{
    for (const char *name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void startGlProbe(const QString &program, int timeoutMs)
{
    ProbeChild &child = probeChild();
    killProbe(child);
    child.started = true;
    child.deadline = QDeadlineTimer(timeoutMs);

    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return;
    const QByteArray path = QFileInfo(program.isEmpty() ? defaultProbeProgram() : program).absoluteFilePath().toLocal8Bit();
    // This environment, told it is the probe; plugins a test or benchmark
    // loads into this program stay out of it.
    std::vector<QByteArray> variables;
    for (char **entry = environ; entry && *entry; ++entry) {
        if (std::strncmp(*entry, "VELTRO_GL_PROBE=", 16) != 0 && std::strncmp(*entry, "QT_QPA_GENERIC_PLUGINS=", 23) != 0)
            variables.emplace_back(*entry);
    }
    variables.emplace_back("VELTRO_GL_PROBE=1");
    std::vector<char *> envp;
    for (QByteArray &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(path.constData()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        return;
    }
    child.pid = pid;
    child.output = pipe[0];
}

void startGlProbeEarly()
{
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE") &&
        !offscreenWithoutDisplay(qEnvironmentVariable("QT_QPA_PLATFORM")))
        startGlProbe();
}

GlProbeAnswer finishGlProbe()
{
    ProbeChild &child = probeChild();
    if (!child.started)
        startGlProbe();
    child.started = false;
    GlProbeAnswer answer;
    if (child.pid <= 0) {
        killProbe(child);
        return answer;
    }
    answer.outcome = GlProbeAnswer::Failed;
    QByteArray output;
    // Everything it prints, until it closes its output or its time is up.
    for (;;) {
        pollfd readable{child.output, POLLIN, 0};
        const int ready = ::poll(&readable, 1, int(child.deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            killProbe(child);
            return answer;
        }
        char buffer[512];
        const ssize_t got = ::read(child.output, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // A renderer's name is short; a child that talks on is no probe.
        if (output.size() > 4096) {
            killProbe(child);
            return answer;
        }
        output.append(buffer, int(got));
    }
    // It closed its output; it may still hang on its way out.
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(child.pid, &status, WNOHANG);
        if (ended == child.pid)
            break;
        if ((ended < 0 && errno != EINTR) || child.deadline.hasExpired()) {
            killProbe(child);
            return answer;
        }
        ::usleep(2000);
    }
    child.pid = -1;
    killProbe(child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        answer.outcome = GlProbeAnswer::Answered;
        answer.renderer = QString::fromUtf8(output).trimmed();
    }
    return answer;
}

QString probeGlRendererInChild(const QString &program)
{
    startGlProbe(program);
    return finishGlProbe().renderer;
}

QString chooseQuickBackend()
{
    QString line;
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE")) {
        killProbe(probeChild());
        probeChild().started = false;
        const QByteArray chosen = qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") ? qgetenv("QMLSCENE_DEVICE")
                                                                                  : qgetenv("QT_QUICK_BACKEND");
        line = QStringLiteral("quick backend: %1, as set in the environment").arg(QString::fromLocal8Bit(chosen));
        CLog::print(line);
        return line;
    }

    QString renderer;
    bool failedBefore = GlobalConfig::value(kProbeKey).toString() == kProbeFailed;
    // A probe already running was asked for and is heard; none is started
    // where OpenGL cannot be.
    const bool noOpenGl = !probeChild().started && offscreenWithoutDisplay(QGuiApplication::platformName());
    if (noOpenGl) {
        failedBefore = false;
    } else if (failedBefore) {
        // The probe that once crashed or hung is not waited for again.
        killProbe(probeChild());
        probeChild().started = false;
    } else {
        const GlProbeAnswer answer = finishGlProbe();
        renderer = answer.renderer;
        if (answer.outcome == GlProbeAnswer::Failed)
            GlobalConfig().setValue(kProbeKey, kProbeFailed);
    }
    // OpenGL rasterized on the processor redraws the whole class view
    // for every video frame: a class with three students' video took
    // some 0.4 of a core that way, against under 0.1 with the software
    // renderer, which repaints only what changed, and some 40 MiB more.
    // A real GPU keeps OpenGL.
    if (renderer.isEmpty() || isSoftwareGlRenderer(renderer)) {
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        // Nothing draws with OpenGL then; without this, the first
        // question of OpenGL support (a media player's, say) would load
        // the driver anyway.
        if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
            qputenv("QT_XCB_GL_INTEGRATION", "none");
        line = noOpenGl       ? QStringLiteral("quick backend: software, offscreen without a display")
               : failedBefore ? QStringLiteral("quick backend: software, OpenGL probe failed at an earlier start")
                              : QStringLiteral("quick backend: software, OpenGL renderer %1")
                                    .arg(renderer.isEmpty() ? QStringLiteral("none") : renderer);
    } else {
        line = QStringLiteral("quick backend: OpenGL, renderer %1").arg(renderer);
    }
    CLog::print(line);
    return line;
}
