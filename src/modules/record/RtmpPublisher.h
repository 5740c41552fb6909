#pragma once

#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <string>

#include "modules/live/videoprocess/TQFrameData.h"
#include "modules/record/TQDataThread.h"

class RtmpPublisherInterface;
class TQCaptureVideoMainThread;
class XAudioRecord;
class XMediaEncode;
class XRtmp;

// Publishes the board and the microphone of a big class as one RTMP stream
// (FLV: H.264 and AAC). One per process (instance), living until the process
// ends. The class window sets its board source, its owner and the stream
// address on the GUI thread while the publisher is stopped.
//
// StartThread opens the microphone, the board capture, the encoders and the
// output on the GUI thread; without a usable microphone the stream carries
// silence instead, and each start (a reconnection) tries the microphone
// again; connecting to the server and sending run on the
// publisher's thread, so a slow or silent server never holds the GUI. The
// loop sends all waiting sound before each picture. When the connection
// cannot be made, or keeps failing, the owner is asked once to reconnect (on
// the publisher's thread); a packet that comes too late for the stream is
// dropped and asks nothing. StopThread ends any network wait at once and
// returns within a bounded time.
class RtmpPublisher : public TQDataThread
{
    Q_OBJECT

public:
    static RtmpPublisher &instance();
    ~RtmpPublisher() override;

    void setCaptureSource(TQCaptureVideoMainThread *captureSource) { m_pCaptureSource = captureSource; }
    TQCaptureVideoMainThread *captureSource() const { return m_pCaptureSource; }
    void setInterface(RtmpPublisherInterface *owner) { m_pInterface = owner; }
    RtmpPublisherInterface *publisherInterface() const { return m_pInterface; }
    void setStreamAddress(const std::string &url) { mUrl = url; }
    const std::string &streamAddress() const { return mUrl; }
    // The microphone to read; null: the default one (XAudioRecord::Instance).
    void setMicrophone(XAudioRecord *microphone) { m_pMicrophone = microphone; }
    XAudioRecord *microphone() const;
    // The message of the start step that failed last; empty after a start
    // that got through.
    std::string errorText() const;

    // True when everything up to the connection is open and the publisher's
    // thread is connecting; false, with everything undone, when a step
    // failed.
    bool StartThread() override;
    void StopThread() override;

    // Packets the output took since the last start.
    int sentVideoPackets() const { return mSentVideo; }
    int sentAudioPackets() const { return mSentAudio; }
    // Whether the connection was made (the stream's header was sent).
    bool isConnected() const { return mConnected; }
    // The last start found no usable microphone: the sound is silence.
    bool isSoundSilent() const { return mSilentSound; }

protected:
    void run() override;

private:
    RtmpPublisher();
    bool failStart(const char *message);
    void setErrorText(const char *message);
    void closeAll();
    void requestReconnect();
    // A board stamp (product clock) on the monotonic media clock.
    static qint64 boardStampToMedia(qint64 stamp);
    // The next block of sound: the microphone's, or silence paced as a
    // microphone delivers it (stamped when complete) while there is none.
    TQFrameData nextSoundBlock(XAudioRecord *mic, qint64 *silenceEnd);
    // Encode and send what the microphone or the board captured (freeing
    // it), stamped on the media clock since `start`; true when a packet
    // went out.
    bool sendSound(TQFrameData block, qint64 start);
    bool sendPicture(TQFrameData picture, qint64 start);

    std::string mUrl;
    std::string mErrorText;
    RtmpPublisherInterface *m_pInterface = nullptr;
    TQCaptureVideoMainThread *m_pCaptureSource = nullptr;
    int mVideoStreamIndex = 0;
    int mAudioStreamIndex = 1;
    XAudioRecord *m_pMicrophone = nullptr;
    XMediaEncode *m_pEncoder = nullptr;
    XRtmp *m_pOutput = nullptr;
    mutable std::mutex mErrorMutex;
    std::atomic<int> mSentVideo{0};
    std::atomic<int> mSentAudio{0};
    std::atomic<bool> mConnected{false};
    std::atomic<bool> mSilentSound{false};
};
