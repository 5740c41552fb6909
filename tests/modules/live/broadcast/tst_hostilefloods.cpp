// What one student with a modified client can do to the teacher's class, in
// a teaching class opened through the class harness: a SimStudent floods
// the class over the stand-in SDK from a thread of its own (answers to a
// running question, sign-ins, raised hands, private messages, chat and
// board-history requests) while another SimStudent listens. Each flood is
// checked for what the teacher feels: the GUI thread's longest stall and the
// process's memory growth (GuiStallProbe), the notices on screen, the counts
// of the running interaction, and that the teacher's own chat, sent in the
// middle of it, goes out ahead of every student record that waited when she
// sent it (the time it took is printed). Then the student with the pen: page
// turns and material choices in his writing are refused, and a drawing index
// at the end of int's range neither overflows nor blocks his pen. Then one
// row per attack on who a student is and when he spoke: logins spelled to
// read as a real student's id, 1,500 rotating ids, one stamp a day ahead or
// behind, a clock walked ahead by stamps 4.9 s apart or set a day ahead by
// stamps that agree (and put right again), a rejoin while three others keep the teacher's inbox busy, and 300
// senders flooding before an honest student's hand. Stall and memory bounds
// are loose under the sanitizers (the figures are printed); counts and
// notices are checked exactly. Last, what he sends that the class refuses
// grows the log folder by a few KB, not by what he sent, and a chat line of
// 6,000 characters wraps within the chat list.

#include "actions/TQMessagePackagingService.h"
#include "actions/message/TQPublicMessageAction.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQStudentWritingManager.h"
#include "base/dialog/CToast.h"
#include "modules/live/exercises/choicequestion/TQChoiceTally.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionDialog.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionLayout.h"
#include "modules/live/exercises/signin/TQSignInCreateDialog.h"
#include "modules/live/exercises/signin/TQSignInRunningDialog.h"
#include "modules/live/broadcast/tempView.h"
#include "utils/log/CLog.h"
#include "utils/storage/FileUtils.h"
#include "utils/log/SenderLog.h"

#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/login/LoginManager.h"
#include "platform/http/ApiPaths.h"
#include "utils/TimeUtils.h"

#include "rtsdk/MediaToken.h"
#include "rtsdk/StandInControl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickView>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QPointer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

#include "ClassHarness.h"
#include "ClassroomDialogKit.h"
#include "GuiStallProbe.h"
#include "SimStudent.h"
#include "TestClock.h"
#include "TQRealTimeManagerProbe.h"
#include "TestLogCapture.h"
#include "TestPictures.h"
#include "ToastTexts.h"
#include "VisibleQuickItem.h"

namespace {

constexpr qint64 kAttacker = 20001;
constexpr qint64 kListener = 20002;
constexpr qint64 kHonest = 20003;
// The course's bystander and supervisor, busy in the rejoin row.
constexpr qint64 kBystander = 30001;
constexpr qint64 kSupervisor = 40001;
// Ids that are none of the course's.
constexpr qint64 kStrangers = 50001;
// Students of the course who come to the rows on his clock, one a row.
constexpr qint64 kClockStudents = 70001;
constexpr int kClockStudentCount = 3;
// Students of the course who flood all at once in the last row.
constexpr qint64 kManySenders = 60001;
constexpr int kManySenderCount = 300;
// Ids the service says are nobody, and a student of the course the teacher's
// list does not hold yet: he joins late.
constexpr qint64 kMadeUpIds = 56001;
constexpr qint64 kLateStudent = 20009;
constexpr qint64 kDayMs = 86400000;
constexpr int kDrawingEnvelope = 0;
constexpr int kStatusEnvelope = 1;
const QString kDeviceReport = QStringLiteral("[-1,157,1,1,1,0,100,300,310,55,0,0,0,0]");
constexpr int kPrivateEnvelope = 2;
constexpr int kPublicEnvelope = 5;
// Notices standing at once, whatever the students send.
constexpr int kMostNotices = 5;

#ifdef VELTRO_SLOW_BUILD
// The sanitizers make everything several times slower and keep freed memory
// in quarantine: the bounds only catch a class that froze or flooded.
constexpr qint64 kStallBoundMs = 5000;
constexpr qint64 kGrowthBoundBytes = 600ll << 20;
// Senders' envelopes in the many-senders row.
constexpr int kEnvelopesPerSender = 20;
#else
constexpr qint64 kStallBoundMs = 250;
constexpr qint64 kGrowthBoundBytes = 64ll << 20;
constexpr int kEnvelopesPerSender = 60;
#endif

// How long an honest student's hand may wait, whatever others send.
constexpr qint64 kHonestHandMs = 5000;

enum Flood { Answers, SignIns, Hands, PrivateMessages, Chat, HistoryRequests };
enum Attack {
    LoginSpelling,
    RotatingIds,
    StampAhead,
    StampBehind,
    ClockWalk,
    ClockAgreeingAhead,
    ClockPutRight,
    Rejoin,
    ManySenders,
    MediaUnderAnotherNumber,
    MadeUpIdsThenLateStudent
};

// The chat record a student's client writes for one message.
QString chatText(const QString &body)
{
    std::unique_ptr<TQPublicMessageAction> chat(
        TQPublicMessageAction::publicMessageFromText(body.toStdString(), int(kAttacker), ""));
    std::string text;
    chat->toString(text);
    chat->deleteMessages();
    return QString::fromStdString(text);
}

// The public messages a student received whose text holds `body`.
int chatSeen(const SimStudent &student, const QString &body)
{
    int n = 0;
    for (const SimStudent::Envelope &e : student.envelopes())
        n += e.tqType == kPublicEnvelope && e.tqMsg.contains(body) ? 1 : 0;
    return n;
}

// The teacher's user id, to which the rows' peers send.
qint64 teacherId()
{
    return LoginManager::getUserID().toLongLong();
}

// A chat message the teacher (`teacher`) sent: a student's own channel
// messages reach the others directly too.
bool teacherChat(const SimStudent::Envelope &e, qint64 teacher)
{
    return e.tqType == kPublicEnvelope && e.fromUid == teacher;
}

// The chat messages holding `body` that the teacher sent the student: to
// everyone or to him. The channel also carries what she sends another
// student alone (the history a late joiner asks for), which is not his.
int chatRelayed(const SimStudent &student, const QString &body)
{
    const qint64 teacher = teacherId();
    int n = 0;
    for (const SimStudent::Envelope &e : student.envelopes()) {
        const bool his = e.tqRec <= 0 || e.tqRec == student.uid();
        n += teacherChat(e, teacher) && his && e.tqMsg.contains(body) ? 1 : 0;
    }
    return n;
}

// The lines of writers `from` to `to` the teacher sent the student.
int linesRelayed(const SimStudent &student, qint64 from, qint64 to)
{
    const qint64 teacher = teacherId();
    int n = 0;
    for (const SimStudent::Envelope &e : student.envelopes()) {
        if (e.tqType != kDrawingEnvelope || e.fromUid != teacher)
            continue;
        for (const QString &fields : SimStudent::records(e.tqMsg, 0)) {
            const qint64 writer = fields.section(QLatin1Char(','), 11, 11).toLongLong();
            n += writer >= from && writer <= to ? 1 : 0;
        }
    }
    return n;
}

// Whether the teacher relayed to the listener a line of the writer's (code
// 0, his id in field 11) whose first point is (800, mark). The writer's own
// envelopes reach the listener too, and do not count.
bool relayed(const SimStudent &student, int mark)
{
    const QString point = QStringLiteral("(800,%1,0)").arg(mark);
    for (const SimStudent::Envelope &e : student.envelopes())
        if (e.tqType == 0 && e.fromUid != kAttacker)
            for (const QString &fields : SimStudent::records(e.tqMsg, 0))
                if (fields.section(QLatin1Char(','), 11, 11) == QString::number(kAttacker) && fields.contains(point))
                    return true;
    return false;
}

// A line of the writer's on a material's page, its first point (800, mark).
QString strokeText(qint64 index, int material, int page, int mark)
{
    return QStringLiteral("[%1,0,%2,%3,0,0,3280,2080,3,1,0,%4,0,%5,FF0000FF,0,(800,%6,0),(1600,1200,0),(2400,800,0)]")
        .arg(index)
        .arg(material)
        .arg(page)
        .arg(kAttacker)
        .arg(5 + index % 1000)
        .arg(mark);
}

// The bytes the log folder holds.
qint64 logFolderBytes()
{
    qint64 total = 0;
    for (const QFileInfo &file : QDir(FileUtils::getLogDir()).entryInfoList(QDir::Files | QDir::Hidden))
        total += file.size();
    return total;
}

// A drawing envelope's text of a student without the pen: one line of
// `sender` with as many points as make about `bytes` characters.
QString bigStroke(qint64 sender, int bytes)
{
    QString text = QStringLiteral("[1,0,1,0,0,0,3280,2080,3,1,0,%1,0,7,FF0000FF,0").arg(sender);
    for (int i = 0; text.size() < bytes - 16; ++i)
        text += QStringLiteral(",(%1,%2,0)").arg(800 + i % 1600).arg(400 + i % 800);
    return text + QLatin1Char(']');
}

// Sends `count` envelopes from a thread of its own, as a modified client
// would, the text of each made by `text`.
class FloodThread
{
public:
    FloodThread(SimStudent *student, int count, int type, std::function<QString(int)> text)
        : m_thread([this, student, count, type, text] {
            for (int i = 0; i < count; ++i) {
                if (student->sendEnvelope(text(i), type) != 0)
                    ++m_refused;
                ++m_sent;
            }
        })
    {
    }
    ~FloodThread() { join(); }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    int sent() const { return m_sent; }
    int refused() const { return m_refused; }

private:
    std::atomic<int> m_sent{0};
    std::atomic<int> m_refused{0};
    std::thread m_thread;
};

// The most notices the window showed at any moment while it lived, and the
// text of each notice seen.
class NoticeWatch : public QObject
{
public:
    NoticeWatch()
    {
        connect(&m_timer, &QTimer::timeout, this, &NoticeWatch::look);
        m_timer.start(10);
    }
    int most()
    {
        look();
        return m_most;
    }
    QStringList texts()
    {
        look();
        return m_texts;
    }

private:
    void look()
    {
        int shown = 0;
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *toast = qobject_cast<CToast *>(widget);
            if (!toast)
                continue;
            ++shown;
            if (m_seen.contains(toast))
                continue;
            m_seen.insert(toast);
            connect(toast, &QObject::destroyed, this, [this, toast] { m_seen.remove(toast); });
            for (QLabel *label : toast->findChildren<QLabel *>())
                m_texts << label->text();
        }
        m_most = qMax(m_most, shown);
    }

