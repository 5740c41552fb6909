#pragma once

#include <QByteArray>
#include <QIODevice>

#include <mutex>

// Where the microphone's QAudioInput writes its samples (on the thread the
// input lives on) and from where the microphone thread takes whole blocks.
// QAudioInput's own read device is filled by the input's thread and is not
// safe to read from another one; this buffer is. Holds at most maxBytes:
// when nobody takes, the oldest samples go.
class TQAudioInputBuffer : public QIODevice
{
    Q_OBJECT

public:
    explicit TQAudioInputBuffer(qint64 maxBytes, QObject *parent = nullptr);

    qint64 bytesBuffered();
    // Copies the oldest `length` bytes into `target` and removes them; false
    // (nothing taken) while fewer are buffered.
    bool takeBlock(char *target, int length);
    void clearBytes();

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxlen) override;
    qint64 writeData(const char *data, qint64 len) override;

private:
    const qint64 mMaxBytes;
    std::mutex mMutex;
    QByteArray mBytes;
};
