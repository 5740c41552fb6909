// Which touches of the students count (contest presses, choice answers and
// sign-ins alike), as the class's interactions and one student's touches
// follow each other on the teacher's clock: each row is a class's story for
// one student (when interactions start and end, when his touches reached
// the teacher) with the verdict on each touch and how often his dropped
// touches are told. The class window feeds the same calls
// (tst_classinteractions, tst_relaycontest).

#include "modules/live/exercises/competitiveanswer/TQContestPresses.h"

#include <QtTest>

#include "TestLogCapture.h"

namespace {

constexpr int kStudent = 20001;
// Where the stories' times start on the clock that never steps.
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
    // Steps, each at a time in ms: "question@T", "sign-in@T" and
    // "contest@T" start one, "end@T" ends it, and "touch@T" is a touch of
    // his that reached the teacher then, with the one started running (if
    // not ended), whose verdict is noted: C counts, L late, B blind (marks
    // him), M dropped as he is marked.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("verdicts");
    QTest::addColumn<int>("told");
    const auto steps = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    QTest::newRow("honest: a touch after every start")
        << steps("contest@0 touch@200 end@3500 question@10000 touch@10150 end@20000 sign-in@30000 touch@30400")
        << "CCC" << 0;
    QTest::newRow("honest: the start reached him at once, he pressed at 0.1 s") << steps("contest@0 touch@100")
                                                                                 << "C" << 0;
    // Late, whether or not he took part; the next contest is his.
    QTest::newRow("double tap at a contest's close")
        << steps("contest@0 touch@300 end@3300 touch@3400 contest@8000 touch@8300") << "CLC" << 0;
    QTest::newRow("changed answer crossing the question's end")
        << steps("question@0 touch@2000 end@5000 touch@5900 contest@9000 touch@9300") << "CLC" << 0;
    QTest::newRow("sign-in touched twice") << steps("sign-in@0 touch@500 end@30000 touch@30100 contest@40000 touch@40300")
                                           << "CLC" << 0;
    QTest::newRow("late twice for a question he did not answer")
        << steps("question@0 end@5000 touch@5100 touch@6999 contest@9000 touch@9300") << "LLC" << 0;
    QTest::newRow("late for the last, in the moments after the next start")
        << steps("contest@0 end@3000 contest@4000 touch@4020 touch@4250") << "LC" << 0;
    // Blind: outside every late window, with nothing running or before a
    // start could reach him.
    QTest::newRow("just past the late window") << steps("contest@0 end@3000 touch@5000 contest@9000 touch@9300")
                                               << "BM" << 1;
    QTest::newRow("blind between contests: dropped in the next, told once")
        << steps("contest@0 touch@200 end@3000 touch@6000 contest@10000 touch@10200 touch@10300") << "CBMM" << 1;
    QTest::newRow("blind before the first") << steps("touch@0 contest@1000 touch@1200") << "BM" << 1;
    QTest::newRow("blind before a sign-in") << steps("touch@0 sign-in@1000 touch@1500") << "BM" << 1;
    QTest::newRow("blind before a question") << steps("touch@0 question@1000 touch@1105 touch@3000") << "BMM" << 1;
    QTest::newRow("blind in the moments after the start: that contest only")
        << steps("contest@0 touch@30 touch@300 end@3000 contest@9000 touch@9300") << "BMC" << 1;
    QTest::newRow("blind at a question's start") << steps("question@0 touch@99 touch@2000") << "BM" << 1;
    QTest::newRow("reached the teacher before the start, handled after")
        << steps("contest@1000 touch@950 touch@1400") << "BM" << 1;
    // A mark holds until a stretch between interactions, outside the late
    // window, of a second passes without a touch of his.
    QTest::newRow("a mark holds over one started within the late window")
        << steps("touch@0 question@1000 touch@1300 end@5000 contest@6000 touch@6020 touch@6300") << "BMLM" << 2;
    QTest::newRow("a mark holds over a short quiet stretch")
        << steps("touch@0 question@1000 end@5000 contest@7900 touch@8200") << "BM" << 1;
    QTest::newRow("a quiet second lifts it") << steps("touch@0 question@1000 end@5000 contest@8000 touch@8300")
                                             << "BC" << 0;
    QTest::newRow("every blind interaction told once")
        << steps("touch@0 contest@1000 touch@1200 touch@1210 end@4000 touch@7000 contest@9000 touch@9200") << "BMMBM"
        << 2;
}

void TestContestPresses::story()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, verdicts);
    QFETCH(int, told);
    TestLogCapture log;
    TQContestPresses presses;
    TQContestPresses::Round running;
    bool runs = false;
    QString seen;
    for (const QString &step : steps) {
        const QString what = step.section(QLatin1Char('@'), 0, 0);
        bool isTime = false;
        const qint64 at = kStart + step.section(QLatin1Char('@'), 1).toLongLong(&isTime);
        QVERIFY2(isTime, qPrintable(step));
        if (what == QLatin1String("contest") || what == QLatin1String("question") || what == QLatin1String("sign-in")) {
            const TQContestPresses::Kind kind = what == QLatin1String("contest") ? TQContestPresses::Kind::Contest
                : what == QLatin1String("question")                             ? TQContestPresses::Kind::Question
                                                                                : TQContestPresses::Kind::SignIn;
            running = presses.started(kind, at);
            runs = true;
        } else if (what == QLatin1String("end")) {
            presses.ended(running, at);
            runs = false;
        } else {
            QCOMPARE(what, QStringLiteral("touch"));
            switch (presses.touched(kStudent, at, runs ? &running : nullptr)) {
            case TQContestPresses::Verdict::Counts:
                seen += QLatin1Char('C');
                break;
            case TQContestPresses::Verdict::Late:
                seen += QLatin1Char('L');
                break;
            case TQContestPresses::Verdict::Blind:
                seen += QLatin1Char('B');
                break;
            case TQContestPresses::Verdict::Marked:
                seen += QLatin1Char('M');
                break;
            }
        }
    }
    QCOMPARE(seen, verdicts);
    QCOMPARE(int(log.messages().filter(QStringLiteral("TQContestPresses user %1 pressed blind before").arg(kStudent)).size()),
             told);
}

void TestContestPresses::sendersRememberedStayBounded()
{
    // Many senders pressing blind are all marked for the interaction to
    // come, up to the bound; once they left a second between interactions
    // untouched, none of them is. An honest student needs no place.
    TestLogCapture log;
    TQContestPresses presses;
    for (int id = 1; id <= TQContestPresses::kMostSenders + 100; ++id)
        presses.touched(id, kStart, nullptr);
    QCOMPARE(presses.sendersMarked(), TQContestPresses::kMostSenders);
    const TQContestPresses::Round first = presses.started(TQContestPresses::Kind::Contest, kStart + 1000);
    QVERIFY(presses.isMarked(1));
    QVERIFY(presses.touched(1, kStart + 1200, &first) == TQContestPresses::Verdict::Marked);
    QVERIFY(presses.touched(kStudent, kStart + 1200, &first) == TQContestPresses::Verdict::Counts);
    presses.ended(first, kStart + 2000);
    const TQContestPresses::Round second = presses.started(
        TQContestPresses::Kind::Question, kStart + 2000 + TQContestPresses::kLateMs + TQContestPresses::kQuietMs);
    QCOMPARE(presses.sendersMarked(), 0);
    QVERIFY(presses.touched(kStudent, second.startedAt + 200, &second) == TQContestPresses::Verdict::Counts);
    QCOMPARE(presses.sendersMarked(), 0);
}

QTEST_GUILESS_MAIN(TestContestPresses)
#include "tst_contestpresses.moc"