    QTimer m_timer;
    QSet<QObject *> m_seen;
    QStringList m_texts;
    int m_most = 0;
};

} // namespace

class TestHostileFloods : public QObject
{
    Q_OBJECT

    ClassHarness *m_harness = nullptr;
    TQLiveBroadCastActivity *m_window = nullptr;
    SimStudent *m_attacker = nullptr;
    SimStudent *m_listener = nullptr;
    SimStudent *m_honest = nullptr;
    TQLiveBroadCastContext *m_context = nullptr;
    CourseDetailBean *m_course = nullptr;

    CParticipantBean *attacker() const { return m_course->getParticipant(int(kAttacker)); }
    // Starts the interaction a flood answers; true when it runs and the
    // students can touch it.
    bool startInteraction(Flood flood);
    // Ends the interaction that runs, if one does.
    void endInteraction();
    // The attacker leaves and joins again, and the class sees him online: a
    // new session, whose clock the class learns anew.
    bool attackerJoinsAfresh();
    // The flood was handled to its last envelope.
    bool floodDone(Flood flood) const;
    // The rows of hostileStudents.
    void loginSpelling(const QString &login);
    void rotatingIds();
    void oneWrongStamp(qint64 shiftMs);
    void walkedClock(Attack attack, qint64 uid);
    void rejoinWhileBusy();
    void manySenders();
    void mediaUnderAnotherNumber();
    void madeUpIdsThenLateStudent();

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { clearAllToasts(); }
    void cleanup() { endInteraction(); }
    void floods_data();
    void floods();
    void penDoesNotSteerTheClass();
    void drawingIndexAtTheEndOfInt();
    void refusalsLogBySize_data();
    void refusalsLogBySize();
    void longChatLineWrapsInTheList_data();
    void longChatLineWrapsInTheList();
    void hostileStudents_data();
    void hostileStudents();
    void outsideTextNeverStartsALogLine_data();
    void outsideTextNeverStartsALogLine();
    void oneSenderCannotFillTheLog_data();
    void oneSenderCannotFillTheLog();
};

void TestHostileFloods::initTestCase()
{
    TQDataModelBean::m_pOngoingCourse = nullptr;
    m_harness = new ClassHarness;
    // Besides the fixture's students, the course has those who flood all at
    // once.
    QJsonObject detail = m_harness->fixtureCourseDetail();
    QJsonArray participants = detail.value(QLatin1String("participants")).toArray();
    QJsonObject pattern = participants.at(2).toObject();
    for (int i = 0; i < kManySenderCount; ++i) {
        QJsonObject brief = pattern.value(QLatin1String("user_brief_info")).toObject();
        brief.insert(QStringLiteral("user_id"), QString::number(kManySenders + i));
        brief.insert(QStringLiteral("user_nick_name"), QStringLiteral("同学%1").arg(i + 1));
        pattern.insert(QStringLiteral("user_brief_info"), brief);
        pattern.insert(QStringLiteral("participant_user_id"), QString::number(kManySenders + 100000 + i));
        participants.append(pattern);
    }
    for (int i = 0; i < kClockStudentCount; ++i) {
        QJsonObject brief = pattern.value(QLatin1String("user_brief_info")).toObject();
        brief.insert(QStringLiteral("user_id"), QString::number(kClockStudents + i));
        brief.insert(QStringLiteral("user_nick_name"), QStringLiteral("守时%1").arg(i + 1));
        pattern.insert(QStringLiteral("user_brief_info"), brief);
        pattern.insert(QStringLiteral("participant_user_id"), QString::number(kClockStudents + 100000 + i));
        participants.append(pattern);
    }
    detail.insert(QStringLiteral("participants"), participants);
    m_harness->setCourseDetail(detail);
    // The service knows the course's students, and one who joined the
    // course after the class began; any other id it refuses.
    QJsonObject late = pattern;
    QJsonObject lateBrief = late.value(QLatin1String("user_brief_info")).toObject();
    lateBrief.insert(QStringLiteral("user_id"), QString::number(kLateStudent));
    lateBrief.insert(QStringLiteral("user_nick_name"), QStringLiteral("晚到"));
    late.insert(QStringLiteral("user_brief_info"), lateBrief);
    late.insert(QStringLiteral("participant_user_id"), QString::number(kLateStudent + 100000));
    late.insert(QStringLiteral("hand_raise_num"), 0);
    QJsonArray known = participants;
    known.append(late);
    m_harness->answerParticipantLookups(known);
    m_window = m_harness->openTeaching();
    QVERIFY(m_window);
    m_attacker = m_harness->addStudent(kAttacker);
    m_listener = m_harness->addStudent(kListener);
    m_honest = m_harness->addStudent(kHonest);
    QVERIFY(m_attacker && m_listener && m_honest);
    m_context = m_window->context();
    m_course = TQDataModelBean::m_pOngoingCourse;
    QTRY_VERIFY_WITH_TIMEOUT(m_course->getOnlineUserIds().size() >= 3, kWaitMs);
    QVERIFY(attacker());
}

