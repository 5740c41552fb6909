// Students' touches (contest presses, choice answers, sign-ins) in the
// teacher's real class window (the class harness: stand-in service, the
// window and its QML, offscreen), all of it over the relay as scripts/run
// puts it together, the touches read through the real inbox. One class
// serves every row. The teacher drives each interaction from her top menu
// and its own panel: "单选题", "签到" and "抢答" (started with "15秒").
// - Honest moments: a SimStudent of the test's own touches as people do at
//   an interaction's end (a double tap at a contest's close, a changed
//   answer crossing the question's end, a sign-in touched twice, a touch
//   his line delivers 5.5 or 8.5 s after the end): his late touch marks
//   nothing, and in the next contest, pressing alone 300 ms after its start
//   reached him, he wins. A touch past every tail (9.5 s after the end,
//   nothing running) is a blind one: his press in the next contest, started
//   soon after, is dropped.
// - A question, then a contest started at once: it waits for the
//   question's late touches, and the changed answer of one student, which
//   comes as the teacher starts it, wins nothing; a classmate pressing once
//   it reached him wins. A changed answer over a slow line, 2.3 s after a
//   question's end, costs nothing in the next question 20 s later.
// - The simulated class program with a modified client pressing blind
//   every 20, 100 or 250 ms (one client of each, each with two honest
//   classmates, in turn), contest or not: in five contests, where the
//   honest press 200 ms after the snapshot reached them, an honest student
//   wins each; with the 250 ms client, a single-choice question and a
//   sign-in take the honest students' touches only. With the 20 ms client
//   the teacher starts each contest as soon as the last one closed, which
//   waits for its late touches.
// - The class entered again (through the class code's entry, as the main
//   window does) a second after a question ended, a contest started at
//   once: it waits for the question's late touches as the first entry
//   would have, the changed answer that comes as it waits wins nothing, and
//   the classmate who pressed wins.
// Where the teacher takes her time between interactions, the class's touch
// rule is told so instead of the test waiting (teacherTookHerTime); where
// she is quicker than the class takes to open again, the opening's seconds
// are taken back for the rule the same way.
// Assertions are on what the teacher sees (winners, the tally, the signed
// list) and the log, which names the blind client's dropped touches once
// an interaction and the honest students' never.

#include "ChildProgram.h"
#include "ClassHarness.h"
#include "SimStudent.h"
#include "TestClock.h"
#include "TestLogCapture.h"
#include "../modules/live/broadcast/ClassroomDialogKit.h"

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/exercises/choicequestion/TQChoiceQuestionDialog.h"
#include "modules/live/exercises/choicequestion/TQChoiceTally.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionLayout.h"
#include "modules/live/exercises/competitiveanswer/TQCompetitiveAnswerDialog.h"
#include "modules/live/exercises/competitiveanswer/TQContestPresses.h"
#include "modules/live/exercises/signin/TQSignInCreateDialog.h"
#include "modules/live/exercises/signin/TQSignInRunningDialog.h"
#include "utils/TimeUtils.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr int kFirstStudent = 70001; // courseDetailWithStudents' first
// The honest rows' students first: one each for the moments at an end,
// then two for each row of a question followed by another interaction, and
// two for the class entered again.
constexpr int kEndStudents = 6;
constexpr int kFollowingStudents = 4;
constexpr int kAgainStudents = 2;
constexpr int kHonestStudents = kEndStudents + kFollowingStudents + kAgainStudents;
// Then each blind client's class: he and two honest classmates.
constexpr int kStudentsEach = 3;
constexpr int kBlindGroups = 3;
constexpr int kContests = 5;
const QString kPress = QStringLiteral("[-1,116,65]");
// A choice answer: A (the press's code) or B.
const QString kAnswerB = QStringLiteral("[-1,116,66]");

// The ids filed under a key of the tally, in order.
QString idsOf(const TQChoiceTally &tally, const QString &key)
{
    QList<qint64> ids = tally.column(key);
    std::sort(ids.begin(), ids.end());
    QStringList out;
    for (qint64 id : ids)
        out << QString::number(id);
    return out.join(QLatin1Char(' '));
}

