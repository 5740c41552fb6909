#pragma once

#include "modules/live/exercises/TQClassroomDialog.h"
#include "utils/CSecondsCountDown.h"

#include <QBasicTimer>
#include <QJsonArray>
#include <QList>

class CourseDetailBean;
class TQAnswerQuestionUserBean;
class TQChoiceQuestionInterface;
class TQChoiceTally;
class TQSessionStatus;

// The running choice question's result window
// ("Panel/MultiAnswerMachineResult.qml" under "multiChoiceQuestionLayout"):
// the answers as they arrive, tallied by TQChoiceTally, and the answering
// time. While it lives it is the class context's running question, which the
// class status snapshot describes and to which every student's answer goes.
// It ends with "结束答题" or when the time is out, and is deleted on close.
// GUI thread only.
class TQMultiChoiceQuestionLayout : public TQClassroomDialog
{
    Q_OBJECT
    Q_PROPERTY(QObject *tally READ tallyObject CONSTANT)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY remainingChanged)

public:
    enum Kind { kSingleChoice = 1, kMultipleChoice = 2 };

    TQMultiChoiceQuestionLayout(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    // Deletes the listed students and clears the context's running question.
    ~TQMultiChoiceQuestionLayout() override;

    // Opens (or closes) an answering span for every online student of the
    // course: a question's time counts from its setting to its end.
    static void answeringSpans(CourseDetailBean *course, bool opens);

    // Takes the question and the listed students (owned from here on).
    void initQuestion(int kind, TQChoiceQuestionInterface *choiceInterface,
                      const QList<TQAnswerQuestionUserBean *> &students, int optionsNumber, int questionId,
                      int noticeCount);
    // Starts the tally, and the answering time with the snapshot that tells
    // the students once the last interaction's late touches have passed
    // (startWhenDue).
    void showQuestionData(int optionsNumber, QJsonArray correctAnswers, int studentCount, int timeSec,
                          QJsonArray userArray);
    // A student's answer as option indexes; indexes outside the question's
    // options are dropped, and an answer left with none is ignored.
    void updateUserChoiceData(int userId, QString userName, QList<int> answers);
    // The one-second tick (the timer's, and a test's): reads the time left
    // from the clock; out of time, the question ends.
    void tick();

    // What the students must see of the question.
    void fillStatus(TQSessionStatus *status) const;

    int kind() const { return mKind; }
    int optionsNumber() const { return mOptionsNumber; }
    int questionId() const { return mQuestionId; }
    int remainingSeconds() const { return mRemainingSeconds; }
    int noticeCount() const { return mNoticeFlag ? mNoticeCount : 0; }
    int listedStudents() const { return mStudents.size(); }
    TQChoiceTally *tally() const { return mTally; }
    QObject *tallyObject() const;
    QString remainingText() const;

    // Closes the answering spans, tells the students the question is over
    // and closes the window.
    Q_INVOKABLE void endChoiceQuestion();
    Q_INVOKABLE void updateTimeSec(int timeSec);
    // The panel shrinks itself.
    Q_INVOKABLE void turnMinSize() {}

signals:
    void updateMultiChoiceData_signal(int numberOfOption, QJsonArray correctAnswers, int studentCount, int timeSec,
                                      QJsonArray userArray);
    void updateUserChoiceData_signal(long userID, QString userName, QJsonArray answers);
    void addNewStudent_signal(long userID, QString userName);
    void remainingChanged();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void deleteStudents();
    // The next status tick tells the students.
    void oweSnapshot() const;

    int mKind = kSingleChoice;
    int mOptionsNumber = 0;
    int mQuestionId = 0;
    int mRemainingSeconds = 0;
    CSecondsCountDown mCountDown;
    bool mNoticeFlag = true;
    int mNoticeCount = 0;
    QList<TQAnswerQuestionUserBean *> mStudents; // owned
    TQChoiceQuestionInterface *mChoiceInterface = nullptr; // not owned, kept for the class
    TQChoiceTally *mTally = nullptr; // child
    QBasicTimer mTimer;
    bool mEnded = false;
};
