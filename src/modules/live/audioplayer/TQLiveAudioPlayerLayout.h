#pragma once

#include <QObject>
#include <QString>

class TQRealTimeManager;

// The player of the class's audio materials ("liveAudioPlayerLayout"): it
// mixes a file into the teacher's published audio through the real-time
// manager, follows the engine's mixing reports and tells the page's panel
// when to show itself. One per class; no parent; the window deletes it, and
// the class context only points to it. GUI thread only.
class TQLiveAudioPlayerLayout : public QObject
{
    Q_OBJECT

public:
    // The mixing state as the engine last reported it.
    enum MixingState { kMixingUnset = -1, kMixingPlaying = 0, kMixingPaused = 1, kMixingStopped = 2 };

    TQLiveAudioPlayerLayout();

    // Set before each play; not owned.
    void setRealTimeManager(TQRealTimeManager *manager) { m_pRealTimeManager = manager; }
    void setFilePath(const QString &path) { mFilePath = path; }
    void setTitle(const QString &title) { mTitle = title; }
    // Starts mixing the file; the panel shows once the engine plays it.
    void show();

    // The engine's mixing reports.
    void onAudioMixingPlaying();
    void onAudioMixingPaused();
    void onAudioMixingStopped();
    void onAudioMixingFailed();

    // The panel's controls.
    Q_INVOKABLE void resumePlayAudio();
    Q_INVOKABLE void stopPlayAudio();
    Q_INVOKABLE void pausePlayAudio();
    Q_INVOKABLE void seekTo(int positionSec);

    QString filePath() const { return mFilePath; }
    QString title() const { return mTitle; }
    // Milliseconds; 0 until the engine reported playing the current file.
    int duration() const { return mDuration; }
    int mixingState() const { return mMixingState; }

signals:
    // duration in milliseconds.
    void showAudioPlayerLayout_signal(QString title, int duration);

private:
    TQRealTimeManager *m_pRealTimeManager = nullptr; // not owned
    QString mFilePath;
    QString mTitle;
    int mDuration = 0;
    int mMixingState = kMixingUnset;
};