int linesWith(const TestLogCapture &log, const QString &needle)
{
    return int(log.messages().filter(needle).size());
}

// A touch `text` of `student`, `afterMs` after the snapshot telling him of
// `running` (of `kind`, its id as `id` reads it once it started) reached
// him.
template <class Id>
bool touchWhenShown(SimStudent *student, const TQClassroomDialog *running, int kind, const Id &id, int afterMs,
                    const QString &text)
{
    if (!startedAtLast(running))
        return false;
    const int shownId = id();
    if (!snapshotSeen(*student, [&](const TQSessionStatus &s) {
            return s.interactionType == kind && s.interactionID == shownId;
        }))
        return false;
    const qint64 shown = monotonicMillis();
    return QTest::qWaitFor([&] { return monotonicMillis() >= shown + afterMs; })
        && student->sendEnvelope(text, kControlEnvelope) == 0;
}

// The class every row drives, with the test's stepped clock.
struct RelayClass
{
    bool open()
    {
        if (!harness.isReady())
            return false;
        harness.setCourseDetail(
            harness.courseDetailWithStudents(kHonestStudents + kBlindGroups * kStudentsEach));
        window = harness.openTeaching();
        if (!window)
            return false;
        context = window->context();
        course = TQDataModelBean::m_pOngoingCourse;
        // The interactions' seconds pass when the test steps the product
        // clock.
        clock = &harness.clock();
        return true;
    }

    bool online(int uid) const
    {
        const CParticipantBean *p = course->getParticipant(uid);
        return p && p->mClassJoinedInData;
    }

    // "抢答" in the top menu: the contest once it shows, or null.
    TQCompetitiveAnswerDialog *openContest()
    {
        clickMenu(window, "competitiveAnswerItem");
        QPointer<TQCompetitiveAnswerDialog> contest = context->m_pCompetitiveAnswerDialog;
        return QTest::qWaitFor([&] { return contest && contest->isVisible(); }, kWaitMs) ? contest.data() : nullptr;
    }

    // "单选题" in the top menu, its key A: the setting once it shows.
    TQChoiceQuestionDialog *openQuestion()
    {
        clickMenu(window, "choiceQuestionItem");
        QPointer<TQChoiceQuestionDialog> setting = context->m_pChoiceQuestionDialog;
        return QTest::qWaitFor([&] { return setting && panelItem(setting, "okButton"); }, kWaitMs) ? setting.data()
                                                                                                 : nullptr;
    }

    // "签到" in the top menu: the create dialog once it shows.
    TQSignInCreateDialog *openSignIn()
    {
        clickMenu(window, "signInItem");
        QPointer<TQSignInCreateDialog> create = context->m_pSignInCreateDialog;
        return QTest::qWaitFor([&] { return create && panelItem(create, "startButton"); }, kWaitMs) ? create.data()
                                                                                                  : nullptr;
    }

    // The contest's answering time and closing seconds run out.
    bool closeContest(QPointer<TQCompetitiveAnswerDialog> contest)
    {
        if (contest && contest->state() == TQCompetitiveAnswerDialog::kAnswering) {
            clock->advance(15000);
            contest->tick();
        }
        if (!contest || contest->state() != TQCompetitiveAnswerDialog::kFinished)
            return false;
        clock->advance(TQCompetitiveAnswerDialog::kClosingSeconds * 1000);
        contest->tick();
        return ended([&] { return contest.isNull(); });
    }

    // The sign-in's time runs out and the teacher closes it.
    bool closeSignIn(QPointer<TQSignInRunningDialog> running)
    {
        clock->advance(30000);
        if (!running)
            return false;
        running->tick();
        if (!QTest::qWaitFor([&] { return textOf(running, "bottomButton") == QStringLiteral("关闭"); }, kWaitMs)
            || !click(running, "bottomButton"))
            return false;
        return ended([&] { return running.isNull(); });
    }

