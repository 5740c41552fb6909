#pragma once

#include "modules/live/videoprocess/TQFrameData.h"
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
struct TQSegmentBaton;

// One recording segment: one MP4 file of board pictures and class audio.
// Its thread takes frames from the board queue and PCM from the media
// engine's queue, encodes them, and hands the packets to a muxer thread that
// writes them. stopRecord ends the intake; the thread then encodes what is
// still queued, flushes both encoders, lets the muxer write the rest and
// closes the file; then onRecordFinish follows on the GUI thread. A segment
// that continues another at a cut opens its encoders and file on its own
// thread too, so that a cut never holds up the GUI thread.
//
// Each picture is placed by its capture time (the queue's stamp, on the
// product clock in microseconds) relative to the segment's start, in slots
// of 1/frame rate: a slot the board missed (a busy GUI thread) shows the
// picture before it again, and no slot is used twice, so the picture keeps
// pace with the sound, which counts its samples. A stamp that is not on that
// clock (before the start) only counts the pictures. A picture whose slot
// is taken is left out. The picture lasts until the stop or cut, to the
// nearest slot, and no picture takes a slot past it.
//
// With an audio source the file always has a sound track, also when the
// engine has not been heard yet (its format is then learnt from the first
// block). Sound lost before the queue is made up with silence once it adds
// up to a tenth of a second and stays lost; so is sound that has not come
// from the start to the first block, and the sound missing at the stop: the
// sound keeps pace with the clock as the picture does. At a cut, the sound
// is the segment's until it reaches the cut, also when the engine delivers
// it late, after the cut; the silence at the end is only for what it still
// has not delivered a second after the cut.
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
    // Finishes the file now, on the calling thread, without saying
    // onRecordFinish: for the program's quit. Whether the last file is
    // complete.
    bool finishNow();

    void setCaptureSource(TQCaptureVideoMainThread *source);
    void setAudioSource(TQCaptureAudioAgoraThread *source);
    void setFrameRate(int frameRate) { mFrameRate = frameRate; }
    // The sources are going away: from now on they count as empty. Waits for
    // a take from them in progress on the segment's thread.
    void detachSources();

    // False, with nothing running and no file left, when the name is empty,
    // the segment still runs or the file cannot be started. The start is
    // `startMicros` on the product clock (currentTimeMicros), now when -1.
    bool startRecord(const QString &fileName, bool toStream, qint64 startMicros = -1);
    // Continues a segment that handOver() ended at `startMicros`, with the
    // baton it gave: the board keeps capturing, and what was captured from
    // the cut on belongs to this file. Sound starts when the engine has been
    // heard. The file is opened on the segment's thread: false only when the
    // name is empty or the segment still runs; a file that cannot be opened
    // is told by onStartFailed.
    bool continueRecord(const QString &fileName, qint64 startMicros, std::shared_ptr<TQSegmentBaton> baton);
    // Ends the intake and stops the sources' capture; the picture lasts until
    // `stopMicros` (now when -1).
    void stopRecord(qint64 stopMicros = -1);
    // Ends the intake at the cut (now when -1) without stopping the sources,
    // for the segment that continues with the returned baton (which holds
    // the cut): this one still takes what was captured before the cut, then
    // leaves the queues to it. Taken under the sources' lock, a cut of now
    // comes after everything this segment already took.
    std::shared_ptr<TQSegmentBaton> handOver(qint64 cutMicros = -1);

    // From a successful start until the file is finished.
    bool isRecording() const { return mRunning; }
    // The stop asked for and the file not finished yet.
    bool isStopping() const { return mRunning && mStop; }
    // The last finished file holds everything it was given, trailer
    // included; false when a write failed (a full disk).
    bool fileComplete() const { return mFileComplete; }
    QString fileName() const { return mFileName; }
    // Pictures taken from the board queue.
    int frameCount() const { return mFrameCount; }
    // Slots that showed the picture before them again.
    int repeatedFrames() const { return mRepeated; }
    // Pictures taken whose slot an earlier picture had already filled.
    int droppedFrames() const { return mDropped; }
    // Samples of silence that made up for sound lost before the queue.
    qint64 silenceSamples() const { return mSilence; }
    bool hasAudio() const { return mHasAudio; }
    // The cut handOver() chose, product-clock microseconds; 0 before it.
    qint64 cutMicros() const { return mCutMicros; }

    // Whether a segment of this process is writing that file now.
    static bool isWritingFile(const QString &path);

signals:
    void onRecordFinish(TQScreenRecord *sender, QString fileName);
    // A continuing segment could not open its file: nothing was recorded,
    // no file is left, and the capture it started is stopped.
    void onStartFailed(TQScreenRecord *sender);
    // The segment's thread has ended (its file closed); for the segment
    // itself.
    void segmentEnded();
    // A packet could not be written: the file will not be complete.
    void onRecordError(TQScreenRecord *sender);

public slots:
    // The segment's thread has ended, its file closed.
    void onMuxEnd();

protected:
    void run() override;

private slots:
    void onMuxWriteFailed();

