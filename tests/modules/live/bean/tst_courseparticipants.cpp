#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/communications/TQCallQualityStats.h"
#include "modules/login/LoginManager.h"
#include "utils/text/OutsideText.h"
#include "utils/text/StudentName.h"
#include "utils/TimeUtils.h"

#include <QCameraInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QtTest>

#include "CourseFixture.h"
#include "StdTestPrinting.h"
#include "TestClock.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>
#include <memory>

namespace {

constexpr int kTeacherId = 12345678;
// His clock while it is not known.
constexpr qint64 kUnknown = std::numeric_limits<qint64>::min();

QJsonObject entry(const QString &userId, const QString &role, const QString &nick = QString())
{
    return QJsonObject{{"bystander", role},
                       {"gold_cup_num", 1},
                       {"user_brief_info", QJsonObject{{"user_id", userId}, {"user_nick_name", nick}}}};
}

// A course with the given lists; the lecturer is the signed-in teacher.
std::unique_ptr<CourseDetailBean> course(const QJsonArray &participants, const QJsonArray &bystanders = {},
                                         const QJsonArray &supervisors = {})
{
    return std::make_unique<CourseDetailBean>(
        QJsonObject{{"lecture_teacher", QJsonObject{{"user_id", QString::number(kTeacherId)}}},
                    {"participants", participants},
                    {"bystanders", bystanders},
                    {"supervisors", supervisors}});
}

QStringList ids(const QList<CParticipantBean *> &list)
{
    QStringList out;
    for (const CParticipantBean *p : list)
        out << QString::fromStdString(p->userBriefInfo.userId);
    return out;
}

} // namespace

class TestCourseParticipants : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void fixtureLists();
    void userMapKeepsFirst();
    void resetForNewSession();
    void queries();
    void onlineUserIds();
    void checkStudentStatus_data();
    void checkStudentStatus();
    void placeholderBecomesParticipant_data();
    void placeholderBecomesParticipant();
    void transferRefusesListedParticipant();
    void channelUsersWaitForAPlace();
    void newSessionWaitsAfresh();
    void bystanderNeverLeavesEveryList();
    void resetKeepsMovedBystanderAndDropsPlaceholder();
    void homeworkStatus();
    void lookAlikeNames_data();
    void lookAlikeNames();
    void listingOfAnotherEntry();
    void envelopeStamps_data();
    void envelopeStamps();
    void clockHistories_data();
    void clockHistories();
};

void TestCourseParticipants::initTestCase()
{
    LoginManager::saveLoginInfo(QJsonObject{
        {"tokenStatus", QJsonObject{{"token", "t"}}},
        {"accountDetails", QJsonObject{{"user_id", QString::number(kTeacherId)}, {"user_nick_name", "王老师"}}}});
    QCOMPARE(LoginManager::getUserID(), QString::number(kTeacherId));
}

void TestCourseParticipants::cleanup()
{
    setTestClockMillis(0);
}

void TestCourseParticipants::fixtureLists()
{
    CourseDetailBean detail(courseDetailFixture());
    // The lecturer's own entry among the participants is not listed.
    QCOMPARE(ids(detail.participants), (QStringList{"20001", "20002", "20003"}));
    QCOMPARE(ids(detail.bystanders), QStringList{"30001"});
    QCOMPARE(ids(detail.supervisors), QStringList{"40001"});
    QVERIFY(detail.mFourthGroup.isEmpty());
    // Nobody is filed before the class is set up.
    QCOMPARE(detail.getParticipant(20001), nullptr);
    detail.resetParticipantsForNewSession();
    for (const QString &id : {"20001", "20002", "20003", "30001", "40001"})
        QVERIFY2(detail.getParticipant(id.toLongLong()), qPrintable(id));
    QCOMPARE(detail.getParticipant(kTeacherId), nullptr);
    QCOMPARE(detail.getParticipant(qint64(INT_MAX) + 20001), nullptr);
    QCOMPARE(detail.getParticipant(20001)->getDisplayName(), std::string("小明（三班）"));
    QCOMPARE(detail.getParticipant(20002)->getDisplayName(), std::string("小红"));
}

void TestCourseParticipants::userMapKeepsFirst()
{
    auto c = course({entry("7", "0", "first"), entry("7", "0", "second"), entry("", "0", "no id")});
    c->resetParticipantsForNewSession();
    QCOMPARE(c->participants.size(), 3);
    QCOMPARE(c->getParticipant(7)->userBriefInfo.userNickName, std::string("first"));
    QCOMPARE(c->getParticipant(0), nullptr); // an entry without id text is never filed
    c->addUserToHashMap(c->participants.at(1));
    QCOMPARE(c->getParticipant(7), c->participants.at(0));
    c->removeUserFromHashMap(c->participants.at(1)); // erases whatever sits under the id
    QCOMPARE(c->getParticipant(7), nullptr);
    c->addUserToHashMap(nullptr);
}

void TestCourseParticipants::resetForNewSession()
{
    auto c = course({entry("1", "9"), entry("2", "0")}, {entry("3", "0")}, {entry("4", "")});
    auto *message = new TQInClassMessage;
    c->addPublicMessage(message);
    c->mTeacherAudioMuted = true;
    c->mTeacherOnStage = 1;
    c->mTeacherVideoFallback = true;
    c->mDefaultStudentAudioOn = false;
    c->mCallQualityStats->addNetworkQuality({currentTimeMillis(), 1, 1});
    c->participants.at(0)->mClassJoinedInData = true;
    QVERIFY(c->checkStudentStatus(99, false));

    c->resetParticipantsForNewSession();
    QCOMPARE(c->participants.at(0)->bystander, std::string("0"));
    QCOMPARE(c->bystanders.at(0)->bystander, std::string("1"));
    QCOMPARE(c->supervisors.at(0)->bystander, std::string("2"));
    QVERIFY(!c->participants.at(0)->mClassJoinedInData);
    QVERIFY(c->participants.at(0)->mAvgAudioVideoQuality);
    QVERIFY(c->lecture_teacher->mAvgAudioVideoQuality);
    QCOMPARE(c->getParticipant(kTeacherId), nullptr);
    QVERIFY(c->mArrayOfNewlyAddedStudents.isEmpty());
    QCOMPARE(c->getParticipant(99), nullptr);
    QVERIFY(!c->mTeacherAudioMuted);
    QCOMPARE(c->mTeacherOnStage, 0);
    QVERIFY(!c->mTeacherVideoFallback);
    QVERIFY(c->mDefaultStudentAudioOn);
    QVERIFY(c->mCallQualityStats->networkSamples().empty());
    QVERIFY(c->mPublicMessages.isEmpty());
    QCOMPARE(c->mTeacherVideoOff, QCameraInfo::availableCameras().isEmpty());
    // Without RTC video the teacher's video is off whatever the cameras.
    c->price_type = 1;
    c->rtm = 2;
    c->resetParticipantsForNewSession();
    QVERIFY(c->mTeacherVideoOff);
}

