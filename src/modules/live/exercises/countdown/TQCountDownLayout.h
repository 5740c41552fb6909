#pragma once

#include "modules/live/exercises/TQClassroomDialog.h"

class TQSessionStatus;

// The class's running count-down ("Panel/CountDownRunning.qml" under
// "countDownLayout"). The panel keeps the time and reports each tick, pause
// and end; the students' copy runs on its own and is set right by the class
// status snapshot, which goes out at every start, pause and end. Deleted on
// close; while it lives it is the class context's count-down. GUI thread only.
class TQCountDownLayout : public TQClassroomDialog
{
    Q_OBJECT

public:
    enum State { kNone = 0, kRunning = 1, kPaused = 2 };

    TQCountDownLayout(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    ~TQCountDownLayout() override;

    int totalSeconds() const { return mTotalSeconds; }
    int state() const { return mState; }
    int currentSeconds() const { return mCurrentSeconds; }
    QString title() const { return mTitle; }

    // What the students must see of the count-down; nothing while none runs.
    void fillStatus(TQSessionStatus *status) const;

    // Shows the window, paused at timeSec.
    Q_INVOKABLE void showCountDown(int timeSec, QString title);
    Q_INVOKABLE void countDownRunningAt(int timeSec, bool newStart);
    Q_INVOKABLE void countDownPauseAt(int timeSec);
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

private:
    // The next status tick tells the students.
    void oweSnapshot() const;

    int mTotalSeconds = 0;
    int mState = kNone;
    int mCurrentSeconds = 0;
    QString mTitle;
};
