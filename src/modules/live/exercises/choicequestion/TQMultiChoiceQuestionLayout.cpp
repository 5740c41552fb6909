/*
 * Runs one choice question from its showing to its end. initQuestion must come first, as it sets
 * the options and clears mEnded; showQuestionData then fills the tally at once but sets the clock
 * going only when startWhenDue lets it. Until then startedAtMillis is 0, and tick and fillStatus
 * do nothing. Answers are filtered in updateUserChoiceData and reach the tally by signal. Time-out
 * and the teacher's own ending meet in endChoiceQuestion, where mEnded lets the work happen once.
 */
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionLayout.h"

#include "actions/status/TQSessionStatus.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/TQStageTimeSpan.h"
#include "modules/live/broadcast/TQStageTimeTracker.h"
#include "modules/live/exercises/choicequestion/TQAnswerQuestionUserBean.h"
#include "modules/live/exercises/choicequestion/TQChoiceTally.h"
#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"
#include "utils/TimeUtils.h"

#include <QTimerEvent>

#include <algorithm>

TQMultiChoiceQuestionLayout::TQMultiChoiceQuestionLayout(TQBroadCastMethodService *methodService,
                                                         TQLiveBroadCastContext *context)
    : TQClassroomDialog(methodService, context)
    , mTally(new TQChoiceTally(this))
{
    // The panel reads the tally as a CONSTANT property, so the tally is created in the initializer
    // list and wired here, before init is given the panel.
    connect(this, &TQMultiChoiceQuestionLayout::updateMultiChoiceData_signal, mTally, &TQChoiceTally::start);
    connect(this, &TQMultiChoiceQuestionLayout::updateUserChoiceData_signal, mTally, &TQChoiceTally::answer);
    connect(this, &TQMultiChoiceQuestionLayout::addNewStudent_signal, mTally, &TQChoiceTally::addStudent);
    init(QStringLiteral("multiChoiceQuestionLayout"), QStringLiteral("qrc:///Qml/Panel/MultiAnswerMachineResult.qml"));
}

TQMultiChoiceQuestionLayout::~TQMultiChoiceQuestionLayout()
{
    mTimer.stop();
    deleteStudents();
    if (TQLiveBroadCastContext *context = liveContext())
        forget(context->m_pRunningMultiChoice);
}

void TQMultiChoiceQuestionLayout::answeringSpans(CourseDetailBean *course, bool opens)
{
    if (!course || !course->mStageTimeTracker)
        return;
    // One instant is read before the loop, so the whole class gets the same time. Opening passes
    // (now, -1) and closing passes (-1, now): -1 stands for the end of the span that this call
    // does not set.
    const qint64 now = currentTimeMillis();
    for (qint64 id : course->getOnlineUserIds())
        course->mStageTimeTracker->addSpan(int(id), TQStageTimeSpan::kAnswering, opens ? now : -1, opens ? -1 : now);
}

QObject *TQMultiChoiceQuestionLayout::tallyObject() const
{
    return mTally;
}

QString TQMultiChoiceQuestionLayout::remainingText() const
{
    return formatRemaining(mRemainingSeconds);
}

void TQMultiChoiceQuestionLayout::initQuestion(int kind, TQChoiceQuestionInterface *choiceInterface,
                                               const QList<TQAnswerQuestionUserBean *> &students, int optionsNumber,
                                               int questionId, int noticeCount)
{
    CLog::printf("TQMultiChoiceQuestionLayout::init users %d", int(students.size()));
    // A reused window lets the students of its last question go.
    if (mStudents != students)
        deleteStudents();
    mKind = kind;
    mChoiceInterface = choiceInterface;
    mStudents = students;
    mOptionsNumber = optionsNumber;
    mQuestionId = questionId;
    mNoticeCount = noticeCount;
    mNoticeFlag = noticeCount > 0;
    mEnded = false;
}

void TQMultiChoiceQuestionLayout::showQuestionData(int optionsNumber, QJsonArray correctAnswers, int studentCount,
                                                   int timeSec, QJsonArray userArray)
{
    // Set outside the held start, so the panel shows the full time while it waits. It is also the
    // ceiling that tick counts down from.
    mRemainingSeconds = timeSec;
    emit remainingChanged();
    emit updateMultiChoiceData_signal(optionsNumber, correctAnswers, studentCount, timeSec, userArray);
    // The count-down starts inside the callback, so waiting for the start costs no answering time.
    // With timeSec 0 no timer runs, and the question lasts until endChoiceQuestion is called; the
    // stop also ends a timer left by a reused window's last question.
    startWhenDue([this, timeSec] {
        mCountDown.start(timeSec);
        markStarted(TQContestPresses::Kind::Question);
        if (timeSec > 0)
            mTimer.start(1000, Qt::PreciseTimer, this);
        else
            mTimer.stop();
        oweSnapshot();
    });
}

