// The competitive answer, the random pick and the cover board as the
// teacher uses them in a teaching class: opened from the top menu and driven
// by clicks on their own panels, while SimStudents in the class's channels
// read the class snapshots, the control actions and the board's images, and
// press (116) as their clients do. The contest's winner and the picked
// student go on stage. The interactions' dialogs open centred on the board.

#include "actions/drawing/TQDrawActionDrawImage.h"
#include "actions/status/TQSessionStatus.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/exercises/choicequestion/TQChoiceQuestionDialog.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionDialog.h"
#include "modules/live/exercises/competitiveanswer/TQCompetitiveAnswerDialog.h"
#include "modules/live/exercises/competitiveanswer/TQContestPresses.h"
#include "modules/live/exercises/countdown/TQCountDownSettingDialog.h"
#include "modules/live/exercises/randomselect/TQRandomSelectLayout.h"

#include <QPointer>
#include <QScreen>
#include <QtTest>

#include <functional>
#include <thread>

#include "ClassHarness.h"
#include "ClassroomDialogKit.h"
#include "SimStudent.h"
#include "TestLogCapture.h"
#include "TestClock.h"
#include "TestPictures.h"
#include "rtsdk/StandInControl.h"

namespace {

constexpr qint64 kFirst = 20001;
constexpr qint64 kSecond = 20002;
const QString kPress = QStringLiteral("[-1,116,65]");
constexpr int kStatusEnvelope = 1;

// The control records of a code a student decoded, as "code,fields".
int controlsSeen(const SimStudent &student, const QString &prefix)
{
    int n = 0;
    for (const SimStudent::Envelope &e : student.envelopes())
        n += e.tqType == kControlEnvelope && e.tqMsg.startsWith(prefix) ? 1 : 0;
    return n;
}

// The cover boards a student received, in order: the board's images of
// kind 1000.
QList<QRect> coverBoardsSeen(const SimStudent &student, QSize *board)
{
    QList<QRect> boards;
    for (const SimStudent::Envelope &e : student.envelopes()) {
        if (e.tqType != 0)
            continue;
        for (const QString &fields : SimStudent::records(e.tqMsg, 10)) {
            std::unique_ptr<TQDrawActionDrawImage> image(
                TQDrawActionDrawImage::drawImageFromString(fields.toStdString()));
            if (!image || image->toStudentCode != 1000)
                continue;
            boards << QRect(image->x, image->y, image->width, image->height);
            *board = QSize(image->canvasWidth, image->canvasHeight);
        }
    }
    return boards;
}

int linesWith(const TestLogCapture &log, const QString &needle)
{
    int n = 0;
    for (const QString &m : log.messages())
        n += m.contains(needle) ? 1 : 0;
    return n;
}

int onStage(const CourseDetailBean *course, qint64 uid)
{
    const CParticipantBean *p = course ? course->getParticipant(uid) : nullptr;
    return p ? p->mPickedForTalk : -1;
}

// A teaching class with two SimStudents in it, both seen online.
struct TeachingClass
{
    bool open()
    {
        window = harness.openTeaching();
        first = window ? harness.addStudent(kFirst) : nullptr;
        second = first ? harness.addStudent(kSecond) : nullptr;
        if (!second)
            return false;
        context = window->context();
        course = TQDataModelBean::m_pOngoingCourse;
        return QTest::qWaitFor([this] { return course->getOnlineStudentsNotInBlackRoom().size() >= 2; }, kWaitMs);
    }

    // "抢答" in the top menu: the contest once it shows, or null.
    TQCompetitiveAnswerDialog *openContest()
    {
        clickMenu(window, "competitiveAnswerItem");
        QPointer<TQCompetitiveAnswerDialog> contest = context->m_pCompetitiveAnswerDialog;
        return QTest::qWaitFor([&] { return contest && contest->isVisible(); }, kWaitMs) ? contest.data() : nullptr;
    }

    ClassHarness harness;
    TQLiveBroadCastActivity *window = nullptr;
    SimStudent *first = nullptr;
    SimStudent *second = nullptr;
    TQLiveBroadCastContext *context = nullptr;
    CourseDetailBean *course = nullptr;
};

} // namespace

