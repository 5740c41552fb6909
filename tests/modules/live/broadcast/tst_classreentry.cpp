// A class entered twice, the board kept as a teacher keeps it ("保留板书"),
// through the class harness (stand-in service on 127.0.0.1, stand-in SDK
// whose every channel runs through the loopback relay in a child process,
// simulated students who raise their hands and chat). The names a teacher
// reads are checked where she reads them: the tiles, the raised-hand notices,
// the discussion's headers and the student list's records.
// - Names: three students named "Anna", "Anna" and "Anna（20001）" are shown
//   apart, each with his own number; renamed in the course detail before the
//   second entry, each shows his new name there, the numbers given anew.
// - Waiting list: a first entry whose look-up places are full and where one
//   login waits for a place; entered again, a newcomer who is not in the
//   message channel is looked up and seen with his hand.
// - Tokens: the service issues them per entry and the relay refuses those
//   of an earlier entry; every entry joins the media channel and logs in to
//   the message channel with its own, the board kept or not.

#include "MainWindowProbe.h"
#include "../../../relay/ChildProgram.h"
#include "ClassHarness.h"
#include "ClassroomDialogKit.h"
#include "MadeUpIdFlood.h"
#include "ServiceFixtures.h"
#include "SimStudent.h"
#include "ToastTexts.h"

#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/login/LoginManager.h"
#include "platform/http/ApiPaths.h"
#include "utils/text/StudentName.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kFirst = 20001;
constexpr qint64 kSecond = 20002;
constexpr qint64 kThird = 20003;
constexpr int kPublicEnvelope = 5;
const QString kKeepBoard = QStringLiteral("保存这节课之前的板书？");

CourseDetailBean *course()
{
    return TQDataModelBean::m_pOngoingCourse;
}

QString shownName(qint64 id)
{
    const CParticipantBean *p = course() ? course()->getParticipant(id) : nullptr;
    return p ? QString::fromStdString(p->getDisplayName()) : QString();
}

using MainWindowProbe::itemOf;
using MainWindowProbe::visibleItems;

QString textOfChild(QQuickItem *item, const QString &name)
{
    for (QQuickItem *child : visibleItems(item, name))
        return child->property("text").toString();
    return QString();
}

// A name as a place shows it: whole, or cut before its number with "…".
bool showsName(const QString &text, const QString &shown, qint64 id)
{
    if (text == shown)
        return true;
    const QString number = StudentName::numberIn(shown, id);
    return text.contains(QChar(0x2026)) && text.endsWith(number)
           && shown.startsWith(text.left(text.indexOf(QChar(0x2026))));
}

// The user's record as the participant look-up of the service gives it.
QJsonObject participantRecord(qint64 userId)
{
    return QJsonObject{{"participant_user_id", QStringLiteral("p%1").arg(userId)},
                       {"bystander", "0"},
                       {"remark_name", QStringLiteral("新同学%1").arg(userId)},
                       {"user_brief_info",
                        QJsonObject{{"user_id", QString::number(userId)}, {"user_nick_name", QStringLiteral("小新")}}}};
}

int handsShown(const QSignalSpy &shown, qint64 userId)
{
    int n = 0;
    for (const QList<QVariant> &args : shown)
        n += args.first().toJsonObject().value("userID").toString() == QString::number(userId) ? 1 : 0;
    return n;
}

} // namespace

class TestClassReentry : public QObject
{
    Q_OBJECT

    ChildProgram m_relay{qEnvironmentVariable("VELTRO_RELAY_BINARY")};
    // Where the service counts the entries of the tokens it issues, and the
    // relay reads them.
    QTemporaryDir m_tokenEntries;
    std::unique_ptr<ClassHarness> m_harness;

    QQuickView *view() const { return m_harness->window()->quickView(); }
    QQuickItem *page() const { return view()->rootObject(); }
    // Enters the class afresh (a new course record) or again, the board
    // kept; true once it teaches with both channels joined.
    bool enter(bool again);
    // Every place the teacher reads the names of the three: their tiles, the
    // notices of their raised hands, the headers of their chat and the list.
    void checkNamesShown(const QMap<qint64, QString> &expected);
    // A newcomer the list does not hold, outside the message channel, raises
    // his hand: ms until the teacher sees it.
    qint64 newcomerSeen(qint64 userId);

private slots:
    void initTestCase();
    void cleanupTestCase();
    void namesOfEachEntry();
    void newcomerAfterEnteringAgain();
};

