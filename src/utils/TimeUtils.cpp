/*
 * Supplies the current time, measured from several starting points, and turns times into text and
 * back. The wall-clock functions read the two test atomics, while monotonicMillis rests only on a
 * pair of clock readings taken at load. The reference-date functions all use one cached value, so
 * conversions to and from it agree for the life of the process.
 */
#include "utils/TimeUtils.h"

#include <QCryptographicHash>
#include <QLocale>

#include <atomic>
#include <chrono>

namespace {

std::atomic<qint64> g_testClock{0};
std::atomic<qint64> g_testWallStep{0};

// Where monotonicMillis starts: the wall clock and the steady clock read
// together once.
struct MonotonicStart
{
    qint64 wallMs;
    std::chrono::steady_clock::time_point steady;
};

// A function-local static, so a caller in another file's start-up code also gets a finished pair.
const MonotonicStart &monotonicStart()
{
    static const MonotonicStart start{
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count(),
        std::chrono::steady_clock::now()};
    return start;
}

// Forces the reading at load; otherwise a wall clock changed before the first monotonicMillis call
// would shift its start.
[[maybe_unused]] const bool kMonotonicStartFixedAtLoad = (monotonicStart(), true);

// Fixed at load; a later change of the time zone does not move it.
[[maybe_unused]] const bool kReferenceDateFixedAtLoad = (loadedReferenceDateMillis(), true);

QString formatInstant(const QString &format, const QDateTime &when, const QString &localeName)
{
    const QLocale locale = localeName.isEmpty() ? QLocale(QLocale::Chinese, QLocale::AnyCountry) : QLocale(localeName);
    return locale.toString(when, format);
}

} // namespace

void setTestClockMillis(qint64 millis)
{
    // 0 or less hands the time back to the system clock.
    g_testClock.store(millis);
}

void setTestWallClockStepMillis(qint64 millis)
{
    g_testWallStep.store(millis);
}

qint64 currentTimeMillis()
{
    // The step also moves a fixed test clock: clock 5000 and step 200 give 5200.
    const qint64 step = g_testWallStep.load();
    const qint64 fixed = g_testClock.load();
    if (fixed > 0)
        return fixed + step;
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + step;
}

qint64 currentTimeMicros()
{
    const qint64 step = g_testWallStep.load();
    const qint64 fixed = g_testClock.load();
    if (fixed > 0)
        return (fixed + step) * 1000;
    // The wall clock in microseconds, as FFmpeg's av_gettime reads it.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
               .count()
        + step * 1000;
}

// If the wall clock read 1000000 at load and 5000 ms have passed since, this gives 1005000,
// whatever the wall clock says now.
qint64 monotonicMillis()
{
    const MonotonicStart &start = monotonicStart();
    return start.wallMs
        + std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start.steady).count();
}

QDateTime currentDateTime()
{
    const qint64 step = g_testWallStep.load();
    const qint64 fixed = g_testClock.load();
    if (fixed > 0)
        return QDateTime::fromMSecsSinceEpoch(fixed + step);
    return step == 0 ? QDateTime::currentDateTime() : QDateTime::currentDateTime().addMSecs(step);
}

QString md5Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QString formatTimeMillis(const QString &format, qint64 timeMillis, const QString &localeName)
{
    const QDateTime when = timeMillis > 0 ? QDateTime::fromMSecsSinceEpoch(timeMillis) : currentDateTime();
    return formatInstant(format, when, localeName);
}

QString formatTimeSecs(const QString &format, qint32 timeSecs, const QString &localeName)
{
    const QDateTime when = timeSecs > 0 ? QDateTime::fromSecsSinceEpoch(timeSecs) : currentDateTime();
    return formatInstant(format, when, localeName);
}

qint64 referenceDateMillis()
{
    // The date itself, not parsed from its text: this runs while the program
    // loads, and the first parse of a date sets up the system locale.
    return QDateTime(QDate(2019, 5, 1), QTime(0, 0)).toMSecsSinceEpoch();
}

// The first call fixes the value. Calling referenceDateMillis instead would follow a later time
// zone change and shift stored offsets.
qint64 loadedReferenceDateMillis()
{
    static const qint64 reference = referenceDateMillis();
    return reference;
}

qint64 millisSinceReferenceDate()
{
    return currentDateTime().toMSecsSinceEpoch() - loadedReferenceDateMillis();
}

qint64 secsSinceReferenceDate()
{
    // Whole seconds, cut toward zero: 1999 ms gives 1.
    return millisSinceReferenceDate() / 1000;
}

// Goes back from secsSinceReferenceDate, less the milliseconds that were cut off there.
qint64 referenceSecsToMillis(qint64 seconds)
{
    return seconds * 1000 + loadedReferenceDateMillis();
}

qint32 secsSinceDate(const QString &date)
{
    const QDateTime midnight = QDateTime::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!midnight.isValid())
        return 0;
    // Negative for a date still to come; at 00:01:30 on the day itself it is 90.
    return static_cast<qint32>(midnight.secsTo(currentDateTime()));
}

qint32 dateStringToSecs(const QString &text, const QString &format)
{
    const QDateTime when = QDateTime::fromString(text, format);
    if (!when.isValid())
        return 0;
    return static_cast<qint32>(when.toSecsSinceEpoch());
}