void TestCourseParticipants::queries()
{
    auto c = course({entry("1", "0"), entry("2", "0"), entry("3", "0"), entry("4", "0"), entry("5", "0")},
                    {entry("6", "1")});
    c->resetParticipantsForNewSession();
    auto p = [&](int id) { return c->getParticipant(id); };
    p(1)->mSelectedToVideoRoom = true; // offline, in the video room
    p(2)->mPickedForTalk = 1;          // picked but offline
    p(3)->mPickedForTalk = 1;          // picked and online
    p(3)->mClassJoinedInData = true;
    p(4)->mClassJoinedInData = true;   // online, in the black room
    p(4)->mInsideBlackroom = true;
    p(5)->mClassJoinedInData = true;

    QCOMPARE(ids(c->getStudentsOnStage()), (QStringList{"1", "3"}));
    QCOMPARE(ids(c->getOnlineStudentsNotOnStage()), (QStringList{"3", "5"}));
    QCOMPARE(ids(c->getStudentsNotOnStageNotInBlackRoom()), (QStringList{"2", "3", "5"}));
    QCOMPARE(ids(c->getOnlineStudentsNotInBlackRoom()), (QStringList{"3", "5"}));
    QVERIFY(c->hasOnlineStudent());

    for (int id = 1; id <= 5; ++id)
        p(id)->mClassJoinedInData = false;
    QVERIFY(!c->hasOnlineStudent());
    QVERIFY(!c->hasOnlineStudentOrBystander());
    p(6)->mClassJoinedInData = true;
    QVERIFY(!c->hasOnlineStudent());
    QVERIFY(c->hasOnlineStudentOrBystander());

    c->setParticipantsShouldAudioOn(false);
    QVERIFY(!p(1)->mShouldAudioOn && !p(5)->mShouldAudioOn);
    QVERIFY(p(6)->mShouldAudioOn);
    c->mTeacherAudioMuted = true;
    c->clearTeacherMuted();
    QVERIFY(!c->mTeacherAudioMuted);
}

void TestCourseParticipants::onlineUserIds()
{
    auto c = course({entry("1", "0"), entry("2", "0")}, {entry("6", "1")});
    c->resetParticipantsForNewSession();
    c->getParticipant(2)->mClassJoinedInData = true;
    c->getParticipant(6)->mClassJoinedInData = true;
    QVERIFY(c->checkStudentStatus(77, true));
    c->getParticipant(77)->mClassJoinedInData = true;
    QList<qint64> online = c->getOnlineUserIds();
    std::sort(online.begin(), online.end());
    QCOMPARE(online, (QList<qint64>{2, 6, 77}));
}

// Each row: a participant of a role (or none) with id 500, then calls of
// checkStudentStatus at the given clock offsets; "own" uses the teacher's id.
void TestCourseParticipants::checkStudentStatus_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("mayMove");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("newlyAdded");

    const qint64 t = 1700000000000;
    QTest::newRow("unknown: asked at once and once more after 5000 ms")
        << "none" << true << t << QList<qint64>{0, 1000, 5000, 5001, 5002, 20000}
        << QList<bool>{true, false, false, true, false, false} << 1;
    QTest::newRow("unknown without the move flag")
        << "none" << false << t << QList<qint64>{0, 6000, 12000} << QList<bool>{true, true, false} << 1;
    QTest::newRow("low 32 bits wrap between the two asks")
        << "none" << true << qint64(0x1FFFFF000) << QList<qint64>{0, 4000, 5001} << QList<bool>{true, false, true} << 1;
    QTest::newRow("own id") << "own" << true << t << QList<qint64>{0, 6000} << QList<bool>{false, false} << 0;
    QTest::newRow("id 0") << "zero" << true << t << QList<qint64>{0} << QList<bool>{false} << 0;
    QTest::newRow("listed participant") << "0" << true << t << QList<qint64>{0, 6000} << QList<bool>{false, false} << 0;
    QTest::newRow("supervisor") << "2" << true << t << QList<qint64>{0} << QList<bool>{false} << 0;
    QTest::newRow("bystander: moved at most twice")
        << "1" << true << t << QList<qint64>{0, 10, 20, 30} << QList<bool>{true, true, false, false} << 1;
    QTest::newRow("bystander without the move flag")
        << "1" << false << t << QList<qint64>{0, 10} << QList<bool>{false, false} << 0;
}

void TestCourseParticipants::checkStudentStatus()
{
    QFETCH(QString, role);
    QFETCH(bool, mayMove);
    QFETCH(qint64, start);
    QFETCH(QList<qint64>, times);
    QFETCH(QList<bool>, answers);
    QFETCH(int, newlyAdded);

    const bool listed = role != "none" && role != "own" && role != "zero";
    QJsonArray participants{entry("1", "0")};
    QJsonArray bystanders{entry("2", "1")};
    QJsonArray supervisors;
    if (role == "0")
        participants.append(entry("500", "0"));
    else if (role == "1")
        bystanders.append(entry("500", "1"));
    else if (role == "2")
        supervisors.append(entry("500", "2"));
    auto c = course(participants, bystanders, supervisors);
    c->resetParticipantsForNewSession();
    const qint64 userId = role == "own" ? kTeacherId : role == "zero" ? 0 : 500;

    TestClock clock(start);
    for (int i = 0; i < times.size(); ++i) {
        clock.set(start + times[i]);
        QVERIFY2(c->checkStudentStatus(userId, mayMove) == answers[i], qPrintable(QString("call %1").arg(i)));
    }
    QCOMPARE(c->mArrayOfNewlyAddedStudents.size(), newlyAdded);
    CParticipantBean *p = c->getParticipant(userId);
    QCOMPARE(bool(p), listed || role == "none");
    if (role == "none") {
        QCOMPARE(p->bystander, std::string("4"));
        QCOMPARE(p->userBriefInfo.userId, std::string("500"));
        QCOMPARE(p->userBriefInfo.userTrueName, std::string("新加入的同学"));
        QVERIFY(p->mAvgAudioVideoQuality);
        QCOMPARE(c->mArrayOfNewlyAddedStudents.first(), p);
    }
    // Whatever happened, every participant of the course is still in some list.
    for (qint64 id : {qint64(1), qint64(2), userId}) {
        CParticipantBean *q = c->getParticipant(id);
        if (!q)
            continue;
        const int lists = c->participants.count(q) + c->bystanders.count(q) + c->supervisors.count(q)
                          + c->mFourthGroup.count(q) + c->mArrayOfNewlyAddedStudents.count(q);
        QCOMPARE(lists, 1);
    }
}

