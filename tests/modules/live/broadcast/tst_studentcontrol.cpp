// The teacher's control of single students: the class's service object and
// the random-pick adapter drive the product's real-time manager, which sends
// over the stand-in SDK to SimStudents on the same in-process hub. The
// control queue is paced on the settable clock (one action per half second),
// so the tests pump it in 100 ms steps of simulated time; assertions are on
// the envelopes the students really decoded, on the course's records and on
// the student-writing manager's buffers.

#include "modules/live/broadcast/TQBroadCastMethodService.h"

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastRandomSelectInterface.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/draws/TQStudentWritingManager.h"
#include "modules/live/userlist/TQRemoteUser.h"
#include "modules/live/userlist/TQUserListManager.h"

#include <QtTest>

#include "ClassControlRig.h"
#include "ClassHarness.h"
#include "CourseWithHistory.h"
#include "SimStudent.h"
#include "TQRealTimeManagerProbe.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The teacher's id comes back in the expected texts: taking him off stage reads "[-1,155,900]>-1".
constexpr long kTeacher = 900;
constexpr long kSchedule = 30001;
constexpr qint64 kT0 = 1700000000000;

// What a row's step may touch. These are references into the fixture, so a Class is valid only
// while the class opened for the current row is.
struct Class
{
    TQBroadCastMethodService &service;
    TQBroadCastRandomSelectInterface &randomSelect;
    CourseDetailBean &course;
    CParticipantBean &s7;
    CParticipantBean &s8;
};

using Step = std::function<void(Class &)>;

} // namespace

// QTest keeps row values in QVariant, so a std::function can be a data column only once its type
// is declared to the meta-type system.
Q_DECLARE_METATYPE(Step)

class TestStudentControl : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs init and cleanup around each test function and each data row, so no row sees what
    // an earlier one left in the course.
    void init();
    void cleanup();

    void controlTexts_data();
    void controlTexts();
    void randomPickClearsTheRunningPick();
    void silentStudentsKeepTheQueueShort();
    void suspendedWritersAllLeaveAfterASecond();
    void quickRestoreKeepsTheWriters();
    void suspendWithoutWritersRestoresNothing();
    void iconClickLowersTheHand();
    void stageAndFullscreen_data();
    void stageAndFullscreen();

private:
    // The class's rig (its context logged in to the stand-in, a window that
    // never started, the service) and the random-pick adapter.
    bool openClass();
    CParticipantBean *student(int id) const { return m_course->getParticipant(id); }
    void pump(int ms, const std::function<void(qint64)> &each = nullptr) { m_rig->pump(ms, each); }
    // Overload of the slot with the same name: the slot is the test, this one lists the control
    // texts that a student has decoded.
    static QStringList controlTexts(const SimStudent &student) { return ClassControlRig::controlTexts(student); }

    // Declared before the rig, which gets a reference to the course, so that the course outlives
    // it on destruction as well.
    std::unique_ptr<CourseDetailBean> m_course;
    std::unique_ptr<ClassControlRig> m_rig;
    // The rig's, while a class is open.
    TQLiveBroadCastContext *m_context = nullptr;
    TQLiveBroadCastActivity *m_window = nullptr;
    TQBroadCastMethodService *m_service = nullptr;
    // Built from the raw service and context pointers of the rig, so it has to go before the rig
    // does.
    std::unique_ptr<TQBroadCastRandomSelectInterface> m_randomSelect;
};

void TestStudentControl::init()
{
    m_course.reset(newCourseWithHistory(kSchedule, 0));
    // Product code finds the running course through this global pointer, which does not own it;
    // m_course does.
    TQDataModelBean::m_pOngoingCourse = m_course.get();
}

// Returns a bool instead of checking here, because QVERIFY returns without a value and cannot be
// used in a bool function. Callers wrap the call in QVERIFY. On failure the borrowed pointers stay
// null.
bool TestStudentControl::openClass()
{
    m_rig = std::make_unique<ClassControlRig>(*m_course, kTeacher, kSchedule, kT0);
    if (!m_rig->open())
        return false;
    m_context = m_rig->context();
    m_window = m_rig->window();
    m_service = m_rig->service();
    m_randomSelect = std::make_unique<TQBroadCastRandomSelectInterface>(m_service, m_context);
    return true;
}

