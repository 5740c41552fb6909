// A live class across processes: the relay program and the simulated-class
// program run as child processes, the real real-time manager (Agora message
// channel) runs here with a recording class window, and the stand-in SDK of
// every process reaches the others through the relay only. Driven: the
// teacher joins, two students come in and ask for the board history, a
// control action reaches a student, a student's strokes reach the teacher,
// a media peer here sees the students' video; then the relay is killed and
// started again on its port, and the channel recovers by itself; last the
// teacher leaves and comes back to the waiting students. Assertions
// are on what the window was handed and on what the students say they heard.

#include "modules/live/communications/TQRealTimeManager.h"

#include "actions/status/TQSessionStatus.h"
#include "actions/TQActionsFromNet.h"
#include "actions/control/TQControlAnswerMachineAnswer.h"
#include "actions/control/TQControlEnableWriting.h"
#include "actions/control/TQControlRaiseHand.h"
#include "actions/control/TQControlRequestBulkData.h"
#include "actions/control/TQControlSilence.h"
#include "actions/control/TQControlStudentJoinClass.h"
#include "actions/control/TQControlStudentPermissionInfo.h"
#include "actions/drawing/TQDrawingActionLine.h"
#include "actions/message/TQPublicMessageAction.h"
#include "actions/status/TQStatusUserResponse.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/communications/TQRealTimeEngineFactory.h"
#include "modules/live/communications/agora/TQRTCCommonAgoraImpl.h"
#include "modules/login/LoginManager.h"
#include "utils/TimeUtils.h"

#include <QJsonObject>
#include <QtTest>

#include "../rtsdk/RtcMediaPeer.h"
#include "ChildProgram.h"
#include "RelayTestSetup.h"
#include "CourseWithHistory.h"
#include "RecordingWindow.h"
#include "SimStudent.h"

#include <algorithm>
#include <memory>

namespace {

constexpr long kTeacher = 900;
constexpr long kCourse = 11; // newCourseWithHistory's
constexpr long kSchedule = 678;
constexpr int kHistory = 20;

// Ends as soon as `done` holds; the bound only stops a run that went wrong.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 60000)
{
    return SimStudent::waitUntil(done, timeoutMs);
}

} // namespace

class TestRelayClass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void classAcrossProcesses();

private:
    void startRelay(quint16 port);
    template <class Action>
    void sendTo(long student)
    {
        auto *action = new Action;
        action->targetUserId = int(student);
        m_manager->sendActionImmediately(action);
    }

    ChildProgram m_relay { qEnvironmentVariable("VELTRO_RELAY_BINARY") };
    ChildProgram m_class { qEnvironmentVariable("VELTRO_SIMCLASS_BINARY") };
    quint16 m_port = 0;
    CourseDetailBean *m_course = nullptr;
    std::unique_ptr<TQRealTimeManager> m_manager;
    RecordingWindow m_window;
    QStringList m_received; // "<class> from <uid>" of every action the window was handed
    QList<bool> m_dataNetwork; // the manager's data-network reports, in order
    QList<int> m_strokeIndexes; // drawing indexes of the strokes handed over
};

void TestRelayClass::startRelay(quint16 port)
{
    m_relay.start({ QStringLiteral("--port"), QString::number(port) });
    QVERIFY2(m_relay.waitForLine(QStringLiteral("listening on 127.0.0.1:")), qPrintable(m_relay.dump()));
}

void TestRelayClass::initTestCase()
{
    startRelay(0);
    m_port = useRelay(m_relay);
    QVERIFY(m_port > 0);
    m_course = signInTeacherWithCourse(kTeacher, kSchedule, kHistory);
}

void TestRelayClass::cleanupTestCase()
{
    m_class.kill();
    m_manager.reset();
    m_relay.kill();
    TQDataModelBean::m_pOngoingCourse = nullptr;
    delete m_course;
}

