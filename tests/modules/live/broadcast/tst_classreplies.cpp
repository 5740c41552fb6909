// The class window's answers to the service, in a live class of the class
// harness against the stand-in service on 127.0.0.1: each reply is asked
// for the way the class asks for it and answered by the stand-in, scripted
// per row (participant records, the live configuration, board uploads,
// homework and photo uploads, the duration push); what the window did is
// read from the course, the student list, the board, the layouts and a
// simulated student who receives the reload notice. Late students whom the
// list does not hold are looked up while the service fails once, is slow,
// refuses and then knows them, is down, or is slow to refuse a flood of
// made-up ids; the teacher sees them online with their hands and chat. The
// stage-time spans of the statistics push are checked on their own with
// the settable clock.
#include "ClassHarness.h"
#include "ClassroomDialogKit.h"
#include "MadeUpIdFlood.h"
#include "SimStudent.h"
#include "TQRealTimeManagerProbe.h"
#include "TestClock.h"
#include "TestLogCapture.h"
#include "ToastTexts.h"

#include "base/dialog/CMessageBox.h"

#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/SendCourseSchedulePictureBean.h"
#include "common/uploadfile/UploadFileViewModel.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadcastViewModel.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/TQParticipantLookups.h"
#include "modules/live/broadcast/TQStageTimeTracker.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQStudentWritingManager.h"
#include "common/remoteconfig/RemoteConfigViewModel.h"
#include "modules/live/exercises/choicequestion/TQChoiceTally.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionDialog.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionLayout.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "modules/live/takepicture/TQTakePictureLayout.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "modules/login/LoginManager.h"
#include "platform/http/ApiPaths.h"
#include "utils/network/CFileDownloader.h"
#include "utils/storage/FileUtils.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

namespace {

constexpr qint64 kNewcomer = 29001;
const QString kPhotoFailure = QStringLiteral("由于网络问题，拍摄/照片的内容没有传输给学生。");

CourseDetailBean *course()
{
    return TQDataModelBean::m_pOngoingCourse;
}

QJsonObject participantRecord(qint64 userId, const QString &group, const QString &remark = QString())
{
    return QJsonObject{{"participant_user_id", QStringLiteral("p%1").arg(userId)},
                       {"bystander", group},
                       {"remark_name", remark.isEmpty() ? QStringLiteral("新同学%1").arg(userId) : remark},
                       {"user_brief_info",
                        QJsonObject{{"user_id", QString::number(userId)}, {"user_nick_name", QStringLiteral("小新")}}}};
}

// The stand-in's answer to `path`, scripted per row: a reply envelope, or a
// failure when `failure` is set.
void script(StandInService &service, const QString &path, const QJsonObject &returnResult, bool failure = false)
{
    service.setReply(path, failure ? StandInService::Reply::failure(500, QStringLiteral("服务器错误"))
                                   : StandInService::Reply::ok(returnResult));
}

// Waits until the service has had `count` requests to `path` and the
// window has handled every reply.
bool answered(ClassHarness &harness, const QString &path, int count = 1)
{
    return QTest::qWaitFor([&] { return harness.service().requestsTo(path).size() >= count; }, 10000)
           && ClassHarness::waitForReplies();
}

// The teaching class the cases share: of the fixture course, or of
// `detail` when given; a case that asks for another course reopens it.
struct TeachingClass
{
    bool start(const QJsonObject &detail = QJsonObject())
    {
        if (window && detail == openedWith)
            return true;
        openedWith = detail;
        // A first entry: re-entering the schedule would keep the last course.
        harness.close();
        delete TQDataModelBean::m_pOngoingCourse;
        TQDataModelBean::m_pOngoingCourse = nullptr;
        harness.setCourseDetail(detail.isEmpty() ? harness.fixtureCourseDetail() : detail);
        window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
        if (!window || !harness.waitForTeaching() || !course())
            window = nullptr;
        student = nullptr;
        return window;
    }
    // The student 20001 in the class's channels.
    SimStudent *listedStudent()
    {
        if (!student)
            student = harness.addStudent(20001);
        return student;
    }
    // Closes the notices the last case left open.
    static void closeNotices()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<CMessageBox *>(widget);
            if (box && box->isVisible() && !box->isModal())
                box->close();
        }
    }

    ClassHarness harness;
    TQLiveBroadCastActivity *window = nullptr;
    QJsonObject openedWith;
    SimStudent *student = nullptr;
};

} // namespace

class TestClassReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void participantLookup();
    void participantReply_data();
    void participantReply();
    void lateStudentLookUp_data();
    void lateStudentLookUp();
    void lateStudentAmongMadeUpIds_data();
    void lateStudentAmongMadeUpIds();
    void lateStudentWritesAmongMadeUpWriters_data();
    void lateStudentWritesAmongMadeUpWriters();
    void lookUpGivenUp();
    void liveConfigReply_data();
    void liveConfigReply();
    void liveImageUploadAsksForTheConfiguration();
    void boardUploadReply_data();
    void boardUploadReply();
    void homeworkUploadReply_data();
    void homeworkUploadReply();
    void downloadReachesThePhoto();
    void durationReply_data();
    void durationReply();
    void accountReply();
    void stageTimeSpans();

private:
    std::unique_ptr<TeachingClass> m_class;
};

void TestClassReplies::initTestCase()
{
    delete TQDataModelBean::m_pOngoingCourse;
    TQDataModelBean::m_pOngoingCourse = nullptr;
    m_class = std::make_unique<TeachingClass>();
}

void TestClassReplies::cleanupTestCase()
{
    m_class.reset();
}

