// The class's popover adapter as the popovers, the student card and the top
// menu reach it: every response code of one table against the course's
// records, the control actions that SimStudents on the stand-in SDK really
// decode, and the boxes and toasts the teacher sees (the recorded-lesson
// notice, the busy toast, the nobody-there boxes). Then the teacher's
// messages, which students receive and whose conversations keep them, and
// the refresh of the open student card.
//
// The rig is the one of the student-control tests: the class context with
// its real-time manager logged in to the stand-in, a class window that never
// started (the parent of the boxes), the window's service object and the
// adapter. The control queue is paced on the settable clock and pumped in
// 100 ms steps of simulated time. Modal boxes are answered by the shared
// answerer, which also reports their texts.

#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"

#include "base/dialog/CMessageBox.h"
#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/popover/TQPopoverResponseData.h"
#include "modules/live/popover/TQStudentControlDialog.h"
#include "modules/live/takepicture/TQTakePictureLayout.h"
#include "modules/login/LoginManager.h"

#include "rtsdk/StandInControl.h"

#include <QJsonObject>
#include <QLabel>
#include <QtTest>

#include "CourseWithHistory.h"
#include "ModalAnswerer.h"
#include "RecordingWindow.h"
#include "SimStudent.h"
#include "TestClock.h"
#include "ToastTexts.h"
#include "TopLevelWidgets.h"

#include <functional>
#include <map>
#include <memory>

namespace {

constexpr int kTeacher = 900;
constexpr long kSchedule = 30001;
constexpr qint64 kT0 = 1700000000000;

// What a row may set up and look at: the course and its three students.
struct Class
{
    CourseDetailBean &course;
    TQLiveBroadCastContext &context;
    CParticipantBean &s1;
    CParticipantBean &s2;
    CParticipantBean &s3;
};

using Step = std::function<void(Class &)>;

// Interactions that have no class of their own yet stand in as markers: the
// adapter only asks whether they are there.
template <class T>
T *marker()
{
    return reinterpret_cast<T *>(0x1);
}

} // namespace

Q_DECLARE_METATYPE(Step)

class TestPopoverDispatch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void responseCodes_data();
    void responseCodes();
    void nothingWithoutACourse();
    void privateMessages_data();
    void privateMessages();
    void publicMessageJoinsTheDiscussion();
    void conversationOpensForAStudent();
    void openCardFollowsItsStudent();

private:
    // The class's context logged in to the stand-in, students 1 to 3 in the
    // class's channels and the course's list (online), the service object
    // and the adapter.
    bool openClass();
    CParticipantBean *student(int id) const { return m_course->getParticipant(id); }
    void respond(int code, int userId);
    void pump(int ms);
    // "text>receiver" of every control envelope a student decoded, in order.
    static QStringList controlTexts(const SimStudent &student);
    // "notice:text" of the open non-modal boxes, "toast:text" of the toasts.
    QStringList openNoticesAndToasts() const;

    std::unique_ptr<CourseDetailBean> m_course;
    RecordingWindow m_delegate;
    TQLiveBroadCastContext *m_context = nullptr;
    std::unique_ptr<TQLiveBroadCastActivity> m_window;
    std::unique_ptr<TQBroadCastMethodService> m_service;
    std::unique_ptr<TQBroadCastPopoverInterface> m_adapter;
    std::unique_ptr<TQTeachingAssistant> m_assistant;
    std::map<int, std::unique_ptr<SimStudent>> m_students;
    std::unique_ptr<TestClock> m_clock;
};

void TestPopoverDispatch::init()
{
    m_course.reset(newCourseWithHistory(kSchedule, 0));
    TQDataModelBean::m_pOngoingCourse = m_course.get();
}

void TestPopoverDispatch::cleanup()
{
    for (CMessageBox *box : topLevelWidgetsOf<CMessageBox>())
        box->close();
    clearAllToasts();
    if (m_context) {
        // The markers are no objects: they must not outlive the row.
        m_context->m_pRunningSignIn = nullptr;
        m_context->m_pCompetitiveAnswerDialog = nullptr;
        m_context->m_pCountDownLayout = nullptr;
        m_context->m_pRunningTakePicture = nullptr;
        m_context->m_pRunningOnsiteHomework = nullptr;
        m_context->m_pRunningMultiChoice = nullptr;
    }
    m_adapter.reset();
    m_assistant.reset();
    m_service.reset();
    m_window.reset();
    for (auto &s : m_students)
        s.second->leave();
    m_students.clear();
    delete m_context;
    m_context = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rtsdk::StandInControl::reset();
    TQDataModelBean::m_pOngoingCourse = nullptr;
    m_course.reset();
    m_clock.reset();
}

