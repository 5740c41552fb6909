// The message channel's send thread against the stand-in messaging SDK: a
// teacher client made straight on the SDK hands its objects to the thread,
// and simulated students write down what really reaches them. Covers arrival
// order, channel and peer routing for both SDK object sets, raw bytes,
// messages that wait for their channel's join, messages kept over a stop,
// stopping before the SDK objects are released, the leave that sends what is
// queued first (for a bounded time), the bound on queued frames, the
// thread's re-arm for a new login (stale frames dropped, the rest sent), and
// what a channel outage keeps (the stand-in refusing the teacher's sends for
// a while): sent once it is back, in order, once each, with its report.

#include "modules/live/communications/agora/rtm/TQRTMSendDataThread.h"

#include "RtmTestClient.h"
#include "SimStudent.h"
#include "TestLogCapture.h"

#include "rtsdk/StandInControl.h"

#include <QtTest>

#include <memory>

namespace {

constexpr long kAgoraTeacher = 12345;
constexpr long kAgoraStudent = 42;
constexpr long kAgoraCourse = 678;
// The Tessel clients use ids of their own, so that no user is logged in
// twice whatever the stand-in shares between its two SDKs.
constexpr long kTesselTeacher = 22345;
constexpr long kTesselStudent = 52;
constexpr long kTesselCourse = 778;

// A client logged in as "<userId>_rtm" and in both channels of the class.
template <typename Api>
std::unique_ptr<RtmTestClient<Api>> joinedClient(long userId, long courseScheduleId)
{
    auto client = std::make_unique<RtmTestClient<Api>>();
    const std::string id = std::to_string(courseScheduleId);
    if (!client->service || !client->login(std::to_string(userId) + "_rtm") || !client->join(id + "_rtm")
        || !client->join(id + "_alt"))
        return nullptr;
    return client;
}

template <typename Api>
typename Api::Channel *mainOf(RtmTestClient<Api> &client, long courseScheduleId)
{
    return client.channel(std::to_string(courseScheduleId) + "_rtm");
}

template <typename Api>
typename Api::Channel *altOf(RtmTestClient<Api> &client, long courseScheduleId)
{
    return client.channel(std::to_string(courseScheduleId) + "_alt");
}

// The wire text of a small envelope, as the channels send them.
std::string envelope(const QString &text)
{
    return SimStudent::envelopeText(text, 0, -1, 1).toStdString();
}

// What reached a simulated student: "<channel or peer> <sender> <text> <raw hex or ->".
QStringList receipts(const SimStudent &student)
{
    QStringList lines;
    for (const SimStudent::Envelope &e : student.envelopes()) {
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(e.peer ? QStringLiteral("peer") : e.channel)
                     .arg(e.fromUid)
                     .arg(e.tqMsg, e.raw.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(e.raw.toHex()));
    }
    return lines + student.refused();
}

QString receipt(const char *where, long from, const QString &text, const char *rawHex = "-")
{
    return QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(where)).arg(from).arg(text, QLatin1String(rawHex));
}

char *bytes(std::initializer_list<char> values)
{
    char *raw = new char[values.size()];
    std::copy(values.begin(), values.end(), raw);
    return raw;
}

int linesWith(const TestLogCapture &log, const QString &text)
{
    return log.messages().filter(text).size();
}

// What reached a simulated student, without the raw bytes: "<channel or
// peer> <text>".
QStringList texts(const SimStudent &student)
{
    QStringList lines;
    for (const SimStudent::Envelope &e : student.envelopes())
        lines << QStringLiteral("%1 %2").arg(e.peer ? QStringLiteral("peer") : e.channel, e.tqMsg);
    return lines;
}

// The thread's backlog reports, as the GUI thread receives them.
class BacklogReports : public QObject
{
public:
    explicit BacklogReports(TQRTMSendDataThread &thread)
    {
        connect(&thread, &TQRTMSendDataThread::backlogKept, this, [this] { ++kept; }, Qt::QueuedConnection);
        connect(&thread, &TQRTMSendDataThread::backlogSent, this,
                [this](int messages, int framesDropped) { sent << qMakePair(messages, framesDropped); },
                Qt::QueuedConnection);
    }
    int kept = 0;
    QList<QPair<int, int>> sent;
};

