// The class's timers, on a class window opened through the class harness
// (the stand-in service answers over HTTP, the stand-in SDK carries the
// actions to simulated students): the status tick driven tick by tick on the
// settable clock (the window's own one-second timer is stopped first, so no
// test waits real seconds) with what each tick sent to a student and to the
// service; who student rotation swaps; the empty-room exit with its shade
// and the close six post-delay ticks later, the exit dropped when a student
// comes back, the class types that never exit by an empty room and the
// rehearsal's exit; the session snapshot as a student decodes it, the
// teacher's camera in it around the engine's fallback to audio; board
// drawing reaching a student by the running tick alone; and a class of
// thirty joining at once, whose permission requests leave one a tick
// without holding back the teacher's revoke.
#include "ClassHarness.h"
#include "SimStudent.h"
#include "TestClock.h"
#include "TestLogCapture.h"
#include "TQRealTimeManagerProbe.h"

#include "actions/status/TQSessionStatus.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/TQStageTimeTracker.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQDrawShadeView.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "modules/live/videocard/TQVideoCardPlayerLayout.h"
#include "modules/login/LoginManager.h"
#include "platform/http/ApiPaths.h"
#include "rtsdk/StandInControl.h"
#include "utils/TimeUtils.h"

#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A student who is no participant of the course: he receives what the class
// sends without counting as somebody online.
constexpr qint64 kWatcher = 29999;
const char *const kEmptyRoomText = "5分钟没有学生在线了，直播将退出";
const char *const kRehearsalText = "马上就要开课了，模课将退出";

CourseDetailBean *course()
{
    return TQDataModelBean::m_pOngoingCourse;
}

qint64 secsOf(const QJsonObject &detail, const char *key)
{
    return dateStringToSecs(detail.value(QLatin1String(key)).toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The shade over the board with its text, or null when none shows.
TQDrawShadeView *shade(TQLiveBroadCastActivity *window)
{
    for (TQDrawShadeView *view : window->quickView()->rootObject()->findChildren<TQDrawShadeView *>())
        if (view->isVisible())
            return view;
    return nullptr;
}

QString shadeText(TQLiveBroadCastActivity *window)
{
    TQDrawShadeView *view = shade(window);
    return view ? QString::fromStdString(view->message()) : QString();
}

// One tick of the status timer as the window's timer would give it, at tick `n`.
void tickAt(TQLiveBroadCastActivity *window, int n)
{
    window->setStatusTickCount(n - 1);
    window->timedStatusCheck();
}

// A live class that teaches, with its own status timer stopped (unless
// told otherwise) so that the test drives the ticks.
struct TimerClass
{
    explicit TimerClass(int type = TQLiveBroadCastActivity::kLiveClass, const QJsonObject &detail = QJsonObject(),
                        qint64 watcher = 0, bool testDrivesTicks = true)
    {
        if (!harness.isReady())
            return;
        if (!detail.isEmpty())
            harness.setCourseDetail(detail);
        if (watcher)
            student = harness.addStudent(watcher);
        window = harness.open(type, QSize(1350, 800));
        if (!harness.waitForTeaching() || !window->drawManager())
            return;
        if (testDrivesTicks) {
            window->stopStatusTimer();
            course()->mSessionStatusDue = 0;
        }
        ready = !watcher || student;
    }

    // Waits until everything the class sent so far has reached the student
    // (a video-card status sent now arrives after it), and answers how many
    // snapshots he has then: the next one is the test's own, not a late one
    // from the start. -1 on time-out.
    int snapshotsSoFar()
    {
        const int marks = student->receivedRecords(164).size();
        window->composeVideoCardStatusAndSend();
        if (!SimStudent::waitUntil([&] { return student->receivedRecords(164).size() > marks; }))
            return -1;
        return student->receivedRecords(109).size();
    }

    ClassHarness harness;
    QPointer<TQLiveBroadCastActivity> window;
    SimStudent *student = nullptr;
    bool ready = false;
};

} // namespace

class TestClassTimers : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void tickSchedule_data();
    void tickSchedule();
    void pendingSnapshotsGoOnTheNextTicks();
    void rotation_data();
    void rotation();
    void emptyRoomExit();
    void droppedExitResetsItsCounters();
    void noEmptyRoomExitOutsideLiveClasses_data();
    void noEmptyRoomExitOutsideLiveClasses();
    void rehearsalExit();
    void sessionSnapshot_data();
    void sessionSnapshot();
    void boardDrawingReachesAStudentByTheTick();
    void joiningClassDoesNotHoldARevokeBack();
    void teacherVideoInTheSnapshot();
    void spokeRecentlyOnHisTile_data();
    void spokeRecentlyOnHisTile();

private:
    // The tick schedule's rows share one class: each row sets the tick it
    // needs, and opening a class for each row was most of this program's
    // time on a busy machine.
    std::unique_ptr<TimerClass> m_tickClass;
};