void TestRelayClass::classAcrossProcesses()
{
    m_manager = std::make_unique<TQRealTimeManager>();
    m_manager->setDelegate(&m_window);
    TQRealTimeManager *manager = m_manager.get();
    connect(manager, &TQRealTimeManager::onNetworkChange_signal, this, [this](bool isRtm, bool isOk) {
        if (isRtm)
            m_dataNetwork << isOk;
    });
    // As the class window: names what arrives; a history request is
    // registered for bulk sending.
    // The manager is made again when the teacher comes back (step 5): the
    // request goes to the one that delivered it.
    m_window.inspect = [this](TQActionsFromNet &actions) {
        TQRealTimeManager *manager = m_manager.get();
        for (TQAction *action : actions.mActionArray) {
            const QString from = QStringLiteral(" from %1").arg(actions.from);
            if (dynamic_cast<TQControlRequestBulkData *>(action))
                manager->registerUserIDForBulkSending({ actions.from, 0, kHistory - 1, 0, true });
            if (dynamic_cast<TQControlStudentJoinClass *>(action))
                m_received << "join" + from;
            else if (dynamic_cast<TQControlRequestBulkData *>(action))
                m_received << "history request" + from;
            else if (auto *line = dynamic_cast<TQDrawingActionLine *>(action)) {
                m_received << "stroke" + from;
                m_strokeIndexes << line->drawingIndex;
            }
            else if (dynamic_cast<TQControlRaiseHand *>(action))
                m_received << "hand" + from;
            else if (dynamic_cast<TQControlAnswerMachineAnswer *>(action))
                m_received << "choice" + from;
            else if (dynamic_cast<TQStatusUserResponse *>(action))
                m_received << "device report" + from;
            else if (auto *chat = dynamic_cast<TQPublicMessageAction *>(action)) {
                // With its send time, as real students' clients write it.
                const bool timed = !chat->mMessages.empty()
                    && std::all_of(chat->mMessages.begin(), chat->mMessages.end(), [](const TQInClassMessage *m) {
                           return m->mFromSeqNum > 0 && m->shownTimeMillis() == referenceSecsToMillis(m->mFromSeqNum);
                       });
                m_received << (timed ? "chat" : "untimed chat") + from;
            }
            else
                m_received << "other" + from;
        }
    };
    const auto received = [this](const QString &what) { return int(m_received.count(what)); };

    // 1. The teacher logs in and joins over the relay.
    m_manager->init(0, 1, 4);
    m_manager->loadDataChannel();
    QVERIFY(waitFor([&] { return m_window.count("dataNetworkConnected") == 1; }));

    // 2. Two students come in, announce themselves, ask for the history and
    // get it; each also raises a hand and chats.
    m_class.start({ "--relay", QStringLiteral("127.0.0.1:%1").arg(m_port), "--course", QString::number(kCourse),
                    "--schedule", QString::number(kSchedule),
                    "--students", "2", "--first-uid", "42" });
    QVERIFY2(m_class.waitForLine("class ready: 2 students"), qPrintable(m_class.dump()));
    QVERIFY(waitFor([&] { return m_window.count("online 42") == 1 && m_window.count("online 43") == 1; }));
    QVERIFY(waitFor([&] {
        return received("history request from 42") == 1 && received("history request from 43") == 1;
    }));
    QCOMPARE(received("join from 42"), 1);
    QVERIFY2(m_class.waitForLine("student 42 history chunk end"), qPrintable(m_class.dump()));
    QVERIFY(m_class.waitForLine("student 43 history chunk end"));
    QVERIFY(waitFor([&] { return received("hand from 42") == 1 && received("chat from 43") == 1; }));
    // A class snapshot announces a question: each answers it once, the even
    // id with the class's answer key, the odd one wrong.
    for (int repeat = 0; repeat < 2; ++repeat) {
        auto *status = new TQSessionStatus;
        status->interactionType = 2;
        status->interactionOptions = 4;
        status->interactionID = 77;
        status->interactionTime = 180;
        m_manager->sendActionImmediately(status);
    }
    QVERIFY2(m_class.waitForLine("student 42 chose A"), qPrintable(m_class.dump()));
    QVERIFY(m_class.waitForLine("student 43 chose B"));
    QVERIFY(waitFor([&] { return received("choice from 42") == 1 && received("choice from 43") == 1; }));

    // 3. Control actions reach the student they are for: a permission
    // request is answered with a device report; the pen brings strokes.
    sendTo<TQControlStudentPermissionInfo>(42);
    QVERIFY(m_class.waitForLine("student 42 received [-1,156,42"));
    QVERIFY(waitFor([&] { return received("device report from 42") == 1; }));
    sendTo<TQControlEnableWriting>(43);
    QVERIFY(m_class.waitForLine("student 43 received [-1,105,43]"));
    QVERIFY(waitFor([&] { return received("stroke from 43") == 3; }));
    // In the order the teacher draws a student's strokes after giving the pen.
    QCOMPARE(m_strokeIndexes, (QList<int>{ 0, 1, 2 }));
    QCOMPARE(received("stroke from 42"), 0);
    QCOMPARE(m_class.count("student 42 drew"), 0);
    QCOMPARE(m_dataNetwork, QList<bool>{ true });
    {
        // The students' video reaches a viewer in the media channel who
        // joins with the class's secret and mode, derived as the teacher's
        // client derives them: their own pattern (a ramp from luma 32).
        // Someone without the secret hears nobody.
        const QByteArray channel = QByteArray::number(qlonglong(kSchedule));
        RtcTestPeer outsider;
        QCOMPARE(outsider.join(channel.constData(), kTeacher + 1, "", ""), 0);
        MediaPeer viewer;
        QCOMPARE(viewer.media()->registerVideoRenderFactory(&viewer), 0);
        QCOMPARE(viewer.join(channel.constData(), kTeacher, TQRTCCommonAgoraImpl::encryptionSecret(kCourse, kSchedule),
                             TQRTCCommonAgoraImpl::kEncryptionMode),
                 0);
        QVERIFY(viewer.waitFor("user 42"));
        int view = 0;
        agora::rtc::VideoCanvas canvas;
        canvas.view = &view;
        canvas.uid = 42;
        QCOMPARE(viewer.engine->setupRemoteVideo(canvas), 0);
        QVERIFY(waitFor([&] {
            const auto log = viewer.frameLog();
            return std::find(log.begin(), log.end(), "160x120 y32") != log.end();
        }));
        // And their cameras and microphones count as on, as with the real
        // SDK, without anyone injecting a state.
        QVERIFY(viewer.waitFor("video 42 2 6"));
        QVERIFY(viewer.waitFor("audio 43 2 6"));
        QVERIFY(outsider.waitFor("joined " + channel.toStdString() + " " + std::to_string(kTeacher + 1)));
        QCOMPARE(outsider.count("user 42"), 0);
    }

    // 4. The relay goes away: a network failure the teacher hears of ...
    m_relay.kill();
    QVERIFY(waitFor([&] { return m_dataNetwork.size() == 2; }));
    QCOMPARE(m_dataNetwork.last(), false);
    QVERIFY(m_class.waitForLine("student 42 state 4 5"));

    // ... and comes back on its port: everyone is back by themselves, and
    // sending works again.
    startRelay(m_port);
    QVERIFY(waitFor([&] { return m_dataNetwork.size() == 3; }));
    QCOMPARE(m_dataNetwork.last(), true);
    QVERIFY(m_class.waitForLine("student 42 state 3 2", 2));
    // A channel message reaches those in the channel when the relay routes
    // it: both students are back in it before the teacher speaks.
    for (const int student : { 42, 43 }) {
        const QString join = QStringLiteral("join %1_rtm %2_rtm").arg(student).arg(kSchedule);
        QVERIFY2(m_relay.waitForLine(join, 2), qPrintable(m_relay.dump()));
    }
    sendTo<TQControlSilence>(42);
    QVERIFY2(m_class.waitForLine("student 42 received [-1,101,42]"), qPrintable(m_class.dump()));
    // A channel message: everyone hears it, once.
    QVERIFY2(m_class.waitForLine("student 43 received [-1,101,42]"), qPrintable(m_class.dump()));
    QCOMPARE(m_class.count("student 43 received [-1,101,42]"), 1);
    QCOMPARE(m_window.count("dataNetworkConnected"), 1);

    // 5. The teacher leaves and comes back to students already waiting in
    // the channel: they announce themselves and ask for the history again.
    const int joins42 = received("join from 42"), joins43 = received("join from 43");
    const int historyBefore = m_class.count("student 42 history chunk end");
    const QString greeting = QStringLiteral("student 42 greets %1").arg(kTeacher);
    const int greetingsBefore = m_class.count(greeting);
    m_manager.reset();
    QVERIFY(m_relay.waitForLine(QStringLiteral("leave %1_rtm %2_rtm").arg(kTeacher).arg(kSchedule)));
    m_manager = std::make_unique<TQRealTimeManager>();
    m_manager->setDelegate(&m_window);
    m_manager->init(0, 1, 4);
    m_manager->loadDataChannel();
    QVERIFY2(m_class.waitForLine(greeting, greetingsBefore + 1), qPrintable(m_class.dump()));
    QVERIFY(waitFor([&] { return received("join from 42") > joins42 && received("join from 43") > joins43; }));
    QVERIFY(m_class.waitForLine("student 42 history chunk end", historyBefore + 1));
    // Students never take each other for the teacher.
    QCOMPARE(m_class.count("greets 4"), 0);
    // The relay names whom it let in, on both of its runs.
    QCOMPARE(m_relay.count("login 42_rtm"), 2);
    QVERIFY(m_relay.count(QStringLiteral("join 43_rtm %1_rtm").arg(kSchedule)) >= 2);
    QVERIFY(m_relay.count(QStringLiteral("media join 42 %1").arg(kSchedule)) >= 1);
    QVERIFY(m_window.allOnGuiThread);
}

QTEST_MAIN(TestRelayClass)
#include "tst_relayclass.moc"
