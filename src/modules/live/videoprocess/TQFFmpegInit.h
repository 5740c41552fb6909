#pragma once

#include <atomic>

// Registers what FFmpeg still needs registered, once per process: network
// set-up and the input devices (V4L2, and "lavfi" for generated pictures).
// Formats, codecs and filters register themselves since FFmpeg 4.
class TQFFmpegInit
{
public:
    static TQFFmpegInit *instance();

    // Safe from any thread; only the first call registers.
    void registerAll();
    bool isRegistered() const { return mRegistered; }

private:
    TQFFmpegInit() = default;

    std::atomic<bool> mRegistered{false};
};
