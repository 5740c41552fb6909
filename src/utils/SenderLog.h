#pragma once

#include <QString>
#include <QtGlobal>

#include <string_view>

// Log lines about what one sender from outside (a student) sent: refusals,
// drops and traces of his messages. However much he sends, they cost the
// log a bounded amount: of each kind of line a sender gets at most
// `perMinute` lines in full a minute; the rest are counted and told in one
// merged line once that minute is over ("student 20001: 2999 more envelopes
// refused as too large within a minute (89088000 bytes)"). Lines quote what
// he sent by its size and a short, printable prefix at most (sample()),
// never whole. Callable from any thread; the minutes run on the product
// clock.
class SenderLog
{
public:
    static constexpr qint64 kMinuteMs = 60000;
    // Characters of a sample.
    static constexpr int kSampleChars = 64;
    // Senders and kinds whose minutes are kept apart; the lines of any more
    // are merged into one count.
    static constexpr int kMostKinds = 512;
    // Full lines a minute of a sender's traces (what he sent and what became
    // of it); a refusal gets one.
    static constexpr int kTracedPerMinute = 20;
    // Full lines a minute of each kind of line that handling a sender's
    // message or presence makes other code write (see PacedScope): an
    // honest student causes one or two of a kind.
    static constexpr int kCausedPerMinute = 5;

    // While one lives on a thread, the lines the thread writes through
    // writeInScope() are `sender`'s: the parsers of his messages know only
    // the text before them.
    class Scope
    {
    public:
        explicit Scope(qint64 sender);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        qint64 m_previous;
        bool m_previousSet;
    };

    // While one lives on a thread, every line the thread writes through CLog
    // is `sender`'s, whatever code writes it: what handling his message or
    // his coming and going causes costs the log kCausedPerMinute lines a
    // minute of each kind (lines alike up to their first number or quoted
    // text, with the same tag), the rest counted. Lines written through
    // write() keep their own kinds and budgets.
    class PacedScope
    {
    public:
        explicit PacedScope(qint64 sender);
        ~PacedScope();
        PacedScope(const PacedScope &) = delete;
        PacedScope &operator=(const PacedScope &) = delete;

    private:
        qint64 m_previous;
        bool m_previousSet;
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
