#include "base/dialog/CDialogManager.h"
#include "utils/log/CLog.h"
#include "utils/pictures/CPictureLoader.h"
#include "modules/main/mainWindow.h"
#include "utils/startup/CrashHandler.h"
#include "utils/startup/GlProbeRecheck.h"
#include "utils/startup/QuickBackend.h"
#include "utils/startup/SingleInstance.h"
#include "utils/network/CFileDownloader.h"
#include "utils/network/CStudentFileCache.h"
#include "utils/startup/StartupWarmup.h"
#include "utils/startup/SystemInfo.h"
#include "utils/text/TextMetrics.h"

#include <QApplication>

namespace {

void logSystemInfo()
{
    CLog::print(QStringLiteral("======System Info======"));
    CLog::print(getHostName());
    CLog::print(getCpuName());
    CLog::print(getGpuName());
    CLog::print(getOsVersion());
    CLog::print(getMemoryInfo());
    CLog::print(getCameraInfo());
    CLog::print(getAudioInfo());
    CLog::print(getDesktopRect());
}

} // namespace

int main(int argc, char *argv[])
{
    // The font configuration is read beside the application object's making.
    StartupWarmup fontConfig(StartupWarmup::FontConfiguration);
    // The OpenGL question is asked of a small program of its own, which
    // runs while this one starts, unless an earlier start's answer holds.
    startGlProbeEarly();
    QApplication app(argc, argv);
    CLog::print(QStringLiteral("program running"));
    installCrashHandler();
    // Libraries the sign-in window needs load beside it being built. After
    // the first log line and the crash handler: the first line of a thread
    // registers its buffer, and the handler loads the unwinder, both with the
    // library loader's lock that the warm-up holds while it loads.
    StartupWarmup warmup(StartupWarmup::SignInWindow);

    // Only a lock a running copy holds is told as a running copy; any other
    // failure says what failed and where.
    const SingleInstanceCheck instance = checkSingleInstance();
    if (instance.outcome != SingleInstanceCheck::Held) {
        const bool running = instance.outcome == SingleInstanceCheck::HeldByAnotherCopy;
        CLog::print(running ? QStringLiteral("program running check singleton failed")
                            : QStringLiteral("program start stopped: the single-instance lock could not be taken"));
        fontConfig.wait();
        installFontSubstitutions();
        CDialogManager::oneButtonDialog(nullptr, QStringLiteral("Veltro"),
                                        running ? QStringLiteral("检测到Veltro正在运行，请不要重复打开")
                                                : instance.failure,
                                        QStringLiteral("确定"), -1);
        return -1;
    }

    // Only the one copy running may clear what an earlier one left.
    CFileDownloader::removeStaleParts();
    CStudentFileCache::removeEarlierFiles();

    CLog::debug(QStringLiteral("SetUnhandledExceptionFilter"),
                QStringLiteral("%1 %2 (%3) ").arg(QStringLiteral("main.cpp"), QStringLiteral("main")).arg(178));
    // Before the first Qt Quick window: the scene graph is chosen once per process.
    chooseQuickBackend();
    CLog::print(QStringLiteral("not defined VELTRO_ROLE_STUDENT"));
    CLog::print(QStringLiteral("defined VELTRO_ROLE_TEACHER"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltro·教师端"));

    // The first font use is the window's; what comes before it runs while
    // the font configuration is read.
    fontConfig.wait();
    installFontSubstitutions();
    // A kept OpenGL answer is checked once the window is on the screen.
    GlProbeRecheck glProbeRecheck;
    // Deletes itself when closed; the loop below then ends.
    auto *window = new mainWindow();
    // The machine's description is asked for once the window is on the
    // screen, as the start's requests are.
    QObject::connect(window, &mainWindow::firstFrameShown, window, logSystemInfo);
    QObject::connect(window, &mainWindow::firstFrameShown, window, [&glProbeRecheck] { glProbeRecheck.start(); });
    window->init();
    window->show();

    const int exitCode = app.exec();
    // Decodes queued at the quit are dropped and running ones waited for,
    // while the image readers they use are still there.
    CPictureLoader::end();
    return exitCode;
}
