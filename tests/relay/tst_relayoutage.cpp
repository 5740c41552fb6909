// A relay outage in the middle of a class, across processes: the relay and a
// simulated class of three students run as child processes, the real
// real-time manager (Agora message channel) runs here with a recording class
// window that answers history requests as the window does. The relay is
// killed; the teacher draws, chats, silences a student and draws again; the
// relay starts again holding the teacher's login and one student's, so that
// two students are back before her and one after her. Assertions are on
// what the students say they received and on the board each says it has,
// against the teacher's course history.

#include "modules/live/communications/TQRealTimeManager.h"

#include "actions/TQActionsFromNet.h"
#include "actions/control/TQControlRequestBulkData.h"
#include "actions/control/TQControlSilence.h"
#include "actions/drawing/TQDrawingActionLine.h"
#include "actions/message/TQPublicMessageAction.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/communications/TQRealTimeEngineFactory.h"
#include "modules/login/LoginManager.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include "ChildProgram.h"
#include "RelayTestSetup.h"
#include "CourseWithHistory.h"
#include "RecordingWindow.h"
#include "SimStudent.h"
#include "TQRealTimeManagerProbe.h"

#include <memory>

namespace {

constexpr long kTeacher = 900;
constexpr long kSchedule = 678;
constexpr long kCourse = 11; // newCourseWithHistory's
constexpr int kHistory = 20;

// Ends as soon as `done` holds; the bound only stops a run that went wrong.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 60000)
{
    return SimStudent::waitUntil(done, timeoutMs);
}

QString textOf(const TQAction &action)
{
    std::string text;
    action.toString(text);
    return QString::fromStdString(text);
}

// The line a simulated student prints when its board is the teacher's.
QString boardLine(long student, const CourseDetailBean &course)
{
    QStringList texts;
    for (int i = 0; i < course.getDrawingActionCount(); ++i)
        texts << textOf(*course.drawingActionAt(i));
    const QByteArray digest = QCryptographicHash::hash(texts.join(QLatin1Char(',')).toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("student %1 board %2 actions %3")
        .arg(student)
        .arg(texts.size())
        .arg(QString::fromLatin1(digest.toHex()));
}

} // namespace

class TestRelayOutage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void outageReachesEveryStudent();

private:
    void startRelay(const QStringList &held = {});
    // As the class window answers a history request: the board from the
    // course's proper start to its end, then the older actions, and the
    // recent chat to the student.
    void serveRequestsAsTheWindow();

    ChildProgram m_relay { qEnvironmentVariable("VELTRO_RELAY_BINARY") };
    ChildProgram m_class { qEnvironmentVariable("VELTRO_SIMCLASS_BINARY") };
    quint16 m_port = 0;
    CourseDetailBean *m_course = nullptr;
    std::unique_ptr<TQRealTimeManager> m_manager;
    RecordingWindow m_window;
};

void TestRelayOutage::startRelay(const QStringList &held)
{
    QStringList arguments{QStringLiteral("--port"), QString::number(m_port)};
    for (const QString &userId : held)
        arguments << QStringLiteral("--hold") << userId;
    const int before = m_relay.count(QStringLiteral("listening on 127.0.0.1:"));
    m_relay.start(arguments);
    QVERIFY2(m_relay.waitForLine(QStringLiteral("listening on 127.0.0.1:"), before + 1), qPrintable(m_relay.dump()));
}

void TestRelayOutage::initTestCase()
{
    startRelay();
    m_port = useRelay(m_relay);
    QVERIFY(m_port > 0);
    m_course = signInTeacherWithCourse(kTeacher, kSchedule, kHistory);
}

void TestRelayOutage::cleanupTestCase()
{
    m_class.kill();
    m_manager.reset();
    m_relay.kill();
    TQDataModelBean::m_pOngoingCourse = nullptr;
    delete m_course;
}

void TestRelayOutage::serveRequestsAsTheWindow()
{
    m_window.serveBoardRequests(m_manager.get(), m_course);
}

