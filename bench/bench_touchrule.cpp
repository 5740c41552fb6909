// The touch rule alone (TQContestPresses) against a client pressing without
// reading the class: classes of honest students simulated on a clock of
// their own (TouchRuleSimulation says how), and for each way he presses his
// contests won, answers set and sign-ins set, beside what the rule costs
// the honest students and how long it holds a start. Two kinds of class:
// the teacher asks for each interaction 0.5-60 s after the last ended, or
// back to back, as soon as the rule lets her (every start held). 16 s is
// the period the rule's reach leaves him best where the teacher takes her
// time, 6 s back to back (one touch after each end, as a student whose
// line delivers a tail after every end); 61 s presses once a gap, each
// press a stray of its own. Two clients that read the class are measured
// too: no rule on arrival times stops them. The honest students' late
// touches include tails up to 9 s after an end and resent queues; a tail
// that comes past a held start counts for that interaction, and the
// contests such tails won are told. Goal: at most 3 contests in 100 for
// every blind schedule where the teacher takes her time (back to back the
// figures are told), and in both kinds of class no honest touch dropped or
// late one marking its sender beyond what the rule says it costs.
#include "TouchRuleSimulation.h"

#include "BenchFigure.h"

#include <QCoreApplication>

#include <cstdio>
#include <vector>

namespace {

void silent(QtMsgType, const QMessageLogContext &, const QString &) {}

QString share(qint64 part, qint64 whole)
{
    const double percent = whole > 0 ? 100.0 * double(part) / double(whole) : 0.0;
    return QStringLiteral("%1 of %2 (%3%)").arg(part).arg(whole).arg(percent, 0, 'f', 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The rule's lines for each dropped touch.
    qInstallMessageHandler(silent);
    using Schedule = TouchRuleSimulation::Schedule;
    std::vector<TouchRuleSimulation::Client> clients;
    for (const qint64 period : {20, 500, 1100, 2500, 3500, 5000, 6000, 8000, 10000, 13000, 16000, 30000, 61000})
        clients.push_back({Schedule::Every, period});
    clients.push_back({Schedule::InsideLateWindows, 20});
    clients.push_back({Schedule::BurstAfterWindows, 20});
    const size_t blindClients = clients.size();
    clients.push_back({Schedule::ReadsTheStarts, 0});
    clients.push_back({Schedule::ReadsTheEnds, 0});

    bool met = true;
    const double started = bench::processSeconds();
    for (const bool backToBack : {false, true}) {
        TouchRuleSimulation::Setup setup;
        setup.classes = bench::scaled(200, 1);
        setup.backToBack = backToBack;
        std::printf("%d classes of %d interactions, %s, %d honest students and one more client (%s)\n",
                    setup.classes, setup.interactions,
                    backToBack ? "each asked for as soon as the last ended (held)"
                               : "each asked for 0.5-60 s after the last ended",
                    setup.students, bench::machineLoad().c_str());
        std::printf("%-48s %-22s %-22s %-22s %s\n", "the client presses", "contests won", "answers set",
                    "sign-ins set", "honest touches dropped beyond the rule; late touches marking");
        TouchRuleSimulation::Figures last;
        for (size_t i = 0; i < clients.size(); ++i) {
            const TouchRuleSimulation::Figures f = TouchRuleSimulation::run(setup, clients[i]);
            if (f.honestDropped > 0 || f.lateMarked > 0)
                met = false;
            if (!backToBack && i < blindClients && f.contestsWon * 100 > 3 * f.contests)
                met = false;
            if (i == blindClients)
                std::printf("not blind (no rule on arrival times stops them):\n");
            std::printf("%-48s %-22s %-22s %-22s %s; %s\n", qPrintable(clients[i].name()),
                        qPrintable(share(f.contestsWon, f.contests)), qPrintable(share(f.answersSet, f.questions)),
                        qPrintable(share(f.signInsSet, f.signIns)),
                        qPrintable(share(f.honestDropped, f.honestTouches)),
                        qPrintable(share(f.lateMarked, f.lateTouches)));
            last = f;
        }
        std::printf("late touches: %lld, past the late window %s, counted for the next interaction %s, "
                    "contests they won %s\n",
                    last.lateTouches, qPrintable(share(last.pastTheWindow, last.lateTouches)),
                    qPrintable(share(last.lateCounted, last.pastTheWindow)),
                    qPrintable(share(last.contestsWonLate, last.contests)));
        std::printf("stray honest touches: %lld, interactions they cost their senders: %lld (one each at most)\n",
                    last.strays, last.lostToStrays);
        std::printf("starts: %d, held %s, waiting %.0f ms on average, %lld ms at most\n\n", last.starts,
                    qPrintable(share(last.held, last.starts)), last.meanHoldMs, last.longestHoldMs);
    }
    std::printf("processor time: %.1f s\n", bench::processSeconds() - started);
    std::printf("goal: blind contests at most 3 in 100 where the teacher takes her time, no honest touch dropped or "
                "late one marking beyond the rule: %s\n",
                met ? "met" : "NOT met");
    return 0;
}
