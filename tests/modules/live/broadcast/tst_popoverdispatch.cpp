// The class's popover adapter as the popovers, the student card and the top
// menu reach it: every response code of one table against the course's
// records, the control actions that SimStudents on the stand-in SDK really
// decode, and the boxes and toasts the teacher sees (the recorded-lesson
// notice, the busy toast, the nobody-there boxes). Then the teacher's
// messages, which students receive and whose conversations keep them, and
// the refresh of the open student card.
//
// The class is the student-control tests' rig (the class context logged in
// to the stand-in, a class window that never started and parents the boxes,
// the window's service object, the control queue paced on the settable
// clock), with the adapter on top. Modal boxes are answered by the shared
// answerer, which also reports their texts.

#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"

#include "base/dialog/CMessageBox.h"
#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/exercises/signin/TQSignInRunningDialog.h"
#include "modules/live/exercises/competitiveanswer/TQCompetitiveAnswerDialog.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "modules/live/exercises/onsitehomework/TQSingleOnsiteData.h"
#include "modules/live/exercises/randomselect/TQRandomSelectLayout.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/popover/TQPopoverResponseData.h"
#include "modules/live/popover/TQStudentControlDialog.h"
#include "modules/live/takepicture/TQTakePictureLayout.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "common/remoteconfig/LiveConfig.h"
#include "modules/coach/course/CourseService.h"
#include "modules/live/broadcast/TQBroadcastViewModel.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/videoprocess/TQFilterChain.h"
#include "modules/live/videoprocess/camera/TQCamera.h"
#include "modules/live/videoprocess/camera/TQCameraPlayer.h"
#include "modules/live/videoprocess/camera/TQVideoProcess.h"
#include "platform/http/ApiPaths.h"
#include "utils/storage/GlobalConfig.h"
#include "utils/storage/KV.h"

#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QtTest>

#include "CameraSettings.h"
#include "ClassControlRig.h"
#include "CourseWithHistory.h"
#include "ModalAnswerer.h"
#include "ShownNotices.h"
#include "SimStudent.h"
#include "StandInService.h"
#include "TestLogCapture.h"
#include "ToastTexts.h"
#include "TopLevelWidgets.h"

#include <functional>
#include <memory>

namespace {

// The teacher's id lies well outside the student ids, which openClass() counts up from 1, so a row
// chooses between teacher and student by the user id alone. The same code 0 mutes student 2 or the
// teacher, depending on whether 2 or 900 is passed.
constexpr int kTeacher = 900;
constexpr long kSchedule = 30001;
constexpr qint64 kT0 = 1700000000000;

// What a row may set up and look at: the course and its three students
// (four, and the student list, in the seating rows).
struct Class
{
    // The references are bound once, before a row's first step, and hold good as long as the
    // course keeps the same record objects. A test that replaces a record must look it up through
    // the course again instead of going through this struct.
    CourseDetailBean &course;
    TQLiveBroadCastContext &context;
    CParticipantBean &s1;
    CParticipantBean &s2;
    CParticipantBean &s3;
    // Optional, because openClass() makes three students unless told otherwise. The seating rows
    // open the class with four and may dereference it.
    CParticipantBean *s4 = nullptr;
    // Null unless openStudentList() ran before the struct was filled, so steps in the plain
    // response-code rows must not touch it.
    TQUserListManager *list = nullptr;
};

using Step = std::function<void(Class &)>;

// Interactions that have no class of their own yet stand in as markers: the
// adapter only asks whether they are there.
template <class T>
T *marker()
{
    // The address is merely non-null, so the result may be compared with null but never
    // dereferenced or deleted. It suits pointers that are tested for presence; a step that needs
    // the object to answer a question has to create a real one, as the sign-in rows do.
    return reinterpret_cast<T *>(0x1);
}

} // namespace

// QTest keeps column values in QVariants, so Step has to be a registered metatype before addColumn
// and QFETCH can use it. The macro must stand at global scope, which is why it comes after the
// unnamed namespace has been closed.
Q_DECLARE_METATYPE(Step)

class TestPopoverDispatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around every data row, not just around every test
    // function, so each row gets its own course and class.
    void init();
    void cleanup();

    void responseCodes_data();
    void responseCodes();
    void nothingWithoutACourse();
    void homeworkStartsForTheOnlineStudents();
    void cameraPictureCodes_data();
    void cameraPictureCodes();
    void fullScreenProfileComesBack();
    void headChoices_data();
    void headChoices();
    void cameraSwitch_data();
    void cameraSwitch();
    void seatingMoves_data();
    void seatingMoves();
    void recordsReplacedWhileTheBoxIsOpen();
    void privateMessages_data();
    void privateMessages();
    void publicMessageJoinsTheDiscussion();
    void conversationOpensForAStudent();
    void openCardFollowsItsStudent();

private:
    // The class's context logged in to the stand-in, students 1 to
    // `students` in the class's channels and the course's list (online), the
    // service object and the adapter.
    bool openClass(int students = 3);
    // The student list the stage and seating moves work on.
    TQUserListManager *openStudentList();
    // Runs one row: the response, then what was shown, what changed and what
    // student 1 decoded from the channel.
    void runRow(const Step &before, int code, int userId, const QStringList &sent, const QStringList &shown,
                const Step &after, int answer);
    // Looks the record up on every call, so it also finds a record that has replaced an earlier
    // one. Most callers dereference the result directly, so the id must belong to the open class.
    CParticipantBean *student(int id) const { return m_course->getParticipant(id); }
    void respond(int code, int userId);
    void pump(int ms) { m_rig->pump(ms); }
    static QStringList controlTexts(const SimStudent &student) { return ClassControlRig::controlTexts(student); }

    // The global ongoing-course pointer refers to this object without owning it, so the pointer
    // has to be cleared before the course is freed.
    std::unique_ptr<CourseDetailBean> m_course;
    std::unique_ptr<ClassControlRig> m_rig;
    // The rig's, while a class is open.
    TQLiveBroadCastContext *m_context = nullptr;
    TQBroadCastMethodService *m_service = nullptr;
    // The context and the popover manager receive raw pointers to the adapter, while the fixture
    // keeps the ownership. The same division holds for the assistant, the student list and the
    // view model.
    std::unique_ptr<TQBroadCastPopoverInterface> m_adapter;
    std::unique_ptr<TQTeachingAssistant> m_assistant;
    std::unique_ptr<TQUserListManager> m_list;
    StandInService m_server;
    CourseService m_courses;
    std::unique_ptr<TQBroadcastViewModel> m_viewModel;
};

void TestPopoverDispatch::initTestCase()
{
    // Listening comes first because the address stored next is that of the running server. The
    // setting is written once for the whole run, and through it the live-configuration requests
    // that the camera tests examine arrive here.
    QVERIFY(m_server.listen());
    GlobalConfig().setValue(QStringLiteral("api_host"), m_server.baseUrl());
}

void TestPopoverDispatch::init()
{
    // A new course per row gives known starting values: microphones on, writing off, both talk
    // switches on and no status due. Many rows check a change against these defaults without
    // setting them first.
    m_course.reset(newCourseWithHistory(kSchedule, 0));
    TQDataModelBean::m_pOngoingCourse = m_course.get();
}

void TestPopoverDispatch::cleanup()
{
    // Cleanup also runs after a failed row, which may have left a box open. It is closed while the
    // context it was opened for still exists.
    for (CMessageBox *box : topLevelWidgetsOf<CMessageBox>())
        box->close();
    // Toasts that stay up would be picked up by the next row's comparison of what was shown.
    clearAllToasts();
    // The context is null when a row failed before the rig had opened, so each step that goes
    // through it needs this check.
    if (m_context) {
        // The markers are no objects: they must not outlive the row. The
        // sign-in is a real one (whether its time ran out is asked of it).
        delete m_context->m_pRunningSignIn;
        // The pointer is cleared after the delete so that tearing down the context finds no
        // dangling dialog. In rows without a sign-in the delete acts on null, which C++ allows.
        m_context->m_pRunningSignIn = nullptr;
        m_context->m_pCompetitiveAnswerDialog = nullptr;
        m_context->m_pCountDownLayout = nullptr;
        m_context->m_pRunningTakePicture = nullptr;
        m_context->m_pRunningOnsiteHomework = nullptr;
        m_context->m_pRunningMultiChoice = nullptr;
    }
    // Whatever was built on the rig's service and context is destroyed before the rig. The
    // context's pointers to the view model and the student list are cleared just before those
    // objects go, so it never points at freed memory in between.
    m_adapter.reset();
    m_assistant.reset();
    if (m_context)
        m_context->m_pViewModel = nullptr;
    m_viewModel.reset();
    if (m_context)
        m_context->m_pUserListManager = nullptr;
    m_list.reset();
    m_rig.reset();
    m_context = nullptr;
    m_service = nullptr;
    // Cleared after the rig has gone and before the course is freed, so the global pointer never
    // refers to a deleted course.
    TQDataModelBean::m_pOngoingCourse = nullptr;
    m_course.reset();
}