void TestClassReplies::participantLookup()
{
    TeachingClass &c = *m_class;
    QVERIFY(c.start());
    StandInService &service = c.harness.service();
    service.clearRequests();

    // Known: answered from the course, the service is not asked.
    const QJsonObject known = c.window->requestCourseScheduleParticipant(20001);
    QCOMPARE(known.value("userID").toVariant().toLongLong(), 20001);
    // Unknown: an empty answer, and the service is asked for him.
    QCOMPARE(c.window->requestCourseScheduleParticipant(kNewcomer), QJsonObject());
    // No id below 1 names a user: nothing to ask for.
    QCOMPARE(c.window->requestCourseScheduleParticipant(0), QJsonObject());
    QCOMPARE(c.window->requestCourseScheduleParticipant(-5), QJsonObject());
    QVERIFY(service.waitForRequests(1));
    QTest::qWait(200);
    const QList<StandInService::Request> asked = service.requestsTo(ApiPaths::kGetCourseScheduleParticipant);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().formValue("studentID"), QString::number(kNewcomer));
    QCOMPARE(asked.first().formValue("courseScheduleID"), QString::number(ClassHarness::kCourseScheduleID));
}

void TestClassReplies::participantReply_data()
{
    QTest::addColumn<qint64>("userId");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<bool>("awaited");   // the class saw him and waits for his record
    QTest::addColumn<bool>("roomFull");
    QTest::addColumn<bool>("updated");   // the page hears of him
    QTest::addColumn<bool>("tile");      // he gets a tile in the video room
    QTest::addColumn<int>("statusDue");  // snapshots owed more
    // A listed student whose name looks like his: the page hears of him
    // again, both named with their numbers.
    QTest::addColumn<qint64>("alike");

    QTest::newRow("newcomer below capacity")
        << qint64(29001) << participantRecord(29001, "0") << true << false << true << true << 1 << qint64(0);
    // No tile, but his record, his audio flag and the snapshot still follow.
    QTest::newRow("newcomer, room full")
        << qint64(29002) << participantRecord(29002, "0") << true << true << true << false << 1 << qint64(0);
    // Merged among the bystanders: not a student of the list.
    QTest::newRow("newcomer is a bystander")
        << qint64(29003) << participantRecord(29003, "1") << true << false << false << false << 0 << qint64(0);
    QTest::newRow("unknown user") << qint64(29004) << participantRecord(29004, "0") << false << false << false
                                  << false << 0 << qint64(0);
    QTest::newRow("listed student") << qint64(20002) << participantRecord(20002, "0") << false << false << false
                                    << false << 0 << qint64(0);
    QTest::newRow("no user record") << qint64(29005) << QJsonObject{{"bystander", "0"}} << true << false << false
                                    << false << 0 << qint64(0);
    QTest::newRow("user id no number")
        << qint64(29006) << QJsonObject{{"bystander", "0"}, {"user_brief_info", QJsonObject{{"user_id", "abc"}}}}
        << true << false << false << false << 0 << qint64(0);
    QTest::newRow("empty reply") << qint64(29007) << QJsonObject() << true << false << false << false << 0
                                 << qint64(0);
    QTest::newRow("newcomer named like a listed student")
        << qint64(29008) << participantRecord(29008, "0", QStringLiteral("小红")) << true << false << true << true << 1
        << qint64(20002);
}

void TestClassReplies::participantReply()
{
    QFETCH(qint64, userId);
    QFETCH(QJsonObject, reply);
    QFETCH(bool, awaited);
    QFETCH(bool, roomFull);
    QFETCH(bool, updated);
    QFETCH(bool, tile);
    QFETCH(int, statusDue);
    QFETCH(qint64, alike);

    TeachingClass &c = *m_class;
    QVERIFY(c.start());
    // The status tick would send the owed snapshots and clear the change
    // mark this test looks at; it runs again afterwards.
    c.window->stopStatusTimer();
    const auto restartTick = qScopeGuard([&c] {
        if (c.window)
            c.window->startStatusTimer();
    });
    CourseDetailBean *current = course();
    TQUserListManager *list = c.window->userListManager();
    if (awaited)
        QVERIFY(current->checkStudentStatus(userId, true));
    const int capacity = current->mStageCapacity;
    if (roomFull)
        current->mStageCapacity = list->getRemoteUserCount();
    current->mFreeTalkEnabled = false;
    const int remoteUsers = list->getRemoteUserCount();
    const int due = current->mSessionStatusDue;
    c.window->context()->participantsChanged = false;
    QSignalSpy updates(c.window, &TQLiveBroadCastActivity::updateUserInfo_signal);

    c.harness.service().clearRequests();
    script(c.harness.service(), ApiPaths::kGetCourseScheduleParticipant, reply);
    c.window->getBroadcastViewModel()->requestCourseScheduleParticipant(ClassHarness::kCourseScheduleID,
                                                                         QString::number(userId));
    QVERIFY(answered(c.harness, ApiPaths::kGetCourseScheduleParticipant));
    current->mStageCapacity = capacity;

    QCOMPARE(updates.size(), updated ? (alike ? 2 : 1) : 0);
    QCOMPARE(c.window->context()->participantsChanged, updated);
    QCOMPARE(list->getRemoteUserCount(), remoteUsers + (tile ? 1 : 0));
    QCOMPARE(current->mSessionStatusDue, due + statusDue);
    if (updated) {
        const QJsonObject user = updates.first().first().toJsonObject();
        QCOMPARE(user.value("userID").toVariant().toLongLong(), userId);
        const QString name = reply.value("remark_name").toString();
        QCOMPARE(user.value("userName").toString(),
                 alike ? QStringLiteral("%1（%2）").arg(name).arg(userId) : name);
        if (alike) {
            const QJsonObject listed = updates.at(1).first().toJsonObject();
            QCOMPARE(listed.value("userID").toVariant().toLongLong(), alike);
            QCOMPARE(listed.value("userName").toString(), QStringLiteral("%1（%2）").arg(name).arg(alike));
        }
        CParticipantBean *p = current->getParticipant(userId);
        QVERIFY(p);
        // A listed student speaks as free talk says, in the room or not.
        QCOMPARE(p->mShouldAudioOn, false);
    }
}

