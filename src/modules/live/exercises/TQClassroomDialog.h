#pragma once

#include "base/dialog/CCommonDialog.h"
#include "modules/live/broadcast/TQLiveClassAccess.h"
#include "modules/live/exercises/competitiveanswer/TQContestPresses.h"

// Base of the classroom dialogs (count-down, sign-in and the like): one QML
// panel under its context name, parented to the class window, deleted on
// close. Each dialog clears its own entry of the class context when it is
// deleted. GUI thread only.
class TQClassroomDialog : public CCommonDialog, public TQLiveClassAccess
{
    Q_OBJECT

public:
    // The subclass loads its panel (CCommonDialog::init) from its own
    // constructor: the panel binds to the dialog's type as it is then.
    TQClassroomDialog(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    // Ends its interaction, if it still takes touches.
    ~TQClassroomDialog() override;

    // "mm:ss" of a number of seconds, as the timed dialogs show their time:
    // 125 reads "02:05", anything below 0 "00:00".
    static QString formatRemaining(int seconds);

    // When the interaction began taking touches, on the clock that never
    // steps (monotonicMillis); 0 before. A touch a student sent earlier was
    // meant for another one.
    qint64 startedAtMillis() const { return mRound.startedAt; }
    // Its numbers among the class's interactions that take touches, once
    // started.
    const TQContestPresses::Round &round() const { return mRound; }

protected:
    // Takes touches (answers, sign-ins or presses) from now on.
    void markStarted(TQContestPresses::Kind kind);
    // Takes them no more: the students learn of it from the next snapshot.
    void markEnded();

    // Sets `entry` to null when it points at this dialog.
    template <class T>
    void forget(T *&entry)
    {
        if (entry == this)
            entry = nullptr;
    }

private:
    TQContestPresses::Round mRound;
    bool mTouchesEnded = false;
};