void TestStudentControl::cleanup()
{
    // Users go before what they use: the adapter, then the rig with its context, window and
    // service, and the course last.
    m_randomSelect.reset();
    m_rig.reset();
    m_context = nullptr;
    m_window = nullptr;
    m_service = nullptr;
    // Cleared before the course is freed, so that the global never points at a deleted course.
    TQDataModelBean::m_pOngoingCourse = nullptr;
    m_course.reset();
}

// Each row pairs a step with the exact, ordered texts student 1 must decode. In "[-1,105,7]>7" the
// part after ">" is the addressee: a student's id, or -1 for the whole class.
void TestStudentControl::controlTexts_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<QStringList>("expected");

    // With the default audio off, leaving the stage also takes the student's audio away, so a
    // second message goes to him alone.
    QTest::newRow("off stage, students' audio off")
        << Step([](Class &c) {
               c.course.mDefaultStudentAudioOn = false;
               c.s7.mPickedForTalk = 1;
               c.service.studentOffStage(7);
               QCOMPARE(c.s7.mPickedForTalk, 0);
               QVERIFY(!c.s7.mShouldAudioOn);
           })
        << QStringList{"[-1,121,7]>-1", "[-1,101,7]>7"};
    // Relies on the course starting with students' audio on: the student keeps his audio, and the
    // stage message is the only one.
    QTest::newRow("off stage, students' audio on")
        << Step([](Class &c) {
               c.s7.mPickedForTalk = 1;
               c.service.studentOffStage(7);
               QVERIFY(c.s7.mShouldAudioOn);
           })
        << QStringList{"[-1,121,7]>-1"};
    // mPickedForTalk is still 0 here, and a student who is not on stage must cause no message.
    QTest::newRow("off stage, already off")
        << Step([](Class &c) { c.service.studentOffStage(7); }) << QStringList{};
    // Id 99 is not in the class; the call has to return without sending anything.
    QTest::newRow("off stage, unknown student")
        << Step([](Class &c) { c.service.studentOffStage(99); }) << QStringList{};
    QTest::newRow("writing granted")
        << Step([](Class &c) {
               c.service.assignWritingRight(7);
               QVERIFY(c.s7.mWritingEnabled);
           })
        << QStringList{"[-1,105,7]>7"};
    // The last field of the 106 text is the first argument of revokeStudentWriting, here 0.
    QTest::newRow("writing revoked in the popover")
        << Step([](Class &c) {
               c.s7.mWritingEnabled = true;
               c.service.revokeStudentWriting(0, 7);
               QVERIFY(!c.s7.mWritingEnabled);
           })
        << QStringList{"[-1,106,7,0]>7"};
    // Two of the eight students may write, and just those two get a message, each addressed to
    // himself.
    QTest::newRow("every writer revoked at the end of the class")
        << Step([](Class &c) {
               c.s7.mWritingEnabled = true;
               c.s8.mWritingEnabled = true;
               c.service.revokeAllStudentWriting();
           })
        << QStringList{"[-1,106,7,8]>7", "[-1,106,8,8]>8"};
    // The second call finds the teacher already at 0 and must send nothing, hence one text for two
    // calls.
    QTest::newRow("teacher off stage")
        << Step([](Class &c) {
               c.course.mTeacherOnStage = 1;
               c.service.teacherOffStage();
               QCOMPARE(c.course.mTeacherOnStage, 0);
               c.service.teacherOffStage();
           })
        << QStringList{"[-1,155,900]>-1"};
    // Any state but 0 counts as on stage, so the 3s go off like the 1. The teacher's message comes
    // first, then the students'; the six who were off get none.
    QTest::newRow("all off stage")
        << Step([](Class &c) {
               c.course.mTeacherOnStage = 3;
               c.s7.mPickedForTalk = 3;
               c.s8.mPickedForTalk = 1;
               c.service.allOffStage();
               QCOMPARE(c.s8.mPickedForTalk, 0);
           })
        << QStringList{"[-1,155,900]>-1", "[-1,121,7]>-1", "[-1,121,8]>-1"};
    // With true, one message addressed to -1 asks everybody; with false, as in
    // silentStudentsKeepTheQueueShort, students are asked one by one.
    QTest::newRow("permission request to everyone")
        << Step([](Class &c) { c.service.requestPermissionInfo(true); }) << QStringList{"[-1,156,-1,default]>-1"};
    QTest::newRow("random pick rolls")
        << Step([](Class &c) { c.randomSelect.startRandomSelect({"11", "22", "33"}); })
        << QStringList{"[-1,123,11,22,33]>-1"};
    // An empty list still sends the message, with nothing after the last comma.
    QTest::newRow("random pick rolls over nobody")
        << Step([](Class &c) { c.randomSelect.startRandomSelect({}); }) << QStringList{"[-1,123,]>-1"};
    QTest::newRow("random pick stops")
        << Step([](Class &c) { c.randomSelect.stopRandomSelect(22); }) << QStringList{"[-1,124,22]>-1"};
    QTest::newRow("random pick closes")
        << Step([](Class &c) { c.randomSelect.closeRandomSelect(); }) << QStringList{"[-1,125,0]>-1"};
    // Going up sends the same text as closing the pick; the picked id 22 does not appear in it.
    QTest::newRow("picked student goes up")
        << Step([](Class &c) { c.randomSelect.upstage(22); }) << QStringList{"[-1,125,0]>-1"};
}