namespace {

enum LookUpTurn { Http503, ServiceBusy, NoRecord, AnsweredLate, RefusedThenKnown };
// A code of the service's own envelope for "busy, try again".
constexpr int kBusyCode = 10503;
constexpr int kDrawingEnvelope = 0;
constexpr int kPublicEnvelope = 5;

// A stroke on the student's own board, its drawing index `index`.
QString strokeRecord(qint64 userId, int index)
{
    return QStringLiteral("[%1,0,501,0,0,0,3280,2080,3,1,0,%2,0,5,FF0000FF,0,(100,100,0),(200,%3,0)]")
        .arg(index)
        .arg(userId)
        .arg(200 + index);
}

// The raised hands of `userId` the teaching assistant showed.
int handsShown(const QSignalSpy &shown, qint64 userId)
{
    int n = 0;
    for (const QList<QVariant> &args : shown)
        n += args.first().toJsonObject().value("userID").toString() == QString::number(userId) ? 1 : 0;
    return n;
}

// The chat messages of the class's discussion holding `body`.
int chatKept(const QString &body)
{
    int n = 0;
    for (const TQInClassMessage *message : course()->mPublicMessages)
        n += QString::fromStdString(message->mMessageBody).contains(body) ? 1 : 0;
    return n;
}

} // namespace

void TestClassReplies::lateStudentLookUp_data()
{
    QTest::addColumn<int>("turn");
    QTest::addColumn<qint64>("userId");
    QTest::newRow("one HTTP 503") << int(Http503) << qint64(29101);
    QTest::newRow("the service busy") << int(ServiceBusy) << qint64(29102);
    QTest::newRow("a reply without his record") << int(NoRecord) << qint64(29105);
    QTest::newRow("answered after 4 s while he writes") << int(AnsweredLate) << qint64(29103);
    QTest::newRow("refused, then known") << int(RefusedThenKnown) << qint64(29104);
}

// A student the list does not hold joins, raises his hand and chats while
// the service is asked who he is; its first answer is the row's. The teacher
// sees him online with his hand and his chat once the service knows him.
void TestClassReplies::lateStudentLookUp()
{
    QFETCH(int, turn);
    QFETCH(qint64, userId);
    TeachingClass &c = *m_class;
    QVERIFY(c.start());
    clearAllToasts();
    StandInService &service = c.harness.service();
    const QString path = ApiPaths::kGetCourseScheduleParticipant;
    StandInService::Reply known = StandInService::Reply::ok(participantRecord(userId, "0"));
    switch (LookUpTurn(turn)) {
    case Http503:
        service.queueReply(path, StandInService::Reply::raw("Service Unavailable", 503));
        break;
    case ServiceBusy:
        service.queueReply(path, StandInService::Reply::failure(kBusyCode, QStringLiteral("服务繁忙，请稍后再试")));
        break;
    case NoRecord:
        service.queueReply(path, StandInService::Reply::ok(QJsonObject()));
        break;
    case AnsweredLate:
        known.delayMs = 4000;
        break;
    case RefusedThenKnown:
        service.queueReply(path, StandInService::Reply::failure(ClassHarness::kNoSuchParticipant,
                                                                QStringLiteral("该用户不是本课学员")));
        break;
    }
    service.setReply(path, known);
    service.clearRequests();
    const auto asked = [&service, path, userId] {
        const QList<StandInService::Request> requests = service.requestsTo(path);
        return int(std::count_if(requests.begin(), requests.end(), [userId](const StandInService::Request &r) {
            return r.formValue(QStringLiteral("studentID")) == QString::number(userId);
        }));
    };
    // The teacher asks the class that is there a question (A and C right)
    // as she does, by clicks.
    QVERIFY(c.listedStudent());
    QTRY_VERIFY_WITH_TIMEOUT(course()->getOnlineUserIds().contains(20001), kWaitMs);
    clickMenu(c.window, "multiChoiceQuestionItem");
    QPointer<TQMultiChoiceQuestionDialog> setting = c.window->context()->m_pMultiChoiceQuestionDialog;
    QVERIFY(setting);
    QTRY_VERIFY(setting->isVisible());
    QVERIFY(click(setting, "answer_A") && click(setting, "answer_C") && click(setting, "okButton"));
    QTRY_VERIFY(c.window->context()->m_pRunningMultiChoice);
    QPointer<TQMultiChoiceQuestionLayout> question = c.window->context()->m_pRunningMultiChoice;
    const auto endQuestion = qScopeGuard([&question] {
        if (question && click(question, "endButton"))
            QTRY_VERIFY(question.isNull());
    });
    // He answers once the question could reach him.
    QVERIFY(touchable(question));

    QSignalSpy hands(c.window->teachingAssistant(), &TQTeachingAssistant::addRaiseHandMessage_signal);
    const QString said = QStringLiteral("老师好%1").arg(userId);
    TQRealTimeManager *manager = c.window->context()->m_pRealTimeManager;
    const quint64 takenBefore = TQRealTimeManagerProbe::studentMessagesTaken(*manager);
    TestLogCapture log;
    SimStudent *late = c.harness.addStudent(userId);
    QVERIFY(late);
    // He writes on his board (many envelopes while the answer is late),
    // answers A, raises his hand and chats.
    const int strokes = turn == AnsweredLate ? 24 : 0;
    for (int i = 1; i <= strokes; ++i)
        QCOMPARE(late->sendEnvelope(strokeRecord(userId, i), kDrawingEnvelope), 0);
    QCOMPARE(late->sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope), 0);
    QCOMPARE(late->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(userId), kControlEnvelope), 0);
    QCOMPARE(late->sendEnvelope(MadeUpIdFlood::chatRecord(userId, said), kPublicEnvelope), 0);

    if (turn == RefusedThenKnown) {
        // Refused: he is nobody for a while, and what he sent goes.
        QTRY_VERIFY(asked() >= 1 && !course()->getParticipant(userId));
        QVERIFY(ClassHarness::waitForReplies());
        // The refusal is handled and all he sent has reached the class and
        // gone, before the quiet time is made to pass: in a class the
        // envelopes come within moments, the quiet time is 30 s.
        const QString forgotten = QStringLiteral("user %1 is no participant the service knows: forgotten").arg(userId);
        QTRY_VERIFY(!log.messages().filter(forgotten).isEmpty());
        QTRY_VERIFY(TQRealTimeManagerProbe::studentMessagesTaken(*manager) >= takenBefore + 3
                    && TQRealTimeManagerProbe::studentMessagesWaiting(*manager) == 0);
        // The service has put him in the course since; after the quiet
        // time he speaks again.
        c.harness.clock().advance(CourseDetailBean::kRefusedIdQuietMs + 1000);
        QCOMPARE(late->sendEnvelope(QStringLiteral("[-1,116,65]"), kControlEnvelope), 0);
        QCOMPARE(late->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(userId), kControlEnvelope), 0);
        QCOMPARE(late->sendEnvelope(MadeUpIdFlood::chatRecord(userId, said), kPublicEnvelope), 0);
    }

    QTRY_VERIFY_WITH_TIMEOUT(course()->getParticipant(userId) && course()->getParticipant(userId)->bystander == "0",
                             15000);
    QVERIFY(ClassHarness::waitForReplies());
    // The page shows him online by name; his answer is counted, his hand
    // went up once and his chat is in the discussion.
    const QJsonObject shown = c.window->requestCourseScheduleParticipant(userId);
    QCOMPARE(shown.value("userName").toString(), QStringLiteral("新同学%1").arg(userId));
    QTRY_VERIFY(c.window->requestCourseScheduleParticipant(userId).value("isOnline").toBool());
    QTRY_VERIFY(question->tally()->column(QStringLiteral("A")).contains(userId));
    QTRY_COMPARE(handsShown(hands, userId), 1);
    QTRY_COMPARE(chatKept(said), 1);
    // One look-up for the failure and one that found him; a failure that
    // passed is not the teacher's business.
    QCOMPARE(asked(), turn == AnsweredLate ? 1 : 2);
    const QStringList toasts = toastTextsOf(c.window);
    for (const QString &failure : {QStringLiteral("服务器异常"), QStringLiteral("服务繁忙"), QStringLiteral("网络错误")})
        QVERIFY2(!toasts.join('|').contains(failure), qPrintable(toasts.join('|')));
    late->leave();
}

