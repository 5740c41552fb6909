// Which touches of the students count, and for which interaction (contest
// presses, choice answers and sign-ins alike), as the class's interactions
// and the touches follow each other on the teacher's clock: each row is a
// class's story (when the teacher asks for interactions and ends them, when
// the touches reached the teacher and in which order they are read, when
// she enters the class again), with the moments the interactions really
// start, the verdict on each touch and how often dropped touches are told.
// Honest late touches (a tail up to 9 s after an end, a resent queue, tails
// after several ends) cost nothing; what only a schedule does (touches
// spread wider than a resent run after end after end, touches past every
// tail that go on) marks. The class window feeds the same calls
// (tst_classinteractions, tst_relaycontest), and goes on from what the
// class code kept of the class's last entry (TQInteractionEnds, per class).

#include "modules/live/broadcast/TQInteractionEnds.h"
#include "modules/live/exercises/competitiveanswer/TQContestPresses.h"
#include "utils/log/SenderLog.h"
#include "utils/TimeUtils.h"

#include <QtTest>

#include "TestLogCapture.h"
#include "TouchRuleSimulation.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

namespace {

constexpr int kStudent = 20001;
constexpr int kClassmate = 20002;
// Where the stories' times start on the clock that never steps.
constexpr qint64 kStart = 100000;

using Steps = QStringList;
// Classes left: each one's schedule, and how long ago its last interaction
// ended.
using Left = QList<QPair<int, qint64>>;

Steps steps(const QString &text)
{
    return text.split(QLatin1Char(' '));
}


// A story up to an end (`before`), then his late touches, the next
// question asked at `asked` and his answer at `answer`, in the order of
// their times.
Steps storyAfterTheEnd(const QString &before, const QList<qint64> &late, qint64 asked, qint64 answer)
{
    QList<QPair<qint64, QString>> after;
    for (const qint64 at : late)
        after.append({at, QStringLiteral("touch@%1").arg(at)});
    after.append({asked, QStringLiteral("question@%1").arg(asked)});
    after.append({answer, QStringLiteral("touch@%1").arg(answer)});
    std::stable_sort(after.begin(), after.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    Steps out = steps(before);
    for (const auto &step : after)
        out << step.second;
    return out;
}

// The verdicts on his late touches (one run: late before the second
// interaction's start and in its first moments, counted for it after) and
// on his answer in it, in the order of their times.
QString lateThenAnswer(const QList<qint64> &late, qint64 start, qint64 answer)
{
    QList<QPair<qint64, QString>> verdicts;
    for (const qint64 at : late) {
        const bool beforeItsFirstMoments = at < start + TQContestPresses::kSeeAndPressMs;
        verdicts.append({at, beforeItsFirstMoments ? QStringLiteral("L") : QStringLiteral("C2")});
    }
    verdicts.append({answer, QStringLiteral("C2")});
    std::stable_sort(verdicts.begin(), verdicts.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    for (const auto &verdict : verdicts)
        out << verdict.second;
    return out.join(QLatin1Char(' '));
}

// Ten questions back to back, each asked 1 s after the last ended (held to
// 6 s), each answered 800 ms into it and ended 12 s after its start; his
// tail after each end comes 5.1-8.9 s after it, before the next start or
// into it.
constexpr qint64 kTailsAfterEachEnd[] = {5100, 5400, 5700, 5950, 6050, 6500, 7200, 8000, 8900, 5300};

Steps tailsAfterEachEnd()
{
    Steps out = steps(QStringLiteral("question@0 touch@800 end@12000"));
    qint64 end = 12000;
    for (const qint64 tail : kTailsAfterEachEnd) {
        const qint64 start = end + 6000;
        out << QStringLiteral("question@%1").arg(end + 1000);
        QList<QPair<qint64, QString>> touches{{end + tail, QStringLiteral("touch@%1").arg(end + tail)},
                                              {start + 800, QStringLiteral("touch@%1").arg(start + 800)}};
        std::sort(touches.begin(), touches.end());
        for (const auto &touch : touches)
            out << touch.second;
        end = start + 12000;
        out << QStringLiteral("end@%1").arg(end);
    }
    return out;
}

QString tailsAfterEachEndStarts()
{
    QStringList out{QStringLiteral("0")};
    qint64 end = 12000;
    for (int i = 0; i < int(std::size(kTailsAfterEachEnd)); ++i) {
        out << QString::number(end + 6000);
        end += 18000;
    }
    return out.join(QLatin1Char(' '));
}

QString tailsAfterEachEndVerdicts()
{
    QStringList out{QStringLiteral("C1")};
    int next = 2;
    for (const qint64 tail : kTailsAfterEachEnd) {
        const QString counted = QStringLiteral("C%1").arg(next++);
        // Into the next one past its first moments: counted for it.
        const QString late = tail < 6000 + TQContestPresses::kSeeAndPressMs ? QStringLiteral("L") : counted;
        if (tail < 6800)
            out << late << counted;
        else
            out << counted << late;
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestContestPresses : public QObject
{
    Q_OBJECT

private slots:
    void story_data();
    void story();
    void sendersRememberedStayBounded();
    void markReach_data();
    void markReach();
    void simulatedClasses_data();
    void simulatedClasses();
    void endsKeptPerClass_data();
    void endsKeptPerClass();
};

void TestContestPresses::story_data()
{
    // Steps, each at a time in ms, in the order they are read:
    // "question@T", "sign-in@T" and "contest@T" are the teacher asking for
    // one, which starts when TQContestPresses lets it (as its dialog holds
    // it); "end@T" ends the one started (or drops the one held);
    // "touch@T" is a touch of his, and "other@T" of a classmate, that
    // reached the teacher then; "again@T" the teacher leaving the class and
    // entering it again (what runs ends there, a held start is dropped, and
    // the new entry's rule numbers its interactions from 1 again).
    // `starts`: when each asked for really started ("-" when dropped
    // before). `verdicts`: each touch's, "C2" counts for the second
    // interaction started, "L" late, "B" blind (marks him), "M2" dropped as
    // he is marked for the second. `told`: lines telling of his marked
    // touches dropped.
    QTest::addColumn<Steps>("story");
    QTest::addColumn<QString>("starts");
    QTest::addColumn<QString>("verdicts");
    QTest::addColumn<int>("told");

    // Honest: a touch after each start, a double tap or a changed mind at
    // the end: the late ones cost nothing.
    QTest::newRow("a touch after every start")
        << steps("contest@0 touch@200 end@3500 question@10000 touch@10150 end@20000 sign-in@30000 touch@30400")
        << "0 10000 30000" << "C1 C2 C3" << 0;
    QTest::newRow("the start reached him at once, he pressed at 0.1 s") << steps("contest@0 touch@100") << "0" << "C1"
                                                                        << 0;
    QTest::newRow("double tap at a contest's close")
        << steps("contest@0 touch@300 end@3300 touch@3400 contest@12000 touch@12300") << "0 12000" << "C1 L C2" << 0;
    QTest::newRow("changed answer crossing the question's end")
        << steps("question@0 touch@2000 end@5000 touch@5900 contest@12000 touch@12300") << "0 12000" << "C1 L C2"
        << 0;
    QTest::newRow("late twice for a question he did not answer")
        << steps("question@0 end@5000 touch@5100 touch@9999 contest@12000 touch@12300") << "0 12000" << "L L C2" << 0;

    // The next asked for within the late window: it starts when the window
    // and a quiet second have passed, and what came for the last counts for
    // none.
    for (const int apart : {500, 1000, 1500}) {
        QTest::addRow("question, contest %d ms after: his change 0.3 s after it is asked", apart)
            << steps(QStringLiteral("question@0 touch@800 end@10000 contest@%1 touch@%2 other@16700")
                         .arg(10000 + apart)
                         .arg(10000 + apart + 300))
            << "0 16000" << "C1 L C2" << 0;
    }
    QTest::newRow("sign-in, contest 1.5 s after")
        << steps("sign-in@0 touch@500 end@30000 contest@31500 touch@31800 other@36700") << "0 36000" << "C1 L C2" << 0;
    QTest::newRow("question, question 0.5 s after: his changed letter")
        << steps("question@0 touch@1000 end@20000 question@20500 touch@20800 touch@26800") << "0 26000" << "C1 L C2"
        << 0;
    QTest::newRow("contest, sign-in 1 s after")
        << steps("contest@0 touch@300 end@3300 sign-in@4300 touch@4400 touch@9700") << "0 9300" << "C1 L C2" << 0;
    QTest::newRow("asked in the quiet second") << steps("question@0 end@10000 contest@15500 touch@16300") << "0 16000"
                                               << "C2" << 0;
    QTest::newRow("asked after the quiet second: not held")
        << steps("question@0 end@10000 contest@16001 touch@16301") << "0 16001" << "C2" << 0;
    QTest::newRow("dropped while held: it starts and ends nothing")
        << steps("contest@0 end@3000 contest@4000 end@5000 question@9000 touch@9300") << "0 - 9000" << "C2" << 0;

    // A touch that came late, however late the next one starts.
    for (const int late : {2100, 2500, 3000}) {
        for (const int next : {5000, 60000, 600000}) {
            const qint64 start = qMax<qint64>(10000 + next, 16000);
            QTest::addRow("late %d ms after the end, the next %d s after", late, next / 1000)
                << steps(QStringLiteral("question@0 touch@1000 end@10000 touch@%1 question@%2 touch@%3")
                             .arg(10000 + late)
                             .arg(10000 + next)
                             .arg(start + 800))
                << QStringLiteral("0 %1").arg(start) << "C1 L C2" << 0;
        }
    }

    // What came before an end counts for that one, however late it is read.
    QTest::newRow("5 ms before the end, read after it") << steps("question@0 end@10000 touch@9995") << "0" << "C1" << 0;
    QTest::newRow("5 ms before the end, read after the next start")
        << steps("question@0 end@10000 question@10500 end@20000 touch@9995") << "0 16000" << "C1" << 0;
    QTest::newRow("5 ms after the end") << steps("question@0 end@10000 touch@10005") << "0" << "L" << 0;

    // Blind: outside every late window with nothing running, or before a
    // start could reach him. It marks him for the one start within 5 s.
    QTest::newRow("blind before the first") << steps("touch@0 contest@1000 touch@1200") << "1000" << "B M1" << 1;
    QTest::newRow("blind before a sign-in") << steps("touch@0 sign-in@1000 touch@1500") << "1000" << "B M1" << 1;
    QTest::newRow("blind before a question") << steps("touch@0 question@1000 touch@1105 touch@3000") << "1000"
                                             << "B M1 M1" << 1;
    QTest::newRow("blind 5 s before a start") << steps("touch@0 contest@5000 touch@5300") << "5000" << "B M1" << 1;
    QTest::newRow("blind more than 5 s before a start: it costs nothing")
        << steps("touch@0 contest@5001 touch@5300") << "5001" << "B C1" << 0;
    QTest::newRow("a stray touch past the tail costs the next only")
        << steps("question@0 end@10000 touch@19500 question@21000 touch@21800 end@30000 question@40000 touch@40800")
        << "0 21000 40000" << "B M2 C3" << 1;
    QTest::newRow("blind in the moments after the start: that contest only")
        << steps("contest@0 touch@30 touch@300 end@3000 contest@9000 touch@9300") << "0 9000" << "B M1 C2" << 1;
    QTest::newRow("blind at a question's start") << steps("question@0 touch@99 touch@2000") << "0" << "B M1" << 1;
    QTest::newRow("reached the teacher before the start, read after")
        << steps("contest@1000 touch@950 touch@1400") << "1000" << "B M1" << 1;
    QTest::newRow("pressing without a pause into a held start")
        << steps("contest@0 end@3000 contest@3500 touch@8000 touch@8200 touch@8400 touch@8600 touch@8800 touch@9000 "
                 "touch@9300")
        << "0 9000" << "L L L L L B M2" << 1;
    QTest::newRow("every blind interaction told once")
        << steps("touch@0 contest@1000 touch@1200 touch@1210 end@4000 touch@13500 contest@14000 touch@14200")
        << "1000 14000" << "B M1 M1 B M2" << 2;
    // A touch sent before the end reached him comes up to 9 s late (a phone's
    // hotspot that drops: three resends). A question ends; his last touch of
    // it comes 4-8 s after the end; the next is asked 1-20 s after the end
    // (held to +6 s when sooner); he answers 800 ms into it. Nothing marks
    // him: his answer counts. His tail in the gap, or in the held start's
    // first moments, is late; one that comes later counts for the next (no
    // rule tells it from a quick hand; the docs give how often).
    for (const int tail : {4000, 4800, 5500, 6300, 7000, 8000}) {
        for (const int asked : {1000, 3000, 5200, 7500, 10000, 15000, 20000}) {
            const qint64 start = qMax(10000 + asked, 16000);
            QTest::addRow("a tail %d ms after the end, the next asked %d ms after", tail, asked)
                << storyAfterTheEnd(QStringLiteral("question@0 touch@1000 end@10000"), {10000 + tail}, 10000 + asked,
                                    start + 800)
                << QStringLiteral("0 %1").arg(start) << "C1 " + lateThenAnswer({10000 + tail}, start, start + 800)
                << 0;
        }
    }
    // A queue of three touches resent after a drop, 5.1-5.6 s after the end,
    // spread over 1.2-2.5 s.
    for (const int first : {5100, 5600}) {
        for (const int spread : {1200, 2500}) {
            for (const int asked : {1000, 8000, 12000}) {
                const qint64 start = qMax(10000 + asked, 16000);
                const QList<qint64> queue{10000 + first, 10000 + first + spread / 2, 10000 + first + spread};
                QTest::addRow("a resent queue %d ms after the end over %d ms, the next asked %d ms after", first,
                              spread, asked)
                    << storyAfterTheEnd(QStringLiteral("question@0 touch@1000 end@10000"), queue, 10000 + asked,
                                        start + 800)
                    << QStringLiteral("0 %1").arg(start) << "C1 " + lateThenAnswer(queue, start, start + 800) << 0;
            }
        }
    }
    // Tails after several ends, each one run.
    QTest::newRow("tails after two ends 20 s apart")
        << steps("question@0 touch@1000 end@10000 touch@15500 question@16000 touch@16800 end@30000 touch@35500 "
                 "question@36000 touch@36800")
        << "0 16000 36000" << "C1 L C2 L C3" << 0;
    QTest::newRow("tails after two ends 45 s apart")
        << steps("question@0 touch@1000 end@10000 touch@15500 question@30000 touch@30800 end@55000 touch@60500 "
                 "question@61000 touch@61800")
        << "0 30000 61000" << "C1 L C2 L C3" << 0;
    QTest::newRow("a tail after each of ten ends, back to back") << tailsAfterEachEnd() << tailsAfterEachEndStarts()
                                                                  << tailsAfterEachEndVerdicts() << 0;
    // What only a schedule does. Touches after one end spread wider than a
    // resent run: after three ends, a schedule (twice is a flaky line: a
    // late touch and a resent queue); his touches after the third mark him.
    QTest::newRow("touches spread wide after three ends")
        << steps("question@0 end@10000 touch@11000 touch@14000 question@14500 touch@16800 end@30000 touch@31000 "
                 "touch@34000 question@34500 touch@36800 end@50000 touch@51000 touch@54000 question@54500 "
                 "touch@56800")
        << "0 16000 36000 56000" << "L L C2 L L C3 L B M4" << 1;
    QTest::newRow("touches spread wide after two ends, then a tail")
        << steps("question@0 end@10000 touch@11000 touch@14000 question@14500 touch@16800 end@30000 touch@31000 "
                 "touch@34000 question@34500 touch@36800 end@50000 question@54500 touch@55500 touch@56800")
        << "0 16000 36000 56000" << "L L C2 L L C3 L C4" << 0;
    // Touches past every tail: two reach the next start (as two strays
    // would), three go on, and from then on his late touches mark him too.
    QTest::newRow("two touches past every tail, then a late one")
        << steps("question@0 end@10000 touch@20000 touch@40000 question@41000 touch@41800 end@50000 touch@51000 "
                 "question@52000 touch@56800")
        << "0 41000 56000" << "B B M2 L C3" << 1;
    QTest::newRow("three touches past every tail, then a late one")
        << steps("question@0 end@10000 touch@20000 touch@40000 question@41000 touch@41800 end@50000 touch@60000 "
                 "question@61000 touch@61800 end@70000 touch@71000 question@72000 touch@76800")
        << "0 41000 61000 76000" << "B B M2 B M3 B M4" << 3;
    // A tail past the late window that comes after a held start counts for
    // it: he wins the contest he never pressed in, unless his tail came in
    // its first moments.
    QTest::newRow("a tail 6.3 s after the end, a contest held to 6 s")
        << steps("question@0 touch@1000 end@10000 contest@11000 touch@16300 other@16700") << "0 16000"
        << "C1 C2 C2" << 0;
    QTest::newRow("a tail in a held contest's first moments")
        << steps("question@0 touch@1000 end@10000 contest@11000 touch@16050 other@16400") << "0 16000"
        << "C1 L C2" << 0;

    // The class entered again: the new entry goes on from the last end (its
    // interactions numbered from 1 again).
    QTest::newRow("entered again 1 s after a question's end, a contest at once")
        << steps("question@0 touch@1000 end@10000 again@11000 contest@12000 touch@12300 other@16700") << "0 16000"
        << "C1 L C1" << 0;
    QTest::newRow("entered again while a contest ran: it ends there")
        << steps("contest@0 touch@300 again@2000 touch@2400 question@3000 touch@8800") << "0 8000" << "C1 L C1"
        << 0;
    QTest::newRow("entered again while a start was held: it never starts")
        << steps("contest@0 end@3000 contest@4000 again@5000 question@6000 touch@9300") << "0 - 9000" << "C1" << 0;
    QTest::newRow("entered again long after: nothing waits")
        << steps("question@0 end@10000 again@30000 contest@30500 touch@30800") << "0 30500" << "C1" << 0;

    // No rule on arrival times tells a client that reads the class from a
    // quick hand: pressing in the late window, then 100 ms after the held
    // start comes, he counts.
    QTest::newRow("reads the class: late, then at the held start")
        << steps("contest@0 end@3000 contest@3500 touch@3100 touch@7900 touch@9100") << "0 9000" << "L L C2" << 0;
}

void TestContestPresses::story()
{
    QFETCH(Steps, story);
    QFETCH(QString, starts);
    QFETCH(QString, verdicts);
    QFETCH(int, told);
    // Each story's lines are paced afresh.
    SenderLog::flush();
    TestLogCapture log;
    std::unique_ptr<TQContestPresses> presses = std::make_unique<TQContestPresses>();
    TQContestPresses::Round running;
    // An interaction asked for and held: its kind and when it starts.
    std::optional<std::pair<TQContestPresses::Kind, qint64>> held;
    QStringList started;
    QStringList seen;
    int late = 0;
    // The held one starts once the story reaches its time, as its dialog's
    // timer would.
    const auto startDue = [&](qint64 now) {
        if (!held || held->second > now)
            return;
        running = presses->started(held->first, held->second);
        started << QString::number(held->second - kStart);
        held.reset();
    };
    for (const QString &step : story) {
        const QString what = step.section(QLatin1Char('@'), 0, 0);
        bool isTime = false;
        const qint64 at = kStart + step.section(QLatin1Char('@'), 1).toLongLong(&isTime);
        QVERIFY2(isTime, qPrintable(step));
        startDue(at);
        if (what == QLatin1String("contest") || what == QLatin1String("question") || what == QLatin1String("sign-in")) {
            const TQContestPresses::Kind kind = what == QLatin1String("contest") ? TQContestPresses::Kind::Contest
                : what == QLatin1String("question")                             ? TQContestPresses::Kind::Question
                                                                                : TQContestPresses::Kind::SignIn;
            QVERIFY2(!held, qPrintable(step));
            held.emplace(kind, presses->startDueAt(at));
            startDue(at);
        } else if (what == QLatin1String("end")) {
            if (held) {
                held.reset();
                started << QStringLiteral("-");
            } else {
                presses->ended(running, at);
            }
        } else if (what == QLatin1String("again")) {
            // The dialogs go with the window: a running one ends, a held
            // one never starts; the class module keeps the last end for the
            // next entry (TQInteractionEnds).
            if (held) {
                held.reset();
                started << QStringLiteral("-");
            }
            presses->ended(running, at);
            auto next = std::make_unique<TQContestPresses>();
            next->continueAfter(presses->lastEndedAt());
            presses = std::move(next);
            running = TQContestPresses::Round();
        } else {
            QVERIFY2(what == QLatin1String("touch") || what == QLatin1String("other"), qPrintable(step));
            const TQContestPresses::Judgement judged =
                presses->touched(what == QLatin1String("touch") ? kStudent : kClassmate, at);
            switch (judged.verdict) {
            case TQContestPresses::Verdict::Counts:
                seen << QStringLiteral("C%1").arg(judged.interaction);
                break;
            case TQContestPresses::Verdict::Late:
                seen << QStringLiteral("L");
                ++late;
                break;
            case TQContestPresses::Verdict::Blind:
                seen << QStringLiteral("B");
                break;
            case TQContestPresses::Verdict::Marked:
                seen << QStringLiteral("M%1").arg(judged.interaction);
                break;
            }
        }
    }
    startDue(std::numeric_limits<qint64>::max());
    QCOMPARE(started.join(QLatin1Char(' ')), starts);
    QCOMPARE(seen.join(QLatin1Char(' ')), verdicts);
    QCOMPARE(int(log.messages().filter(QStringLiteral("TQContestPresses user %1 pressed blind before").arg(kStudent)).size()),
             told);
    // Every touch dropped is told of, naming the rule (each blind one here
    // marks him anew).
    QCOMPARE(int(log.messages().filter(QStringLiteral("pressed after the end, taken as late")).size()), late);
    const QRegularExpression blind(
        QStringLiteral("TQContestPresses user %1 pressed (while nothing was shown|before \\S+ \\d+ could reach him)")
            .arg(kStudent));
    QCOMPARE(int(log.messages().filter(blind).size()), int(seen.filter(QStringLiteral("B")).size()));
    // The classmate's touches all count.
    QCOMPARE(int(log.messages().filter(QStringLiteral("user %1 ").arg(kClassmate)).size()), 0);
}

void TestContestPresses::sendersRememberedStayBounded()
{
    // Many senders pressing blind are all marked for the interaction to
    // come, up to the bound; the start after the next lifts every mark. An
    // honest student needs no place.
    TestLogCapture log;
    TQContestPresses presses;
    for (int id = 1; id <= TQContestPresses::kMostSenders + 100; ++id)
        presses.touched(id, kStart);
    QCOMPARE(presses.sendersRemembered(), TQContestPresses::kMostSenders);
    const TQContestPresses::Round first = presses.started(TQContestPresses::Kind::Contest, kStart + 1000);
    QCOMPARE(presses.sendersRemembered(), TQContestPresses::kMostSenders);
    QVERIFY(presses.touched(1, kStart + 1200).verdict == TQContestPresses::Verdict::Marked);
    // One beyond the bound was not marked.
    QVERIFY(presses.touched(TQContestPresses::kMostSenders + 1, kStart + 1200).verdict
            == TQContestPresses::Verdict::Counts);
    QVERIFY(presses.touched(kStudent, kStart + 1200).verdict == TQContestPresses::Verdict::Counts);
    presses.ended(first, kStart + 2000);
    const qint64 due = presses.startDueAt(kStart + 2000);
    QCOMPARE(due, kStart + 2000 + TQContestPresses::kLateMs + TQContestPresses::kQuietMs);
    const TQContestPresses::Round second = presses.started(TQContestPresses::Kind::Question, due);
    QVERIFY(presses.touched(1, second.startedAt + 200).verdict == TQContestPresses::Verdict::Counts);
    presses.ended(second, due + 1000);
    // Their touches are forgotten a while after the last.
    const TQContestPresses::Round third =
        presses.started(TQContestPresses::Kind::Contest, kStart + TQContestPresses::kRepeatMs + 1);
    QCOMPARE(presses.sendersRemembered(), 0);
    QVERIFY(presses.touched(1, third.startedAt + 200).verdict == TQContestPresses::Verdict::Counts);
    QCOMPARE(presses.sendersRemembered(), 0);
}

void TestContestPresses::markReach_data()
{
    // His touches while nothing runs (ms), then a start: whether his touch
    // 300 ms into it is dropped. One stray, or one resent burst, costs only
    // a start within 5 s; touches spread over a second or more come on a
    // schedule and reach 15 s.
    QTest::addColumn<QList<qint64>>("touches");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("one stray, a start 5 s after") << QList<qint64>{0} << qint64(5000) << true;
    QTest::newRow("one stray, a start later") << QList<qint64>{0} << qint64(5001) << false;
    QTest::newRow("a resent burst, a start 5 s after its last")
        << QList<qint64>{0, 10, 20, 900} << qint64(5900) << true;
    QTest::newRow("a resent burst, a start later") << QList<qint64>{0, 10, 20, 900} << qint64(5901) << false;
    QTest::newRow("on a schedule, a start 15 s after") << QList<qint64>{0, 1000} << qint64(16000) << true;
    QTest::newRow("on a schedule, a start later") << QList<qint64>{0, 1000} << qint64(16001) << false;
    QTest::newRow("every 10 s") << QList<qint64>{0, 10000, 20000} << qint64(34000) << true;
    QTest::newRow("strays over a minute apart are strays")
        << QList<qint64>{0, 60001} << qint64(60001 + 5001) << false;
}

void TestContestPresses::markReach()
{
    QFETCH(QList<qint64>, touches);
    QFETCH(qint64, start);
    QFETCH(bool, dropped);
    TestLogCapture log;
    TQContestPresses presses;
    for (const qint64 at : touches)
        QVERIFY(presses.touched(kStudent, kStart + at).verdict == TQContestPresses::Verdict::Blind);
    const TQContestPresses::Round round = presses.started(TQContestPresses::Kind::Contest, kStart + start);
    const TQContestPresses::Verdict verdict = presses.touched(kStudent, round.startedAt + 300).verdict;
    QCOMPARE(verdict, dropped ? TQContestPresses::Verdict::Marked : TQContestPresses::Verdict::Counts);
    // The next start lifts it.
    presses.ended(round, round.startedAt + 1000);
    const TQContestPresses::Round next =
        presses.started(TQContestPresses::Kind::Question, presses.startDueAt(round.startedAt + 1000));
    QCOMPARE(presses.touched(kStudent, next.startedAt + 300).verdict, TQContestPresses::Verdict::Counts);
}

void TestContestPresses::simulatedClasses_data()
{
    // A share of the classes bench_touchrule simulates, with a client
    // pressing blind beside the honest students: the teacher takes her time
    // between interactions, or asks for each as soon as the last ended.
    QTest::addColumn<int>("schedule");
    QTest::addColumn<qint64>("periodMs");
    QTest::addColumn<bool>("backToBack");
    QTest::newRow("every 2.5 s") << int(TouchRuleSimulation::Schedule::Every) << qint64(2500) << false;
    QTest::newRow("inside late windows") << int(TouchRuleSimulation::Schedule::InsideLateWindows) << qint64(20)
                                         << false;
    QTest::newRow("every 2.5 s, back to back") << int(TouchRuleSimulation::Schedule::Every) << qint64(2500) << true;
    QTest::newRow("into each held start, back to back")
        << int(TouchRuleSimulation::Schedule::BurstAfterWindows) << qint64(20) << true;
}

void TestContestPresses::simulatedClasses()
{
    // Over thousands of honest touches in every moment the simulation draws
    // (late ones up to 9 s after an end, resent queues, a student whose
    // line drops after every other end, changed answers, double taps,
    // strays, slow lines, touches read after an end), none is dropped
    // beyond what the rule says and no late one marks its sender, and the
    // blind client wins few contests.
    QFETCH(int, schedule);
    QFETCH(qint64, periodMs);
    QFETCH(bool, backToBack);
    // Thousands of drops are logged: kept out of the test's output, and the
    // test's own handler back after.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    TouchRuleSimulation::Setup setup;
    setup.classes = 6;
    setup.backToBack = backToBack;
    TouchRuleSimulation::Client client;
    client.schedule = TouchRuleSimulation::Schedule(schedule);
    client.periodMs = periodMs;
    const TouchRuleSimulation::Figures f = TouchRuleSimulation::run(setup, client);
    qInstallMessageHandler(previous);
    const QString figures = QStringLiteral("contests won %1 of %2, honest dropped %3 of %4, late marking %5 of %6 "
                                           "(past the window %7)")
                                .arg(f.contestsWon)
                                .arg(f.contests)
                                .arg(f.honestDropped)
                                .arg(f.honestTouches)
                                .arg(f.lateMarked)
                                .arg(f.lateTouches)
                                .arg(f.pastTheWindow);
    QVERIFY2(f.contests > 60 && f.honestTouches > 6000 && f.pastTheWindow > 250, qPrintable(figures));
    QVERIFY2(f.honestDropped == 0 && f.lateMarked == 0, qPrintable(figures));
    QVERIFY2(f.contestsWon * 100 <= 3 * f.contests, qPrintable(figures));
    QVERIFY(f.longestHoldMs <= TQContestPresses::kLateMs + TQContestPresses::kQuietMs);
}

void TestContestPresses::endsKeptPerClass_data()
{
    // What the class code keeps of a class left (its schedule, and how long
    // before now its last interaction ended; -1: none ended), and what a
    // class entered now goes on from.
    QTest::addColumn<Left>("left");
    QTest::addColumn<int>("entered");
    QTest::addColumn<qint64>("goesOnFromAgo");
    const qint64 tail = TQContestPresses::kTailMs;
    QTest::newRow("the same class, a second after its end") << Left{{1, 1000}} << 1 << qint64(1000);
    QTest::newRow("another class") << Left{{1, 1000}} << 2 << qint64(-1);
    QTest::newRow("each class its own") << Left{{1, 1000}, {2, 3000}} << 2 << qint64(3000);
    QTest::newRow("its tail over") << Left{{1, tail}} << 1 << qint64(-1);
    QTest::newRow("its tail not yet over") << Left{{1, tail - 3000}} << 1 << qint64(tail - 3000);
    QTest::newRow("left again with nothing ended") << Left{{1, 1000}, {1, -1}} << 1 << qint64(-1);
    QTest::newRow("left again later") << Left{{1, 3000}, {1, 1000}} << 1 << qint64(1000);
}

void TestContestPresses::endsKeptPerClass()
{
    QFETCH(Left, left);
    QFETCH(int, entered);
    QFETCH(qint64, goesOnFromAgo);
    TQInteractionEnds ends;
    const qint64 now = monotonicMillis();
    for (const auto &one : left)
        ends.keep(one.first, one.second < 0 ? 0 : now - one.second);
    QCOMPARE(ends.lastEndOf(entered), goesOnFromAgo < 0 ? 0 : now - goesOnFromAgo);
}

QTEST_GUILESS_MAIN(TestContestPresses)
#include "tst_contestpresses.moc"