void TestStudentControl::controlTexts()
{
    QFETCH(Step, step);
    QFETCH(QStringList, expected);
    QVERIFY(openClass());
    QVERIFY(m_rig->addStudents(8));
    Class c{*m_service, *m_randomSelect, *m_course, *student(7), *student(8)};
    step(c);
    // A failed check inside the step returns from the lambda only, so the failure has to be looked
    // up here to stop the row.
    if (QTest::currentTestFailed())
        return;
    // At one action per half second, 3 s is room for about six messages; the longest row expects
    // three.
    pump(3000);
    // Channel messages reach every student: student 1 sees them all.
    const SimStudent &observer = m_rig->student(1);
    QVERIFY(SimStudent::waitUntil([&] { return controlTexts(observer).size() >= expected.size(); }));
    // The wait above ends as soon as enough texts are in, at once for rows that expect none. This
    // extra real time lets a surplus message arrive and fail the comparison.
    QTest::qWait(100);
    QCOMPARE(controlTexts(observer), expected);
}

void TestStudentControl::randomPickClearsTheRunningPick()
{
    QVERIFY(openClass());
    m_course->mRandomPickRunning = true;
    // A non-null marker with no layout behind it: closing the pick may reset the pointer but must
    // not read through it.
    m_context->m_pRunningRandomSelect = reinterpret_cast<TQRandomSelectLayout *>(0x1);
    m_randomSelect->closeRandomSelect();
    QVERIFY(!m_course->mRandomPickRunning);
    QVERIFY(!m_context->m_pRunningRandomSelect);
}

// Thirty students who never answer the permission request, asked as the
// window does on every third status tick: the queue stays short, everyone is
// asked, nobody more often than every 30 s, and a revoke at 60 s is on its
// way within about a second.
void TestStudentControl::silentStudentsKeepTheQueueShort()
{
    QVERIFY(openClass());
    QVERIFY(m_rig->addStudents(30));
    TQRealTimeManager &manager = *m_context->m_pRealTimeManager;
    int longestQueue = 0;
    // The callback runs during the pumped minute. It asks about twenty times, and the queue is
    // sampled right after asking, when it is at its longest.
    pump(60000, [&](qint64 elapsed) {
        if (elapsed % 3000 == 0)
            m_service->requestPermissionInfo(false);
        longestQueue = std::max(longestQueue, TQRealTimeManagerProbe::controlQueued(manager));
    });
    QVERIFY2(longestQueue <= 3, qPrintable(QString::number(longestQueue)));

    m_service->revokeStudentWriting(0, 7);
    // Leaves room for about two paced sends, so the revoke gets through in time only if hardly
    // anything is queued ahead of it.
    pump(1100);
    SimStudent &seven = m_rig->student(7);
    QVERIFY(SimStudent::waitUntil([&] { return controlTexts(seven).contains("[-1,106,7,0]>7"); }));

    // Counts requests by the student they name: in "[-1,156,12,...", the comma field with index 2
    // is "12". Student 7 sees the requests meant for others too, so his texts are enough to count
    // them all.
    QMap<QString, int> asked;
    for (const QString &text : controlTexts(seven))
        if (text.startsWith("[-1,156,"))
            ++asked[text.section(',', 2, 2)];
    QCOMPARE(asked.size(), 30);
    // One minute with at least 30 s between requests to the same student allows two each.
    for (auto it = asked.cbegin(); it != asked.cend(); ++it)
        QVERIFY2(it.value() <= 2, qPrintable(it.key()));
}

