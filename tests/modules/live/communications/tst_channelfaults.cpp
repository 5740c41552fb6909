// What reaches a student when the teacher's message channel fails, is
// flooded or stalls: the real real-time manager with the product's message
// channel over the stand-in SDK, the page-image transporter behind the class
// window's transporter interface, and a SimStudent on the same in-process hub
// who writes down every envelope and image it gets. Faults come from the
// stand-in's knobs; the class window is a recording TQRealTimeInterface that
// registers history requests as the window does, and its reload is played by
// calling loadDataChannel as its post-delay tick does. An outage of the
// teacher's session (the stand-in refusing her sends for a while) is
// followed through to each of three students' boards.

#include "modules/live/communications/TQRealTimeManager.h"

#include "actions/TQActionsFromNet.h"
#include "actions/control/TQControlClearAll.h"
#include "actions/control/TQControlRequestBulkData.h"
#include "actions/control/TQControlSilence.h"
#include "actions/control/TQControlUnSilence.h"
#include "actions/drawing/TQDrawingActionLine.h"
#include "actions/message/TQPublicMessageAction.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/communications/TQRealTimeEngineFactory.h"
#include "modules/live/communications/binary/TQBinaryPartition.h"
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"
#include "utils/storage/FileUtils.h"
#include "utils/log/SenderLog.h"

#include "rtsdk/StandInControl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include "CourseWithHistory.h"
#include "RecordingWindow.h"
#include "SignInAs.h"
#include "TeacherChannelSide.h"
#include "SimStudent.h"
#include "TQRealTimeManagerProbe.h"
#include "TestLogCapture.h"

#include <algorithm>
#include <memory>

namespace {

constexpr long kTeacher = 900;
constexpr long kStudent = 42;
constexpr long kSchedule = 678;
constexpr int kHistory = 1000;

const QString kSilence = QStringLiteral("[-1,101,42]");
const QString kUnSilence = QStringLiteral("[-1,102,42]");

bool waitFor(const std::function<bool()> &done, int timeoutMs = 5000)
{
    return SimStudent::waitUntil(done, timeoutMs);
}

QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed * 31 + i / 211) & 0xff);
    return bytes;
}

template <typename Control>
Control *to(long uid)
{
    auto *action = new Control;
    action->targetUserId = int(uid);
    return action;
}

// The messages of the student's envelopes, in arrival order.
QStringList messages(const SimStudent &student)
{
    QStringList texts;
    for (const SimStudent::Envelope &e : student.envelopes())
        texts << e.tqMsg;
    return texts;
}

QString textOf(const TQAction &action)
{
    std::string text;
    action.toString(text);
    return QString::fromStdString(text);
}

// The course's drawing history as action texts: the teacher's board.
QStringList historyTexts(const CourseDetailBean &course)
{
    QStringList texts;
    for (int i = 0; i < course.getDrawingActionCount(); ++i)
        texts << textOf(*course.drawingActionAt(i));
    return texts;
}

bool fromTeacher(qint64 uid)
{
    return uid == kTeacher;
}

// SDK calls the stand-in refused as from a session that is not logged in.
int refusedCalls()
{
    int refused = 0;
    for (const rtsdk::CallRecord &call : rtsdk::StandInControl::calls())
        refused += QString::fromStdString(call.call).endsWith(QLatin1String(" = 5")) ? 1 : 0;
    return refused;
}

// The messages the student got live from the teacher, without the history
// chunks.
QStringList liveMessages(const SimStudent &student)
{
    QStringList texts;
    for (const SimStudent::Envelope &e : student.envelopes())
        if (e.fromUid == kTeacher && !e.tqMsg.startsWith(QLatin1String("[-1,108,")))
            texts << e.tqMsg;
    return texts;
}

} // namespace

class TestChannelFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void joinFaults_data();
    void joinFaults();
    void historyRequests_data();
    void historyRequests();
    void strokeBeforeLaterClearAll();
    void stalledChannel();
    void outageReachesEveryStudent();