void TestClassReplies::lateStudentAmongMadeUpIds_data()
{
    QTest::addColumn<bool>("joinChannel");
    QTest::addColumn<qint64>("lateId");
    QTest::addColumn<qint64>("madeUpId");
    QTest::newRow("made-up ids that only send") << false << qint64(29201) << qint64(57001);
    // Each logs in to the class's channel, takes a look-up place there and
    // stays until the next logs in: a freed place goes to those waiting in
    // the order they joined.
    QTest::newRow("forged channel logins") << true << qint64(29202) << qint64(59001);
}

// While a modified client cycles 1,600 made-up ids that the service is slow
// to refuse (1 to 2 s each), a student of the course the list does not hold
// joins, raises his hand and chats: the teacher sees him online with both,
// no made-up id is asked for twice within its quiet time, and the service
// gets no more look-ups than the minute's allowance.
void TestClassReplies::lateStudentAmongMadeUpIds()
{
    QFETCH(bool, joinChannel);
    QFETCH(qint64, lateId);
    QFETCH(qint64, madeUpId);
    const qint64 kLate = lateId;
    const qint64 kMadeUp = madeUpId;
    constexpr int kIds = 1600;
    TeachingClass &c = *m_class;
    QVERIFY(c.start());
    clearAllToasts();
    StandInService &service = c.harness.service();
    const QString path = ApiPaths::kGetCourseScheduleParticipant;
    MadeUpIdFlood::answerLookups(service, {{QString::number(kLate), participantRecord(kLate, "0")}}, 1000, 2000);
    const auto restore = qScopeGuard([&service, path] { service.setHandler(path, {}); });
    service.clearRequests();
    const auto placeholders = [] {
        return int(std::count_if(course()->mArrayOfNewlyAddedStudents.begin(),
                                 course()->mArrayOfNewlyAddedStudents.end(),
                                 [](const CParticipantBean *p) { return p->bystander == "4"; }));
    };
    QElapsedTimer elapsed;
    elapsed.start();
    MadeUpIdFlood flood(kMadeUp, kIds, ClassHarness::kCourseScheduleID, LoginManager::getUserID().toLongLong(),
                        joinChannel);
    flood.start();
    // Every place made-up ids may take is taken.
    QTRY_VERIFY_WITH_TIMEOUT(placeholders() >= CourseDetailBean::kMostPlaceholders, 30000);

    QSignalSpy hands(c.window->teachingAssistant(), &TQTeachingAssistant::addRaiseHandMessage_signal);
    const QString said = QStringLiteral("我来晚了%1").arg(kLate);
    SimStudent *late = c.harness.addStudent(kLate);
    QVERIFY(late);
    QCOMPARE(late->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(kLate), kControlEnvelope), 0);
    QCOMPARE(late->sendEnvelope(MadeUpIdFlood::chatRecord(kLate, said), kPublicEnvelope), 0);
    QTRY_VERIFY_WITH_TIMEOUT(course()->getParticipant(kLate) && course()->getParticipant(kLate)->bystander == "0",
                             30000);
    QTRY_VERIFY(c.window->requestCourseScheduleParticipant(kLate).value("isOnline").toBool());
    QTRY_COMPARE(handsShown(hands, kLate), 1);
    QTRY_COMPARE(chatKept(said), 1);
    // The ids keep coming round after he is in.
    const int rounds = flood.rounds();
    QTRY_VERIFY_WITH_TIMEOUT(flood.rounds() > rounds, 120000);
    flood.stop();
    const qint64 floodMs = elapsed.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(placeholders(), 0, 60000);
    QVERIFY(ClassHarness::waitForReplies());

    QHash<QString, int> asks;
    for (const StandInService::Request &request : service.requestsTo(path))
        ++asks[request.formValue(QStringLiteral("studentID"))];
    QCOMPARE(asks.value(QString::number(kLate)), 1);
    const auto most = std::max_element(asks.begin(), asks.end());
    QVERIFY2(*most <= 1 + floodMs / CourseDetailBean::kRefusedIdQuietMs,
             qPrintable(QStringLiteral("%1 asked %2 times in %3 ms").arg(most.key()).arg(*most).arg(floodMs)));
    const int lookups = service.requestsTo(path).size();
    const qint64 allowance = CourseDetailBean::kMostPlaceholders + CourseDetailBean::kChannelPlaceholders
                             + CourseDetailBean::kLookupsPerMinute * elapsed.elapsed() / 60000 + 1;
    QVERIFY2(lookups <= allowance, qPrintable(QStringLiteral("%1 > %2").arg(lookups).arg(allowance)));
    std::fprintf(stderr, "FIGURES lateStudentAmongMadeUpIds %s: %lld made-up messages in %lld ms, %d look-ups\n",
                 QTest::currentDataTag(), static_cast<long long>(flood.sent()), static_cast<long long>(floodMs),
                 lookups);
    late->leave();
}

