/*
 * Writes a text dump when the process receives one of five fatal signals, then lets the signal end
 * it. installCrashHandler() runs first, in normal context, and fills the globals that the handler
 * later reads: the dump folder, the local time offset and the alternate stack. On a crash,
 * ApplicationCrashHandler() lets one thread through, builds the time text and the file path in
 * stack buffers, reports to stderr and hands the open file to writeDump(). Text goes through
 * SafeWriter, which needs neither heap nor stdio.
 */
#include "utils/startup/CrashHandler.h"

#include "utils/log/CLog.h"
#include "utils/storage/FileUtils.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int kMaxFrames = 128;

// Everything the handler needs is prepared at install time: inside the
// handler only async-signal-safe calls are allowed (no allocation, no locks,
// no locale or time-zone look-ups).
char g_dumpDir[PATH_MAX];
// Seconds east of UTC, added to the epoch time by civilTime(); it stays 0, meaning UTC, if the
// local time can't be read.
long g_utcOffsetSecs = 0;
// Set by the first thread to enter the handler and never cleared, so one process writes at most
// one dump.
std::atomic_flag g_crashing = ATOMIC_FLAG_INIT;
alignas(16) char g_altStack[256 * 1024];

// A fixed buffer that collects text and writes it out with write(2).
class SafeWriter
{
public:
    explicit SafeWriter(int fd) : m_fd(fd) {}
    // Text still in the buffer reaches the descriptor here, so a writer's scope decides when its
    // output appears relative to other writes to the same descriptor.
    ~SafeWriter() { flush(); }

    SafeWriter &text(const char *s)
    {
        while (*s)
            put(*s++);
        return *this;
    }
    SafeWriter &dec(long long value)
    {
        if (value < 0) {
            put('-');
            // Negating as unsigned avoids the overflow that negating the smallest long long would
            // cause.
            return udec(0ULL - static_cast<unsigned long long>(value));
        }
        return udec(static_cast<unsigned long long>(value));
    }
    SafeWriter &udec(unsigned long long value) { return digits(value, 10, 1); }
    SafeWriter &hex(unsigned long long value) { return digits(value, 16, 1); }
    SafeWriter &padded(unsigned long long value, int width) { return digits(value, 10, width); }
    void flush()
    {
        // write() may take only part of the buffer, so the loop goes on from where it stopped. An
        // interrupted call is repeated; on another error the rest is dropped, since a crashing
        // process has no better place for it.
        size_t done = 0;
        while (done < m_used) {
            const ssize_t n = ::write(m_fd, m_buffer + done, m_used - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        m_used = 0;
    }

private:
    void put(char c)
    {
        if (m_used == sizeof(m_buffer))
            flush();
        m_buffer[m_used++] = c;
    }
    SafeWriter &digits(unsigned long long value, unsigned base, int width)
    {
        // A 64-bit value has at most 20 decimal or 16 hexadecimal digits, so 24 places are enough.
        char tmp[24];
        int n = 0;
        // Digits come out lowest first and are put in reverse: 255 in base 16 is stored as "ff",
        // 10 in base 10 as "01" and then written "10". The do loop runs once even for 0, which
        // gives "0".
        do {
            tmp[n++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0 && n < int(sizeof(tmp)));
        while (n < width && n < int(sizeof(tmp)))
            tmp[n++] = '0';
        while (n > 0)
            put(tmp[--n]);
        return *this;
    }

    int m_fd;
    char m_buffer[512];
    size_t m_used = 0;
};

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "?";
    }
}

struct CivilTime
{
    long long year;
    unsigned month, day, hour, minute, second;
};

// Local wall-clock time from the epoch seconds and the offset taken at install
// time (days-to-civil conversion for the proleptic Gregorian calendar).
CivilTime civilTime(long long epochSecs)
{
    long long secs = epochSecs + g_utcOffsetSecs;
    long long days = secs / 86400;
    long long rest = secs % 86400;
    // Division truncates toward zero, so times before 1970 need a correction: -1 second gives day
    // 0 and rest -1, which become day -1 and 86399, or 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Counts days from 1 March of year 0 instead of 1 January 1970. With years starting in March,
    // the leap day falls at the end of a year and doesn't shift the months before it.
    days += 719468;
    // An era is 400 years, or 146097 days. Day 0 of the epoch is now 719468, which gives era 4,
    // day of era 135080, year of era 369 and day of year 306.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0. Day of year 306 gives month 10 and day 1, which is 1 January;
    // since January and February belong to the next calendar year, the result is 369 + 1600 + 1 =
    // 1970.
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    CivilTime t;
    t.day = dayOfYear - (153 * mp + 2) / 5 + 1;
    t.month = mp < 10 ? mp + 3 : mp - 9;
    t.year = static_cast<long long>(yearOfEra) + era * 400 + (t.month <= 2 ? 1 : 0);
    t.hour = static_cast<unsigned>(rest / 3600);
    t.minute = static_cast<unsigned>(rest % 3600 / 60);
    t.second = static_cast<unsigned>(rest % 60);
    return t;
}

// "yyyy_MM_dd_hh_mm_ss" into a buffer of at least 20 bytes.
void formatTime(const CivilTime &t, char *out)
{
    const unsigned long long parts[] = {static_cast<unsigned long long>(t.year), t.month, t.day,
                                        t.hour, t.minute, t.second};
    const int widths[] = {4, 2, 2, 2, 2, 2};
    char *p = out;
    for (int i = 0; i < 6; ++i) {
        unsigned long long v = parts[i];
        // Each field is filled from its last digit backwards, which gives leading zeros: 7 in
        // width 2 becomes "07". Nineteen characters and the terminator make up the 20 bytes.
        for (int k = widths[i] - 1; k >= 0; --k) {
            p[k] = char('0' + v % 10);
            v /= 10;
        }
        p += widths[i];
        if (i < 5)
            *p++ = '_';
    }
    *p = '\0';
}

void copyFile(const char *path, int toFd)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Files under /proc don't report a useful size, so the copy reads in blocks until read()
    // returns 0.
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        ssize_t done = 0;
        while (done < n) {
            const ssize_t w = ::write(toFd, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                break;
            done += w;
        }
    }
    ::close(fd);
}

