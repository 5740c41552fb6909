#include "GuiStallProbe.h"

#include <QFile>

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
    m_startResident = residentBytes();
    m_peakResident = m_startResident;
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
    const qint64 now = m_clock.nsecsElapsed();
    // A tick due every m_tickMs that comes later than that was held up by
    // whatever ran on the thread in between.
    const qint64 lateMs = (now - m_lastTickNs) / 1000000 - m_tickMs;
    if (lateMs > m_longestStallMs)
        m_longestStallMs = lateMs;
    m_lastTickNs = now;
    m_peakResident = qMax(m_peakResident, residentBytes());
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
