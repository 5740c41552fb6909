/*
 * Reduces repeated samples to a median with its spread and formats them, and gives the benchmarks
 * their surroundings: the quick-run switch, the machine's load and waits that keep the event loop
 * running.
 */
#include "BenchFigure.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

BenchFigure BenchFigure::of(std::vector<double> samples)
{
    BenchFigure figure;
    if (samples.empty())
        return figure;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    // An even count has no middle sample, so the two around it are averaged: 1, 2, 4, 9 give (2 +
    // 4) / 2 = 3.
    figure.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    figure.min = samples.front();
    figure.max = samples.back();
    figure.runs = int(n);
    return figure;
}

std::string BenchFigure::text(double scale, int decimals) const
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.*f (%.*f-%.*f)", decimals, median * scale, decimals, min * scale,
                  decimals, max * scale);
    return buffer;
}

bool bench::quick()
{
    // Read once, at the first call; unset, empty and "0" all mean a real run.
    static const bool set = [] {
        const char *value = std::getenv("VELTRO_BENCH_QUICK");
        return value && *value && std::string(value) != "0";
    }();
    return set;
}

std::string bench::machineLoad()
{
    double one = 0, five = 0, fifteen = 0;
    FILE *file = std::fopen("/proc/loadavg", "r");
    const bool read = file && std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen) == 3;
    if (file)
        std::fclose(file);
    char text[64];
    std::snprintf(text, sizeof text, read ? "load %.1f %.1f %.1f" : "load unknown", one, five, fifteen);
    return text;
}

void bench::settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void bench::waitUntil(const std::function<bool()> &done)
{
    // The condition is tested before each wait, so one that already holds returns without needing
    // an event.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
