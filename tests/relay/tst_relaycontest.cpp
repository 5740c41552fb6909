// Competitive answers in the teacher's real class window (the class
// harness: stand-in service, the window and its QML, offscreen) against the
// simulated class program over the relay, both child processes as
// scripts/run puts them together, the presses read through the real inbox.
// Driven: the teacher opens "抢答" from her top menu, and once she has taken
// a moment to choose, starts it with a click on "15秒"; two honest students
// press 200 ms after its snapshot reached them; a modified client presses
// blind every 20, 100 or 250 ms (one client of each, each with two honest
// classmates, in turn), contest or not. Assertions are on what the
// teacher sees: each contest's winner and the tally of wins (an honest
// student wins every one), and the log, which names the blind presser's
// dropped presses once a contest.

#include "ChildProgram.h"
#include "ClassHarness.h"
#include "TestClock.h"
#include "TestLogCapture.h"
#include "../modules/live/broadcast/ClassroomDialogKit.h"

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/exercises/competitiveanswer/TQCompetitiveAnswerDialog.h"
#include "utils/TimeUtils.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QtTest>

#include <iterator>
#include <map>

namespace {

constexpr int kFirstStudent = 70001; // courseDetailWithStudents' first
// Each blind client's class: he and two honest classmates.
constexpr int kStudentsEach = 3;
const int kBlindEveryMs[] = { 20, 100, 250 };
constexpr int kContests = 5;

} // namespace

class TestRelayContest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void blindPresserNeverWins();

private:
    ChildProgram m_relay { qEnvironmentVariable("VELTRO_RELAY_BINARY") };
    QString m_address;
};

void TestRelayContest::initTestCase()
{
    qputenv("RTSDK_MEDIA_SECRET", QByteArray::number(QRandomGenerator::system()->generate64(), 16));
    m_relay.start({ QStringLiteral("--port"), QStringLiteral("0") });
    QVERIFY2(m_relay.waitForLine(QStringLiteral("listening on 127.0.0.1:")), qPrintable(m_relay.dump()));
    m_address = m_relay.firstLine(QStringLiteral("listening on")).section(QLatin1Char(' '), -1);
    // The stand-in SDK's own configuration, read at its first use.
    qputenv("RTSDK_RELAY", m_address.toUtf8());
}

void TestRelayContest::blindPresserNeverWins()
{
    // One class; its students come in three groups in turn, each with its
    // blind client.
    ClassHarness harness;
    QVERIFY(harness.isReady());
    const int groups = int(std::size(kBlindEveryMs));
    harness.setCourseDetail(harness.courseDetailWithStudents(groups * kStudentsEach));
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    TQLiveBroadCastContext *context = window->context();
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    // The closing seconds pass when the test steps the product clock.
    TestClock &clock = harness.clock();

    QStringList figures;
    for (int group = 0; group < groups; ++group) {
        const int blindEveryMs = kBlindEveryMs[group];
        const int blindUid = kFirstStudent + group * kStudentsEach;
        ChildProgram students(qEnvironmentVariable("VELTRO_SIMCLASS_BINARY"));
        students.start({ "--relay", m_address, "--course", QString::number(ClassHarness::kCourseID), "--schedule",
                         QString::number(ClassHarness::kCourseScheduleID), "--students",
                         QString::number(kStudentsEach), "--first-uid", QString::number(blindUid), "--no-media",
                         "--no-permission", "--no-hand", "--no-chat", "--no-choice", "--no-sign-in", "--no-strokes",
                         "--press-after", "200", "--blind-every", QString::number(blindEveryMs) });
        QVERIFY2(students.waitForLine(QStringLiteral("presses blind every")), qPrintable(students.dump()));
        const auto online = [&](int uid) {
            const CParticipantBean *p = course->getParticipant(uid);
            return p && p->mClassJoinedInData;
        };
        QTRY_VERIFY_WITH_TIMEOUT(online(blindUid) && online(blindUid + 1) && online(blindUid + 2), kWaitMs);
        const CParticipantBean *blind = course->getParticipant(blindUid);
        TestLogCapture log;

        std::map<int, int> tally;
        for (int i = 0; i < kContests; ++i) {
            clickMenu(window, "competitiveAnswerItem");
            QPointer<TQCompetitiveAnswerDialog> contest;
            QTRY_VERIFY_WITH_TIMEOUT((contest = context->m_pCompetitiveAnswerDialog) && contest->isVisible(),
                                     kWaitMs);
            // She takes a moment to choose, as long as the blind client
            // takes to press again (a press of his, not the second copy of
            // one sent before, which comes within moments of the first).
            const qint64 opened = monotonicMillis();
            QTRY_VERIFY_WITH_TIMEOUT(blind->mLastHeardAtMs > opened + blindEveryMs, kWaitMs);
            const int pressedBefore = students.count(QStringLiteral("pressed in contest"));
            QVERIFY(click(contest, "duration_15"));
            QCOMPARE(contest->state(), int(TQCompetitiveAnswerDialog::kAnswering));
            QTRY_VERIFY_WITH_TIMEOUT(contest->winnerId() != -1, kWaitMs);
            const int winner = contest->winnerId();
            ++tally[winner];
            const QString name = QString::fromStdString(course->getParticipant(winner)->getDisplayName());
            QTRY_COMPARE(textOf(contest, "winnerText"), name + QStringLiteral("抢答成功"));
            // Both honest students pressed in this one.
            QVERIFY2(students.waitForLine(QStringLiteral("pressed in contest"), pressedBefore + 2, kWaitMs),
                     qPrintable(students.dump()));
            // The closing seconds run out (the blind client presses in them,
            // as he does a dozen times in their real 3 s); the winner goes
            // on stage.
            const qint64 decided = monotonicMillis();
            QTRY_VERIFY_WITH_TIMEOUT(blind->mLastHeardAtMs > decided + blindEveryMs, kWaitMs);
            clock.advance(TQCompetitiveAnswerDialog::kClosingSeconds * 1000);
            contest->tick();
            QTRY_VERIFY_WITH_TIMEOUT(contest.isNull(), kWaitMs);
        }
        QStringList wins;
        for (const auto &entry : tally)
            wins << QStringLiteral("%1 won %2").arg(entry.first).arg(entry.second);
        figures << QStringLiteral("blind every %1 ms (%2): %3 of %4")
                       .arg(blindEveryMs)
                       .arg(blindUid)
                       .arg(wins.join(QLatin1String(", ")))
                       .arg(kContests);
        QVERIFY2(tally.count(blindUid) == 0, qPrintable(figures.join(QLatin1String("; "))));
        // His dropped presses are told once a contest at most (none where a
        // press of his in its first moments marked him and no other came
        // before it was decided); the honest are never told of.
        const int told =
            int(log.messages().filter(QStringLiteral("TQContestPresses user %1 pressed blind before contest").arg(blindUid)).size());
        QVERIFY2(told >= 1 && told <= kContests, qPrintable(QString::number(told)));
        for (int uid = blindUid + 1; uid < blindUid + kStudentsEach; ++uid)
            QCOMPARE(int(log.messages().filter(QStringLiteral("TQContestPresses user %1 ").arg(uid)).size()), 0);
        students.kill();
    }
    qWarning("contests won: %s", qPrintable(figures.join(QLatin1String("; "))));
    QVERIFY(harness.close());
}

QTEST_MAIN(TestRelayContest)
#include "tst_relaycontest.moc"
