#include "utils/log/SenderLog.h"

#include "utils/log/CLog.h"
#include "utils/text/OutsideText.h"
#include "utils/TimeUtils.h"
#include "utils/text/Utf8Cut.h"

#include <map>
#include <mutex>
#include <set>

namespace {

// One sender's lines of one kind within the minute.
struct KindCount
{
    int written = 0;
    qint64 countedLines = 0;
    qint64 countedBytes = 0;
    int level = 0;
    QString tag;
};

// One sender within the minute: his kinds, and whether his first line of
// the minute has been written.
struct SenderMinute
{
    bool firstWritten = false;
    // Bytes of his lines written after his first.
    qint64 bytesWritten = 0;
    std::map<QString, KindCount> kinds;
    // Lines of kinds beyond kMostKindsPerSender.
    KindCount furtherKinds;
};

struct SenderLogState
{
    std::mutex mutex;
    // The minute runs from startMs while `open`; every sender's and kind's
    // lines are counted within it.
    bool open = false;
    qint64 startMs = 0;
    qint64 bytesLeft = SenderLog::kBytesPerMinute;
    std::map<qint64, SenderMinute> senders;
    // Of those, the ones not named listed.
    int unlistedSenders = 0;
    // Lines of unlisted senders beyond kMostSenders.
    KindCount furtherSenders;
};

// The sender of the thread's innermost Scope.
thread_local qint64 scopeSender = 0;
thread_local bool scopeSet = false;
thread_local bool scopeListed = false;
// The sender of the thread's innermost PacedScope.
thread_local qint64 pacedSender = 0;
thread_local bool pacedSet = false;
thread_local bool pacedListed = false;

// The caller of a scope around this line named `sender` as listed.
bool listedInScope(qint64 sender)
{
    return (scopeSet && scopeListed && scopeSender == sender) || (pacedSet && pacedListed && pacedSender == sender);
}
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

// UTF-8 bytes of `text`, without building them.
qint64 utf8Bytes(const QString &text)
{
    qint64 bytes = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // A surrogate is half of a four-byte character.
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
    }
    return bytes;
}

// What a line costs the log file: its stamp and level ("[2019-10-12
// 09:41:05.123] [ERROR] "), the tag, the text and the line end.
constexpr qint64 kLineFrameBytes = 26 + 8 + 2;

qint64 lineBytes(const QString &line, const QString &tag)
{
    return kLineFrameBytes + utf8Bytes(tag) + utf8Bytes(line);
}

// `line` cut so that it costs at most `bytes`, at a character's edge, with
// "…" where it was cut.
QString cutLine(const QString &line, const QString &tag, qint64 bytes)
{
    const qint64 room = bytes - kLineFrameBytes - utf8Bytes(tag) - 3;
    if (room <= 0)
        return QString(QChar(0x2026));
    qint64 used = 0;
    int end = 0;
    while (end < line.size()) {
        const int units = line.at(end).isHighSurrogate() && end + 1 < line.size() ? 2 : 1;
        const qint64 next = utf8Bytes(line.mid(end, units));
        if (used + next > room)
            break;
        used += next;
        end += units;
    }
    return line.left(end) + QChar(0x2026);
}

void writeMerged(const QString &who, const QString &kind, const KindCount &count)
{
    if (count.countedLines == 0)
        return;
    writeAtLevel(count.level,
                 QStringLiteral("%1%2 more %3 within a minute (%4 bytes)")
                     .arg(who, QString::number(count.countedLines), kind, QString::number(count.countedBytes)),
                 count.tag);
}

// Tells what the minute counted and forgets it: one line per sender and
// kind while kMergedBytesPerMinute lasts, the rest in one line.
void endMinute(SenderLogState &state)
{
    qint64 left = SenderLog::kMergedBytesPerMinute;
    qint64 restLines = 0;
    qint64 restBytes = 0;
    int restLevel = CLog::LEVEL_DEBUG;
    std::set<qint64> restSenders;
    const auto tell = [&](qint64 sender, const QString &who, const QString &kind, const KindCount &count) {
        if (count.countedLines == 0)
            return;
        // A merged line is short: its kind is the product's, not a sender's.
        const qint64 cost = kLineFrameBytes + utf8Bytes(count.tag) + utf8Bytes(who) + utf8Bytes(kind) + 64;
        if (cost <= left) {
            left -= cost;
            writeMerged(who, kind, count);
            return;
        }
        restLines += count.countedLines;
        restBytes += count.countedBytes;
        restLevel = qMax(restLevel, count.level);
        restSenders.insert(sender);
    };
    for (const auto &sender : state.senders) {
        const QString who = QStringLiteral("student %1: ").arg(sender.first);
        for (const auto &kind : sender.second.kinds)
            tell(sender.first, who, kind.first, kind.second);
        tell(sender.first, who, QStringLiteral("lines of further kinds"), sender.second.furtherKinds);
    }
    tell(-1, QString(), QStringLiteral("lines of further senders"), state.furtherSenders);
    if (restLines > 0) {
        KindCount rest;
        rest.countedLines = restLines;
        rest.countedBytes = restBytes;
        rest.level = restLevel;
        writeMerged(QString(), QStringLiteral("lines of %1 senders").arg(restSenders.size()), rest);
    }
    state.senders.clear();
    state.unlistedSenders = 0;
    state.furtherSenders = KindCount();
    state.bytesLeft = SenderLog::kBytesPerMinute;
    state.open = false;
}

