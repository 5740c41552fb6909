// The end of a class in the test process, through the class harness against
// the stand-in service and the stand-in real-time SDK: the close question by
// course kind and what cancelling it keeps, exits under way that ask
// nothing, the teardown's control actions reaching simulated students before
// the teacher leaves the channel, the off-line report the stand-in service
// receives, a window that never connected, the kick-out of a second sign-in
// (also while a modal box is open), quit run twice, and twenty classes opened
// and closed (run under ASan/LSan by scripts/sanitize).
#include "ClassHarness.h"
#include "SimStudent.h"
#include "TestClock.h"
#include "TestLogCapture.h"

#include "base/dialog/CDialogManager.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/login/LoginManager.h"
#include "platform/http/ApiPaths.h"
#include "rtsdk/StandInControl.h"

#include <QAbstractEventDispatcher>
#include <QDateTime>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr qint64 kStudentA = 20001;
constexpr qint64 kStudentB = 20002;
const QString kAskLine = QStringLiteral("TQLiveBroadCastActivity::closeEvent twoButtonDialog return %1");
// The button counts down ten seconds.
const QString kKickoutBox = QStringLiteral("提示|另外一台设备登录了您的账号在上课.|退出(10)");

QString teacherLogin()
{
    return LoginManager::getUserID() + QStringLiteral("_rtm");
}

QJsonObject patched(QJsonObject detail, const QJsonObject &patch)
{
    for (auto it = patch.begin(); it != patch.end(); ++it)
        detail.insert(it.key(), it.value());
    return detail;
}

// The ids of the timers the window has registered now, with their intervals.
QList<QPair<int, int>> windowTimers(QObject *window)
{
    QList<QPair<int, int>> timers;
    for (const QAbstractEventDispatcher::TimerInfo &info :
         QAbstractEventDispatcher::instance()->registeredTimers(window))
        timers << qMakePair(info.timerId, info.interval);
    std::sort(timers.begin(), timers.end());
    return timers;
}

// The off-line reports the stand-in service received.
QList<StandInService::Request> offlineReports(const StandInService &service)
{
    QList<StandInService::Request> reports;
    for (const StandInService::Request &request : service.requestsTo(ApiPaths::kPushCourseScheduleFeedback))
        if (request.formValue(QStringLiteral("feedbackType")) == QLatin1String("6"))
            reports << request;
    return reports;
}

// The teardown texts (106 writing revoked, 121 off the stage, 155 the teacher
// off the stage) among what the student got before the teacher left the main
// channel; `left` says whether that leave was seen at all.
QStringList teardownTextsBeforeLeave(const SimStudent &student, bool *left)
{
    QStringList texts;
    *left = false;
    const QString leave = QStringLiteral("member left %1 in %2").arg(teacherLogin(), student.mainChannel());
    for (const QString &entry : student.timeline()) {
        if (entry == leave) {
            *left = true;
            break;
        }
        for (const char *code : {",106,", ",121,", ",155,"})
            if (entry.startsWith(QLatin1String("envelope ")) && entry.contains(QLatin1String(code)))
                texts << entry.mid(9);
    }
    return texts;
}

} // namespace

class TestClassClose : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void closeQuestion_data();
    void closeQuestion();
    void cancelKeepsTheClassRunning();
    void exitUnderWayAsksNothing_data();
    void exitUnderWayAsksNothing();
    void teardownReachesStudentsBeforeTheLeave();
    void neverConnectedWindowOnlyReports();
    void kickoutClosesWithoutAsking();
    void kickoutDuringAModalBoxClosesAfterIt();
    void quitTwiceIsHarmless();
    void openAndCloseTwentyClasses();
};

void TestClassClose::init()
{
    // Each case is a first entry: no course of an earlier class.
    delete TQDataModelBean::m_pOngoingCourse;
    TQDataModelBean::m_pOngoingCourse = nullptr;
}

void TestClassClose::closeQuestion_data()
{
    QTest::addColumn<int>("priceType");
    QTest::addColumn<QString>("question");

    QTest::newRow("live class") << 0 << QStringLiteral("确定退出教室?");
    QTest::newRow("password big class")
        << 3 << QStringLiteral("当前是口令大班课,不在教室期间学生将无法继续观看，确定退出教室吗？");
    QTest::newRow("WeChat big class")
        << 4 << QStringLiteral("当前是微信大班课,不在教室期间学生将无法继续观看，确定退出教室吗？");
    // Before the course detail there is no course to tell the kind.
    QTest::newRow("no course yet") << -1 << QStringLiteral("确定退出教室?");
}

