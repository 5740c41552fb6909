/*
 * Keeps the output folder and the failure count for the whole process and builds the walk's waits,
 * pictures and clicks on them. waitFor, save and clickIn report trouble through fail(), which
 * prints and counts but never stops the run. setOutputFolder() has to come before the first
 * save(), which builds its path from that folder.
 */
#include "ScreensWalk.h"

#include "MainWindowProbe.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTest>

#include <cstdio>

namespace {

QString g_out;
int g_failures = 0;

} // namespace

namespace ScreensWalk {

void setOutputFolder(const QString &folder)
{
    // Made absolute so a later change of working directory does not move the pictures.
    g_out = QDir(folder).absolutePath();
    QDir().mkpath(g_out);
}

void fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    ++g_failures;
}

int failures()
{
    return g_failures;
}

bool waitFor(const std::function<bool()> &done, const char *what, int timeoutMs)
{
    if (QTest::qWaitFor(done, timeoutMs))
        return true;
    fail(QStringLiteral("timed out waiting for %1").arg(QString::fromUtf8(what)));
    return false;
}

void save(const QImage &picture, const QString &name)
{
    const QString path = g_out + QLatin1Char('/') + name + QStringLiteral(".png");
    if (picture.isNull() || !picture.save(path)) {
        fail(QStringLiteral("could not save %1").arg(path));
        return;
    }
    std::printf("saved %s\n", qPrintable(path));
    // Flushed so the line shows at once even when stdout is a pipe or a file.
    std::fflush(stdout);
}

QImage grabScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Window 0 stands for the whole screen. Without a screen the null image becomes a failure in
    // save().
    return screen ? screen->grabWindow(0).toImage() : QImage();
}

bool clickIn(QQuickView *view, QQuickItem *target)
{
    if (!view || !target || !target->isVisible()) {
        fail(QStringLiteral("nothing to click: %1").arg(target ? target->objectName() : QStringLiteral("(missing)")));
        return false;
    }
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

QQuickItem *find(QQuickItem *under, const QString &name)
{
    return MainWindowProbe::item(under, name);
}

} // namespace ScreensWalk
