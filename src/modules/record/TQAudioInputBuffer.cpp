/*
 * Passes bytes between threads through one locked array: QIODevice's write lands in writeData,
 * which appends at the back, while takeBlock cuts whole blocks off the front.
 */
#include "modules/record/TQAudioInputBuffer.h"

#include <cstring>

TQAudioInputBuffer::TQAudioInputBuffer(qint64 maxBytes, QObject *parent)
    : QIODevice(parent), mMaxBytes(maxBytes)
{
}

qint64 TQAudioInputBuffer::bytesBuffered()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mBytes.size();
}

bool TQAudioInputBuffer::takeBlock(char *target, int length)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (length <= 0 || mBytes.size() < length)
        return false;
    std::memcpy(target, mBytes.constData(), size_t(length));
    mBytes.remove(0, length);
    return true;
}

void TQAudioInputBuffer::clearBytes()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mBytes.clear();
}

qint64 TQAudioInputBuffer::readData(char *, qint64)
{
    // Reads through QIODevice get an error; samples are taken with takeBlock.
    return -1;
}

qint64 TQAudioInputBuffer::writeData(const char *data, qint64 len)
{
    if (len <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(mMutex);
    mBytes.append(data, int(len));
    // With a limit of 10, 8 bytes held and 5 written, the 3 oldest go.
    if (mBytes.size() > mMaxBytes)
        mBytes.remove(0, int(mBytes.size() - mMaxBytes));
    // Trimmed bytes count as written, so the writer sees no short write.
    return len;
}