void TestClassTimers::cleanup()
{
    // Only one class may be open at a time: the shared one closes with the
    // schedule's last row, or with a row that failed and may have left it
    // half way.
    if (m_tickClass && (QTest::currentTestFailed() || QTest::currentDataTag() == QByteArray("95100 both, statistics first")))
        m_tickClass.reset();
}

void TestClassTimers::tickSchedule_data()
{
    QTest::addColumn<int>("tick");
    QTest::addColumn<bool>("snapshot");
    QTest::addColumn<bool>("rotation");
    // Pushes to the service, in the order they went out.
    QTest::addColumn<QStringList>("pushes");

    const QString stats = ApiPaths::kPushLiveStatistics;
    const QString spans = ApiPaths::kPushScheduleStatistics;
    QTest::newRow("1") << 1 << false << false << QStringList();
    QTest::newRow("3") << 3 << true << false << QStringList();
    QTest::newRow("4") << 4 << false << false << QStringList();
    QTest::newRow("20 (every 10)") << 20 << true << false << QStringList();
    QTest::newRow("27") << 27 << true << false << QStringList();
    QTest::newRow("29") << 29 << false << false << QStringList();
    QTest::newRow("30") << 30 << true << false << QStringList();
    QTest::newRow("33 (past the first half minute)") << 33 << false << false << QStringList();
    QTest::newRow("40") << 40 << true << false << QStringList();
    QTest::newRow("60 rotation") << 60 << true << true << QStringList();
    QTest::newRow("300 statistics") << 300 << true << true << QStringList{stats};
    QTest::newRow("317 stage spans") << 317 << false << false << QStringList{spans};
    QTest::newRow("95100 both, statistics first") << 95100 << true << true << QStringList{stats, spans};
}

void TestClassTimers::tickSchedule()
{
    QFETCH(int, tick);
    QFETCH(bool, snapshot);
    QFETCH(bool, rotation);
    QFETCH(QStringList, pushes);

    if (!m_tickClass)
        m_tickClass = std::make_unique<TimerClass>(TQLiveBroadCastActivity::kLiveClass, QJsonObject(), kWatcher);
    TimerClass &c = *m_tickClass;
    QVERIFY(c.ready);
    course()->mSessionStatusDue = 0;
    // One student with a stage-time record, so the spans push has something.
    course()->mStageTimeTracker->addSpan(20001, 1, c.harness.clock().now() - 60000, -1);
    QMap<QString, int> pushesBefore;
    for (const QString &path : {ApiPaths::kPushLiveStatistics, ApiPaths::kPushScheduleStatistics})
        pushesBefore[path] = c.harness.service().requestsTo(path).size();
    const int snapshotsBefore = c.snapshotsSoFar();
    QVERIFY(snapshotsBefore >= 0);
    TestLogCapture log;

    tickAt(c.window, tick);
    QCOMPARE(c.window->statusTickCount(), tick);
    // The tick makes its requests before it returns; whatever the class
    // requests later, when the test lets events run, is not the tick's.
    const QStringList requested = log.messages().filter(QStringLiteral("httpRequest::exec mUrl="));

    // The same mark after the tick: whatever the tick sent arrived before it.
    QCOMPARE(c.snapshotsSoFar() - snapshotsBefore, snapshot ? 1 : 0);

    const QString rotated = QStringLiteral("rotateStudentInBigClass rotate student timeAcc %1").arg(tick);
    QCOMPARE(log.messages().filter(rotated).size(), rotation ? 1 : 0);

    // The tick requested the pushes alone, in this order, and they reach the
    // service. Only they are counted there: the class's other requests (the
    // watcher's look-up and its tries again) arrive whenever a busy machine
    // lets them, before or after the tick.
    const QString stats = ApiPaths::kPushLiveStatistics;
    const QString spans = ApiPaths::kPushScheduleStatistics;
    QStringList sent;
    for (const QString &line : requested)
        sent << (line.contains(stats) ? stats : line.contains(spans) ? spans : line);
    QCOMPARE(sent, pushes);
    for (const QString &path : {stats, spans})
        QTRY_COMPARE(c.harness.service().requestsTo(path).size() - pushesBefore[path], int(pushes.count(path)));
    if (pushes.contains(ApiPaths::kPushLiveStatistics)) {
        const StandInService::Request r = c.harness.service().requestsTo(ApiPaths::kPushLiveStatistics).last();
        QCOMPARE(r.formValue(QStringLiteral("courseScheduleID")), QStringLiteral("30001"));
        QVERIFY(r.formValue(QStringLiteral("lecturerData")).endsWith(QStringLiteral("_%1\"]").arg(tick)));
    }
}