// SDK calls the stand-in refused as from a session that is not logged in.
int refusedCalls()
{
    int refused = 0;
    for (const rtsdk::CallRecord &call : rtsdk::StandInControl::calls())
        refused += QString::fromStdString(call.call).endsWith(QLatin1String(" = 5")) ? 1 : 0;
    return refused;
}

const std::string kAgoraTeacherLogin = std::to_string(kAgoraTeacher) + "_rtm";

} // namespace

class TestRTMSendDataThread : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tenPushesArriveInOrder();
    void routing_data();
    void routing();
    void rawBytes_data();
    void rawBytes();
    void waitsForItsChannel();
    void keptOverAStop();
    void stopWaitsBeforeRelease();
    void leaveSendsWhatIsQueued();
    void leaveWaitIsBounded();
    void framesGiveWayFirst();
    void bunchedDropsAreTold();
    void rearmedForNewLogin();
    void outageKeepsItsBacklog_data();
    void outageKeepsItsBacklog();
    void outageOverANewLogin();

private:
    void handTeacherTo(TQRTMSendDataThread &thread)
    {
        thread.setAgoraRtmObjects(m_teacher->service, mainOf(*m_teacher, kAgoraCourse),
                                  altOf(*m_teacher, kAgoraCourse));
    }

    std::unique_ptr<RtmTestClient<AgoraRtm>> m_teacher;
    std::unique_ptr<SimStudent> m_student;
};

void TestRTMSendDataThread::init()
{
    rtsdk::StandInControl::reset();
    m_teacher = joinedClient<AgoraRtm>(kAgoraTeacher, kAgoraCourse);
    m_student = std::make_unique<SimStudent>(kAgoraStudent, kAgoraCourse);
    QVERIFY2(m_teacher && m_student->enter(), "the stand-in did not log the clients in");
}

void TestRTMSendDataThread::cleanup()
{
    m_teacher.reset();
    m_student.reset();
    rtsdk::StandInControl::reset();
}

void TestRTMSendDataThread::tenPushesArriveInOrder()
{
    TQRTMSendDataThread thread;
    handTeacherTo(thread);
    QStringList expected;
    for (int i = 0; i < 10; ++i) {
        const QString text = QStringLiteral("m%1").arg(i);
        thread.pushSendData(envelope(text), nullptr, 0, true, -1);
        expected << receipt("678_rtm", kAgoraTeacher, text);
    }
    QTRY_COMPARE(receipts(*m_student).size(), 10);
    QCOMPARE(receipts(*m_student), expected);
}

void TestRTMSendDataThread::routing_data()
{
    QTest::addColumn<QString>("sets"); // which SDK object sets the thread holds
    QTest::addColumn<bool>("thruMainChannel");
    QTest::addColumn<bool>("toStudent"); // else the whole channel
    QTest::addColumn<QString>("agoraStudentGets");
    QTest::addColumn<QString>("tesselStudentGets");

    const QString none;
    const QString tessel = QStringLiteral("%1 from %2_rtm: ") + QString::fromStdString(envelope("hi"));
    QTest::newRow("agora main channel") << "agora" << true << false << receipt("678_rtm", kAgoraTeacher, "hi") << none;
    QTest::newRow("agora alternate channel") << "agora" << false << false << receipt("678_alt", kAgoraTeacher, "hi") << none;
    QTest::newRow("agora peer, main flag") << "agora" << true << true << receipt("peer", kAgoraTeacher, "hi") << none;
    QTest::newRow("agora peer, alternate flag") << "agora" << false << true << receipt("peer", kAgoraTeacher, "hi") << none;
    QTest::newRow("tessel alternate channel") << "tessel" << false << false << none << tessel.arg("778_alt").arg(kTesselTeacher);
    QTest::newRow("tessel peer") << "tessel" << false << true << none << tessel.arg("peer").arg(kTesselTeacher);
    QTest::newRow("both sets: agora's is used") << "both" << true << false << receipt("678_rtm", kAgoraTeacher, "hi") << none;
}

