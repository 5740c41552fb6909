// A Qt generic plugin that bench_startup loads into the program it times
// (QT_PLUGIN_PATH plus QT_QPA_GENERIC_PLUGINS=veltrofirstframe), so the same
// hook serves the client and the bare app without any code in either. At the
// first frame a Qt Quick window swaps it writes one line to stderr,
// "first frame: <shared objects mapped>", and ends the process at once.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QQuickWindow>
#include <QSet>

#include <cstdio>
#include <unistd.h>

namespace {

// Distinct shared objects in this process's address space.
int sharedObjectCount()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> paths;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QByteArray path = line.mid(slash);
        if (path.endsWith(".so") || path.contains(".so."))
            paths.insert(path);
    }
    return paths.size();
}

// Watches every window that is exposed for Qt Quick's frame swap.
class FirstFrameWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            auto *window = qobject_cast<QQuickWindow *>(watched);
            if (window && !m_watched.contains(window)) {
                m_watched.insert(window);
                // Direct: the threaded render loop swaps on its own thread.
                connect(window, &QQuickWindow::frameSwapped, window, &FirstFrameWatch::report, Qt::DirectConnection);
            }
        }
        return false;
    }

private:
    static void report()
    {
        std::fprintf(stderr, "first frame: %d\n", sharedObjectCount());
        std::fflush(stderr);
        // The figure is taken; what the program does after it is not timed.
        ::_exit(0);
    }

    QSet<QObject *> m_watched;
};

} // namespace

class FirstFramePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "firstframe.json")

public:
    QObject *create(const QString &key, const QString &) override
    {
        if (key.compare(QLatin1String("veltrofirstframe"), Qt::CaseInsensitive) != 0)
            return nullptr;
        // Owned by the application, which deletes its generic plugin objects.
        auto *watch = new FirstFrameWatch();
        QCoreApplication::instance()->installEventFilter(watch);
        return watch;
    }
};

#include "FirstFramePlugin.moc"
