// A Qt generic plugin that a test loads into the program it starts
// (QT_PLUGIN_PATH plus QT_QPA_GENERIC_PLUGINS=veltroquitdecoding:<picture>):
// once the window shows, it hands the picture loader eight page decodes of
// <picture>, as turning through a course does, and closes the program's
// windows 5 ms later, while most of them still wait. It says so on stderr in one line,
// "quitdecoding: queued 8".
#include "utils/pictures/CPictureLoader.h"

#include "../WhenWindowShows.h"

#include <QApplication>
#include <QGenericPlugin>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kDecodes = 8;

class QuitWhileDecoding : public WhenWindowShows
{
public:
    explicit QuitWhileDecoding(const QString &picture)
        : mPicture(picture)
    {
    }

private:
    void windowShown() override
    {
        for (int i = 0; i < kDecodes; ++i)
            CPictureLoader::decodeFileLater(mPicture, QSize(1200 - i, 900), qApp, [](const CPictureLoader::Result &) {});
        std::fprintf(stderr, "quitdecoding: queued %d\n", kDecodes);
        std::fflush(stderr);
        // As the teacher quits: she closes the window.
        QTimer::singleShot(5, qApp, &QApplication::closeAllWindows);
    }

    const QString mPicture;
};

} // namespace

class QuitDecodingPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "quitdecoding.json")

public:
    QObject *create(const QString &key, const QString &parameter) override
    {
        if (key.compare(QLatin1String("veltroquitdecoding"), Qt::CaseInsensitive) != 0)
            return nullptr;
        // Owned by the application, which deletes its generic plugin objects.
        return new QuitWhileDecoding(parameter);
    }
};

#include "QuitDecodingPlugin.moc"
