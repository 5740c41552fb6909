#include "utils/StartupWarmup.h"

#include "utils/CSqliteHelper.h"

#include <QImageReader>

namespace {

void warmUp()
{
    // In the order the GUI thread needs them: the user database first
    // (the window's constructor reads it), then the pictures of the page.
    // The store is opened here once: its driver, and on a first start its
    // file and tables, whose writing waits for the disk. This thread's own
    // connection goes when the thread ends.
    CSqliteHelper::instance();
    // Asking which formats can be read loads every image plugin: Qt Quick's
    // reader asks each of them before reading a PNG itself.
    QImageReader::supportedImageFormats();
    // Not the TLS library and the network managers: their loading holds the
    // library loader's lock for tens of milliseconds, which the Qt Quick
    // engine's start then waits for. The window asks for them itself after
    // its first frame.
}

} // namespace

StartupWarmup::StartupWarmup()
    : mThread(QThread::create(warmUp))
{
    mThread->setObjectName(QStringLiteral("startup warm-up"));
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