void TestClassTimers::pendingSnapshotsGoOnTheNextTicks()
{
    TimerClass c(TQLiveBroadCastActivity::kLiveClass, QJsonObject(), kWatcher);
    QVERIFY(c.ready);
    // Two owed snapshots between the regular ones (31 and 32 send none).
    course()->mSessionStatusDue = 2;
    const int before = c.student->receivedRecords(109).size();
    for (int tick : {31, 32, 33, 34})
        tickAt(c.window, tick);
    QCOMPARE(course()->mSessionStatusDue, 0);
    // Two video-card sends owed after the player stopped go the same way.
    c.window->getVideoCardPlayerLayout()->mStatusSendsOwed = 2;
    for (int tick : {35, 36, 37})
        tickAt(c.window, tick);
    QCOMPARE(c.window->getVideoCardPlayerLayout()->mStatusSendsOwed, 0);
    QVERIFY(SimStudent::waitUntil([&] { return c.student->receivedRecords(164).size() == 2; }));
    QCOMPARE(c.student->receivedRecords(109).size() - before, 2);
}

using Participants = std::function<void(CourseDetailBean &, qint64 now)>;
Q_DECLARE_METATYPE(Participants)

void TestClassTimers::rotation_data()
{
    QTest::addColumn<Participants>("setup");
    // Who is in the video room afterwards, by id.
    QTest::addColumn<QList<int>>("room");

    const auto none = [](CourseDetailBean &, qint64) {};
    QTest::newRow("the earliest stayer makes room") << Participants(none) << QList<int>{20002, 20003};
    QTest::newRow("on stage stays")
        << Participants([](CourseDetailBean &c, qint64) { c.getParticipant(20001)->mPickedForTalk = 1; })
        << QList<int>{20001, 20003};
    QTest::newRow("writing stays")
        << Participants([](CourseDetailBean &c, qint64) { c.getParticipant(20001)->mWritingEnabled = true; })
        << QList<int>{20001, 20003};
    QTest::newRow("off line 6,000 ms ago stays")
        << Participants([](CourseDetailBean &c, qint64 now) {
               c.getParticipant(20001)->mTimeStampOfflineReported = now - 6000;
           })
        << QList<int>{20001, 20003};
    QTest::newRow("off line 6,001 ms ago makes room")
        << Participants([](CourseDetailBean &c, qint64 now) {
               c.getParticipant(20001)->mTimeStampOfflineReported = now - 6001;
           })
        << QList<int>{20002, 20003};
    QTest::newRow("nobody waiting")
        << Participants([](CourseDetailBean &c, qint64) { c.getParticipant(20003)->mClassJoinedInData = false; })
        << QList<int>{20001, 20002};
}

void TestClassTimers::rotation()
{
    QFETCH(Participants, setup);
    QFETCH(QList<int>, room);

    TimerClass c;
    QVERIFY(c.ready);
    CourseDetailBean &current = *course();
    TQUserListManager &list = *c.window->userListManager();
    // 小明 and 小红 entered the video room in this order five minutes ago;
    // Leo is online outside it.
    for (int id : {20001, 20002}) {
        list.addRemoteUser(TQRemoteUser(id, "", false));
        c.harness.clock().advance(1);
    }
    c.harness.clock().advance(current.mRotationSeconds * 1000);
    current.getParticipant(20003)->mClassJoinedInData = true;
    setup(current, c.harness.clock().now());
    c.window->context()->participantsChanged = false;

    c.window->rotateStudentInBigClass();

    QList<int> inRoom;
    for (int id : {20001, 20002, 20003})
        if (list.hasRemoteUser(id))
            inRoom << id;
    QCOMPARE(inRoom, room);
    const bool rotated = room.contains(20003);
    QCOMPARE(current.mSessionStatusDue, rotated ? 1 : 0);
    QCOMPARE(c.window->context()->participantsChanged, rotated);
}