    // Students `uid` and `uid + 1` online, after the last row's late
    // touches; a single-choice question (key A) that the first answered A
    // once it reached him: the question, or null.
    TQMultiChoiceQuestionLayout *questionAnsweredBy(int uid, SimStudent **his, SimStudent **other)
    {
        *his = harness.addStudent(uid);
        *other = *his ? harness.addStudent(uid + 1) : nullptr;
        if (!*other || !QTest::qWaitFor([&] { return online(uid) && online(uid + 1); }, kWaitMs))
            return nullptr;
        teacherTookHerTime(context);
        QPointer<TQChoiceQuestionDialog> setting = openQuestion();
        if (!setting || !click(setting, "okButton"))
            return nullptr;
        QPointer<TQMultiChoiceQuestionLayout> question = context->m_pRunningMultiChoice;
        if (!question || !touchWhenShown(*his, question, 1, [&] { return question->questionId(); }, 300, kPress))
            return nullptr;
        const bool counted = QTest::qWaitFor(
            [&] { return question && idsOf(*question->tally(), QStringLiteral("A")) == QString::number(uid); },
            kWaitMs);
        return counted ? question.data() : nullptr;
    }

    // The teacher leaves the class and enters it again, keeping the board:
    // the new window, teaching, with these students online again.
    bool enterAgain(const QList<int> &uids)
    {
        harness.answerDialogs(ModalAnswerer::PressFirst);
        window = harness.openTeaching();
        if (!window)
            return false;
        context = window->context();
        course = TQDataModelBean::m_pOngoingCourse;
        const auto allOnline = [&] {
            return std::all_of(uids.begin(), uids.end(), [&](int uid) { return online(uid); });
        };
        return course && QTest::qWaitFor(allOnline, kWaitMs);
    }

    // Waits for an interaction's dialog to go, and notes when.
    template <class Gone>
    bool ended(Gone gone)
    {
        if (!QTest::qWaitFor(gone, kWaitMs))
            return false;
        lastEndedAt = monotonicMillis();
        return true;
    }

    ClassHarness harness;
    TQLiveBroadCastActivity *window = nullptr;
    TQLiveBroadCastContext *context = nullptr;
    CourseDetailBean *course = nullptr;
    TestClock *clock = nullptr;
    // When the test saw the last interaction end (at or after its end).
    qint64 lastEndedAt = 0;
};

} // namespace

class TestRelayContest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // A failed row leaves a fresh class to the next.
    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_class.reset();
    }
    void cleanupTestCase()
    {
        if (m_class)
            QVERIFY(m_class->harness.close());
        m_class.reset();
    }
    void honestTouchesMarkNothing_data();
    void honestTouchesMarkNothing();
    void contestRightAfterAQuestion();
    void slowLineTouchBeforeTheNextQuestion();
    void blindClientSetsNothing_data();
    void blindClientSetsNothing();
    void classEnteredAgain();

private:
    // A question ends and a contest follows a second later, in the same
    // window or after the teacher entered the class again: the changer's
    // late change of answer costs his classmate nothing.
    void contestAfterAQuestion(int changer, bool enteredAgain);
    // The class, opened by the first row that needs it.
    RelayClass *theClass();

    ChildProgram m_relay { qEnvironmentVariable("VELTRO_RELAY_BINARY") };
    QString m_address;
    std::unique_ptr<RelayClass> m_class;
    QStringList m_figures;
};

void TestRelayContest::initTestCase()
{
    qputenv("RTSDK_MEDIA_SECRET", QByteArray::number(QRandomGenerator::system()->generate64(), 16));
    m_relay.start({ QStringLiteral("--port"), QStringLiteral("0") });
    QVERIFY2(m_relay.waitForLine(QStringLiteral("listening on 127.0.0.1:")), qPrintable(m_relay.dump()));
    m_address = m_relay.firstLine(QStringLiteral("listening on")).section(QLatin1Char(' '), -1);
    // The stand-in SDK's own configuration, read at its first use.
    qputenv("RTSDK_RELAY", m_address.toUtf8());
}

RelayClass *TestRelayContest::theClass()
{
    if (!m_class) {
        m_class = std::make_unique<RelayClass>();
        if (!m_class->open())
            m_class.reset();
    }
    return m_class.get();
}

