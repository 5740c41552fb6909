#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPointer>

class TQCaptureVideoMainThread;

// Records the class. It has no Qt parent so that a segment still being
// finished can outlive the class window; it deletes itself once the window
// is gone and nothing of the recording is left to finish.
//
// This build has no segment encoder yet: a recording runs the window's
// board capture and counts its seconds, reporting both to the window
// (notifyRecordVideoRecordState, notifyRecordVideoTimeUpdate), but writes no
// file. GUI thread only.
class TQLiveRecorderManager : public QObject
{
    Q_OBJECT

public:
    explicit TQLiveRecorderManager(QObject *classWindow);

    // The window on which the recording signals are raised; null once it is
    // gone.
    QObject *classWindow() const { return m_pClassWindow; }

    void startRecord();
    // Nothing when nothing records.
    void stopRecord();
    bool isRecording() const { return mRecording; }
    // Recorded seconds of the class; never reset.
    qint64 recordedSeconds() const { return mRecordCount; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    TQCaptureVideoMainThread *boardSource() const;
    void notifyState(bool recording);

    QPointer<QObject> m_pClassWindow;
    QBasicTimer mTickTimer;
    qint64 mRecordCount = 0;
    bool mRecording = false;
};