void TestCourseParticipants::placeholderBecomesParticipant_data()
{
    QTest::addColumn<QString>("serverRole");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("list");
    QTest::newRow("participant") << "0" << true << "participants";
    QTest::newRow("bystander") << "1" << false << "bystanders";
    QTest::newRow("supervisor") << "2" << false << "supervisors";
    QTest::newRow("fourth group") << "3" << false << "fourth";
    QTest::newRow("unknown group") << "7" << false << "newly added";
}

void TestCourseParticipants::placeholderBecomesParticipant()
{
    QFETCH(QString, serverRole);
    QFETCH(bool, result);
    QFETCH(QString, list);
    auto c = course({entry("1", "0")});
    c->resetParticipantsForNewSession();
    QVERIFY(c->checkStudentStatus(500, true));
    CParticipantBean *placeholder = c->getParticipant(500);
    placeholder->mClassJoinedInData = true;

    QJsonObject reply = entry("500", serverRole, "小新");
    reply.insert("remark_name", "新同学");
    reply.insert("participant_user_id", "p-500");
    reply.insert("hand_raise_num", 2);
    CParticipantBean server(reply);
    server.courseId = "3001";
    server.userBriefInfo.userTrueName = "张小新";
    QCOMPARE(c->transferNewlyAddedParticipant(&server), result);

    // The course keeps its own record (and its live state) with the server's data.
    CParticipantBean *p = c->getParticipant(500);
    QCOMPARE(p, placeholder);
    QVERIFY(p->mClassJoinedInData);
    QCOMPARE(p->bystander, serverRole.toStdString());
    QCOMPARE(p->remarkName, std::string("新同学"));
    QCOMPARE(p->participantUserId, std::string("p-500"));
    QCOMPARE(p->courseId, std::string("3001"));
    QCOMPARE(p->handRaiseNum, 2);
    QCOMPARE(p->goldCupNum, 1);
    QCOMPARE(p->userBriefInfo.userTrueName, std::string("张小新"));
    QCOMPARE(p->userBriefInfo.userNickName, std::string("小新"));
    const QList<CParticipantBean *> *target = list == "participants" ? &c->participants
                                              : list == "bystanders" ? &c->bystanders
                                              : list == "supervisors" ? &c->supervisors
                                              : list == "fourth"      ? &c->mFourthGroup
                                                                      : &c->mArrayOfNewlyAddedStudents;
    QCOMPARE(target->count(p), 1);
    QCOMPARE(c->mArrayOfNewlyAddedStudents.count(p), list == "newly added" ? 1 : 0);
    // Once merged, the user is no placeholder any more.
    QCOMPARE(c->checkStudentStatus(500, false), false);
}

void TestCourseParticipants::transferRefusesListedParticipant()
{
    auto c = course({entry("1", "0", "one")});
    c->resetParticipantsForNewSession();
    CParticipantBean server(entry("1", "1", "changed"));
    QVERIFY(!c->transferNewlyAddedParticipant(&server));
    QCOMPARE(c->getParticipant(1)->userBriefInfo.userNickName, std::string("one"));
    QCOMPARE(c->participants.size(), 1);
    CParticipantBean stranger(entry("2", "0"));
    QVERIFY(!c->transferNewlyAddedParticipant(&stranger));
    QVERIFY(!c->transferNewlyAddedParticipant(nullptr));

    // A placeholder merged with a reply whose user id is a number keeps its id
    // text, so that it can still be found.
    QVERIFY(c->checkStudentStatus(600, true));
    CParticipantBean numeric(QJsonObject{{"bystander", "0"}, {"user_brief_info", QJsonObject{{"user_id", 600}}}});
    QVERIFY(c->transferNewlyAddedParticipant(&numeric));
    QVERIFY(c->getParticipant(600));
    QCOMPARE(c->getParticipant(600)->userBriefInfo.userId, std::string("600"));
}

// A bystander who shows activity is moved aside to be requested again; the
// server's answer must bring him back into a list, whatever his group.
// Every place taken by users of the message channel: the next ones wait in
// the order they joined it, one place each; a freed place goes to the first
// of them, never to a newcomer or an id outside the channel; one who left
// stops waiting; a listed student is known whatever waits.
void TestCourseParticipants::channelUsersWaitForAPlace()
{
    auto c = course({entry("1", "0")});
    c->resetParticipantsForNewSession();
    QSet<qint64> left;
    const auto inChannel = [&left](qint64 userId) { return !left.contains(userId); };
    const int places = CourseDetailBean::kMostPlaceholders + CourseDetailBean::kChannelPlaceholders;
    for (int i = 0; i < places; ++i)
        QVERIFY(c->checkStudentStatus(5000 + i, true, quint64(1 + i)));
    QVERIFY(c->placeholdersFull(true));
    // Seen in the order 903, 901, 902, 901; joined the channel 901 first.
    QVERIFY(!c->checkStudentStatus(903, true, 300));
    QVERIFY(!c->checkStudentStatus(901, true, 100));
    QVERIFY(!c->checkStudentStatus(902, true, 200));
    QVERIFY(!c->checkStudentStatus(901, true, 100));
    QCOMPARE(c->waitingForPlace(), 3);
    QVERIFY(!c->getParticipant(901));
    QVERIFY(!c->dropsUntracked(901, true));
    QVERIFY(c->dropsUntracked(904, false));
    QCOMPARE(c->admitNextWaiting(inChannel), qint64(0));

    // A place is freed: an id outside the channel does not take it.
    QVERIFY(c->forgetPlaceholder(5000, true));
    QVERIFY(!c->checkStudentStatus(904, true));
    QVERIFY(!c->getParticipant(904));
    QCOMPARE(c->admitNextWaiting(inChannel), qint64(901));
    QCOMPARE(c->getParticipant(901)->bystander, std::string("4"));
    QCOMPARE(c->admitNextWaiting(inChannel), qint64(0));
    // 902 left the channel before his turn; 903 too, which the class learns
    // only at the turn.
    QVERIFY(c->stopWaitingForPlace(902));
    QVERIFY(!c->checkStudentStatus(905, true, 400));
    left.insert(903);
    QVERIFY(c->forgetPlaceholder(5001, false));
    QCOMPARE(c->admitNextWaiting(inChannel), qint64(905));
    QCOMPARE(c->waitingForPlace(), 0);
    QVERIFY(!c->getParticipant(902));
    QVERIFY(!c->getParticipant(903));
    QVERIFY(c->isListed(1));
    QVERIFY(!c->isListed(901));

    // The list keeps those who joined first.
    for (int i = 0; i < CourseDetailBean::kMostWaitingForPlace; ++i)
        QVERIFY(!c->checkStudentStatus(10000 + i, true, quint64(1000 + i)));
    QCOMPARE(c->waitingForPlace(), CourseDetailBean::kMostWaitingForPlace);
    QVERIFY(!c->checkStudentStatus(20000, true, 5000));
    QVERIFY(!c->isWaitingForPlace(20000));
    QVERIFY(!c->checkStudentStatus(20001, true, 500));
    QVERIFY(c->isWaitingForPlace(20001));
    QCOMPARE(c->waitingForPlace(), CourseDetailBean::kMostWaitingForPlace);
    QVERIFY(c->forgetPlaceholder(5002, false));
    QCOMPARE(c->admitNextWaiting(inChannel), qint64(20001));
}

