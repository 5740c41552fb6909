#pragma once

#include "utils/pictures/CDecodeTimeLimit.h"

#include <QByteArray>
#include <QIODevice>

#include <atomic>

// A read-only view of another device for a decoder that must stop in time:
// once its time limit has passed, or the one waiting for the decode has given
// up, it reports the end of the data, and the decoder ends at its next read
// instead of working on. Read through a buffer of kBufferBytes, whose refill
// alone asks whether to stop: a decoder reads a few bytes at a time (libpng
// four reads a chunk), and a file of millions of tiny chunks took a clock
// reading for each. The limit's clocks are read once what was left of it at
// the last reading has passed on the wall clock. Seeks go through to the
// source. Lives on the decoding
// thread; `cancelled` may be set from any thread.
class CTimedReadDevice : public QIODevice
{
public:
    static constexpr qint64 kBufferBytes = 64 * 1024;

    CTimedReadDevice(QIODevice *source, const CDecodeTimeLimit &limit, const std::atomic<bool> *cancelled = nullptr);

    // Opens for reading, with no buffer of QIODevice's own: a decoder's reads
    // reach readData.
    bool openForReading();
    // Whether a read was refused because the time was up.
    bool timeUp() const { return mTimeUp; }
    // Whether the next read would be refused, for a decoder that works long
    // on the bytes it has: once true, timeUp() is too.
    bool stopping();

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QIODevice *mSource;
    CDecodeTimeLimit mLimit;
    const std::atomic<bool> *mCancelled;
    bool mTimeUp = false;
    // Before this time of the steady clock the limit cannot have passed.
    qint64 mUnexpiredUntilNs = 0;
    // The source's bytes from mBufferStart on; the source stands at their
    // end, and the next read takes from mBufferAt.
    QByteArray mBuffer;
    qint64 mBufferStart = 0;
    int mBufferAt = 0;
};