void TestClassReentry::initTestCase()
{
    // The SDK reads its relay at its first use: before the harness. The
    // relay checks the tokens with the secret and the entries the harness's
    // service issues them with.
    QVERIFY(m_tokenEntries.isValid());
    qputenv("RTSDK_MEDIA_SECRET", QByteArray::number(QRandomGenerator::system()->generate64(), 16)
                                      + QByteArray::number(QRandomGenerator::system()->generate64(), 16));
    qputenv("RTSDK_TOKEN_ENTRIES", QFile::encodeName(m_tokenEntries.path()));
    m_relay.start({QStringLiteral("--port"), QStringLiteral("0")});
    QVERIFY2(m_relay.waitForLine(QStringLiteral("listening on 127.0.0.1:")), qPrintable(m_relay.dump()));
    const QString line = m_relay.firstLine(QStringLiteral("listening on"));
    qputenv("RTSDK_RELAY", "127.0.0.1:" + line.section(QLatin1Char(':'), -1).trimmed().toLatin1());
    m_harness = std::make_unique<ClassHarness>();
    QVERIFY(m_harness->isReady());
}

void TestClassReentry::cleanupTestCase()
{
    if (m_harness)
        m_harness->close();
    m_harness.reset();
    m_relay.kill();
}

bool TestClassReentry::enter(bool again)
{
    m_harness->close();
    if (!again) {
        delete TQDataModelBean::m_pOngoingCourse;
        TQDataModelBean::m_pOngoingCourse = nullptr;
    }
    // The first button keeps the board, as the box offers it.
    m_harness->answerDialogs(ModalAnswerer::PressFirst);
    const int boxes = m_harness->dialogTexts().size();
    const int refusals = m_relay.count(QStringLiteral("refused"));
    if (!m_harness->open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 1500)))
        return false;
    // The start forgets its boxes once it teaches.
    const bool asked = QTest::qWaitFor([&] { return m_harness->dialogTexts().mid(boxes).join('\n').contains(kKeepBoard); },
                                       again ? 10000 : 0);
    if (!m_harness->waitForTeaching() || asked != again || !course())
        return false;
    // Teaching starts after a while without the channels too: both joined.
    const TQLiveBroadCastContext *context = m_harness->window()->context();
    if (!context->mediaConnected || !context->dataConnected) {
        qWarning("media joined %d, message channel %d; relay: %s", context->mediaConnected, context->dataConnected,
                 qPrintable(m_relay.dump()));
        return false;
    }
    return m_relay.count(QStringLiteral("refused")) == refusals;
}

