#include "utils/startup/QuickBackend.h"

#include "utils/log/CLog.h"
#include "utils/startup/GlProbeRecord.h"
#include "utils/storage/GlobalConfig.h"

#include <QFileInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <optional>
#include <utility>

namespace {

// Where starts before the kept answer's file remembered a failed probe.
const QString kFailedBeforeKey = QStringLiteral("gl_probe");
const QString kFailedBefore = QStringLiteral("failed");

// The probe of this start.
GlProbeProcess &startProbe()
{
    static GlProbeProcess process;
    return process;
}

bool usedKeptAnswer = false;
// Whether chooseQuickBackend kept OpenGL out of the X11 platform: not the
// user's choice, and not for a probe, which asks what the machine has.
bool openGlKeptOut = false;

// The offscreen platform without an X display has no OpenGL at all: there
// is nothing for a probe to find, and waiting for one only delays the first
// frame.
bool offscreenWithoutDisplay(const QString &platform)
{
    return platform.startsWith(QLatin1String("offscreen")) && qEnvironmentVariableIsEmpty("DISPLAY");
}

// The kept answer as read, and whether it was made on this machine as it is
// now.
struct KeptAnswer
{
    std::optional<GlProbeRecord> record;
    bool fits = false;
};

KeptAnswer readKeptAnswer()
{
    KeptAnswer kept{GlProbeRecord::load()};
    kept.fits = kept.record && kept.record->fitsThisMachine();
    return kept;
}

// What startGlProbeEarly read, handed to chooseQuickBackend: the file and the
// driver's files are looked at once on the way to the first frame.
std::optional<KeptAnswer> keptReadEarly;

// Keeps an answer of a probe that ran, unless it is `kept` already; true
// when it was kept now.
bool keep(const GlProbeAnswer &answer, const std::optional<GlProbeRecord> &kept)
{
    if (answer.outcome != GlProbeAnswer::Answered && answer.outcome != GlProbeAnswer::Failed)
        return false;
    const GlProbeRecord now = GlProbeRecord::ofThisMachine(answer);
    return (!kept || *kept != now) && now.save();
}

QString rendererText(const QString &renderer)
{
    return renderer.isEmpty() ? QStringLiteral("none") : renderer;
}

// Software drawing only: keeps the X11 platform from loading OpenGL. Without
// it the first question of OpenGL support (a media player's, say) would load
// the driver anyway.
void keepOpenGlOut()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        openGlKeptOut = true;
    }
}

// The probe program beside this program, as installed; else the one of the
// build tree, where tests and benchmarks run from their own folders.
QString defaultGlProbeProgram()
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
    startProbe().start(program.isEmpty() ? defaultGlProbeProgram() : program, timeoutMs);
}

void startGlProbeEarly(const QString &program, int timeoutMs)
{
    keptReadEarly.reset();
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE") ||
        offscreenWithoutDisplay(GlProbeRecord::requestedPlatform()))
        return;
    keptReadEarly = readKeptAnswer();
    if (!keptReadEarly->fits)
        startGlProbe(program, timeoutMs);
}

GlProbeAnswer finishGlProbe()
{
    if (!startProbe().isStarted())
        startGlProbe();
    return startProbe().finish();
}

QString probeGlRendererInChild(const QString &program)
{
    startGlProbe(program);
    return finishGlProbe().renderer;
}

QString chooseQuickBackend()
{
    usedKeptAnswer = false;
    const std::optional<KeptAnswer> readEarly = std::exchange(keptReadEarly, std::nullopt);
    QString line;
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE")) {
        startProbe().stop();
        const QString chosen = qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") ? qEnvironmentVariable("QMLSCENE_DEVICE")
                                                                                : qEnvironmentVariable("QT_QUICK_BACKEND");
        if (chosen == QLatin1String("software") || chosen == QLatin1String("softwarecontext"))
            keepOpenGlOut();
        line = QStringLiteral("quick backend: %1, as set in the environment").arg(chosen);
        CLog::print(line);
        return line;
    }

    QString renderer;
    bool failedBefore = false;
    // A probe already running was asked for and is heard; none is started
    // where OpenGL cannot be.
    const bool noOpenGl = !startProbe().isStarted() && offscreenWithoutDisplay(GlProbeRecord::requestedPlatform());
    if (!noOpenGl) {
        const KeptAnswer kept = readEarly ? *readEarly : readKeptAnswer();
        if (!kept.record && GlobalConfig::value(kFailedBeforeKey).toString() == kFailedBefore) {
            // An older start's way of remembering a probe that crashed or
            // hung: it is not waited for again.
            startProbe().stop();
            usedKeptAnswer = failedBefore = true;
        } else if (!startProbe().isStarted() && kept.fits) {
            usedKeptAnswer = true;
            renderer = kept.record->answer().renderer;
            failedBefore = kept.record->answer().outcome == GlProbeAnswer::Failed;
        } else {
            const GlProbeAnswer answer = finishGlProbe();
            renderer = answer.renderer;
            keep(answer, kept.record);
        }
    }
    const QString asBefore = usedKeptAnswer ? QStringLiteral(", as probed at an earlier start") : QString();
    // OpenGL rasterized on the processor redraws the whole class view
    // for every video frame: a class with three students' video took
    // some 0.4 of a core that way, against under 0.1 with the software
    // renderer, which repaints only what changed, and some 40 MiB more.
    // A real GPU keeps OpenGL.
    if (renderer.isEmpty() || isSoftwareGlRenderer(renderer)) {
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        keepOpenGlOut();
        line = noOpenGl       ? QStringLiteral("quick backend: software, offscreen without a display")
               : failedBefore ? QStringLiteral("quick backend: software, OpenGL probe failed at an earlier start")
                              : QStringLiteral("quick backend: software, OpenGL renderer %1%2")
                                    .arg(rendererText(renderer), asBefore);
    } else {
        line = QStringLiteral("quick backend: OpenGL, renderer %1%2").arg(renderer, asBefore);
    }
    CLog::print(line);
    return line;
}

bool glProbeAnswerWasKept()
{
    return usedKeptAnswer;
}

GlProbeAnswer probeAndKeep(GlProbeProcess &process, const QString &program, int timeoutMs)
{
    process.start(program.isEmpty() ? defaultGlProbeProgram() : program, timeoutMs,
                  openGlKeptOut ? QByteArrayList{"QT_XCB_GL_INTEGRATION"} : QByteArrayList());
    const GlProbeAnswer answer = process.finish();
    if (keep(answer, GlProbeRecord::load()))
        CLog::print(QStringLiteral("OpenGL probe asked again: %1, kept for the next start")
                        .arg(answer.outcome == GlProbeAnswer::Failed
                                 ? QStringLiteral("failed")
                                 : QStringLiteral("renderer %1").arg(rendererText(answer.renderer))));
    return answer;
}