using DialogOf = std::function<QWidget *(const TQLiveBroadCastContext &)>;
Q_DECLARE_METATYPE(DialogOf)

class TestClassInteractions : public QObject
{
    Q_OBJECT

    // The class the dialogs' rows share.
    std::unique_ptr<TeachingClass> m_class;
    // The class the rows of a clock put back share; one class at a time.
    std::unique_ptr<TeachingClass> m_clockClass;

private slots:
    void init()
    {
        if (m_clockClass && qstrcmp(QTest::currentTestFunction(), "pressAfterClockPutBack") != 0) {
            QVERIFY(m_clockClass->harness.close());
            m_clockClass.reset();
        }
    }
    // Each row closes its dialog; a failed row leaves a fresh class to the next.
    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_clockClass.reset();
        if (!m_class)
            return;
        if (QTest::currentTestFailed())
            m_class.reset();
        else
            m_class->context->deleteClassroomDialogs();
    }
    void cleanupTestCase()
    {
        m_class.reset();
        if (m_clockClass)
            QVERIFY(m_clockClass->harness.close());
        m_clockClass.reset();
    }
    void contestWinnerGoesOnStage();
    void pressAfterClockPutBack_data();
    void pressAfterClockPutBack();
    void contestWithoutPressPutsNobodyOnStage();
    void latePressKeepsHisNextContest();
    void randomPickPutsThePickedStudentOnStage();
    void coverBoardPlaces_data();
    void coverBoardPlaces();
    void coverBoardsStepAcrossTheBoard();
    void dialogsOpenCentredOnTheBoard_data();
    void dialogsOpenCentredOnTheBoard();
};

void TestClassInteractions::dialogsOpenCentredOnTheBoard_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<DialogOf>("dialog");
    QTest::newRow("单选题") << "choiceQuestionItem" << DialogOf([](const TQLiveBroadCastContext &c) -> QWidget * {
        return c.m_pChoiceQuestionDialog;
    });
    QTest::newRow("多选题") << "multiChoiceQuestionItem" << DialogOf([](const TQLiveBroadCastContext &c) -> QWidget * {
        return c.m_pMultiChoiceQuestionDialog;
    });
    QTest::newRow("倒计时") << "countDownItem" << DialogOf([](const TQLiveBroadCastContext &c) -> QWidget * {
        return c.m_pCountDownSettingDialog;
    });
    QTest::newRow("随机选") << "randomSelectItem" << DialogOf([](const TQLiveBroadCastContext &c) -> QWidget * {
        return c.m_pRunningRandomSelect;
    });
}

// Opened from the top menu, a dialog stands centred on the board, below the
// tool bar, not at the window's corner over the tool bar.
void TestClassInteractions::dialogsOpenCentredOnTheBoard()
{
    QFETCH(QString, menuItem);
    QFETCH(DialogOf, dialog);
    if (!m_class) {
        m_class = std::make_unique<TeachingClass>();
        QVERIFY(m_class->open());
        // The board in the middle of the (small) test screen, so that the
        // screen's edges leave every dialog where it opens.
        TQLiveBroadCastActivity *window = m_class->window;
        const QPoint off = window->screen()->geometry().center() - window->dialogArea().center();
        window->move(window->pos() + off);
        QTRY_VERIFY(window->screen()->geometry().contains(window->dialogArea().center()));
    }
    TQLiveBroadCastActivity *window = m_class->window;
    clickMenu(window, menuItem.toUtf8().constData());
    QPointer<QWidget> opened;
    QTRY_VERIFY_WITH_TIMEOUT((opened = dialog(*m_class->context)) && opened->isVisible(), kWaitMs);

    const QRect board = window->dialogArea();
    QQuickItem *bar = visibleQuickItem(window->quickView()->rootObject(), QStringLiteral("topMenuItem"));
    QVERIFY(bar);
    const int barBottom = window->quickView()->mapToGlobal(bar->mapToScene(QPointF(0, bar->height())).toPoint()).y();
    const QString where = QStringLiteral("board (%1,%2 %3x%4), bar to %5, dialog (%6,%7 %8x%9)")
                              .arg(board.x()).arg(board.y()).arg(board.width()).arg(board.height()).arg(barBottom)
                              .arg(opened->x()).arg(opened->y()).arg(opened->width()).arg(opened->height());
    // Centred, but for the pixel a showing adds to its height.
    const QPoint off = opened->geometry().center() - board.center();
    QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1, qPrintable(where));
    QVERIFY2(opened->y() >= barBottom, qPrintable(where));
}

