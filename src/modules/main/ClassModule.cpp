#include "modules/main/ClassModule.h"

#include "utils/log/CLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

#include <future>

namespace {

ClassModule *gModule = nullptr;
QString gLibraryPath;
// The worker's dlopen; its handle is never closed (load() holds the library
// for the rest of the process). Waited for at exit by the future's end.
std::future<void> gPreload;

ClassModule::Entry entryInThisProcess()
{
    // Tests and benchmarks link the class code: its entry is here already,
    // unless a test named the file to load.
    return gLibraryPath.isEmpty() ? reinterpret_cast<ClassModule::Entry>(::dlsym(RTLD_DEFAULT, ClassModule::kEntryName))
                                  : nullptr;
}

} // namespace

QString ClassModule::libraryPath()
{
    if (!gLibraryPath.isEmpty())
        return gLibraryPath;
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath() +
           QStringLiteral("/libveltro_class.so");
}

void ClassModule::preload()
{
    if (gModule || gPreload.valid() || entryInThisProcess())
        return;
    const QByteArray path = QFile::encodeName(libraryPath());
    gPreload = std::async(std::launch::async, [path] { ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL); });
}

void ClassModule::setLibraryPath(const QString &path)
{
    if (gPreload.valid())
        gPreload.get();
    gLibraryPath = path;
    gModule = nullptr;
}

ClassModule *ClassModule::loaded()
{
    return gModule;
}

ClassModule *ClassModule::load(QString *error)
{
    if (gModule)
        return gModule;
    QElapsedTimer clock;
    clock.start();
    Entry entry = entryInThisProcess();
    QString from = QStringLiteral("this program");
    if (!entry) {
        // A preload under way finishes first; QLibrary then finds the file mapped.
        if (gPreload.valid())
            gPreload.get();
        // Never unloaded: its windows, types and threads live to the end.
        QLibrary library(libraryPath());
        entry = reinterpret_cast<Entry>(library.resolve(kEntryName));
        if (!entry) {
            if (error)
                *error = library.errorString();
            return nullptr;
        }
        from = library.fileName();
    }
    gModule = entry();
    CLog::log(QStringLiteral("class code loaded from %1 in %2 ms").arg(from).arg(clock.elapsed()),
              CLog::tag("ClassModule::load"));
    return gModule;
}
