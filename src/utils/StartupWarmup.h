#pragma once

#include <QThread>

#include <memory>

// Loads, on a thread of its own, what the sign-in window needs while it is
// built: Qt Quick's types, the image-format plugins and the local store (its
// SQLite driver, and on a first start its file and tables). Each is a library
// and a set-up that the GUI thread would otherwise load in turn on its way to
// the first frame; all are process-wide and safe to set up from any thread,
// and the GUI thread's first use then finds them ready (or waits only for
// what is still loading).
//
// Made after the application object; destroying it waits for the thread.
class StartupWarmup
{
public:
    StartupWarmup();
    ~StartupWarmup();

    StartupWarmup(const StartupWarmup &) = delete;
    StartupWarmup &operator=(const StartupWarmup &) = delete;

    // Blocks until everything is loaded.
    void wait();

private:
    std::unique_ptr<QThread> mThread;
};