// An exercise suspends three writers at once: their buffers stay while
// their last strokes may still come, and all three go a second later.
void TestStudentControl::suspendedWritersAllLeaveAfterASecond()
{
    QVERIFY(openClass());
    QVERIFY(m_rig->addStudents(4));
    TQStudentWritingManager &writing = *m_context->m_pStudentWritingManager;
    for (int id : {2, 3, 4})
        m_service->assignWritingRight(id);
    // Nothing has been pumped yet, so the buffers come from the grant itself and not from the
    // queued message going out.
    for (int id : {2, 3, 4})
        QVERIFY(writing.buffer(id));

    // True means that there were writers to suspend. Their ids are kept in the window, where
    // restoreStudentWriting finds them.
    QVERIFY(m_service->suspendAllStudentWriting(4));
    QCOMPARE(m_window->suspendedWritingUserIds(), (std::vector<int>{2, 3, 4}));
    for (int id : {2, 3, 4})
        QVERIFY(writing.buffer(id));
    // The removal runs in real time, not on the settable clock, so this waits with a running event
    // loop instead of pumping.
    QTRY_VERIFY_WITH_TIMEOUT(!writing.buffer(2) && !writing.buffer(3) && !writing.buffer(4), 3000);

    m_service->restoreStudentWriting();
    QVERIFY(m_window->suspendedWritingUserIds().empty());
    // Restoring must bring back both halves of the right: the flag on the student and a new
    // buffer, since the old one is gone.
    for (int id : {2, 3, 4}) {
        QVERIFY(student(id)->mWritingEnabled);
        QVERIFY(writing.buffer(id));
    }
    // Nine messages have eight half-second gaps between them, which makes the 4 s pumped here.
    pump(4000);
    // Grants, revokes and new grants must go out in the order they were made. A queue that merged
    // a student's later grant with his earlier one would fail here. The last field of each 106 is
    // the 4 passed to the suspend call.
    const QStringList expected{"[-1,105,2]>2", "[-1,105,3]>3", "[-1,105,4]>4", "[-1,106,2,4]>2",
                               "[-1,106,3,4]>3", "[-1,106,4,4]>4", "[-1,105,2]>2", "[-1,105,3]>3",
                               "[-1,105,4]>4"};
    const SimStudent &observer = m_rig->student(1);
    QVERIFY(SimStudent::waitUntil([&] { return controlTexts(observer).size() >= expected.size(); }));
    QCOMPARE(controlTexts(observer), expected);
}

// An exercise that ends within the second: the students write again, so
// the delayed removal must not take their buffers.
void TestStudentControl::quickRestoreKeepsTheWriters()
{
    QVERIFY(openClass());
    QVERIFY(m_rig->addStudents(3));
    TQStudentWritingManager &writing = *m_context->m_pStudentWritingManager;
    for (int id : {2, 3})
        m_service->assignWritingRight(id);
    QVERIFY(m_service->suspendAllStudentWriting(5));
    m_service->restoreStudentWriting();
    // Waits past the moment of the delayed removal, with 300 ms to spare and events running, so
    // that a removal still pending would have taken the buffers by now.
    QTest::qWait(TQBroadCastMethodService::kWriterRemovalDelayMs + 300);
    QVERIFY(writing.buffer(2));
    QVERIFY(writing.buffer(3));
}

