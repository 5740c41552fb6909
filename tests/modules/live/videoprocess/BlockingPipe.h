#pragma once

// A camera input that can be left silent: a YUV4MPEG stream of 320 x 240
// grey pictures written into a named pipe, so that a capture loop blocks in
// its read until the pipe is closed.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// Whether a thread of this process sleeps in a read of a pipe (the kernel
// names where each thread waits).
inline bool someThreadWaitsInAPipeRead()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile wchan(tasks.filePath(task + QStringLiteral("/wchan")));
        if (wchan.open(QIODevice::ReadOnly) && wchan.readAll().trimmed().endsWith("pipe_read"))
            return true;
    }
    return false;
}

// Writes `frames` pictures into the named pipe at `path`, then nothing until
// told to close it (at the latest when it goes).
class PipeWriter
{
public:
    PipeWriter(const QString &path, int frames)
        : mThread([this, path, frames] { write(path, frames); })
    {
    }
    ~PipeWriter()
    {
        close();
        mThread.join();
    }
    bool hasWrittenAll() const { return mWrittenAll; }
    void close()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mClose = true;
        mCondition.notify_all();
    }

private:
    void write(const QString &path, int frames)
    {
        const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY);
        if (fd < 0)
            return;
        const QByteArray header("YUV4MPEG2 W320 H240 F30:1 Ip A1:1 C420jpeg\n");
        QByteArray frame("FRAME\n");
        frame.append(QByteArray(320 * 240, char(128))).append(QByteArray(320 * 240 / 2, char(128)));
        bool ok = ::write(fd, header.constData(), size_t(header.size())) == header.size();
        for (int i = 0; ok && i < frames; ++i)
            ok = ::write(fd, frame.constData(), size_t(frame.size())) == frame.size();
        mWrittenAll = ok;
        std::unique_lock<std::mutex> lock(mMutex);
        mCondition.wait(lock, [this] { return mClose; });
        ::close(fd);
    }

    std::mutex mMutex;
    std::condition_variable mCondition;
    bool mClose = false;
    std::atomic<bool> mWrittenAll{false};
    std::thread mThread;
};