void TestClassTimers::emptyRoomExit()
{
    TimerClass c;
    QVERIFY(c.ready);
    QVERIFY(!course()->hasOnlineStudentOrBystander());
    QSignalSpy closed(c.window.data(), &TQLiveBroadCastActivity::closed);
    TestLogCapture log;

    // The empty-room count only moves on multiples of 10.
    for (int tick = 10; tick < 300; tick += 10)
        tickAt(c.window, tick);
    QCOMPARE(c.window->emptyRoomSeconds(), 290);
    QCOMPARE(shadeText(c.window), QString());
    QCOMPARE(c.window->exitClassTimes(), -1);

    tickAt(c.window, 300);
    QCOMPARE(c.window->emptyRoomSeconds(), 300);
    QCOMPARE(shadeText(c.window), QString::fromUtf8(kEmptyRoomText));
    QCOMPARE(shade(c.window)->seconds(), 5);
    QCOMPARE(c.window->exitClassTimes(), 0);
    QVERIFY(c.window->isPostDelayTimerActive());
    QCOMPARE(log.messages().filter(QStringLiteral("mTimeAccEmptyRoom == 300, will exit after 5 second")).size(), 1);

    for (int i = 1; i <= 5; ++i) {
        c.window->timedPostDelayCheck();
        QCOMPARE(c.window->exitClassTimes(), i);
    }
    QCOMPARE(closed.count(), 0);
    c.window->timedPostDelayCheck();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(log.messages().filter(QStringLiteral("nostudent time enough, exit")).size(), 1);
    QTRY_VERIFY(c.window.isNull());
    QCOMPARE(c.harness.dialogTexts(), QStringList());
}

void TestClassTimers::droppedExitResetsItsCounters()
{
    TimerClass c;
    QVERIFY(c.ready);
    QSignalSpy closed(c.window.data(), &TQLiveBroadCastActivity::closed);
    for (int tick = 10; tick <= 300; tick += 10)
        tickAt(c.window, tick);
    QCOMPARE(shadeText(c.window), QString::fromUtf8(kEmptyRoomText));
    for (int i = 0; i < 3; ++i)
        c.window->timedPostDelayCheck();

    // 小明 comes into class before the sixth post-delay tick.
    SimStudent *xiaoming = c.harness.addStudent(20001);
    QVERIFY(xiaoming);
    CParticipantBean *p = course()->getParticipant(20001);
    QTRY_VERIFY(p->mClassJoinedInData);
    for (int i = 0; i < 3; ++i)
        c.window->timedPostDelayCheck();
    QCOMPARE(closed.count(), 0);
    // The exit is off at once, and the post-delay timer has nothing left.
    QCOMPARE(c.window->exitClassTimes(), -1);
    QCOMPARE(c.window->emptyRoomSeconds(), 0);
    QVERIFY(!c.window->isPostDelayTimerActive());

    // He leaves before the next 10-tick check. Further post-delay ticks
    // (a reload, say) close nothing.
    xiaoming->leave();
    QTRY_VERIFY(!p->mClassJoinedInData);
    for (int i = 0; i < 8; ++i)
        c.window->timedPostDelayCheck();
    QCOMPARE(closed.count(), 0);
    QVERIFY(c.window);

    // Another empty stretch is announced again before the class ends.
    // The first shade's time runs out.
    c.window->drawManager()->showWaitingShade(false, 0, std::string(), 0);
    for (int tick = 310; tick < 600; tick += 10)
        tickAt(c.window, tick);
    QCOMPARE(shadeText(c.window), QString());
    tickAt(c.window, 600);
    QCOMPARE(c.window->emptyRoomSeconds(), 300);
    QCOMPARE(shadeText(c.window), QString::fromUtf8(kEmptyRoomText));
    QCOMPARE(c.window->exitClassTimes(), 0);
}

void TestClassTimers::noEmptyRoomExitOutsideLiveClasses_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QJsonObject>("patch");

    QTest::newRow("recorded lesson") << int(TQLiveBroadCastActivity::kRecordedLesson) << QJsonObject();
    QTest::newRow("rehearsal") << int(TQLiveBroadCastActivity::kRehearsal) << QJsonObject();
    QTest::newRow("big class") << int(TQLiveBroadCastActivity::kLiveClass) << QJsonObject{{"price_type", 3}};
}

