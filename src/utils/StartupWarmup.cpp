#include "utils/StartupWarmup.h"

#include "utils/CSqliteHelper.h"

#include <QImageReader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

#include <fontconfig/fontconfig.h>

namespace {

void loadForSignInWindow()
{
    // In the order the GUI thread needs them. Qt Quick's types first: they
    // are registered once per process, by the first engine that imports the
    // module; one made here does it while the window's engine is made, which
    // then only finds them.
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.12\nItem {}\n", QUrl());
    }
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
