#include "utils/startup/StartupWarmup.h"

#include "utils/storage/CSqliteHelper.h"

#include <QImageReader>

#include <fontconfig/fontconfig.h>

namespace {

void loadForSignInWindow()
{
    // In the order the GUI thread needs them. Nothing of QML: a QML engine
    // here would resolve types while the window's engine loads its pages,
    // and Qt's type loader is not safe for two engines on two threads at
    // start (it crashed about one start in 150).
    // Asking which formats can be read loads every image plugin: Qt Quick's
    // reader asks each of them before reading a PNG itself.
    QImageReader::supportedImageFormats();
    // The store, which the window reads once its pages are made. It is
    // opened here once: its driver, and on a first start its file and
    // tables, whose writing waits for the disk. This thread's own connection
    // goes when the thread ends.
    CSqliteHelper::instance();
    // Not the TLS library and the network managers: their loading holds the
    // library loader's lock for tens of milliseconds, which the Qt Quick
    // engine's start then waits for. The window asks for them itself after
    // its first frame.
}

} // namespace

StartupWarmup::StartupWarmup(Work work)
    : mThread(work == FontConfiguration ? QThread::create([] { FcInit(); }) : QThread::create(loadForSignInWindow))
{
    mThread->setObjectName(work == FontConfiguration ? QStringLiteral("font configuration")
                                                     : QStringLiteral("startup warm-up"));
    mThread->start();
}

StartupWarmup::~StartupWarmup()
{
    wait();
}

void StartupWarmup::wait()
{
    mThread->wait();
}