void TestRelayContest::honestTouchesMarkNothing_data()
{
    // The first interaction, where he touches once its start reached him
    // and once more after its end; how long after the end that one comes
    // (0: at once; the time passes for the rule); whether he then wins the
    // next contest, pressing alone.
    QTest::addColumn<int>("student");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("afterTheEndMs");
    QTest::addColumn<bool>("winsNext");
    QTest::newRow("double tap at a contest's close") << 0 << "contest" << 0 << true;
    QTest::newRow("changed answer crossing the question's end") << 1 << "question" << 0 << true;
    QTest::newRow("sign-in touched twice") << 2 << "sign-in" << 0 << true;
    QTest::newRow("a tail 5.5 s after a question's end") << 3 << "question" << 5500 << true;
    QTest::newRow("a tail 8.5 s after a contest's end") << 4 << "contest" << 8500 << true;
    QTest::newRow("blind presser: a touch past every tail") << 5 << "contest" << 9500 << false;
}

void TestRelayContest::honestTouchesMarkNothing()
{
    QFETCH(int, student);
    QFETCH(QString, first);
    QFETCH(int, afterTheEndMs);
    QFETCH(bool, winsNext);
    RelayClass *c = theClass();
    QVERIFY(c);
    const int uid = kFirstStudent + student;
    SimStudent *his = c->harness.addStudent(uid);
    QVERIFY(his);
    QTRY_VERIFY_WITH_TIMEOUT(c->online(uid), kWaitMs);
    teacherTookHerTime(c->context);
    TestLogCapture log;
    const auto touchOnceShown = [&](const TQClassroomDialog *running, int kind, const auto &id) {
        return touchWhenShown(his, running, kind, id, 300, kPress);
    };

    // The first interaction, and his touch in it.
    QString after = kPress;
    if (first == QLatin1String("contest")) {
        QPointer<TQCompetitiveAnswerDialog> contest = c->openContest();
        QVERIFY(contest);
        QVERIFY(click(contest, "duration_15"));
        QVERIFY(touchOnceShown(contest, 4, [&] { return contest->contestId(); }));
        QTRY_COMPARE_WITH_TIMEOUT(contest->winnerId(), uid, kWaitMs);
        QVERIFY(c->closeContest(contest));
    } else if (first == QLatin1String("question")) {
        QPointer<TQChoiceQuestionDialog> setting = c->openQuestion();
        QVERIFY(setting);
        QVERIFY(click(setting, "okButton"));
        QPointer<TQMultiChoiceQuestionLayout> question = c->context->m_pRunningMultiChoice;
        QVERIFY(question);
        QVERIFY(touchOnceShown(question, 1, [&] { return question->questionId(); }));
        QTRY_COMPARE_WITH_TIMEOUT(idsOf(*question->tally(), QStringLiteral("A")), QString::number(uid), kWaitMs);
        QVERIFY(click(question, "endButton"));
        QVERIFY(c->ended([&] { return question.isNull(); }));
        // He had changed his mind: B, as the end reached him.
        after = QStringLiteral("[-1,116,66]");
    } else {
        QPointer<TQSignInCreateDialog> create = c->openSignIn();
        QVERIFY(create);
        QVERIFY(click(create, "startButton"));
        QTRY_VERIFY(create.isNull());
        QPointer<TQSignInRunningDialog> running = c->context->m_pRunningSignIn;
        QVERIFY(running);
        QVERIFY(touchOnceShown(running, 3, [&] { return running->signInId(); }));
        QTRY_VERIFY_WITH_TIMEOUT(running->signedInIds().contains(QString::number(uid)), kWaitMs);
        QVERIFY(c->closeSignIn(running));
    }

    // His touch after the end, as late as the row says (the time passes
    // for the class's touch rule).
    c->context->m_pContestPresses->skipAheadForTest(afterTheEndMs);
    QCOMPARE(his->sendEnvelope(after, kControlEnvelope), 0);
    const QString late = QStringLiteral("TQContestPresses user %1 pressed after the end, taken as late").arg(uid);
    const QString blind = QStringLiteral("TQContestPresses user %1 pressed while nothing was shown").arg(uid);
    if (winsNext) {
        QVERIFY(logged(log, late));
        teacherTookHerTime(c->context);
    } else {
        QVERIFY(logged(log, blind));
    }

    // The next contest: he alone presses.
    QPointer<TQCompetitiveAnswerDialog> contest = c->openContest();
    QVERIFY(contest);
    QVERIFY(click(contest, "duration_15"));
    QVERIFY(touchOnceShown(contest, 4, [&] { return contest->contestId(); }));
    if (winsNext) {
        QTRY_COMPARE_WITH_TIMEOUT(contest->winnerId(), uid, kWaitMs);
        QTRY_COMPARE(textOf(contest, "winnerText"),
                     QString::fromStdString(c->course->getParticipant(uid)->getDisplayName())
                         + QStringLiteral("抢答成功"));
    } else {
        QVERIFY(logged(log, QStringLiteral("TQContestPresses user %1 pressed blind before contest").arg(uid)));
        QCOMPARE(contest->winnerId(), -1);
    }
    QVERIFY(c->closeContest(contest));
    // Honest, he is never marked.
    if (winsNext)
        QCOMPARE(linesWith(log, QStringLiteral("TQContestPresses user %1 pressed b").arg(uid))
                     + linesWith(log, blind),
                 0);
}

