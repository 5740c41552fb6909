#pragma once

#include "modules/live/exercises/TQClassroomDialog.h"

// The teacher's choice of a count-down's time and title
// ("Panel/CountDownSetting.qml" under "countDownSettingDialog"). Made anew
// for each opening and deleted on close; while it lives it is the class
// context's count-down setting dialog. GUI thread only.
class TQCountDownSettingDialog : public TQClassroomDialog
{
    Q_OBJECT

public:
    TQCountDownSettingDialog(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    ~TQCountDownSettingDialog() override;

    // Makes the class's count-down window, shows it paused at timeSec and
    // closes this dialog.
    Q_INVOKABLE void ok(int timeSec, QString title);
    Q_INVOKABLE void cancel();

signals:
    // Declared for the panel's sake; nothing emits it.
    void countDownSettingOK_signal(int timeSec, QString title);
};