void TestClassClose::closeQuestion()
{
    QFETCH(int, priceType);
    QFETCH(QString, question);
    ClassHarness harness;
    QVERIFY(harness.isReady());
    if (priceType < 0) {
        StandInService::Reply late = StandInService::Reply::ok(harness.fixtureCourseDetail());
        late.delayMs = 60000;
        harness.service().setReply(ApiPaths::kGetCourseScheduleDetailForLecturer, late);
    } else {
        // A big class ends a while from now, or it would not be let in.
        const QString end = QDateTime::currentDateTime().addSecs(3600).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        harness.setCourseDetail(
            patched(harness.fixtureCourseDetail(), {{"price_type", priceType}, {"course_end_time", end}}));
    }
    TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    if (priceType >= 0)
        QTRY_VERIFY(TQDataModelBean::m_pOngoingCourse && TQDataModelBean::m_pOngoingCourse->price_type == priceType);
    QTest::qWait(100);

    QPointer<TQLiveBroadCastActivity> guard(window);
    harness.answerDialogs(ModalAnswerer::PressSecond);
    QStringList before = harness.dialogTexts();
    TestLogCapture log;
    window->close();
    QVERIFY(guard);
    QVERIFY(!window->hasQuit());
    QCOMPARE(harness.dialogTexts().mid(before.size()), QStringList{QLatin1Char('|') + question + "|退出,取消"});
    QCOMPARE(log.messages().filter(kAskLine.arg(1)).size(), 1);

    before = harness.dialogTexts();
    QSignalSpy closed(window, &TQLiveBroadCastActivity::closed);
    harness.answerDialogs(ModalAnswerer::PressFirst);
    window->close();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(harness.dialogTexts().mid(before.size()), QStringList{QLatin1Char('|') + question + "|退出,取消"});
    QCOMPARE(log.messages().filter(kAskLine.arg(0)).size(), 1);
    QTRY_VERIFY(guard.isNull());
}

void TestClassClose::cancelKeepsTheClassRunning()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    QVERIFY(harness.waitForTeaching());
    TQRealTimeManager *manager = window->context()->m_pRealTimeManager;
    QTRY_VERIFY(window->statusTickCount() > 0);

    // Escape is no answer either: the class stays.
    for (ModalAnswerer::Answer answer : {ModalAnswerer::PressSecond, ModalAnswerer::Escape}) {
        harness.answerDialogs(answer);
        window->close();
        QVERIFY(window->isVisible());
        QVERIFY(window->context() && window->context()->teachingStarted);
        QCOMPARE(window->context()->m_pRealTimeManager, manager);
        QVERIFY(manager->isRTCLoaded());
        QVERIFY(manager->isDataChannelLoggedIn());
        QVERIFY(window->isStatusTimerActive());
        QVERIFY(rtsdk::StandInControl::isOnline(teacherLogin().toStdString()));
    }
    // The tick still runs.
    const int ticks = window->statusTickCount();
    QTRY_VERIFY(window->statusTickCount() > ticks);
    QCOMPARE(harness.dialogTexts().size(), 2);
    QVERIFY(offlineReports(harness.service()).isEmpty());
}

void TestClassClose::exitUnderWayAsksNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("exitClassTimes");
    QTest::addColumn<QStringList>("boxes");

    QTest::newRow("refused entry") << QStringLiteral("refused") << 6 << QStringList{QStringLiteral("|课程已结束|知道了")};
    QTest::newRow("kick-out") << QStringLiteral("kickout") << 0 << QStringList();
    // The teacher presses the close button while the exit counts.
    QTest::newRow("close pressed during the exit") << QStringLiteral("pressed") << 0 << QStringList();
}

