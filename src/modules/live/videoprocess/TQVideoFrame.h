#pragma once

#include <QtGlobal>

#include <opencv2/core.hpp>

#include <atomic>
#include <cstdint>

// One finished camera frame: a 3-channel 8-bit RGB picture of exactly the
// target size, continuous in memory (rows of 3 x width bytes). Frames are
// handed over by pointer and the receiver deletes them.
class TQVideoFrame
{
public:
    // Shares the picture's pixels. `data`, when set, is a buffer from
    // FFmpeg's allocator that the picture lies in; the frame frees it.
    TQVideoFrame(uint8_t *data, const cv::UMat &picture, int width, int height, int format);
    ~TQVideoFrame();
    TQVideoFrame(const TQVideoFrame &) = delete;
    TQVideoFrame &operator=(const TQVideoFrame &) = delete;

    // A frame crosses from its capture thread to the GUI thread in a queued
    // signal, which orders the two inside QtCore, unseen by ThreadSanitizer:
    // the maker hands it over when it is complete, the first receiver takes
    // it over, and everything the maker wrote is then known to be visible.
    void handOver() { mHandedOver.store(true, std::memory_order_release); }
    void takeOver() const { (void)mHandedOver.load(std::memory_order_acquire); }

    uint8_t *data = nullptr;
    cv::UMat picture;
    int width = 0;
    int height = 0;
    // 1 for every frame of this program.
    int format = 1;
    // Wall-clock milliseconds when the frame was built, or when a camera
    // back-end that knows it read its picture.
    qint64 time = 0;
    bool fullScreen = false;

private:
    std::atomic<bool> mHandedOver{false};
};
