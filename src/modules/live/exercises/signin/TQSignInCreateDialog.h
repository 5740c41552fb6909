#pragma once

#include "modules/live/exercises/TQClassroomDialog.h"

// The teacher's choice of how long the students have to sign in
// ("Panel/SignInCreatePannel.qml" under "signInCreateDialog"). Made anew for
// each opening and deleted on close; the popover adapter closes it when the
// sign-in starts. GUI thread only.
class TQSignInCreateDialog : public TQClassroomDialog
{
    Q_OBJECT

public:
    TQSignInCreateDialog(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    ~TQSignInCreateDialog() override;

    // timeInMs is a number of seconds (30, 60, 120 or 180); the name is the
    // panel's.
    Q_INVOKABLE void start(int timeInMs);
    Q_INVOKABLE void dismiss();

signals:
    void startSignIn_signal(int timeInMs);
};