void TestRTMSendDataThread::routing()
{
    QFETCH(QString, sets);
    QFETCH(bool, thruMainChannel);
    QFETCH(bool, toStudent);
    QFETCH(QString, agoraStudentGets);
    QFETCH(QString, tesselStudentGets);
    auto tesselTeacher = joinedClient<TesselRtm>(kTesselTeacher, kTesselCourse);
    auto tesselStudent = joinedClient<TesselRtm>(kTesselStudent, kTesselCourse);
    QVERIFY(tesselTeacher && tesselStudent);

    TQRTMSendDataThread thread;
    if (sets != QLatin1String("tessel"))
        handTeacherTo(thread);
    if (sets != QLatin1String("agora"))
        thread.setTesselRtmObjects(tesselTeacher->service, mainOf(*tesselTeacher, kTesselCourse),
                                   altOf(*tesselTeacher, kTesselCourse));
    const long student = sets == QLatin1String("tessel") ? kTesselStudent : kAgoraStudent;
    thread.pushSendData(envelope("hi"), nullptr, 0, thruMainChannel, toStudent ? student : -1);
    // A second message to the same student shows by its arrival that the
    // first one has arrived wherever it went.
    thread.pushSendData(envelope("end"), nullptr, 0, true, student);

    auto got = [&](const QString &text) {
        const QString tail = QString::fromStdString(envelope(text));
        QStringList all = receipts(*m_student).filter(QStringLiteral(" %1 ").arg(text));
        return all + tesselStudent->log.texts().filter(QRegularExpression(" from .*: " + QRegularExpression::escape(tail)));
    };
    QTRY_COMPARE(got("end").size(), 1);
    QVERIFY(rtsdk::StandInControl::waitIdle());
    const QStringList agoraGot = receipts(*m_student).filter(" hi ");
    const QStringList tesselGot = tesselStudent->log.texts().filter(QString::fromStdString(envelope("hi")));
    QCOMPARE(agoraGot, agoraStudentGets.isEmpty() ? QStringList() : QStringList{agoraStudentGets});
    QCOMPARE(tesselGot, tesselStudentGets.isEmpty() ? QStringList() : QStringList{tesselStudentGets});
}

void TestRTMSendDataThread::rawBytes_data()
{
    QTest::addColumn<bool>("withBytes");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("arrives");
    QTest::newRow("three bytes") << true << 3 << receipt("678_alt", kAgoraTeacher, "p", "0a00ff");
    QTest::newRow("bytes but length 0: text") << true << 0 << receipt("678_alt", kAgoraTeacher, "p");
    QTest::newRow("no bytes") << false << 0 << receipt("678_alt", kAgoraTeacher, "p");
}

void TestRTMSendDataThread::rawBytes()
{
    QFETCH(bool, withBytes);
    QFETCH(int, length);
    QFETCH(QString, arrives);
    TQRTMSendDataThread thread;
    handTeacherTo(thread);
    // The thread frees the bytes in every case (ASan's leak check tells).
    thread.pushSendData(envelope("p"), withBytes ? bytes({0x0a, 0x00, char(0xff)}) : nullptr, length, false, -1);
    QTRY_COMPARE(receipts(*m_student), QStringList{arrives});
    QVERIFY(rtsdk::StandInControl::waitIdle());
    int rawMessages = 0;
    for (const rtsdk::CallRecord &call : rtsdk::StandInControl::calls())
        rawMessages += QString::fromStdString(call.call).startsWith(QLatin1String("createRawMessage")) ? 1 : 0;
    QCOMPARE(rawMessages, withBytes && length > 0 ? 1 : 0);
}

void TestRTMSendDataThread::waitsForItsChannel()
{
    // Before any join nothing reaches the SDK; each message goes once its
    // channel is handed over: the main channel's first, the alternate
    // channel's only at its own join.
    TestLogCapture log;
    TQRTMSendDataThread thread;
    const size_t callsBefore = rtsdk::StandInControl::calls().size();
    thread.pushSendData(envelope("early"), bytes({1, 2}), 2, true, -1);
    thread.pushSendData(envelope("picture"), bytes({3}), 1, false, -1);
    thread.pushSendData(envelope("to you"), nullptr, 0, false, kAgoraStudent);
    QTRY_VERIFY(thread.isRunning());
    QCOMPARE(thread.queuedCount(), 3);
    QCOMPARE(rtsdk::StandInControl::calls().size(), callsBefore);

    thread.setAgoraRtmObjects(m_teacher->service, mainOf(*m_teacher, kAgoraCourse), nullptr);
    QTRY_COMPARE(receipts(*m_student), (QStringList{receipt("678_rtm", kAgoraTeacher, "early", "0102"),
                                                     receipt("peer", kAgoraTeacher, "to you")}));
    QCOMPARE(thread.queuedCount(), 1);

    handTeacherTo(thread);
    QTRY_COMPARE(receipts(*m_student).size(), 3);
    QCOMPARE(receipts(*m_student).last(), receipt("678_alt", kAgoraTeacher, "picture", "03"));
    QCOMPARE(linesWith(log, "m_pRtmClient not complete"), 0);
}