void TestClassInteractions::contestWinnerGoesOnStage()
{
    TeachingClass c;
    QVERIFY(c.open());
    TQLiveBroadCastActivity *window = c.window;
    SimStudent *first = c.first;
    SimStudent *second = c.second;
    TQLiveBroadCastContext *context = c.context;
    CourseDetailBean *course = c.course;
    TestLogCapture log;

    QPointer<TQCompetitiveAnswerDialog> contest = c.openContest();
    QVERIFY(contest);
    QCOMPARE(contest->windowModality(), Qt::WindowModal);
    QVERIFY(panelItem(contest, "closeButton"));
    QVERIFY(!saveTestPicture(pictureOf(contest), QStringLiteral("contest_choose")).isEmpty());

    // A press before the start (no student was told of a contest) wins
    // nothing, and was sent blind: his presses in this contest are dropped.
    QCOMPARE(first->sendEnvelope(kPress, kControlEnvelope), 0);
    QVERIFY(logged(log, QStringLiteral("TQCompetitiveAnswerDialog::updateUserCome %1 before the start").arg(kFirst)));
    QCOMPARE(contest->state(), int(TQCompetitiveAnswerDialog::kNotStarted));

    // Started, the students learn of it at once. Just before, another press
    // reached the teacher: it is read after the click, as the inbox is read
    // on this thread, which runs nothing else until the click is done.
    const qint64 pressedBefore = first->sentTimes().last();
    QCOMPARE(first->sendEnvelope(kPress, kControlEnvelope), 0);
    QVERIFY(rtsdk::StandInControl::waitIdle());
    // A millisecond on, so that it came before the start; waited for
    // without reading the inbox.
    const qint64 reached = monotonicMillis();
    while (monotonicMillis() <= reached)
        std::this_thread::yield();
    QVERIFY(click(contest, "duration_30"));
    QCOMPARE(contest->state(), int(TQCompetitiveAnswerDialog::kAnswering));
    QVERIFY(!panelItem(contest, "closeButton"));
    const int id = contest->contestId();
    QVERIFY(id != 0);
    QVERIFY(snapshotSeen(*first, [id](const TQSessionStatus &s) {
        return s.interactionType == 4 && s.interactionOptions == 1 && s.interactionID == id && s.interactionTime <= 30
               && s.interactionTime > 0;
    }));
    QTRY_VERIFY(textOf(contest, "timeText").endsWith(QStringLiteral("秒")));
    QVERIFY(!saveTestPicture(pictureOf(contest), QStringLiteral("contest_running")).isEmpty());

    // That press, the first press's copy coming late the other way, and a
    // question's answer are no presses of this contest.
    QCOMPARE(first->sendText(SimStudent::envelopeText(kPress, kControlEnvelope, -1, pressedBefore)), 0);
    QCOMPARE(second->sendEnvelope(QStringLiteral("[-1,116,65_67]"), kControlEnvelope), 0);
    QVERIFY(logged(log, QStringLiteral("handleAnswer user %1 pressed before the contest started, dropped").arg(kFirst)));
    QVERIFY(logged(log, QStringLiteral("uid=%1 tqTm=%2 a copy").arg(kFirst).arg(pressedBefore)));
    QVERIFY(logged(log, QStringLiteral("handleAnswer user %1 sent a question's answer to the contest, dropped")
                            .arg(kSecond)));
    QCOMPARE(contest->state(), int(TQCompetitiveAnswerDialog::kAnswering));
    QCOMPARE(contest->winnerId(), -1);

    // The second student presses; the first's press, which would have come
    // first, is dropped and told once. Both press after the start has had
    // time to reach them: a press sooner was sent blind, whoever sent it.
    QTRY_VERIFY_WITH_TIMEOUT(
        monotonicMillis() >= contest->startedAtMillis() + 2 * TQContestPresses::kSeeAndPressMs, kWaitMs);
    QCOMPARE(first->sendEnvelope(kPress, kControlEnvelope), 0);
    QVERIFY(logged(log, QStringLiteral("TQContestPresses user %1 pressed blind before contest").arg(kFirst)));
    QCOMPARE(contest->winnerId(), -1);
    QCOMPARE(second->sendEnvelope(kPress, kControlEnvelope), 0);
    QTRY_COMPARE_WITH_TIMEOUT(contest->winnerId(), int(kSecond), kWaitMs);
    // The closing seconds are held from here (not before: the presses'
    // times are read against the clock): on a busy machine they would
    // otherwise run out while the winner is still being looked at.
    c.harness.clock();
    // A later press of the second is logged and loses.
    QCOMPARE(second->sendEnvelope(kPress, kControlEnvelope), 0);
    QVERIFY(logged(log, QStringLiteral("TQCompetitiveAnswerDialog::updateUserCome %1 not number one").arg(kSecond)));
    QCOMPARE(contest->winnerId(), int(kSecond));
    const QString winner = QString::fromStdString(course->getParticipant(kSecond)->getDisplayName());
    QTRY_COMPARE(textOf(contest, "winnerText"), winner + QStringLiteral("抢答成功"));
    QVERIFY(!saveTestPicture(pictureOf(contest), QStringLiteral("contest_winner")).isEmpty());

    // Three seconds later the window goes and the winner is on stage.
    QVERIFY(contest);
    c.harness.releaseClock();
    QTRY_VERIFY_WITH_TIMEOUT(contest.isNull(), kWaitMs);
    QVERIFY(!context->m_pCompetitiveAnswerDialog);
    QCOMPARE(onStage(course, kSecond), 1);
    QCOMPARE(onStage(course, kFirst), 0);
    QTRY_VERIFY_WITH_TIMEOUT(controlsSeen(*first, QStringLiteral("[-1,111,%1]").arg(kSecond)) >= 1, kWaitMs);
    QVERIFY(snapshotSeen(*first, [](const TQSessionStatus &s) { return s.interactionType == 0; }));
    QVERIFY(c.harness.close());
}