void TestClassReplies::lateStudentWritesAmongMadeUpWriters_data()
{
    QTest::addColumn<bool>("inChannel");
    QTest::addColumn<qint64>("late");
    QTest::addColumn<qint64>("madeUp");
    QTest::newRow("writers outside the channel") << false << qint64(29211) << qint64(57501);
    QTest::newRow("writers in the channel before him") << true << qint64(29212) << qint64(57601);
}

// Twenty made-up ids write 60 strokes each while the service is slow to
// refuse them, more than the room held for users being looked up; then a
// student of the course the list does not hold writes 20 strokes while he
// is looked up (the service answers him after 2 s). Every one of his strokes
// reaches the board: the made-up ids give way, or keep no more than their
// share.
void TestClassReplies::lateStudentWritesAmongMadeUpWriters()
{
    QFETCH(bool, inChannel);
    QFETCH(qint64, late);
    QFETCH(qint64, madeUp);
    constexpr int kWriters = 20;
    constexpr int kTheirStrokes = 60;
    constexpr int kHisStrokes = 20;
    TeachingClass &c = *m_class;
    QVERIFY(c.start());
    StandInService &service = c.harness.service();
    const QString path = ApiPaths::kGetCourseScheduleParticipant;
    const QJsonObject record = participantRecord(late, "0");
    service.setHandler(path, [late, record](const StandInService::Request &request) {
        StandInService::Reply reply = StandInService::Reply::failure(ClassHarness::kNoSuchParticipant,
                                                                     QStringLiteral("该用户不是本课学员"));
        reply.delayMs = 8000;
        if (request.formValue(QStringLiteral("studentID")) == QString::number(late)) {
            reply = StandInService::Reply::ok(record);
            reply.delayMs = 2000;
        }
        return reply;
    });
    const auto restore = qScopeGuard([&service, path] { service.setHandler(path, {}); });
    TQDrawManager *board = c.window->drawManager();
    const auto stroke = [board](qint64 userId, int index) {
        return QStringLiteral("[%1,0,%2,%3,0,0,3280,2080,3,1,0,%4,0,5,FF0000FF,0,(800,%5,0),(1600,1200,0)]")
            .arg(index)
            .arg(board->materialId())
            .arg(board->pageIndex())
            .arg(userId)
            .arg(100 + index);
    };

    std::vector<std::unique_ptr<SimStudent>> writers;
    SimStudent rotor(madeUp + 100, ClassHarness::kCourseScheduleID);
    for (int w = 0; w < kWriters; ++w) {
        const qint64 id = madeUp + w;
        QStringList strokes;
        for (int i = 0; i < kTheirStrokes; ++i)
            strokes << stroke(id, i);
        if (inChannel) {
            writers.push_back(std::make_unique<SimStudent>(id, ClassHarness::kCourseScheduleID));
            QVERIFY(writers.back()->enter());
            for (const QString &text : qAsConst(strokes))
                QCOMPARE(writers.back()->sendEnvelope(text, kDrawingEnvelope), 0);
        } else {
            QCOMPARE(rotor.sendAsLogin(QStringLiteral("%1_rtm").arg(id), LoginManager::getUserID().toLongLong(),
                                       strokes, kDrawingEnvelope),
                     0);
        }
    }
    // Every made-up writer is being looked up.
    QTRY_VERIFY_WITH_TIMEOUT(course()->getParticipant(madeUp + kWriters - 1), 30000);

    // The teacher has let him write (as she would once he is listed).
    TQStudentWritingManager *writing = c.window->context()->m_pStudentWritingManager;
    writing->setStudentWritingEnabled(true, int(late));
    SimStudent *student = c.harness.addStudent(late);
    QVERIFY(student);
    for (int i = 0; i < kHisStrokes; ++i)
        QCOMPARE(student->sendEnvelope(stroke(late, i), kDrawingEnvelope), 0);
    QTRY_VERIFY_WITH_TIMEOUT(course()->getParticipant(late) && course()->getParticipant(late)->bystander == "0",
                             15000);
    QTRY_VERIFY_WITH_TIMEOUT(writing->buffer(int(late)) && writing->buffer(int(late))->lastWritingIndex == kHisStrokes - 1,
                             10000);
    QCOMPARE(writing->buffer(int(late))->lostCount, 0);
    writing->setStudentWritingEnabled(false, int(late));
    student->leave();
    for (const std::unique_ptr<SimStudent> &writer : writers)
        writer->leave();
    // The made-up writers are refused and forgotten.
    QTRY_VERIFY_WITH_TIMEOUT(!course()->getParticipant(madeUp), 20000);
}

