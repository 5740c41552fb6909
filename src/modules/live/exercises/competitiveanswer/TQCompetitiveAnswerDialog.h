#pragma once

#include "modules/live/exercises/TQClassroomDialog.h"
#include "utils/CSecondsCountDown.h"

#include <QBasicTimer>
#include <QString>

class TQSessionStatus;

// The competitive answer ("Panel/CompetitiveAnswerPanel.qml" under
// "competitiveAnswerDialog"): the teacher opens an answering window of 15 or
// 30 seconds, the first student who presses wins, the result shows for 3
// seconds and the winner then goes on stage. Deleted on close; while it
// lives it is the class context's competitive answer. GUI thread only.
class TQCompetitiveAnswerDialog : public TQClassroomDialog
{
    Q_OBJECT

public:
    enum State { kNotStarted = 1, kAnswering = 2, kFinished = 3 };
    // The result stays this many seconds before the dialog closes.
    static constexpr int kClosingSeconds = 3;
    static constexpr const char *kNobodyAnswered = "无人应答";

    TQCompetitiveAnswerDialog(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    // Tells the students at once that the contest is over.
    ~TQCompetitiveAnswerDialog() override;

    // The teacher starts the answering window of `continueTime` seconds; the
    // students learn of it at once, or when the last interaction's late
    // touches have passed (startWhenDue).
    Q_INVOKABLE void startCountDown(int continueTime);
    Q_INVOKABLE void dismiss();

    // A press of a student that reached the teacher at `arrivedAt`
    // (monotonicMillis). The first press after the start wins, also one read
    // after the time ran out that came before; a press before the start
    // (the students were never told of a contest) and every press after the
    // first are logged and change nothing.
    void updateUserCome(int userId, const QString &userName, qint64 arrivedAt);
    // The one-second tick (the timer's, and a test's): reads the time left
    // from the clock and acts when it changed.
    void tick();

    int state() const { return mState; }
    int contestId() const { return mContestId; }
    int remainingSeconds() const { return mRemainingSeconds; }
    int winnerId() const { return mWinnerId; }
    QString winnerName() const { return mWinnerName; }
    // Kind 4 with the contest's id and the time left, once it started.
    void fillStatus(TQSessionStatus *status) const;

signals:
    void updateCountDown(int remainSeconds);
    void updateWinnerName(QString name);
    void updateFinishCountDown(int remainSecond);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void finish();
    // The result text for the winner (or nobody).
    void showResult();
    // Puts the winner (if any) on stage, then closes.
    void closeWithWinner();

    int mContestId = 0;
    int mRemainingSeconds = 0;
    int mClosingSeconds = kClosingSeconds;
    CSecondsCountDown mCountDown;
    QBasicTimer mTimer;
    int mState = kNotStarted;
    // When the answering time ran out (monotonicMillis); 0 before.
    qint64 mTimeOutAt = 0;
    int mWinnerId = -1;
    QString mWinnerName = QString::fromUtf8(kNobodyAnswered);
};