private:
    // One picture and one PCM block from the queues; false when both were
    // empty.
    bool encodeQueued();
    // The next picture or sound block: what the segment before left, or
    // from the queue; nothing while the segment before still takes its share.
    TQFrameData takeBoardFrame();
    TQFrameData takeAudioBlock();
    bool encodePicture(TQFrameData frame);
    // The slot nearest to a capture time on the segment's clock.
    qint64 nearestSlot(qint64 stampMicros) const;
    // Encodes the picture in its slot (or leaves it out), and frees it.
    void placePicture(TQFrameData frame);
    bool encodeSound(TQFrameData block);
    // A sound block's time on the product clock, in ms.
    qint64 audioClockMs(const TQFrameData &block) const;
    // Whether a block of `samples` that continued this segment's sound
    // without a gap would be played mostly before the cut.
    bool soundBehind(qint64 cutMicros, qint64 samples) const;
    // Whether a picture's stamp is a time on the segment's clock.
    bool onSegmentClock(qint64 stampMicros) const;
    // A taken picture or block captured at or after the cut is the next
    // segment's: it is kept in `next` and nothing is returned.
    TQFrameData keepPastCut(TQFrameData taken, bool audio, TQFrameData &next);
    // At the first block: the engine's format (and its clock), and the
    // silence for the time since the start it did not cover (a continuing
    // segment's sound goes on from the cut). False while the engine's format
    // is still unknown.
    bool learnAudio(const TQFrameData &block);
    // At the end: silence for the sound missing up to the stop.
    void fillSoundUpTo(qint64 stopMicros);
    // After a hand-over: what was captured before the cut, then the rest is
    // left to the next segment.
    void drainShare();
    void fillSilence(qint64 samples);
    // The last picture again for the slots from the next one up to `slot`
    // (not included), at most kMaxRepeats of them.
    void repeatUpTo(qint64 slot);
    bool beginRecord(const QString &fileName, bool toStream, qint64 startMicros, bool continuing);
    void pushVideoPackets();
    void pushAudioPackets();
    // Opens the writer's encoders and the file (mFileName); on failure
    // nothing is left open and no file remains.
    bool openFile();
    // Writes the end of the file and closes the writer; true when the file
    // is complete. On the segment's thread.
    bool closeFile();
    // After the thread has ended: the segment is done; whether the file is
    // complete.
    bool settleEnd();
    // A segment that could not open its file leaves the queues at once to
    // the one that continues it. Under the sources' lock.
    void passBatonOn();
    void endIntake(bool stopSources);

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
    std::atomic<int> mRepeated{0};
    std::atomic<int> mDropped{0};
    std::atomic<qint64> mSilence{0};
    // The segment thread's: the engine's time (ms) at which the segment's
    // sound began, -1 before the first block, and the samples written.
    qint64 mAudioBaseMs = -1;
    qint64 mAudioSamples = 0;
    // Samples of the last block written.
    qint64 mBlockSamples = 0;
    // Since when (engine ms, -1: not) the sound has been behind, and by
    // how few samples at least.
    qint64 mLagSinceMs = -1;
    qint64 mLeastLag = 0;
    int mSampleRate = 48000;
    // The product-clock ms of the sound source's stamp 0.
    qint64 mAudioOriginMs = 0;
    // The segment thread's: the engine's format is known, a block has come,
    // and its stamps are times on the segment's clock.
    bool mAudioFormatKnown = false;
    bool mAudioHeard = false;
    bool mAudioOnClock = false;
    // The engine was not heard when this segment started afresh: the time
    // until its first block is silence.
    bool mLeadIn = false;
    // The cut (product-clock microseconds, 0: none), set under the sources'
    // lock; and the segment thread's first picture and block past it.
    std::atomic<qint64> mCutMicros{0};
    TQFrameData mNextVideo;
    TQFrameData mNextAudio;
    // The segment thread's: the last picture taken, not placed yet.
    TQFrameData mHeldPicture;
    // From the segment before (read by this segment's thread) and to the
    // segment after (set before the stop, read by the thread after it).
    std::shared_ptr<TQSegmentBaton> mBatonIn;
    std::shared_ptr<TQSegmentBaton> mBatonOut;
    // The segment thread's: the segment before still takes from that queue.
    bool mVideoHeld = false;
    bool mAudioHeld = false;
    // On the product clock, microseconds; the stop is set before the intake
    // ends and read by the segment's thread after it.
    qint64 mStartMicros = 0;
    std::atomic<qint64> mStopMicros{0};
    // The segment thread's: the last slot used (-1: none yet), and whether
    // the picture in it had a stamp on the segment's clock.
    qint64 mLastSlot = -1;
    bool mLastOnClock = false;
    bool mHasAudio = false;
    // The file is opened by the segment's thread (set before it starts),
    // which could not open it, and closed it complete (read after its end).
    bool mOpenOnThread = false;
    // Set under the sources' lock.
    bool mOpenFailed = false;
    bool mClosedComplete = false;
    bool mFileComplete = false;
    QString mFileName;
    // Bytes of one board picture and of one PCM sample of every channel.
    int mPictureBytes = 0;
    int mSampleBytes = 0;
    // Held while a start is in progress.
    std::mutex mStartMutex;
    TQThreadEnd mEnd;
};