// Returns false at the first step that fails, and callers wrap it in QVERIFY. A class that opened
// halfway is left for cleanup(), which copes with members that were never set.
bool TestPopoverDispatch::openClass(int students)
{
    m_rig = std::make_unique<ClassControlRig>(*m_course, kTeacher, kSchedule, kT0);
    if (!m_rig->open())
        return false;
    // Taken after the rig has opened. Everything below is built on these two pointers, so the
    // order of the following lines matters.
    m_context = m_rig->context();
    m_service = m_rig->service();
    m_adapter = std::make_unique<TQBroadCastPopoverInterface>(m_service, m_context);
    m_assistant = std::make_unique<TQTeachingAssistant>(m_service, m_context);
    m_context->m_pTeachingAssistant = m_assistant.get();
    m_context->m_pPopoverInterface = m_adapter.get();
    // The adapter is known to the manager before any student joins, so cards and popovers opened
    // later report back to the object under test.
    m_context->m_pPopoverManager->setPopoverInterface(m_adapter.get(), m_service, m_context);
    if (!m_rig->addStudents(students))
        return false;
    // The names turn up in the confirmation texts. For student 2 the box reads "把学生学生2移到互动区？",
    // where the first 学生 belongs to the sentence and 学生2 is this name.
    for (int id = 1; id <= students; ++id)
        student(id)->remarkName = "学生" + std::to_string(id);
    return true;
}

TQUserListManager *TestPopoverDispatch::openStudentList()
{
    // Call it after openClass(), since it needs the service and the context, and before runRow(),
    // which copies the pointer into the struct handed to the steps.
    m_list = std::make_unique<TQUserListManager>(m_service, m_context);
    m_context->m_pUserListManager = m_list.get();
    return m_list.get();
}

void TestPopoverDispatch::respond(int code, int userId)
{
    // The response lives on the stack, so it exists just for the length of the call. Confirmations
    // are modal and answered inside that call, so callers may check the outcome as soon as
    // respond() returns.
    TQPopoverResponseData response;
    response.popoverType = 3;
    response.responseCode = code;
    response.userId = userId;
    m_adapter->responseFromPopover(&response, response.popoverType);
}

// The codes ---------------------------------------------------------------------------