bool TestPopoverDispatch::openClass()
{
    LoginManager::saveLoginInfo(QJsonObject{
        {"tokenStatus", QJsonObject{{"token", "t"}}},
        {"accountDetails", QJsonObject{{"user_id", QString::number(kTeacher)}, {"user_nick_name", "T"}}}});
    rtsdk::StandInControl::reset();
    m_delegate = RecordingWindow();
    m_context = new TQLiveBroadCastContext();
    m_context->m_pRealTimeManager->setDelegate(&m_delegate);
    m_context->m_pRealTimeManager->init(0, 1, 4);
    m_context->m_pRealTimeManager->loadDataChannel();
    if (!SimStudent::waitUntil([&] { return m_delegate.count("dataNetworkConnected") == 1; }))
        return false;

    m_window = std::make_unique<TQLiveBroadCastActivity>(3001, int(kSchedule));
    m_service = std::make_unique<TQBroadCastMethodService>(m_window.get(), m_context);
    m_adapter = std::make_unique<TQBroadCastPopoverInterface>(m_service.get(), m_context);
    m_assistant = std::make_unique<TQTeachingAssistant>(m_service.get(), m_context);
    m_context->m_pTeachingAssistant = m_assistant.get();
    m_context->m_pPopoverInterface = m_adapter.get();
    m_context->m_pPopoverManager->setPopoverInterface(m_adapter.get(), m_service.get(), m_context);
    m_clock = std::make_unique<TestClock>(kT0);

    for (int id = 1; id <= 3; ++id) {
        auto sim = std::make_unique<SimStudent>(id, kSchedule);
        if (!sim->enter())
            return false;
        m_students[id] = std::move(sim);
        auto *p = new CParticipantBean;
        p->mUserId = id;
        p->userBriefInfo.userId = std::to_string(id);
        p->remarkName = "学生" + std::to_string(id);
        p->bystander = "0";
        p->mClassJoinedInData = true;
        m_course->participants << p;
        m_course->addUserToHashMap(p);
    }
    return SimStudent::waitUntil([&] { return m_delegate.calls.filter("online").size() >= 3; });
}

void TestPopoverDispatch::respond(int code, int userId)
{
    TQPopoverResponseData response;
    response.popoverType = 3;
    response.responseCode = code;
    response.userId = userId;
    m_adapter->responseFromPopover(&response, response.popoverType);
}

void TestPopoverDispatch::pump(int ms)
{
    for (int t = 0; t < ms; t += 100) {
        m_clock->advance(100);
        m_context->m_pRealTimeManager->sendPendingControlActions();
        m_context->m_pRealTimeManager->sendPendingPrivateMessages();
    }
}

QStringList TestPopoverDispatch::controlTexts(const SimStudent &student)
{
    QStringList texts;
    for (const SimStudent::Envelope &e : student.envelopes())
        if (e.tqType == 3)
            texts << QStringLiteral("%1>%2").arg(e.tqMsg).arg(e.tqRec);
    return texts;
}

QStringList TestPopoverDispatch::openNoticesAndToasts() const
{
    QStringList shown;
    for (CMessageBox *box : topLevelWidgetsOf<CMessageBox>())
        if (box->isVisible())
            if (auto *text = box->findChild<QLabel *>(QStringLiteral("textLabel")))
                shown << QStringLiteral("notice:") + text->text();
    for (const QString &text : toastTextsOf(m_window.get()))
        shown << QStringLiteral("toast:") + text;
    return shown;
}

// The codes ---------------------------------------------------------------------------