void TestClassReentry::checkNamesShown(const QMap<qint64, QString> &expected)
{
    clearAllToasts();
    std::vector<std::unique_ptr<SimStudent>> students;
    for (qint64 id : expected.keys()) {
        students.push_back(std::make_unique<SimStudent>(id, ClassHarness::kCourseScheduleID));
        QVERIFY(students.back()->enter());
    }
    for (qint64 id : expected.keys())
        QCOMPARE(shownName(id), expected.value(id));
    QTRY_VERIFY_WITH_TIMEOUT(course()->getOnlineUserIds().size() >= expected.size(), kWaitMs);

    // The list's records.
    for (qint64 id : expected.keys())
        QCOMPARE(m_harness->window()->requestCourseScheduleParticipant(id).value("userName").toString(),
                 expected.value(id));
    // The tiles.
    for (qint64 id : expected.keys()) {
        QQuickItem *tile = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((tile = itemOf(page(), QStringLiteral("studentVideo"), id)) != nullptr, kWaitMs);
        QTRY_VERIFY2(showsName(textOfChild(tile, QStringLiteral("tileName")), expected.value(id), id),
                     qPrintable(textOfChild(tile, QStringLiteral("tileName"))));
    }
    // Raised hands: the notices.
    QSignalSpy hands(m_harness->window()->teachingAssistant(), &TQTeachingAssistant::addRaiseHandMessage_signal);
    for (const auto &student : students)
        QCOMPARE(student->sendEnvelope(QStringLiteral("[-1,110,%1]").arg(student->uid()), kControlEnvelope), 0);
    QTRY_COMPARE_WITH_TIMEOUT(hands.size(), int(students.size()), kWaitMs);
    QVERIFY(ClassHarness::chooseAssistantTab(view(), 2));
    QQuickItem *privateView = page()->findChild<QQuickItem *>(QStringLiteral("privateView"));
    QVERIFY(privateView);
    for (qint64 id : expected.keys()) {
        QQuickItem *tip = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((tip = itemOf(privateView, QStringLiteral("raiseHandTip"), id)) != nullptr, kWaitMs);
        QTRY_VERIFY2(showsName(textOfChild(tip, QStringLiteral("tipName")), expected.value(id), id),
                     qPrintable(textOfChild(tip, QStringLiteral("tipName"))));
    }
    // Chat: the discussion's headers.
    QVERIFY(ClassHarness::chooseAssistantTab(view(), 1));
    QQuickItem *publicView = page()->findChild<QQuickItem *>(QStringLiteral("publicView"));
    QVERIFY(publicView);
    for (const auto &student : students)
        QCOMPARE(student->sendEnvelope(MadeUpIdFlood::chatRecord(student->uid(), QStringLiteral("到%1").arg(student->uid())),
                                       kPublicEnvelope),
                 0);
    for (qint64 id : expected.keys()) {
        const QString head = StudentName::head(expected.value(id), id, 8, QStringLiteral("...")) + QLatin1Char(' ');
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QQuickItem *header : visibleItems(publicView, QStringLiteral("messageTitle")))
                    if (header->property("text").toString().startsWith(head))
                        return true;
                return false;
            }(),
            kWaitMs);
    }
    for (const auto &student : students)
        student->leave();
    QTRY_VERIFY_WITH_TIMEOUT(course()->getOnlineUserIds().isEmpty(), kWaitMs);
}

// The first entry shows three alike names apart, the one that imitates a
// number with his own; the second shows the names the course detail gives
// then, everywhere.
void TestClassReentry::namesOfEachEntry()
{
    const QJsonObject fixture = m_harness->fixtureCourseDetail();
    const QString imitation = QStringLiteral("Anna（%1）").arg(kFirst);
    m_harness->setCourseDetail(
        ServiceFixtures::withNames(fixture, {{kFirst, "Anna"}, {kSecond, "Anna"}, {kThird, imitation}}));
    QVERIFY(enter(false));
    const std::string firstTokens = course()->dynamic_key + " " + course()->rtm_token;
    checkNamesShown({{kFirst, StudentName::numbered("Anna", kFirst)},
                     {kSecond, StudentName::numbered("Anna", kSecond)},
                     {kThird, StudentName::numbered(imitation, kThird)}});

    m_harness->setCourseDetail(
        ServiceFixtures::withNames(fixture, {{kFirst, "Anna"}, {kSecond, "Bea"}, {kThird, "Leo"}}));
    const int requests = m_harness->courseDetailRequests();
    QVERIFY(enter(true));
    QCOMPARE(m_harness->courseDetailRequests(), requests + 1);
    // Joined with this entry's tokens; the first entry's are void.
    QVERIFY(course()->dynamic_key + " " + course()->rtm_token != firstTokens);
    checkNamesShown({{kFirst, "Anna"}, {kSecond, "Bea"}, {kThird, "Leo"}});
}