void TestPopoverDispatch::responseCodes_data()
{
    // In the `sent` column the text before ">" is the control message and the number after it the
    // addressee: "[-1,101,2]>2" is meant for student 2, while ">-1" addresses the whole class.
    // Student 1 decodes both kinds, because they travel on the shared channel.
    QTest::addColumn<Step>("before");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("userId");
    // What reaches the students, as student 1 decodes it from the channel.
    QTest::addColumn<QStringList>("sent");
    // The boxes ("box:"), notices ("notice:") and toasts ("toast:") shown.
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<Step>("after");

    // An empty step instead of a default-constructed Step, because runRow() calls both steps
    // without asking and an empty std::function would throw.
    const Step none = [](Class &) {};
    const QString recorded = QStringLiteral("notice:录播课，无法使用语音");
    const QString busy = QStringLiteral("toast:已经有答题器在工作了");
    const QString exercise = QStringLiteral("box:还没有学生来上课，等学生进来之后再开始做练习吧。");
    // Clears just the joined flag and leaves the records in the course, which is the state of a
    // class whose students have not come yet. It covers the three students that these rows open.
    const auto offline = [](Class &c) { c.s1.mClassJoinedInData = c.s2.mClassJoinedInData = c.s3.mClassJoinedInData = false; };

    // Microphones and cameras.
    QTest::newRow("0 student microphone off")
        << none << 0 << 2 << QStringList{"[-1,101,2]>2"} << QStringList()
        << Step([](Class &c) { QVERIFY(!c.s2.mShouldAudioOn); });
    // The microphone is switched off beforehand, since it is on in a fresh class and the check
    // could not otherwise tell whether code 1 did anything.
    QTest::newRow("1 student microphone on")
        << Step([](Class &c) { c.s2.mShouldAudioOn = false; }) << 1 << 2 << QStringList{"[-1,102,2]>2"}
        << QStringList() << Step([](Class &c) { QVERIFY(c.s2.mShouldAudioOn); });
    QTest::newRow("2 student video off")
        << none << 2 << 3 << QStringList{"[-1,103,3]>3"} << QStringList()
        << Step([](Class &c) { QVERIFY(!c.s3.mShouldVideoOn); });
    QTest::newRow("3 student video on")
        << Step([](Class &c) { c.s3.mShouldVideoOn = false; }) << 3 << 3 << QStringList{"[-1,104,3]>3"}
        << QStringList() << Step([](Class &c) { QVERIFY(c.s3.mShouldVideoOn); });
    // With the teacher's id the same codes change the course's own flags instead of a student
    // record, and no control message is expected on the channel.
    QTest::newRow("0 teacher mutes herself")
        << none << 0 << kTeacher << QStringList() << QStringList()
        << Step([](Class &c) { QVERIFY(c.course.mTeacherAudioMuted); });
    QTest::newRow("1 teacher unmutes herself")
        << Step([](Class &c) { c.course.mTeacherAudioMuted = true; }) << 1 << kTeacher << QStringList()
        << QStringList() << Step([](Class &c) { QVERIFY(!c.course.mTeacherAudioMuted); });
    QTest::newRow("2 teacher closes her video")
        << none << 2 << kTeacher << QStringList() << QStringList()
        << Step([](Class &c) { QVERIFY(c.course.mTeacherVideoOff); });
    QTest::newRow("3 teacher opens her video")
        << Step([](Class &c) { c.course.mTeacherVideoOff = true; }) << 3 << kTeacher << QStringList()
        << QStringList() << Step([](Class &c) { QVERIFY(!c.course.mTeacherVideoOff); });
    // An unknown id must not fall through to the teacher's branch, so her microphone is checked to
    // be still on.
    QTest::newRow("0 for nobody of the class")
        << none << 0 << 99 << QStringList() << QStringList()
        << Step([](Class &c) { QVERIFY(!c.course.mTeacherAudioMuted); });
    // This row shows that nothing is sent or shown to anybody. The effect on the teacher's picture
    // size is checked separately in fullScreenProfileComesBack().
    QTest::newRow("46 full-screen video") << none << 46 << 0 << QStringList() << QStringList() << none;

    // Writing rights.
    QTest::newRow("6 writing on")
        << none << 6 << 2 << QStringList{"[-1,105,2]>2"} << QStringList()
        << Step([](Class &c) { QVERIFY(c.s2.mWritingEnabled); });
    QTest::newRow("7 writing off")
        << Step([](Class &c) { c.s2.mWritingEnabled = true; }) << 7 << 2 << QStringList{"[-1,106,2,0]>2"}
        << QStringList() << Step([](Class &c) { QVERIFY(!c.s2.mWritingEnabled); });
    QTest::newRow("6 for the teacher") << none << 6 << kTeacher << QStringList() << QStringList() << none;

    // Stage.
    QTest::newRow("12 student off stage")
        << Step([](Class &c) { c.s2.mPickedForTalk = 1; }) << 12 << 2 << QStringList{"[-1,121,2]>-1"}
        << QStringList() << Step([](Class &c) {
               QCOMPARE(c.s2.mPickedForTalk, 0);
               // The value starts at 0 in a new course and a change of the stage raises it by 2,
               // whereas switching free talk on raises it by 1. Later rows add such steps up.
               QCOMPARE(c.course.mSessionStatusDue, 2);
           });
    // Nobody to take down, but the students hear about the stage anyway.
    QTest::newRow("12 for nobody of the class")
        << none << 12 << 99 << QStringList() << QStringList()
        << Step([](Class &c) { QCOMPARE(c.course.mSessionStatusDue, 2); });
    // The teacher's place on the stage is a flag of the course, not mPickedForTalk of a record,
    // and leaving it has a message code of its own: 155 instead of the students' 121.
    QTest::newRow("12 teacher leaves the stage")
        << Step([](Class &c) { c.course.mTeacherOnStage = 1; }) << 12 << kTeacher
        << QStringList{"[-1,155,900]>-1"} << QStringList()
        << Step([](Class &c) { QCOMPARE(c.course.mTeacherOnStage, 0); });

    // Award.
    QTest::newRow("9 award")
        << Step([](Class &c) { c.s3.goldCupNum = 2; }) << 9 << 3 << QStringList{"[-1,117,3,1]>-1"} << QStringList()
        << Step([](Class &c) { QCOMPARE(c.s3.goldCupNum, 3); });
    QTest::newRow("9 award for nobody") << none << 9 << 99 << QStringList() << QStringList() << none;

    // Talking in class.
    QTest::newRow("60 free talk on")
        << Step([](Class &c) {
               // Students 1 and 2 start muted and student 3 does not, so the row covers both
               // turning microphones on and leaving one that is on already.
               c.course.mDefaultStudentAudioOn = false;
               c.s1.mShouldAudioOn = c.s2.mShouldAudioOn = false;
           })
        << 60 << 0 << QStringList{"[-1,148,0]>-1"} << QStringList() << Step([](Class &c) {
               QVERIFY(c.course.mDefaultStudentAudioOn);
               QVERIFY(c.s1.mShouldAudioOn && c.s2.mShouldAudioOn && c.s3.mShouldAudioOn);
               QCOMPARE(c.course.mSessionStatusDue, 1);
           });
    // Those on the stage keep their microphone; the snapshot tells everyone.
    QTest::newRow("61 free talk off")
        << Step([](Class &c) { c.s1.mPickedForTalk = 1; }) << 61 << 0 << QStringList() << QStringList()
        << Step([](Class &c) {
               QVERIFY(!c.course.mDefaultStudentAudioOn);
               QVERIFY(c.s1.mShouldAudioOn);
               QVERIFY(!c.s2.mShouldAudioOn && !c.s3.mShouldAudioOn);
               QCOMPARE(c.course.mSessionStatusDue, 2);
           });
    // Two switches are easily confused here. Codes 50 and 51 change mFreeTalkEnabled, which
    // concerns the chat, while 60 and 61 change mDefaultStudentAudioOn, which concerns the
    // microphones. Going by the field names alone would mix them up.
    QTest::newRow("50 chat free talk off")
        << none << 50 << 0 << QStringList() << QStringList() << Step([](Class &c) {
               QVERIFY(!c.course.mFreeTalkEnabled);
               QCOMPARE(c.course.mSessionStatusDue, 1);
           });
    QTest::newRow("51 chat free talk on")
        << Step([](Class &c) { c.course.mFreeTalkEnabled = false; }) << 51 << 0 << QStringList() << QStringList()
        << Step([](Class &c) { QVERIFY(c.course.mFreeTalkEnabled); });

    // The interactions' checks.
    QTest::newRow("13 nobody there") << Step(offline) << 13 << 0 << QStringList() << QStringList{exercise} << none;
    // Codes 13, 14 and 20 share one sentence about exercises, while sign-in (22) and contest (23)
    // each have their own. The texts are compared as a whole, so a change of wording must be made
    // here too.
    QTest::newRow("14 nobody there") << Step(offline) << 14 << 0 << QStringList() << QStringList{exercise} << none;
    QTest::newRow("20 nobody there") << Step(offline) << 20 << 0 << QStringList() << QStringList{exercise} << none;
    QTest::newRow("22 nobody there")
        << Step(offline) << 22 << 0 << QStringList()
        << QStringList{"box:还没有学生来上课，等学生进来之后再开始签到吧。"} << none;
    QTest::newRow("23 nobody there")
        << Step(offline) << 23 << 0 << QStringList()
        << QStringList{"box:还没有学生来上课，等学生进来之后再开始抢答吧。"} << none;
    // Both obstacles are present at once, nobody online and a photo running, and just the toast is
    // expected. The check for a running interaction therefore has to come before the check for
    // students.
    QTest::newRow("13 while a photo runs")
        << Step([offline](Class &c) {
               offline(c);
               c.context.m_pRunningTakePicture = marker<TQTakePictureLayout>();
           })
        << 13 << 0 << QStringList() << QStringList{busy} << none;
    // A real dialog, because the sign-in is asked whether its time has run out and a marker would
    // be dereferenced. Cleanup deletes it.
    QTest::newRow("20 while a sign-in runs")
        << Step([](Class &c) { c.context.m_pRunningSignIn = new TQSignInRunningDialog(nullptr, nullptr); }) << 20 << 0
        << QStringList() << QStringList{busy} << none;
    QTest::newRow("8 while a homework runs")
        << Step([](Class &c) { c.context.m_pRunningOnsiteHomework = marker<TQOnsiteHomeworkLayout>(); }) << 8 << 2
        << QStringList() << QStringList{busy} << none;
    QTest::newRow("15 while a question runs")
        << Step([](Class &c) { c.context.m_pRunningMultiChoice = marker<TQMultiChoiceQuestionLayout>(); }) << 15
        << 0 << QStringList() << QStringList{busy} << none;
    // Of three students, one is in the black room and one offline, which leaves student 1 alone.
    // One is below the two that a random pick needs, so the box appears and no pick opens.
    QTest::newRow("15 one student outside the black room")
        << Step([](Class &c) {
               c.s2.mInsideBlackroom = true;
               c.s3.mClassJoinedInData = false;
           })
        << 15 << 0 << QStringList() << QStringList{"box:在线人数不足2人，不能进行随机选。"} << none;
    // With both running, the toast about the count-down appears instead of the general one, so
    // code 21 has to look for another count-down first. The next row leaves the count-down out and
    // gets the general toast.
    QTest::newRow("21 while a count-down and a sign-in run")
        << Step([](Class &c) {
               c.context.m_pCountDownLayout = marker<TQCountDownLayout>();
               c.context.m_pRunningSignIn = new TQSignInRunningDialog(nullptr, nullptr);
           })
        << 21 << 0 << QStringList() << QStringList{"toast:已经有计时器在工作了"} << none;
    QTest::newRow("21 while a sign-in runs")
        << Step([](Class &c) { c.context.m_pRunningSignIn = new TQSignInRunningDialog(nullptr, nullptr); }) << 21 << 0
        << QStringList() << QStringList{busy} << none;
    // An open contest is answered by itself: no toast.
    QTest::newRow("23 while a contest is open")
        << Step([](Class &c) { c.context.m_pCompetitiveAnswerDialog = marker<TQCompetitiveAnswerDialog>(); })
        << 23 << 0 << QStringList() << QStringList() << none;

    // Every start is refused while another interaction runs, whichever it is.
    QTest::newRow("14 while a sign-in runs")
        << Step([](Class &c) { c.context.m_pRunningSignIn = new TQSignInRunningDialog(nullptr, nullptr); }) << 14 << 0
        << QStringList() << QStringList{busy} << none;
    QTest::newRow("22 while a homework runs")
        << Step([](Class &c) { c.context.m_pRunningOnsiteHomework = marker<TQOnsiteHomeworkLayout>(); }) << 22 << 0
        << QStringList() << QStringList{busy} << Step([](Class &c) { QVERIFY(!c.context.m_pSignInCreateDialog); });
    QTest::newRow("23 while a question runs")
        << Step([](Class &c) { c.context.m_pRunningMultiChoice = marker<TQMultiChoiceQuestionLayout>(); }) << 23
        << 0 << QStringList() << QStringList{busy} << none;
    // An open contest blocks the other interactions with the usual toast, although its own code 23
    // passes without one.
    QTest::newRow("8 while a contest is open")
        << Step([](Class &c) { c.context.m_pCompetitiveAnswerDialog = marker<TQCompetitiveAnswerDialog>(); }) << 8
        << 2 << QStringList() << QStringList{busy} << none;
    QTest::newRow("15 while a contest is open")
        << Step([](Class &c) { c.context.m_pCompetitiveAnswerDialog = marker<TQCompetitiveAnswerDialog>(); }) << 15
        << 0 << QStringList() << QStringList{busy} << none;
    // The count-down and the random pick do not count as running.
    QTest::newRow("23 while a count-down runs opens the contest")
        << Step([](Class &c) { c.context.m_pCountDownLayout = marker<TQCountDownLayout>(); }) << 23 << 0
        << QStringList() << QStringList() << Step([](Class &c) {
               // This is a real dialog, whereas cleanup() just clears the pointer. The row
               // therefore has to delete it, and the last check makes sure that the context's
               // pointer is cleared when the dialog is destroyed.
               QPointer<TQCompetitiveAnswerDialog> contest = c.context.m_pCompetitiveAnswerDialog;
               QVERIFY(contest);
               QCOMPARE(contest->windowModality(), Qt::WindowModal);
               QCOMPARE(contest->state(), int(TQCompetitiveAnswerDialog::kNotStarted));
               delete contest.data();
               QVERIFY(!c.context.m_pCompetitiveAnswerDialog);
           });
    // Allowed: the pick opens over the online students outside the black
    // room and the students hear of it.
    QTest::newRow("15 opens the pick")
        << Step([](Class &c) { c.s3.mInsideBlackroom = true; }) << 15 << 0 << QStringList{"[-1,122,]>-1"}
        << QStringList() << Step([](Class &c) {
               // Student 3 sits in the black room, so students 1 and 2 remain, exactly the two
               // that the pick needs. The layout is deleted in this step because cleanup() does
               // not touch the context's pointer to the pick.
               QPointer<TQRandomSelectLayout> pick = c.context.m_pRunningRandomSelect;
               QVERIFY(pick);
               QVERIFY(c.course.mRandomPickRunning);
               QCOMPARE(pick->rollState(), int(TQRandomSelectLayout::kNotStarted));
               delete pick.data();
               QVERIFY(!c.context.m_pRunningRandomSelect);
           });

    // Codes that do nothing.
    for (int code : {4, 16, 45, 71, 78, 1000, -1})
        QTest::addRow("%d does nothing", code) << none << code << 2 << QStringList() << QStringList() << none;

    // A recorded lesson refuses every code, once, and changes nothing.
    const Step lesson = [](Class &c) { c.course.mPlayMode = 1; };
    // These are the defaults of a fresh course plus a status count of 0. Checking them together
    // catches a code that shows the notice but carries on with its work.
    const Step unchanged = [](Class &c) {
        QVERIFY(c.s2.mShouldAudioOn && !c.s2.mWritingEnabled && !c.course.mTeacherAudioMuted);
        QVERIFY(c.course.mDefaultStudentAudioOn && c.course.mFreeTalkEnabled);
        QCOMPARE(c.course.mSessionStatusDue, 0);
    };
    // Code 78 does nothing in an ordinary class, yet it brings up the notice here. The check for a
    // recorded lesson must therefore come before the code is told apart, not inside the branches
    // of single codes.
    for (int code : {0, 6, 12, 13, 23, 60, 61, 77, 78})
        QTest::addRow("%d in a recorded lesson", code)
            << lesson << code << 2 << QStringList() << QStringList{recorded} << unchanged;
}

void TestPopoverDispatch::responseCodes()
{
    QFETCH(Step, before);
    QFETCH(int, code);
    QFETCH(int, userId);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, shown);
    QFETCH(Step, after);

    QVERIFY(openClass());
    runRow(before, code, userId, sent, shown, after, ModalAnswerer::PressFirst);
}