// A new session (a class entered again, the record kept) forgets who
// waited in the last one's channel: a newcomer outside the channel is looked
// up at once, and the channel's joins of the new session wait in their
// order.
void TestCourseParticipants::newSessionWaitsAfresh()
{
    auto c = course({entry("1", "0")});
    c->resetParticipantsForNewSession();
    const int places = CourseDetailBean::kMostPlaceholders + CourseDetailBean::kChannelPlaceholders;
    for (int i = 0; i < places; ++i)
        QVERIFY(c->checkStudentStatus(5000 + i, true, quint64(1 + i)));
    QVERIFY(!c->checkStudentStatus(901, true, 100));
    QCOMPARE(c->waitingForPlace(), 1);

    c->resetParticipantsForNewSession();
    QCOMPARE(c->waitingForPlace(), 0);
    QVERIFY(!c->isWaitingForPlace(901));
    QVERIFY(!c->placeholdersFull(false));
    // Seen only on the data stream.
    QVERIFY(!c->dropsUntracked(777, false));
    QVERIFY(c->checkStudentStatus(777, true, 0));
    QCOMPARE(c->getParticipant(777)->bystander, std::string("4"));
    // The new session's joins, in their order.
    for (int i = 1; i < places; ++i)
        QVERIFY(c->checkStudentStatus(6000 + i, true, quint64(i)));
    QVERIFY(!c->checkStudentStatus(902, true, 200));
    QVERIFY(!c->checkStudentStatus(901, true, 100));
    QVERIFY(c->forgetPlaceholder(777, false));
    QCOMPARE(c->admitNextWaiting([](qint64) { return true; }), qint64(901));
}

void TestCourseParticipants::bystanderNeverLeavesEveryList()
{
    auto c = course({entry("1", "0")}, {entry("30", "1", "家长"), entry("31", "1")});
    c->resetParticipantsForNewSession();
    CParticipantBean *p = c->getParticipant(30);
    QVERIFY(c->checkStudentStatus(30, true));
    QVERIFY(!c->bystanders.contains(p));
    QCOMPARE(c->mArrayOfNewlyAddedStudents, QList<CParticipantBean *>{p});

    // The server still lists him as a bystander: back among the bystanders.
    CParticipantBean stillBystander(entry("30", "1", "家长"));
    QVERIFY(!c->transferNewlyAddedParticipant(&stillBystander));
    QVERIFY(c->bystanders.contains(p));
    QVERIFY(c->mArrayOfNewlyAddedStudents.isEmpty());
    QCOMPARE(c->getParticipant(30), p);

    // Seen again: moved aside a second time, and now the server lists him as a student.
    QVERIFY(c->checkStudentStatus(30, true));
    CParticipantBean nowStudent(entry("30", "0", "家长"));
    QVERIFY(c->transferNewlyAddedParticipant(&nowStudent));
    QVERIFY(c->participants.contains(p));
    QVERIFY(!c->bystanders.contains(p));
    QVERIFY(c->mArrayOfNewlyAddedStudents.isEmpty());
    // A third sighting changes nothing: he is a participant now.
    QVERIFY(!c->checkStudentStatus(30, true));
}

void TestCourseParticipants::resetKeepsMovedBystanderAndDropsPlaceholder()
{
    auto c = course({entry("1", "0")}, {entry("30", "1"), entry("31", "1")});
    c->resetParticipantsForNewSession();
    CParticipantBean *bystander = c->getParticipant(30);
    QVERIFY(c->checkStudentStatus(30, true));  // moved aside, no answer yet
    QVERIFY(c->checkStudentStatus(900, true)); // a placeholder
    CParticipantBean *placeholder = c->getParticipant(900);
    placeholder->mClassJoinedInData = true;    // the class may still point at it

    c->resetParticipantsForNewSession();
    QVERIFY(c->bystanders.contains(bystander));
    QCOMPARE(c->getParticipant(30), bystander);
    QCOMPARE(c->getParticipant(900), nullptr);
    QVERIFY(c->mArrayOfNewlyAddedStudents.isEmpty());
    // Dropped, not deleted: still readable until the course goes.
    QVERIFY(placeholder->mClassJoinedInData);
    // A reset counts from zero again.
    QVERIFY(c->checkStudentStatus(900, true));
    QVERIFY(c->getParticipant(900) != nullptr);
}