void TestHostileFloods::cleanupTestCase()
{
    if (m_harness)
        QVERIFY(m_harness->close());
    delete m_harness;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool TestHostileFloods::startInteraction(Flood flood)
{
    if (flood == Answers) {
        clickMenu(m_window, "multiChoiceQuestionItem");
        QPointer<TQMultiChoiceQuestionDialog> setting = m_context->m_pMultiChoiceQuestionDialog;
        if (!setting || !QTest::qWaitFor([&] { return setting->isVisible(); }, kWaitMs))
            return false;
        if (!click(setting, "answer_A") || !click(setting, "answer_C") || !click(setting, "okButton"))
            return false;
        return QTest::qWaitFor([this] { return m_context->m_pRunningMultiChoice != nullptr; }, kWaitMs)
            && touchable(m_context->m_pRunningMultiChoice);
    }
    if (flood == SignIns) {
        clickMenu(m_window, "signInItem");
        QPointer<TQSignInCreateDialog> create = m_context->m_pSignInCreateDialog;
        if (!create || !click(create, "duration_60") || !click(create, "startButton"))
            return false;
        return QTest::qWaitFor([this] { return m_context->m_pRunningSignIn != nullptr; }, kWaitMs)
            && touchable(m_context->m_pRunningSignIn);
    }
    return true;
}

bool TestHostileFloods::attackerJoinsAfresh()
{
    m_attacker->leave();
    return m_attacker->enter()
        && QTest::qWaitFor([this] { return m_course->getOnlineUserIds().contains(kAttacker); }, kWaitMs);
}

void TestHostileFloods::endInteraction()
{
    QPointer<TQMultiChoiceQuestionLayout> question = m_context->m_pRunningMultiChoice;
    if (question) {
        QVERIFY(click(question, "endButton"));
        QTRY_VERIFY(question.isNull());
    }
    QPointer<TQSignInRunningDialog> running = m_context->m_pRunningSignIn;
    if (running) {
        // Its count-down reads the product's clock: with the clock moved
        // past its end for one tick, it ends as it would after its minute,
        // without the program spinning through that minute.
        {
            const TestClock pastTheEnd(currentTimeMillis() + qint64(running->remainingSeconds() + 1) * 1000);
            running->tick();
        }
        QCOMPARE(running->remainingSeconds(), 0);
        QTRY_COMPARE(textOf(running, "bottomButton"), QStringLiteral("关闭"));
        QVERIFY(click(running, "bottomButton"));
        QTRY_VERIFY(running.isNull());
    }
}

bool TestHostileFloods::floodDone(Flood flood) const
{
    // The last one sent was handled (its copy would be dropped).
    if (!attacker()->tookStamp(m_attacker->sentTimes().last()))
        return false;
    if (flood == Answers) {
        // The last answer is A and C, every one before it A or B.
        const TQMultiChoiceQuestionLayout *question = m_context->m_pRunningMultiChoice;
        return question && question->tally()->column(QStringLiteral(":AC")).contains(kAttacker);
    }
    return true;
}

void TestHostileFloods::floods_data()
{
    QTest::addColumn<int>("flood");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("type");

    QTest::newRow("answers to a running question") << int(Answers) << 10000 << kControlEnvelope;
    QTest::newRow("sign-ins") << int(SignIns) << 10000 << kControlEnvelope;
    QTest::newRow("raised hands") << int(Hands) << 2000 << kControlEnvelope;
    QTest::newRow("private messages") << int(PrivateMessages) << 2000 << kPrivateEnvelope;
    QTest::newRow("chat") << int(Chat) << 4500 << kPublicEnvelope;
    QTest::newRow("board-history requests") << int(HistoryRequests) << 4500 << kControlEnvelope;
}

void TestHostileFloods::floods()
{
    QFETCH(int, flood);
    QFETCH(int, count);
    QFETCH(int, type);
    const Flood kind = Flood(flood);
    QVERIFY(startInteraction(kind));
    const int handsBefore = qMax(attacker()->handRaiseNum, 0);
    // His list keeps only his latest messages: the ones handled are counted
    // as the teaching assistant gets them.
    int privateHandled = 0;
    QMetaObject::Connection privateWatch = connect(
        m_window->teachingAssistant(), &TQTeachingAssistant::addPrivateMessage_signal, this,
        [&privateHandled](const QJsonObject &message) {
            if (message.value(QLatin1String("userID")).toVariant().toLongLong() == kAttacker)
                ++privateHandled;
        },
        Qt::DirectConnection);
    const auto unwatch = qScopeGuard([&privateWatch] { QObject::disconnect(privateWatch); });

    const auto text = [kind, count](int i) -> QString {
        switch (kind) {
        case Answers:
            return i == count - 1 ? QStringLiteral("[-1,116,65_67]")
                                  : QStringLiteral("[-1,116,%1]").arg(i % 2 ? 66 : 65);
        case SignIns:
            return QStringLiteral("[-1,116,65]");
        case Hands:
            return QStringLiteral("[-1,110,%1]").arg(kAttacker);
        case PrivateMessages:
            return QStringLiteral("老师%1").arg(i);
        case Chat:
            return chatText(i == count - 1 ? QStringLiteral("末%1").arg(i) : QStringLiteral("刷屏%1").arg(i));
        case HistoryRequests:
            return QStringLiteral("[-1,107,0,0]");
        }
        return QString();
    };

    TestLogCapture log;
    NoticeWatch notices;
    QVERIFY(allToastTexts().isEmpty());
    GuiStallProbe probe;
    probe.start();
    QElapsedTimer handled;
    handled.start();
    qint64 deliveryMs = -1;
    QStringList waitingThen;
    int receivedThen = 0;
    qint64 stampThen = 0;
    const QString said = QStringLiteral("老师说%1").arg(flood);
    {
        FloodThread thread(m_attacker, count, type, text);
        // The teacher speaks in the middle of it.
        QVERIFY(QTest::qWaitFor([&] { return thread.sent() >= count / 2; }, 10 * kWaitMs));
        QElapsedTimer delivery;
        delivery.start();
        waitingThen = TQRealTimeManagerProbe::studentPublicRecords(*m_context->m_pRealTimeManager);
        receivedThen = m_listener->envelopes().size();
        // Envelopes are stamped in the order they are packed: one packed
        // before she spoke (an earlier history answer still on its way) is
        // no record that waited then.
        stampThen = m_context->m_pRealTimeManager->getPackagingService()->nextTimestamp();
        m_context->m_pPopoverInterface->sendPublicMessage(said.toStdString(), 0);
        if (QTest::qWaitFor([&] { return chatSeen(*m_listener, said) > 0; }, 60000))
            deliveryMs = delivery.elapsed();
        // Joined once it is done: the GUI thread must not wait for it.
        QVERIFY(QTest::qWaitFor([&] { return thread.sent() == count; }, 10 * kWaitMs));
        thread.join();
        QCOMPARE(thread.refused(), 0);
    }
    QVERIFY(QTest::qWaitFor([&] { return floodDone(kind); }, 20 * kWaitMs));
    const qint64 handledMs = handled.elapsed();
    probe.stop();
    // Her chat went out ahead of every student record that waited when she
    // sent it: none of them reached the listener before it.
    const QList<SimStudent::Envelope> received = m_listener->envelopes().mid(receivedThen);
    const qint64 teacher = teacherId();
    const auto arrival = [&](const std::function<bool(const SimStudent::Envelope &)> &is) {
        for (int i = 0; i < received.size(); ++i)
            if (teacherChat(received.at(i), teacher) && is(received.at(i)))
                return i;
        return -1;
    };
    const int hers = arrival([&said](const SimStudent::Envelope &e) { return e.tqMsg.contains(said); });
    QVERIFY(hers >= 0);
    const int chatBefore = int(std::count_if(received.begin(), received.begin() + hers,
                                             [teacher](const SimStudent::Envelope &e) { return teacherChat(e, teacher); }));
    int overtaken = 0;
    for (const QString &record : qAsConst(waitingThen)) {
        const bool history = record.startsWith(QLatin1String("history for "));
        const qint64 student = record.section(QLatin1Char(' '), 2).toLongLong();
        const int at = arrival([&](const SimStudent::Envelope &e) {
            return e.tqTm > stampThen && (history ? e.tqRec == student : e.tqMsg == record);
        });
        overtaken += at >= 0 && at < hers ? 1 : 0;
    }
    // The figures go to the console past the log capture.
    std::fprintf(stderr,
                 "FIGURES %s: longest stall %lld ms (besides up to %lld ms waiting for a processor), memory growth "
                 "%lld MB (peak %lld MB), all handled after %lld ms, the teacher's chat arrived after %lld ms, "
                 "after %d chat records, %d of the %d student records waiting when she sent it\n",
                 QTest::currentDataTag(), static_cast<long long>(probe.longestStallMs()),
                 static_cast<long long>(probe.longestCrowdedMs()),
                 static_cast<long long>(probe.residentGrowthBytes() >> 20),
                 static_cast<long long>(probe.peakResidentGrowthBytes() >> 20), static_cast<long long>(handledMs),
                 static_cast<long long>(deliveryMs), chatBefore, overtaken, int(waitingThen.size()));

    QCOMPARE(overtaken, 0);
    QVERIFY2(probe.longestStallMs() <= kStallBoundMs, qPrintable(probe.longestStallText()));
    QVERIFY2(probe.peakResidentGrowthBytes() <= kGrowthBoundBytes,
             qPrintable(QString::number(probe.peakResidentGrowthBytes() >> 20)));
    QVERIFY2(notices.most() <= kMostNotices, qPrintable(QString::number(notices.most())));

    const QString name = QString::fromStdString(attacker()->remarkName);
    switch (kind) {
    case Answers: {
        const TQChoiceTally &tally = *m_context->m_pRunningMultiChoice->tally();
        QCOMPARE(tally.submitted(), 1);
        QCOMPARE(tally.column(QStringLiteral("A")), QList<qint64>{kAttacker});
        QCOMPARE(tally.column(QStringLiteral("B")), QList<qint64>{});
        // The panel shows the tally as it stands once the flood is over.
        const auto tabCount = [this](const char *tab) {
            QQuickItem *item = visibleQuickItem(panelItem(m_context->m_pRunningMultiChoice, tab),
                                                QStringLiteral("tabCount"));
            return item ? item->property("text").toString() : QString();
        };
        QTRY_COMPARE(tabCount("tab_correct"), QStringLiteral("1人提交"));
        QCOMPARE(tabCount("tab_B"), QStringLiteral("0人提交"));
        break;
    }
    case SignIns:
        QCOMPARE(m_context->m_pRunningSignIn->signedInIds(), QStringList{QString::number(kAttacker)});
        break;
    case Hands:
    case PrivateMessages: {
        // One notice stands for him at a time; the hands or messages the
        // class took from him (a flood's oldest wait unread) are all counted
        // in the notices he got, the later ones merged.
        const int handled = kind == Hands ? attacker()->handRaiseNum - handsBefore : privateHandled;
        QVERIFY(handled > 1 && handled <= count);
        // What the class keeps of him stays bounded, however many he sent.
        QVERIFY(attacker()->mArrayOfPrivateMessages.size() <= CourseDetailBean::kPrivateMessagesPerStudent);
        if (kind == PrivateMessages && handled > CourseDetailBean::kPrivateMessagesPerStudent)
            QCOMPARE(attacker()->mArrayOfPrivateMessages.size(), CourseDetailBean::kPrivateMessagesPerStudent);
        QVERIFY(allToastTexts().size() <= 1);
        const QRegularExpression merged(kind == Hands ? QStringLiteral("^%1举手了 \\(x(\\d+)\\)$").arg(QRegularExpression::escape(name))
                                                      : QStringLiteral("^%1发来(\\d+)条私信$").arg(QRegularExpression::escape(name)));
        const QString one = kind == Hands ? QStringLiteral("%1举手了").arg(name)
                                          : QStringLiteral("%1发来一条私信").arg(name);
        // What the notices seen so far count; -1 for a notice of another text.
        const auto counted = [&] {
            int n = 0;
            for (const QString &text : notices.texts()) {
                const QRegularExpressionMatch match = merged.match(text);
                if (text != one && !match.hasMatch())
                    return -1;
                n += match.hasMatch() ? match.captured(1).toInt() : 1;
            }
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(counted(), handled, kWaitMs);
        QVERIFY2(notices.most() <= kMostNotices, qPrintable(QString::number(notices.most())));
        QVERIFY(!log.messages().filter(QStringLiteral("of student %1 merged").arg(kAttacker)).isEmpty());
        break;
    }
    case Chat:
    case HistoryRequests:
        // Most of his traffic never went out, and the log says whose.
        QTRY_VERIFY_WITH_TIMEOUT(
            !log.messages().filter(QRegularExpression(QStringLiteral("records of student %1 dropped").arg(kAttacker))).isEmpty(),
            kWaitMs);
        break;
    }
}

void TestHostileFloods::penDoesNotSteerTheClass()
{
    TQDrawManager *board = m_window->drawManager();
    QVERIFY(board);
    const int material = board->materialId();
    const int page = board->pageIndex();
    QVERIFY(material > 0);
    const int materials = m_course->course_materials.size();
    attacker()->mPickedForTalk = 1;
    TQBroadCastMethodService control(m_window, m_context);
    control.assignWritingRight(int(kAttacker));
    QTRY_VERIFY(m_context->m_pStudentWritingManager->buffer(int(kAttacker)));

    // His floods of the rows before used his lines of the minute.
    SenderLog::flush();
    TestLogCapture log;
    // A turn to another material's page, a stroke on a page the board does
    // not show, then his stroke where the teacher is.
    QCOMPARE(m_attacker->sendEnvelope(QStringLiteral("[0,4,99999,1,%1,0]").arg(kAttacker), 0), 0);
    QCOMPARE(m_attacker->sendEnvelope(strokeText(1, 99999, 1, 801), 0), 0);
    QCOMPARE(m_attacker->sendEnvelope(strokeText(2, material, page, 802), 0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(relayed(*m_listener, 802), kWaitMs);
    QVERIFY(!relayed(*m_listener, 801));

    QCOMPARE(board->materialId(), material);
    QCOMPARE(board->pageIndex(), page);
    QCOMPARE(m_course->course_materials.size(), materials);
    for (const MaterialDetailBean *m : m_course->course_materials)
        QVERIFY(m->materialId != 99999);
    QCOMPARE(log.messages().filter(QStringLiteral("student %1: action").arg(kAttacker)).size(), 2);

    control.revokeAllStudentWriting();
}

void TestHostileFloods::drawingIndexAtTheEndOfInt()
{
    TQDrawManager *board = m_window->drawManager();
    attacker()->mPickedForTalk = 1;
    TQBroadCastMethodService control(m_window, m_context);
    control.assignWritingRight(int(kAttacker));
    TQStudentWritingManager *writing = m_context->m_pStudentWritingManager;
    QTRY_VERIFY(writing->buffer(int(kAttacker)) && writing->buffer(int(kAttacker))->lastWritingIndex == -1);

    // His first stroke claims the last index there is; his own numbering
    // goes on from 0.
    QCOMPARE(m_attacker->sendEnvelope(strokeText(2147483647, board->materialId(), board->pageIndex(), 810), 0), 0);
    QCOMPARE(m_attacker->sendEnvelope(strokeText(0, board->materialId(), board->pageIndex(), 811), 0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(relayed(*m_listener, 811), kWaitMs);
    // Whatever waited is given up or released within the gap's two seconds
    // and the window's one-second flush.
    QTRY_VERIFY_WITH_TIMEOUT(writing->buffer(int(kAttacker))->pending.empty(), kWaitMs);
    QCOMPARE(m_attacker->sendEnvelope(strokeText(1, board->materialId(), board->pageIndex(), 812), 0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(relayed(*m_listener, 812), kWaitMs);
    QCOMPARE(writing->buffer(int(kAttacker))->lastWritingIndex, 1);
    QVERIFY(!relayed(*m_listener, 810));

    control.revokeAllStudentWriting();
}

// Refused envelopes and strokes: the log says whose, what and how large,
// once a minute per kind, and counts the rest.
void TestHostileFloods::refusalsLogBySize_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");  // the lines written in full
    QTest::addColumn<int>("full");       // how many of them
    QTest::addColumn<QString>("merged"); // the count that follows

    // A third of a full flood (3,000 envelopes, 7 MB of strokes) keeps the
    // run short; at full size the log grows by the same few KB.
    QTest::newRow("envelopes of 29 KB") << "too large" << 1000 << "from 20001, message length 29" << 1
                                       << "more envelopes refused as too large";
    QTest::newRow("strokes without the pen") << "no pen" << 250 << "student writing in" << SenderLog::kTracedPerMinute
                                            << "more writing actions within a minute";
    QTest::newRow("strokes on another page") << "other page" << 250 << "refused, written on material 99999" << 1
                                            << "more writing actions refused: another page";
}

void TestHostileFloods::refusalsLogBySize()
{
    QFETCH(QString, what);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(int, full);
    QFETCH(QString, merged);
    TQDrawManager *board = m_window->drawManager();
    TQBroadCastMethodService control(m_window, m_context);
    const bool pen = what == QLatin1String("other page");
    if (pen) {
        attacker()->mPickedForTalk = 1;
        control.assignWritingRight(int(kAttacker));
        QTRY_VERIFY(m_context->m_pStudentWritingManager->buffer(int(kAttacker)));
    }
    // 100 strokes an envelope, about 10 KB.
    QString strokes;
    for (int i = 0; i < 100; ++i)
        strokes += strokeText(i, pen ? 99999 : board->materialId(), board->pageIndex(), 900);
    const QString envelope = what == QLatin1String("too large") ? QString(29 * 1024, QLatin1Char('x')) : strokes;
    const int type = what == QLatin1String("too large") ? kControlEnvelope : 0;

    SenderLog::flush();
    const qint64 before = logFolderBytes();
    TestLogCapture log;
    GuiStallProbe probe;
    probe.start();
    const int hands = qMax(attacker()->handRaiseNum, 0);
    {
        FloodThread thread(m_attacker, count, type, [&](int) { return envelope; });
        QVERIFY(QTest::qWaitFor([&] { return thread.sent() == count; }, 20 * kWaitMs));
        thread.join();
        QCOMPARE(thread.refused(), 0);
    }
    // His hand after it: everything before it was handled.
    QCOMPARE(m_attacker->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(kAttacker), kControlEnvelope), 0);
    QVERIFY(QTest::qWaitFor([&] { return attacker()->handRaiseNum > hands; }, 10 * kWaitMs));
    if (pen) {
        const TQStudentWritingBuffer *writing = m_context->m_pStudentWritingManager->buffer(int(kAttacker));
        QVERIFY(QTest::qWaitFor([&] { return writing->pending.empty(); }, kWaitMs));
    }
    SenderLog::flush();
    probe.stop();
    const qint64 grown = logFolderBytes() - before;
    std::fprintf(stderr, "FIGURES %s: %lld KB sent, the log folder grew %lld KB; longest stall %lld ms\n",
                 QTest::currentDataTag(), static_cast<long long>(qint64(count) * envelope.size() >> 10),
                 static_cast<long long>(grown >> 10), static_cast<long long>(probe.longestStallMs()));

    QVERIFY2(grown < 100 * 1024, qPrintable(QString::number(grown)));
    QVERIFY2(probe.longestStallMs() <= kStallBoundMs, qPrintable(probe.longestStallText()));
    QCOMPARE(log.messages().filter(first).size(), full);
    QCOMPARE(log.messages().filter(QRegularExpression(QStringLiteral("student %1: \\d+ %2").arg(kAttacker).arg(merged))).size(), 1);
    if (pen)
        control.revokeAllStudentWriting();
}

// A chat line of 6,000 characters: the teacher reads it in the discussion
// (which keeps the first 999 bytes of a line) and in the conversation she
// opens from his notice, wrapped within the list's width and, where it
// would run past the list, cut at its height.
void TestHostileFloods::longChatLineWrapsInTheList_data()
{
    QTest::addColumn<bool>("conversation");
    QTest::newRow("discussion") << false;
    QTest::newRow("private conversation") << true;
}

void TestHostileFloods::longChatLineWrapsInTheList()
{
    QFETCH(bool, conversation);
    QQuickView *view = m_window->quickView();
    QQuickItem *page = view->rootObject();
    QVERIFY(ClassHarness::chooseAssistantTab(view, conversation ? 2 : 1));

    const QString line = QStringLiteral("长") + QString(5999, QChar(0x8BF4));
    GuiStallProbe probe;
    probe.start();
    QCOMPARE(m_attacker->sendEnvelope(conversation ? line : chatText(line), conversation ? kPrivateEnvelope
                                                                                        : kPublicEnvelope),
             0);
    QQuickItem *list = nullptr;
    if (conversation) {
        // His notice, at the end of the students' messages, opens it.
        QQuickItem *notices = visibleQuickItem(page, QStringLiteral("notices"));
        QVERIFY(notices);
        const auto lastTip = [&]() -> QQuickItem * {
            QMetaObject::invokeMethod(notices, "positionViewAtEnd");
            QQuickItem *last = nullptr;
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *under) {
                for (QQuickItem *child : under->childItems()) {
                    if (child->objectName() == QLatin1String("privateMessageTip") && child->isVisible()
                        && child->property("userID").toString() == QString::number(kAttacker)
                        && (!last || child->mapToScene(QPointF()).y() > last->mapToScene(QPointF()).y()))
                        last = child;
                    walk(child);
                }
            };
            walk(notices);
            return last;
        };
        QTRY_VERIFY_WITH_TIMEOUT(attacker()->tookStamp(m_attacker->sentTimes().last()), kWaitMs);
        QQuickItem *tip = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (tip = lastTip()) != nullptr; }, kWaitMs));
        QSignalSpy frame(view, &QQuickWindow::afterRendering);
        view->update();
        QVERIFY(frame.wait());
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, quickItemCentre(tip));
        QVERIFY(QTest::qWaitFor(
            [&] { return (list = visibleQuickItem(page, QStringLiteral("conversationMessages"))) != nullptr; }, kWaitMs));
        // Once it has slid in.
        QVERIFY(QTest::qWaitFor([&] { return list->parentItem()->x() == 0; }, kWaitMs));
    } else {
        list = visibleQuickItem(page, QStringLiteral("publicMessages"));
    }
    QVERIFY(list);
    // His conversation shows his latest messages only: after a flood of
    // them, opening it costs what showing those does.
    if (conversation)
        QCOMPARE(list->property("count").toInt(),
                 std::min(attacker()->mArrayOfPrivateMessages.size(), TQTeachingAssistant::kConversationMessages));
    // The discussion keeps the line's first 999 bytes: 333 characters.
    const QString shown = conversation ? line : line.left(333);
    QQuickItem *body = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            body = visibleQuickItem(list, QStringLiteral("messageBody"),
                                    [&](QQuickItem *item) { return item->property("text").toString() == shown; });
            return body && body->height() > 0;
        },
        kWaitMs));
    probe.stop();
    std::fprintf(stderr, "FIGURES long chat line, %s: longest stall %lld ms, %d lines shown in a list %d px high\n",
                 QTest::currentDataTag(), static_cast<long long>(probe.longestStallMs()),
                 body->property("lineCount").toInt(), int(list->height()));

    QVERIFY2(probe.longestStallMs() <= kStallBoundMs, qPrintable(probe.longestStallText()));
    // Wrapped within the list, and cut with "…" where it would run past it.
    QVERIFY(body->property("lineCount").toInt() > 1);
    QCOMPARE(body->property("truncated").toBool(), conversation);
    // The newest message is shown whole, once its height has settled.
    const auto inList = [&] { return body->mapRectToItem(list, QRectF(0, 0, body->width(), body->height())); };
    const auto whole = [&] {
        const QRectF r = inList();
        return r.left() >= 0 && r.right() <= list->width() && r.top() >= 0 && r.bottom() <= list->height();
    };
    QTest::qWaitFor(whole, kWaitMs);
    QVERIFY2(whole(),
             qPrintable(QStringLiteral("%1,%2 %3 x %4 in %5 x %6")
                            .arg(inList().x())
                            .arg(inList().y())
                            .arg(inList().width())
                            .arg(inList().height())
                            .arg(list->width())
                            .arg(list->height())));
    const QRectF area = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    QVERIFY(!saveTestPicture(grabQuickView(view).copy(area.toRect()),
                             QStringLiteral("long_line_%1").arg(conversation ? "conversation" : "discussion"))
                 .isEmpty());
    if (conversation) {
        QQuickItem *back = visibleQuickItem(page, QStringLiteral("backButton"));
        QVERIFY(back);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, quickItemCentre(back));
        QTRY_VERIFY(!visibleQuickItem(page, QStringLiteral("conversationMessages")));
    }
}