private:
    void startManager(int rtmType);
    // The student enters, then the teacher logs in and joins both channels.
    bool startClass(SimStudent &student);
    bool joined() const { return m_manager->isMainChannelJoined() && m_manager->isAltChannelJoined(); }
    // As the class window answers a history request: the board from the
    // course's proper start to its end, then the older actions, and the
    // recent chat to the student.
    void serveRequestsAsTheWindow();
    // As the class window sends the teacher's chat: the course keeps it.
    QString teacherChats(const std::string &text);

    CourseDetailBean *m_course = nullptr;
    TeacherChannelSide m_teacher;
    // Short names for the teacher's side.
    TQRealTimeManager *m_manager = nullptr;
    TQBinaryTransporterManager *m_transporter = nullptr;
    RecordingWindow &m_window = m_teacher.window;
};

void TestChannelFaults::initTestCase()
{
    signInAs(kTeacher);
}

void TestChannelFaults::init()
{
    // Every row's refusals are logged afresh.
    SenderLog::flush();
    rtsdk::StandInControl::reset();
    QDir(FileUtils::getResourceDir()).removeRecursively();
    m_course = newCourseWithHistory(kSchedule, kHistory);
    TQDataModelBean::m_pOngoingCourse = m_course;
}

void TestChannelFaults::cleanup()
{
    m_teacher.stop();
    rtsdk::StandInControl::reset();
    TQDataModelBean::m_pOngoingCourse = nullptr;
    delete m_course;
    m_course = nullptr;
}

void TestChannelFaults::startManager(int rtmType)
{
    m_teacher.start();
    m_manager = m_teacher.manager.get();
    m_transporter = m_teacher.transporter.get();
    TQRealTimeManager *manager = m_manager;
    // As the class window: a history request from the requested start to
    // the end of the history.
    m_window.inspect = [manager](TQActionsFromNet &actions) {
        for (TQAction *action : actions.mActionArray) {
            if (auto *request = dynamic_cast<TQControlRequestBulkData *>(action))
                manager->registerUserIDForBulkSending(
                    {actions.from, request->mRequestStart, kHistory - 1, request->mRequestStart, true});
        }
    };
    m_manager->init(0, 1, rtmType);
}

bool TestChannelFaults::startClass(SimStudent &student)
{
    if (!student.enter())
        return false;
    startManager(4);
    m_manager->loadDataChannel();
    return waitFor([&] { return joined(); });
}

void TestChannelFaults::joinFaults_data()
{
    QTest::addColumn<int>("rtmType");
    QTest::addColumn<QString>("fault");
    QTest::newRow("main join refused") << 4 << "main refused";
    QTest::newRow("main join failing later") << 4 << "main fails later";
    QTest::newRow("main join failing later, tessel") << 5 << "main fails later";
    QTest::newRow("alternate join failing") << 4 << "alternate fails later";
    QTest::newRow("leave, then log in again") << 4 << "leave";
}