void TestRelayOutage::outageReachesEveryStudent()
{
    m_manager = std::make_unique<TQRealTimeManager>();
    m_manager->setDelegate(&m_window);
    serveRequestsAsTheWindow();
    QSignalSpy network(m_manager.get(), &TQRealTimeManager::onNetworkChange_signal);
    QSignalSpy kept(m_manager.get(), &TQRealTimeManager::dataBacklogKept_signal);
    QSignalSpy sent(m_manager.get(), &TQRealTimeManager::dataBacklogSent_signal);
    m_manager->init(0, 1, 4);
    m_manager->loadDataChannel();
    QVERIFY(waitFor([&] { return m_window.count("dataNetworkConnected") == 1; }));

    // 1. Three students come in and get the board.
    m_class.start({"--relay", QStringLiteral("127.0.0.1:%1").arg(m_port), "--course", QString::number(kCourse),
                   "--schedule", QString::number(kSchedule),
                   "--students", "3", "--first-uid", "1001", "--no-hand", "--no-chat", "--no-choice", "--no-sign-in",
                   "--no-permission", "--no-strokes", "--no-media"});
    QVERIFY2(m_class.waitForLine("class ready: 3 students"), qPrintable(m_class.dump()));
    for (long student : {1001, 1002, 1003})
        QVERIFY2(m_class.waitForLine(boardLine(student, *m_course)), qPrintable(m_class.dump()));
    // What their entry sent has gone out before the relay goes (the board can
    // be whole before its last chunk's end): a chat sent now reaches each of
    // them after all of it. Otherwise a busy machine leaves an entry message
    // for the outage, and the report counts it with the teacher's.
    {
        TQPublicMessageAction *chat = TQPublicMessageAction::publicMessageFromText("entry sent", int(kTeacher), "T");
        const QString text = textOf(*chat);
        TQInClassMessage *message = chat->mMessages.front();
        m_manager->sendPublicMessage(chat);
        m_course->addPublicMessage(message);
        QVERIFY2(waitFor([&] {
            m_manager->schedulePublicMessages(); // the window's status tick
            const QStringList lines = m_class.dump().split(QLatin1Char('\n'));
            for (long student : {1001, 1002, 1003})
                if (lines.filter(QStringLiteral("student %1 received %2").arg(student).arg(text.left(200))).isEmpty())
                    return false;
            return true;
        }),
                 qPrintable(m_class.dump()));
    }

    // 2. The relay goes; the teacher goes on with the class, each step
    // handed to the message channel before the next (the window's status
    // tick sends the control action and keeps the chat queue going).
    m_relay.kill();
    QVERIFY(waitFor([&] { return !network.isEmpty() && network.last() == QList<QVariant>{true, false}; }));
    const auto handedOver = [this] { return TQRealTimeManagerProbe::handedOver(*m_manager); };
    const auto draw = [this](int strokeId) {
        return textOf(*TQRealTimeManagerProbe::drawTeacherStroke(*m_manager, *m_course, int(kTeacher), strokeId));
    };
    QStringList outage;
    outage << draw(11);
    QVERIFY(waitFor(handedOver));
    QVERIFY(waitFor([&] { return kept.size() == 1; }));
    {
        // As the window sends her chat: the course keeps the message.
        TQPublicMessageAction *chat = TQPublicMessageAction::publicMessageFromText("outage chat", int(kTeacher), "T");
        outage << textOf(*chat);
        TQInClassMessage *message = chat->mMessages.front();
        m_manager->sendPublicMessage(chat);
        m_course->addPublicMessage(message);
    }
    QVERIFY(waitFor(handedOver));
    auto *silence = new TQControlSilence;
    silence->targetUserId = 1001;
    outage << textOf(*silence);
    m_manager->sendControlAction(silence);
    QVERIFY(waitFor(handedOver));
    outage << draw(12);
    QVERIFY(waitFor(handedOver));

    // 3. The relay is back; two students get in before the teacher.
    startRelay({QStringLiteral("900_rtm"), QStringLiteral("1003_rtm")});
    for (const QString &held : {QStringLiteral("hold login 900_rtm"), QStringLiteral("hold login 1003_rtm")})
        QVERIFY2(m_relay.waitForLine(held), qPrintable(m_relay.dump()));
    for (long student : {1001, 1002})
        QVERIFY2(m_relay.waitForLine(QStringLiteral("join %1_rtm %2_rtm").arg(student).arg(kSchedule), 2),
                 qPrintable(m_relay.dump()));

    // 4. The teacher is back: what she did goes out, once, in order, to the
    // two in the channel, and the banner's report counts it.
    m_relay.writeLine(QStringLiteral("admit 900_rtm"));
    QVERIFY(waitFor([&] { return sent.size() == 1; }));
    QCOMPARE(sent.first(), (QList<QVariant>{outage.size(), 0}));
    QVERIFY(waitFor([&] { return network.last() == QList<QVariant>{true, true}; }));
    for (long student : {1001, 1002}) {
        for (const QString &text : outage) {
            const QString line = QStringLiteral("student %1 received %2").arg(student).arg(text.left(200));
            QVERIFY2(m_class.waitForLine(line), qPrintable(m_class.dump()));
        }
    }

    // 5. The last student is back after her: he asks for the board himself
    // and gets it, with the chat of the outage (the silence's state comes
    // with the class window's snapshot, which this window does not send).
    m_relay.writeLine(QStringLiteral("admit 1003_rtm"));
    QVERIFY2(m_class.waitForLine(QStringLiteral("student 1003 announced again")), qPrintable(m_class.dump()));
    for (long student : {1001, 1002, 1003})
        QVERIFY2(m_class.waitForLine(boardLine(student, *m_course)), qPrintable(m_class.dump()));
    QVERIFY2(waitFor([&] {
        m_manager->schedulePublicMessages(); // the window's status tick
        const QStringList lines = m_class.dump().split(QLatin1Char('\n'));
        return !lines.filter(QStringLiteral("student 1003 received ")).filter(QStringLiteral("outage chat")).isEmpty();
    }),
             qPrintable(m_class.dump()));

    // Once each and in the order she did them, for those who got them live.
    const QStringList lines = m_class.dump().split(QLatin1Char('\n'));
    for (long student : {1001, 1002}) {
        int last = -1;
        for (const QString &text : outage) {
            const QString line = QStringLiteral("student %1 received %2").arg(student).arg(text.left(200));
            QCOMPARE(lines.count(line), 1);
            const int at = lines.indexOf(line);
            QVERIFY2(at > last, qPrintable(line));
            last = at;
        }
    }
    QCOMPARE(m_class.count(QStringLiteral("came again")), 0);
    QCOMPARE(kept.size(), 1);
    QVERIFY(m_window.allOnGuiThread);
}

QTEST_MAIN(TestRelayOutage)
#include "tst_relayoutage.moc"
