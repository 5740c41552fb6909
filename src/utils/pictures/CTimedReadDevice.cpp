#include "utils/pictures/CTimedReadDevice.h"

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
    return open(QIODevice::ReadOnly | QIODevice::Unbuffered) && mSource->seek(0);
}

qint64 CTimedReadDevice::size() const
{
    return mSource ? mSource->size() : 0;
}

bool CTimedReadDevice::seek(qint64 pos)
{
    return QIODevice::seek(pos) && mSource->seek(pos);
}

bool CTimedReadDevice::stopping()
{
    if (mLimit.hasExpired() || (mCancelled && mCancelled->load(std::memory_order_relaxed)))
        mTimeUp = true;
    return mTimeUp;
}

qint64 CTimedReadDevice::readData(char *data, qint64 maxSize)
{
    if (stopping())
        return -1;
    return mSource->read(data, maxSize);
}

qint64 CTimedReadDevice::writeData(const char *, qint64)
{
    return -1;
}