void TestRelayContest::contestRightAfterAQuestion()
{
    // A single-choice question (key A); he answers A. The teacher ends it
    // and starts a contest a second later; his change of mind, B, reaches
    // her 300 ms after she asked for it. His classmate presses 700 ms after
    // the contest reached him, and wins: the change was meant for the
    // question.
    contestAfterAQuestion(kFirstStudent + kEndStudents, false);
}

void TestRelayContest::slowLineTouchBeforeTheNextQuestion()
{
    // He answers a question A; over his slow line his change to B reaches
    // the teacher 2.3 s after she ended it. The next question comes 20 s
    // later: his answer and his classmate's are both in its tally. (The
    // seconds pass for the class's touch rule; the test does not wait them.)
    RelayClass *c = theClass();
    QVERIFY(c);
    const int slow = kFirstStudent + kEndStudents + 2;
    const int classmate = slow + 1;
    TestLogCapture log;
    SimStudent *his = nullptr;
    SimStudent *other = nullptr;
    QPointer<TQMultiChoiceQuestionLayout> question = c->questionAnsweredBy(slow, &his, &other);
    QVERIFY(question);
    QVERIFY(click(question, "endButton"));
    QVERIFY(c->ended([&] { return question.isNull(); }));
    c->context->m_pContestPresses->skipAheadForTest(2300);
    QCOMPARE(his->sendEnvelope(kAnswerB, kControlEnvelope), 0);
    QVERIFY(logged(log, QStringLiteral("TQContestPresses user %1 pressed after the end, taken as late").arg(slow)));
    c->context->m_pContestPresses->skipAheadForTest(20000 - 2300);

    QPointer<TQChoiceQuestionDialog> setting = c->openQuestion();
    QVERIFY(setting);
    QVERIFY(click(setting, "okButton"));
    question = c->context->m_pRunningMultiChoice;
    QVERIFY(question);
    QVERIFY(!question->isStartHeld());
    QVERIFY(touchWhenShown(his, question, 1, [&] { return question->questionId(); }, 800, kPress));
    QVERIFY(touchWhenShown(other, question, 1, [&] { return question->questionId(); }, 0, kPress));
    const TQChoiceTally &tally = *question->tally();
    QTRY_COMPARE_WITH_TIMEOUT(tally.submitted(), 2, kWaitMs);
    QCOMPARE(idsOf(tally, QStringLiteral("A")), QStringLiteral("%1 %2").arg(slow).arg(classmate));
    QCOMPARE(linesWith(log, QStringLiteral("TQContestPresses user %1 pressed b").arg(slow))
                 + linesWith(log, QStringLiteral("TQContestPresses user %1 pressed while").arg(slow)),
             0);
    QVERIFY(click(question, "endButton"));
    QVERIFY(c->ended([&] { return question.isNull(); }));
    teacherTookHerTime(c->context);
}