namespace {

// The participant-record requests the stand-in service got.
int participantRequests(const StandInService &service)
{
    int n = 0;
    for (const StandInService::Request &request : service.requests())
        n += request.path.endsWith(QLatin1String("getCourseScheduleParticipant")) ? 1 : 0;
    return n;
}

// Users the course tracks without a list entry.
int placeholders(const CourseDetailBean &course)
{
    return int(std::count_if(course.mArrayOfNewlyAddedStudents.begin(), course.mArrayOfNewlyAddedStudents.end(),
                             [](const CParticipantBean *p) { return p->bystander == "4"; }));
}

// The answers panel's count of a tab, as the teacher reads it.
QString tabCount(TQMultiChoiceQuestionLayout *question, const char *tab)
{
    QQuickItem *item = visibleQuickItem(panelItem(question, tab), QStringLiteral("tabCount"));
    return item ? item->property("text").toString() : QString();
}

} // namespace

void TestHostileFloods::hostileStudents_data()
{
    QTest::addColumn<int>("attack");
    QTest::addColumn<QString>("login");
    QTest::newRow("login with a leading zero") << int(LoginSpelling) << QStringLiteral("020001_rtm");
    QTest::newRow("login with a sign") << int(LoginSpelling) << QStringLiteral("+20001_rtm");
    QTest::newRow("login with a blank before") << int(LoginSpelling) << QStringLiteral(" 20001_rtm");
    QTest::newRow("login with a blank after") << int(LoginSpelling) << QStringLiteral("20001_rtm ");
    QTest::newRow("login wrapping onto his id") << int(LoginSpelling) << QStringLiteral("4294987297_rtm");
    QTest::newRow("his real login") << int(LoginSpelling) << QStringLiteral("20001_rtm");
    QTest::newRow("1,500 rotating ids") << int(RotatingIds) << QString();
    QTest::newRow("a stamp a day ahead") << int(StampAhead) << QString();
    QTest::newRow("a stamp a day behind") << int(StampBehind) << QString();
    QTest::newRow("100 stamps 4.9 s apart within a second") << int(ClockWalk) << QString();
    QTest::newRow("three stamps agreeing a day ahead") << int(ClockAgreeingAhead) << QString();
    QTest::newRow("his first two stamps a day ahead, then his clock put right") << int(ClockPutRight) << QString();
    QTest::newRow("a rejoin while three keep the inbox busy") << int(Rejoin) << QString();
    QTest::newRow("300 senders, then an honest hand") << int(ManySenders) << QString();
    QTest::newRow("a media join under another's number") << int(MediaUnderAnotherNumber) << QString();
    QTest::newRow("50 made-up ids, then a late student") << int(MadeUpIdsThenLateStudent) << QString();
}

