// The frame queues between the capture threads and their consumers, at their
// limits: a consumer that holds a queue's lock (the producer never waits, the
// frame is refused or freed), the release of what nobody took, and the
// microphone queue's bound of 100, with a producer and a consumer thread.
// Every frame freed is checked by ASan's leak check.
#include "TestLogCapture.h"

#include "modules/live/videoprocess/TQCaptureAudioAgoraThread.h"
#include "modules/live/videoprocess/TQCaptureVideoMainThread.h"
#include "modules/record/TQDataThread.h"

#include <QtTest>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

TQFrameData numbered(int n)
{
    return TQFrameData(&n, int(sizeof n), n);
}

int numberOf(const TQFrameData &frame)
{
    int n = -1;
    if (frame.data && frame.size == int(sizeof n))
        std::memcpy(&n, frame.data, sizeof n);
    return n;
}

// Both capture bases with a way to hold their lock as a consumer does.
class Board : public TQCaptureVideoMainThread
{
public:
    void startCapture() override {}
    void stopCapture() override {}
    void captureFrame() override {}
    bool push(TQFrameData frame) { return pushFrame(frame); }
    std::mutex &lock() { return mFrameMutex; }
    int queued() { return queuedFrameCount(); }
};

class Pcm : public TQCaptureAudioAgoraThread
{
public:
    void startCapture() override {}
    void stopCapture() override {}
    bool hasAudioFrames() override { return true; }
    bool push(TQFrameData frame)
    {
        // A refused frame stays the caller's.
        if (pushFrame(frame))
            return true;
        frame.drop();
        return false;
    }
    std::mutex &lock() { return mFrameMutex; }
    int queued() { return queuedFrameCount(); }
};

// The microphone reader's shape: a loop that takes what is queued.
class Reader : public TQDataThread
{
public:
    std::vector<int> takenFrames()
    {
        std::lock_guard<std::mutex> lock(mTakenMutex);
        return mTaken;
    }

protected:
    void run() override
    {
        while (!exitRequested() || queuedFrameCount() > 0) {
            TQFrameData frame = PopFrame();
            if (frame.isEmpty()) {
                msleep(1);
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(mTakenMutex);
                mTaken.push_back(numberOf(frame));
            }
            frame.drop();
        }
    }

private:
    // Read after the loop has ended; the lock makes that visible to
    // ThreadSanitizer, which cannot see into QThread::wait.
    std::mutex mTakenMutex;
    std::vector<int> mTaken;
};

template <class Queue>
void checkBusyAndRelease(const char *name)
{
    Queue queue;
    for (int n = 0; n < 5; ++n)
        QVERIFY(queue.push(numbered(n)));

    {
        // A consumer holds the queue: neither side waits for it.
        std::lock_guard<std::mutex> held(queue.lock());
        bool popped = true;
        bool pushed = true;
        std::thread other([&] {
            popped = !queue.popFrame().isEmpty();
            pushed = queue.push(numbered(99));
        });
        other.join();
        QVERIFY(!popped);
        QVERIFY(!pushed);
        TestLogCapture log;
        queue.releaseFrames();
        QCOMPARE(log.messages().filter(QStringLiteral("%1::release -1").arg(QLatin1String(name))).size(), 1);
    }
    // Nothing was freed or added meanwhile.
    QCOMPARE(queue.queued(), 5);
    const TQFrameData first = queue.popFrame();
    QCOMPARE(numberOf(first), 0);
    TQFrameData(first).drop();

    TestLogCapture log;
    queue.releaseFrames();
    QCOMPARE(log.messages().filter(QStringLiteral("%1::release 4").arg(QLatin1String(name))).size(), 1);
    QCOMPARE(queue.queued(), 0);
}

} // namespace

class TestFrameQueues : public QObject
{
    Q_OBJECT

private slots:
    void boardQueueBusyAndRelease() { checkBusyAndRelease<Board>("TQCaptureVideoMainThread"); }
    void pcmQueueBusyAndRelease() { checkBusyAndRelease<Pcm>("TQCaptureAudioAgoraThread"); }
    void microphoneQueueDropsTheOldest();
    void microphoneQueueAcrossThreads();
};

void TestFrameQueues::microphoneQueueDropsTheOldest()
{
    Reader queue;
    for (int n = 0; n < 102; ++n)
        queue.PushFrame(numbered(n));
    // Above 100 the oldest goes: 101 remain, from the second on.
    QCOMPARE(queue.queuedFrameCount(), 101);
    TQFrameData first = queue.PopFrame();
    QCOMPARE(numberOf(first), 1);
    first.drop();
    queue.ClearFrames();
    QCOMPARE(queue.queuedFrameCount(), 0);
    QVERIFY(queue.PopFrame().isEmpty());
    // What is left when the queue goes is freed with it.
    queue.PushFrame(numbered(7));
}

void TestFrameQueues::microphoneQueueAcrossThreads()
{
    Reader reader;
    QVERIFY(reader.StartThread());
    constexpr int kBlocks = 3000;
    std::thread microphone([&] {
        for (int n = 0; n < kBlocks; ++n)
            reader.PushFrame(numbered(n));
    });
    microphone.join();
    reader.StopThread();
    QVERIFY(!reader.isRunning());

    // Taken in order; only what overflowed the bound is missing.
    const std::vector<int> taken = reader.takenFrames();
    QVERIFY(!taken.empty());
    QCOMPARE(taken.back(), kBlocks - 1);
    QVERIFY(std::is_sorted(taken.begin(), taken.end()));
    QVERIFY(std::adjacent_find(taken.begin(), taken.end()) == taken.end());
}

QTEST_GUILESS_MAIN(TestFrameQueues)
#include "tst_framequeues.moc"