qint64 TestClassReentry::newcomerSeen(qint64 userId)
{
    QSignalSpy hands(m_harness->window()->teachingAssistant(), &TQTeachingAssistant::addRaiseHandMessage_signal);
    SimStudent newcomer(userId, ClassHarness::kCourseScheduleID);
    QElapsedTimer elapsed;
    elapsed.start();
    const auto away = qScopeGuard([&newcomer] { newcomer.leave(); });
    const qint64 teacher = LoginManager::getUserID().toLongLong();
    if (!newcomer.logIn()
        || newcomer.sendEnvelopeToPeer(teacher, QStringLiteral("[-1,110,%1]").arg(userId), kControlEnvelope) != 0)
        return -1;
    if (!QTest::qWaitFor([&] { return handsShown(hands, userId) == 1; }, kWaitMs))
        return -1;
    const qint64 ms = elapsed.elapsed();
    const CParticipantBean *p = course()->getParticipant(userId);
    return p && p->bystander == "0" ? ms : -1;
}

// Every look-up place of the first entry is taken, by ids that only send
// and by logins in the channel, and one login waits for a place; the
// teacher leaves, the logins with her. Entered again, a newcomer outside
// the channel is seen with his hand as fast as one in a quiet class.
void TestClassReentry::newcomerAfterEnteringAgain()
{
    constexpr qint64 kQuietNewcomer = 29300;
    constexpr qint64 kNewcomer = 29301;
    constexpr qint64 kMadeUp = 57001;
    constexpr qint64 kLogins = 61001;
    m_harness->setCourseDetail(m_harness->fixtureCourseDetail());
    StandInService &service = m_harness->service();
    const QString path = ApiPaths::kGetCourseScheduleParticipant;
    // The made-up ids and logins are refused late: they keep their places.
    MadeUpIdFlood::answerLookups(service,
                                 {{QString::number(kQuietNewcomer), participantRecord(kQuietNewcomer)},
                                  {QString::number(kNewcomer), participantRecord(kNewcomer)}},
                                 20000, 21000);
    const auto restore = qScopeGuard([&service, path] { service.setHandler(path, {}); });
    QVERIFY(enter(false));
    const qint64 quiet = newcomerSeen(kQuietNewcomer);
    QVERIFY(quiet >= 0);

    const auto placeholders = [] {
        return int(std::count_if(course()->mArrayOfNewlyAddedStudents.begin(),
                                 course()->mArrayOfNewlyAddedStudents.end(),
                                 [](const CParticipantBean *p) { return p->bystander == "4"; }));
    };
    // Ids outside the channel that speak to the teacher take the places
    // for them; logins in the channel the rest, and one waits.
    std::vector<std::unique_ptr<SimStudent>> senders;
    for (int i = 0; i < CourseDetailBean::kMostPlaceholders; ++i) {
        senders.push_back(std::make_unique<SimStudent>(kMadeUp + i, ClassHarness::kCourseScheduleID));
        QVERIFY(senders.back()->logIn());
        QCOMPARE(senders.back()->sendEnvelopeToPeer(LoginManager::getUserID().toLongLong(),
                                                     MadeUpIdFlood::chatRecord(kMadeUp + i, QStringLiteral("在吗")),
                                                     kPublicEnvelope),
                 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(placeholders() >= CourseDetailBean::kMostPlaceholders, kWaitMs);
    std::vector<std::unique_ptr<SimStudent>> logins;
    for (int i = 0; i <= CourseDetailBean::kChannelPlaceholders; ++i) {
        logins.push_back(std::make_unique<SimStudent>(kLogins + i, ClassHarness::kCourseScheduleID));
        QVERIFY(logins.back()->enter());
    }
    QTRY_COMPARE_WITH_TIMEOUT(course()->waitingForPlace(), 1, kWaitMs);

    // She leaves, and the logins after her, unseen by any class.
    m_harness->close();
    logins.clear();
    senders.clear();
    QVERIFY(enter(true));
    QCOMPARE(course()->waitingForPlace(), 0);
    const qint64 again = newcomerSeen(kNewcomer);
    QVERIFY(again >= 0);
    std::fprintf(stderr, "FIGURES newcomerAfterEnteringAgain: hand seen %lld ms after it was sent in a quiet class, "
                         "%lld ms after entering again (ratio %.2f)\n",
                 static_cast<long long>(quiet), static_cast<long long>(again), double(again) / double(qMax<qint64>(quiet, 1)));
}

QTEST_MAIN(TestClassReentry)
#include "tst_classreentry.moc"
