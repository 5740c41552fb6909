#pragma once

#include "modules/record/TQThreadEnd.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

class TQCaptureAudioAgoraThread;
class TQCaptureVideoMainThread;
class TQVideoMuxer;
class TQVideoWriter;

// One recording segment: one MP4 file of board pictures and class audio.
// Its thread takes frames from the board queue and PCM from the media
// engine's queue, encodes them, and hands the packets to a muxer thread that
// writes them. stopRecord ends the intake; the thread then encodes what is
// still queued, flushes both encoders and lets the muxer write the rest;
// then the file is finished on the GUI thread and onRecordFinish follows.
//
// The owner sets the sources and the frame rate before startRecord, calls
// everything here on the GUI thread, and may start a finished segment again.
class TQScreenRecord : public QThread
{
    Q_OBJECT

public:
    TQScreenRecord();
    // A segment deleted while recording finishes its file first (without
    // saying onRecordFinish).
    ~TQScreenRecord() override;

    void setCaptureSource(TQCaptureVideoMainThread *source);
    void setAudioSource(TQCaptureAudioAgoraThread *source);
    void setFrameRate(int frameRate) { mFrameRate = frameRate; }
    // The sources are going away: from now on they count as empty. Waits for
    // a take from them in progress on the segment's thread.
    void detachSources();

    // False, with nothing running and no file left, when the name is empty,
    // the segment still runs or the file cannot be started.
    bool startRecord(const QString &fileName, bool toStream);
    void stopRecord();

    // From a successful start until the file is finished.
    bool isRecording() const { return mRunning; }
    // The stop asked for and the file not finished yet.
    bool isStopping() const { return mRunning && mStop; }
    // The last finished file holds everything it was given, trailer
    // included; false when a write failed (a full disk).
    bool fileComplete() const { return mFileComplete; }
    QString fileName() const { return mFileName; }
    int frameCount() const { return mFrameCount; }
    bool hasAudio() const { return mHasAudio; }

    // Whether a segment of this process is writing that file now.
    static bool isWritingFile(const QString &path);

signals:
    void onRecordFinish(TQScreenRecord *sender, QString fileName);
    // A packet could not be written: the file will not be complete.
    void onRecordError(TQScreenRecord *sender);

public slots:
    void onMuxEnd();

protected:
    void run() override;

private slots:
    void onMuxWriteFailed();

private:
    // One picture and one PCM block from the queues; false when both were
    // empty.
    bool encodeQueued();
    bool encodeBoardFrame();
    bool encodeAudioBlock();
    void pushVideoPackets();
    void pushAudioPackets();
    // Closes the file; true when it is complete.
    bool finishFile();
    void endIntake();

    int mFrameRate = 10;
    int mOutWidth = 1280;
    int mOutHeight = 720;
    // Guards the two source pointers between the GUI thread and the segment's.
    std::mutex mSourceMutex;
    TQCaptureVideoMainThread *m_pBoardSource = nullptr;
    TQCaptureAudioAgoraThread *m_pAudioSource = nullptr;
    std::unique_ptr<TQVideoMuxer> m_pMuxer;
    std::unique_ptr<TQVideoWriter> m_pWriter;
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mStop{true};
    std::atomic<int> mFrameCount{0};
    bool mHasAudio = false;
    bool mFileComplete = false;
    QString mFileName;
    // Bytes of one board picture and of one PCM sample of every channel.
    int mPictureBytes = 0;
    int mSampleBytes = 0;
    // Held while a start is in progress.
    std::mutex mStartMutex;
    TQThreadEnd mEnd;
};
