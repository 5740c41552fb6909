#pragma once

#include <QThread>

#include <memory>

// Loads, on a thread of its own, something the sign-in window needs while the
// GUI thread gets on with the rest of the start. What each kind loads is
// process-wide and safe to set up from any thread, and the GUI thread's first
// use then finds it ready (or waits only for what is still loading).
//
// Destroying it waits for the thread.
class StartupWarmup
{
public:
    enum Work {
        // The font configuration: fontconfig's XML files and caches, a few
        // milliseconds. Made first in main, before the application object.
        // The GUI thread's first font use must come after wait(): fontconfig
        // has no lock for its start, and two threads that start it at once
        // each read it all.
        FontConfiguration,
        // The image-format plugins and the local store (its SQLite driver,
        // and on a first start its file and tables): libraries and set-ups
        // that the GUI thread would otherwise load in turn on its way to the
        // first frame. Never anything of QML, whose types only the GUI
        // thread's engine resolves. Made after the application object.
        SignInWindow,
    };

    explicit StartupWarmup(Work work);
    ~StartupWarmup();

    StartupWarmup(const StartupWarmup &) = delete;
    StartupWarmup &operator=(const StartupWarmup &) = delete;

    // Blocks until everything is loaded.
    void wait();

private:
    std::unique_ptr<QThread> mThread;
};