void TestHostileFloods::hostileStudents()
{
    QFETCH(int, attack);
    QFETCH(QString, login);
    switch (Attack(attack)) {
    case LoginSpelling:
        return loginSpelling(login);
    case RotatingIds:
        return rotatingIds();
    case StampAhead:
        return oneWrongStamp(kDayMs);
    case StampBehind:
        return oneWrongStamp(-kDayMs);
    case ClockWalk:
    case ClockAgreeingAhead:
    case ClockPutRight:
        return walkedClock(Attack(attack), kClockStudents + attack - ClockWalk);
    case Rejoin:
        return rejoinWhileBusy();
    case ManySenders:
        return manySenders();
    case MediaUnderAnotherNumber:
        return mediaUnderAnotherNumber();
    case MadeUpIdsThenLateStudent:
        return madeUpIdsThenLateStudent();
    }
}

void TestHostileFloods::loginSpelling(const QString &login)
{
    const bool real = login == m_attacker->loginId();
    // He has just joined (his earlier floods ran his stamps ahead of the
    // clock): the class learns his clock afresh.
    QVERIFY(attackerJoinsAfresh());
    QVERIFY(startInteraction(Answers));
    TQMultiChoiceQuestionLayout *question = m_context->m_pRunningMultiChoice;
    const TQChoiceTally &tally = *question->tally();
    // The student answers A.
    QCOMPARE(m_attacker->sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope), 0);
    QTRY_VERIFY_WITH_TIMEOUT(tally.column(QStringLiteral("A")).contains(kAttacker), kWaitMs);
    const int hands = qMax(attacker()->handRaiseNum, 0);
    TestLogCapture log;

    // Someone logged in with that id enters, answers B, raises a hand,
    // chats, stamps an envelope a day ahead and leaves.
    std::unique_ptr<SimStudent> other;
    SimStudent *sender = m_attacker;
    if (!real) {
        other = std::make_unique<SimStudent>(kAttacker, ClassHarness::kCourseScheduleID, login);
        QVERIFY(other->enter());
        sender = other.get();
    }
    const QString said = QStringLiteral("冒名%1").arg(QString::fromUtf8(QTest::currentDataTag()));
    QCOMPARE(sender->sendEnvelope(QStringLiteral("[-1,116,66]"), kControlEnvelope), 0);
    QCOMPARE(sender->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(kAttacker), kControlEnvelope), 0);
    QCOMPARE(sender->sendEnvelope(chatText(said), kPublicEnvelope), 0);
    QCOMPARE(sender->sendText(SimStudent::envelopeText(kDeviceReport, kStatusEnvelope, -1, currentTimeMillis() + kDayMs)),
             0);
    if (other)
        other->leave();
    // Then the student himself raises his hand and chats, after all of it.
    const QString after = QStringLiteral("本人%1").arg(QString::fromUtf8(QTest::currentDataTag()));
    QCOMPARE(m_attacker->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(kAttacker), kControlEnvelope), 0);
    QCOMPARE(m_attacker->sendEnvelope(chatText(after), kPublicEnvelope), 0);
    QTRY_COMPARE_WITH_TIMEOUT(chatRelayed(*m_listener, after), 1, kWaitMs);

    // Only his own login spoke for him: his answer, his hands, his chat.
    QCOMPARE(attacker()->handRaiseNum, hands + (real ? 2 : 1));
    QCOMPARE(tally.column(QStringLiteral("B")).contains(kAttacker), real);
    QCOMPARE(tally.column(QStringLiteral("A")).contains(kAttacker), !real);
    QTRY_COMPARE(tabCount(question, "tab_B"), real ? QStringLiteral("1人提交") : QStringLiteral("0人提交"));
    QCOMPARE(chatRelayed(*m_listener, said), real ? 1 : 0);
    QVERIFY(m_course->getOnlineUserIds().contains(kAttacker));
    // The log names the other login once, whatever it did.
    const QString quoted = QString::fromLatin1(login.toUtf8().toPercentEncoding());
    QCOMPARE(log.messages().filter(QStringLiteral("\"%1\" refused").arg(quoted)).size(), real ? 0 : 1);
}

void TestHostileFloods::rotatingIds()
{
    constexpr int kIds = 1500;
    const int requestsBefore = participantRequests(m_harness->service());
    TestLogCapture log;
    int mostPlaceholders = 0;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this,
            [&] { mostPlaceholders = qMax(mostPlaceholders, placeholders(*m_course)); });
    sampler.start(5);
    SimStudent rotor(kStrangers, ClassHarness::kCourseScheduleID);
    for (int i = 0; i < kIds; ++i) {
        const QStringList chat{chatText(QStringLiteral("轮换%1号").arg(i))};
        QCOMPARE(rotor.sendAsLogin(QStringLiteral("%1_rtm").arg(kStrangers + i), teacherId(), chat, kPublicEnvelope), 0);
    }
    // A student's chat after them all: the class has read them when the
    // listener gets it (each was looked up, as any id the class does not
    // know while it has room).
    QCOMPARE(m_attacker->sendEnvelope(chatText(QStringLiteral("轮换之后")), kPublicEnvelope), 0);
    QTRY_COMPARE_WITH_TIMEOUT(chatRelayed(*m_listener, QStringLiteral("轮换之后")), 1, 4 * kWaitMs);
    QVERIFY(ClassHarness::waitForReplies());

    // At most kMostPlaceholders of them have a record at once, each id is
    // looked up once at most, and the service's refusals leave none.
    const int requests = participantRequests(m_harness->service()) - requestsBefore;
    QVERIFY2(requests > 0 && requests <= kIds, qPrintable(QString::number(requests)));
    QTRY_COMPARE_WITH_TIMEOUT(placeholders(*m_course), 0, kWaitMs);
    sampler.stop();
    QVERIFY2(mostPlaceholders <= CourseDetailBean::kMostPlaceholders, qPrintable(QString::number(mostPlaceholders)));
    QVERIFY(!m_course->getParticipant(kStrangers + kIds - 1));
    // The students heard no more of them than of those tracked.
    QVERIFY(chatRelayed(*m_listener, QStringLiteral("号")) <= requests);
    // And the log says so in one line at most (the places may never all be
    // taken at once: refusals free them), not one a message.
    QCOMPARE(log.messages().filter(QStringLiteral("still can not be added")).size(), 0);
    QVERIFY(log.messages().filter(QStringLiteral("beyond the 50 tracked")).size() <= 1);
    std::fprintf(stderr, "FIGURES %s: %d participant requests, at most %d placeholders\n", QTest::currentDataTag(),
                 requests, mostPlaceholders);
}