void TestClassClose::exitUnderWayAsksNothing()
{
    QFETCH(QString, how);
    QFETCH(int, exitClassTimes);
    QFETCH(QStringList, boxes);
    ClassHarness harness;
    QVERIFY(harness.isReady());
    if (how == QLatin1String("refused"))
        harness.setCourseDetail(
            patched(harness.fixtureCourseDetail(), {{"entry_class_state", 0}, {"entry_class_state_info", "课程已结束"}}));
    // Any question would be left open with "退出" never pressed.
    harness.answerDialogs(ModalAnswerer::PressFirst);
    TestLogCapture log;
    QPointer<TQLiveBroadCastActivity> window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    QSignalSpy closed(window.data(), &TQLiveBroadCastActivity::closed);
    if (how != QLatin1String("refused")) {
        QVERIFY(harness.waitForTeaching());
        window->closeForKickout();
        if (how == QLatin1String("pressed"))
            window->close();
    }
    QTRY_VERIFY(window.isNull());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(harness.dialogTexts(), boxes);
    QCOMPARE(log.messages().filter(QStringLiteral("TQLiveBroadCastActivity::closeEvent mExitClassTimes %1")
                                       .arg(exitClassTimes)).size(),
             1);
    QVERIFY(log.messages().filter(QStringLiteral("twoButtonDialog return")).isEmpty());
}

void TestClassClose::teardownReachesStudentsBeforeTheLeave()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    SimStudent *a = harness.addStudent(kStudentA);
    SimStudent *b = harness.addStudent(kStudentB);
    QVERIFY(a && b);
    // The clock is held from before the class starts, so that the class's
    // start is read from it and a slow start adds no second to its length.
    TestClock &clock = harness.clock();
    TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    QVERIFY(harness.waitForTeaching());
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;

    // Both students and the teacher on the stage, A writing, as the
    // popovers leave them.
    course->getParticipant(kStudentA)->mPickedForTalk = 1;
    course->getParticipant(kStudentB)->mPickedForTalk = 1;
    course->getParticipant(kStudentA)->mWritingEnabled = true;
    course->mTeacherOnStage = 1;
    course->mDefaultStudentAudioOn = true;

    // The class lasted two minutes and five seconds.
    clock.advance(125000);
    QVERIFY(harness.close());

    const QString teacher = LoginManager::getUserID();
    // Writing first, then the stage: the teacher's own place before the
    // students'.
    const QStringList expected{
        QStringLiteral("[-1,106,%1,8]").arg(kStudentA),
        QStringLiteral("[-1,155,%1]").arg(teacher),
        QStringLiteral("[-1,121,%1]").arg(kStudentA),
        QStringLiteral("[-1,121,%1]").arg(kStudentB),
    };
    for (SimStudent *student : {a, b}) {
        bool left = false;
        QVERIFY(SimStudent::waitUntil([student, &left] {
            teardownTextsBeforeLeave(*student, &left);
            return left;
        }));
        const QStringList texts = teardownTextsBeforeLeave(*student, &left);
        QVERIFY2(texts.join(QLatin1Char(' ')) == expected.join(QLatin1Char(' ')),
                 qPrintable(texts.join(QLatin1Char(' ')) + QStringLiteral(" / ") + student->timeline().join(QLatin1Char('\n'))));
    }
    QCOMPARE(course->getParticipant(kStudentA)->mWritingEnabled, false);
    QCOMPARE(course->getParticipant(kStudentA)->mPickedForTalk, 0);
    QCOMPARE(course->mTeacherOnStage, 0);

    // The off-line report counts the class's own seconds.
    QTRY_COMPARE(offlineReports(harness.service()).size(), 1);
    const QList<StandInService::Request> reports = offlineReports(harness.service());
    const StandInService::Request &report = reports.first();
    QCOMPARE(report.formValue(QStringLiteral("feedbackStr")), QStringLiteral("get_off_line_class_windows"));
    QCOMPARE(report.formValue(QStringLiteral("targetUserID")), teacher);
    QCOMPARE(report.formValue(QStringLiteral("courseScheduleID")), QStringLiteral("30001"));
    QCOMPARE(report.formValue(QStringLiteral("timeIntervalSinceClassStart")), QStringLiteral("125"));
}

void TestClassClose::neverConnectedWindowOnlyReports()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    SimStudent *student = harness.addStudent(kStudentA);
    QVERIFY(student);
    StandInService::Reply late = StandInService::Reply::ok(harness.fixtureCourseDetail());
    late.delayMs = 60000;
    harness.service().setReply(ApiPaths::kGetCourseScheduleDetailForLecturer, late);
    TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    QTRY_VERIFY(window->getDrawLayout());
    QVERIFY(harness.service().waitForRequests(1));

    QVERIFY(harness.close());
    QTRY_COMPARE(offlineReports(harness.service()).size(), 1);
    QCOMPARE(offlineReports(harness.service()).first().formValue(QStringLiteral("timeIntervalSinceClassStart")),
             QStringLiteral("0"));
    // No channel was joined, so none was left and nothing was sent in it.
    QVERIFY(rtsdk::StandInControl::serviceOf(teacherLogin().toStdString()).empty());
    QVERIFY(rtsdk::StandInControl::waitIdle());
    QVERIFY(student->envelopes().isEmpty());
}

