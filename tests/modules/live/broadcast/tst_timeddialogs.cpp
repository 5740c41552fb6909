// The count-down and the sign-in as the teacher runs them in a teaching
// class: opened from the top menu, set up and ended with clicks on their own
// panels, while SimStudents in the class's channels sign in and read the
// class status snapshots that tell them what runs. The sign-in's report
// reaches the stand-in service.

#include "actions/status/TQSessionStatus.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/exercises/competitiveanswer/TQCompetitiveAnswerDialog.h"
#include "modules/live/exercises/countdown/TQCountDownLayout.h"
#include "modules/live/exercises/countdown/TQCountDownSettingDialog.h"
#include "modules/live/exercises/signin/TQSignInCreateDialog.h"
#include "modules/live/exercises/signin/TQSignInRunningDialog.h"
#include "platform/http/ApiPaths.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QUrlQuery>
#include <QtTest>

#include "ClassHarness.h"
#include "ClassroomDialogKit.h"
#include "SimStudent.h"
#include "TestClock.h"
#include "TestPictures.h"
#include "ToastTexts.h"
#include "VisibleQuickItem.h"

#include <memory>

class TestTimedDialogs : public QObject
{
    Q_OBJECT

private slots:
    void remainingText_data();
    void remainingText();
    void signInReportCountsEachStudentOnce();
    void countDownAsTheTeacherRunsIt();
    void signInAsTheTeacherRunsIt();
    void endedSignInStripMakesWayForAContest();
    void classEndsWithTheDialogsOpen();
    void classEndsWithASignInOpen_data();
    void classEndsWithASignInOpen();
};

void TestTimedDialogs::remainingText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("two minutes five") << 125 << "02:05";
    QTest::newRow("under a minute") << 59 << "00:59";
    QTest::newRow("ten minutes") << 600 << "10:00";
    QTest::newRow("out") << 0 << "00:00";
    QTest::newRow("below zero reads out") << -3 << "00:00";
}

void TestTimedDialogs::remainingText()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(TQSignInRunningDialog::formatRemaining(seconds), text);
}

void TestTimedDialogs::signInReportCountsEachStudentOnce()
{
    // No class: the dialog alone, on the settable clock.
    TestClock clock(1700000000000);
    TQSignInRunningDialog dialog(nullptr, nullptr);
    QSignalSpy shown(&dialog, &TQSignInRunningDialog::updateStudentSignInStatus_qml_signal);
    QSignalSpy times(&dialog, &TQSignInRunningDialog::updateRemainTimes);
    dialog.setupStudentList(2, {{"甲", 7, false}, {"乙", 8, false}}, 41, QStringLiteral("30001"));
    dialog.updateStudentSignIn(8, QStringLiteral("乙"));
    dialog.updateStudentSignIn(8, QStringLiteral("乙"));
    dialog.updateStudentSignIn(9, QStringLiteral("丙"));
    QCOMPARE(shown.size(), 2);
    QCOMPARE(dialog.signedInIds(), (QStringList{"8", "9"}));

    // A tick while the clock stands still says nothing.
    dialog.tick();
    QCOMPARE(times.size(), 0);
    clock.advance(1000);
    dialog.tick();
    // Out of time: one "00:00", then the ticks say nothing.
    clock.advance(1000);
    dialog.tick();
    clock.advance(1000);
    dialog.tick();
    QCOMPARE(times.size(), 2);
    QCOMPARE(times.at(0), (QVariantList{"00:01", false}));
    QCOMPARE(times.at(1), (QVariantList{"00:00", true}));
    // Taken after the time ran out too.
    dialog.updateStudentSignIn(7, QStringLiteral("甲"));

    ClassHarness harness;
    harness.clock().set(1700000123456);
    const QJsonObject report = QJsonDocument::fromJson(dialog.report()).object();
    QCOMPARE(report.value("timestamp").toString(), QStringLiteral("1700000123"));
    QCOMPARE(report.value("uids").toArray(), (QJsonArray{"8", "9", "7"}));
    QVERIFY(!dialog.report().contains(' '));
}