void TestPopoverDispatch::responseCodes_data()
{
    QTest::addColumn<Step>("before");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("userId");
    // What reaches the students, as student 1 decodes it from the channel.
    QTest::addColumn<QStringList>("sent");
    // The boxes ("box:"), notices ("notice:") and toasts ("toast:") shown.
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<Step>("after");

    const Step none = [](Class &) {};
    const QString recorded = QStringLiteral("notice:录播课，无法使用语音");
    const QString busy = QStringLiteral("toast:已经有答题器在工作了");
    const QString exercise = QStringLiteral("box:还没有学生来上课，等学生进来之后再开始做练习吧。");
    const auto offline = [](Class &c) { c.s1.mClassJoinedInData = c.s2.mClassJoinedInData = c.s3.mClassJoinedInData = false; };

    // Microphones and cameras.
    QTest::newRow("0 student microphone off")
        << none << 0 << 2 << QStringList{"[-1,101,2]>2"} << QStringList()
        << Step([](Class &c) { QVERIFY(!c.s2.mShouldAudioOn); });
    QTest::newRow("1 student microphone on")
        << Step([](Class &c) { c.s2.mShouldAudioOn = false; }) << 1 << 2 << QStringList{"[-1,102,2]>2"}
        << QStringList() << Step([](Class &c) { QVERIFY(c.s2.mShouldAudioOn); });
    QTest::newRow("2 student video off")
        << none << 2 << 3 << QStringList{"[-1,103,3]>3"} << QStringList()
        << Step([](Class &c) { QVERIFY(!c.s3.mShouldVideoOn); });
    QTest::newRow("3 student video on")
        << Step([](Class &c) { c.s3.mShouldVideoOn = false; }) << 3 << 3 << QStringList{"[-1,104,3]>3"}
        << QStringList() << Step([](Class &c) { QVERIFY(c.s3.mShouldVideoOn); });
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
    QTest::newRow("0 for nobody of the class")
        << none << 0 << 99 << QStringList() << QStringList()
        << Step([](Class &c) { QVERIFY(!c.course.mTeacherAudioMuted); });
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
               QCOMPARE(c.course.mSessionStatusDue, 2);
           });
    // Nobody to take down, but the students hear about the stage anyway.
    QTest::newRow("12 for nobody of the class")
        << none << 12 << 99 << QStringList() << QStringList()
        << Step([](Class &c) { QCOMPARE(c.course.mSessionStatusDue, 2); });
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
    QTest::newRow("14 nobody there") << Step(offline) << 14 << 0 << QStringList() << QStringList{exercise} << none;
    QTest::newRow("20 nobody there") << Step(offline) << 20 << 0 << QStringList() << QStringList{exercise} << none;
    QTest::newRow("22 nobody there")
        << Step(offline) << 22 << 0 << QStringList()
        << QStringList{"box:还没有学生来上课，等学生进来之后再开始签到吧。"} << none;
    QTest::newRow("23 nobody there")
        << Step(offline) << 23 << 0 << QStringList()
        << QStringList{"box:还没有学生来上课，等学生进来之后再开始抢答吧。"} << none;
    QTest::newRow("13 while a photo runs")
        << Step([offline](Class &c) {
               offline(c);
               c.context.m_pRunningTakePicture = marker<TQTakePictureLayout>();
           })
        << 13 << 0 << QStringList() << QStringList{busy} << none;
    QTest::newRow("20 while a sign-in runs")
        << Step([](Class &c) { c.context.m_pRunningSignIn = marker<TQSignInRunningDialog>(); }) << 20 << 0
        << QStringList() << QStringList{busy} << none;
    QTest::newRow("8 while a homework runs")
        << Step([](Class &c) { c.context.m_pRunningOnsiteHomework = marker<TQOnsiteHomeworkLayout>(); }) << 8 << 2
        << QStringList() << QStringList{busy} << none;
    QTest::newRow("15 while a question runs")
        << Step([](Class &c) { c.context.m_pRunningMultiChoice = marker<TQMultiChoiceQuestionLayout>(); }) << 15
        << 0 << QStringList() << QStringList{busy} << none;
    QTest::newRow("15 one student outside the black room")
        << Step([](Class &c) {
               c.s2.mInsideBlackroom = true;
               c.s3.mClassJoinedInData = false;
           })
        << 15 << 0 << QStringList() << QStringList{"box:在线人数不足2人，不能进行随机选。"} << none;
    QTest::newRow("21 while a count-down and a sign-in run")
        << Step([](Class &c) {
               c.context.m_pCountDownLayout = marker<TQCountDownLayout>();
               c.context.m_pRunningSignIn = marker<TQSignInRunningDialog>();
           })
        << 21 << 0 << QStringList() << QStringList{"toast:已经有计时器在工作了"} << none;
    QTest::newRow("21 while a sign-in runs")
        << Step([](Class &c) { c.context.m_pRunningSignIn = marker<TQSignInRunningDialog>(); }) << 21 << 0
        << QStringList() << QStringList{busy} << none;
    // An open contest is answered by itself: no toast.
    QTest::newRow("23 while a contest is open")
        << Step([](Class &c) { c.context.m_pCompetitiveAnswerDialog = marker<TQCompetitiveAnswerDialog>(); })
        << 23 << 0 << QStringList() << QStringList() << none;

    // Codes that do nothing.
    for (int code : {4, 16, 45, 47, 71, 78, 1000, -1})
        QTest::addRow("%d does nothing", code) << none << code << 2 << QStringList() << QStringList() << none;

    // A recorded lesson refuses every code, once, and changes nothing.
    const Step lesson = [](Class &c) { c.course.mPlayMode = 1; };
    const Step unchanged = [](Class &c) {
        QVERIFY(c.s2.mShouldAudioOn && !c.s2.mWritingEnabled && !c.course.mTeacherAudioMuted);
        QVERIFY(c.course.mDefaultStudentAudioOn && c.course.mFreeTalkEnabled);
        QCOMPARE(c.course.mSessionStatusDue, 0);
    };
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
    Class c{*m_course, *m_context, *student(1), *student(2), *student(3)};
    before(c);
    QStringList boxes;
    ModalAnswerer answerer(ModalAnswerer::PressFirst);
    connect(&answerer, &ModalAnswerer::boxSeen, this,
            [&boxes](const QString &, const QString &text, const QStringList &) { boxes << "box:" + text; });

    respond(code, userId);
    after(c);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(boxes + openNoticesAndToasts(), shown);

    pump(3000);
    const SimStudent &observer = *m_students.at(1);
    QVERIFY(SimStudent::waitUntil([&] { return controlTexts(observer).size() >= sent.size(); }));
    QTest::qWait(100);
    QCOMPARE(controlTexts(observer), sent);
}

