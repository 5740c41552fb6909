#pragma once

#include "modules/record/XAudioRecord.h"

class QAudioInput;
class TQAudioInputBuffer;

// The default audio input read with Qt Multimedia. The input lives on the
// GUI thread and writes into a buffer; the microphone thread cuts it into
// blocks and queues them.
class CXAudioRecord : public XAudioRecord
{
    Q_OBJECT

public:
    explicit CXAudioRecord(QObject *parent = nullptr);
    ~CXAudioRecord() override;

    bool OpenDevice() override;
    void StopThread() override;

protected:
    void run() override;

private:
    QAudioInput *m_pInput = nullptr;
    TQAudioInputBuffer *m_pDevice = nullptr;
};