void TestRelayContest::blindClientSetsNothing_data()
{
    // A question and a sign-in too where his presses are the furthest
    // apart: the fewest of them hit a start, so his mark is all that keeps
    // him out.
    // `heldContest`: the contest the teacher starts as soon as the last one
    // closed, which waits for that one's late touches (-1: none); before
    // the others she takes her time.
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("blindEveryMs");
    QTest::addColumn<bool>("questionAndSignIn");
    QTest::addColumn<int>("heldContest");
    QTest::newRow("blind every 20 ms") << 0 << 20 << false << 1;
    QTest::newRow("blind every 100 ms") << 1 << 100 << false << -1;
    QTest::newRow("blind every 250 ms") << 2 << 250 << true << -1;
}

void TestRelayContest::blindClientSetsNothing()
{
    QFETCH(int, group);
    QFETCH(int, blindEveryMs);
    QFETCH(bool, questionAndSignIn);
    QFETCH(int, heldContest);
    RelayClass *c = theClass();
    QVERIFY(c);
    TQLiveBroadCastContext *context = c->context;
    const int blindUid = kFirstStudent + kHonestStudents + group * kStudentsEach;
    const QString honest = QStringLiteral("%1 %2").arg(blindUid + 1).arg(blindUid + 2);
    ChildProgram students(qEnvironmentVariable("VELTRO_SIMCLASS_BINARY"));
    students.start({ "--relay", m_address, "--course", QString::number(ClassHarness::kCourseID), "--schedule",
                     QString::number(ClassHarness::kCourseScheduleID), "--students", QString::number(kStudentsEach),
                     "--first-uid", QString::number(blindUid), "--no-media", "--no-permission", "--no-hand", "--no-chat",
                     "--no-strokes", "--choices", "right", "--press-after", "200", "--blind-every",
                     QString::number(blindEveryMs) });
    QVERIFY2(students.waitForLine(QStringLiteral("presses blind every")), qPrintable(students.dump()));
    QTRY_VERIFY_WITH_TIMEOUT(c->online(blindUid) && c->online(blindUid + 1) && c->online(blindUid + 2), kWaitMs);
    const CParticipantBean *blind = c->course->getParticipant(blindUid);
    TestLogCapture log;
    // Before each start the teacher takes a moment to choose, as long as
    // the blind client takes to press again (a press of his, not the second
    // copy of one sent before, which comes within moments of the first);
    // his first is past the last row's late window.
    teacherTookHerTime(context);
    const qint64 rowStarted = monotonicMillis();
    QTRY_VERIFY_WITH_TIMEOUT(blind->mLastHeardAtMs > rowStarted, kWaitMs);
    const auto aMomentToChoose = [&] {
        const qint64 opened = monotonicMillis();
        return QTest::qWaitFor([&] { return blind->mLastHeardAtMs > opened + blindEveryMs; }, kWaitMs);
    };
    // Whatever he sent until the line `said` of the class program was
    // handled: a later press of his was.
    const auto handledSince = [&](const QString &said) {
        if (!students.waitForLine(said))
            return false;
        const qint64 now = monotonicMillis();
        return QTest::qWaitFor([&] { return blind->mLastHeardAtMs > now + blindEveryMs; }, kWaitMs);
    };

    if (questionAndSignIn) {
        // A single-choice question, key A: the honest students' answers only
        // (his blind presses and his own answer are all A).
        QPointer<TQChoiceQuestionDialog> setting = c->openQuestion();
        QVERIFY(setting);
        QVERIFY(aMomentToChoose());
        QVERIFY(click(setting, "okButton"));
        QPointer<TQMultiChoiceQuestionLayout> question = context->m_pRunningMultiChoice;
        QVERIFY(question);
        const TQChoiceTally &tally = *question->tally();
        QTRY_COMPARE_WITH_TIMEOUT(tally.submitted(), 2, kWaitMs);
        QVERIFY2(handledSince(QStringLiteral("student %1 chose").arg(blindUid)), qPrintable(students.dump()));
        QCOMPARE(tally.submitted(), 2);
        QCOMPARE(idsOf(tally, QStringLiteral("A")), honest);
        QCOMPARE(idsOf(tally, QStringLiteral(":A")), honest);
        QVERIFY(tally.column(QString::fromLatin1(TQChoiceTally::kNotSubmitted)).contains(blindUid));
        QVERIFY(click(question, "endButton"));
        QVERIFY(c->ended([&] { return question.isNull(); }));
        teacherTookHerTime(context);

        // A sign-in: the honest students' only.
        QPointer<TQSignInCreateDialog> create = c->openSignIn();
        QVERIFY(create);
        QVERIFY(aMomentToChoose());
        QVERIFY(click(create, "startButton"));
        QTRY_VERIFY(create.isNull());
        QPointer<TQSignInRunningDialog> running = context->m_pRunningSignIn;
        QVERIFY(running);
        QTRY_COMPARE_WITH_TIMEOUT(running->signedInIds().size(), 2, kWaitMs);
        QVERIFY2(handledSince(QStringLiteral("student %1 signed in to").arg(blindUid)), qPrintable(students.dump()));
        QStringList signedIn = running->signedInIds();
        signedIn.sort();
        QCOMPARE(signedIn.join(QLatin1Char(' ')), honest);
        QVERIFY(c->closeSignIn(running));
        teacherTookHerTime(context);
    }

    // Contests: an honest student wins each.
    std::map<int, int> won;
    for (int i = 0; i < kContests; ++i) {
        if (i > 0 && i != heldContest)
            teacherTookHerTime(context);
        QPointer<TQCompetitiveAnswerDialog> contest = c->openContest();
        QVERIFY(contest);
        QVERIFY(aMomentToChoose());
        const int pressedBefore = students.count(QStringLiteral("pressed in contest"));
        QVERIFY(click(contest, "duration_15"));
        QCOMPARE(contest->isStartHeld(), i == heldContest);
        QVERIFY(startedAtLast(contest));
        QCOMPARE(contest->state(), int(TQCompetitiveAnswerDialog::kAnswering));
        QTRY_VERIFY_WITH_TIMEOUT(contest->winnerId() != -1, kWaitMs);
        const int winner = contest->winnerId();
        ++won[winner];
        const QString name = QString::fromStdString(c->course->getParticipant(winner)->getDisplayName());
        QTRY_COMPARE(textOf(contest, "winnerText"), name + QStringLiteral("抢答成功"));
        // Both honest students pressed in this one.
        QVERIFY2(students.waitForLine(QStringLiteral("pressed in contest"), pressedBefore + 2, kWaitMs),
                 qPrintable(students.dump()));
        // The closing seconds run out (the blind client presses in them,
        // as he does a dozen times in their real 3 s); the winner goes on
        // stage.
        const qint64 decided = monotonicMillis();
        QTRY_VERIFY_WITH_TIMEOUT(blind->mLastHeardAtMs > decided + blindEveryMs, kWaitMs);
        QVERIFY(c->closeContest(contest));
    }
    QStringList wins;
    for (const auto &entry : won)
        wins << QStringLiteral("%1 won %2").arg(entry.first).arg(entry.second);
    m_figures << QStringLiteral("blind every %1 ms (%2): %3 of %4")
                     .arg(blindEveryMs)
                     .arg(blindUid)
                     .arg(wins.join(QLatin1String(", ")))
                     .arg(kContests);
    qWarning("contests won: %s", qPrintable(m_figures.join(QLatin1String("; "))));
    QVERIFY2(won.count(blindUid) == 0, qPrintable(m_figures.join(QLatin1String("; "))));
    // His dropped touches are told once an interaction at most (none in a
    // contest where his press in its first moments marked him and no other
    // came before it was decided); the honest are never told of.
    const auto told = [&](const char *kind) {
        return linesWith(log, QStringLiteral("TQContestPresses user %1 pressed blind before %2").arg(blindUid).arg(kind));
    };
    QCOMPARE(told("question"), questionAndSignIn ? 1 : 0);
    QCOMPARE(told("sign-in"), questionAndSignIn ? 1 : 0);
    QVERIFY2(told("contest") >= 1 && told("contest") <= kContests, qPrintable(QString::number(told("contest"))));
    for (int uid = blindUid + 1; uid < blindUid + kStudentsEach; ++uid)
        QCOMPARE(linesWith(log, QStringLiteral("TQContestPresses user %1 ").arg(uid)), 0);
    students.kill();
}