void TestClassInteractions::pressAfterClockPutBack_data()
{
    // How far his clock is put back, how long after the start he presses,
    // and whether he goes on sending in between (his client's reports) or
    // is silent from before the contest until his press.
    QTest::addColumn<qint64>("backMs");
    QTest::addColumn<qint64>("pressedAfterMs");
    QTest::addColumn<bool>("chatty");
    QTest::newRow("chatty, put back 0.2 s, pressed 0.1 s after") << qint64(200) << qint64(100) << true;
    QTest::newRow("chatty, put back 0.45 s, pressed 0.3 s after") << qint64(450) << qint64(300) << true;
    QTest::newRow("chatty, put back 1 s, pressed 0.6 s after") << qint64(1000) << qint64(600) << true;
    QTest::newRow("silent, put back 0.45 s, pressed 0.3 s after") << qint64(450) << qint64(300) << false;
    QTest::newRow("silent, put back 1 s, pressed 0.6 s after") << qint64(1000) << qint64(600) << false;
    QTest::newRow("silent, put back 1.9 s, pressed 1.2 s after") << qint64(1900) << qint64(1200) << false;
}

void TestClassInteractions::pressAfterClockPutBack()
{
    QFETCH(qint64, backMs);
    QFETCH(qint64, pressedAfterMs);
    QFETCH(bool, chatty);
    // His clock is learnt afresh: the rows share a class, which he leaves
    // and joins again as a new client, as in a class of its own.
    if (m_clockClass) {
        TeachingClass &shared = *m_clockClass;
        shared.first->leave();
        QTRY_VERIFY_WITH_TIMEOUT(!shared.course->getOnlineUserIds().contains(kFirst), kWaitMs);
        shared.first = shared.harness.addStudent(kFirst);
        QVERIFY(shared.first);
        QTRY_VERIFY_WITH_TIMEOUT(shared.course->getOnlineStudentsNotInBlackRoom().size() >= 2, kWaitMs);
    } else {
        m_clockClass = std::make_unique<TeachingClass>();
        QVERIFY(m_clockClass->open());
    }
    TeachingClass &c = *m_clockClass;
    SimStudent *his = c.first;
    const CParticipantBean *record = c.course->getParticipant(kFirst);
    QVERIFY(record);
    // Nobody is on stage and no contest stands from a row before.
    QCOMPARE(onStage(c.course, kFirst), 0);
    QVERIFY(!c.context->m_pCompetitiveAnswerDialog);
    const QString report = QStringLiteral("[-1,157,1,1,1,0,100,300,310,55,0,0,0,0]");
    const auto reportsEvery100Ms = [&](int count) {
        for (int i = 0; i < count; ++i) {
            QCOMPARE(his->sendEnvelope(report, kStatusEnvelope), 0);
            const qint64 sent = monotonicMillis();
            QTRY_VERIFY(monotonicMillis() >= sent + 100);
        }
        QTRY_VERIFY_WITH_TIMEOUT(record->tookStamp(his->sentTimes().last()), kWaitMs);
    };
    reportsEvery100Ms(3);
    QVERIFY(record->mClockOffsetKnown);
    const qint64 learnt = record->mClockOffsetMs;
    const qint64 lastBefore = monotonicMillis();

    // His clock is put back; the teacher opens a contest and starts it.
    his->setClockOffsetMs(-backMs);
    if (chatty)
        reportsEvery100Ms(6);
    QPointer<TQCompetitiveAnswerDialog> contest = c.openContest();
    QVERIFY(contest);
    if (!chatty) // a silence longer than any step
        QTRY_VERIFY_WITH_TIMEOUT(monotonicMillis() >= lastBefore + 2500, kWaitMs);
    QVERIFY(click(contest, "duration_30"));
    QCOMPARE(contest->state(), int(TQCompetitiveAnswerDialog::kAnswering));

    // He presses: his stamp reads before the start, yet he wins, and the
    // teacher sees it.
    QTRY_VERIFY_WITH_TIMEOUT(monotonicMillis() >= contest->startedAtMillis() + pressedAfterMs, kWaitMs);
    QCOMPARE(his->sendEnvelope(kPress, kControlEnvelope), 0);
    QTRY_COMPARE_WITH_TIMEOUT(contest->winnerId(), int(kFirst), kWaitMs);
    const QString winner = QString::fromStdString(record->getDisplayName());
    QTRY_COMPARE(textOf(contest, "winnerText"), winner + QStringLiteral("抢答成功"));
    // Chatting, he showed his clock put back: it is learnt.
    if (chatty)
        QVERIFY2(record->mClockOffsetMs >= learnt + backMs / 2,
                 qPrintable(QStringLiteral("%1 learnt, %2 now").arg(learnt).arg(record->mClockOffsetMs)));
    // The next row starts without a contest, and not at once.
    c.context->deleteClassroomDialogs();
    teacherTookHerTime(c.context);
}