void TestTimedDialogs::countDownAsTheTeacherRunsIt()
{
    ClassHarness harness;
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    SimStudent *student = harness.addStudent(20001);
    QVERIFY(student);
    TQLiveBroadCastContext *context = window->context();
    // The count-down reads the product clock, held: it moves when the test
    // steps it.
    TestClock &clock = harness.clock();

    clickMenu(window, "countDownItem");
    QPointer<TQCountDownSettingDialog> setting = context->m_pCountDownSettingDialog;
    QVERIFY(setting);
    QTRY_VERIFY(setting->isVisible());
    QCOMPARE(setting->windowModality(), Qt::WindowModal);
    QCOMPARE(stepperValue(setting, "minutes"), 3);
    QCOMPARE(stepperValue(setting, "seconds"), 0);

    // No minutes: at least 10 seconds, and a click below stays there.
    for (int i = 0; i < 4; ++i)
        QVERIFY(step(setting, "minutes", "minus"));
    QCOMPARE(stepperValue(setting, "minutes"), 0);
    QCOMPARE(stepperValue(setting, "seconds"), 10);
    QVERIFY(step(setting, "seconds", "minus"));
    QCOMPARE(stepperValue(setting, "seconds"), 10);
    // A minute again: the seconds may go down to 0.
    QVERIFY(step(setting, "minutes", "plus"));
    QVERIFY(step(setting, "seconds", "minus"));
    QVERIFY(step(setting, "seconds", "minus"));
    QVERIFY(step(setting, "seconds", "minus"));
    QCOMPARE(stepperValue(setting, "seconds"), 0);
    QVERIFY(step(setting, "minutes", "minus"));
    QCOMPARE(stepperValue(setting, "seconds"), 10);
    QVERIFY(step(setting, "seconds", "plus"));
    QCOMPARE(stepperValue(setting, "seconds"), 15);
    QVERIFY(!saveTestPicture(pictureOf(setting), QStringLiteral("countdown_setting")).isEmpty());

    // No title chosen: the window says "倒计时", paused at 00:15.
    QVERIFY(click(setting, "okButton"));
    QTRY_VERIFY(setting.isNull());
    QPointer<TQCountDownLayout> running = context->m_pCountDownLayout;
    QVERIFY(running);
    QTRY_VERIFY(running->isVisible());
    QCOMPARE(running->totalSeconds(), 15);
    QCOMPARE(running->title(), QString());
    QCOMPARE(textOf(running, "countDownTitle"), QStringLiteral("倒计时"));
    QCOMPARE(textOf(running, "startPauseButton"), QStringLiteral("开始"));
    QCOMPARE(running->state(), int(TQCountDownLayout::kNone));
    QVERIFY(!saveTestPicture(pictureOf(running), QStringLiteral("countdown_paused")).isEmpty());

    // A second count-down is refused while this one exists.
    clickMenu(window, "countDownItem");
    QVERIFY(!context->m_pCountDownSettingDialog);

    // Started, it counts by the clock: a tick that comes late shows the time
    // left, not one second less.
    QVERIFY(click(running, "startPauseButton"));
    QCOMPARE(textOf(running, "startPauseButton"), QStringLiteral("暂停"));
    clock.advance(2400);
    running->tick();
    QCOMPARE(running->state(), int(TQCountDownLayout::kRunning));
    QCOMPARE(running->currentSeconds(), 13);
    QCOMPARE(running->timeLeft(), 13);
    // It runs to 0 and stays there, running, until it is ended.
    clock.advance(13000);
    QTRY_VERIFY_WITH_TIMEOUT(running->state() == TQCountDownLayout::kRunning && running->currentSeconds() == 0, kWaitMs);
    QVERIFY(!running->isTicking());
    QCOMPARE(textOf(running, "startPauseButton"), QStringLiteral("暂停"));
    QVERIFY(snapshotSeen(*student, [](const TQSessionStatus &s) {
        return s.countDownState == 1 && s.countDownTotal == 15 && s.countDownTitle.empty();
    }));
    QVERIFY(!saveTestPicture(pictureOf(running), QStringLiteral("countdown_out")).isEmpty());

    // A pause at 0 is a pause at 0.
    QVERIFY(click(running, "startPauseButton"));
    QCOMPARE(running->state(), int(TQCountDownLayout::kPaused));
    QCOMPARE(running->currentSeconds(), 0);
    QVERIFY(snapshotSeen(*student, [](const TQSessionStatus &s) {
        return s.countDownState == 2 && s.countDownCurrent == 0;
    }));

    // The compact strip shows the same time.
    QVERIFY(click(running, "minimiseButton"));
    QTRY_COMPARE(textOf(running, "compactTime"), QStringLiteral("00:00"));
    QVERIFY(!saveTestPicture(pictureOf(running), QStringLiteral("countdown_compact")).isEmpty());
    QVERIFY(click(running, "expandButton"));

    // Ended: the window goes and the students see no count-down.
    QVERIFY(click(running, "endButton"));
    QTRY_VERIFY(running.isNull());
    QVERIFY(!context->m_pCountDownLayout);
    QVERIFY(snapshotSeen(*student, [](const TQSessionStatus &s) { return s.countDownState == 0; }));

    // Cancelled, the setting makes none.
    clickMenu(window, "countDownItem");
    setting = context->m_pCountDownSettingDialog;
    QVERIFY(setting);
    QVERIFY(click(setting, "title_课间休息"));
    QVERIFY(click(setting, "cancelButton"));
    QTRY_VERIFY(setting.isNull());
    QVERIFY(!context->m_pCountDownLayout);
    QVERIFY(harness.close());
}