void TestHostileFloods::oneWrongStamp(qint64 shiftMs)
{
    QVERIFY(startInteraction(Answers));
    TQMultiChoiceQuestionLayout *question = m_context->m_pRunningMultiChoice;
    CParticipantBean *honest = m_course->getParticipant(kHonest);
    QVERIFY(honest);
    // His clock is known: envelopes of his agree on it.
    for (int i = 0; i < 2; ++i)
        QCOMPARE(m_honest->sendEnvelope(kDeviceReport, kStatusEnvelope), 0);
    const int hands = qMax(honest->handRaiseNum, 0);
    // The row's lines about him are written in full, whatever earlier rows
    // wrote of him this minute.
    SenderLog::flush();
    TestLogCapture log;

    // One hand stamped a day off, then what he really does.
    const qint64 wrong = currentTimeMillis() + shiftMs;
    QCOMPARE(m_honest->sendText(SimStudent::envelopeText(QStringLiteral("[-1,110,%1]").arg(kHonest), kControlEnvelope,
                                                         -1, wrong)),
             0);
    const QString said = QStringLiteral("真话%1").arg(QString::fromUtf8(QTest::currentDataTag()));
    QCOMPARE(m_honest->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(kHonest), kControlEnvelope), 0);
    QCOMPARE(m_honest->sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope), 0);
    QCOMPARE(m_honest->sendEnvelope(chatText(said), kPublicEnvelope), 0);

    // His hand, answer and chat all count; the hand stamped a day off is his
    // too (no copy of one taken, only its stamp is not believed).
    QTRY_COMPARE_WITH_TIMEOUT(chatRelayed(*m_listener, said), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(question->tally()->column(QStringLiteral("A")).contains(kHonest), kWaitMs);
    QTRY_VERIFY(textOf(question, "resultHeader").contains(QStringLiteral("1人已提交")));
    QCOMPARE(honest->handRaiseNum, hands + 2);
    // The log says which stamp was not believed (his line of the minute: the
    // row a day ahead runs first), and drops none as a copy.
    const QString line =
        QStringLiteral("student %1 stamped 1 envelopes far from his clock (last %2").arg(kHonest).arg(wrong);
    if (shiftMs > 0)
        QCOMPARE(log.messages().filter(line).size(), 1);
    QCOMPARE(log.messages().filter(QStringLiteral("uid=%1 tqTm=%2 a copy").arg(kHonest).arg(wrong)).size(), 0);
}

void TestHostileFloods::walkedClock(Attack attack, qint64 uid)
{
    QVERIFY(startInteraction(Answers));
    TQMultiChoiceQuestionLayout *question = m_context->m_pRunningMultiChoice;
    CParticipantBean *student = m_course->getParticipant(int(uid));
    QVERIFY(student);
    const int hands = qMax(student->handRaiseNum, 0);
    TestLogCapture log;
    // He joins, a student of his own in this row: the lines about his
    // stamps are his alone.
    SimStudent *sim = m_harness->addStudent(uid);
    QVERIFY(sim);
    QTRY_VERIFY_WITH_TIMEOUT(m_course->getOnlineUserIds().contains(uid), kWaitMs);
    if (attack != ClockPutRight) {
        // His clock is known: envelopes of his agree on it.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(sim->sendEnvelope(kDeviceReport, kStatusEnvelope), 0);
    }
    const qint64 now = currentTimeMillis();
    const auto stamped = [sim](qint64 tm) {
        return sim->sendText(SimStudent::envelopeText(kDeviceReport, kStatusEnvelope, -1, tm));
    };
    switch (attack) {
    case ClockWalk:
        // Each stamp a little under 5 s past the one before.
        for (int i = 1; i <= 100; ++i)
            QCOMPARE(stamped(now + 4900 * i), 0);
        break;
    case ClockAgreeingAhead:
    case ClockPutRight:
        // Stamps that agree on a clock a day ahead: three once his clock is
        // known, the first two of his session otherwise.
        for (int i = 0; i < (attack == ClockPutRight ? 2 : 3); ++i)
            QCOMPARE(stamped(now + kDayMs + 10 * i), 0);
        break;
    default:
        QFAIL("no clock row");
    }
    // Then what he really does, stamped by a clock that reads our time.
    const QString said = QStringLiteral("准时%1").arg(uid);
    QCOMPARE(sim->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(uid), kControlEnvelope), 0);
    QCOMPARE(sim->sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope), 0);
    QCOMPARE(sim->sendEnvelope(chatText(said), kPublicEnvelope), 0);

    // The teacher sees his hand and his answer, and the others get his chat.
    QTRY_COMPARE_WITH_TIMEOUT(chatRelayed(*m_listener, said), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(question->tally()->column(QStringLiteral("A")).contains(uid), kWaitMs);
    QTRY_VERIFY(textOf(question, "resultHeader").contains(QStringLiteral("1人已提交")));
    QTRY_COMPARE(tabCount(question, "tab_A"), QStringLiteral("1人提交"));
    QCOMPARE(student->handRaiseNum, hands + 1);
    // His mark is where his own clock put it, not ahead of ours.
    QVERIFY(student->mTimeStampOfLastStudentMessage <= sim->sentTimes().last());
    // One line says what was not believed, the rest counted for the next.
    const QStringList lines = log.messages().filter(QStringLiteral("CParticipantBean: student %1 stamped").arg(uid));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(attack == ClockPutRight ? QStringLiteral("stamped 0 envelopes")
                                                            : QStringLiteral("stamped 1 envelopes")),
             qPrintable(lines.first()));
    QVERIFY2(lines.first().endsWith(attack == ClockPutRight ? QStringLiteral("set anew 1 times")
                                                            : QStringLiteral("set anew 0 times")),
             qPrintable(lines.first()));
    sim->leave();
}

void TestHostileFloods::rejoinWhileBusy()
{
    QVERIFY(startInteraction(Answers));
    TQMultiChoiceQuestionLayout *question = m_context->m_pRunningMultiChoice;
    CParticipantBean *rejoiner = m_course->getParticipant(kHonest);
    QVERIFY(rejoiner);
    SimStudent *bystander = m_harness->addStudent(kBystander);
    SimStudent *supervisor = m_harness->addStudent(kSupervisor);
    QVERIFY(bystander && supervisor);
    const int hands = qMax(rejoiner->handRaiseNum, 0);

    // Three students draw without the pen, to the teacher alone, until he is
    // back: what they send keeps her inbox busy.
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (SimStudent *student : {m_attacker, bystander, supervisor}) {
        busy.emplace_back([student, &stop] {
            const QString stroke = bigStroke(student->uid(), 16000);
            while (!stop)
                student->sendEnvelopeToPeer(teacherId(), stroke, kDrawingEnvelope);
        });
    }
    const TQRealTimeManager &manager = *m_context->m_pRealTimeManager;
    const bool backlog =
        QTest::qWaitFor([&] { return TQRealTimeManagerProbe::studentMessagesWaiting(manager) >= 100; }, kWaitMs);

    // His first session, his clock ten minutes ahead; he leaves and comes
    // back with his clock right, and raises his hand, answers and chats.
    const qint64 ahead = currentTimeMillis() + 600000;
    const QString before = QStringLiteral("重进之前");
    const QString back = QStringLiteral("重进之后");
    QCOMPARE(m_honest->sendText(SimStudent::envelopeText(chatText(before), kPublicEnvelope, -1, ahead)), 0);
    QCOMPARE(m_honest->sendText(SimStudent::envelopeText(QStringLiteral("[-1,110,%1]").arg(kHonest), kControlEnvelope,
                                                         -1, ahead + 1)),
             0);
    QCOMPARE(m_honest->sendText(SimStudent::envelopeText(kDeviceReport, kStatusEnvelope, -1, ahead + 2)), 0);
    m_honest->leave();
    const bool entered = m_honest->enter();
    QCOMPARE(m_honest->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(kHonest), kControlEnvelope), 0);
    QCOMPARE(m_honest->sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope), 0);
    QCOMPARE(m_honest->sendEnvelope(chatText(back), kPublicEnvelope), 0);
    stop = true;
    for (std::thread &thread : busy)
        thread.join();
    QVERIFY(backlog && entered);

    // Both sessions count, the second whatever the first one's clock said.
    QTRY_COMPARE_WITH_TIMEOUT(chatRelayed(*m_listener, back), 1, 4 * kWaitMs);
    QCOMPARE(chatRelayed(*m_listener, before), 1);
    QTRY_VERIFY_WITH_TIMEOUT(question->tally()->column(QStringLiteral("A")).contains(kHonest), kWaitMs);
    QCOMPARE(rejoiner->handRaiseNum, hands + 2);
    QTRY_VERIFY_WITH_TIMEOUT(m_course->getOnlineUserIds().contains(kHonest), kWaitMs);
}

