/*
 * Asks OpenGL for its renderer name through a short-lived offscreen context, and can run the
 * process just to print that name.
 */
#include "utils/GlRendererProbe.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cstdio>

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
    // The text belongs to the OpenGL implementation, so it is copied while the context is still
    // current.
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

int runGlProbeIfAsked(int &argc, char **argv)
{
    // -1 means no probe was asked for and no application object was made.
    if (qEnvironmentVariableIsEmpty("VELTRO_GL_PROBE"))
        return -1;
    QGuiApplication app(argc, argv);
    const QByteArray renderer = probeGlRenderer().toUtf8();
    std::fwrite(renderer.constData(), 1, size_t(renderer.size()), stdout);
    std::fflush(stdout);
    return 0;
}
