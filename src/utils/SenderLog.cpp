#include "utils/SenderLog.h"

#include "utils/CLog.h"
#include "utils/OutsideText.h"
#include "utils/TimeUtils.h"
#include "utils/Utf8Cut.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

// Minutes that ended are looked for at most this often.
constexpr qint64 kSweepEveryMs = 1000;

// One sender's lines of one kind in the minute that began at startMs.
struct SenderMinute
{
    qint64 startMs = 0;
    int written = 0;
    qint64 countedLines = 0;
    qint64 countedBytes = 0;
    int level = 0;
    QString tag;
};

using MinuteKey = std::pair<qint64, QString>;

struct SenderLogState
{
    std::mutex mutex;
    std::map<MinuteKey, SenderMinute> minutes;
    // Lines of senders and kinds beyond those kept apart.
    SenderMinute overflow;
    qint64 lastSweepMs = 0;
};

// The sender of the thread's innermost Scope.
thread_local qint64 scopeSender = 0;
thread_local bool scopeSet = false;
// The sender of the thread's innermost PacedScope.
thread_local qint64 pacedSender = 0;
thread_local bool pacedSet = false;
// Set while this class writes a line: CLog's gate lets it through.
thread_local bool writingHere = false;

SenderLogState &senderLogState()
{
    static SenderLogState state;
    return state;
}

void writeAtLevel(int level, const QString &line, const QString &tag)
{
    const bool outer = writingHere;
    writingHere = true;
    struct Restore
    {
        bool value;
        ~Restore() { writingHere = value; }
    } restore{outer};
    if (level >= CLog::LEVEL_ERROR)
        CLog::error(line, tag);
    else if (level == CLog::LEVEL_LOG)
        CLog::log(line, tag);
    else
        CLog::debug(line, tag);
}

bool minuteOver(const SenderMinute &minute, qint64 now)
{
    // A clock set back ends the minute too.
    return now - minute.startMs >= SenderLog::kMinuteMs || now < minute.startMs;
}

const MinuteKey &overflowKey()
{
    static const MinuteKey key{-1, QStringLiteral("lines of further senders")};
    return key;
}

void writeMerged(const MinuteKey &key, const SenderMinute &minute)
{
    if (minute.countedLines == 0)
        return;
    const QString who = &key == &overflowKey() ? QString() : QStringLiteral("student %1: ").arg(key.first);
    writeAtLevel(minute.level,
                 QStringLiteral("%1%2 more %3 within a minute (%4 bytes)")
                     .arg(who, QString::number(minute.countedLines), key.second, QString::number(minute.countedBytes)),
                 minute.tag);
}

// Writes the merged lines of the minutes that are over and forgets them;
// all of them when `all`.
void sweep(SenderLogState &state, qint64 now, bool all)
{
    state.lastSweepMs = now;
    for (auto it = state.minutes.begin(); it != state.minutes.end();) {
        if (!all && !minuteOver(it->second, now)) {
            ++it;
            continue;
        }
        writeMerged(it->first, it->second);
        it = state.minutes.erase(it);
    }
    if (all || minuteOver(state.overflow, now)) {
        writeMerged(overflowKey(), state.overflow);
        state.overflow = SenderMinute();
    }
}

} // namespace

void SenderLog::write(int level, const QString &tag, qint64 sender, const QString &kind, qint64 bytes,
                      const QString &line, int perMinute)
{
    SenderLogState &state = senderLogState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    const qint64 now = currentTimeMillis();
    if (now - state.lastSweepMs >= kSweepEveryMs || now < state.lastSweepMs)
        sweep(state, now, false);

    MinuteKey key(sender, kind);
    auto found = state.minutes.find(key);
    if (found == state.minutes.end() && int(state.minutes.size()) < kMostKinds)
        found = state.minutes.emplace(std::move(key), SenderMinute()).first;
    // Every place is taken: one count stands for all the others.
    const bool apart = found != state.minutes.end();
    const MinuteKey &minuteKey = apart ? found->first : overflowKey();
    SenderMinute &minute = apart ? found->second : state.overflow;
    if (!apart)
        perMinute = 1;
    // A new minute; the one that ended, if any, first tells what it counted.
    if ((minute.written == 0 && minute.countedLines == 0) || minuteOver(minute, now)) {
        writeMerged(minuteKey, minute);
        minute = SenderMinute{now, 0, 0, 0, level, tag};
    }
    if (minute.written < perMinute) {
        ++minute.written;
        writeAtLevel(level, line, tag);
        return;
    }
    ++minute.countedLines;
    minute.countedBytes += qMax<qint64>(bytes, 0);
}

QString SenderLog::sample(std::string_view text)
{
    // Enough bytes for kSampleChars characters of up to four bytes each.
    const size_t window = size_t(kSampleChars) * 4;
    const int bytes = text.size() > window ? utf8BoundaryBefore(text.data(), int(window)) : int(text.size());
    const QString head = QString::fromUtf8(text.data(), bytes);
    bool cut = size_t(bytes) < text.size();
    QString out;
    out.reserve(kSampleChars + 1);
    int chars = 0;
    int i = 0;
    for (; i < head.size() && chars < kSampleChars; ++chars) {
        uint c = head.at(i).unicode();
        int units = 1;
        if (head.at(i).isHighSurrogate() && i + 1 < head.size() && head.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(head.at(i), head.at(i + 1));
            units = 2;
        }
        // A line break or a direction control would let a sender shape the
        // log's lines as he likes.
        if (OutsideText::isDroppedFromName(c) || QChar::isSurrogate(c))
            out += QLatin1Char('?');
        else
            out += head.midRef(i, units);
        i += units;
    }
    if (i < head.size())
        cut = true;
    if (cut)
        out += QChar(0x2026);
    return out;
}

SenderLog::Scope::Scope(qint64 sender)
    : m_previous(scopeSender)
    , m_previousSet(scopeSet)
{
    scopeSender = sender;
    scopeSet = true;
}

SenderLog::Scope::~Scope()
{
    scopeSender = m_previous;
    scopeSet = m_previousSet;
}

void SenderLog::writeInScope(int level, const QString &tag, const QString &kind, qint64 bytes, const QString &line,
                             int perMinute)
{
    if (scopeSet)
        write(level, tag, scopeSender, kind, bytes, line, perMinute);
    else
        writeAtLevel(level, line, tag);
}

void SenderLog::flush()
{
    SenderLogState &state = senderLogState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    sweep(state, currentTimeMillis(), true);
}

SenderLog::PacedScope::PacedScope(qint64 sender)
    : m_previous(pacedSender)
    , m_previousSet(pacedSet)
{
    pacedSender = sender;
    pacedSet = true;
}

SenderLog::PacedScope::~PacedScope()
{
    pacedSender = m_previous;
    pacedSet = m_previousSet;
}

bool SenderLog::takeLine(int level, const QString &message, const QString &tag)
{
    if (!pacedSet || writingHere)
        return false;
    // Lines alike share a kind: the tag and the text up to its first number
    // or quoted text, so that what the sender chose never makes a kind of
    // its own.
    constexpr int kKindChars = 96;
    int end = 0;
    while (end < message.size() && end < kKindChars && !message.at(end).isDigit() && message.at(end) != QLatin1Char('"'))
        ++end;
    const QString kind = QStringLiteral("lines like \"%1%2\"").arg(tag, message.left(end).trimmed());
    write(level, tag, pacedSender, kind, message.size(), message, kCausedPerMinute);
    return true;
}