// A channel that did not join (or was left) takes nothing that would be lost:
// a control action waits for the main channel, a page image is not counted
// as sent. The window's reload logs in and joins again, and then both reach
// the student, each once and whole.
void TestChannelFaults::joinFaults()
{
    QFETCH(int, rtmType);
    QFETCH(QString, fault);
    SimStudent student(kStudent, kSchedule); // before the faults, which hit every joiner
    QVERIFY(student.enter());
    startManager(rtmType);
    QSignalSpy network(m_manager, &TQRealTimeManager::onNetworkChange_signal);

    using rtsdk::FaultMode;
    if (fault == "main refused")
        rtsdk::StandInControl::setJoinFault(FaultMode::RefuseAtOnce, 2, "678_rtm");
    else if (fault == "main fails later")
        rtsdk::StandInControl::setJoinFault(FaultMode::FailLater, 1, "678_rtm");
    else if (fault == "alternate fails later")
        rtsdk::StandInControl::setJoinFault(FaultMode::FailLater, 1, "678_alt");
    m_manager->loadDataChannel();
    if (fault == "leave") {
        QVERIFY(waitFor([&] { return joined(); }));
        m_manager->leaveDataChannelManager();
    } else {
        QVERIFY(waitFor([&] { return m_window.count("dataNetworkConnectFailure") == 1; }));
        QVERIFY(m_manager->isDataChannelLoggedIn());
        QVERIFY(m_manager->isDataChannelInterrupted());
    }
    if (fault.startsWith("main")) {
        QCOMPARE(network.size(), 1);
        QCOMPARE(network.first(), (QList<QVariant>{true, false}));
    }

    // The class goes on meanwhile.
    m_manager->sendActionImmediately(to<TQControlSilence>(kStudent));
    m_manager->sendActionImmediately(to<TQControlUnSilence>(kStudent));
    const QString page = QStringLiteral("http://files/page/3.png");
    const QByteArray image = pattern(2 * 28000 + 700, 3);
    QVERIFY(FileUtils::putFileContent(FileUtils::getResourceFileFromUrl(page), image));
    m_transporter->sendImageFileForUrl(page.toStdString(), 1, -1, true, false);
    QVERIFY(!m_transporter->isUrlTransported(page.toStdString()));
    QCOMPARE(m_transporter->queuedPartitionCount(), 3);

    // The window's reload, the fault gone.
    rtsdk::StandInControl::setJoinFault(FaultMode::Off, 0, std::string());
    m_manager->loadDataChannel();
    QVERIFY(waitFor([&] { return joined(); }));
    QVERIFY(!m_manager->isDataChannelInterrupted());
    QVERIFY(waitFor([&] {
        m_transporter->sendPendingPartitions(); // the status tick
        return student.images().size() == 1 && messages(student).contains(kUnSilence);
    }));
    QVERIFY(m_transporter->isUrlTransported(page.toStdString()));
    const SimStudent::Image got = student.images().first();
    QCOMPARE(got.url, page);
    QCOMPARE(got.bytes, image);
    QVERIFY(got.tagMatches);
    QVERIFY(student.refused().isEmpty());
    QCOMPARE(messages(student).filter(QRegularExpression("^\\[-1,10[12],42\\]$")), (QStringList{kSilence, kUnSilence}));
    QCOMPARE(network.last(), (QList<QVariant>{true, true}));
    QVERIFY(m_window.allOnGuiThread);
}

void TestChannelFaults::historyRequests_data()
{
    QTest::addColumn<int>("requests");
    QTest::newRow("1") << 1;
    QTest::newRow("50") << 50;
    QTest::newRow("500") << 500;
}

// One student asks for the board history again and again, from other
// starts each time: what goes on the channel stays within a few histories,
// the refused requests are logged, and the last admitted one is served to
// its end.
void TestChannelFaults::historyRequests()
{
    QFETCH(int, requests);
    SimStudent student(kStudent, kSchedule);
    QVERIFY(startClass(student));

    TestLogCapture log;
    for (int i = 0; i < requests; ++i)
        QCOMPARE(student.sendEnvelope(QStringLiteral("[-1,107,%1,0]").arg(i % 100), 3), 0);
    QVERIFY(waitFor([&] { return m_window.calls.filter("actions from 42").size() == requests; }, 20000));
    QVERIFY(waitFor([&] { return TQRealTimeManagerProbe::drawingSideIdle(*m_manager); }, 20000));
    QVERIFY(rtsdk::StandInControl::waitIdle());
    QVERIFY(waitFor([&] {
        const QStringList texts = messages(student);
        return !texts.isEmpty() && texts.last().endsWith(QStringLiteral(",[end]"));
    }));

    qint64 bytes = 0;
    for (const SimStudent::Envelope &e : student.envelopes())
        bytes += e.tqMsg.toUtf8().size();
    // The history's text, as one request gets it.
    const qint64 history = qint64(kHistory) * QByteArray("[999,77,1,2],").size();
    const int admitted = qMin(requests, TQRealTimeManager::kMaxRequestsPerStudent);
    QVERIFY2(bytes <= (admitted + 1) * history, qPrintable(QStringLiteral("%1 bytes").arg(bytes)));
    QCOMPARE(log.messages().filter("refused uid=42").isEmpty(), requests <= admitted);
    QVERIFY(TQRealTimeManagerProbe::fetchUids(*m_manager, true).empty());
}