void TestRTMSendDataThread::keptOverAStop()
{
    TestLogCapture log;
    TQRTMSendDataThread thread;
    handTeacherTo(thread);
    thread.pushSendData(envelope("before"), nullptr, 0, true, -1);
    QTRY_COMPARE(receipts(*m_student).size(), 1);

    thread.stopSendLoop();
    QCOMPARE(linesWith(log, "TQRTMSendDataThread::stopSendLoop set thread stop tag"), 1);
    QTRY_VERIFY(thread.isFinished());
    // Kept, not started: a stopped loop waits for the next login.
    thread.pushSendData(envelope("after"), bytes({7}), 1, true, -1);
    QVERIFY(!thread.isRunning());
    QCOMPARE(thread.queuedCount(), 1);

    thread.resetSendLoop();
    handTeacherTo(thread);
    QTRY_COMPARE(receipts(*m_student), (QStringList{receipt("678_rtm", kAgoraTeacher, "before"),
                                                     receipt("678_rtm", kAgoraTeacher, "after", "07")}));
}

void TestRTMSendDataThread::stopWaitsBeforeRelease()
{
    // Every send stalls on the send thread, so the stop lands while a record
    // is in flight. Once stopSendLoopAndWait has returned the teacher's SDK
    // objects may go at once: nothing may touch them afterwards.
    rtsdk::StandInControl::setSendStall(20);
    TQRTMSendDataThread thread;
    handTeacherTo(thread);
    for (int i = 0; i < 20; ++i)
        thread.pushSendData(envelope(QStringLiteral("m%1").arg(i)), nullptr, 0, true, -1);
    QTRY_VERIFY(!receipts(*m_student).isEmpty());

    thread.stopSendLoopAndWait();
    QVERIFY(thread.isFinished());
    const size_t callsAtStop = rtsdk::StandInControl::calls().size();
    m_teacher->releaseService();
    rtsdk::StandInControl::setSendStall(0);
    QVERIFY(rtsdk::StandInControl::waitIdle());

    // After the stop only the teacher's own teardown reached the SDK.
    const std::vector<rtsdk::CallRecord> calls = rtsdk::StandInControl::calls();
    for (size_t i = callsAtStop; i < calls.size(); ++i) {
        const QString call = QString::fromStdString(calls[i].call);
        QVERIFY2(!call.startsWith("sendMessage") && !call.startsWith("create"), qPrintable(call));
    }
    // The records still queued at the stop were never sent.
    QVERIFY(receipts(*m_student).size() < 20);
}

void TestRTMSendDataThread::leaveSendsWhatIsQueued()
{
    // A class's last actions are queued just before it leaves: with every
    // send stalling, most of them still wait when the leave asks the loop
    // to end, and all of them go out, in order, before it has ended.
    rtsdk::StandInControl::setSendStall(20);
    TQRTMSendDataThread thread;
    handTeacherTo(thread);
    QStringList expected;
    for (int i = 0; i < 10; ++i) {
        thread.pushSendData(envelope(QStringLiteral("m%1").arg(i)), nullptr, 0, true, -1);
        expected << receipt("678_rtm", kAgoraTeacher, QStringLiteral("m%1").arg(i));
    }
    thread.sendQueuedAndStop();
    QVERIFY(thread.isFinished());
    const size_t callsAtStop = rtsdk::StandInControl::calls().size();
    rtsdk::StandInControl::setSendStall(0);
    // Kept for a next login that never comes: freed with the thread (ASan).
    thread.pushSendData(envelope("after"), bytes({7}), 1, true, -1);
    m_teacher->releaseService();
    QVERIFY(rtsdk::StandInControl::waitIdle());
    QCOMPARE(receipts(*m_student), expected);
    const std::vector<rtsdk::CallRecord> calls = rtsdk::StandInControl::calls();
    for (size_t i = callsAtStop; i < calls.size(); ++i)
        QVERIFY2(!QString::fromStdString(calls[i].call).startsWith("sendMessage"), calls[i].call.c_str());

    // A loop that never ran stops at once, and stays stopped: what comes
    // later waits.
    TQRTMSendDataThread idle;
    idle.sendQueuedAndStop();
    idle.pushSendData(envelope("late"), nullptr, 0, true, -1);
    QVERIFY(!idle.isRunning());
    QCOMPARE(idle.queuedCount(), 1);
}