void TestPopoverDispatch::runRow(const Step &before, int code, int userId, const QStringList &sent,
                                 const QStringList &shown, const Step &after, int answer)
{
    // Built after the class, and after the student list where there is one, because it takes the
    // pointers as they are at this moment.
    Class c{*m_course, *m_context, *student(1), *student(2), *student(3), student(4), m_list.get()};
    // The first step runs before boxes are recorded, but messages it causes are still part of
    // `sent`, since student 1's channel is read from the start. One of the seating rows depends on
    // this.
    before(c);
    QStringList boxes;
    // Declared after the list that its handler fills, so it is destroyed first and cannot write to
    // a list that is gone.
    ModalAnswerer answerer{ModalAnswerer::Answer(answer)};
    connect(&answerer, &ModalAnswerer::boxSeen, this,
            [&boxes](const QString &, const QString &text, const QStringList &) { boxes << "box:" + text; });

    respond(code, userId);
    // Checked before the clock moves, so the changes to the records have to be made during the
    // response itself and must not wait for the control queue.
    after(c);
    // A failed QVERIFY inside the step returns from the lambda alone. Without this test the row
    // would run on and bury the first failure under later ones.
    if (QTest::currentTestFailed())
        return;
    // Boxes are listed before notices and toasts, whatever order they appeared in, so a row
    // expecting both kinds would have to name its boxes first.
    QCOMPARE(boxes + shownNoticesAndToasts(), shown);

    // The control queue is paced on the settable clock, so messages wait until it is moved on.
    // Three seconds are enough for the longest row, which expects three messages.
    pump(3000);
    const SimStudent &observer = m_rig->student(1);
    QVERIFY(SimStudent::waitUntil([&] { return controlTexts(observer).size() >= sent.size(); }));
    // Gives surplus messages time to arrive before the exact comparison. For rows that expect
    // nothing the wait above ends at once, so this pause is what makes an unwanted message
    // visible.
    QTest::qWait(100);
    QCOMPARE(controlTexts(observer), sent);
}

void TestPopoverDispatch::nothingWithoutACourse()
{
    QVERIFY(openClass());
    // The course is taken away after the class has opened, so the adapter still has a working
    // service and context and just the global pointer is null. The object itself stays with the
    // fixture.
    TQDataModelBean::m_pOngoingCourse = nullptr;
    ModalAnswerer answerer(ModalAnswerer::PressFirst);
    // In a running class these codes would mute a student, start an exercise and announce free
    // talk. The last one has no effect there either.
    for (int code : {0, 13, 60, 78})
        respond(code, 2);
    m_adapter->sendPrivateMessage("你好", 2);
    m_adapter->sendPublicMessage("你好", 0);
    pump(2000);
    QTest::qWait(100);
    QCOMPARE(answerer.boxesSeen(), 0);
    QVERIFY(shownNoticesAndToasts().isEmpty());
    // Looks at every envelope of every student, not just at decoded control texts, so that chat
    // messages from the two calls above would be noticed as well.
    for (const auto &s : m_rig->students())
        QVERIFY(s.second->envelopes().isEmpty());
}

void TestPopoverDispatch::homeworkStartsForTheOnlineStudents()
{
    // Five students, two of them gone; the second holds the pen.
    QVERIFY(openClass(5));
    // Students 4 and 5 keep their records and lose just the joined flag, so the homework has to
    // choose by presence and not by the size of the course's list.
    student(4)->mClassJoinedInData = false;
    student(5)->mClassJoinedInData = false;
    student(2)->mWritingEnabled = true;
    // A real layout, because the test reads its students and homework id. The context knows it as
    // the available layout, and it becomes the running one when the homework starts.
    TQOnsiteHomeworkLayout homework(m_service, m_context);
    m_context->m_pOnsiteHomeworkLayout = &homework;
    const SimStudent &observer = m_rig->student(1);

    // "拍照答题" first takes the pen back; the homework waits for the next click.
    respond(14, 0);
    QVERIFY(!m_context->m_pRunningOnsiteHomework);
    QVERIFY(homework.students().isEmpty());
    QVERIFY(!student(2)->mWritingEnabled);

    respond(14, 0);
    QCOMPARE(m_context->m_pRunningOnsiteHomework, &homework);
    QList<long> ids;
    for (const TQSingleOnsiteData *record : homework.students())
        ids << record->userID;
    // The order is checked as well as the choice: the three present students appear as 1, 2, 3.
    QCOMPARE(ids, (QList<long>{1, 2, 3}));
    pump(3000);
    // The two numbers after 112 may take any value. The last one is captured and compared with the
    // layout's homework id, which ties the announcement to the homework that really started.
    const QRegularExpression start(QStringLiteral("^\\[-1,112,-?\\d+,-?\\d+,100,(\\d+)\\]>-1$"));
    QVERIFY(SimStudent::waitUntil([&] { return !controlTexts(observer).filter(start).isEmpty(); }));
    QTest::qWait(100);
    const QStringList texts = controlTexts(observer);
    // Exactly one announcement, although code 14 was sent twice: the first click took back the pen
    // and must not have started anything.
    QCOMPARE(texts.filter(start).size(), 1);
    QCOMPARE(start.match(texts.filter(start).first()).captured(1).toLong(), homework.homeworkId());
    // The pen went back first.
    QVERIFY(texts.indexOf(QStringLiteral("[-1,106,2,4]>2")) >= 0);
    // Both texts come from one student's channel in order of arrival, so comparing positions
    // proves the order. It matters because the pen has to be gone before the homework begins.
    QVERIFY(texts.indexOf(QStringLiteral("[-1,106,2,4]>2")) < texts.indexOf(texts.filter(start).first()));

    // The layout is a local object, so the context has to let go of it before the function
    // returns.
    m_context->m_pRunningOnsiteHomework = nullptr;
    m_context->m_pOnsiteHomeworkLayout = nullptr;
}

// The camera picture ------------------------------------------------------------------

namespace {

// The generated camera (FFmpeg on "lavfi") and `cameras` cameras listed,
// for the class's camera player; undone by the destructor.
class GeneratedCameras
{
public:
    explicit GeneratedCameras(int cameras)
    {
        // Camera status and chosen index are kept in the stored settings and would carry over from
        // one row to the next. Without them every row starts at camera 0.
        KV::remove(TQCamera::kCameraStatusKey);
        KV::remove(TQVideoProcess::kCameraIndexKey);
        // The count is captured by value because the provider is called long after this
        // constructor has returned. With 2 it lists /dev/video0 and /dev/video1.
        TQCamera::setCameraListProvider([cameras] {
            QStringList list;
            for (int i = 0; i < cameras; ++i)
                list << QStringLiteral("/dev/video%1").arg(i);
            return list;
        });
    }
    // Installing an empty provider takes away the invented list, so later tests do not see these
    // cameras.
    ~GeneratedCameras() { TQCamera::setCameraListProvider(TQCamera::CameraListProvider()); }

private:
    GeneratedCamera mCamera;
};

// "key=value" of every form field of the live-configuration requests.
QStringList liveConfigFields(const StandInService &server)
{
    // The fields keep the order of the requests and of the form, and other fields are left out.
    // Turning the camera off for a picture thus gives "cameraOn=0" followed by "liveProfileURL=…",
    // which is what the rows spell out.
    QStringList fields;
    for (const StandInService::Request &request : server.requests())
        if (request.path == ApiPaths::kPrefix + QLatin1String("v1/user/liveConfig"))
            for (const auto &field : request.form)
                if (field.first == "cameraOn" || field.first == "liveProfileURL" || field.first == "profileFilter")
                    fields << field.first + "=" + field.second;
    return fields;
}

} // namespace

void TestPopoverDispatch::cameraPictureCodes_data()
{
    QTest::addColumn<int>("code");
    // Whether teaching started (the class has its camera player).
    QTest::addColumn<bool>("teaching");
    // The profile filter stored afterwards (it was 5).
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("sentToServer");
    // The camera's filter type, skin smoothing and mirror afterwards (the
    // camera had filter 1, smoothing off and no mirror).
    QTest::addColumn<int>("filterType");
    QTest::addColumn<bool>("smoothing");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<QStringList>("shown");

    const QStringList none;
    // Two numberings are in play: the stored value, which also goes to the server, and the
    // camera's own filter type. Code 42 stores 9 while the camera gets type 2, and code 44 stores
    // 6 while the camera gets 4.
    QTest::newRow("40 original") << 40 << true << 0 << QStringList{"profileFilter=0"} << 0 << false << false << none;
    QTest::newRow("42 subash") << 42 << true << 9 << QStringList{"profileFilter=9"} << 2 << false << false << none;
    QTest::newRow("43 inciting") << 43 << true << 4 << QStringList{"profileFilter=4"} << 3 << false << false << none;
    QTest::newRow("44 morning") << 44 << true << 6 << QStringList{"profileFilter=6"} << 4 << false << false << none;
    // Stored and sent; the camera starts with it when teaching starts.
    QTest::newRow("41 before teaching") << 41 << false << 1 << QStringList{"profileFilter=1"} << -1 << false << false
                                        << none;
    // Smoothing and mirror belong to the camera alone. Codes 74 to 77 leave the stored filter at 5
    // and the camera at filter 1, and send no field to the server.
    QTest::newRow("75 smoothing on") << 75 << true << 5 << none << 1 << true << false << none;
    QTest::newRow("74 smoothing off") << 74 << true << 5 << none << 1 << false << false << none;
    QTest::newRow("76 mirror on") << 76 << true << 5 << none << 1 << false << true << none;
    QTest::newRow("77 mirror off") << 77 << true << 5 << none << 1 << false << false << none;
    // Unlike a filter choice, smoothing cannot be put aside for later, so without a camera player
    // the teacher gets a toast. The -1 is a filler, as there is no camera to compare.
    QTest::newRow("75 before teaching") << 75 << false << 5 << none << -1 << false << false
                                        << QStringList{"toast:课堂数据初始化中"};
    QTest::newRow("76 before teaching") << 76 << false << 5 << none << -1 << false << false
                                        << QStringList{"toast:课堂数据初始化中"};
}

