#include "utils/QuickBackend.h"

#include "utils/CLog.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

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

QString chooseQuickBackend()
{
    QString line;
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE")) {
        const QByteArray chosen = qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") ? qgetenv("QMLSCENE_DEVICE")
                                                                                  : qgetenv("QT_QUICK_BACKEND");
        line = QStringLiteral("quick backend: %1, as set in the environment").arg(QString::fromLocal8Bit(chosen));
    } else {
        const QString renderer = probeGlRenderer();
        // OpenGL rasterized on the processor redraws the whole class view
        // for every video frame: a class with three students' video took
        // some 0.4 of a core that way, against under 0.1 with the software
        // renderer, which repaints only what changed, and some 40 MiB more.
        // A real GPU keeps OpenGL.
        if (renderer.isEmpty() || isSoftwareGlRenderer(renderer)) {
            QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
            line = QStringLiteral("quick backend: software, OpenGL renderer %1")
                       .arg(renderer.isEmpty() ? QStringLiteral("none") : renderer);
        } else {
            line = QStringLiteral("quick backend: OpenGL, renderer %1").arg(renderer);
        }
    }
    CLog::print(line);
    return line;
}
