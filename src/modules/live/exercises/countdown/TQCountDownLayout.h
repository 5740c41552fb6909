#pragma once

#include "modules/live/exercises/TQClassroomDialog.h"
#include "utils/CSecondsCountDown.h"

#include <QBasicTimer>

class TQSessionStatus;

// The class's running count-down ("Panel/CountDownRunning.qml" under
// "countDownLayout"). It keeps the time left, read from the product clock
// while it counts, and the panel shows it; each tick, pause and end is
// reported as the students must learn of it. The students' copy runs on its
// own and is set right by the class status snapshot, which goes out at every
// start, pause and end. Deleted on close; while it lives it is the class
// context's count-down. GUI thread only.
class TQCountDownLayout : public TQClassroomDialog
{
    Q_OBJECT
    Q_PROPERTY(int timeLeft READ timeLeft NOTIFY timeLeftChanged)
    Q_PROPERTY(bool counting READ isCounting NOTIFY countingChanged)

public:
    enum State { kNone = 0, kRunning = 1, kPaused = 2 };

    TQCountDownLayout(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    ~TQCountDownLayout() override;

    int totalSeconds() const { return mTotalSeconds; }
    int state() const { return mState; }
    int currentSeconds() const { return mCurrentSeconds; }
    QString title() const { return mTitle; }
    int timeLeft() const { return mTimeLeft; }
    // Started and not paused ("暂停" shows), also once out of time.
    bool isCounting() const { return mCounting; }
    // Whether the one-second timer still runs (it stops out of time).
    bool isTicking() const { return mTimer.isActive(); }
    // The one-second tick (the timer's, and a test's): reads the time left
    // from the clock and reports it when it changed.
    void tick();

    // What the students must see of the count-down; nothing while none runs.
    void fillStatus(TQSessionStatus *status) const;

    // Shows the window, paused at timeSec.
    Q_INVOKABLE void showCountDown(int timeSec, QString title);
    Q_INVOKABLE void countDownRunningAt(int timeSec, bool newStart);
    Q_INVOKABLE void countDownPauseAt(int timeSec);
    // "开始": counts on from the time left; the first tick is a new start.
    Q_INVOKABLE void startCounting();
    // "暂停": stops at the time left and reports the pause.
    Q_INVOKABLE void pauseCounting();
    // Ends the count-down and closes the window.
    Q_INVOKABLE void countDownDismiss();
    Q_INVOKABLE void countDownSettingDismiss() {}
    // The panel shrinks itself.
    Q_INVOKABLE void turnMinSize() {}

public slots:
    void countDownSettingOK_slot(int timeSec, QString title);

signals:
    void showCountDownSetting_signal();
    void showCountDown_signal(int timeSec, QString titleText);
    void timeLeftChanged();
    void countingChanged();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // The next status tick tells the students.
    void oweSnapshot() const;
    void setCounting(bool counting);

    int mTotalSeconds = 0;
    int mState = kNone;
    int mCurrentSeconds = 0;
    QString mTitle;
    int mTimeLeft = 0;
    bool mCounting = false;
    bool mNewStart = false;
    CSecondsCountDown mCountDown;
    QBasicTimer mTimer;
};