void TestTimedDialogs::signInAsTheTeacherRunsIt()
{
    ClassHarness harness;
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    SimStudent *first = harness.addStudent(20001);
    SimStudent *second = harness.addStudent(20002);
    QVERIFY(first && second);
    TQLiveBroadCastContext *context = window->context();
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    QTRY_VERIFY(course->hasOnlineStudent());
    int listed = 0;
    for (const CParticipantBean *p : course->participants)
        listed += p->getRoleType() == 0 ? 1 : 0;
    QVERIFY(listed >= 2);
    const auto requestsOfType2 = [&] {
        int n = 0;
        for (const StandInService::Request &r : harness.service().requestsTo(ApiPaths::kPushScheduleStatistics))
            for (const auto &field : r.form)
                n += field.first == QLatin1String("type") && field.second == QLatin1String("2") ? 1 : 0;
        return n;
    };

    // The count-downs read the product clock: held, their time moves only
    // when the test steps it.
    TestClock &clock = harness.clock();

    // Nobody signs in: closing sends no report.
    clickMenu(window, "signInItem");
    QPointer<TQSignInCreateDialog> create = context->m_pSignInCreateDialog;
    QVERIFY(create);
    QTRY_VERIFY(create->isVisible());
    QVERIFY(!saveTestPicture(pictureOf(create), QStringLiteral("signin_create")).isEmpty());
    QVERIFY(click(create, "startButton"));
    QTRY_VERIFY(create.isNull());
    QPointer<TQSignInRunningDialog> running = context->m_pRunningSignIn;
    QVERIFY(running);
    QCOMPARE(running->remainingSeconds(), 30);
    clock.advance(30000);
    running->tick();
    QCOMPARE(running->remainingSeconds(), 0);
    QTRY_COMPARE(textOf(running, "bottomButton"), QStringLiteral("关闭"));
    QVERIFY(click(running, "bottomButton"));
    QTRY_VERIFY(running.isNull());
    QVERIFY(!context->m_pRunningSignIn);
    QCOMPARE(requestsOfType2(), 0);

    // A minute, started at once: it waits for the last one's late touches,
    // and the students learn of it as it starts.
    clickMenu(window, "signInItem");
    create = context->m_pSignInCreateDialog;
    QVERIFY(create);
    QVERIFY(click(create, "duration_60"));
    QVERIFY(click(create, "startButton"));
    QTRY_VERIFY(create.isNull());
    running = context->m_pRunningSignIn;
    QVERIFY(running);
    const int id = running->signInId();
    QVERIFY(running->isStartHeld());
    QTRY_VERIFY(textOf(running, "startWaitText").contains(QRegularExpression(QStringLiteral("^[1-6]秒后开始$"))));
    QVERIFY(!panelItem(running, "timeLine"));
    QVERIFY(!saveTestPicture(pictureOf(running), QStringLiteral("signin_held")).isEmpty());
    QVERIFY(startedAtLast(running));
    QVERIFY(snapshotSeen(*first, [id](const TQSessionStatus &s) {
        return s.interactionType == 3 && s.interactionOptions == 1 && s.interactionID == id && s.interactionTime == 60;
    }));
    QTRY_COMPARE(textOf(running, "timeLine"), QStringLiteral("倒计时 01:00"));
    QVERIFY(!panelItem(running, "startWaitText"));
    QCOMPARE(textOf(running, "signInTitle"), QStringLiteral("签到学生(0/%1)").arg(listed));

    // One signs in twice, the other once: each counts once.
    QVERIFY(touchable(running));
    QCOMPARE(first->sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope), 0);
    QCOMPARE(first->sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope), 0);
    QCOMPARE(second->sendEnvelope(QStringLiteral("[-1,116,66]"), kControlEnvelope), 0);
    QTRY_COMPARE_WITH_TIMEOUT(running->signedInIds(), (QStringList{"20001", "20002"}), kWaitMs);
    // The first's repeat went before the second's sign-in, so it was seen.
    QCOMPARE(textOf(running, "signInTitle"), QStringLiteral("签到学生(2/%1)").arg(listed));
    // However long the students took, the clock stood still: a minute left.
    // A tick that comes late reads the time left, not one second less.
    QCOMPARE(running->remainingSeconds(), 60);
    clock.advance(2600);
    running->tick();
    QCOMPARE(running->remainingSeconds(), 57);
    QCOMPARE(textOf(running, "timeLine"), QStringLiteral("倒计时 00:57"));
    QVERIFY(!saveTestPicture(pictureOf(running), QStringLiteral("signin_running")).isEmpty());

    // Minimised it shows the time in a strip.
    QVERIFY(click(running, "bottomButton"));
    QTRY_COMPARE(textOf(running, "compactTime"),
                 QStringLiteral("签到:") + TQSignInRunningDialog::formatRemaining(running->remainingSeconds()));
    QVERIFY(!saveTestPicture(pictureOf(running), QStringLiteral("signin_compact")).isEmpty());
    QVERIFY(click(running, "expandButton"));

    // Out of time it stays and is closed by the teacher: the report goes.
    // The dialog's own timer sees the time run out.
    clock.advance(60000);
    QTRY_COMPARE(running->remainingSeconds(), 0);
    QTRY_COMPARE(textOf(running, "timeLine"), QStringLiteral("倒计时 00:00"));
    QVERIFY(!saveTestPicture(pictureOf(running), QStringLiteral("signin_out")).isEmpty());
    harness.clock().set(1700000123456);
    QVERIFY(click(running, "bottomButton"));
    QTRY_VERIFY(running.isNull());
    QTRY_COMPARE_WITH_TIMEOUT(requestsOfType2(), 1, kWaitMs);
    QString data;
    for (const StandInService::Request &r : harness.service().requestsTo(ApiPaths::kPushScheduleStatistics))
        for (const auto &field : r.form)
            if (field.first == QLatin1String("data"))
                data = field.second;
    QCOMPARE(data, QStringLiteral("{\"timestamp\":\"1700000123\",\"uids\":[\"20001\",\"20002\"]}"));
    QVERIFY(snapshotSeen(*first, [](const TQSessionStatus &s) { return s.interactionType == 0; }));
    QVERIFY(harness.close());
}