void TestCourseParticipants::homeworkStatus()
{
    TestClock clock(1700000000000);
    auto c = course({entry("1", "0"), entry("2", "0")});
    c->resetParticipantsForNewSession();
    CParticipantBean *p = c->getParticipant(1);

    c->onsiteHomeworkStatusToTwo(1);
    QCOMPARE(p->mOnSiteHomeworkStatus, 0);
    c->onsiteHomeworkStatusToFourOrOne(1, true);
    QCOMPARE(p->mOnSiteHomeworkStatus, 0);
    c->onsiteHomeworkStatusToOneOrThree(1);
    QCOMPARE(p->mOnSiteHomeworkStatus, 1);
    QCOMPARE(p->mTimeStampOnSiteHomeworkUpdate, clock.now());
    clock.advance(10);
    c->onsiteHomeworkStatusToTwo(1);
    QCOMPARE(p->mOnSiteHomeworkStatus, 2);
    QCOMPARE(p->mTimeStampOnSiteHomeworkUpdate, clock.now());
    c->onsiteHomeworkStatusToFourOrOne(1, true);
    QCOMPARE(p->mOnSiteHomeworkStatus, 4);
    c->onsiteHomeworkStatusToFourOrOne(1, false);
    QCOMPARE(p->mOnSiteHomeworkStatus, 1);
    c->onsiteHomeworkStatusToOneOrThree(1);
    QCOMPARE(p->mOnSiteHomeworkStatus, 3);
    c->onsiteHomeworkStatusToOneOrThree(404); // nobody: nothing happens

    c->resetOnsiteHomeworkStatus();
    QCOMPARE(p->mOnSiteHomeworkStatus, 0);
    QCOMPARE(p->mTimeStampOnSiteHomeworkUpdate, 0);
}

void TestCourseParticipants::lookAlikeNames_data()
{
    QTest::addColumn<QStringList>("names"); // of the students 1, 2, ...
    QTest::addColumn<QStringList>("shown");

    const QString cyrillicA(QChar(0x410));
    const QString greekO(QChar(0x39F));
    const QString jose = QStringLiteral("Jos") + QChar(0xE9);
    QTest::newRow("all apart") << QStringList{"Anna", "Oscar", "Leo"} << QStringList{"Anna", "Oscar", "Leo"};
    QTest::newRow("Latin and Cyrillic A")
        << QStringList{"Anna", cyrillicA + "nna", "Leo"} << QStringList{"Anna（1）", cyrillicA + "nna（2）", "Leo"};
    QTest::newRow("Latin and Greek O") << QStringList{"Oscar", greekO + "scar"}
                                       << QStringList{"Oscar（1）", greekO + "scar（2）"};
    QTest::newRow("composed and decomposed") << QStringList{jose, QStringLiteral("Jose") + QChar(0x301)}
                                             << QStringList{jose + "（1）", jose + "（2）"};
    QTest::newRow("the same name") << QStringList{"小明", "小明", "小红"} << QStringList{"小明（1）", "小明（2）", "小红"};
    QTest::newRow("names that draw nothing")
        << QStringList{QString(QChar(0x2800)), QString(QChar(0x3164)), QString(QChar(0xFFA0)), "Leo"}
        << QStringList{"无备注（1）", "无备注（2）", "无备注（3）", "Leo"};
    // A name like another's shown text, number and all.
    QTest::newRow("another's number taken") << QStringList{"Anna", "Anna", "Anna（1）"}
                                            << QStringList{"Anna（1）", "Anna（2）", "Anna（1）（3）"};
    QTest::newRow("another's number drawn alike")
        << QStringList{"Anna", "Anna", "Anna(1)", QStringLiteral("Anna（１）"), "Anna ( 2 )"}
        << QStringList{"Anna（1）", "Anna（2）", "Anna(1)（3）", QStringLiteral("Anna（１）（4）"), "Anna ( 2 )（5）"};
    QTest::newRow("a number imitated with nobody alike") << QStringList{"Leo", "Anna（7）"}
                                                         << QStringList{"Leo", "Anna（7）（2）"};
    // Another's shown number followed by what is no letter, or with a digit
    // of another script, is numbered all the same.
    QTest::newRow("another's number with a stop, marks or a comma after it")
        << QStringList{"Anna", "Anna", "Anna（1）.", QStringLiteral("Anna（1）") + QChar(0x0323),
                       QStringLiteral("Anna（1）") + QChar(0x02CC), QStringLiteral("Anna（1）") + QChar(0xFF64),
                       QStringLiteral("Anna（1）") + QChar(0x0358)}
        << QStringList{"Anna（1）", "Anna（2）", "Anna（1）.（3）", QStringLiteral("Anna（1）") + QChar(0x0323) + "（4）",
                       QStringLiteral("Anna（1）") + QChar(0x02CC) + "（5）",
                       QStringLiteral("Anna（1）") + QChar(0xFF64) + "（6）",
                       QStringLiteral("Anna（1）") + QChar(0x0358) + "（7）"};
    QTest::newRow("a number with a Devanagari digit")
        << QStringList{"Anna", "Anna", QStringLiteral("Anna（5") + QChar(0x0966) + QStringLiteral("1）")}
        << QStringList{"Anna（1）", "Anna（2）", QStringLiteral("Anna（5") + QChar(0x0966) + QStringLiteral("1）（3）")};
    QTest::newRow("a student's own number beside his name alone")
        << QStringList{"Anna", "Anna（20001）"} << QStringList{"Anna", "Anna（20001）（2）"};
    QTest::newRow("another's number in brackets of other shapes")
        << QStringList{"Anna", "Anna", QStringLiteral("Anna❪1❫"), QStringLiteral("Anna⟮2⟯"), QStringLiteral("Anna⦅1⦆")}
        << QStringList{"Anna（1）", "Anna（2）", QStringLiteral("Anna❪1❫（3）"), QStringLiteral("Anna⟮2⟯（4）"),
                       QStringLiteral("Anna⦅1⦆（5）")};
    QTest::newRow("a number with letters drawn as digits")
        << QStringList{"Anna", "Anna", "Anna(l)"} << QStringList{"Anna（1）", "Anna（2）", "Anna(l)（3）"};
    QTest::newRow("brackets that are no number") << QStringList{"小明（三班）", "Leo(B)"}
                                                 << QStringList{"小明（三班）", "Leo(B)"};
    // The nameless carries his number: the student named so stands apart.
    QTest::newRow("the nameless and a student named so")
        << QStringList{QString(), QStringLiteral("无备注")} << QStringList{"无备注（1）", "无备注"};
    // Numbered, "Anna" of 1 shows as "Anna（1）": the name that shows so,
    // and the next that then shows like it, are numbered in turn.
    QTest::newRow("a chain of likenesses") << QStringList{"Anna", QStringLiteral("Аnna"), "Anna（1）", "Anna（1）（3）"}
                                           << QStringList{"Anna（1）", QStringLiteral("Аnna（2）"), "Anna（1）（3）",
                                                          "Anna（1）（3）（4）"};
    QTest::newRow("a right-to-left name imitating a number")
        << QStringList{QStringLiteral("שרה（1）"), QStringLiteral("שרה")}
        << QStringList{QChar(0x2068) + QStringLiteral("שרה（1）") + QChar(0x2069) + "（1）",
                       QChar(0x2068) + QStringLiteral("שרה") + QChar(0x2069)};
}

