/*
 * Passes encoded packets from two mutex-guarded queues to the writer on a separate thread. Pushing
 * appends a packet and wakes the loop in run(), which takes at most one packet of each kind per
 * round. Clearing mMuxing ends that loop only once both queues are empty. The end is told by
 * onMuxEnd first and by the mark in mEnd last.
 */
#include "modules/record/TQVideoMuxer.h"
#include "modules/record/VideoRecordTopic.h"

#include "modules/record/VideoWriter.h"
#include "utils/log/CLog.h"

extern "C" {
#include <libavcodec/packet.h>
}

#include <chrono>

TQVideoMuxer::TQVideoMuxer(VideoWriter *writer)
    : mWriter(writer)
{
}

TQVideoMuxer::~TQVideoMuxer()
{
    // Must come before the wait: while mMuxing is set, run() never leaves its loop.
    stopMux();
    waitForEnd();
    // Packets are left here when they were pushed without a start or after the loop had ended.
    for (AVPacket *packet : mAudioPackets)
        av_packet_free(&packet);
    for (AVPacket *packet : mVideoPackets)
        av_packet_free(&packet);
}

void TQVideoMuxer::pushVideoPacket(AVPacket *packet)
{
    push(mVideoPackets, packet);
}

void TQVideoMuxer::pushAudioPacket(AVPacket *packet)
{
    push(mAudioPackets, packet);
}

void TQVideoMuxer::push(std::deque<AVPacket *> &queue, AVPacket *packet)
{
    if (!packet)
        return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        queue.push_back(packet);
    }
    mWake.notify_one();
}

void TQVideoMuxer::startMux()
{
    // Both the flag and the reset precede start(): with mMuxing still false the thread could end
    // on its first empty look, and with the old mark waitForEnd() would not wait for it.
    mMuxing = true;
    mEnd.reset();
    start(QThread::InheritPriority);
    CLog::printf("%s:TQVideoMuxer::startMux()", VideoRecord::kTopic);
}

void TQVideoMuxer::stopMux()
{
    if (!mMuxing.exchange(false))
        return;
    CLog::printf("%s:TQVideoMuxer::stopMux()", VideoRecord::kTopic);
    // Under the lock, so that the muxer cannot miss the wake-up between its
    // look at the flag and its wait.
    std::lock_guard<std::mutex> lock(mMutex);
    mWake.notify_one();
}

void TQVideoMuxer::run()
{
    // Idle, the muxer looks again after this long even without a wake-up.
    const auto idle = mHasAudio ? std::chrono::seconds(1) : std::chrono::seconds(3);
    for (;;) {
        AVPacket *audio = nullptr;
        AVPacket *video = nullptr;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            if (mAudioPackets.empty() && mVideoPackets.empty()) {
                if (!mMuxing)
                    break;
                mWake.wait_for(lock, idle);
                continue;
            }
            // With audio A1 A2 A3 and video V1 queued, the rounds write A1 V1, then A2, then A3.
            if (!mAudioPackets.empty()) {
                audio = mAudioPackets.front();
                mAudioPackets.pop_front();
            }
            if (!mVideoPackets.empty()) {
                video = mVideoPackets.front();
                mVideoPackets.pop_front();
            }
        }
        // Written with the lock released, so a slow write does not block push().
        write(audio);
        write(video);
    }
    CLog::printf(mHasAudio ? "%s:TQVideoMuxer::processDoubleStreamPacket() finish mux"
                           : "%s:TQVideoMuxer::processSingleStreamPacket() finish mux",
                 VideoRecord::kTopic);
    muxEnd();
}

void TQVideoMuxer::write(AVPacket *packet)
{
    if (!packet)
        return;
    // After a failed write the file is lost anyway: the rest is dropped
    // rather than written into an error again.
    if (!mWriteFailed) {
        if (mWriter->writeFrame(packet)) {
            ++mWritten;
        } else if (!mWriteFailed.exchange(true)) {
            CLog::printf("%s:TQVideoMuxer::write() write failed after %d packets", VideoRecord::kTopic, mWritten.load());
            emit onWriteFailed();
        }
    }
    // Freed whether written, failed or dropped, since the queue gave up its pointer.
    av_packet_free(&packet);
}

void TQVideoMuxer::muxEnd()
{
    CLog::printf("%s:TQVideoMuxer::muxEnd()", VideoRecord::kTopic);
    emit onMuxEnd();
    mEnd.mark();
}

void TQVideoMuxer::waitForEnd()
{
    mEnd.wait();
    wait();
}