void TestRTMSendDataThread::leaveWaitIsBounded()
{
    // An SDK that takes 100 ms a message and 50 messages queued: the leave
    // stops waiting after its bound, and what is left waits for the next
    // login instead of holding the window.
    rtsdk::StandInControl::setSendStall(100);
    TestLogCapture log;
    TQRTMSendDataThread thread;
    handTeacherTo(thread);
    QStringList expected;
    for (int i = 0; i < 50; ++i) {
        thread.pushSendData(envelope(QStringLiteral("m%1").arg(i)), nullptr, 0, true, -1);
        expected << receipt("678_rtm", kAgoraTeacher, QStringLiteral("m%1").arg(i));
    }
    thread.sendQueuedAndStop(300);
    // It ended at its bound, not when the queue ran dry: it says so, and the
    // stalled SDK still had messages to take.
    QVERIFY(thread.isFinished());
    QCOMPARE(linesWith(log, "leave: the queue did not empty within 300 ms"), 1);
    const int left = thread.queuedCount();
    QVERIFY(left > 0);
    QCOMPARE(linesWith(log, QStringLiteral("%1 messages wait for the next login").arg(left)), 1);
    const size_t callsAtStop = rtsdk::StandInControl::calls().size();
    rtsdk::StandInControl::setSendStall(0);
    m_teacher->releaseService();
    QVERIFY(rtsdk::StandInControl::waitIdle());

    // The loop stopped after the message in flight: nothing reached the SDK
    // later, and what went out and what waits make up the whole queue, in
    // order.
    const std::vector<rtsdk::CallRecord> calls = rtsdk::StandInControl::calls();
    for (size_t i = callsAtStop; i < calls.size(); ++i)
        QVERIFY2(!QString::fromStdString(calls[i].call).startsWith("sendMessage"), calls[i].call.c_str());
    QCOMPARE(receipts(*m_student), expected.mid(0, expected.size() - left));
}

void TestRTMSendDataThread::framesGiveWayFirst()
{
    // No channel yet, so everything waits: frames beyond the bound push out
    // the oldest frames, never a message.
    TestLogCapture log;
    TQRTMSendDataThread thread;
    const int frameBytes = 28000;
    const int frames = TQRTMSendDataThread::kMaxQueuedFrameBytes / frameBytes + 10;
    thread.pushSendData(envelope("control"), nullptr, 0, true, -1);
    for (int i = 0; i < frames; ++i)
        thread.pushSendData(envelope(QStringLiteral("f%1").arg(i)), new char[frameBytes](), frameBytes, false, -1,
                            true);
    thread.pushSendData(envelope("control 2"), nullptr, 0, true, -1);
    QVERIFY(thread.queuedFrameBytes() <= TQRTMSendDataThread::kMaxQueuedFrameBytes);
    QCOMPARE(thread.queuedCount(), 2 + TQRTMSendDataThread::kMaxQueuedFrameBytes / frameBytes);
    QCOMPARE(linesWith(log, "send queue behind: dropped 1 frame partitions (28000 bytes), 1 dropped so far"), 1);

    handTeacherTo(thread);
    const int kept = TQRTMSendDataThread::kMaxQueuedFrameBytes / frameBytes;
    QTRY_COMPARE_WITH_TIMEOUT(receipts(*m_student).size(), 2 + kept, 20000);
    const QStringList got = receipts(*m_student);
    QCOMPARE(got.first(), receipt("678_rtm", kAgoraTeacher, "control"));
    QCOMPARE(got.filter(" control 2 ").size(), 1);
    // The newest frames are the ones kept.
    QVERIFY(got.filter(QStringLiteral(" f%1 ").arg(frames - 1)).size() == 1);
    QVERIFY(got.filter(QStringLiteral(" f%1 ").arg(frames - kept - 1)).isEmpty());
}

