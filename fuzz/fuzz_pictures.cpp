// Feeds arbitrary bytes to the picture loader, as a student's picture is
// decoded: the first four bytes say the size it is shown at (width and
// height, little-endian; 0 for a side the loader bounds itself), the rest
// are the picture's bytes, which the seeds start as JPEGs of every sampling
// and PNGs of every kind, small and of extreme shapes. Built without
// AddressSanitizer and run under glibc's checking allocator (scripts/fuzz):
// libjpeg and libswscale are not instrumented, so only the allocator's own
// checks see a write of theirs past a buffer they were handed. Whatever the
// bytes, the loader answers; a decoded picture is of the size it said.
#include "utils/pictures/CPictureLoader.h"

#include <QCoreApplication>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <cstdlib>

namespace {

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    // Libpng's and Qt's warnings on broken pictures would fill the log.
    qInstallMessageHandler(dropMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const QSize shown(data[0] | (data[1] & 0x0f) << 8, data[2] | (data[3] & 0x0f) << 8);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 4), int(size - 4));
    const CPictureLoader::Result result = CPictureLoader::decodeBytes(bytes, shown);
    if (result.decoded() && result.picture.size() != CPictureLoader::decodeSize(result.fullSize, shown))
        std::abort();
    return 0;
}
