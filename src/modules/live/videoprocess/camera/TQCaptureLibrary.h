#pragma once

#include <QString>

#include <memory>

class TQCameraReader;

// OpenCV's V4L2 capture (TQVideoCaptureReader) lives in a library of its own,
// libveltro_capture.so beside the class library, loaded when the OpenCV
// back-end first opens a camera: OpenCV's videoio brings some 240 libraries
// (GStreamer, FireWire, ...) whose loading cost every class start, and every
// program linking the class code, about a second of processor time for a
// back-end most classes never use. The library exports one C entry,
// kEntryName, that makes a reader of a device. Safe from any thread.
class TQCaptureLibrary
{
public:
    // The library's entry: `TQCameraReader *veltroVideoCaptureReader(const QString &device)`,
    // the reader owned by the caller.
    static constexpr const char *kEntryName = "veltroVideoCaptureReader";
    using Entry = TQCameraReader *(*)(const QString &device);

    // A reader of `device` through OpenCV's capture. When the library cannot
    // be loaded (the file, or a library it needs, is missing) the reason is
    // logged and the reader is one that cannot be opened, as a camera that
    // is not there: the back-end reports the camera failed. A later call
    // tries the library again.
    static std::unique_ptr<TQCameraReader> openReader(const QString &device);

    // Where the library is looked for: beside the class library that holds
    // this code, unless set (tests; empty sets the default again).
    static QString libraryPath();
    static void setLibraryPathForTesting(const QString &path);
};