bool minuteOver(const SenderLogState &state, qint64 now)
{
    // A clock set back ends the minute too.
    return now - state.startMs >= SenderLog::kMinuteMs || now < state.startMs;
}

} // namespace

void SenderLog::write(int level, const QString &tag, qint64 sender, const QString &kind, qint64 bytes,
                      const QString &line, int perMinute)
{
    SenderLogState &state = senderLogState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    const qint64 now = currentTimeMillis();
    // A new minute; the one that ended, if any, first tells what it counted.
    if (state.open && minuteOver(state, now))
        endMinute(state);
    if (!state.open) {
        state.open = true;
        state.startMs = now;
    }

    auto found = state.senders.find(sender);
    if (found == state.senders.end()) {
        // A listed student always has his place; a crowd of others cannot
        // take it.
        const bool listed = listedInScope(sender);
        if (listed || state.unlistedSenders < kMostSenders) {
            found = state.senders.emplace(sender, SenderMinute()).first;
            state.unlistedSenders += listed ? 0 : 1;
        }
    }
    KindCount *count = nullptr;
    SenderMinute *minute = nullptr;
    if (found == state.senders.end()) {
        // Every place is taken: one count stands for all the others.
        count = &state.furtherSenders;
        perMinute = 1;
    } else {
        minute = &found->second;
        auto ofKind = minute->kinds.find(kind);
        if (ofKind == minute->kinds.end() && int(minute->kinds.size()) < kMostKindsPerSender)
            ofKind = minute->kinds.emplace(kind, KindCount()).first;
        if (ofKind != minute->kinds.end()) {
            count = &ofKind->second;
        } else {
            count = &minute->furtherKinds;
            perMinute = 0;
        }
    }
    if (count->written == 0 && count->countedLines == 0) {
        count->level = level;
        count->tag = tag;
    }
    const bool first = minute && !minute->firstWritten;
    const qint64 cost = count->written < perMinute || first ? lineBytes(line, tag) : 0;
    const bool shareLeft = !minute || first || minute->bytesWritten + cost <= kSenderBytesPerMinute;
    QString text = line;
    if (count->written < perMinute && cost <= state.bytesLeft && shareLeft) {
        state.bytesLeft -= cost;
        if (minute && !first)
            minute->bytesWritten += cost;
    } else if (first) {
        // His first line of the minute, whatever the others used: the
        // minute's bytes are gone now.
        state.bytesLeft = 0;
        if (cost > kFirstLineBytes)
            text = cutLine(line, tag, kFirstLineBytes);
    } else {
        ++count->countedLines;
        count->countedBytes += qMax<qint64>(bytes, 0);
        return;
    }
    ++count->written;
    if (minute)
        minute->firstWritten = true;
    writeAtLevel(level, text, tag);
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

SenderLog::Scope::Scope(qint64 sender, bool listed)
    : m_previous(scopeSender)
    , m_previousSet(scopeSet)
    , m_previousListed(scopeListed)
{
    // An inner scope of the same sender that does not know keeps what an
    // outer one said.
    const bool known = listed || listedInScope(sender);
    scopeSender = sender;
    scopeSet = true;
    scopeListed = known;
}

SenderLog::Scope::~Scope()
{
    scopeSender = m_previous;
    scopeSet = m_previousSet;
    scopeListed = m_previousListed;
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
    endMinute(state);
}

SenderLog::PacedScope::PacedScope(qint64 sender, bool listed)
    : m_previous(pacedSender)
    , m_previousSet(pacedSet)
    , m_previousListed(pacedListed)
{
    const bool known = listed || listedInScope(sender);
    pacedSender = sender;
    pacedSet = true;
    pacedListed = known;
}

SenderLog::PacedScope::~PacedScope()
{
    pacedSender = m_previous;
    pacedSet = m_previousSet;
    pacedListed = m_previousListed;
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