// While the service answers every look-up with 503, the class asks for a
// late student a few times, then gives his place back and tells the teacher
// once; when the service is back, his next words get him seen.
void TestClassReplies::lookUpGivenUp()
{
    constexpr qint64 kUserId = 29401;
    TeachingClass &c = *m_class;
    QVERIFY(c.start());
    clearAllToasts();
    StandInService &service = c.harness.service();
    const QString path = ApiPaths::kGetCourseScheduleParticipant;
    service.setReply(path, StandInService::Reply::raw("Service Unavailable", 503));
    service.clearRequests();
    SimStudent *late = c.harness.addStudent(kUserId);
    QVERIFY(late);
    QCOMPARE(late->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(kUserId), kControlEnvelope), 0);
    QTRY_VERIFY_WITH_TIMEOUT(service.requestsTo(path).size() >= TQParticipantLookups::kAttempts, 30000);
    QTRY_VERIFY(!course()->getParticipant(kUserId));
    QVERIFY(ClassHarness::waitForReplies());
    QCOMPARE(service.requestsTo(path).size(), TQParticipantLookups::kAttempts);
    // A 503 fails the request as the network error it is.
    QCOMPARE(toastTextsOf(c.window).filter(QStringLiteral("网络错误")).size(), 1);

    service.setReply(path, StandInService::Reply::ok(participantRecord(kUserId, "0")));
    QSignalSpy hands(c.window->teachingAssistant(), &TQTeachingAssistant::addRaiseHandMessage_signal);
    QCOMPARE(late->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(kUserId), kControlEnvelope), 0);
    QTRY_VERIFY_WITH_TIMEOUT(course()->getParticipant(kUserId) && course()->getParticipant(kUserId)->bystander == "0",
                             15000);
    QTRY_VERIFY(c.window->requestCourseScheduleParticipant(kUserId).value("isOnline").toBool());
    QTRY_COMPARE(handsShown(hands, kUserId), 1);
    late->leave();
}

void TestClassReplies::liveConfigReply_data()
{
    QTest::addColumn<QJsonObject>("config");
    QTest::addColumn<bool>("cameraOff");

    QTest::newRow("camera on changes nothing") << QJsonObject{{"camera_on", 1}, {"live_profile", "http://a/p.png"}}
                                               << false;
    QTest::newRow("camera off with its picture") << QJsonObject{{"camera_on", 0}, {"live_profile", "http://a/p.png"}}
                                                 << true;
    QTest::newRow("camera off without a picture") << QJsonObject{{"camera_on", 0}} << true;
    QTest::newRow("camera as text") << QJsonObject{{"camera_on", "0"}} << true;
}

void TestClassReplies::liveConfigReply()
{
    QFETCH(QJsonObject, config);
    QFETCH(bool, cameraOff);

    TeachingClass &c = *m_class;
    QVERIFY(c.start());
    course()->mTeacherVideoOff = false;
    c.harness.service().clearRequests();
    script(c.harness.service(), ApiPaths::kGetLiveConfig, config);
    c.window->getRemoteConfigViewModel()->getLiveConfig();
    QVERIFY(answered(c.harness, ApiPaths::kGetLiveConfig));
    QCOMPARE(course()->mTeacherVideoOff, cameraOff);
}

void TestClassReplies::liveImageUploadAsksForTheConfiguration()
{
    TeachingClass &c = *m_class;
    QVERIFY(c.start());
    const int before = c.harness.service().requestsTo(ApiPaths::kGetLiveConfig).size();
    QJsonObject reply{{"file_url", "http://a/p.png"}};
    c.window->lbca_handelUploadLiveImageSuccess_slot(reply);
    QVERIFY(answered(c.harness, ApiPaths::kGetLiveConfig, before + 1));
}

void TestClassReplies::boardUploadReply_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<bool>("failure");
    QTest::addColumn<bool>("placed");

    QTest::newRow("uploaded") << QJsonObject{{"file_url", "${base}/files/pasted-1.png"}} << false << true;
    QTest::newRow("no file_url") << QJsonObject{{"storeKey", ""}} << false << false;
    QTest::newRow("file_url too short") << QJsonObject{{"file_url", "x"}} << false << false;
    QTest::newRow("service failure") << QJsonObject() << true << false;
}

void TestClassReplies::boardUploadReply()
{
    QFETCH(QJsonObject, reply);
    QFETCH(bool, failure);
    QFETCH(bool, placed);

    TeachingClass &c = *m_class;
    QVERIFY(c.start());
    StandInService &service = c.harness.service();
    const QString url = reply.value("file_url").toString().replace("${base}", service.baseUrl());
    if (reply.contains("file_url"))
        reply.insert("file_url", url);
    service.clearRequests();
    script(service, ApiPaths::kUploadTempFile, reply, failure);
    const int failuresBefore = toastTextsOf(c.window).count(kPhotoFailure);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pasted.png"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(path));
    // The board waits for its picture's upload, which goes through the
    // window's upload view model.
    c.window->pasteImageFile(path);
    c.window->getUploadFileViewModel()->uploadImageFile(path, 4, false, QString());
    QVERIFY(answered(c.harness, ApiPaths::kUploadTempFile));

    // An upload that delivered nothing is a failure the teacher is told of.
    QCOMPARE(toastTextsOf(c.window).count(kPhotoFailure), failuresBefore + (placed ? 0 : 1));
    // The uploaded picture is kept under its address for the students.
    if (placed)
        QVERIFY(!CFileDownloader::getDownloadedFile(url).isEmpty());
}

