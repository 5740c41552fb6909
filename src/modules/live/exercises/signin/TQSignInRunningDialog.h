#pragma once

#include "modules/live/exercises/TQClassroomDialog.h"
#include "utils/CSecondsCountDown.h"

#include <QBasicTimer>
#include <QJsonArray>
#include <QStringList>

#include <string>
#include <vector>

class TQSessionStatus;

// A running sign-in ("Panel/SignInRunningPannel.qml" under
// "signInRunningDialog"): the time left, who has and has not signed in, and
// on closing the report of who did. Deleted on close; while it lives it is
// the class context's running sign-in. GUI thread only.
class TQSignInRunningDialog : public TQClassroomDialog
{
    Q_OBJECT

public:
    // One listed student as the sign-in starts.
    struct Student
    {
        std::string name;
        int userId = 0;
        bool isSigned = false;
    };

    TQSignInRunningDialog(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    // Sends the report if it has not gone yet (the class closing with the
    // sign-in still open, minimised or out of time), then tells the students
    // at once that the sign-in is over.
    ~TQSignInRunningDialog() override;

    // Starts the sign-in: the list goes to the panel, and the time runs and
    // the students are told once the last interaction's late touches have
    // passed (startWhenDue).
    void setupStudentList(int timeSec, const std::vector<Student> &students, int signInId,
                          const QString &scheduleId);
    // A student signed in. A repeated sign-in of the same student is
    // dropped: he counts once in the panel and in the report.
    void updateStudentSignIn(int userId, const QString &userName);
    // The one-second tick (the timer's, and a test's): reads the time left
    // from the clock and shows it when it changed.
    void tick();

    int signInId() const { return mSignInId; }
    // Its time ran out: it only shows who signed in until it is closed.
    bool hasEnded() const { return mEnded; }
    // The time left as the panel shows it, as of the last tick.
    int remainingSeconds() const { return mRemainingSeconds; }
    QStringList signedInIds() const { return mSignedInIds; }
    // The report of who signed in: {"timestamp": now in seconds as text,
    // "uids": the ids in arrival order}, compact.
    QByteArray report() const;
    // Kind 3 with the sign-in's id and the time left.
    void fillStatus(TQSessionStatus *status) const;

    Q_INVOKABLE void showAsMini();
    // The panel folded to its strip ("最小化"), or unfolded again. A strip
    // whose sign-in runs out of time goes: over the board it would hide the
    // page for nothing. The sign-in stays the class's, still taking late
    // sign-ins, until the teacher starts something else or the class ends,
    // which close it and send its report.
    Q_INVOKABLE void setFolded(bool folded);
    bool isFolded() const { return mFolded; }
    // Sends the report when somebody signed in and it has not gone yet.
    void sendReport();
    bool reportSent() const { return mReportSent; }

    // Ends its sign-ins, sends the report when somebody signed in, then
    // closes.
    Q_INVOKABLE void dismiss();

signals:
    void setupStudentList_qml_signal(int time, QJsonArray studentArray);
    void updateStudentSignInStatus_qml_signal(long userId, QString userName);
    void updateRemainTimes(QString remainTimes, bool isEnd);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    int mSignInId = 0;
    int mRemainingSeconds = 0;
    bool mEnded = false;
    bool mFolded = false;
    CSecondsCountDown mCountDown;
    QBasicTimer mTimer;
    QString mScheduleId;
    QStringList mSignedInIds;
    bool mReportSent = false;
};