// A sign-in folded to its strip runs out of time: the strip ("签到:00:00"),
// which stood over the board, goes, and the page is whole again; the
// sign-in stays until "抢答" starts the contest: the ended sign-in is no
// running interaction. It closes as her "关闭" would close it, its report
// sent.
void TestTimedDialogs::endedSignInStripMakesWayForAContest()
{
    ClassHarness harness;
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    SimStudent *student = harness.addStudent(20001);
    QVERIFY(student);
    TQLiveBroadCastContext *context = window->context();
    QTRY_VERIFY(TQDataModelBean::m_pOngoingCourse->hasOnlineStudent());
    TestClock &clock = harness.clock();

    clickMenu(window, "signInItem");
    QPointer<TQSignInCreateDialog> create = context->m_pSignInCreateDialog;
    QVERIFY(create);
    QVERIFY(click(create, "startButton"));
    QTRY_VERIFY(create.isNull());
    QPointer<TQSignInRunningDialog> running = context->m_pRunningSignIn;
    QVERIFY(touchable(running));
    QCOMPARE(student->sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope), 0);
    QTRY_COMPARE_WITH_TIMEOUT(running->signedInIds(), QStringList{"20001"}, kWaitMs);
    QVERIFY(click(running, "bottomButton"));
    QTRY_VERIFY(!textOf(running, "compactTime").isEmpty());
    QVERIFY(running->isFolded());
    QTRY_VERIFY(running->height() < running->width());
    QVERIFY(!saveTestPicture(pictureOver(window, running), QStringLiteral("signin_folded_over_page")).isEmpty());
    clock.advance(30000);
    QTRY_COMPARE(textOf(running, "compactTime"), QStringLiteral("签到:00:00"));
    QTRY_VERIFY(!running->isVisible());
    QVERIFY(context->m_pRunningSignIn == running);
    QVERIFY(!saveTestPicture(pictureOver(window, running), QStringLiteral("signin_ended_page")).isEmpty());

    clickMenu(window, "competitiveAnswerItem");
    QTRY_VERIFY_WITH_TIMEOUT(context->m_pCompetitiveAnswerDialog, kWaitMs);
    QVERIFY(!toastTextsOf(window).contains(QStringLiteral("已经有答题器在工作了")));
    QTRY_VERIFY(running.isNull());
    const auto signInReports = [&harness] {
        int n = 0;
        for (const StandInService::Request &r : harness.service().requestsTo(ApiPaths::kPushScheduleStatistics))
            n += r.formValue(QStringLiteral("type")) == QLatin1String("2") ? 1 : 0;
        return n;
    };
    QTRY_COMPARE_WITH_TIMEOUT(signInReports(), 1, kWaitMs);
    QTRY_VERIFY(context->m_pCompetitiveAnswerDialog->isVisible());
    QVERIFY(!saveTestPicture(pictureOf(context->m_pCompetitiveAnswerDialog), QStringLiteral("contest_after_ended_signin"))
                 .isEmpty());
    QVERIFY(harness.close());
}

