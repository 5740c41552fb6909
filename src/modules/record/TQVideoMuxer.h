#pragma once

#include "modules/record/TQThreadEnd.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

struct AVPacket;
class VideoWriter;

// The thread that writes a recording segment's encoded packets into its
// file, so that a slow disk never holds up the encoding. The segment's
// thread pushes packets; this thread writes them through the writer's
// container in the order they came, alternating the two kinds (the
// container interleaves them by time). After stopMux it writes what is still
// queued, then says onMuxEnd, once.
class TQVideoMuxer : public QThread
{
    Q_OBJECT

public:
    // The writer is not owned; its container is this thread's until onMuxEnd.
    explicit TQVideoMuxer(VideoWriter *writer);
    // Waits for the thread and frees the packets nobody wrote.
    ~TQVideoMuxer() override;

    void setHasAudio(bool hasAudio) { mHasAudio = hasAudio; }
    // The packet is the muxer's from now on.
    void pushVideoPacket(AVPacket *packet);
    void pushAudioPacket(AVPacket *packet);

    void startMux();
    // No more packets will come: write the rest and end.
    void stopMux();

    // Waits until the thread has ended (or returns at once when it never
    // started).
    void waitForEnd();

    // A write failed (a full disk); what came after it was dropped.
    bool writeFailed() const { return mWriteFailed; }
    int writtenPackets() const { return mWritten; }

signals:
    void onMuxEnd();
    // The first failed write, as soon as it happens.
    void onWriteFailed();

protected:
    void run() override;

private:
    void push(std::deque<AVPacket *> &queue, AVPacket *packet);
    void write(AVPacket *packet);
    void muxEnd();

    VideoWriter *mWriter;
    TQThreadEnd mEnd;
    // std::mutex rather than QMutex: ThreadSanitizer sees it.
    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<AVPacket *> mAudioPackets;
    std::deque<AVPacket *> mVideoPackets;
    std::atomic<bool> mMuxing{false};
    std::atomic<bool> mHasAudio{false};
    std::atomic<bool> mWriteFailed{false};
    std::atomic<int> mWritten{0};
};
