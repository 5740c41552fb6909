#pragma once

#include <chrono>
#include <mutex>
#include <thread>

// Takes `lock`'s mutex if it comes free within `milliseconds`. A timed lock
// made of tries, which every thread checker understands; the GUI-thread
// readers and writers of shared frames would rather skip their work than
// wait longer.
inline bool lockWithin(std::unique_lock<std::mutex> &lock, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!lock.try_lock()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    return true;
}
