#include "utils/pictures/CTimedReadDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>

CTimedReadDevice::CTimedReadDevice(QIODevice *source, const CDecodeTimeLimit &limit, const std::atomic<bool> *cancelled)
    : mSource(source)
    , mLimit(limit)
    , mCancelled(cancelled)
{
}

bool CTimedReadDevice::openForReading()
{
    if (!mSource || !mSource->isReadable())
        return false;
    mBuffer.clear();
    mBufferStart = 0;
    mBufferAt = 0;
    return open(QIODevice::ReadOnly | QIODevice::Unbuffered) && mSource->seek(0);
}

qint64 CTimedReadDevice::size() const
{
    return mSource ? mSource->size() : 0;
}

bool CTimedReadDevice::seek(qint64 pos)
{
    if (!QIODevice::seek(pos))
        return false;
    // Within the bytes at hand (a reader peeks and goes back): kept.
    if (pos >= mBufferStart && pos <= mBufferStart + mBuffer.size()) {
        mBufferAt = int(pos - mBufferStart);
        return true;
    }
    mBuffer.clear();
    mBufferStart = pos;
    mBufferAt = 0;
    return mSource->seek(pos);
}

bool CTimedReadDevice::stopping()
{
    if (mTimeUp || (mCancelled && mCancelled->load(std::memory_order_relaxed)))
        return mTimeUp = true;
    // The limit's clocks are read again only once the wall clock has gone
    // past what was left at the last reading, less its rounding: the
    // thread's processor time runs no faster than the wall clock, so it
    // cannot have run out before. libjpeg asks at every row, and the
    // thread's clock is a system call (some 15% of a 12 MP photo's decode
    // at half its size).
    const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    if (now < mUnexpiredUntilNs)
        return false;
    const qint64 left = mLimit.msLeft();
    if (left <= 0)
        return mTimeUp = true;
    mUnexpiredUntilNs = now + (left - 1) * 1000000;
    return false;
}

qint64 CTimedReadDevice::readData(char *data, qint64 maxSize)
{
    qint64 given = 0;
    while (given < maxSize) {
        if (mBufferAt == mBuffer.size()) {
            if (stopping())
                return given > 0 ? given : -1;
            mBufferStart += mBuffer.size();
            mBufferAt = 0;
            // A read as large as the buffer goes straight through.
            if (maxSize - given >= kBufferBytes) {
                mBuffer.clear();
                const qint64 read = mSource->read(data + given, maxSize - given);
                if (read <= 0)
                    return given > 0 ? given : read;
                mBufferStart += read;
                given += read;
                continue;
            }
            mBuffer = mSource->read(kBufferBytes);
            if (mBuffer.isEmpty())
                return given;
        }
        const qint64 part = std::min<qint64>(maxSize - given, mBuffer.size() - mBufferAt);
        std::memcpy(data + given, mBuffer.constData() + mBufferAt, size_t(part));
        mBufferAt += int(part);
        given += part;
    }
    return given;
}

qint64 CTimedReadDevice::writeData(const char *, qint64)
{
    return -1;
}