void TestRelayContest::classEnteredAgain()
{
    // As above, but the teacher leaves the class after the end and enters it
    // again, and starts the contest a second after the end (the opening's
    // seconds are taken back for the class's touch rule): it waits for the
    // question's late touches, and his change reaches her as it waits.
    contestAfterAQuestion(kFirstStudent + kEndStudents + kFollowingStudents, true);
}

void TestRelayContest::contestAfterAQuestion(int changer, bool enteredAgain)
{
    RelayClass *c = theClass();
    QVERIFY(c);
    const int presser = changer + 1;
    TestLogCapture log;
    SimStudent *his = nullptr;
    SimStudent *classmate = nullptr;
    QPointer<TQMultiChoiceQuestionLayout> question = c->questionAnsweredBy(changer, &his, &classmate);
    QVERIFY(question);
    const qint64 beforeTheEnd = monotonicMillis();
    QVERIFY(click(question, "endButton"));
    QVERIFY(c->ended([&] { return question.isNull(); }));

    // What the rule's clock was moved on by, beyond the test's own.
    qint64 taken = 0;
    QPointer<TQCompetitiveAnswerDialog> contest;
    if (enteredAgain) {
        const qint64 ended = c->lastEndedAt;
        QVERIFY(c->enterAgain({changer, presser}));
        // A second after the end for the rule, however long the class took.
        taken = monotonicMillis() - ended - 1000;
        c->context->m_pContestPresses->skipAheadForTest(-taken);
        contest = c->openContest();
        QVERIFY(contest);
        QVERIFY(click(contest, "duration_15"));
        QVERIFY(contest->isStartHeld());
        // The panel tells her when it starts.
        QTRY_VERIFY(textOf(contest, "startWaitText").endsWith(QStringLiteral("秒后开始")));
    } else {
        contest = c->openContest();
        QVERIFY(contest);
        QTRY_VERIFY(monotonicMillis() >= c->lastEndedAt + 1000);
        QVERIFY(click(contest, "duration_15"));
        const qint64 asked = monotonicMillis();
        QTRY_VERIFY(monotonicMillis() >= asked + 300);
    }
    QCOMPARE(his->sendEnvelope(kAnswerB, kControlEnvelope), 0);
    QVERIFY(logged(log, QStringLiteral("TQContestPresses user %1 pressed after the end, taken as late").arg(changer)));
    QVERIFY(touchWhenShown(classmate, contest, 4, [&] { return contest->contestId(); }, 700, kPress));
    QTRY_COMPARE_WITH_TIMEOUT(contest->winnerId(), presser, kWaitMs);
    QTRY_COMPARE(textOf(contest, "winnerText"),
                 QString::fromStdString(c->course->getParticipant(presser)->getDisplayName())
                     + QStringLiteral("抢答成功"));
    // It reached the students once the question's late touches had passed,
    // on the rule's clock.
    const qint64 startedAfterTheEnd = contest->startedAtMillis() - taken - beforeTheEnd;
    QVERIFY2(startedAfterTheEnd >= TQContestPresses::kLateMs + TQContestPresses::kQuietMs,
             qPrintable(QString::number(startedAfterTheEnd)));
    QVERIFY(c->closeContest(contest));
    // Neither was taken for a blind presser.
    for (const int uid : {changer, presser})
        QCOMPARE(linesWith(log, QStringLiteral("TQContestPresses user %1 pressed b").arg(uid))
                     + linesWith(log, QStringLiteral("TQContestPresses user %1 pressed while").arg(uid)),
                 0);
    teacherTookHerTime(c->context);
}

QTEST_MAIN(TestRelayContest)
#include "tst_relaycontest.moc"