// A stroke drawn while the drawing is paused, then a clear-all: the students
// get the stroke first, so that the clear-all removes it from their boards as
// it did from the teacher's.
void TestChannelFaults::strokeBeforeLaterClearAll()
{
    SimStudent student(kStudent, kSchedule);
    QVERIFY(startClass(student));

    m_manager->pauseDrawingSending(2);
    auto *stroke = new TQDrawingActionLine;
    stroke->strokeId = 9;
    stroke->points.emplace_back(1, 1, 0);
    stroke->points.emplace_back(5, 5, 0);
    m_manager->addDrawingAction(stroke);
    m_manager->sendControlAction(new TQControlClearAll);

    // The window's status ticks, until both went out.
    QVERIFY(waitFor([&] {
        m_manager->countDownDrawingPause();
        m_manager->sendPendingControlActions();
        return student.envelopes().size() >= 2;
    }));
    QList<int> types;
    for (const SimStudent::Envelope &e : student.envelopes())
        types << e.tqType;
    QCOMPARE(types, (QList<int>{0, 3})); // the drawing, then the control action
    QVERIFY(student.envelopes().at(1).tqMsg.startsWith(QStringLiteral("[-1,119")));
}

// The SDK takes 20 ms a message while the camera sends large frames: the
// queue drops old frames (logged) but every control action arrives, in
// order; the leave does not wait for the backlog beyond its bound.
void TestChannelFaults::stalledChannel()
{
    SimStudent student(kStudent, kSchedule);
    QVERIFY(startClass(student));

    TestLogCapture log;
    rtsdk::StandInControl::setSendStall(20);
    const QByteArray frame = pattern(40 * 28000, 5); // 40 partitions
    for (int i = 0; i < 8; ++i) {
        m_transporter->sendImageData(frame);
        if (i % 2)
            m_manager->sendActionImmediately(to<TQControlUnSilence>(kStudent));
        else
            m_manager->sendActionImmediately(to<TQControlSilence>(kStudent));
    }
    QVERIFY(!log.messages().filter("send queue behind: dropped").isEmpty());
    QVERIFY(waitFor([&] { return messages(student).filter(QRegularExpression("^\\[-1,10[12],42\\]$")).size() == 8; },
                    30000));
    const QStringList controls = messages(student).filter(QRegularExpression("^\\[-1,10[12],42\\]$"));
    for (int i = 0; i < controls.size(); ++i)
        QCOMPARE(controls[i], i % 2 ? kUnSilence : kSilence);

    // A backlog far beyond what the leave waits for.
    rtsdk::StandInControl::setSendStall(200);
    for (int i = 0; i < 2; ++i)
        m_transporter->sendImageData(frame);
    QElapsedTimer clock;
    clock.start();
    m_manager->leaveDataChannelManager();
    const qint64 took = clock.elapsed();
    rtsdk::StandInControl::setSendStall(0);
    QVERIFY2(took < 2000 + 2000, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QCOMPARE(log.messages().filter("leave: the queue did not empty").size(), 1);

    // The frames left over are stale at the next login: dropped, each named.
    m_manager->loadDataChannel();
    QVERIFY(waitFor([&] { return joined(); }));
    QVERIFY(!log.messages().filter("not sent, stale after a new login: frame").isEmpty());
}

void TestChannelFaults::serveRequestsAsTheWindow()
{
    m_window.serveBoardRequests(m_manager, m_course);
}

QString TestChannelFaults::teacherChats(const std::string &text)
{
    TQPublicMessageAction *action = TQPublicMessageAction::publicMessageFromText(text, int(kTeacher), "T");
    const QString sent = textOf(*action);
    TQInClassMessage *message = action->mMessages.front();
    m_manager->sendPublicMessage(action);
    m_course->addPublicMessage(message);
    return sent;
}

// The teacher's session is down for a while (the stand-in refuses her sends
// as while the SDK reconnects), with three students who had the board; one
// of them is away too, until after the teacher is back. Meanwhile she
// draws, chats, silences a student and draws again. Once back, the two who
// stayed get all of it once and in that order, the one who comes back later
// asks for the board as a student's client does, and every board ends up
// as the teacher's.
void TestChannelFaults::outageReachesEveryStudent()
{
    SimStudent stays(42, kSchedule), staysToo(43, kSchedule), late(44, kSchedule);
    const QList<SimStudent *> students{&stays, &staysToo, &late};
    for (SimStudent *student : students)
        QVERIFY(student->enter());
    startManager(4);
    serveRequestsAsTheWindow();
    m_manager->loadDataChannel();
    QVERIFY(waitFor([&] { return joined(); }));
    for (SimStudent *student : students)
        student->announce();
    for (SimStudent *student : students)
        QVERIFY(waitFor([&] { return student->board(fromTeacher) == historyTexts(*m_course); }, 60000));
    for (SimStudent *student : students)
        QVERIFY(liveMessages(*student).isEmpty());

    // Each step is handed to the message channel before the next (the
    // window's status tick sends the control action and keeps the chat
    // queue going).
    const auto handedOver = [this] { return TQRealTimeManagerProbe::handedOver(*m_manager); };
    QVERIFY(waitFor(handedOver));

    QSignalSpy network(m_manager, &TQRealTimeManager::onNetworkChange_signal);
    QSignalSpy kept(m_manager, &TQRealTimeManager::dataBacklogKept_signal);
    QSignalSpy sent(m_manager, &TQRealTimeManager::dataBacklogSent_signal);
    QCOMPARE(rtsdk::StandInControl::forceConnectionState("44_rtm", 4, 5), 1);
    QCOMPARE(rtsdk::StandInControl::refuseSends("900_rtm", 600000), 1);
    QVERIFY(waitFor([&] { return !network.isEmpty(); }));
    QCOMPARE(network.last(), (QList<QVariant>{true, false}));

    const auto draw = [this](int strokeId) {
        return textOf(*TQRealTimeManagerProbe::drawTeacherStroke(*m_manager, *m_course, int(kTeacher), strokeId));
    };
    QStringList outage;
    outage << draw(11);
    QVERIFY(waitFor(handedOver));
    QVERIFY(waitFor([&] { return kept.size() == 1; }));
    outage << teacherChats("outage chat");
    QVERIFY(waitFor(handedOver));
    auto *silence = to<TQControlSilence>(42);
    outage << textOf(*silence);
    m_manager->sendControlAction(silence);
    QVERIFY(waitFor(handedOver));
    outage << draw(12);
    QVERIFY(waitFor(handedOver));
    // Offered again since: all of it waited for the channel.
    const int refusedBefore = refusedCalls();
    QVERIFY(waitFor([&] { return refusedCalls() > refusedBefore; }, 30000));
    QVERIFY(liveMessages(stays).isEmpty());

    QCOMPARE(rtsdk::StandInControl::refuseSends("900_rtm", 0), 1);
    QVERIFY(waitFor([&] { return sent.size() == 1; }, 30000));
    // The outage's four, and any answer to a board request that was still
    // going out when the channel went down (kept and sent late too); no
    // frame data dropped.
    QVERIFY2(sent.first().at(0).toInt() >= outage.size(), qPrintable(sent.first().at(0).toString()));
    QCOMPARE(sent.first().at(1).toInt(), 0);
    QVERIFY(waitFor([&] { return network.last() == QList<QVariant>{true, true}; }));
    for (SimStudent *student : {&stays, &staysToo}) {
        QVERIFY(waitFor([&] { return liveMessages(*student).size() >= outage.size(); }, 30000));
        QCOMPARE(liveMessages(*student), outage);
    }

    // Back after the teacher: the student asks for the board by himself.
    QCOMPARE(rtsdk::StandInControl::forceConnectionState("44_rtm", 3, 2), 1);
    QVERIFY(waitFor([&] { return late.events().contains(QStringLiteral("announced again")); }));
    QVERIFY(waitFor([&] { return late.board(fromTeacher) == historyTexts(*m_course); }, 60000));
    QVERIFY(waitFor([&] {
        m_manager->schedulePublicMessages(); // the window's status tick
        const QList<SimStudent::Envelope> got = late.envelopes();
        return std::any_of(got.begin(), got.end(), [](const SimStudent::Envelope &e) {
            return e.tqRec == 44 && e.tqMsg.contains(QStringLiteral("outage chat"));
        });
    }));
    for (SimStudent *student : students) {
        QCOMPARE(student->board(fromTeacher), historyTexts(*m_course));
        QVERIFY(student->repeatedLiveDrawings(fromTeacher).isEmpty());
    }
    QCOMPARE(kept.size(), 1);
    QVERIFY(m_window.allOnGuiThread);
}

QTEST_GUILESS_MAIN(TestChannelFaults)
#include "tst_channelfaults.moc"
