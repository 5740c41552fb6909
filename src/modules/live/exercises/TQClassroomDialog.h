#pragma once

#include "base/dialog/CCommonDialog.h"
#include "modules/live/broadcast/TQLiveClassAccess.h"
#include "modules/live/exercises/competitiveanswer/TQContestPresses.h"

#include <QString>
#include <QTimer>

#include <functional>

// Base of the classroom dialogs (count-down, sign-in and the like): one QML
// panel under its context name, parented to the class window, deleted on
// close. Each dialog clears its own entry of the class context when it is
// deleted. GUI thread only.
class TQClassroomDialog : public CCommonDialog, public TQLiveClassAccess
{
    Q_OBJECT
    // "5秒后开始" while its start waits for the last interaction's late
    // touches to pass; empty otherwise.
    Q_PROPERTY(QString startWaitText READ startWaitText NOTIFY startWaitChanged)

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
    // Asked to start, it waits for the last interaction's late touches.
    bool isStartHeld() const { return bool(mHeldStart); }
    QString startWaitText() const;

signals:
    void startWaitChanged();

protected:
    // Runs `start` (what tells the students of the interaction and starts its
    // count-down; it calls markStarted) now, or once the last interaction's
    // late window and the quiet stretch after it have passed
    // (TQContestPresses::startDueAt): a touch meant for that one then never
    // meets this one. Meanwhile the panel says when it starts; closed
    // before, it sends and ends nothing.
    void startWhenDue(std::function<void()> start);
    // Drops a held start.
    void cancelHeldStart();
    // Takes touches (answers, sign-ins or presses) from now on.
    void markStarted(TQContestPresses::Kind kind);
    // Takes them no more: the students learn of it from the next snapshot.
    void markEnded();
    void closeEvent(QCloseEvent *event) override;

    // Sets `entry` to null when it points at this dialog.
    template <class T>
    void forget(T *&entry)
    {
        if (entry == this)
            entry = nullptr;
    }

private:
    // The held start runs when due; the panel's count-down moves meanwhile.
    void followHeldStart();
    // markEnded; `stillReachable`: not from the destructor.
    void endTouches(bool stillReachable);

    TQContestPresses::Round mRound;
    bool mTouchesEnded = false;
    std::function<void()> mHeldStart;
    qint64 mStartDueAt = 0;
    QTimer mStartTimer;
};
