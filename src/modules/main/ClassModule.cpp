#include "modules/main/ClassModule.h"

#include "utils/CLog.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace {

ClassModule *gModule = nullptr;
QString gLibraryPath;

} // namespace

QString ClassModule::libraryPath()
{
    if (!gLibraryPath.isEmpty())
        return gLibraryPath;
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath() +
           QStringLiteral("/libveltro_class.so");
}

void ClassModule::setLibraryPath(const QString &path)
{
    gLibraryPath = path;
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
    // Tests and benchmarks link the class code: its entry is here already.
    auto entry = reinterpret_cast<Entry>(::dlsym(RTLD_DEFAULT, kEntryName));
    QString from = QStringLiteral("this program");
    if (!entry) {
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
