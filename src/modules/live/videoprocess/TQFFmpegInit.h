#pragma once

#include <mutex>

// Registers FFmpeg's components once per process, before the first use of
// its devices or network protocols. The camera's FFmpeg back-end and the
// recording writer both call registerAll first; only the first call does
// anything. Safe from any thread.
class TQFFmpegInit
{
public:
    // The process-wide object, created on the first call and never freed.
    static TQFFmpegInit *instance();

    void registerAll();

private:
    TQFFmpegInit() = default;

    std::once_flag mRegistered;
};