void writeDump(int fd, int signal, const siginfo_t *info, const char *timeText)
{
    {
        // The inner scope makes the writer flush before backtrace_symbols_fd() writes straight to
        // the descriptor; otherwise the frames would come before the header.
        SafeWriter out(fd);
        out.text("Veltro crash dump\n");
        out.text("time: ").text(timeText).text("\n");
        out.text("version: ").text(VELTRO_VERSION).text("\n");
        out.text("signal: ").dec(signal).text(" ").text(signalName(signal)).text("\n");
        out.text("code: ").dec(info ? info->si_code : 0).text("\n");
        out.text("address: 0x").hex(reinterpret_cast<unsigned long long>(info ? info->si_addr : nullptr)).text("\n");
        out.text("pid: ").dec(::getpid()).text("\n");
        out.text("tid: ").dec(static_cast<long long>(::syscall(SYS_gettid))).text("\n");
        out.text("backtrace:\n");
    }
    void *frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    // The temporary writer is destroyed at the end of this statement, so the heading is in the
    // file before the map is copied.
    SafeWriter(fd).text("maps:\n");
    copyFile("/proc/self/maps", fd);
}

} // namespace

void ApplicationCrashHandler(int signal, siginfo_t *info, void *)
{
    if (g_crashing.test_and_set()) {
        // Another thread is writing the dump; its re-raise ends the process.
        for (;;)
            ::pause();
    }

    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char timeText[32];
    formatTime(civilTime(now.tv_sec), timeText);

    {
        SafeWriter err(STDERR_FILENO);
        err.text("errCode: ").hex(static_cast<unsigned>(signal)).text("\n");
        err.text("errAddr: ").hex(reinterpret_cast<unsigned long long>(info ? info->si_addr : nullptr)).text("\n");
        err.text("errFlag: ").hex(static_cast<unsigned>(info ? info->si_code : 0)).text("\n");
        err.text("errPara: ").hex(static_cast<unsigned>(info ? info->si_errno : 0)).text("\n");
    }

    // The folder has at most PATH_MAX - 1 bytes; the slash, 19 characters of time, ".dmp" and the
    // terminator add 25, so the extra 32 are enough.
    char path[PATH_MAX + 32];
    size_t used = 0;
    for (const char *s = g_dumpDir; *s && used < PATH_MAX; ++s)
        path[used++] = *s;
    path[used++] = '/';
    for (const char *s = timeText; *s; ++s)
        path[used++] = *s;
    for (const char *s = ".dmp"; *s; ++s)
        path[used++] = *s;
    path[used] = '\0';

    ::mkdir(g_dumpDir, 0755);
    // The result of mkdir() is ignored because the folder usually exists; if it can't be made,
    // this open fails and only stderr gets a report.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        SafeWriter(STDERR_FILENO).text("hDumpFile == null\n");
    } else {
        writeDump(fd, signal, info, timeText);
        ::close(fd);
    }

    // End the process with the same signal, as if the handler had not been there.
    struct sigaction fallback{};
    // The raised signal stays blocked while its handler runs, so it is delivered with the default
    // action once the handler returns.
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

bool installCrashHandler()
{
    const QByteArray dir = QFile::encodeName(FileUtils::getDmpDir());
    if (dir.size() >= PATH_MAX) {
        CLog::error(QStringLiteral("dump folder path too long"), QStringLiteral("%1 ").arg(QStringLiteral("installCrashHandler")));
        return false;
    }
    // The extra byte copies the terminator, on which the handler's loop over the folder name
    // relies.
    std::memcpy(g_dumpDir, dir.constData(), static_cast<size_t>(dir.size()) + 1);

    // The local time offset is taken now: the handler cannot read the time zone.
    const time_t now = ::time(nullptr);
    tm local{};
    if (::localtime_r(&now, &local))
        g_utcOffsetSecs = local.tm_gmtoff;

    // backtrace() loads its unwinder on first use; do that here, not in the handler.
    void *warmUp[2];
    ::backtrace(warmUp, 2);

    // A stack of its own, so a stack overflow of the GUI thread still gets a dump.
    stack_t stack{};
    // An alternate stack belongs to the thread that registers it, so the GUI thread has to be the
    // caller.
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof(g_altStack);
    ::sigaltstack(&stack, nullptr);

    bool ok = true;
    for (int signal : kSignals) {
        struct sigaction action{};
        action.sa_sigaction = &ApplicationCrashHandler;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        // A refused signal doesn't stop the loop: the others still get the handler, although the
        // function then returns false.
        if (::sigaction(signal, &action, nullptr) != 0)
            ok = false;
    }
    if (!ok)
        CLog::error(QStringLiteral("sigaction failed"), QStringLiteral("%1 ").arg(QStringLiteral("installCrashHandler")));
    return ok;
}