void TestClassTimers::noEmptyRoomExitOutsideLiveClasses()
{
    QFETCH(int, type);
    QFETCH(QJsonObject, patch);

    ClassHarness harness;
    QVERIFY(harness.isReady());
    QJsonObject detail = harness.fixtureCourseDetail();
    for (auto it = patch.begin(); it != patch.end(); ++it)
        detail.insert(it.key(), it.value());
    harness.setCourseDetail(detail);
    // Two hours before the start: a rehearsal is not yet due to end.
    harness.clock().set((secsOf(detail, "course_time") - 7200) * 1000);
    QPointer<TQLiveBroadCastActivity> window = harness.open(type, QSize(1350, 800));
    QTRY_VERIFY(course() && window->context()->m_pRealTimeManager->isInitialised() && window->drawManager());
    window->stopStatusTimer();
    QVERIFY(window->startType() != TQLiveBroadCastActivity::kLiveClass);

    for (int tick = 10; tick <= 400; tick += 10)
        tickAt(window, tick);
    // The count keeps growing; nothing is announced or begun.
    QCOMPARE(window->emptyRoomSeconds(), 400);
    QCOMPARE(shadeText(window), QString());
    QCOMPARE(window->exitClassTimes(), -1);
    QVERIFY(window);
}

void TestClassTimers::rehearsalExit()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    const QJsonObject detail = harness.fixtureCourseDetail();
    // The rehearsal ends 14 minutes before the class starts: one second early.
    harness.clock().set((secsOf(detail, "course_time") - 841) * 1000);
    QPointer<TQLiveBroadCastActivity> window = harness.open(TQLiveBroadCastActivity::kRehearsal, QSize(1350, 800));
    QTRY_VERIFY(course() && window->context()->m_pRealTimeManager->isInitialised() && window->drawManager());
    window->stopStatusTimer();
    QSignalSpy closed(window.data(), &TQLiveBroadCastActivity::closed);

    tickAt(window, 1);
    QCOMPARE(window->rehearsalSecondsToStart(), 1);
    QCOMPARE(shadeText(window), QString());
    harness.clock().advance(1000);
    tickAt(window, 2);
    QCOMPARE(shadeText(window), QString::fromUtf8(kRehearsalText));
    QCOMPARE(window->exitClassTimes(), 0);
    QVERIFY(window->isPostDelayTimerActive());
    // Announced once.
    harness.clock().advance(1000);
    tickAt(window, 3);
    QCOMPARE(window->exitClassTimes(), 0);

    for (int i = 0; i < 6; ++i)
        window->timedPostDelayCheck();
    QCOMPARE(closed.count(), 1);
    QTRY_VERIFY(window.isNull());
}

using Setup = std::function<void(CourseDetailBean &, TQUserListManager &, qint64 now)>;
Q_DECLARE_METATYPE(Setup)

void TestClassTimers::sessionSnapshot_data()
{
    QTest::addColumn<Setup>("setup");
    // "user id/hand raised/stage" of every user, in the snapshot's order.
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QStringList>("blackRoom");

    const auto student = [](CourseDetailBean &c, int id) { return c.getParticipant(id); };
    // The signed-in teacher, filled in by the test.
    const QString teacher = QStringLiteral("teacher");

    QTest::newRow("no participants: the teacher alone")
        << Setup([](CourseDetailBean &c, TQUserListManager &, qint64) {
               c.getParticipant(20002)->mSelectedToVideoRoom = true;
               c.getParticipant(20003)->mInsideBlackroom = true;
               // Kept aside and put back by the test.
               c.mStatusZeroA = -1;
           })
        << QStringList{teacher} << QStringList();
    QTest::newRow("on stage but not in the video room: absent")
        << Setup([student](CourseDetailBean &c, TQUserListManager &list, qint64) {
               list.addOnStageStudent(TQRemoteUser(20001, "小明", false));
               student(c, 20001)->mPickedForTalk = 1;
               student(c, 20002)->mSelectedToVideoRoom = true;
           })
        << QStringList{"20002/0/0", teacher} << QStringList();
    QTest::newRow("stage first in stage order, then the video room")
        << Setup([student](CourseDetailBean &c, TQUserListManager &list, qint64) {
               for (int id : {20003, 20001}) {
                   list.addOnStageStudent(TQRemoteUser(id, "", false));
                   student(c, id)->mPickedForTalk = 1;
                   student(c, id)->mSelectedToVideoRoom = true;
               }
               student(c, 20002)->mSelectedToVideoRoom = true;
           })
        << QStringList{"20003/0/1", "20001/0/1", "20002/0/0", teacher} << QStringList();
    QTest::newRow("hand raised 9,999 ms ago")
        << Setup([student](CourseDetailBean &c, TQUserListManager &, qint64 now) {
               student(c, 20001)->mSelectedToVideoRoom = true;
               student(c, 20001)->mTimeStampHandRaised = now - 9999;
           })
        << QStringList{"20001/1/0", teacher} << QStringList();
    QTest::newRow("hand raised 10,000 ms ago")
        << Setup([student](CourseDetailBean &c, TQUserListManager &, qint64 now) {
               student(c, 20001)->mSelectedToVideoRoom = true;
               student(c, 20001)->mTimeStampHandRaised = now - 10000;
           })
        << QStringList{"20001/0/0", teacher} << QStringList();
    QTest::newRow("black room only in the black-room list")
        << Setup([student](CourseDetailBean &c, TQUserListManager &, qint64) {
               student(c, 20002)->mInsideBlackroom = true;
               student(c, 20003)->mInsideBlackroom = true;
               student(c, 20003)->mSelectedToVideoRoom = true;
           })
        << QStringList{"20003/0/0", teacher} << QStringList{"20002", "20003"};
}