void TestPopoverDispatch::cameraPictureCodes()
{
    QFETCH(int, code);
    QFETCH(bool, teaching);
    QFETCH(int, stored);
    QFETCH(QStringList, sentToServer);
    QFETCH(int, filterType);
    QFETCH(bool, smoothing);
    QFETCH(bool, mirror);
    QFETCH(QStringList, shown);

    const GeneratedCameras cameras(1);
    QVERIFY(openClass(1));
    m_viewModel = std::make_unique<TQBroadcastViewModel>(&m_courses);
    m_context->m_pViewModel = m_viewModel.get();
    // Opening the class may already have sent requests. They are dropped here, or the wait for one
    // request further down could be met by an old one.
    m_server.clearRequests();
    // 5 is a value that no filter code in the table stores, so a stored result always differs from
    // this start if the code had an effect.
    LiveConfig::updateAndSave(-1, QString(), 5);
    TQCamera *camera = nullptr;
    if (teaching) {
        // The presence of this player is how the adapter knows that teaching has started. The rows
        // with `teaching` false leave it out.
        m_context->m_pCameraPlayer = new TQCameraPlayer(nullptr, false);
        camera = m_context->m_pCameraPlayer->videoProcess()->camera();
        m_context->m_pCameraPlayer->setFilterType(1);
        m_context->m_pCameraPlayer->setSmoothing(false);
        m_context->m_pCameraPlayer->setMirror(false);
    }

    respond(code, kTeacher);
    QCOMPARE(shownNoticesAndToasts(), shown);
    QCOMPARE(LiveConfig::getInstance()->profile_filter, stored);
    // The line before reads the configuration in memory, this one rebuilds it from the stored
    // JSON. Both must agree, otherwise the choice would be lost at the next start.
    QCOMPARE(LiveConfig(KV::getJsonValue(LiveConfig::kStoreKey).toObject()).profile_filter, stored);
    if (camera) {
        QCOMPARE(camera->filterChain()->customFilterType(), filterType);
        QCOMPARE(camera->filterChain()->isBilateralEnabled(), smoothing);
        QCOMPARE(camera->isMirror(), mirror);
    }
    // When a request is expected the test waits for it. Otherwise it pauses briefly, so that a
    // request sent by mistake has time to arrive and fail the comparison.
    if (!sentToServer.isEmpty())
        QVERIFY(m_server.waitForRequests(1));
    else
        QTest::qWait(100);
    QCOMPARE(liveConfigFields(m_server), sentToServer);
}

// Full-screen video sends the teacher's camera at 640 x 480; leaving it
// sends the small picture again.
void TestPopoverDispatch::fullScreenProfileComesBack()
{
    QVERIFY(openClass(1));
    TQRealTimeManager *realTime = m_context->m_pRealTimeManager;
    // The video settings are read from what the realtime engine logs, so it has to be loaded
    // before the codes are sent.
    realTime->loadRTC();
    QVERIFY(realTime->isRTCLoaded());
    // The capture begins after loading, which keeps settings made while the engine starts out of
    // the list.
    TestLogCapture log;
    respond(46, 0);
    respond(47, 0);
    QStringList sizes;
    for (const QString &line : log.messages())
        if (line.contains("setVideoEncoderConfiguration() dimension.width="))
            sizes << line.section("dimension.width=", 1);
    // The text after the marker is compared whole, so each entry holds width and height. Entering
    // gives 640 by 480, leaving gives 240 by 240, and no further change is accepted.
    QCOMPARE(sizes, (QStringList{"640 dimension.height=480", "240 dimension.height=240"}));
}

void TestPopoverDispatch::headChoices_data()
{
    QTest::addColumn<Step>("before");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("sentToServer");
    // What the students decode: the permission request, or nothing.
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<Step>("after");

    const Step none = [](Class &) {};
    // The camera is off and a picture is showing, so a row that turns the camera on has to clear
    // both, and a refused one has to leave the camera off.
    const Step showingHead = [](Class &c) {
        c.course.mTeacherVideoOff = true;
        c.course.mTeacherHeadImage = "http://img/men.png";
    };
    // One choice shows in several places: the course's flags, the stored configuration and the
    // running preview. All are checked, since updating just some would leave the class and the
    // settings at odds.
    const Step cameraOn = [](Class &c) {
        QVERIFY(!c.course.mTeacherVideoOff);
        QVERIFY(c.course.mTeacherHeadImage.empty());
        QCOMPARE(LiveConfig::getInstance()->camera_on, 1);
        QVERIFY(c.context.m_pCameraPlayer->isPreviewing());
    };
    const Step cameraOff = [](Class &c) {
        QVERIFY(c.course.mTeacherVideoOff);
        QVERIFY(!c.context.m_pCameraPlayer->isPreviewing());
        QCOMPARE(LiveConfig::getInstance()->camera_on, 0);
    };
    const Step headShown = [](Class &c) {
        QVERIFY(c.course.mTeacherVideoOff);
        QCOMPARE(c.course.mTeacherHeadImage, std::string("http://img/women.png"));
        QCOMPARE(LiveConfig::getInstance()->camera_on, 0);
        QCOMPARE(LiveConfig::getInstance()->live_profile, QStringLiteral("http://img/women.png"));
        QVERIFY(!c.context.m_pCameraPlayer->isPreviewing());
    };
    // The preview runs before a picture is chosen. Otherwise the check that it has stopped would
    // hold without the adapter doing anything.
    const Step cameraRunning = [](Class &c) { c.context.m_pCameraPlayer->startPreview(); };
    // The last value is the picture address, or the word "default" when there is none. That is the
    // case both for turning the camera on and for a picture choice that came without an address.
    const QStringList asked{"[-1,156,-1,default]>-1"};
    const QStringList askedWithHead{"[-1,156,-1,http://img/women.png]>-1"};

    QTest::newRow("30 camera") << showingHead << 30 << QString() << QStringList() << QStringList{"cameraOn=1"}
                               << asked << cameraOn;
    // A price_type of 1 makes this a speed-mode class. The refusal has to come before any other
    // effect: nothing is stored, sent to the server or asked of the students.
    QTest::newRow("30 in speed mode")
        << Step([showingHead](Class &c) {
               showingHead(c);
               c.course.price_type = 1;
           })
        << 30 << QString() << QStringList{"notice:极速模式下，无法使用摄像头"} << QStringList() << QStringList()
        << cameraOff;
    QTest::newRow("30 in a recorded lesson")
        << Step([showingHead](Class &c) {
               showingHead(c);
               c.course.mPlayMode = 1;
           })
        << 30 << QString() << QStringList{"notice:录播课，无法使用摄像头"} << QStringList() << QStringList()
        << cameraOff;
    QTest::newRow("32 female head") << cameraRunning << 32 << "http://img/women.png" << QStringList()
                                    << QStringList{"cameraOn=0", "liveProfileURL=http://img/women.png"}
                                    << askedWithHead << headShown;
    QTest::newRow("32 in speed mode still shows the head")
        << Step([cameraRunning](Class &c) {
               cameraRunning(c);
               c.course.price_type = 1;
           })
        << 32 << "http://img/women.png" << QStringList()
        << QStringList{"cameraOn=0", "liveProfileURL=http://img/women.png"} << askedWithHead << headShown;
    // The service never named the default pictures: the camera goes off all
    // the same, the stored picture staying.
    QTest::newRow("31 without a picture address turns the camera off")
        << cameraRunning << 31 << QString() << QStringList() << QStringList{"cameraOn=0"} << asked << cameraOff;
    // Neither camera nor picture changes with this code, so no field reaches the server, but the
    // students still get the permission request.
    QTest::newRow("35 asks for permissions only") << none << 35 << QString() << QStringList() << QStringList()
                                                  << asked << none;
}

void TestPopoverDispatch::headChoices()
{
    QFETCH(Step, before);
    QFETCH(int, code);
    QFETCH(QString, image);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, sentToServer);
    QFETCH(QStringList, sent);
    QFETCH(Step, after);

    const GeneratedCameras cameras(1);
    QVERIFY(openClass(1));
    m_viewModel = std::make_unique<TQBroadcastViewModel>(&m_courses);
    m_context->m_pViewModel = m_viewModel.get();
    m_server.clearRequests();
    LiveConfig::updateAndSave(0, QStringLiteral("http://img/men.png"), -1);
    m_context->m_pCameraPlayer = new TQCameraPlayer(nullptr, false);
    // One student is enough here and fills all three references. The steps of this table work on
    // the course and the context alone.
    Class c{*m_course, *m_context, *student(1), *student(1), *student(1), nullptr, nullptr};
    before(c);

    // Called directly instead of through respond(), because this entry also takes the picture
    // address. An empty QString becomes an empty std::string, which is the case without an
    // address.
    m_adapter->teacherHeadClicked(code, image.toStdString());
    QCOMPARE(shownNoticesAndToasts(), shown);
    after(c);
    if (!sentToServer.isEmpty())
        QVERIFY(m_server.waitForRequests(1));
    else
        QTest::qWait(100);
    QCOMPARE(liveConfigFields(m_server), sentToServer);

    pump(2000);
    const SimStudent &observer = m_rig->student(1);
    QVERIFY(SimStudent::waitUntil([&] { return controlTexts(observer).size() >= sent.size(); }));
    QTest::qWait(100);
    QCOMPARE(controlTexts(observer), sent);
    // Stops reading from the generated camera while it still exists, since that object is
    // destroyed when the function returns.
    m_context->m_pCameraPlayer->stopPreview();
}

