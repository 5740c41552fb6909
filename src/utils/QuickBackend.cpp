#include "utils/QuickBackend.h"

#include "utils/CLog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QProcess>
#include <QSGRendererInterface>

#include <cstdio>

namespace {
constexpr char kProbeVariable[] = "VELTRO_GL_PROBE";
constexpr int kProbeWaitMs = 10000;
} // namespace

bool isSoftwareGlRenderer(const QString &renderer)
{
    for (const char *name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString probeGlRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return QString();
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return QString();
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

QString probeGlRendererInChild(const QString &program)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kProbeVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(program.isEmpty() ? QCoreApplication::applicationFilePath() : program, QStringList());
    // A driver that hangs or crashes answers nothing: no OpenGL, then.
    if (!child.waitForFinished(kProbeWaitMs)) {
        child.kill();
        child.waitForFinished();
        return QString();
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QString();
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
}

int runGlProbeIfAsked(int &argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty(kProbeVariable))
        return -1;
    QGuiApplication app(argc, argv);
    const QByteArray renderer = probeGlRenderer().toUtf8();
    std::fwrite(renderer.constData(), 1, size_t(renderer.size()), stdout);
    std::fflush(stdout);
    return 0;
}

QString chooseQuickBackend()
{
    QString line;
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE")) {
        const QByteArray chosen = qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") ? qgetenv("QMLSCENE_DEVICE")
                                                                                  : qgetenv("QT_QUICK_BACKEND");
        line = QStringLiteral("quick backend: %1, as set in the environment").arg(QString::fromLocal8Bit(chosen));
    } else {
        const QString renderer = probeGlRendererInChild();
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
            line = QStringLiteral("quick backend: software, OpenGL renderer %1")
                       .arg(renderer.isEmpty() ? QStringLiteral("none") : renderer);
        } else {
            line = QStringLiteral("quick backend: OpenGL, renderer %1").arg(renderer);
        }
    }
    CLog::print(line);
    return line;
}