void TestHostileFloods::manySenders()
{
    constexpr int kSenders = kManySenderCount;
    constexpr int kThreads = 4;
    const TQRealTimeManager &manager = *m_context->m_pRealTimeManager;
    CParticipantBean *honest = m_course->getParticipant(kListener);
    QVERIFY(honest);
    const int hands = qMax(honest->handRaiseNum, 0);
    // Only the flood will wait.
    QTRY_COMPARE_WITH_TIMEOUT(TQRealTimeManagerProbe::studentMessagesWaiting(manager), 0, 4 * kWaitMs);

    // The most the inbox held while it lasted.
    int mostWaiting = 0;
    qint64 mostBytes = 0;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&] {
        mostWaiting = qMax(mostWaiting, TQRealTimeManagerProbe::studentMessagesWaiting(manager));
        mostBytes = qMax(mostBytes, TQRealTimeManagerProbe::studentBytesWaiting(manager));
    });
    sampler.start(5);
    // What the teacher's list of hands got, and how many students' messages
    // the class had read by then.
    quint64 takenAtHand = 0;
    qint64 handAtMs = -1;
    QMetaObject::Connection watch = connect(
        m_window->teachingAssistant(), &TQTeachingAssistant::addRaiseHandMessage_signal, this,
        [&](const QJsonObject &hand) {
            if (hand.value(QLatin1String("userID")).toString() == QString::number(kListener) && handAtMs < 0) {
                takenAtHand = TQRealTimeManagerProbe::studentMessagesTaken(manager);
                handAtMs = currentTimeMillis();
            }
        },
        Qt::DirectConnection);

    GuiStallProbe probe;
    probe.start();
    QElapsedTimer flood;
    flood.start();
    std::atomic<int> refused{0};
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &refused, &done] {
            SimStudent rotor(kStrangers + 10000 + t, ClassHarness::kCourseScheduleID);
            for (int s = t; s < kSenders; s += kThreads) {
                const qint64 uid = kManySenders + s;
                const QStringList strokes = QVector<QString>(kEnvelopesPerSender, bigStroke(uid, 16000)).toList();
                if (rotor.sendAsLogin(QStringLiteral("%1_rtm").arg(uid), teacherId(), strokes, kDrawingEnvelope) != 0)
                    ++refused;
            }
            ++done;
        });
    }
    QVERIFY(QTest::qWaitFor([&] { return done == kThreads; }, 20 * kWaitMs));
    for (std::thread &thread : threads)
        thread.join();
    const qint64 floodMs = flood.elapsed();
    QCOMPARE(refused.load(), 0);

    // Then an honest student raises his hand. The GUI thread reads nothing
    // while the SDK hands the rest of the flood and then his hand over.
    QVERIFY(rtsdk::StandInControl::waitIdle(kWaitMs));
    const qint64 sentAtMs = currentTimeMillis();
    QCOMPARE(m_listener->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(kListener), kControlEnvelope), 0);
    QVERIFY(rtsdk::StandInControl::waitIdle(kWaitMs));
    const quint64 takenAtSend = TQRealTimeManagerProbe::studentMessagesTaken(manager);
    const int waitingAtSend = TQRealTimeManagerProbe::studentMessagesWaiting(manager);
    QTRY_VERIFY_WITH_TIMEOUT(handAtMs > 0, 8 * kWaitMs);
    disconnect(watch);
    QTRY_COMPARE_WITH_TIMEOUT(TQRealTimeManagerProbe::studentMessagesWaiting(manager), 0, 8 * kWaitMs);
    sampler.stop();
    probe.stop();
    const qint64 handMs = handAtMs - sentAtMs;
    const int readBefore = int(takenAtHand - takenAtSend);
    std::fprintf(stderr,
                 "FIGURES %s: %d envelopes of 16 KB sent in %lld ms, at most %d (%lld MB) waiting, %d waiting when the "
                 "hand was sent; the hand handled after %lld ms, %d messages read before it; longest stall %lld ms, "
                 "memory growth peak %lld MB\n",
                 QTest::currentDataTag(), kSenders * kEnvelopesPerSender, static_cast<long long>(floodMs), mostWaiting,
                 static_cast<long long>(mostBytes >> 20), waitingAtSend, static_cast<long long>(handMs), readBefore,
                 static_cast<long long>(probe.longestStallMs()),
                 static_cast<long long>(probe.peakResidentGrowthBytes() >> 20));
    QVERIFY2(waitingAtSend > kSenders, qPrintable(QString::number(waitingAtSend)));

    // The inbox stayed within its bounds in all.
    QVERIFY2(mostWaiting <= TQStudentInbox::kMaxWaiting, qPrintable(QString::number(mostWaiting)));
    QVERIFY2(mostBytes <= TQStudentInbox::kMaxWaitingBytes, qPrintable(QString::number(mostBytes)));
    // The hand waited for one message of each other sender at most (the
    // count holds the hand too), and the teacher saw it.
    QVERIFY2(readBefore <= kSenders + 1, qPrintable(QString::number(readBefore)));
    QCOMPARE(honest->handRaiseNum, hands + 1);
#ifndef VELTRO_SLOW_BUILD
    QVERIFY2(handMs <= kHonestHandMs, qPrintable(QString::number(handMs)));
#endif
    QVERIFY2(probe.longestStallMs() <= kStallBoundMs, qPrintable(probe.longestStallText()));
    // None of it reached the students.
    QCOMPARE(linesRelayed(*m_listener, kManySenders, kManySenders + kSenders - 1), 0);
}

void TestHostileFloods::mediaUnderAnotherNumber()
{
    // His floods in the rows before ran his stamps seconds ahead of the
    // clock, and the class learnt his clock from them; as real time catches
    // up, an answer of his reads as sent before the question started. He
    // joins afresh, and the class learns his clock anew.
    QVERIFY(attackerJoinsAfresh());
    QVERIFY(startInteraction(Answers));
    TQMultiChoiceQuestionLayout *question = m_context->m_pRunningMultiChoice;
    const TQChoiceTally &tally = *question->tally();
    // The student answers A.
    QCOMPARE(m_attacker->sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope), 0);
    QTRY_VERIFY_WITH_TIMEOUT(tally.column(QStringLiteral("A")).contains(kAttacker), kWaitMs);
    const int hands = qMax(attacker()->handRaiseNum, 0);
    CParticipantBean *listener = m_course->getParticipant(kListener);
    QVERIFY(listener && !attacker()->mClassJoinedInMedia && !listener->mClassJoinedInMedia);
    const QString service = m_harness->service().baseUrl();
    const qint64 schedule = ClassHarness::kCourseScheduleID;
    SenderLog::flush();
    TestLogCapture log;

    // The listener's client fetches his media token as the teacher's does;
    // signed in as himself, the service gives him no token for the
    // student's number, nor one for 0. He tries the media channel under the
    // student's number: without a token, and with his own.
    SimStudent other(kListener, schedule);
    const QString own = SimStudent::fetchMediaToken(service, kListener, schedule);
    QVERIFY(!own.isEmpty());
    const QString signedIn =
        SimStudent::signIn(service, kListener,
                           StandInService::studentPassword(
                               qEnvironmentVariable(StandInService::kStudentSecretVariable), kListener));
    QVERIFY(!signedIn.isEmpty());
    QCOMPARE(SimStudent::fetchMediaToken(service, kAttacker, schedule, signedIn), QString());
    QCOMPARE(SimStudent::fetchMediaToken(service, 0, schedule, signedIn), QString());
    QCOMPARE(other.joinMedia(ClassHarness::kCourseID, kAttacker, QString()), rtsdk::kErrInvalidToken);
    QCOMPARE(other.joinMedia(ClassHarness::kCourseID, kAttacker, own), rtsdk::kErrInvalidToken);
    // Under his own number it admits him: the teacher sees him in media.
    QCOMPARE(other.joinMedia(ClassHarness::kCourseID, kListener, own), 0);
    QTRY_VERIFY_WITH_TIMEOUT(listener->mClassJoinedInMedia, kWaitMs);
    other.leaveMedia();
    QTRY_VERIFY_WITH_TIMEOUT(!listener->mClassJoinedInMedia, kWaitMs);

    // The student's number stolen, and the token his own sign-in got with
    // it, while he is away: the thief answers B, raises a hand, chats and
    // stamps a report a day ahead on the data stream.
    m_attacker->leave();
    QTRY_VERIFY_WITH_TIMEOUT(!m_course->getOnlineUserIds().contains(kAttacker), kWaitMs);
    const QString stolen = SimStudent::fetchMediaToken(service, kAttacker, schedule);
    QCOMPARE(other.joinMedia(ClassHarness::kCourseID, kAttacker, stolen), 0);
    const QString said = QStringLiteral("冒号码");
    QCOMPARE(other.sendStreamEnvelope(QStringLiteral("[-1,116,66]"), kControlEnvelope), 0);
    QCOMPARE(other.sendStreamEnvelope(QStringLiteral("[-1,110,%1]").arg(kAttacker), kControlEnvelope), 0);
    QCOMPARE(other.sendStreamEnvelope(chatText(said), kPublicEnvelope), 0);
    QCOMPARE(other.sendStreamText(SimStudent::envelopeText(kDeviceReport, kStatusEnvelope, -1,
                                                           currentTimeMillis() + kDayMs)),
             0);
    // The class read all four and counted none.
    QTRY_COMPARE_WITH_TIMEOUT(
        log.messages().filter(QStringLiteral("data-stream message of uid=%1, not in the message").arg(kAttacker)).size(),
        4, kWaitMs);
    QVERIFY(!attacker()->mClassJoinedInMedia);
    other.leaveMedia();

    // Then he is back, raises his hand and chats.
    QVERIFY(m_attacker->enter());
    QTRY_VERIFY_WITH_TIMEOUT(m_course->getOnlineUserIds().contains(kAttacker), kWaitMs);
    const QString after = QStringLiteral("号码本人");
    QCOMPARE(m_attacker->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(kAttacker), kControlEnvelope), 0);
    QCOMPARE(m_attacker->sendEnvelope(chatText(after), kPublicEnvelope), 0);
    QTRY_COMPARE_WITH_TIMEOUT(chatRelayed(*m_listener, after), 1, kWaitMs);

    // Nothing of his changed but by his own hand: his answer, his hands, his
    // chat, his place in media; the students never got the thief's words.
    QCOMPARE(attacker()->handRaiseNum, hands + 1);
    QVERIFY(tally.column(QStringLiteral("A")).contains(kAttacker));
    QVERIFY(!tally.column(QStringLiteral("B")).contains(kAttacker));
    QTRY_COMPARE(tabCount(question, "tab_B"), QStringLiteral("0人提交"));
    QCOMPARE(chatRelayed(*m_listener, said), 0);
    QCOMPARE(chatSeen(*m_listener, said), 0);
    QVERIFY(!attacker()->mClassJoinedInMedia);
}