void TestPopoverDispatch::cameraSwitch_data()
{
    QTest::addColumn<int>("cameras");
    QTest::addColumn<bool>("teaching");
    QTest::addColumn<Step>("before");
    QTest::addColumn<int>("nextIndex");
    QTest::addColumn<QStringList>("shown");

    const Step none = [](Class &) {};
    QTest::newRow("two cameras") << 2 << true << none << 1 << QStringList();
    // With a single camera there is nothing to switch to: the index stays 0 and the teacher is
    // told. In the row after this one the -1 is a filler that is never compared.
    QTest::newRow("one camera") << 1 << true << none << 0 << QStringList{"toast:没有摄像头可以切换"};
    QTest::newRow("before teaching") << 2 << false << none << -1 << QStringList{"toast:课堂数据初始化中"};
    // Both price_type and rtm are set for this refusal. Two cameras are listed, so an index still
    // at 0 shows that the mode and not the number of cameras stopped the switch.
    QTest::newRow("speed mode on the message channel")
        << 2 << true << Step([](Class &c) {
               c.course.price_type = 1;
               c.course.rtm = 1;
           })
        << 0 << QStringList{"notice:极速模式下，无法使用摄像头"};
}

void TestPopoverDispatch::cameraSwitch()
{
    QFETCH(int, cameras);
    QFETCH(bool, teaching);
    QFETCH(Step, before);
    QFETCH(int, nextIndex);
    QFETCH(QStringList, shown);

    const GeneratedCameras generated(cameras);
    QVERIFY(openClass(1));
    if (teaching)
        m_context->m_pCameraPlayer = new TQCameraPlayer(nullptr, false);
    Class c{*m_course, *m_context, *student(1), *student(1), *student(1), nullptr, nullptr};
    before(c);
    m_adapter->changeCamera();
    QCOMPARE(shownNoticesAndToasts(), shown);
    if (teaching)
        QCOMPARE(m_context->m_pCameraPlayer->videoProcess()->nextCameraIndex(), nextIndex);
}

// Stage and seating -------------------------------------------------------------------

