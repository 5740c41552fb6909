// What class entry costs now that the class code is a library of its own,
// in a program that, like the client, links the start-up library alone:
// "mapped <ms>" is the worker's load after sign-in; "entry <ms>" what the
// first class entry then still waits; "cold <ms>" a class entry that comes
// before the worker has finished (a click at once after sign-in), at worst
// the whole load.
//
//   VeltroClassLoadTime <libveltro_class.so> warm|cold
#include "modules/main/ClassModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <cstring>

#include <dlfcn.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    ClassModule::setLibraryPath(QString::fromLocal8Bit(argv[1]));
    QElapsedTimer clock;
    clock.start();
    ClassModule::preload();
    if (std::strcmp(argv[2], "cold") == 0) {
        if (!ClassModule::load())
            return 1;
        std::printf("cold %.1f\n", clock.nsecsElapsed() / 1e6);
        return 0;
    }
    // Until the worker has mapped it (RTLD_NOLOAD only asks).
    for (;;) {
        void *handle = ::dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD);
        if (handle) {
            ::dlclose(handle);
            break;
        }
        QThread::usleep(500);
    }
    const double mapped = clock.nsecsElapsed() / 1e6;
    clock.restart();
    if (!ClassModule::load())
        return 1;
    std::printf("mapped %.1f entry %.1f\n", mapped, clock.nsecsElapsed() / 1e6);
    return 0;
}
