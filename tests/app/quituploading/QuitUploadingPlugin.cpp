// A Qt generic plugin that a test loads into the program it starts
// (QT_PLUGIN_PATH plus QT_QPA_GENERIC_PLUGINS=veltroquituploading:<delay ms>
// <server address>): once the window shows, two uploads go to the one https
// server at <server address>, the second waiting for its turn there; <delay
// ms> later the program's windows close. It says so on stderr in one line,
// "quituploading: started". Once the program has done what it does as the
// quit begins (its aboutToQuit), it opens a connection of its own to the
// server and sends "M" there: no upload's connection may reach the server
// after that one.
#include "platform/http/httpRequest.h"

#include "../WhenWindowShows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGenericPlugin>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <cstdio>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connection to 127.0.0.1:<port> that says "M" and closes.
void markAt(quint16 port)
{
    const int marker = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (marker >= 0 && ::connect(marker, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0)
        ::send(marker, "M", 1, MSG_NOSIGNAL);
    if (marker >= 0)
        ::close(marker);
}

class QuitWhileUploading : public WhenWindowShows
{
public:
    explicit QuitWhileUploading(const QString &parameter)
        : mDelayMs(parameter.section(QLatin1Char(' '), 0, 0).toInt())
        , mServer(parameter.section(QLatin1Char(' '), 1, 1))
    {
    }

private:
    void windowShown() override
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        for (int i = 0; i < 2; ++i) {
            const QString path = QDir(folder).filePath(QStringLiteral("quituploading-%1.png").arg(i));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(256 * 1024, 'u')) != 256 * 1024)
                return;
            file.close();
            // Deletes itself once answered, as every request does.
            auto *upload = new httpRequest(mServer + QStringLiteral("/upload"), {{QStringLiteral("k"), QString::number(i)}},
                                           {{QStringLiteral("binary_file"), path}});
            upload->exec();
        }
        // After the program's own handlers of the quit's beginning, made by
        // its first request.
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { markAt(quint16(QUrl(mServer).port())); });
        std::fprintf(stderr, "quituploading: started\n");
        std::fflush(stderr);
        // As the teacher quits: she closes the window.
        QTimer::singleShot(mDelayMs, qApp, &QApplication::closeAllWindows);
    }

    const int mDelayMs;
    const QString mServer; // "https://127.0.0.1:<port>"
};

} // namespace

class QuitUploadingPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "quituploading.json")

public:
    QObject *create(const QString &key, const QString &parameter) override
    {
        if (key.compare(QLatin1String("veltroquituploading"), Qt::CaseInsensitive) != 0)
            return nullptr;
        // Owned by the application, which deletes its generic plugin objects.
        return new QuitWhileUploading(parameter);
    }
};

#include "QuitUploadingPlugin.moc"
