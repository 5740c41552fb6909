/*
 * Makes an OpenGL context on an offscreen surface, reads its renderer name, and finds the driver's
 * files by comparing the shared objects mapped before and after. runGlProbeIfAsked() wraps this
 * for the probe program and prints the result.
 */
#include "utils/startup/GlRendererProbe.h"

#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSet>

#include <cstdio>

namespace {

// The shared objects mapped into this process.
QSet<QString> mappedSharedObjects()
{
    QSet<QString> paths;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return paths;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // The path is the last field of a line, so the first slash starts it. A library mapped in
        // several pieces appears once in the set.
        const int slash = line.indexOf('/');
        if (slash >= 0 && line.contains(".so"))
            paths.insert(QString::fromLocal8Bit(line.mid(slash)));
    }
    return paths;
}

} // namespace

QString probeGlRenderer(QStringList *driverFiles)
{
    const QSet<QString> before = driverFiles ? mappedSharedObjects() : QSet<QString>();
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
    if (driverFiles) {
        *driverFiles = (mappedSharedObjects() - before).values();
        // A set has no stable order; sorted, equal lists compare equal in GlProbeRecord.
        driverFiles->sort();
    }
    context.doneCurrent();
    return renderer;
}

int runGlProbeIfAsked(int &argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("VELTRO_GL_PROBE"))
        return -1;
    QGuiApplication app(argc, argv);
    QStringList driverFiles;
    // Without a context both the name and the list stay empty: nothing is printed, and the exit
    // code is still 0.
    QByteArray answer = probeGlRenderer(&driverFiles).toUtf8();
    for (const QString &file : qAsConst(driverFiles))
        answer += '\n' + file.toLocal8Bit();
    std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
    std::fflush(stdout);
    return 0;
}