void TestCourseParticipants::lookAlikeNames()
{
    // What the answers and the other places that name a student by his
    // display name show.
    QFETCH(QStringList, names);
    QFETCH(QStringList, shown);
    QJsonArray students;
    for (int i = 0; i < names.size(); ++i)
        students.append(entry(QString::number(i + 1), "0", names[i]));
    const auto c = course(students);
    QStringList got;
    for (const CParticipantBean *p : c->participants)
        got << QString::fromStdString(p->getDisplayName());
    QCOMPARE(got, shown);
    QVERIFY(c->markLookAlikeNames().isEmpty());
    // No two shown texts alike, but where both carry their own numbers.
    for (const CParticipantBean *a : c->participants) {
        for (const CParticipantBean *b : c->participants) {
            const QString shownA = QString::fromStdString(a->getDisplayName());
            const QString shownB = QString::fromStdString(b->getDisplayName());
            if (a == b || OutsideText::lookAlikeKey(shownA) != OutsideText::lookAlikeKey(shownB))
                continue;
            QVERIFY2(!StudentName::numberIn(shownA, a->mUserId).isEmpty()
                         && !StudentName::numberIn(shownB, b->mUserId).isEmpty(),
                     qPrintable(shownA + " / " + shownB));
        }
    }
}

// A class entered again with the board kept takes the course detail's
// listing of that entry: a renamed student shows his new name and numbers
// are given anew; a student listed again keeps his record, one no longer
// listed is let go, a new one is there.
void TestCourseParticipants::listingOfAnotherEntry()
{
    auto c = course({entry("1", "0", "Anna"), entry("2", "0", "Anna"), entry("3", "0", "Leo")},
                    {entry("30", "1", "家长")});
    c->resetParticipantsForNewSession();
    CParticipantBean *first = c->getParticipant(1);
    QCOMPARE(first->getDisplayName(), std::string("Anna（1）"));
    const quint64 listing = c->listingGeneration();

    c->takeListing(QJsonObject{
        {"participants", QJsonArray{entry(QString::number(kTeacherId), "0", "老师"), entry("1", "0", "Anna"),
                                    entry("2", "0", "Bea"), entry("4", "0", "Leo")}},
        {"bystanders", QJsonArray{entry("30", "1", "王家长")}}});
    c->resetParticipantsForNewSession();
    QCOMPARE(ids(c->participants), (QStringList{"1", "2", "4"}));
    QCOMPARE(c->getParticipant(1), first);
    QCOMPARE(first->getDisplayName(), std::string("Anna"));
    QCOMPARE(c->getParticipant(2)->getDisplayName(), std::string("Bea"));
    QCOMPARE(c->getParticipant(4)->getDisplayName(), std::string("Leo"));
    QCOMPARE(c->getParticipant(30)->getDisplayName(), std::string("王家长"));
    QVERIFY(!c->getParticipant(3));
    QVERIFY(!c->getParticipant(kTeacherId) || c->getParticipant(kTeacherId)->bystander != "0");
    QVERIFY(c->listingGeneration() != listing);
}

