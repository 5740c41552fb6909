#pragma once

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// A figure measured over repeated runs: its median and its spread (min-max).
// Benchmarks print these instead of a single run, so that two programs or two
// machines can be compared honestly.
class BenchFigure
{
public:
    static BenchFigure of(std::vector<double> samples);

    // "median (min-max)" with every value multiplied by scale.
    std::string text(double scale = 1.0, int decimals = 1) const;

    double median = 0;
    double min = 0;
    double max = 0;
    int runs = 0;
};

// A subject timed against its reference in the same rounds; ratio is
// subject / reference per round.
struct BenchComparison
{
    BenchFigure reference;
    BenchFigure subject;
    BenchFigure ratio;
};

namespace bench {

constexpr int kRuns = 21;

// A quick run (VELTRO_BENCH_QUICK set, as the test run sets it): each program
// does a small share of its work, so that a check sees every benchmark reach
// its end and print its figures. Figures of a quick run measure nothing.
bool quick();

// Of two counts, the one for a quick run or the one for a real run.
inline int scaled(int real, int quickCount)
{
    return quick() ? quickCount : real;
}

// Runs of a figure: kRuns, or three in a quick run.
inline int runs()
{
    return scaled(kRuns, 3);
}

// Processor time of the calling thread in seconds: on a shared machine the
// wall clock also counts the time other programs held the processor, which
// no two runs share alike.
inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Processor time of the whole program so far, all its threads, in seconds.
inline double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The machine's load averages as /proc/loadavg says them ("load 3.1 2.7
// 2.2"), printed beside figures taken on a machine others share.
std::string machineLoad();

// Lets the program run for `ms` in an event loop of its own, which sleeps
// while nothing happens, as a window's own does. (processEvents with a time
// limit never waits for events: a loop of it keeps a processor busy beside
// what is measured.)
void settle(int ms);

// Runs the program's events until `done` says so, sleeping while none come:
// for an answer delivered to this thread as an event (a queued call or
// signal). A loop of processEvents with a time limit would keep a processor
// busy beside the work it waits for, a share a busy machine takes from it.
void waitUntil(const std::function<bool()> &done);

template <class Work>
double secondsOf(int calls, Work &work)
{
    const double start = threadSeconds();
    for (int i = 0; i < calls; ++i)
        work();
    return threadSeconds() - start;
}

// How many calls make a run of about targetSeconds (at least one).
template <class Work>
int callsPerRun(Work &work, double targetSeconds = 0.05)
{
    if (quick())
        targetSeconds = 0.002;
    int calls = 1;
    for (;;) {
        const double seconds = secondsOf(calls, work);
        if (seconds >= targetSeconds / 4 || calls >= (1 << 28))
            return std::max(1, int(calls * targetSeconds / std::max(seconds, 1e-9)));
        calls *= 4;
    }
}

// Seconds per call of work over kRuns runs.
template <class Work>
BenchFigure perCall(Work work, int runs = bench::runs())
{
    const int calls = callsPerRun(work);
    std::vector<double> samples;
    for (int run = 0; run < runs; ++run)
        samples.push_back(secondsOf(calls, work) / calls);
    return BenchFigure::of(std::move(samples));
}

// Seconds per call of the reference and the subject, the two taking turns to
// go first in each round so that neither always finds the caches warm.
template <class Reference, class Subject>
BenchComparison compare(Reference reference, Subject subject, int runs = bench::runs())
{
    const int referenceCalls = callsPerRun(reference);
    const int subjectCalls = callsPerRun(subject);
    std::vector<double> references, subjects, ratios;
    for (int run = 0; run < runs; ++run) {
        double r = 0;
        double s = 0;
        if (run % 2 == 0) {
            r = secondsOf(referenceCalls, reference) / referenceCalls;
            s = secondsOf(subjectCalls, subject) / subjectCalls;
        } else {
            s = secondsOf(subjectCalls, subject) / subjectCalls;
            r = secondsOf(referenceCalls, reference) / referenceCalls;
        }
        references.push_back(r);
        subjects.push_back(s);
        ratios.push_back(s / r);
    }
    return {BenchFigure::of(std::move(references)), BenchFigure::of(std::move(subjects)),
            BenchFigure::of(std::move(ratios))};
}

} // namespace bench