// One large frame may push out many small ones at once: the count passing
// a multiple of the reporting step is told even when no single drop lands
// on it.
void TestRTMSendDataThread::bunchedDropsAreTold()
{
    TestLogCapture log;
    TQRTMSendDataThread thread;
    const int frameBytes = 28000;
    const int small = TQRTMSendDataThread::kMaxQueuedFrameBytes / frameBytes;
    for (int i = 0; i < small + 3; ++i)
        thread.pushSendData(envelope(QStringLiteral("f%1").arg(i)), new char[frameBytes](), frameBytes, false, -1,
                            true);
    QCOMPARE(linesWith(log, "send queue behind: dropped 1 frame partitions (28000 bytes), 1 dropped so far"), 1);
    QCOMPARE(linesWith(log, "send queue behind:"), 1);
    // Fills the bound alone: every small frame goes in this one push.
    thread.pushSendData(envelope("large"), new char[TQRTMSendDataThread::kMaxQueuedFrameBytes](),
                        TQRTMSendDataThread::kMaxQueuedFrameBytes, false, -1, true);
    QCOMPARE(thread.queuedCount(), 1);
    QCOMPARE(linesWith(log, QStringLiteral("send queue behind: dropped %1 frame partitions (%2 bytes), %3 dropped so far")
                                .arg(small)
                                .arg(qint64(small) * frameBytes)
                                .arg(small + 3)),
             1);
}

void TestRTMSendDataThread::rearmedForNewLogin()
{
    // The classroom's recovery on one channel object: leave (stop, then
    // release the SDK objects), later log in again with new objects.
    TestLogCapture log;
    TQRTMSendDataThread thread;
    handTeacherTo(thread);
    thread.pushSendData(envelope("first"), nullptr, 0, true, -1);
    QTRY_COMPARE(receipts(*m_student).size(), 1);

    thread.stopSendLoopAndWait();
    m_teacher->releaseService();
    thread.pushSendData(envelope("while away"), nullptr, 0, true, -1);
    thread.pushSendData(envelope("old frame"), bytes({9}), 1, false, -1, true);

    // The new login: the thread lets go of the old objects before the new
    // ones come with the join; a frame from before is stale by then (dropped
    // with a line naming it), the other messages wait for the join.
    thread.resetSendLoop();
    QCOMPARE(linesWith(log, "not sent, stale after a new login: frame on the alternate channel"), 1);
    thread.pushSendData(envelope("before the join"), nullptr, 0, true, -1);
    m_teacher = joinedClient<AgoraRtm>(kAgoraTeacher, kAgoraCourse);
    QVERIFY(m_teacher);
    handTeacherTo(thread);
    thread.pushSendData(envelope("second"), nullptr, 0, true, kAgoraStudent);

    QTRY_COMPARE(receipts(*m_student).size(), 4);
    QCOMPARE(receipts(*m_student), (QStringList{receipt("678_rtm", kAgoraTeacher, "first"),
                                                 receipt("678_rtm", kAgoraTeacher, "while away"),
                                                 receipt("678_rtm", kAgoraTeacher, "before the join"),
                                                 receipt("peer", kAgoraTeacher, "second")}));
    QCOMPARE(linesWith(log, "m_pRtmClient not complete"), 0);
}

void TestRTMSendDataThread::outageKeepsItsBacklog_data()
{
    QTest::addColumn<int>("frames"); // frame partitions of 28000 bytes sent during the outage
    QTest::addColumn<int>("dropped");
    const int fit = TQRTMSendDataThread::kMaxQueuedFrameBytes / 28000;
    QTest::newRow("messages") << 0 << 0;
    QTest::newRow("frames within the bound") << 3 << 0;
    QTest::newRow("frames beyond the bound") << fit + 3 << 3;
}

