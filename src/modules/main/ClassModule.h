#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;

// What the program outside a class needs of the class code. That code, and
// FFmpeg, OpenCV and Qt Multimedia with it, lives in a library of its own
// (veltro_class, see the top CMakeLists.txt) that the program loads when a
// class first needs it, so that start-up loads only what the sign-in window
// needs. The class library implements this and exports one C entry,
// kEntryName, that returns its instance. GUI thread only.
class ClassModule
{
public:
    // The library's entry: `ClassModule *veltroClassModule()`.
    static constexpr const char *kEntryName = "veltroClassModule";
    using Entry = ClassModule *(*)();

    // A new class window without parent, started with `type` and not yet
    // shown. It deletes itself when it has closed; `closed` is called then,
    // while `context` lives.
    virtual QWidget *openClassWindow(int courseID, int courseScheduleID, int type, QObject *context,
                                     std::function<void()> closed) = 0;
    // Recordings of earlier classes that still wait go up, those a crash or
    // a kill left unfinished too; and the uploader's release.
    virtual void uploadWaitingRecordings() = 0;
    virtual void releaseUploads() = 0;

    // The class code, loaded on the first call: found in this process when
    // the program was linked with it, else loaded from libveltro_class.so
    // beside the program (or the path given to setLibraryPath). Null when it
    // cannot be loaded (the library, or a library it needs, is missing), with
    // the reason in `error`; a later call tries again.
    static ClassModule *load(QString *error = nullptr);
    // Maps the class library's file on a worker thread and returns at once,
    // so that the first class opens as fast as when everything was loaded at
    // start-up; load() then waits for it, if still under way, and only calls
    // the entry. Nothing when the class code is in this process already.
    static void preload();
    // The class code when it is loaded; never loads it.
    static ClassModule *loaded();
    // Where load() looks for the library when this process does not hold
    // it. Once set (tests), load() loads that file alone, even in a process
    // linked with the class code; empty sets the default again. Either
    // forgets the module found before, so that the next load() looks again.
    static void setLibraryPath(const QString &path);
    static QString libraryPath();

protected:
    ClassModule() = default;
    virtual ~ClassModule() = default;
};