void TestClassTimers::sessionSnapshot()
{
    QFETCH(Setup, setup);
    QFETCH(QStringList, users);
    QFETCH(QStringList, blackRoom);

    TimerClass c(TQLiveBroadCastActivity::kLiveClass, QJsonObject(), kWatcher);
    QVERIFY(c.ready);
    const int before = c.snapshotsSoFar();
    QVERIFY(before >= 0);
    CourseDetailBean &current = *course();
    const qint64 now = c.harness.clock().now();
    setup(current, *c.window->userListManager(), now);
    // The first row's course has no participants while the snapshot is made.
    QList<CParticipantBean *> aside;
    if (current.mStatusZeroA == -1) {
        current.mStatusZeroA = 0;
        aside.swap(current.participants);
    }
    // The board as the snapshot reads it (page and board may still settle later).
    QQuickItem *board = c.window->quickView()->rootObject()->findChild<QQuickItem *>(QStringLiteral("drawLayout"));
    const QSize boardSize(int(board->width()), int(board->height()));
    const int drawingIndex = current.getDrawingActionCount() - 1;
    const int material = c.window->drawManager()->materialId();
    const int page = c.window->drawManager()->pageIndex();
    c.window->composeSessionStatusAndSend();
    current.participants.append(aside);

    QVERIFY(SimStudent::waitUntil([&] { return c.student->receivedRecords(109).size() > before; }));
    const std::unique_ptr<TQSessionStatus> s(
        TQSessionStatus::classStatusFromString(c.student->receivedRecords(109).last().toStdString()));
    QVERIFY(s);

    users.replaceInStrings(QStringLiteral("teacher"), LoginManager::getUserID() + QStringLiteral("/0/0"));
    QStringList got;
    for (const TQSessionStatus::TQUserStatus *u : s->userStatuses)
        got << QStringLiteral("%1/%2/%3").arg(u->userID).arg(int(u->isHandRaised)).arg(u->isHandPicked);
    QCOMPARE(got, users);
    QStringList black;
    // The record's parser reads an empty "()" as one empty id.
    for (const std::string &id : s->blackRoomUserIDs)
        if (!id.empty())
            black << QString::fromStdString(id);
    QCOMPARE(black, blackRoom);

    // The teacher comes last, as he is.
    const TQSessionStatus::TQUserStatus &t = *s->userStatuses.back();
    QCOMPARE(t.isVideoOn, !current.mTeacherVideoOff);
    QCOMPARE(t.isAudioOn, !current.mTeacherAudioMuted);
    QVERIFY(t.isInVideoRoom && !t.isWritingEnabled && !t.isShouldAudioOn && !t.isShouldVideoOn);
    QCOMPARE(QString::fromStdString(t.userName), LoginManager::getNickName());

    // No interaction and no count-down run.
    QCOMPARE(s->interactionType, 0);
    QCOMPARE(s->interactionOptions, 0);
    QCOMPARE(s->interactionID, 0);
    QCOMPARE(s->interactionTime, 0);
    QCOMPARE(s->correctAnswerCount, 0);
    QCOMPARE(s->countDownCurrent, -1);
    QCOMPARE(s->countDownState, 0);
    QCOMPARE(s->countDownTitle, std::string("0"));
    // The class around it.
    QCOMPARE(s->clientText, std::string("2"));
    QCOMPARE(s->statusVersion, 5);
    QCOMPARE(s->maxDrawingIndex, drawingIndex);
    QCOMPARE(s->materialID, material);
    QCOMPARE(s->pageIndex, page);
    QCOMPARE(s->isAllAudioOn, current.mDefaultStudentAudioOn);
    QCOMPARE(s->isFreeTalkEnabled, current.mFreeTalkEnabled);
    QCOMPARE(s->isOnsiteHomeworkRunning, false);
    QCOMPARE(s->isTakingPicture, false);
    QCOMPARE(QSize(s->boardWidth, s->boardHeight), boardSize);
}