void TestClassReplies::homeworkUploadReply_data()
{
    QTest::addColumn<QString>("running");    // "homework", "photo" or ""
    QTest::addColumn<int>("userId");         // whose picture was uploaded
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("withUrl");
    QTest::addColumn<bool>("taken");         // the running task took the upload
    QTest::addColumn<bool>("reload");        // the student is told to reload

    QTest::newRow("reviewed student") << "homework" << 20001 << "20001" << false << true << true << true;
    QTest::newRow("silent") << "homework" << 20001 << "20001" << true << true << true << false;
    // The teacher may have moved on: a picture of another student of the
    // same homework is still his.
    QTest::newRow("other student") << "homework" << 20002 << "20001" << false << true << true << true;
    QTest::newRow("earlier homework") << "homework" << 20001 << "20001" << false << true << false << false;
    QTest::newRow("no file_url") << "homework" << 20001 << "20001" << false << false << false << false;
    QTest::newRow("no receiver") << "homework" << 20001 << "" << false << true << false << false;
    QTest::newRow("receiver no number") << "homework" << 20001 << "abc" << false << true << true << false;
    QTest::newRow("no user") << "homework" << 0 << "20001" << false << true << false << false;
    QTest::newRow("photo of the awaited student") << "photo" << 20001 << "20001" << false << true << true << false;
    QTest::newRow("photo of another student") << "photo" << 20002 << "20002" << false << true << false << false;
    QTest::newRow("nothing runs") << "" << 20001 << "20001" << false << true << false << false;
}

void TestClassReplies::homeworkUploadReply()
{
    QFETCH(QString, running);
    QFETCH(int, userId);
    QFETCH(QString, receiver);
    QFETCH(bool, silent);
    QFETCH(bool, withUrl);
    QFETCH(bool, taken);
    QFETCH(bool, reload);

    TeachingClass &c = *m_class;
    QVERIFY(c.start());
    SimStudent *student = c.listedStudent();
    QVERIFY(student);
    StandInService &service = c.harness.service();
    const QString url = service.baseUrl() + QStringLiteral("/files/corrected-%1.png").arg(QTest::currentDataTag());
    service.clearRequests();
    script(service, ApiPaths::kPushParticipantCourseScheduleBinaryRecord,
           withUrl ? QJsonObject{{"file_url", url}} : QJsonObject());

    TQLiveBroadCastContext *context = c.window->context();
    TQOnsiteHomeworkLayout homework(nullptr, context);
    // The running homework is number 9; the row "earlier homework" uploads for 8.
    homework.initWithRect(QRect(), nullptr, 9, nullptr, QSize());
    homework.setCurrentStudentId(20001);
    TQTakePictureLayout photo;
    photo.startTakePicture(QStringLiteral("20001"), 7, QStringLiteral("李明"));
    if (running == QLatin1String("homework"))
        context->m_pRunningOnsiteHomework = &homework;
    if (running == QLatin1String("photo"))
        context->m_pRunningTakePicture = &photo;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("corrected.jpg"));
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(file));
    auto *bean = new SendCourseSchedulePictureBean{2001, ClassHarness::kCourseScheduleID, 5001, 2,
                                                   file.toStdString(), file.toStdString(),
                                                   QByteArray(QTest::currentDataTag()) == "earlier homework" ? 8 : 9,
                                                   receiver.toStdString(), "", silent, userId};
    c.window->getBroadcastViewModel()->sendCourseSchedulePicture(bean);
    QVERIFY(answered(c.harness, ApiPaths::kPushParticipantCourseScheduleBinaryRecord));

    const QString takenUrl = running == QLatin1String("photo") ? photo.uploadedUrl() : homework.uploadedUrl();
    QCOMPARE(takenUrl, taken ? url : QString());
    if (taken && running == QLatin1String("homework"))
        QCOMPARE(homework.uploadedFile(), file);
    // The notice travels in the control queue, one action per half second
    // of the product clock, sent on the status tick.
    TQRealTimeManager *manager = context->m_pRealTimeManager;
    for (int tick = 0; tick < 50 && TQRealTimeManagerProbe::controlQueued(*manager) > 0; ++tick) {
        c.harness.clock().advance(500);
        manager->sendPendingControlActions();
    }
    QCOMPARE(TQRealTimeManagerProbe::controlQueued(*manager), 0);
    const QString expected = QStringLiteral("[-1,151,20001,%1,9]").arg(url);
    const auto reloads = [student, &expected] {
        int n = 0;
        for (const SimStudent::Envelope &e : student->envelopes())
            n += e.tqMsg.contains(expected) ? 1 : 0;
        return n;
    };
    if (reload) {
        QTRY_COMPARE_WITH_TIMEOUT(reloads(), 1, 5000);
    } else {
        QTest::qWait(300);
        QCOMPARE(reloads(), 0);
    }
    context->m_pRunningOnsiteHomework = nullptr;
    context->m_pRunningTakePicture = nullptr;
}

void TestClassReplies::downloadReachesThePhoto()
{
    TeachingClass &c = *m_class;
    QVERIFY(c.start());
    TQTakePictureLayout photo;
    photo.startTakePicture(QStringLiteral("20001"), 3, QStringLiteral("李明"));
    const QString path = QStringLiteral("/files/photo.png");
    const QString url = c.harness.service().baseUrl() + path;
    // The photo's own download is slow: the class's report comes first, once
    // the file is in the cache.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    StandInService::Reply slow = StandInService::Reply::raw(bytes, 200, "image/png");
    slow.delayMs = 3000;
    c.harness.service().setReply(path, slow);
    photo.pictureUrlReceived(QStringLiteral("20001"), url, QStringLiteral("李明"));
    c.window->context()->m_pRunningTakePicture = &photo;
    // The photo lives on this stack: the class must not keep it if a check fails.
    const auto forget = qScopeGuard([&c] { c.window->context()->m_pRunningTakePicture = nullptr; });
    QVERIFY(picture.save(FileUtils::getResourceFileFromUrl(url), "PNG"));
    c.window->lbca_handleBinaryDownloaded_slot(url + QStringLiteral("?other"));
    QCOMPARE(photo.shownUrl(), QString());
    // The file is examined off the window's thread, then shown.
    c.window->lbca_handleBinaryDownloaded_slot(url);
    QTRY_COMPARE(photo.shownUrl(), url);
}