// The teacher's session is down for a while (the SDK refuses every send):
// what she sends meanwhile is kept and tried again, nothing goes past the
// first refused message; once the session is back everything reaches the
// student in the order it was pushed, once, and the report counts the
// messages sent late and the frames the bound dropped.
void TestRTMSendDataThread::outageKeepsItsBacklog()
{
    QFETCH(int, frames);
    QFETCH(int, dropped);
    TestLogCapture log;
    TQRTMSendDataThread thread;
    BacklogReports reports(thread);
    handTeacherTo(thread);
    thread.pushSendData(envelope("before"), nullptr, 0, true, -1);
    QTRY_COMPARE(texts(*m_student).size(), 1);

    QCOMPARE(rtsdk::StandInControl::refuseSends(kAgoraTeacherLogin, 600000), 1);
    thread.pushSendData(envelope("stroke 1"), nullptr, 0, true, -1);
    QTRY_COMPARE(reports.kept, 1);
    thread.pushSendData(envelope("to 42"), nullptr, 0, true, kAgoraStudent);
    for (int i = 0; i < frames; ++i)
        thread.pushSendData(envelope(QStringLiteral("f%1").arg(i)), new char[28000](), 28000, false, -1, true);
    thread.pushSendData(envelope("stroke 2"), nullptr, 0, true, -1);
    // Offered again while down, and still nothing past the first.
    const int refusedBefore = refusedCalls();
    QTRY_VERIFY_WITH_TIMEOUT(refusedCalls() >= refusedBefore + 2, 30000);
    QCOMPARE(texts(*m_student).size(), 1);
    QCOMPARE(thread.queuedCount(), 3 + frames - dropped);
    QVERIFY(reports.sent.isEmpty());

    QCOMPARE(rtsdk::StandInControl::refuseSends(kAgoraTeacherLogin, 0), 1);
    QTRY_COMPARE_WITH_TIMEOUT(reports.sent.size(), 1, 30000);
    QCOMPARE(reports.sent.first(), qMakePair(3, dropped));
    thread.pushSendData(envelope("after"), nullptr, 0, true, -1);

    QStringList expected{QStringLiteral("678_rtm before"), QStringLiteral("678_rtm stroke 1"),
                         QStringLiteral("peer to 42")};
    for (int i = dropped; i < frames; ++i)
        expected << QStringLiteral("678_alt f%1").arg(i);
    expected << QStringLiteral("678_rtm stroke 2") << QStringLiteral("678_rtm after");
    QTRY_COMPARE_WITH_TIMEOUT(texts(*m_student).size(), expected.size(), 30000);
    QCOMPARE(texts(*m_student), expected);
    QCOMPARE(reports.kept, 1);
    QCOMPARE(linesWith(log, "channel down (code 5), kept with what follows until it is back: message on the main "
                            "channel"),
             1);
    QCOMPARE(linesWith(log, "the channel takes messages again after"), 1);
    QCOMPARE(linesWith(log, "the SDK refused"), 0);
}

// The outage ends the session and the class logs in again: the leave does
// not wait for a channel that refuses, the frame left over is stale at the
// new login, and the messages go with the new join, reported once.
void TestRTMSendDataThread::outageOverANewLogin()
{
    TestLogCapture log;
    TQRTMSendDataThread thread;
    BacklogReports reports(thread);
    handTeacherTo(thread);
    QCOMPARE(rtsdk::StandInControl::refuseSends(kAgoraTeacherLogin, 600000), 1);
    thread.pushSendData(envelope("stroke 1"), nullptr, 0, true, -1);
    QTRY_COMPARE(reports.kept, 1);
    thread.pushSendData(envelope("old frame"), bytes({7}), 1, false, -1, true);
    thread.pushSendData(envelope("stroke 2"), nullptr, 0, true, -1);

    thread.sendQueuedAndStop();
    QCOMPARE(linesWith(log, "leave: the queue did not empty"), 0);
    QCOMPARE(thread.queuedCount(), 3);
    m_teacher->releaseService();
    thread.resetSendLoop();
    m_teacher = joinedClient<AgoraRtm>(kAgoraTeacher, kAgoraCourse);
    QVERIFY(m_teacher);
    handTeacherTo(thread);

    QTRY_COMPARE(texts(*m_student).size(), 2);
    QCOMPARE(texts(*m_student), (QStringList{"678_rtm stroke 1", "678_rtm stroke 2"}));
    QTRY_COMPARE(reports.sent.size(), 1);
    QCOMPARE(reports.sent.first(), qMakePair(2, 1));
    QCOMPARE(linesWith(log, "not sent, stale after a new login: frame"), 1);
}

QTEST_GUILESS_MAIN(TestRTMSendDataThread)
#include "tst_rtmsenddatathread.moc"