void TestClassClose::kickoutClosesWithoutAsking()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    harness.answerDialogs(ModalAnswerer::PressFirst);
    QPointer<TQLiveBroadCastActivity> window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    QVERIFY(harness.waitForTeaching());
    QSignalSpy closed(window.data(), &TQLiveBroadCastActivity::closed);
    TestLogCapture log;

    // The message channel reports a sign-in elsewhere (reason 8).
    QCOMPARE(rtsdk::StandInControl::forceConnectionState(teacherLogin().toStdString(), 5, 8), 1);
    QTRY_VERIFY(window.isNull());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(harness.dialogTexts(), QStringList{kKickoutBox});
    QCOMPARE(log.messages().filter(QStringLiteral("user Kickout")).size(), 1);
    QCOMPARE(log.messages().filter(QStringLiteral("will close")).size(), 1);
    QTRY_COMPARE(offlineReports(harness.service()).size(), 1);
}

void TestClassClose::kickoutDuringAModalBoxClosesAfterIt()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    QPointer<TQLiveBroadCastActivity> window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    QVERIFY(harness.waitForTeaching());
    QSignalSpy closed(window.data(), &TQLiveBroadCastActivity::closed);

    // A box of the class waits for the teacher when the kick-out comes.
    TestLogCapture log;
    QTimer::singleShot(0, window, [&window] { window->closeForKickout(); });
    harness.answerDialogs(ModalAnswerer::PressSecond);
    const int answer = CDialogManager::twoButtonDialog(window, QString(), QStringLiteral("换一页?"),
                                                       QStringLiteral("换"), QStringLiteral("不换"));
    QCOMPARE(log.messages().filter(QStringLiteral("will close")).size(), 1);
    // The box was answered, not torn down with its window, which is still
    // whole.
    QCOMPARE(answer, 1);
    QVERIFY(window);
    QVERIFY(!window->hasQuit());

    QTRY_VERIFY(window.isNull());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(harness.dialogTexts(), QStringList{QStringLiteral("|换一页?|换,不换")});
}

void TestClassClose::quitTwiceIsHarmless()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    QPointer<TQLiveBroadCastActivity> window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    QVERIFY(harness.waitForTeaching());
    QSignalSpy closed(window.data(), &TQLiveBroadCastActivity::closed);

    window->quit();
    window->quit();
    QCOMPARE(closed.count(), 1);
    QVERIFY(window->hasQuit());
    QVERIFY(!window->context());
    QVERIFY(!window->quickView());
    QVERIFY(!window->getDrawLayout());
    QVERIFY(!window->userListManager());
    QVERIFY(!window->teachingAssistant());
    QVERIFY(!window->getTopMenuObject());
    QVERIFY(!window->getShapeLayout());
    QVERIFY(!window->getBrushSetting());
    QVERIFY(!window->getPPTPlayerLayout());
    QVERIFY(!window->getVideoCardPlayerLayout());
    QVERIFY(!window->getBroadcastViewModel());
    QVERIFY(!window->rotateSettingDialog());
    QVERIFY(!window->isPostDelayTimerActive());
    QVERIFY(windowTimers(window).isEmpty());
    QTRY_COMPARE(offlineReports(harness.service()).size(), 1);

    // The close that follows asks nothing and does it no more.
    window->close();
    QTRY_VERIFY(window.isNull());
    QCOMPARE(closed.count(), 1);
    QVERIFY(harness.dialogTexts().isEmpty());
}

void TestClassClose::openAndCloseTwentyClasses()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    SimStudent *student = harness.addStudent(kStudentA);
    QVERIFY(student);
    for (int i = 0; i < 20; ++i) {
        TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
        TQRealTimeManager *manager = window->context()->m_pRealTimeManager;
        QTRY_VERIFY(manager->isRTCLoaded() && manager->isDataChannelLoggedIn());
        window->startTeachingOrLearning();
        QVERIFY2(harness.close(), qPrintable(QString::number(i)));
        QTRY_VERIFY(!rtsdk::StandInControl::isOnline(teacherLogin().toStdString()));
    }
    QTRY_COMPARE(offlineReports(harness.service()).size(), 20);
}

QTEST_MAIN(TestClassClose)
#include "tst_classclose.moc"