void TestClassReplies::durationReply_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<int>("balance"); // -1: the balance stays
    QTest::addColumn<QString>("warning");

    QTest::newRow("ample balance") << QJsonObject{{"l_balance", 10000}} << 10000 << QString();
    // 5 fen for one student at 2.5 fen a minute: 2 minutes.
    QTest::newRow("balance for 2 minutes")
        << QJsonObject{{"l_balance", 5}} << 5
        << QStringLiteral("|当前余额0.05元，本节课正式生人数1人，预计可以使用2分钟");
    QTest::newRow("balance as text") << QJsonObject{{"l_balance", "7"}} << 7
                                     << QStringLiteral("|当前余额0.07元，本节课正式生人数1人，预计可以使用2分钟");
    // No balance in the reply: neither a balance of 0 nor a warning.
    QTest::newRow("no l_balance") << QJsonObject{{"other", 1}} << -1 << QString();
}

void TestClassReplies::durationReply()
{
    QFETCH(QJsonObject, reply);
    QFETCH(int, balance);
    QFETCH(QString, warning);

    TeachingClass &c = *m_class;
    QJsonObject detail = c.harness.courseDetailWithStudents(1);
    detail.insert("pay_for_communication", 1);
    detail.insert("l_balance", 600);
    detail.insert("price_per_hour", 150);
    // "开始上课" in the communication-fee box.
    c.harness.answerDialogs(ModalAnswerer::PressFirst);
    QVERIFY(c.start(detail));
    if (!c.student)
        c.student = c.harness.addStudent(70001);
    QVERIFY(c.student);
    QTRY_COMPARE(course()->getOnlineStudentsNotInBlackRoom().size(), 1);
    TeachingClass::closeNotices();
    const int balanceBefore = course()->l_balance;
    for (const QString &notice : ClassHarness::openNotices())
        QVERIFY2(!notice.contains(QStringLiteral("当前余额")), qPrintable(notice));

    c.harness.service().clearRequests();
    script(c.harness.service(), ApiPaths::kPushLiveStatistics, reply);
    c.window->getBroadcastViewModel()->sendToServerStudentDurationStatus(ClassHarness::kCourseScheduleID,
                                                                          QStringLiteral("[]"), QString());
    QVERIFY(answered(c.harness, ApiPaths::kPushLiveStatistics));
    QCOMPARE(course()->l_balance, balance == -1 ? balanceBefore : balance);
    const QStringList warnings = ClassHarness::openNotices().filter(QStringLiteral("当前余额"));
    QCOMPARE(warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
}

void TestClassReplies::accountReply()
{
    TeachingClass &c = *m_class;
    QVERIFY(c.start());
    QJsonObject reply{{"balance", 12800}, {"l_balance", 300}};
    c.window->lbca_handleGetUserAccountSuccess_slot(reply);
    QCOMPARE(course()->l_balance, 12800);
}

void TestClassReplies::stageTimeSpans()
{
    TestClock clock(1700000000000LL);
    const int now = 1700000000;
    TQStageTimeTracker tracker;
    // 1 stays, with a stage span; 2 left; 3 left and was reported before.
    tracker.addSpan(1, TQStageTimeSpan::kInClass, qint64(now - 100) * 1000, -1);
    tracker.addSpan(1, TQStageTimeSpan::kOnStage, qint64(now - 50) * 1000, qint64(now - 40) * 1000);
    tracker.addSpan(1, TQStageTimeSpan::kAnswering, qint64(now - 30) * 1000, qint64(now - 20) * 1000);
    tracker.addSpan(2, TQStageTimeSpan::kInClass, qint64(now - 90) * 1000, -1);
    tracker.addSpan(2, TQStageTimeSpan::kInClass, -1, qint64(now - 10) * 1000);
    tracker.addSpan(3, TQStageTimeSpan::kInClass, qint64(now - 80) * 1000, qint64(now - 70) * 1000);
    tracker.record(3)->state = TQStageTimeRecord::kReported;

    clock.advance(5000);
    const QList<TQStageTimeSpan> first = TQLiveBroadCastActivity::collectStageTimeSpans(tracker);
    const QList<TQStageTimeSpan> expected{
        {1, TQStageTimeSpan::kInClass, now - 100, now + 5},
        {1, TQStageTimeSpan::kAnswering, now - 30, now - 20},
        {1, TQStageTimeSpan::kOnStage, now - 50, now - 40},
        {2, TQStageTimeSpan::kInClass, now - 90, now - 10},
    };
    QCOMPARE(first, expected);
    QCOMPARE(tracker.record(2)->state, int(TQStageTimeRecord::kReported));

    // The student who left is never reported again; the one in class is.
    clock.advance(5000);
    const QList<TQStageTimeSpan> second = TQLiveBroadCastActivity::collectStageTimeSpans(tracker);
    QCOMPARE(second.size(), 3);
    QCOMPARE(second.first(), TQStageTimeSpan(1, TQStageTimeSpan::kInClass, now - 100, now + 10));
    for (const TQStageTimeSpan &span : second)
        QCOMPARE(span.userId, 1);
}

QTEST_MAIN(TestClassReplies)
#include "tst_classreplies.moc"