QTEST_GUILESS_MAIN(TestCourseParticipants)
void TestCourseParticipants::envelopeStamps_data()
{
    // His envelopes as "stamp@arrival on the clock that never steps" (then
    // "~wall" when our wall clock read otherwise, "#n" for what it says when
    // that matters, and a trailing " d" for a drawing, which is not taken in
    // order), read in turn; what each was ('h' handled, 'o' handled with its
    // stamp far from his clock, 'x' dropped as a copy), his clock learnt at
    // the end (arrival - stamp; kUnknown while it is not), and his mark.
    QTest::addColumn<QStringList>("envelopes");
    QTest::addColumn<QString>("verdicts");
    QTest::addColumn<qint64>("clock");
    QTest::addColumn<qint64>("mark");
    const qint64 t = 1700000000000;
    const qint64 day = 86400000;
    const qint64 minutes3 = 180000;
    const auto at = [](qint64 tm, qint64 arrival) { return QStringLiteral("%1@%2").arg(tm).arg(arrival); };
    const auto onWall = [](qint64 tm, qint64 arrival, qint64 wall) {
        return QStringLiteral("%1@%2~%3").arg(tm).arg(arrival).arg(wall);
    };
    QTest::newRow("same clock, quickest delivery 40 ms")
        << QStringList{at(t, t + 40), at(t + 1000, t + 1900), at(t + 5000, t + 5040)} << "hhh" << 40ll << t + 5000;
    // Until two of his envelopes agree he is believed nothing.
    QTest::newRow("one envelope") << QStringList{at(t + 600000, t + 30)} << "h" << kUnknown << 0ll;
    QTest::newRow("clock ten minutes behind")
        << QStringList{at(t - 600000, t + 30), at(t - 590000, t + 10030)} << "hh" << 600030ll << t - 590000;
    // A message held up on the way was sent long before it came; one
    // further behind his clock than a delivery takes came late or his clock
    // was put back.
    QTest::newRow("a late message")
        << QStringList{at(t, t + 20), at(t + 50, t + 70), at(t + 100, t + 1600)} << "hhh" << 20ll << t + 100;
    QTest::newRow("a message 3 s late, or his clock put back 3 s")
        << QStringList{at(t, t + 20), at(t + 50, t + 70), at(t + 100, t + 3100)} << "hho" << 20ll << t + 50;
    QTest::newRow("one stamp a day ahead moves nothing")
        << QStringList{at(t, t + 20), at(t + 50, t + 70), at(t + day, t + 100), at(t + 150, t + 170)} << "hhoh"
        << 20ll << t + 150;
    // Far behind his clock and ours, yet no copy of one taken: his.
    QTest::newRow("one stamp a day behind moves nothing")
        << QStringList{at(t, t + 20), at(t + 50, t + 70), at(t - day, t + 100), at(t + 150, t + 170)} << "hhoh"
        << 20ll << t + 150;
    // The first of a session is the wrong one: the next two agree; a late
    // copy of it is still known.
    QTest::newRow("first stamp a day ahead")
        << QStringList{at(t + day, t + 10), at(t, t + 20), at(t + 50, t + 70), at(t + day, t + 200)} << "hhhx"
        << 20ll << t + 50;
    QTest::newRow("first stamp a day behind")
        << QStringList{at(t - day, t + 10), at(t, t + 20), at(t + 50, t + 70)} << "hhh" << 20ll << t + 50;
    // A copy of one stamp is no second opinion on his clock.
    QTest::newRow("a wrong stamp and its copy")
        << QStringList{at(t + day, t + 10), at(t + day, t + 15), at(t, t + 20), at(t + 50, t + 70)} << "hxhh"
        << 20ll << t + 50;
    // One older than his last is no copy.
    QTest::newRow("copies are dropped, an older one is his")
        << QStringList{at(t, t + 20), at(t, t + 25), at(t + 50, t + 70), at(t + 50, t + 80), at(t + 40, t + 90)}
        << "hxhxh" << 20ll << t + 50;
    // A copy says what the first said.
    QTest::newRow("a stamp used again saying something else")
        << QStringList{at(t, t + 20) + "#1", at(t + 50, t + 70) + "#2", at(t, t + 90) + "#3", at(t, t + 95) + "#3"}
        << "hhhx" << 20ll << t + 50;
    // His clock runs no faster than ours: stamps ahead of it move nothing,
    // however many agree or however small each step.
    QTest::newRow("a clock set a minute ahead is not followed")
        << QStringList{at(t, t + 20), at(t + 50, t + 70), at(t + 60100, t + 100), at(t + 60200, t + 200),
                       at(t + 60300, t + 300), at(t + 60400, t + 400)}
        << "hhoooo" << 20ll << t + 50;
    {
        QStringList walk{at(t, t + 20), at(t + 50, t + 70)};
        QString verdicts = QStringLiteral("hh");
        for (int i = 1; i <= 100; ++i) {
            walk << at(t + 50 + 4900 * i, t + 70 + 10 * i);
            verdicts += QLatin1Char('o');
        }
        walk << at(t + 1100, t + 1120) << at(t + 1150, t + 1170);
        QTest::newRow("100 stamps 4.9 s apart within a second, then his own")
            << walk << verdicts + QStringLiteral("hh") << 20ll << t + 1150;
    }
    QTest::newRow("three stamps agreeing a day ahead, then his own")
        << QStringList{at(t, t + 20), at(t + 50, t + 70), at(t + day, t + 100), at(t + day + 10, t + 110),
                       at(t + day + 20, t + 120), at(t + 150, t + 170)}
        << "hhoooh" << 20ll << t + 150;
    // His first two agree on a clock a day ahead; then it reads ours: it was
    // put right. A late copy of one from the wrong clock is still known.
    QTest::newRow("his first two a day ahead, then his clock put right")
        << QStringList{at(t + day, t + 10), at(t + day + 50, t + 60), at(t + 100, t + 120), at(t + 150, t + 170),
                       at(t + day + 50, t + 200)}
        << "hhhhx" << 20ll << t + 150;
    // Far from ours, it only goes back to ours.
    QTest::newRow("his clock a day ahead, one stamp an hour behind ours")
        << QStringList{at(t + day, t + 10), at(t + day + 50, t + 60), at(t - 3600000, t + 100),
                       at(t + day + 150, t + 170)}
        << "hhoh" << 10 - day << t + day + 150;
    // Put back by minutes: the first after it is far from his clock, the
    // next agrees with it and his clock is learnt again. Nothing is lost.
    QTest::newRow("his clock put back 3 minutes")
        << QStringList{at(t, t + 20), at(t + 50, t + 70), at(t + 100 - minutes3, t + 120),
                       at(t + 150 - minutes3, t + 170)}
        << "hhoh" << minutes3 + 20 << t + 150 - minutes3;
    // Our clock that never steps started 3 minutes ahead of the time (our
    // wall clock was put right since); his clock, 3 minutes fast, reads the
    // time on the steady one. Put right, it reads our wall clock.
    QTest::newRow("our clock put right since the start, his put right now")
        << QStringList{onWall(t, t + 20, t + 20 - minutes3), onWall(t + 50, t + 70, t + 70 - minutes3),
                       onWall(t + 100 - minutes3, t + 120, t + 120 - minutes3),
                       onWall(t + 150 - minutes3, t + 170, t + 170 - minutes3)}
        << "hhhh" << minutes3 + 20 << t + 150 - minutes3;
    // Put back a little: every later stamp is behind his clock by less
    // than tells a step; four in a row and it is learnt.
    QTest::newRow("his clock put back 300 ms, learnt from four in a row")
        << QStringList{at(t, t + 20), at(t + 50, t + 70), at(t - 200, t + 120), at(t - 150, t + 190),
                       at(t - 100, t + 230), at(t - 50, t + 260), at(t + 10, t + 300)}
        << "hhhhhhh" << 310ll << t + 50;
    QTest::newRow("slower deliveries now and then are not a clock put back")
        << QStringList{at(t, t + 20), at(t + 50, t + 70), at(t + 100, t + 400), at(t + 150, t + 450),
                       at(t + 200, t + 220), at(t + 250, t + 550), at(t + 300, t + 320)}
        << "hhhhhhh" << 20ll << t + 300;
    QTest::newRow("drawing is not taken in order")
        << QStringList{at(t, t + 20) + " d", at(t, t + 20) + " d", at(t - 10, t + 30) + " d"} << "hhh" << 20ll
        << 0ll;
    QTest::newRow("times no clock reads")
        << QStringList{at(-5, t), at(std::numeric_limits<qint64>::max(), t + 5), at(t, t + 50), at(t + 10, t + 60)}
        << "xohh" << 50ll << t + 10;
}

void TestCourseParticipants::envelopeStamps()
{
    QFETCH(QStringList, envelopes);
    QFETCH(QString, verdicts);
    QFETCH(qint64, clock);
    QFETCH(qint64, mark);
    CParticipantBean p;
    QString seen;
    qint64 lastArrival = 0;
    for (const QString &envelope : envelopes) {
        const QString stamp = envelope.section(QLatin1Char(' '), 0, 0);
        const QStringList parts = stamp.section(QLatin1Char('#'), 0, 0).split(QRegularExpression(QStringLiteral("[@~]")));
        lastArrival = parts.at(1).toLongLong();
        const qint64 wall = parts.size() > 2 ? parts.at(2).toLongLong() : lastArrival;
        const bool ordered = !envelope.endsWith(QLatin1String(" d"));
        const CParticipantBean::EnvelopeStamp read = p.readEnvelopeStamp(
            parts.at(0).toLongLong(), lastArrival, wall, ordered, stamp.section(QLatin1Char('#'), 1, 1).toULongLong());
        seen += !read.fresh ? 'x' : read.outlying ? 'o' : 'h';
        // Never before it came, whatever the stamp says.
        QCOMPARE(read.sentAt, lastArrival);
        if (read.fresh && ordered)
            QCOMPARE(p.mLastHeardAtMs, lastArrival);
    }
    QCOMPARE(seen, verdicts);
    QCOMPARE(p.mClockOffsetKnown ? p.mClockOffsetMs : kUnknown, clock);
    QCOMPARE(p.mTimeStampOfLastStudentMessage, mark);
    // A new session learns his clock afresh.
    p.resetLiveState();
    QCOMPARE(p.mTimeStampOfLastStudentMessage, 0ll);
    QCOMPARE(p.mLastHeardAtMs, 0ll);
    const CParticipantBean::EnvelopeStamp again = p.readEnvelopeStamp(1700000000000, lastArrival, lastArrival, true);
    QVERIFY(again.fresh && !again.outlying);
    QCOMPARE(again.sentAt, lastArrival);
    QVERIFY(!p.mClockOffsetKnown);
}

