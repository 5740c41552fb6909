#pragma once

#include <QBasicTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class TQCaptureAudioAgoraThread;
class TQCaptureVideoMainThread;
class TQScreenRecord;
struct TQSegmentBaton;

// Records the class in segments: each segment is one MP4 file in the data
// folder's "/recording", cut every kCutTicks seconds of recording. At a cut
// the next segment takes over the capture queues at once, so nothing of the
// class falls between two files. A finished file is handed on (on a worker
// thread) into "/record", where the uploader takes it from; one that could
// not be written whole goes to "/record_temp" instead. Quitting the program
// finishes and hands on the files still recording.
//
// The manager has no Qt parent: it outlives the class window, so that the
// last segment of a class is still finished, copied and handed to the
// uploader after the window has gone; then it deletes itself. It reaches the
// window only through what it was given: the window's board queue (the
// window is a TQCaptureVideoMainThread), the audio queue the window hands
// over, and the window's two recording signals, raised on it by name.
// GUI thread only.
class TQLiveRecorderManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTickMs = 1000;
    static constexpr int kCutTicks = 180;

    explicit TQLiveRecorderManager(QObject *classWindow);
    // Finishes the files of the segments still recording.
    ~TQLiveRecorderManager() override;

    // The window on which the recording signals are raised; null once it is
    // gone.
    QObject *classWindow() const { return m_pClassWindow; }
    // The PCM queue of the class's media engine.
    void setAudioCapture(TQCaptureAudioAgoraThread *audioSource) { m_pAudioSource = audioSource; }
    TQCaptureAudioAgoraThread *audioCapture() const { return m_pAudioSource; }
    // Another tick length and cut, for tests that cannot wait three minutes.
    void setTiming(int tickMs, int cutTicks);

    // A segment is recording, or stopped and still being finished.
    bool isRecording() const;
    // Starts a segment; nothing while one records. A segment that cannot
    // start is reported (state false and a toast) and nothing ticks.
    void startRecord();
    // Nothing when nothing records.
    void stopRecord();
    // The window's queues are going away: no segment touches them again.
    void onProcessQuit();

    // Recorded seconds of the class; never reset.
    qint64 recordedSeconds() const { return mRecordCount; }
    bool isTicking() const { return mTickTimer.isActive(); }
    TQScreenRecord *currentSegment() const { return m_pCurrent; }

public slots:
    void onRecordFinish(TQScreenRecord *sender, QString fileName);

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void onRecordError(TQScreenRecord *sender);
    // A segment that continued a cut one could not open its file.
    void onStartFailed(TQScreenRecord *sender);
    void onWindowDestroyed();

private:
    void checkCutVideo();
    // A new current segment (the running one, if any, kept until finished),
    // started at `startMicros` on the product clock, continuing the one that
    // gave the baton when there is one; false when it could not start.
    bool startSegment(qint64 startMicros, std::shared_ptr<TQSegmentBaton> baton);
    QString fileNameAt(qint64 startMillis) const;
    void notifyState(bool recording);
    void notifyTime(int seconds);
    void raiseOnWindow(const char *signal, QGenericArgument argument);
    void deleteWhenDone();
    // No segment takes from the window's queues again.
    void detachSources();
    // Each segment still recording finishes its file first.
    void deleteSegments();

    QPointer<QObject> m_pClassWindow;
    TQCaptureVideoMainThread *m_pBoardSource = nullptr; // the window's
    TQCaptureAudioAgoraThread *m_pAudioSource = nullptr; // the window's
    qint64 mRecordCount = 0;
    QBasicTimer mTickTimer;
    int mTickMs = kTickMs;
    int mCutTicks = kCutTicks;
    TQScreenRecord *m_pCurrent = nullptr; // owned
    // Replaced segments whose files are still being finished; owned.
    QList<TQScreenRecord *> mFinishing;
    bool mWindowGone = false;
};