void TestClassInteractions::latePressKeepsHisNextContest()
{
    // A slow line: his press for a contest reaches the teacher after it
    // closed. No blind press: in the next contest, started at once, his
    // press counts. That start waits until no late touch can come: the
    // panel counts down to it and the students hear of it then.
    TeachingClass c;
    QVERIFY(c.open());
    TestLogCapture log;
    TestClock &clock = c.harness.clock();
    QPointer<TQCompetitiveAnswerDialog> contest = c.openContest();
    QVERIFY(contest);
    QVERIFY(click(contest, "duration_15"));
    QVERIFY(touchable(contest));
    QCOMPARE(c.second->sendEnvelope(kPress, kControlEnvelope), 0);
    QTRY_COMPARE_WITH_TIMEOUT(contest->winnerId(), int(kSecond), kWaitMs);
    clock.advance(TQCompetitiveAnswerDialog::kClosingSeconds * 1000);
    const qint64 beforeTheEnd = monotonicMillis();
    contest->tick();
    QTRY_VERIFY_WITH_TIMEOUT(contest.isNull(), kWaitMs);
    QCOMPARE(c.first->sendEnvelope(kPress, kControlEnvelope), 0);
    QVERIFY(logged(log, QStringLiteral("TQContestPresses user %1 pressed after the end, taken as late").arg(kFirst)));

    contest = c.openContest();
    QVERIFY(contest);
    QVERIFY(click(contest, "duration_15"));
    QVERIFY(contest->isStartHeld());
    QCOMPARE(contest->state(), int(TQCompetitiveAnswerDialog::kNotStarted));
    QVERIFY(contest->contestId() == 0);
    QTRY_VERIFY(textOf(contest, "startWaitText").contains(QRegularExpression(QStringLiteral("^[1-6]秒后开始$"))));
    QVERIFY(panelItem(contest, "closeButton"));
    QVERIFY(!saveTestPicture(pictureOf(contest), QStringLiteral("contest_held")).isEmpty());
    QVERIFY(startedAtLast(contest));
    QVERIFY2(contest->startedAtMillis() >= beforeTheEnd + TQContestPresses::kLateMs + TQContestPresses::kQuietMs,
             qPrintable(QString::number(contest->startedAtMillis() - beforeTheEnd)));
    QCOMPARE(contest->state(), int(TQCompetitiveAnswerDialog::kAnswering));
    QTRY_VERIFY(!panelItem(contest, "startWaitText") && !panelItem(contest, "closeButton"));
    QCOMPARE(contest->remainingSeconds(), 15);
    const int id = contest->contestId();
    QVERIFY(snapshotSeen(*c.first, [id](const TQSessionStatus &s) {
        return s.interactionType == 4 && s.interactionID == id;
    }));
    QVERIFY(touchable(contest));
    QCOMPARE(c.first->sendEnvelope(kPress, kControlEnvelope), 0);
    QTRY_COMPARE_WITH_TIMEOUT(contest->winnerId(), int(kFirst), kWaitMs);
    QCOMPARE(linesWith(log, QStringLiteral("TQContestPresses user %1 pressed while nothing was shown").arg(kFirst)), 0);
    QVERIFY(c.harness.close());
}