void TestCourseParticipants::clockHistories_data()
{
    // His clock's error (stamp minus true time) before and after it is
    // stepped, and when the step comes against the first question's start.
    QTest::addColumn<qint64>("before");
    QTest::addColumn<qint64>("after");
    QTest::addColumn<qint64>("stepFromStart");
    const qint64 s = 1000;
    const struct
    {
        const char *name;
        qint64 before;
        qint64 after;
    } histories[] = {
        {"right", 0, 0},
        {"3 s fast", 3 * s, 3 * s},
        {"3 s slow", -3 * s, -3 * s},
        {"40 s fast", 40 * s, 40 * s},
        {"1 s fast, set right", 1 * s, 0},
        {"3 s fast, set right", 3 * s, 0},
        {"40 s fast, set back 30 s", 40 * s, 10 * s},
        {"30 s slow, set right", -30 * s, 0},
        {"stepped back 1 s", 0, -1 * s},
        {"stepped back 3 s", 0, -3 * s},
        {"stepped back 30 s", 0, -30 * s},
        {"stepped back 60 s", 0, -60 * s},
        {"stepped back 3 min", 0, -180 * s},
        {"stepped back 0.2 s", 0, -200},
        {"stepped back 0.45 s", 0, -450},
        {"stepped back 1.9 s", 0, -1900},
        {"stepped forward 1 s", 0, 1 * s},
        {"stepped forward 3 s", 0, 3 * s},
        {"stepped forward 30 s", 0, 30 * s},
        {"stepped forward 60 s", 0, 60 * s},
    };
    for (const auto &h : histories) {
        QTest::newRow(qPrintable(QStringLiteral("%1, 1 s before a question").arg(QLatin1String(h.name))))
            << h.before << h.after << -s;
        QTest::newRow(qPrintable(QStringLiteral("%1, mid-question").arg(QLatin1String(h.name))))
            << h.before << h.after << 2 * s;
    }
}

void TestCourseParticipants::clockHistories()
{
    QFETCH(qint64, before);
    QFETCH(qint64, after);
    QFETCH(qint64, stepFromStart);
    // An honest student sends an envelope every 250 ms for 100 s, each over
    // both paths (the second copy 20 ms behind the first), delivered in 40 to
    // 190 ms. Questions start at 20 s and 80 s; his clock is stepped near the
    // first. Teacher's times are on her clock that never steps.
    const qint64 t0 = 1700000000000;
    const qint64 questions[] = {t0 + 20000, t0 + 80000};
    const qint64 stepAt = questions[0] + stepFromStart;
    struct Arrival
    {
        qint64 at;
        qint64 sent;
        qint64 tm;
        bool copy;
        quint64 content;
    };
    std::vector<Arrival> arrivals;
    for (int k = 0; k < 400; ++k) {
        const qint64 sent = t0 + 250 * k;
        const qint64 tm = sent + (sent < stepAt ? before : after);
        const qint64 delay = 40 + (k * 53) % 150;
        // What he says differs from one envelope to the next; a stamp of his
        // clock put back may be one he used before.
        arrivals.push_back(Arrival{sent + delay, sent, tm, false, quint64(k)});
        arrivals.push_back(Arrival{sent + delay + 20, sent, tm, true, quint64(k)});
    }
    std::stable_sort(arrivals.begin(), arrivals.end(),
                     [](const Arrival &a, const Arrival &b) { return a.at < b.at; });

    CParticipantBean p;
    int dropped = 0;          // new envelopes dropped
    int droppedAfterStep = 0; // of the next 40 after his clock was stepped
    int copiesTaken = 0;      // second copies not dropped
    int judgedBefore = 0;     // sent after a question started, judged sent before it
    int inFirst4s = 0;        // ... of them in a question's first 4 s
    for (const Arrival &a : arrivals) {
        const CParticipantBean::EnvelopeStamp stamp = p.readEnvelopeStamp(a.tm, a.at, a.at, true, a.content);
        if (a.copy) {
            copiesTaken += stamp.fresh ? 1 : 0;
            continue;
        }
        if (!stamp.fresh) {
            ++dropped;
            if (a.sent >= stepAt && a.sent < stepAt + 40 * 250)
                ++droppedAfterStep;
            continue;
        }
        QVERIFY(stamp.sentAt <= a.at);
        const qint64 *started = std::upper_bound(std::begin(questions), std::end(questions), a.at);
        if (started == std::begin(questions))
            continue;
        const qint64 start = *(started - 1);
        if (a.sent >= start && stamp.sentAt < start) {
            ++judgedBefore;
            if (a.sent < start + 4000)
                ++inFirst4s;
        }
    }
    std::fprintf(stderr, "FIGURES %s: %d dropped (%d of the next 40 after the step), %d copies taken, %d answers "
                 "sent after a start judged before it (%d in a first 4 s)\n",
                 QTest::currentDataTag(), dropped, droppedAfterStep, copiesTaken, judgedBefore, inFirst4s);
    QCOMPARE(dropped, 0);
    QCOMPARE(copiesTaken, 0);
    QCOMPARE(judgedBefore, 0);
    // A clock put back, by a step or a little, is learnt: his clock is what
    // his deliveries of 40 to 190 ms say. (One put forward is not followed
    // beyond what a delivery may save.)
    if (after <= before) {
        QVERIFY2(p.mClockOffsetMs >= 40 - after && p.mClockOffsetMs <= 190 - after,
                 qPrintable(QString::number(p.mClockOffsetMs)));
    }
}

#include "tst_courseparticipants.moc"