void TestTimedDialogs::classEndsWithTheDialogsOpen()
{
    // The dialogs reach the class through its context: they go before it.
    ClassHarness harness;
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    QVERIFY(harness.addStudent(20001));
    TQLiveBroadCastContext *context = window->context();
    QTRY_VERIFY(TQDataModelBean::m_pOngoingCourse->hasOnlineStudent());
    clickMenu(window, "countDownItem");
    QPointer<TQCountDownSettingDialog> setting = context->m_pCountDownSettingDialog;
    QVERIFY(click(setting, "okButton"));
    QTRY_VERIFY(setting.isNull());
    QPointer<TQCountDownLayout> countDown = context->m_pCountDownLayout;
    clickMenu(window, "signInItem");
    QVERIFY(click(context->m_pSignInCreateDialog, "startButton"));
    QPointer<TQSignInRunningDialog> signIn = context->m_pRunningSignIn;
    QVERIFY(countDown && signIn);
    QVERIFY(harness.close());
    QVERIFY(countDown.isNull() && signIn.isNull());
}

void TestTimedDialogs::classEndsWithASignInOpen_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("signs");
    QTest::newRow("running") << "running" << true;
    QTest::newRow("minimised") << "minimised" << true;
    QTest::newRow("out of time, still open") << "out of time" << true;
    QTest::newRow("nobody signed in") << "running" << false;
}