void TQMultiChoiceQuestionLayout::updateUserChoiceData(int userId, QString userName, QList<int> answers)
{
    // With 4 options, the answer {0, 2, 5} goes on as [0, 2]; {5} alone leaves nothing and returns
    // before its sender could be added as a new student.
    QJsonArray array;
    for (int index : answers) {
        if (index < 0 || index >= mOptionsNumber) {
            SenderLog::write(CLog::LEVEL_DEBUG, QString(), userId, QStringLiteral("answers beyond the options"), 0,
                             QStringLiteral("TQMultiChoiceQuestionLayout::updateUserChoiceData option %1 of %2 dropped")
                                 .arg(index)
                                 .arg(mOptionsNumber));
            continue;
        }
        array.append(index);
    }
    if (array.isEmpty())
        return;
    // One line per answer, not one per student compared: an answer flood
    // would otherwise write the class size in lines for each answer.
    const bool known = std::any_of(mStudents.begin(), mStudents.end(),
                                   [userId](const TQAnswerQuestionUserBean *s) { return s->userId == userId; });
    // The newcomer joins mStudents so that his next answer finds him known. His adding is
    // signalled before his answer, so the tally has him waiting before it moves him to his
    // columns.
    if (!known) {
        CLog::printf("TQMultiChoiceQuestionLayout::updateUserChoiceData a new user");
        mStudents.append(new TQAnswerQuestionUserBean(userName.toStdString(), userId));
        emit addNewStudent_signal(userId, userName);
    }
    emit updateUserChoiceData_signal(userId, userName, array);
}

void TQMultiChoiceQuestionLayout::tick()
{
    if (mEnded || startedAtMillis() == 0)
        return;
    // A count-down never counts up, whatever the clock did.
    const int left = qMin(mCountDown.remaining(), mRemainingSeconds);
    if (left == mRemainingSeconds)
        return;
    // A reading below zero is shown as 0. The panel hears of it before the question ends, because
    // ending closes the window.
    if (left < 1) {
        mTimer.stop();
        mRemainingSeconds = 0;
        emit remainingChanged();
        endChoiceQuestion();
        return;
    }
    updateTimeSec(left);
}

void TQMultiChoiceQuestionLayout::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == mTimer.timerId())
        tick();
    else
        CCommonDialog::timerEvent(event);
}

void TQMultiChoiceQuestionLayout::updateTimeSec(int timeSec)
{
    mRemainingSeconds = timeSec;
    emit remainingChanged();
}

void TQMultiChoiceQuestionLayout::fillStatus(TQSessionStatus *status) const
{
    // Held, the students are not told of it yet.
    if (startedAtMillis() == 0)
        return;
    status->interactionType = mKind;
    status->interactionOptions = mOptionsNumber;
    status->interactionID = mQuestionId;
    status->interactionTime = mRemainingSeconds;
    status->correctAnswerCount = noticeCount();
}

void TQMultiChoiceQuestionLayout::endChoiceQuestion()
{
    if (mEnded)
        return;
    // Set before anything else, so that a second call, from the button or the timer, cannot close
    // the spans or owe the snapshot again.
    mEnded = true;
    // Ended before it started: the students never hear of it.
    cancelHeldStart();
    mTimer.stop();
    markEnded();
    answeringSpans(TQDataModelBean::m_pOngoingCourse, false);
    mQuestionId = 0;
    deleteStudents();
    // The context lets go of the question before the snapshot is owed, so the next status no
    // longer describes it.
    if (TQLiveBroadCastContext *context = liveContext())
        forget(context->m_pRunningMultiChoice);
    oweSnapshot();
    close();
}

void TQMultiChoiceQuestionLayout::deleteStudents()
{
    qDeleteAll(mStudents);
    // qDeleteAll leaves the dead pointers in the list. Clearing it keeps a later call, such as the
    // destructor's after endChoiceQuestion, from deleting them twice.
    mStudents.clear();
}

void TQMultiChoiceQuestionLayout::oweSnapshot() const
{
    // Nothing is sent from here: the count only tells the status tick that a snapshot is due.
    // Without a course there is nobody to tell.
    if (CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse)
        course->mSessionStatusDue += 1;
}
