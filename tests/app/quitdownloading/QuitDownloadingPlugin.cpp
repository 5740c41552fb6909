// A Qt generic plugin that a test loads into the program it starts
// (QT_PLUGIN_PATH plus QT_QPA_GENERIC_PLUGINS=veltroquitdownloading:<delay ms>
// <silent server> <stalling address>): once the window shows, eight students
// ask for four files each, from a server that accepts and answers nothing
// (over https and plain http) and from one that stops halfway through a body,
// and the class for one of the latter; <delay ms> later the program's windows
// close, with all of it in flight. It says so on stderr in one line,
// "quitdownloading: started <n>".
#include "utils/network/CFileDownloader.h"

#include "../WhenWindowShows.h"

#include <QApplication>
#include <QGenericPlugin>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kStudents = 8;

class QuitWhileDownloading : public WhenWindowShows
{
public:
    explicit QuitWhileDownloading(const QString &parameter)
        : mDelayMs(parameter.section(QLatin1Char(' '), 0, 0).toInt())
        , mSilent(parameter.section(QLatin1Char(' '), 1, 1))
        , mStalling(parameter.section(QLatin1Char(' '), 2, 2))
    {
    }

private:
    void windowShown() override
    {
        int started = 0;
        const auto ask = [&started](CFileDownloader *downloader) {
            downloader->download(true);
            ++started;
        };
        for (int student = 0; student < kStudents; ++student) {
            const QString owner = QString::number(501 + student);
            const QString tag = QStringLiteral("?s=%1&i=").arg(owner);
            // Purposes of their own: none supersedes another.
            ask(CFileDownloader::getOwnerDownloaderWork(QStringLiteral("https://") + mSilent + QStringLiteral("/a") + tag + '0',
                                                        owner, QStringLiteral("photo")));
            ask(CFileDownloader::getOwnerDownloaderWork(QStringLiteral("http://") + mSilent + QStringLiteral("/b") + tag + '1',
                                                        owner, QStringLiteral("homework")));
            ask(CFileDownloader::getOwnerDownloaderWork(mStalling + tag + '2', owner, QStringLiteral("homework-2")));
            ask(CFileDownloader::getOwnerDownloaderWork(mStalling + tag + '3', owner, QStringLiteral("homework-3")));
        }
        ask(CFileDownloader::getDownloaderWork(mStalling + QStringLiteral("?class")));
        std::fprintf(stderr, "quitdownloading: started %d\n", started);
        std::fflush(stderr);
        // As the teacher quits: she closes the window.
        QTimer::singleShot(mDelayMs, qApp, &QApplication::closeAllWindows);
    }

    const int mDelayMs;
    const QString mSilent;   // host:port
    const QString mStalling; // an address
};

} // namespace

class QuitDownloadingPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "quitdownloading.json")

public:
    QObject *create(const QString &key, const QString &parameter) override
    {
        if (key.compare(QLatin1String("veltroquitdownloading"), Qt::CaseInsensitive) != 0)
            return nullptr;
        // Owned by the application, which deletes its generic plugin objects.
        return new QuitWhileDownloading(parameter);
    }
};

#include "QuitDownloadingPlugin.moc"