void TestTimedDialogs::classEndsWithASignInOpen()
{
    // The class closes with the sign-in still open: who signed in is
    // reported all the same, once.
    QFETCH(QString, state);
    QFETCH(bool, signs);
    ClassHarness harness;
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    SimStudent *first = harness.addStudent(20001);
    SimStudent *second = harness.addStudent(20002);
    QVERIFY(first && second);
    TQLiveBroadCastContext *context = window->context();
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    QTRY_VERIFY_WITH_TIMEOUT(course->getOnlineUserIds().size() >= 2, kWaitMs);
    TestClock &clock = harness.clock();
    TestLogCapture log;

    clickMenu(window, "signInItem");
    QVERIFY(click(context->m_pSignInCreateDialog, "startButton"));
    QPointer<TQSignInRunningDialog> running = context->m_pRunningSignIn;
    QVERIFY(running);
    QTRY_VERIFY(running->isVisible());
    if (signs) {
        // A question's answer (several options) is no sign-in.
        QVERIFY(touchable(running));
        QCOMPARE(second->sendEnvelope(QStringLiteral("[-1,116,65_66]"), kControlEnvelope), 0);
        QCOMPARE(first->sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope), 0);
        QVERIFY(logged(log, QStringLiteral("handleAnswer user 20002 sent a question's answer to the sign-in, dropped")));
        QTRY_COMPARE_WITH_TIMEOUT(running->signedInIds(), QStringList{"20001"}, kWaitMs);
        QTRY_VERIFY(textOf(running, "signInTitle").startsWith(QStringLiteral("签到学生(1/")));
    }
    if (state == QLatin1String("minimised")) {
        QVERIFY(click(running, "bottomButton"));
        QTRY_VERIFY(textOf(running, "compactTime").startsWith(QStringLiteral("签到:")));
    } else if (state == QLatin1String("out of time")) {
        clock.advance(30000);
        running->tick();
        QTRY_COMPARE(textOf(running, "bottomButton"), QStringLiteral("关闭"));
    }
    QVERIFY(!saveTestPicture(pictureOf(running), QStringLiteral("signin_at_close_%1").arg(QTest::currentDataTag()))
                 .isEmpty());

    const QString stamp = QString::number(clock.now() / 1000);
    QVERIFY(harness.close());
    QVERIFY(running.isNull());
    const auto reports = [&] {
        QStringList data;
        for (const StandInService::Request &r : harness.service().requestsTo(ApiPaths::kPushScheduleStatistics)) {
            QString type, text;
            for (const auto &field : r.form) {
                if (field.first == QLatin1String("type"))
                    type = field.second;
                else if (field.first == QLatin1String("data"))
                    text = field.second;
            }
            if (type == QLatin1String("2"))
                data << text;
        }
        return data;
    };
    if (!signs) {
        QCOMPARE(reports(), QStringList());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(reports(),
                              QStringList{QStringLiteral("{\"timestamp\":\"%1\",\"uids\":[\"20001\"]}").arg(stamp)},
                              kWaitMs);
}

QTEST_MAIN(TestTimedDialogs)
#include "tst_timeddialogs.moc"