void TestPopoverDispatch::seatingMoves_data()
{
    QTest::addColumn<Step>("before");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("userId");
    // How the confirmation is answered.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<Step>("after");

    const Step none = [](Class &) {};
    // Which button confirms depends on the question. Moving a student to the interactive area (70)
    // is confirmed with the second button, while the listen area (73) and the black room (72) are
    // confirmed with the first.
    const int first = ModalAnswerer::PressFirst;
    const int second = ModalAnswerer::PressSecond;
    // Students in the interactive area, in order of entry.
    const auto seat = [](Class &c, std::initializer_list<int> ids) {
        // Goes straight to the list and not through the adapter, so arranging seats raises no
        // boxes and adds no messages to the row.
        for (int id : ids)
            c.list->addRemoteUser(TQRemoteUser(id, "学生" + std::to_string(id), false));
    };
    // Being on the stage is kept twice, as the record's mPickedForTalk and as an entry in the
    // list. The helper sets both, because a row that set just one would start from a state in
    // which they disagree.
    const auto onStage = [](Class &c, CParticipantBean &p) {
        p.mPickedForTalk = 1;
        c.list->addOnStageStudent(TQRemoteUser(p.mUserId, p.remarkName));
    };
    const auto ids = [](const std::vector<int> &v) { return QVector<int>(v.begin(), v.end()); };
    const QString toListen = QStringLiteral("box:把学生学生2移到听课区？");
    const QString toBlackRoom = QStringLiteral("box:是否要将此学生关进小黑屋。（除非您把他拉出来，他不会有声音和视频的交流）");

    // The stage holds four: the first listed user other than the lecturer
    // goes down into the interactive area.
    QTest::newRow("11 a fifth user on a full stage")
        << Step([=](Class &c) {
               c.course.lecture_teacher = std::make_unique<CParticipantBean>();
               c.course.lecture_teacher->mUserId = kTeacher;
               // Puts the teacher on the stage, whatever the argument suggests: the expected list
               // starts with 900. With students 1 to 3 she fills the four places.
               c.list->setTeacherOnStage(false);
               onStage(c, c.s1);
               onStage(c, c.s2);
               onStage(c, c.s3);
           })
        << 11 << 4 << first << QStringList{"[-1,121,1]>-1", "[-1,111,4]>-1", "[-1,102,4]>4"} << QStringList()
        << Step([=](Class &c) {
               // The stage goes from 900, 1, 2, 3 to 900, 2, 3, 4: the teacher comes first but is
               // passed over as the lecturer, so student 1 steps down. The messages follow the
               // same order: 1 leaves, 4 enters, 4's microphone is turned on.
               QCOMPARE(ids(c.list->onStageUserIDs()), (QVector<int>{kTeacher, 2, 3, 4}));
               QCOMPARE(c.s1.mPickedForTalk, 0);
               QVERIFY(c.s1.mSelectedToVideoRoom && c.list->hasRemoteUser(1));
               QCOMPARE(c.s4->mPickedForTalk, 1);
               QVERIFY(c.s4->mShouldAudioOn);
               QCOMPARE(c.s4->handPickNum, 1);
               QVERIFY(c.context.participantsChanged);
               // Stage 2, each student into the interactive area 1.
               QCOMPARE(c.course.mSessionStatusDue, 4);
           });
    // Every interactive seat is held on the stage: he still gets a tile, on a
    // seat beyond the area's size.
    QTest::newRow("11 every seat held on the stage")
        << Step([=](Class &c) {
               // In spite of its name, mStageCapacity limits the interactive area and not the
               // stage. With a value of 1, two students still end up on the stage in this row.
               c.course.mStageCapacity = 1;
               seat(c, {1});
               onStage(c, c.s1);
           })
        << 11 << 2 << first << QStringList{"[-1,111,2]>-1", "[-1,102,2]>2"} << QStringList()
        << Step([=](Class &c) {
               QCOMPARE(ids(c.list->onStageUserIDs()), (QVector<int>{1, 2}));
               QVERIFY(c.list->hasRemoteUser(1) && c.list->hasRemoteUser(2));
               QVERIFY(c.s2.mSelectedToVideoRoom && c.s2.mPickedForTalk == 1);
           });
    // Stage and area full: who goes down keeps his seat and the newcomer is
    // seated beyond the area, since nobody else off the stage could make room.
    QTest::newRow("11 stage and area full")
        << Step([=](Class &c) {
               c.course.lecture_teacher = std::make_unique<CParticipantBean>();
               c.course.lecture_teacher->mUserId = kTeacher;
               c.course.mStageCapacity = 2;
               seat(c, {1, 2, 3});
               c.list->setTeacherOnStage(false);
               onStage(c, c.s1);
               onStage(c, c.s2);
               onStage(c, c.s3);
           })
        << 11 << 4 << first << QStringList{"[-1,121,1]>-1", "[-1,111,4]>-1", "[-1,102,4]>4"} << QStringList()
        << Step([=](Class &c) {
               QCOMPARE(ids(c.list->onStageUserIDs()), (QVector<int>{kTeacher, 2, 3, 4}));
               QVERIFY(c.list->hasRemoteUser(1) && c.s1.mSelectedToVideoRoom && c.s1.mPickedForTalk == 0);
               QVERIFY(c.list->hasRemoteUser(4));
               // All four students are in the list although the area is set to two seats, so the
               // limit is not enforced by the list's own add call. Callers that must respect it
               // have to check it themselves.
               QCOMPARE(c.list->getRemoteUserCount(), 4);
           });
    QTest::newRow("11 a student already on stage")
        << Step([=](Class &c) { onStage(c, c.s2); }) << 11 << 2 << first << QStringList()
        << QStringList{"toast:该学生已经在台上了"}
        << Step([=](Class &c) { QCOMPARE(ids(c.list->onStageUserIDs()), QVector<int>{2}); });
    // The box text for code 11 has no full stop at its end while the one for code 70 does. They
    // are separate strings and are compared exactly.
    QTest::newRow("11 no interactive seats")
        << Step([](Class &c) { c.course.mStageCapacity = 0; }) << 11 << 2 << first << QStringList()
        << QStringList{"box:当前互动区人数上限为0。若想将学生添加到互动区，请更改互动区人数限制"}
        << Step([](Class &c) { QCOMPARE(c.s2.mPickedForTalk, 0); });
    // As with code 12, an unknown id still makes a status due and marks the participants as
    // changed, while no message is sent and nobody goes up.
    QTest::newRow("11 nobody of the class")
        << none << 11 << 99 << first << QStringList() << QStringList() << Step([](Class &c) {
               QCOMPARE(c.course.mSessionStatusDue, 2);
               QVERIFY(c.context.participantsChanged);
           });
    QTest::newRow("11 the teacher")
        << none << 11 << kTeacher << first << QStringList{"[-1,154,900]>-1"} << QStringList() << Step([](Class &c) {
               QCOMPARE(c.course.mTeacherOnStage, 1);
               QVERIFY(!c.course.mTeacherAudioMuted);
               QCOMPARE(c.course.mSessionStatusDue, 2);
           });

    // The interactive area.
    QTest::newRow("70 no interactive seats")
        << Step([](Class &c) { c.course.mStageCapacity = 0; }) << 70 << 2 << first << QStringList()
        << QStringList{"box:当前互动区人数上限为0。若想将学生添加到互动区，请更改互动区人数限制。"}
        << Step([](Class &c) { QVERIFY(!c.s2.mSelectedToVideoRoom); });
    // An mPickedForTalk of 3 stands for multi-person full screen, as opposed to 1 for the stage.
    // The student must be left as he is and not be pulled out of that view.
    QTest::newRow("70 in multi-person full screen")
        << Step([](Class &c) { c.s2.mPickedForTalk = 3; }) << 70 << 2 << first << QStringList()
        << QStringList{"toast:此学生正在多人全屏，请退出后再移到互动区。"}
        << Step([](Class &c) { QCOMPARE(c.s2.mPickedForTalk, 3); });
    QTest::newRow("70 already there")
        << Step([=](Class &c) { seat(c, {2}); }) << 70 << 2 << first << QStringList()
        << QStringList{"toast:此学生已经在互动区了"} << none;
    QTest::newRow("70 declined")
        << none << 70 << 2 << first << QStringList() << QStringList{"box:把学生学生2移到互动区？"}
        << Step([](Class &c) {
               QVERIFY(!c.s2.mSelectedToVideoRoom && !c.list->hasRemoteUser(2));
               QCOMPARE(c.course.mSessionStatusDue, 0);
           });
    // The second button confirms here. The student comes out of the black room by the same move,
    // so he can never be seated and locked away at once.
    QTest::newRow("70 confirmed")
        << Step([](Class &c) { c.s2.mInsideBlackroom = true; }) << 70 << 2 << second << QStringList()
        << QStringList{"box:把学生学生2移到互动区？"} << Step([](Class &c) {
               QVERIFY(c.s2.mSelectedToVideoRoom && c.list->hasRemoteUser(2));
               QVERIFY(!c.s2.mInsideBlackroom);
               QCOMPARE(c.course.mSessionStatusDue, 1);
           });
    // A full area: the seated student off the stage makes room...
    QTest::newRow("70 full area makes room")
        << Step([=](Class &c) {
               c.course.mStageCapacity = 1;
               seat(c, {1});
           })
        << 70 << 2 << second << QStringList() << QStringList{"box:把学生学生2移到互动区？"} << Step([](Class &c) {
               // With one seat in all, student 1 has to lose both his tile and his flag before
               // student 2 gets them.
               QVERIFY(!c.list->hasRemoteUser(1) && !c.s1.mSelectedToVideoRoom);
               QVERIFY(c.list->hasRemoteUser(2));
           });
    // ...and with nobody to make room he gets no video but his seat.
    QTest::newRow("70 full area, nobody to make room")
        << Step([=](Class &c) {
               c.course.mStageCapacity = 1;
               seat(c, {1});
               onStage(c, c.s1);
           })
        << 70 << 2 << second << QStringList() << QStringList{"box:把学生学生2移到互动区？"} << Step([](Class &c) {
               // The flag and the list part company here. Student 1 is on the stage and may not be
               // displaced, so student 2 is marked as belonging to the area while the list has no
               // tile for him. Code that looks for a tile must ask the list, not the flag.
               QVERIFY(c.list->hasRemoteUser(1) && !c.list->hasRemoteUser(2));
               QVERIFY(c.s2.mSelectedToVideoRoom);
           });
    // The microphone of a student moved in follows free talk (60/61), not
    // the chat switch (50/51): one the teacher unmuted in a muted class is
    // muted again, and with free talk on he keeps it though chat is off.
    QTest::newRow("70 free talk off: his microphone stays off")
        << Step([this](Class &) {
               // The one expected message comes from this preparation, where the teacher unmutes
               // student 2 after switching free talk off. Muting him again during the move sends
               // no message of its own.
               respond(61, 0);
               respond(1, 2);
           })
        << 70 << 2 << second << QStringList{"[-1,102,2]>2"} << QStringList{"box:把学生学生2移到互动区？"}
        << Step([](Class &c) {
               QVERIFY(c.course.mFreeTalkEnabled);
               QVERIFY(!c.s2.mShouldAudioOn);
           });
    QTest::newRow("70 free talk on, chat off: his microphone stays on")
        << Step([this](Class &) { respond(50, 0); }) << 70 << 2 << second << QStringList()
        << QStringList{"box:把学生学生2移到互动区？"} << Step([](Class &c) {
               QVERIFY(!c.course.mFreeTalkEnabled);
               QVERIFY(c.s2.mSelectedToVideoRoom && c.s2.mShouldAudioOn);
           });

    // The listen area.
    QTest::newRow("73 every waiting student has a seat")
        << Step([=](Class &c) { seat(c, {2}); }) << 73 << 2 << first << QStringList()
        << QStringList{"box:前互动人数较少，若不想该学生轮换到互动区，请将TA移置黑屋。"}
        << Step([](Class &c) { QVERIFY(c.s2.mSelectedToVideoRoom && c.list->hasRemoteUser(2)); });
    // A student who is already where he should go gets neither a question nor a toast, unlike the
    // corresponding cases of the interactive area and the black room.
    QTest::newRow("73 already in the listen area")
        << none << 73 << 2 << first << QStringList() << QStringList() << none;
    QTest::newRow("73 declined")
        << Step([=](Class &c) {
               // Two seats for four students leave 3 and 4 waiting, so somebody can take over the
               // seat and the question is asked. With seats for all, the notice about too few
               // students would appear instead.
               c.course.mStageCapacity = 2;
               seat(c, {1, 2});
           })
        << 73 << 2 << second << QStringList() << QStringList{toListen}
        << Step([](Class &c) { QVERIFY(c.list->hasRemoteUser(2)); });
    // The free seat goes to whoever waited longest: never seated (entry 0),
    // of two such the larger id.
    QTest::newRow("73 from the stage, the seat rotates")
        << Step([=](Class &c) {
               c.course.mStageCapacity = 2;
               seat(c, {1, 2});
               onStage(c, c.s2);
               c.s2.mWritingEnabled = true;
           })
        << 73 << 2 << first << QStringList{"[-1,121,2]>-1", "[-1,106,2,0]>2"} << QStringList{toListen}
        << Step([=](Class &c) {
               // One move undoes everything he held: stage, tile, area flag and pen. The messages
               // follow that course, first 121 for leaving the stage and then 106 for the pen.
               QVERIFY(c.list->onStageUserIDs().empty());
               QVERIFY(!c.list->hasRemoteUser(2) && !c.s2.mSelectedToVideoRoom && c.s2.mPickedForTalk == 0);
               QVERIFY(!c.s2.mWritingEnabled);
               // Students 3 and 4 have both never been seated, so the entry order cannot decide
               // between them and the larger id, 4, gets the seat.
               QVERIFY(c.list->hasRemoteUser(4) && !c.list->hasRemoteUser(3));
               // Just 1, although leaving the stage through code 12 counts 2. A move to the listen
               // area is counted as one change, whatever he held before.
               QCOMPARE(c.course.mSessionStatusDue, 1);
           });
    QTest::newRow("73 out of the black room")
        << Step([](Class &c) {
               c.course.mStageCapacity = 2;
               c.s2.mInsideBlackroom = true;
           })
        << 73 << 2 << first << QStringList() << QStringList{toListen}
        << Step([](Class &c) { QVERIFY(!c.s2.mInsideBlackroom); });

    // The black room.
    QTest::newRow("72 confirmed with its first button, the seat rotates")
        << Step([=](Class &c) {
               // The seat that student 1 gives up is passed on by the same rule as in the listen
               // area, so student 4 moves in and student 3 keeps waiting.
               c.course.mStageCapacity = 2;
               seat(c, {1, 2});
           })
        << 72 << 1 << first << QStringList() << QStringList{toBlackRoom} << Step([](Class &c) {
               QVERIFY(c.s1.mInsideBlackroom && !c.s1.mSelectedToVideoRoom && !c.list->hasRemoteUser(1));
               QVERIFY(c.list->hasRemoteUser(4) && !c.list->hasRemoteUser(3));
           });
    QTest::newRow("72 from the stage")
        << Step([=](Class &c) {
               seat(c, {2});
               // Being on the stage does not protect him from the black room. He has to be taken
               // down first, which the students learn from the 121 message, and then loses his
               // seat.
               onStage(c, c.s2);
           })
        << 72 << 2 << first << QStringList{"[-1,121,2]>-1"} << QStringList{toBlackRoom} << Step([](Class &c) {
               QVERIFY(c.s2.mInsideBlackroom && c.s2.mPickedForTalk == 0);
               QVERIFY(c.list->onStageUserIDs().empty() && !c.list->hasRemoteUser(2));
           });
    QTest::newRow("72 declined")
        << none << 72 << 2 << second << QStringList() << QStringList{toBlackRoom}
        << Step([](Class &c) { QVERIFY(!c.s2.mInsideBlackroom); });
    QTest::newRow("72 already inside")
        << Step([](Class &c) { c.s2.mInsideBlackroom = true; }) << 72 << 2 << first << QStringList()
        << QStringList{"toast:此学生已经在小黑屋了"} << none;
}

void TestPopoverDispatch::seatingMoves()
{
    QFETCH(Step, before);
    QFETCH(int, code);
    QFETCH(int, userId);
    QFETCH(int, answer);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, shown);
    QFETCH(Step, after);

    QVERIFY(openClass(4));
    openStudentList();
    // Opening the class and adding students may set this flag as well. It is cleared so that the
    // rows which check it see the effect of the move alone.
    m_context->participantsChanged = false;
    runRow(before, code, userId, sent, shown, after, answer);
}

