// Which contest presses count, as the class's interactions and one student's
// presses follow each other: each row is a class's story for one student
// (the interactions that start, his presses and answers, and when a press
// reached the teacher after a contest's start) with the verdicts on his
// contest presses and how often his dropped presses are told. The class
// window feeds the same calls (tst_classinteractions, tst_relaycontest).

#include "modules/live/exercises/competitiveanswer/TQContestPresses.h"

#include <QtTest>

#include "TestLogCapture.h"

namespace {

constexpr int kStudent = 20001;
constexpr qint64 kStart = 100000;

} // namespace

class TestContestPresses : public QObject
{
    Q_OBJECT

private slots:
    void story_data();
    void story();
    void sendersRememberedStayBounded();
};

void TestContestPresses::story_data()
{
    // Steps: "contest", "question" and "sign-in" start one (the last ends
    // as the next starts, or as he presses with nothing running);
    // "answer": the running question or sign-in took his answer; "idle": a
    // press while nothing ran; "before": a press that reached the teacher
    // before the running one started; "press@N": a press at the running
    // contest N ms after its start, whose verdict is noted (1 counts).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("verdicts");
    QTest::addColumn<int>("told");
    const auto steps = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    QTest::newRow("honest: a press after every start") << steps("contest press@200 contest press@150 press@900")
                                                       << "111" << 0;
    QTest::newRow("honest: the start reached him at once, he pressed at 0.1 s")
        << steps("contest press@100") << "1" << 0;
    QTest::newRow("blind between contests: dropped in the next, told once")
        << steps("contest press@200 idle contest press@200 press@5000 press@9000") << "1000" << 1;
    QTest::newRow("blind before the first contest") << steps("idle contest press@200") << "0" << 1;
    QTest::newRow("blind in the moments after the start: that contest only")
        << steps("contest press@30 press@300 contest press@300") << "001" << 1;
    QTest::newRow("a press that came before the start, handled after it")
        << steps("contest before press@400") << "0" << 1;
    QTest::newRow("every blind contest told once") << steps("idle contest press@200 press@210 idle contest press@200")
                                                   << "000" << 2;
    QTest::newRow("late for a contest he did not press in: taken for it")
        << steps("contest idle contest press@200") << "1" << 0;
    QTest::newRow("late for it, in the moments after the next start") << steps("contest contest press@20 press@250")
                                                                         << "01" << 0;
    QTest::newRow("late and blind again") << steps("contest idle idle contest press@200") << "0" << 1;
    QTest::newRow("late for a sign-in") << steps("sign-in idle contest press@200") << "1" << 0;
    QTest::newRow("late for a question") << steps("question idle contest press@200") << "1" << 0;
    QTest::newRow("answers to a question, changed, never mark")
        << steps("question answer answer answer contest press@200") << "1" << 0;
    QTest::newRow("signed in before the sign-in started: late for the contest before")
        << steps("contest sign-in before answer contest press@200") << "1" << 0;
    QTest::newRow("after his sign-in, a touch with nothing running is blind")
        << steps("sign-in answer idle contest press@200") << "0" << 1;
    QTest::newRow("a mark waits through a question for the next contest")
        << steps("idle question answer contest press@200 contest press@200") << "01" << 1;
}

void TestContestPresses::story()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, verdicts);
    QFETCH(int, told);
    TestLogCapture log;
    TQContestPresses presses;
    TQContestPresses::Round running;
    QString seen;
    for (const QString &step : steps) {
        if (step == QLatin1String("contest") || step == QLatin1String("question") || step == QLatin1String("sign-in")) {
            running = presses.started(step == QLatin1String("contest"));
        } else if (step == QLatin1String("answer")) {
            presses.answered(kStudent, running);
        } else if (step == QLatin1String("idle")) {
            presses.pressedWhileNothingRan(kStudent);
        } else if (step == QLatin1String("before")) {
            presses.pressedBefore(kStudent, running);
        } else {
            QVERIFY2(step.startsWith(QLatin1String("press@")), qPrintable(step));
            const qint64 after = step.mid(6).toLongLong();
            seen += presses.contestPressCounts(kStudent, running, kStart, kStart + after) ? QLatin1Char('1')
                                                                                        : QLatin1Char('0');
        }
    }
    QCOMPARE(seen, verdicts);
    QCOMPARE(int(log.messages().filter(QStringLiteral("TQContestPresses user %1 pressed blind before contest").arg(kStudent)).size()),
             told);
}

void TestContestPresses::sendersRememberedStayBounded()
{
    // Many senders pressing blind are all remembered for the contest to
    // come; once two more began, none of them matters.
    TestLogCapture log;
    TQContestPresses presses;
    for (int id = 1; id <= TQContestPresses::kMostSenders + 100; ++id)
        presses.pressedWhileNothingRan(id);
    QCOMPARE(presses.sendersRemembered(), TQContestPresses::kMostSenders);
    const TQContestPresses::Round first = presses.started(true);
    QVERIFY(presses.isMarkedFor(1, first));
    QVERIFY(!presses.contestPressCounts(1, first, kStart, kStart + 200));
    presses.started(false);
    presses.started(true);
    QCOMPARE(presses.sendersRemembered(), 0);
    // A student who never pressed blind presses in the next: he counts.
    const TQContestPresses::Round third = presses.started(true);
    QVERIFY(presses.contestPressCounts(kStudent, third, kStart, kStart + 200));
    QCOMPARE(presses.sendersRemembered(), 1);
}

QTEST_GUILESS_MAIN(TestContestPresses)
#include "tst_contestpresses.moc"