void TestStudentControl::suspendWithoutWritersRestoresNothing()
{
    QVERIFY(openClass());
    QVERIFY(m_rig->addStudents(2));
    // Plants an id left from an earlier exercise. Suspending must clear the list even when nobody
    // is writing, or the restore below would act on that old id.
    m_window->suspendedWritingUserIds() = {5};
    QVERIFY(!m_service->suspendAllStudentWriting(4));
    QVERIFY(m_window->suspendedWritingUserIds().empty());
    m_service->restoreStudentWriting();
    QVERIFY(!student(1)->mWritingEnabled);
    // Nothing was pumped, so any message sent by either call would still be in the queue.
    QCOMPARE(TQRealTimeManagerProbe::controlQueued(*m_context->m_pRealTimeManager), 0);
}

void TestStudentControl::iconClickLowersTheHand()
{
    QVERIFY(openClass());
    QVERIFY(m_rig->addStudents(2));
    // The hand went up 500 ms before the class's start time; a time stamp of 0 means that no hand
    // is raised.
    student(2)->mTimeStampHandRaised = kT0 - 500;
    m_service->commonStudentIconClicked(2);
    QCOMPARE(student(2)->mTimeStampHandRaised, qint64(0));
    // An id that is not in the class must be ignored; the test passes by getting through the call.
    m_service->commonStudentIconClicked(77);
}

// Stage states against a started window's student list (the window is
// never shown, so it asks for no course detail and the test's course holds).
// States: 0 off stage, 1 on stage, 2 the only one in full screen, 3 on
// stage while all are in full screen. Student 0 is the lecturing teacher.
void TestStudentControl::stageAndFullscreen_data()
{
    // The lists are indexed by student number, 0 being the teacher, while onStageAfter holds the
    // numbers of those still on the list's stage.
    QTest::addColumn<QList<int>>("before");  // students 0..3
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<QList<int>>("onStageAfter");

    QTest::newRow("full screen takes the others off") << QList<int>{0, 1, 1, 1} << "full 2" << QList<int>{0, 0, 2, 0}
                                                      << QList<int>{2};
    // Student 2 is off stage and stays at 0, yet student 1 still goes off, which leaves the stage
    // empty.
    QTest::newRow("full screen of a student off stage") << QList<int>{0, 1, 0, 0} << "full 2"
                                                        << QList<int>{0, 0, 0, 0} << QList<int>{};
    QTest::newRow("leaving full screen") << QList<int>{0, 0, 2, 0} << "exit 2" << QList<int>{0, 0, 1, 0}
                                         << QList<int>{2};
    // State 1 is already the state that leaving full screen leads to, so nothing may change.
    QTest::newRow("leaving a full screen never entered") << QList<int>{0, 0, 1, 0} << "exit 2"
                                                         << QList<int>{0, 0, 1, 0} << QList<int>{2};
    // Only those in state 1 move to 3. Student 2 stays off, and student 3, alone in full screen,
    // keeps his 2.
    QTest::newRow("all in full screen") << QList<int>{1, 1, 0, 2} << "all" << QList<int>{3, 3, 0, 2}
                                        << QList<int>{0, 1, 3};
    // The reverse of the row above: the 3s return to 1, and student 3's own full screen is left
    // alone.
    QTest::newRow("all back from full screen") << QList<int>{3, 3, 0, 2} << "exit all" << QList<int>{1, 1, 0, 2}
                                               << QList<int>{0, 1, 3};
}