// A course-detail reply may replace the participant records while a
// confirmation is open: the move goes to the record the course holds after
// the box, never to the one it held before.
void TestPopoverDispatch::recordsReplacedWhileTheBoxIsOpen()
{
    QVERIFY(openClass(4));
    openStudentList();
    m_course->mStageCapacity = 2;
    for (int id : {1, 2})
        m_list->addRemoteUser(TQRemoteUser(id, "", false));
    ModalAnswerer answerer(ModalAnswerer::PressFirst);
    CParticipantBean *replacement = nullptr;
    // Runs while the confirmation is open, before respond() has returned. A record pointer that
    // the adapter fetched before asking is dangling from here on, so it has to fetch the record
    // again after the answer.
    connect(&answerer, &ModalAnswerer::boxSeen, this, [&] {
        CParticipantBean *old = m_course->getParticipant(2);
        replacement = new CParticipantBean;
        replacement->mUserId = 2;
        replacement->userBriefInfo.userId = "2";
        replacement->bystander = "0";
        replacement->mClassJoinedInData = true;
        // The new record takes over the seat flag, so that the move finds the student seated as
        // before and has something to take away.
        replacement->mSelectedToVideoRoom = old->mSelectedToVideoRoom;
        // The old record leaves both the lookup table and the list before it is deleted, and the
        // new one enters both. Leaving out either would let the course hand out a freed record or
        // miss the new one.
        m_course->removeUserFromHashMap(old);
        m_course->participants.removeOne(old);
        delete old;
        m_course->participants << replacement;
        m_course->addUserToHashMap(replacement);
    });
    respond(72, 2);
    // Fails if the box never appeared, since the replacement is made in its handler. It also
    // protects the next line from a null pointer.
    QVERIFY(replacement);
    QVERIFY(replacement->mInsideBlackroom);
    QVERIFY(!m_list->hasRemoteUser(2));
    QCOMPARE(answerer.boxesSeen(), 1);
}

// Messages -------------------------------------------------------------------------------

void TestPopoverDispatch::privateMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("userId");
    // What student 2 receives, addressed to him; "" for nothing.
    QTest::addColumn<QString>("received");

    // Text is trimmed at both ends and every run of white space inside becomes one plain blank.
    // "\t看\n\n黑板\r\n" arrives as "看 黑板", and full-width blanks are treated like any other.
    QTest::newRow("plain") << "第三题再想想" << 2 << "第三题再想想";
    QTest::newRow("blanks around and between") << "  第三题   再想想 " << 2 << "第三题 再想想";
    QTest::newRow("tabs and line breaks") << "\t看\n\n黑板\r\n" << 2 << "看 黑板";
    QTest::newRow("full-width blanks") << QStringLiteral("\u3000好\u3000\u3000的\u3000") << 2 << "好 的";
    // Nothing is left after trimming, and an empty message is dropped altogether: not sent, not
    // kept in the conversation and not shown.
    QTest::newRow("blanks only") << " \t\n\u3000 " << 2 << "";
    QTest::newRow("nobody of the class") << "你好" << 99 << "";
}

void TestPopoverDispatch::privateMessages()
{
    QFETCH(QString, text);
    QFETCH(int, userId);
    QFETCH(QString, received);

    QVERIFY(openClass());
    CParticipantBean &two = *student(2);
    QSignalSpy shown(m_assistant.get(), &TQTeachingAssistant::addPrivateMessage_signal);
    m_adapter->sendPrivateMessage(text.toStdString(), userId);
    pump(1000);

    QStringList texts;
    // Rebuilds the list from all envelopes each time it is called, so polling it does not collect
    // duplicates. The outer variable still holds the result of the last poll when the comparison
    // is made.
    const auto privateTexts = [&] {
        texts.clear();
        for (const SimStudent::Envelope &e : m_rig->student(2).envelopes())
            if (e.tqType == 2)
                texts << QStringLiteral("%1>%2").arg(e.tqMsg).arg(e.tqRec);
        return texts;
    };
    if (received.isEmpty()) {
        // There is nothing to wait for when no message is expected, so a fixed pause gives a wrong
        // one the chance to arrive.
        QTest::qWait(200);
        QVERIFY(privateTexts().isEmpty());
        QVERIFY(two.mArrayOfPrivateMessages.isEmpty());
        QCOMPARE(shown.size(), 0);
        return;
    }
    QVERIFY(SimStudent::waitUntil([&] { return !privateTexts().isEmpty(); }));
    QCOMPARE(texts, QStringList{received + ">2"});
    // His conversation keeps the teacher's copy, and the assistant shows it.
    QCOMPARE(two.mArrayOfPrivateMessages.size(), 1);
    QCOMPARE(QString::fromStdString(two.mArrayOfPrivateMessages.first()->mMessageBody), received);
    // The sender is stored under the general title for the teacher and not under a personal name,
    // and the assistant's window gets the same title.
    QCOMPARE(two.mArrayOfPrivateMessages.first()->mFromUserName, std::string("老师"));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().first().toJsonObject().value("userName").toString(), QStringLiteral("老师"));
}

void TestPopoverDispatch::publicMessageJoinsTheDiscussion()
{
    QVERIFY(openClass());
    // Counted beforehand so that the check does not depend on how many messages the course starts
    // with. Of the two messages sent, the second consists of blanks, so exactly one more is
    // expected.
    const int before = m_course->getRecentPublicMessages().size();
    m_adapter->sendPublicMessage("  大家   好 ", 7);
    m_adapter->sendPublicMessage(" \t ", 7);

    const QList<TQInClassMessage *> history = m_course->getRecentPublicMessages();
    QCOMPARE(history.size(), before + 1);
    QCOMPARE(history.last()->mMessageBody, std::string("大家 好"));
    QCOMPARE(history.last()->mFromUserName, std::string("老师"));
    // The sender is the logged-in teacher, 900, and not the 7 passed with the call.
    QCOMPARE(history.last()->mFromUserID, kTeacher);

    // Every student gets it on the channel.
    for (const auto &s : m_rig->students()) {
        const SimStudent &student = *s.second;
        // The channel text may have something in front of the message, so just its end is
        // compared. Type 5 with the addressee -1 marks a message to everyone, as opposed to type 2
        // for a private one.
        QVERIFY(SimStudent::waitUntil([&] {
            for (const SimStudent::Envelope &e : student.envelopes())
                if (e.tqType == 5 && e.tqMsg.endsWith(QStringLiteral("大家 好")) && e.tqRec == -1)
                    return true;
            return false;
        }));
    }
}

void TestPopoverDispatch::conversationOpensForAStudent()
{
    QVERIFY(openClass());
    QSignalSpy opened(m_assistant.get(), &TQTeachingAssistant::openPrivateMessaageToOne_signal);
    student(3)->mHasNewPrivateMessages = true;
    // Clicking the prompt does two things: it clears the mark for unread messages and opens that
    // student's conversation. The assistant receives the id as a string.
    m_adapter->messagePromptClicked(3);
    QVERIFY(!student(3)->mHasNewPrivateMessages);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().toJsonObject().value("userID").toString(), QStringLiteral("3"));

    // This second way into a conversation must ignore an id that is not in the class, so the count
    // of opened conversations stays at 1.
    m_adapter->privateMessageClicked(0, 99);
    QCOMPARE(opened.size(), 1);
}

// The open card ----------------------------------------------------------------------------

// The status tick hands the card a fresh record of the student it shows:
// a student's icon opens his card, and what changed since shows.
void TestPopoverDispatch::openCardFollowsItsStudent()
{
    QVERIFY(openClass());
    // Set before the card opens, because the category is passed on to the card as classType and is
    // checked at the end.
    m_course->course_category_type = "2";
    TQLivePopoverManager &popovers = *m_context->m_pPopoverManager;
    m_adapter->studentIconClicked(2);
    TQStudentControlDialog *card = popovers.studentDialog();
    QVERIFY(card);
    QCOMPARE(card->userId(), 2);
    QCOMPARE(popovers.currentStudentDialogUserId(TQLivePopoverManager::kStudentIcon), 2);
    // The spy starts after the card is open, so data that the card received while opening is not
    // counted as a refresh.
    QSignalSpy updates(card, &TQStudentControlDialog::updateStudentData_signal);

    // The record changes first without the card knowing. The refresh then has to read the current
    // record, which the count of 4 in the signal proves.
    student(2)->goldCupNum = 4;
    m_adapter->refreshStudentPopover(2);
    QCOMPARE(updates.size(), 1);
    const QJsonObject json = updates.first().first().toJsonObject();
    QCOMPARE(json.value("numOfGold").toInt(), 4);
    QCOMPARE(json.value("classType").toString(), QStringLiteral("2"));
    QCOMPARE(json.value("studentId").toString(), QStringLiteral("2"));

    // Another student's record, or one for nobody, leaves the card alone.
    m_adapter->refreshStudentPopover(3);
    m_adapter->refreshStudentPopover(99);
    QCOMPARE(updates.size(), 1);
    // Closed by the test itself, since cleanup() closes message boxes but not this card.
    card->close();
}

// The macro supplies main() and creates the application object that widgets need. The generated
// moc code is included below because the class with Q_OBJECT is declared in this source file and
// not in a header.
QTEST_MAIN(TestPopoverDispatch)
#include "tst_popoverdispatch.moc"
