#pragma once

#include <QString>
#include <QtGlobal>

#include <string_view>

// Log lines about what senders from outside (students) sent: refusals,
// drops and traces of their messages. However much they send, they cost the
// log a bounded amount: of each kind of line a sender gets at most
// `perMinute` lines in full a minute; the rest are counted and told in one
// merged line once that minute is over ("student 20001: 2999 more envelopes
// refused as too large within a minute (89088000 bytes)"). All senders
// together share kBytesPerMinute of full lines a minute, one sender
// kSenderBytesPerMinute of them at most, except that each sender's first
// line of the minute is always written, so a crowd never hides an honest
// student's first refusal. A sender the caller names as listed (a student
// on the class's list, see Scope) always has his place; the others share
// kMostSenders places, so that a crowd of made-up ids never takes a listed
// student's first line of the minute. Lines quote what he sent by its
// size and a short, printable prefix at most (sample()), never whole.
// Callable from any thread; the minutes run on the product clock.
class SenderLog
{
public:
    static constexpr qint64 kMinuteMs = 60000;
    // Characters of a sample.
    static constexpr int kSampleChars = 64;
    // Senders not on the class's list whose lines are kept apart within a
    // minute; the lines of any more share one count. Listed senders are
    // kept apart beyond them (the class's list bounds how many).
    static constexpr int kMostSenders = 200;
    // Kinds kept apart for one sender within a minute; his lines of any more
    // share one count of his.
    static constexpr int kMostKindsPerSender = 32;
    // Bytes of full lines a minute, all senders together; past them a line
    // is counted, unless it is its sender's first of the minute.
    static constexpr qint64 kBytesPerMinute = 64 * 1024;
    // Of those, one sender's lines take this many at most beyond his first,
    // so that a few crowding ones leave the others room.
    static constexpr qint64 kSenderBytesPerMinute = 16 * 1024;
    // A sender's first line of the minute is written whatever the others
    // used; once the minute's bytes are used up, this many of it at most
    // (the product's lines are shorter: none is cut).
    static constexpr int kFirstLineBytes = 400;
    // Bytes of the merged lines told when a minute is over; the counts of
    // any more senders and kinds are told in one line.
    static constexpr qint64 kMergedBytesPerMinute = 8 * 1024;
    // Together at most kBytesPerMinute + kMostSenders * kFirstLineBytes +
    // kMergedBytesPerMinute and two lines a minute: about 9.3 MB an hour.
    // Full lines a minute of a sender's traces (what he sent and what became
    // of it); a refusal gets one.
    static constexpr int kTracedPerMinute = 20;
    // Full lines a minute of each kind of line that handling a sender's
    // message or presence makes other code write (see PacedScope): an
    // honest student causes one or two of a kind.
    static constexpr int kCausedPerMinute = 5;

    // While one lives on a thread, the lines the thread writes through
    // writeInScope() are `sender`'s: the parsers of his messages know only
    // the text before them. `listed`: the caller knows him as a student on
    // the class's list; every line of his written on the thread meanwhile
    // (through write() too) has a listed sender's place.
    class Scope
    {
    public:
        explicit Scope(qint64 sender, bool listed = false);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        qint64 m_previous;
        bool m_previousSet;
        bool m_previousListed;
    };

    // While one lives on a thread, every line the thread writes through CLog
    // is `sender`'s, whatever code writes it: what handling his message or
    // his coming and going causes costs the log kCausedPerMinute lines a
    // minute of each kind (lines alike up to their first number or quoted
    // text, with the same tag), the rest counted. Lines written through
    // write() keep their own kinds and budgets. `listed` as for Scope.
    class PacedScope
    {
    public:
        explicit PacedScope(qint64 sender, bool listed = false);
        ~PacedScope();
        PacedScope(const PacedScope &) = delete;
        PacedScope &operator=(const PacedScope &) = delete;

    private:
        qint64 m_previous;
        bool m_previousSet;
        bool m_previousListed;
    };

    // CLog's gate: true when the line was the sender's of the thread's
    // PacedScope and has been written or counted here.
    static bool takeLine(int level, const QString &message, const QString &tag);

    // Writes `line` as CLog would at `level` with `tag`, unless `sender`
    // used up his lines of `kind` this minute; then counts it with `bytes`
    // (the size of what it is about). `kind` names the lines in the merged
    // line ("envelopes refused as too large").
    static void write(int level, const QString &tag, qint64 sender, const QString &kind, qint64 bytes,
                      const QString &line, int perMinute = 1);
    // write() for the sender of the thread's Scope; without one, the line
    // is written as it is.
    static void writeInScope(int level, const QString &tag, const QString &kind, qint64 bytes, const QString &line,
                             int perMinute = 1);
    // The first kSampleChars characters of a sender's text, with every
    // control or direction character as "?" and "…" when cut.
    static QString sample(std::string_view text);
    // Writes the merged lines still pending and starts every minute afresh
    // (a class ends; a test begins).
    static void flush();

private:
    SenderLog() = delete;
};
