#include "modules/live/videoprocess/camera/TQCaptureLibrary.h"

#include "modules/live/videoprocess/camera/TQCameraReader.h"
#include "utils/log/CLog.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

#include <mutex>

namespace {

std::mutex gMutex;
TQCaptureLibrary::Entry gEntry = nullptr;
QString gLibraryPath;

// What stands in for a camera when the capture library is missing: it never
// opens, so the back-end takes the path of a camera that is not there.
class UnopenedReader : public TQCameraReader
{
public:
    bool open(int, int, double) override { return false; }
    QSize frameSize() const override { return QSize(); }
    void read(cv::UMat &picture) override { picture.release(); }
    void release() override {}
};

} // namespace

QString TQCaptureLibrary::libraryPath()
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gLibraryPath.isEmpty())
        return gLibraryPath;
    // The file that holds this code: the class library, or a program linked
    // with the class code; the capture library is built and shipped beside it.
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void *>(&TQCaptureLibrary::openReader), &info) || !info.dli_fname)
        return QStringLiteral("libveltro_capture.so");
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath() + QStringLiteral("/libveltro_capture.so");
}

void TQCaptureLibrary::setLibraryPathForTesting(const QString &path)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gLibraryPath = path;
    gEntry = nullptr;
}

std::unique_ptr<TQCameraReader> TQCaptureLibrary::openReader(const QString &device)
{
    const QString path = libraryPath();
    Entry entry = nullptr;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (!gEntry) {
            QElapsedTimer clock;
            clock.start();
            // Never unloaded: readers it made may outlive any one camera.
            QLibrary library(path);
            gEntry = reinterpret_cast<Entry>(library.resolve(kEntryName));
            if (gEntry)
                CLog::log(QStringLiteral("camera capture loaded from %1 in %2 ms").arg(path).arg(clock.elapsed()),
                          CLog::tag("TQCaptureLibrary::openReader"));
            else
                CLog::error(QStringLiteral("camera capture not loaded: %1").arg(library.errorString()),
                          CLog::tag("TQCaptureLibrary::openReader"));
        }
        entry = gEntry;
    }
    if (!entry)
        return std::make_unique<UnopenedReader>();
    return std::unique_ptr<TQCameraReader>(entry(device));
}