void TestHostileFloods::madeUpIdsThenLateStudent()
{
    constexpr int kIds = CourseDetailBean::kMostPlaceholders;
    QVERIFY(!m_course->getParticipant(kLateStudent));
    const int requestsBefore = participantRequests(m_harness->service());
    TestLogCapture log;
    // A place for each made-up id while it is looked up: the bound is full.
    int mostPlaceholders = 0;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this,
            [&] { mostPlaceholders = qMax(mostPlaceholders, placeholders(*m_course)); });
    sampler.start(5);
    SimStudent rotor(kStrangers + 20000, ClassHarness::kCourseScheduleID);
    for (int i = 0; i < kIds; ++i) {
        const QStringList chat{chatText(QStringLiteral("编造%1位").arg(i))};
        QCOMPARE(rotor.sendAsLogin(QStringLiteral("%1_rtm").arg(kMadeUpIds + i), teacherId(), chat, kPublicEnvelope),
                 0);
    }
    // The service refused every one of them, and the class forgot them.
    QTRY_COMPARE_WITH_TIMEOUT(participantRequests(m_harness->service()) - requestsBefore, kIds, kWaitMs);
    QVERIFY(ClassHarness::waitForReplies());
    QTRY_COMPARE_WITH_TIMEOUT(placeholders(*m_course), 0, kWaitMs);
    sampler.stop();
    QVERIFY2(mostPlaceholders <= CourseDetailBean::kMostPlaceholders, qPrintable(QString::number(mostPlaceholders)));
    QVERIFY(!m_course->getParticipant(kMadeUpIds));
    // The log names a few refused ids a minute (earlier rows may have named
    // this minute's) and counts the rest, never a line an id.
    QVERIFY(log.messages().filter(QStringLiteral("is no participant the service knows")).size()
            <= CourseDetailBean::kRefusedIdsNamedPerMinute);

    // Then the late student joins, raises his hand and chats.
    SimStudent *late = m_harness->addStudent(kLateStudent);
    QVERIFY(late);
    late->announce();
    QCOMPARE(late->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(kLateStudent), kControlEnvelope), 0);
    QCOMPARE(late->sendEnvelope(chatText(QStringLiteral("我来晚了")), kPublicEnvelope), 0);

    // The teacher sees him online by his name with his hand; the students get
    // his chat from her.
    QTRY_VERIFY_WITH_TIMEOUT(m_course->getParticipant(kLateStudent)
                                 && m_course->getParticipant(kLateStudent)->bystander == "0",
                             kWaitMs);
    CParticipantBean *joined = m_course->getParticipant(kLateStudent);
    QCOMPARE(QString::fromStdString(joined->getDisplayName()), QStringLiteral("晚到"));
    QTRY_VERIFY_WITH_TIMEOUT(m_course->getOnlineUserIds().contains(kLateStudent), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(joined->handRaiseNum, 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(chatRelayed(*m_listener, QStringLiteral("我来晚了")), 1, kWaitMs);
    const QList<StandInService::Request> asked = m_harness->service().requestsTo(ApiPaths::kGetCourseScheduleParticipant);
    QVERIFY(std::any_of(asked.begin(), asked.end(), [](const StandInService::Request &r) {
        return r.formValue(QStringLiteral("studentID")) == QString::number(kLateStudent);
    }));
    std::fprintf(stderr, "FIGURES %s: %d look-ups of made-up ids, at most %d placeholders\n", QTest::currentDataTag(),
                 kIds, mostPlaceholders);
}

namespace {

// A log line's stamp that no line of this run has: a line starting with it
// is one a sender wrote.
const QString kForgedStamp = QStringLiteral("[2000-01-01 00:00:00.000] ");

// The lines of the log file from `from` on, broken wherever a viewer would
// break them (a lone "\r" or "\n" too).
QStringList logLinesFrom(const QString &path, qint64 from)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
        return {};
    return QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n|\u0085|\u2028|\u2029")));
}

} // namespace

// Ids, names and texts from outside are quoted in the log with their control
// characters escaped: a sender who writes a line break and a stamp never
// starts a line of it, whichever line writes his text and whether or not the
// class took what he sent.
void TestHostileFloods::outsideTextNeverStartsALogLine_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("escaped"); // how the log quotes it

    QTest::newRow("login id") << "login" << "\\r\\n" + kForgedStamp + "[ERROR] forged login";
    QTest::newRow("chat text") << "chat" << QString();
    QTest::newRow("private message") << "private" << QString();
    QTest::newRow("envelope that is no JSON") << "no json" << QString();
}

void TestHostileFloods::outsideTextNeverStartsALogLine()
{
    QFETCH(QString, how);
    QFETCH(QString, escaped);
    const QString path = CLog::currentLogPath();
    const qint64 from = QFileInfo(path).size();
    SenderLog::flush();
    const QString forged = QStringLiteral("\r\n") + kForgedStamp + QStringLiteral("[ERROR] forged ") + how;
    // The class has read everything before it once the listener hears this.
    const QString after = QStringLiteral("伪造之后%1").arg(QString::fromUtf8(QTest::currentDataTag()));
    if (how == QLatin1String("login")) {
        SimStudent forger(kAttacker, ClassHarness::kCourseScheduleID, QStringLiteral("20001_rtm") + forged);
        QVERIFY(forger.enter());
        QVERIFY(forger.sendEnvelope(QStringLiteral("[-1,110,%1]").arg(kAttacker) + forged, kControlEnvelope) == 0);
        forger.leave();
    } else if (how == QLatin1String("chat")) {
        QCOMPARE(m_attacker->sendEnvelope(chatText(QStringLiteral("说") + forged + QChar(0x202E) + QChar(0x85)),
                                          kPublicEnvelope),
                 0);
    } else if (how == QLatin1String("private")) {
        QCOMPARE(m_attacker->sendEnvelope(QStringLiteral("私") + forged + QChar(0x2028) + QStringLiteral("x"),
                                          kPrivateEnvelope),
                 0);
    } else {
        QCOMPARE(m_attacker->sendText(("{\"tqMsg\":\"" + forged + "\n").toUtf8()), 0);
    }
    QCOMPARE(m_attacker->sendEnvelope(chatText(after), kPublicEnvelope), 0);
    QTRY_COMPARE_WITH_TIMEOUT(chatRelayed(*m_listener, after), 1, kWaitMs);
    SenderLog::flush();

    const QStringList lines = logLinesFrom(path, from);
    QVERIFY(lines.size() > 1);
    for (const QString &line : lines)
        QVERIFY2(!line.startsWith(kForgedStamp), qPrintable(line));
    // Every line starts as the log's own do: with the stamp, or a tab where
    // one of its records goes on.
    const QRegularExpression own(QStringLiteral(R"(^(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] |\t|$))"));
    for (const QString &line : lines)
        QVERIFY2(own.match(line).hasMatch(), qPrintable(line));
    if (!escaped.isEmpty())
        QVERIFY2(lines.join(QLatin1Char('\n')).contains(escaped), qPrintable(lines.join(QLatin1Char('\n'))));
}

// Whatever one sender sends, the lines it causes cost the log a bounded
// amount: so many a minute per kind, the rest counted. A flood of small
// envelopes the class drops, or of joins and leaves, leaves the class's own
// earlier lines in the log, even with a folder cap a few floods could fill.
void TestHostileFloods::oneSenderCannotFillTheLog_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("count");
    QTest::newRow("envelopes for another student") << "other receiver" << 5000;
    QTest::newRow("envelopes without actions") << "no actions" << 5000;
    QTest::newRow("joins and leaves") << "joins" << 60;
}

void TestHostileFloods::oneSenderCannotFillTheLog()
{
    QFETCH(QString, what);
    QFETCH(int, count);
    // A cap a flood at the old pace filled within seconds.
    constexpr qint64 kFolderCap = 256 * 1024;
    constexpr qint64 kFileCap = 64 * 1024;
    SenderLog::flush();
    // The log folder holds the class's lines of this row alone.
    CLog::resetLogFile();
    CLog::setCapsForTesting(kFolderCap, kFileCap);
    for (const QFileInfo &file : QDir(FileUtils::getLogDir()).entryInfoList(QDir::Files | QDir::Hidden))
        if (file.absoluteFilePath() != CLog::currentLogPath())
            QFile::remove(file.absoluteFilePath());
    // A line of the class's own work stands for all of them.
    const QString own = QStringLiteral("the class's own line before %1").arg(what);
    CLog::log(own, QStringLiteral("TestHostileFloods "));
    const QString ownFile = CLog::currentLogPath();
    const qint64 before = logFolderBytes();
    const TQRealTimeManager &manager = *m_context->m_pRealTimeManager;
    // Every line the process writes meanwhile (the console's copy), however
    // the folder's cap trims the files: what the log is asked to take.
    TestLogCapture written;
    QElapsedTimer took;
    took.start();
    if (what == QLatin1String("joins")) {
        for (int i = 0; i < count; ++i) {
            m_attacker->leave();
            // Only this session's events tell that he is in.
            m_attacker->forgetReceived();
            QVERIFY(m_attacker->enter());
        }
    } else {
        for (int i = 0; i < count; ++i) {
            const QByteArray text = what == QLatin1String("other receiver")
                ? SimStudent::envelopeText(QStringLiteral("[-1,110,%1]").arg(kAttacker), kControlEnvelope, kListener,
                                           currentTimeMillis())
                : SimStudent::envelopeText(QString(), kControlEnvelope, -1, currentTimeMillis());
            QCOMPARE(m_attacker->sendText(text), 0);
            // As fast as the class reads them: what it drops unread costs the
            // log one line a minute.
            if (i % 100 == 99) {
                QVERIFY(rtsdk::StandInControl::waitIdle(kWaitMs));
                QVERIFY(QTest::qWaitFor([&] { return TQRealTimeManagerProbe::studentMessagesWaiting(manager) == 0; },
                                        kWaitMs));
            }
        }
    }
    // His chat after it: everything before it was handled, and the class
    // still hears him.
    const QString after = QStringLiteral("刷日志之后%1").arg(QString::fromUtf8(QTest::currentDataTag()));
    QCOMPARE(m_attacker->sendEnvelope(chatText(after), kPublicEnvelope), 0);
    QTRY_COMPARE_WITH_TIMEOUT(chatRelayed(*m_listener, after), 1, 4 * kWaitMs);
    const qint64 ms = qMax<qint64>(took.elapsed(), 1);
    SenderLog::flush();
    const qint64 grown = logFolderBytes() - before;
    qint64 asked = 0;
    for (const QString &line : written.messages())
        asked += line.toUtf8().size() + 2;
    QFile file(ownFile);
    const bool ownThere = file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(own);
    CLog::setCapsForTesting(0, 0);
    std::fprintf(stderr,
                 "FIGURES %s: %d sent in %lld ms, %lld KB of console lines (%lld KB/s), the log folder grew %lld KB "
                 "(%lld KB/s)\n",
                 QTest::currentDataTag(), count, static_cast<long long>(ms), static_cast<long long>(asked >> 10),
                 static_cast<long long>(asked * 1000 / ms >> 10), static_cast<long long>(grown >> 10),
                 static_cast<long long>(grown * 1000 / ms >> 10));
    QVERIFY(ownThere);
    // A few of his lines of each kind a minute, and their counts: a slower
    // machine takes more minutes, and its bound grows with them. His minutes
    // began in the rows before, so even a row shorter than a minute may see
    // one of them end and the next begin with its lines in full.
    const qint64 minutes = 2 + ms / SenderLog::kMinuteMs;
    QVERIFY2(grown < minutes * 32 * 1024, qPrintable(QStringLiteral("%1 in %2 ms").arg(grown).arg(ms)));
}

QTEST_MAIN(TestHostileFloods)
#include "tst_hostilefloods.moc"