void TestClassTimers::boardDrawingReachesAStudentByTheTick()
{
    TimerClass c(TQLiveBroadCastActivity::kLiveClass, QJsonObject(), kWatcher, false);
    QVERIFY(c.ready);
    QVERIFY(c.window->isStatusTimerActive());
    SimStudent *student = c.student;

    // The class start's clear-all, then a line the teacher draws: nothing
    // here pumps the send queues, the running status tick does.
    TQDrawManager *board = c.window->drawManager();
    board->drawLineAddPoint(100, 100, 0, currentTimeMillis());
    board->drawLineAddPoint(200, 150, 1, currentTimeMillis());
    board->drawLineAddPoint(300, 200, 2, currentTimeMillis());
    QVERIFY(SimStudent::waitUntil([student] { return !student->receivedRecords(119).isEmpty(); }, 10000));
    QVERIFY(SimStudent::waitUntil([student] { return !student->receivedRecords(0).isEmpty(); }, 10000));
}

// Thirty students come online together, and each is asked for his device
// permissions as he joins: the requests leave one a tick, at the window's
// own pace (one tick a second of the product's clock). A writing revoke the
// teacher makes meanwhile leaves on the next tick, and nobody is asked twice
// within the re-ask interval, neither by the periodic re-ask nor for coming
// online again.
void TestClassTimers::joiningClassDoesNotHoldARevokeBack()
{
    constexpr int kStudents = 30;
    constexpr int kFirst = 70001;
    ClassHarness harness;
    QVERIFY(harness.isReady());
    harness.setCourseDetail(harness.courseDetailWithStudents(kStudents));
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    window->stopStatusTimer();
    TestClock &clock = harness.clock();
    TQRealTimeManager &realTime = *window->context()->m_pRealTimeManager;

    TestLogCapture log;
    QList<SimStudent *> students;
    for (int i = 0; i < kStudents; ++i) {
        students << harness.addStudent(kFirst + i);
        QVERIFY(students.last());
    }
    // One student's connection flaps: a second login of his takes over, and
    // he is seen leaving and coming online again.
    QVERIFY(harness.addStudent(kFirst + 1));
    const QString flapped = QStringLiteral("userGetOnlineData userId=%1").arg(kFirst + 1);
    QTRY_COMPARE(log.messages().filter(flapped).size(), 2);
    const auto allOnline = [] {
        for (int i = 0; i < kStudents; ++i)
            if (!course()->getParticipant(kFirst + i)->mClassJoinedInData)
                return false;
        return true;
    };
    QTRY_VERIFY(allOnline());
    QVERIFY(TQRealTimeManagerProbe::controlQueued(realTime) >= kStudents - 1);

    const int writer = kFirst + 4;
    course()->getParticipant(writer)->mWritingEnabled = true;
    window->userListManager()->methodService()->revokeStudentWriting(0, writer);
    const QString revoke = QStringLiteral("[-1,106,%1,0]").arg(writer);
    int ticks = 0;
    while (TQRealTimeManagerProbe::controlQueueTexts(realTime).contains(revoke) && ticks < 2 * kStudents) {
        clock.advance(1000);
        window->timedStatusCheck();
        ++ticks;
    }
    QVERIFY2(ticks <= 1, qPrintable(QStringLiteral("the revoke waited %1 ticks").arg(ticks)));
    QVERIFY(SimStudent::waitUntil([&] {
        for (const SimStudent::Envelope &e : students.at(4)->envelopes())
            if (e.tqMsg.contains(revoke))
                return true;
        return false;
    }));

    // Up to just before the re-ask interval: every student asked once, the
    // requests sent so far and those still waiting together.
    while (ticks < TQBroadCastMethodService::kPermissionRetryMs / 1000 - 1) {
        clock.advance(1000);
        window->timedStatusCheck();
        ++ticks;
    }
    const QStringList waiting = TQRealTimeManagerProbe::controlQueueTexts(realTime);
    const auto askedPerStudent = [&] {
        QMap<int, int> asked;
        QStringList texts = waiting;
        texts << students.first()->receivedRecords(156);
        for (QString text : texts) {
            text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            const int target = text.section(QLatin1Char(','), 2, 2).toInt();
            if (target >= kFirst)
                ++asked[target];
        }
        return asked;
    };
    // A video-card status sent now arrives after everything sent before it.
    window->composeVideoCardStatusAndSend();
    QVERIFY(SimStudent::waitUntil([&] { return !students.first()->receivedRecords(164).isEmpty(); }));
    const QMap<int, int> asked = askedPerStudent();
    QCOMPARE(asked.size(), kStudents);
    for (auto it = asked.cbegin(); it != asked.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("%1 asked %2 times").arg(it.key()).arg(it.value())));
}

