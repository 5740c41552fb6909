#include "utils/StartupWarmup.h"

#include "utils/CSqliteHelper.h"

#include <QImageReader>
#include <QNetworkAccessManager>
#include <QSslConfiguration>

namespace {

void warmUp()
{
    // In the order the GUI thread needs them: the user database first
    // (the window's constructor reads it), then the pictures of the page,
    // then the first request. The store is opened here once: its driver,
    // and on a first start its file and tables, whose writing waits for the
    // disk. This thread's own connection goes when the thread ends.
    CSqliteHelper::instance();
    // Asking which formats can be read loads every image plugin: Qt Quick's
    // reader asks each of them before reading a PNG itself.
    QImageReader::supportedImageFormats();
    QSslConfiguration::defaultConfiguration();
    // The first manager loads the connection managers and their bus.
    QNetworkAccessManager manager;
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
