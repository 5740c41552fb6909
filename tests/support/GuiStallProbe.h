#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

// Under the sanitizers everything runs several times slower and freed memory
// stays in quarantine: tests that bound stalls and growth use wider bounds.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELTRO_SLOW_BUILD 1
#endif
#endif
// GCC has no __has_feature; it names its sanitizers so.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#ifndef VELTRO_SLOW_BUILD
#define VELTRO_SLOW_BUILD 1
#endif
#endif

// What a teacher feels while students or the service send too much: how late
// the GUI thread ran a short timer (its longest stall) and how much resident
// memory the process took meanwhile. Lives on the thread it measures.
//
// The time the thread stood ready while the kernel gave every processor to
// other work is left out of a stall: on a crowded machine a stall is then what
// ran on the thread or what it waited for, as on a quiet one, and not how busy
// the machine was. Everything else a tick is late by counts, a blocked wait
// included.
class GuiStallProbe : public QObject
{
    Q_OBJECT
public:
    explicit GuiStallProbe(int tickMs = 10, QObject *parent = nullptr);

    // Starts measuring afresh: the longest stall and the memory baseline.
    void start();
    void stop();

    // The longest time the thread was late on a tick, in milliseconds.
    qint64 longestStallMs() const { return m_longestStallMs; }
    // The largest part of one tick's gap the thread spent ready to run while
    // other work held the processors, in milliseconds (not in the stall).
    qint64 longestCrowdedMs() const { return m_longestCrowdedMs; }
    // How many stalls since start() were longer than `ms` (counted from
    // 20 ms on).
    int stallsLongerThan(qint64 ms) const;
    // The longest stall and what it was made of, for a failure's message:
    // work on the thread, or a wait.
    QString longestStallText() const;
    // Resident memory now, less what it was at start().
    qint64 residentGrowthBytes() const;
    // The largest resident size seen at a tick since start(), less the start.
    qint64 peakResidentGrowthBytes() const { return m_peakResident - m_startResident; }
    // The bytes the thread read (files, sockets, pipes) between start() and
    // stop(), the probe's own reads left out; -1 where the kernel does not
    // say. A count of work rather than of time: it holds on any machine.
    qint64 threadReadBytes() const { return m_readBytes; }

    // The process's resident set (VmRSS), in bytes; 0 when unreadable.
    static qint64 residentBytes();
    // How long the calling thread has stood ready to run without a processor
    // since it started, in nanoseconds; -1 where the kernel does not say.
    static qint64 readyWaitNs();

private:
    // How long the calling thread has run on a processor, in nanoseconds;
    // -1 where the kernel does not say.
    static qint64 onCpuNs();
    // The bytes the calling thread has read since it started; -1 where the
    // kernel does not say.
    static qint64 threadReadTotal();

    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTickNs = 0;
    qint64 m_lastReadyWaitNs = -1;
    qint64 m_lastOnCpuNs = -1;
    qint64 m_longestStallOnCpuMs = -1;
    qint64 m_longestStallMs = 0;
    qint64 m_longestCrowdedMs = 0;
    std::vector<qint64> m_stallsMs; // those over 20 ms
    qint64 m_startResident = 0;
    qint64 m_peakResident = 0;
    // What the thread had read at the end of the last tick, and since start().
    qint64 m_lastReadTotal = -1;
    qint64 m_readBytes = 0;
    int m_tickMs;
};