// The teacher's camera as the students learn it from the snapshot, with the
// engine's fallback reports coming through the stand-in media engine, one
// class walking through the states in order.
void TestClassTimers::teacherVideoInTheSnapshot()
{
    struct Step
    {
        const char *what;
        bool cameraOff;
        int fallback; // the engine's report: 1 fallen back, 0 recovered, -1 none
        bool videoOn;
    };
    const Step steps[] = {
        {"camera on", false, -1, true},
        {"camera on, fallen back", false, 1, false},
        {"camera on, recovered", false, 0, true},
        {"camera off, fallen back", true, 1, false},
        // Recovering does not switch on a camera the teacher switched off.
        {"camera off, recovered", true, 0, false},
    };

    TimerClass c(TQLiveBroadCastActivity::kLiveClass, QJsonObject(), kWatcher);
    QVERIFY(c.ready);
    const unsigned teacherUid = LoginManager::getUserID().toUInt();
    for (const Step &step : steps) {
        course()->mTeacherVideoOff = step.cameraOff;
        if (step.fallback >= 0) {
            const rtsdk::RtcEvent report{rtsdk::RtcEventKind::LocalFallback, 0, {step.fallback}};
            QCOMPARE(rtsdk::StandInControl::injectRtcEvent(teacherUid, report), 1);
            QTRY_COMPARE(course()->mTeacherVideoState, step.fallback ? 5 : 6);
        }
        QVERIFY2(course()->mTeacherVideoOff == step.cameraOff, step.what);

        const int before = c.snapshotsSoFar();
        QVERIFY(before >= 0);
        c.window->composeSessionStatusAndSend();
        QVERIFY(SimStudent::waitUntil([&] { return c.student->receivedRecords(109).size() > before; }));
        const std::unique_ptr<TQSessionStatus> s(
            TQSessionStatus::classStatusFromString(c.student->receivedRecords(109).last().toStdString()));
        QVERIFY(s && !s->userStatuses.empty());
        const TQSessionStatus::TQUserStatus &teacher = *s->userStatuses.back();
        QCOMPARE(QString::number(teacher.userID), LoginManager::getUserID());
        QVERIFY2(teacher.isVideoOn == step.videoOn, step.what);
    }
}

QTEST_MAIN(TestClassTimers)
void TestClassTimers::spokeRecentlyOnHisTile_data()
{
    QTest::addColumn<qint64>("hisClockMs");
    QTest::newRow("his clock right") << qint64(0);
    QTest::newRow("his clock 10 min fast") << qint64(600000);
    QTest::newRow("his clock 10 min slow") << qint64(-600000);
}

void TestClassTimers::spokeRecentlyOnHisTile()
{
    // A student on a tile says something; the tiles' order, as the class
    // sorts it, ranks him up as one who spoke in the last 10 s: when we
    // heard him, whatever his clock reads.
    QFETCH(qint64, hisClockMs);
    TimerClass c;
    QVERIFY(c.ready);
    SimStudent *his = c.harness.addStudent(20001);
    QVERIFY(his);
    TQUserListManager &list = *c.window->userListManager();
    list.addRemoteUser(TQRemoteUser(20001, "", false));
    const CParticipantBean *record = course()->getParticipant(20001);
    QVERIFY(record);
    his->setClockOffsetMs(hisClockMs);
    const qint64 before = monotonicMillis();
    QCOMPARE(his->sendEnvelope(QStringLiteral("[-1,157,1,1,1,0,100,300,310,55,0,0,0,0]"), 1), 0);
    QTRY_VERIFY_WITH_TIMEOUT(record->tookStamp(his->sentTimes().last()), 15000);
    QVERIFY(record->mLastHeardAtMs >= before && record->mLastHeardAtMs <= monotonicMillis());

    QSignalSpy sorted(&list, &TQUserListManager::sortStudentViews_signal);
    list.updateStudentVideoSession(true);
    QCOMPARE(sorted.size(), 1);
    int key = -1;
    for (const QJsonValue &tile : sorted.at(0).at(0).toJsonArray()) {
        if (tile.toObject().value(QStringLiteral("userID")).toString() == QStringLiteral("20001"))
            key = tile.toObject().value(QStringLiteral("sortIndex")).toInt();
    }
    QVERIFY(key > 0);
    QCOMPARE((TQUserListManager::kSortBase - key) / TQUserListManager::kSortRecentMessage % 10, 1);
}

#include "tst_classtimers.moc"
