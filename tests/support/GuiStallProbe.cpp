#include "GuiStallProbe.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

GuiStallProbe::GuiStallProbe(int tickMs, QObject *parent)
    : QObject(parent)
    , m_tickMs(tickMs)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, &GuiStallProbe::tick);
}

void GuiStallProbe::start()
{
    m_longestStallMs = 0;
    m_longestCrowdedMs = 0;
    m_stallsMs.clear();
    m_lastReadyWaitNs = readyWaitNs();
    m_lastOnCpuNs = onCpuNs();
    m_longestStallOnCpuMs = -1;
    m_startResident = residentBytes();
    m_peakResident = m_startResident;
    m_readBytes = 0;
    m_lastReadTotal = threadReadTotal();
    m_clock.start();
    m_lastTickNs = 0;
    m_timer.start();
}

void GuiStallProbe::stop()
{
    tick();
    m_timer.stop();
}

qint64 GuiStallProbe::residentGrowthBytes() const
{
    return residentBytes() - m_startResident;
}

void GuiStallProbe::tick()
{
    if (!m_clock.isValid())
        return;
    // What others read on the thread since the last tick, before this tick
    // reads anything of its own.
    const qint64 readTotal = threadReadTotal();
    if (readTotal >= 0 && m_lastReadTotal >= 0 && m_readBytes >= 0)
        m_readBytes += readTotal - m_lastReadTotal;
    else
        m_readBytes = -1;
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 readyWait = readyWaitNs();
    const qint64 crowdedNs = readyWait >= 0 && m_lastReadyWaitNs >= 0 ? readyWait - m_lastReadyWaitNs : 0;
    // A tick due every m_tickMs that comes later than that was held up by
    // whatever ran on the thread in between, or by what it waited for.
    const qint64 lateMs = (now - m_lastTickNs - crowdedNs) / 1000000 - m_tickMs;
    const qint64 onCpu = onCpuNs();
    if (lateMs > 20)
        m_stallsMs.push_back(lateMs);
    if (lateMs > m_longestStallMs) {
        m_longestStallMs = lateMs;
        m_longestStallOnCpuMs = onCpu >= 0 && m_lastOnCpuNs >= 0 ? (onCpu - m_lastOnCpuNs) / 1000000 : -1;
    }
    m_lastOnCpuNs = onCpu;
    m_longestCrowdedMs = qMax(m_longestCrowdedMs, crowdedNs / 1000000);
    m_lastTickNs = now;
    m_lastReadyWaitNs = readyWait;
    m_peakResident = qMax(m_peakResident, residentBytes());
    m_lastReadTotal = threadReadTotal();
}

qint64 GuiStallProbe::residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            const QByteArray kb = line.mid(6).trimmed().split(' ').value(0);
            return kb.toLongLong() * 1024;
        }
    }
    return 0;
}

int GuiStallProbe::stallsLongerThan(qint64 ms) const
{
    return int(std::count_if(m_stallsMs.cbegin(), m_stallsMs.cend(), [ms](qint64 stall) { return stall > ms; }));
}

QString GuiStallProbe::longestStallText() const
{
    if (m_longestStallOnCpuMs < 0)
        return QStringLiteral("%1 ms").arg(m_longestStallMs);
    return QStringLiteral("%1 ms, of its gap %2 ms on a processor")
        .arg(m_longestStallMs)
        .arg(m_longestStallOnCpuMs);
}

namespace {

// Field `index` of the calling thread's schedstat (time on a processor, time
// waiting on a run queue, slices), in nanoseconds; -1 where unreadable.
qint64 schedstatField(int index)
{
    const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[128];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return -1;
    text[got] = '\0';
    const char *at = text;
    long long value = -1;
    for (int i = 0; i <= index; ++i) {
        char *end = nullptr;
        value = std::strtoll(at, &end, 10);
        if (end == at)
            return -1;
        at = end;
    }
    return qint64(value);
}

} // namespace

qint64 GuiStallProbe::threadReadTotal()
{
    const int fd = ::open("/proc/thread-self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[512];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return -1;
    text[got] = '\0';
    // The first line: "rchar: <bytes>"; the kernel counts a read after it
    // is done, so this read of the file is not in it.
    const char *at = std::strchr(text, ':');
    return at ? qint64(std::strtoll(at + 1, nullptr, 10)) : -1;
}

qint64 GuiStallProbe::readyWaitNs()
{
    return schedstatField(1);
}

qint64 GuiStallProbe::onCpuNs()
{
    return schedstatField(0);
}