// Uses a window from ClassHarness and its own service instead of openClass, because these
// operations work on the window's student list. It sets up the states of "before", runs one
// operation, then checks the beans, the list and the signals against each other.
void TestStudentControl::stageAndFullscreen()
{
    QFETCH(QList<int>, before);
    QFETCH(QString, operation);
    QFETCH(QList<int>, after);
    QFETCH(QList<int>, onStageAfter);

    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(), false);
    QVERIFY(window && window->userListManager());
    TQUserListManager &list = *window->userListManager();
    // The lecturer's real id; rows call him 0, and idOf translates on the way in.
    constexpr int kLecturer = 500;
    m_course->lecture_teacher = std::make_unique<CParticipantBean>();
    m_course->lecture_teacher->mUserId = kLecturer;
    const auto idOf = [&](int i) { return i == 0 ? kLecturer : i; };
    // Starts at 1, since the lecturer is held by the course separately and is not among the
    // participants.
    for (int i = 1; i < before.size(); ++i) {
        auto *p = new CParticipantBean;
        p->mUserId = i;
        p->userBriefInfo.userId = std::to_string(i);
        m_course->participants << p;
        m_course->addUserToHashMap(p);
    }
    const auto stateOf = [&](int i) {
        return i == 0 ? m_course->lecture_teacher->mPickedForTalk : m_course->getParticipant(i)->mPickedForTalk;
    };
    // The state lives in the bean and presence on stage in the list, so both are set. Joining in
    // index order gives the order that onStageAfter is compared with.
    for (int i = 0; i < before.size(); ++i) {
        (i == 0 ? m_course->lecture_teacher->mPickedForTalk : m_course->getParticipant(i)->mPickedForTalk) = before[i];
        if (before[i] != 0)
            list.addOnStageStudent(TQRemoteUser(idOf(i), "S"));
    }
    // The teacher's state is held twice, in his bean and in the course; the two must start out
    // equal, and both are checked afterwards.
    m_course->mTeacherOnStage = before[0];
    // The list has a full-screen flag of its own, which leaving has to find set. It is set before
    // the spies exist, so that this call is not counted among their signals.
    if (operation == "exit all")
        list.allStudentFullscreen(true);

    TQBroadCastMethodService service(window, window->context());
    QSignalSpy fullscreen(&list, &TQUserListManager::sendStudentFullscreen_signal);
    QSignalSpy offStage(&list, &TQUserListManager::sendStudentOffStage_signal);
    QSignalSpy all(&list, &TQUserListManager::sendAllStudentFullscreen_signal);
    if (operation == "full 2")
        service.studentFullscreen(2);
    else if (operation == "exit 2")
        service.exitStudentFullscreen(2);
    else if (operation == "all")
        service.allStudentFullscreen();
    else
        service.exitAllStudentFullscreen();

    QList<int> states;
    for (int i = 0; i < before.size(); ++i)
        states << stateOf(i);
    QCOMPARE(states, after);
    QCOMPARE(m_course->mTeacherOnStage, after[0]);
    // Translates the lecturer's id back to 0 so that the result can be compared with the row.
    QList<int> onStage;
    for (int id : list.onStageUserIDs())
        onStage << (id == kLecturer ? 0 : id);
    QCOMPARE(onStage, onStageAfter);
    // One signal is due only when student 2 newly enters full screen: going from 1 to 2 gives one,
    // while staying at 2 or dropping from 2 to 1 gives none.
    QCOMPARE(fullscreen.size(), after[2] == 2 && before[2] != 2 ? 1 : 0);
    int wentOff = 0;
    // Counts students who went from any stage state to 0. With {0,1,1,1} becoming {0,0,2,0} that
    // is students 1 and 3, so two signals; the lecturer is left out.
    for (int i = 1; i < before.size(); ++i)
        wentOff += before[i] != 0 && after[i] == 0 ? 1 : 0;
    QCOMPARE(offStage.size(), wentOff);
    // Matches "all" and "exit all" but not "full 2". The signal's argument tells the two apart:
    // true for entering, false for leaving.
    if (operation.contains("all")) {
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().first().toBool(), operation == "all");
        // Holds for both operations: leaving clears the flag set above, and entering through the
        // service leaves the list's flag false.
        QCOMPARE(list.isAllStudentsFullscreen(), false);
    }
    // Closing the window must find no ongoing course; the course object itself lives until
    // cleanup.
    TQDataModelBean::m_pOngoingCourse = nullptr;
    QVERIFY(harness.close());
}

QTEST_MAIN(TestStudentControl)
#include "tst_studentcontrol.moc"