void TestPopoverDispatch::nothingWithoutACourse()
{
    QVERIFY(openClass());
    TQDataModelBean::m_pOngoingCourse = nullptr;
    ModalAnswerer answerer(ModalAnswerer::PressFirst);
    for (int code : {0, 13, 60, 78})
        respond(code, 2);
    m_adapter->sendPrivateMessage("你好", 2);
    m_adapter->sendPublicMessage("你好", 0);
    pump(2000);
    QTest::qWait(100);
    QCOMPARE(answerer.boxesSeen(), 0);
    QVERIFY(openNoticesAndToasts().isEmpty());
    for (const auto &s : m_students)
        QVERIFY(s.second->envelopes().isEmpty());
}

// Messages -------------------------------------------------------------------------------

void TestPopoverDispatch::privateMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("userId");
    // What student 2 receives, addressed to him; "" for nothing.
    QTest::addColumn<QString>("received");

    QTest::newRow("plain") << "第三题再想想" << 2 << "第三题再想想";
    QTest::newRow("blanks around and between") << "  第三题   再想想 " << 2 << "第三题 再想想";
    QTest::newRow("tabs and line breaks") << "\t看\n\n黑板\r\n" << 2 << "看 黑板";
    QTest::newRow("full-width blanks") << QStringLiteral("\u3000好\u3000\u3000的\u3000") << 2 << "好 的";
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
    const auto privateTexts = [&] {
        texts.clear();
        for (const SimStudent::Envelope &e : m_students.at(2)->envelopes())
            if (e.tqType == 2)
                texts << QStringLiteral("%1>%2").arg(e.tqMsg).arg(e.tqRec);
        return texts;
    };
    if (received.isEmpty()) {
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
    QCOMPARE(two.mArrayOfPrivateMessages.first()->mFromUserName, std::string("老师"));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().first().toJsonObject().value("userName").toString(), QStringLiteral("老师"));
}

void TestPopoverDispatch::publicMessageJoinsTheDiscussion()
{
    QVERIFY(openClass());
    const int before = m_course->getRecentPublicMessages().size();
    m_adapter->sendPublicMessage("  大家   好 ", 7);
    m_adapter->sendPublicMessage(" \t ", 7);

    const QList<TQInClassMessage *> history = m_course->getRecentPublicMessages();
    QCOMPARE(history.size(), before + 1);
    QCOMPARE(history.last()->mMessageBody, std::string("大家 好"));
    QCOMPARE(history.last()->mFromUserName, std::string("老师"));
    QCOMPARE(history.last()->mFromUserID, kTeacher);

    // Every student gets it on the channel.
    for (const auto &s : m_students) {
        const SimStudent &student = *s.second;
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
    m_adapter->messagePromptClicked(3);
    QVERIFY(!student(3)->mHasNewPrivateMessages);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().toJsonObject().value("userID").toString(), QStringLiteral("3"));

    m_adapter->privateMessageClicked(0, 99);
    QCOMPARE(opened.size(), 1);
}

// The open card ----------------------------------------------------------------------------

// The status tick hands the card a fresh record of the student it shows:
// a student's icon opens his card, and what changed since shows.
void TestPopoverDispatch::openCardFollowsItsStudent()
{
    QVERIFY(openClass());
    m_course->course_category_type = "2";
    TQLivePopoverManager &popovers = *m_context->m_pPopoverManager;
    m_adapter->studentIconClicked(2);
    TQStudentControlDialog *card = popovers.studentDialog();
    QVERIFY(card);
    QCOMPARE(card->userId(), 2);
    QCOMPARE(popovers.currentStudentDialogUserId(TQLivePopoverManager::kStudentIcon), 2);
    QSignalSpy updates(card, &TQStudentControlDialog::updateStudentData_signal);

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
    card->close();
}

QTEST_MAIN(TestPopoverDispatch)
#include "tst_popoverdispatch.moc"
