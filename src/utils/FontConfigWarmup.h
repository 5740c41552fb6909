#pragma once

#include <memory>

// Reads the system's font configuration (fontconfig's XML files and caches,
// a few milliseconds) on a thread of its own from the start of main, while
// the application object is made. The GUI thread's first font use must come
// after wait(): fontconfig has no lock for its start, and two threads that
// start it at once each read it all.
//
// Destroying it waits for the thread.
class FontConfigWarmup
{
public:
    FontConfigWarmup();
    ~FontConfigWarmup();

    FontConfigWarmup(const FontConfigWarmup &) = delete;
    FontConfigWarmup &operator=(const FontConfigWarmup &) = delete;

    // Blocks until the configuration is read; later calls return at once.
    void wait();

private:
    struct Thread;
    std::unique_ptr<Thread> mThread;
};