void TestClassInteractions::contestWithoutPressPutsNobodyOnStage()
{
    TeachingClass c;
    QVERIFY(c.open());
    SimStudent *student = c.first;
    TQLiveBroadCastContext *context = c.context;
    CourseDetailBean *course = c.course;

    // Closed before the start: nothing ran.
    QPointer<TQCompetitiveAnswerDialog> contest = c.openContest();
    QVERIFY(contest);
    QVERIFY(click(contest, "closeButton"));
    QTRY_VERIFY(contest.isNull());
    QVERIFY(!context->m_pCompetitiveAnswerDialog);

    // The contest's seconds are read from the product clock, held from here
    // on: they move only when the test steps it.
    TestClock &clock = c.harness.clock();
    contest = c.openContest();
    QVERIFY(contest);
    QVERIFY(click(contest, "duration_15"));
    QCOMPARE(contest->remainingSeconds(), 15);
    const int id = contest->contestId();
    QVERIFY(snapshotSeen(*student, [id](const TQSessionStatus &s) {
        return s.interactionType == 4 && s.interactionID == id;
    }));

    // Nobody presses: the time runs out (the dialog's own ticks run too).
    while (contest && contest->state() == TQCompetitiveAnswerDialog::kAnswering) {
        clock.advance(1000);
        contest->tick();
    }
    QVERIFY(contest);
    QTRY_COMPARE(textOf(contest, "winnerText"), QStringLiteral("无人应答"));
    QVERIFY(!saveTestPicture(pictureOf(contest), QStringLiteral("contest_nobody")).isEmpty());
    // A press in the closing seconds changes nothing; the closing seconds
    // then run out.
    TestLogCapture log;
    // (A press that could not have followed the start would be a blind one.)
    QVERIFY(touchable(contest));
    QCOMPARE(student->sendEnvelope(kPress, kControlEnvelope), 0);
    QVERIFY(logged(log, QStringLiteral("TQCompetitiveAnswerDialog::updateUserCome %1 not number one").arg(kFirst)));
    QVERIFY(contest);
    clock.advance(TQCompetitiveAnswerDialog::kClosingSeconds * 1000);
    QTRY_VERIFY_WITH_TIMEOUT(contest.isNull(), kWaitMs);
    QCOMPARE(onStage(course, kFirst), 0);
    QVERIFY(snapshotSeen(*student, [](const TQSessionStatus &s) { return s.interactionType == 0; }));
    QCOMPARE(controlsSeen(*student, QStringLiteral("[-1,111,")), 0);

    // Started at once, it waits for that one's late presses; closed before
    // it starts, the students never hear of it.
    contest = c.openContest();
    QVERIFY(contest);
    QVERIFY(click(contest, "duration_15"));
    QVERIFY(contest->isStartHeld());
    const auto contestsTold = [&] {
        int n = 0;
        for (const auto &status : snapshotsOf(*student))
            n += status->interactionType == 4 ? 1 : 0;
        return n;
    };
    const int told = contestsTold();
    const int snapshots = int(snapshotsOf(*student).size());
    QVERIFY(click(contest, "closeButton"));
    QTRY_VERIFY(contest.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(int(snapshotsOf(*student).size()) > snapshots, kWaitMs);
    QCOMPARE(contestsTold(), told);

    // A press that came just before the time ran out, read just after
    // (the inbox is read on this thread, which runs nothing else until the
    // tick is done), wins: it goes on stage.
    teacherTookHerTime(context);
    contest = c.openContest();
    QVERIFY(contest);
    QVERIFY(click(contest, "duration_15"));
    QVERIFY(touchable(contest));
    clock.advance(14000);
    contest->tick();
    QCOMPARE(contest->remainingSeconds(), 1);
    QCOMPARE(student->sendEnvelope(kPress, kControlEnvelope), 0);
    QVERIFY(rtsdk::StandInControl::waitIdle());
    const qint64 reached = monotonicMillis();
    while (monotonicMillis() <= reached)
        std::this_thread::yield();
    clock.advance(1000);
    contest->tick();
    QCOMPARE(contest->state(), int(TQCompetitiveAnswerDialog::kFinished));
    QTRY_COMPARE_WITH_TIMEOUT(contest->winnerId(), int(kFirst), kWaitMs);
    const QString winner = QString::fromStdString(course->getParticipant(kFirst)->getDisplayName());
    QTRY_COMPARE(textOf(contest, "winnerText"), winner + QStringLiteral("抢答成功"));
    clock.advance(TQCompetitiveAnswerDialog::kClosingSeconds * 1000);
    QTRY_VERIFY_WITH_TIMEOUT(contest.isNull(), kWaitMs);
    QCOMPARE(onStage(course, kFirst), 1);
    QVERIFY(c.harness.close());
}

void TestClassInteractions::randomPickPutsThePickedStudentOnStage()
{
    TeachingClass c;
    QVERIFY(c.open());
    TQLiveBroadCastActivity *window = c.window;
    SimStudent *first = c.first;
    TQLiveBroadCastContext *context = c.context;
    CourseDetailBean *course = c.course;

    clickMenu(window, "randomSelectItem");
    QPointer<TQRandomSelectLayout> pick = context->m_pRunningRandomSelect;
    QVERIFY(pick);
    QTRY_VERIFY(pick->isVisible());
    QVERIFY(course->mRandomPickRunning);
    QTRY_VERIFY_WITH_TIMEOUT(controlsSeen(*first, QStringLiteral("[-1,122")) == 1, kWaitMs);
    QVERIFY(snapshotSeen(*first, [](const TQSessionStatus &s) { return s.isRandomSelectRunning; }));
    QVERIFY(!saveTestPicture(pictureOf(pick), QStringLiteral("pick_open")).isEmpty());

    // The menu again: the open pick stays, the students hear of it again.
    clickMenu(window, "randomSelectItem");
    QCOMPARE(context->m_pRunningRandomSelect, pick.data());
    QTRY_VERIFY_WITH_TIMEOUT(controlsSeen(*first, QStringLiteral("[-1,122")) == 2, kWaitMs);

    QVERIFY(click(pick, "startButton"));
    QTRY_VERIFY_WITH_TIMEOUT(controlsSeen(*first, QStringLiteral("[-1,123,")) == 1, kWaitMs);
    // The stop is offered once the roll shows somebody.
    QTRY_VERIFY(pick->currentId() != 0);
    QVERIFY(click(pick, "stopButton"));
    QCOMPARE(pick->rollState(), int(TQRandomSelectLayout::kStopped));
    const int picked = pick->currentId();
    QVERIFY(picked > 0);
    QCOMPARE(textOf(pick, "nameLine"), QString::fromStdString(course->getParticipant(picked)->getDisplayName()));
    QTRY_VERIFY_WITH_TIMEOUT(controlsSeen(*first, QStringLiteral("[-1,124,%1]").arg(picked)) == 1, kWaitMs);
    QVERIFY(!saveTestPicture(pictureOf(pick), QStringLiteral("pick_stopped")).isEmpty());

    QVERIFY(click(pick, "upstageButton"));
    QTRY_VERIFY(pick.isNull());
    QVERIFY(!context->m_pRunningRandomSelect);
    QVERIFY(!course->mRandomPickRunning);
    QCOMPARE(onStage(course, picked), 1);
    QTRY_VERIFY_WITH_TIMEOUT(controlsSeen(*first, QStringLiteral("[-1,111,%1]").arg(picked)) == 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(controlsSeen(*first, QStringLiteral("[-1,125,0]")) >= 1, kWaitMs);
    QVERIFY(c.harness.close());
}

void TestClassInteractions::coverBoardPlaces_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QSize>("board");
    QTest::addColumn<QRect>("place");
    // A quarter of the width, 15 hundredths of the height, right of and
    // below the middle, 12 pixels further for each step of the run.
    QTest::newRow("the first place") << 0 << QSize(1000, 800) << QRect(450, 280, 250, 120);
    QTest::newRow("one step on") << 1 << QSize(1000, 800) << QRect(462, 292, 250, 120);
    QTest::newRow("the last of a run") << 5 << QSize(1000, 800) << QRect(510, 340, 250, 120);
    QTest::newRow("fractions are cut") << 0 << QSize(1001, 801) << QRect(450, 280, 250, 120);
    // x would be 45 + 36 = 81: the board's right edge holds it at 75.
    QTest::newRow("kept inside a narrow board") << 3 << QSize(100, 100) << QRect(75, 71, 25, 15);
    QTest::newRow("kept inside a low board") << 5 << QSize(1000, 100) << QRect(510, 85, 250, 15);
    QTest::newRow("no board") << 2 << QSize(0, 0) << QRect(0, 0, 0, 0);
}

void TestClassInteractions::coverBoardPlaces()
{
    QFETCH(int, k);
    QFETCH(QSize, board);
    QFETCH(QRect, place);
    QCOMPARE(TQBroadCastPopoverInterface::coverBoardPlace(k, board), place);
}

void TestClassInteractions::coverBoardsStepAcrossTheBoard()
{
    TeachingClass c;
    QVERIFY(c.open());
    TQLiveBroadCastActivity *window = c.window;
    SimStudent *student = c.first;

    // Seven boards: six places of a run, then the run again. The run is the
    // program's: it starts wherever the last cover board left it.
    constexpr int kBoards = 7;
    for (int i = 0; i < kBoards; ++i)
        clickMenu(window, "barrierItem");
    QSize board;
    QList<QRect> seen;
    QTRY_VERIFY_WITH_TIMEOUT((seen = coverBoardsSeen(*student, &board)).size() >= kBoards, kWaitMs);
    QCOMPARE(seen.size(), kBoards);
    QVERIFY(board.width() > 100 && board.height() > 100);
    int k = -1;
    for (int candidate = 0; candidate < 6 && k < 0; ++candidate)
        if (TQBroadCastPopoverInterface::coverBoardPlace(candidate, board) == seen.first())
            k = candidate;
    QVERIFY2(k >= 0, "the first cover board lies at no place of the run");
    for (int i = 0; i < kBoards; ++i)
        QCOMPARE(seen.at(i), TQBroadCastPopoverInterface::coverBoardPlace((k + i) % 6, board));
    QCOMPARE(seen.at(6), seen.at(0));
    QVERIFY(!saveTestPicture(grabQuickView(window->quickView()), QStringLiteral("cover_boards")).isEmpty());
    QVERIFY(c.harness.close());
}

QTEST_MAIN(TestClassInteractions)
#include "tst_classinteractions.moc"
