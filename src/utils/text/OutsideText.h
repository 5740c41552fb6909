#pragma once

#include <QString>
#include <QStringView>

#include <string_view>

// Names and lines that come from outside the program (the names the service
// lists, what students send), made fit to stand inside the program's own
// words: they neither turn those words around nor grow without bound.
class OutsideText
{
public:
    // A name keeps at most this many characters.
    static constexpr int kNameChars = 64;

    // A name as the program keeps it: composed (NFC), without the
    // characters that steer text direction or break lines, nor those that
    // draw nothing, whatever block they come from (ICU's default ignorables
    // and format characters, noncharacters, the braille blank, the object
    // replacement U+FFFC; variation selectors and tags unless inside the
    // emoji sequence or flag they belong to; a joiner unless inside an
    // emoji sequence ICU knows, or beside a letter that joins toward it; a
    // non-joiner unless between two letters that would join, as ICU's
    // joining types tell, or beside the Brahmic letters whose conjuncts
    // they shape; blanks before and after it), so
    // that two names differ only where they are drawn apart; each letter
    // with two marks over or under it at most, so that it draws within its
    // line; cut after kNameChars code points of its final composed text,
    // on a character boundary, with "…";
    // and set apart (U+2068 ... U+2069) when it holds right-to-left letters,
    // so that a sentence around it reads as written.
    static QString name(const QString &raw);

    // What two names that look alike have in common, as ICU's confusable
    // check tells (its skeleton: "Anna" with a Latin or a Cyrillic "A",
    // "Oscar" with a Latin or a Greek "O", a letter composed or not), of
    // the text as drawn: compatibility forms as what they stand for (a
    // full-width bracket or digit as the plain one), and without what draws
    // nothing in its place (joiners, selectors, isolates, U+FFFC). Texts
    // with the same key look alike.
    static QString lookAlikeKey(const QString &shown);

    // What a name drops: the characters that steer text direction
    // (embeddings, overrides, isolates and marks), control characters and
    // the line and paragraph separators.
    static bool isDroppedFromName(uint c);

    // A text from outside as a log line quotes it: within double quotes,
    // with every character that could end the line, start another or steer
    // its direction written as an escape (\r, \n, \t, \xNN, \uNNNN), and
    // '"' and '\\' as \" and \\, so that it can never pass for the log's
    // own words; past kQuotedChars characters it is cut, and "…" after the
    // closing quote says so (`maxChars` for a text the line means to show at
    // more length, such as a reply's body).
    static constexpr int kQuotedChars = 256;
    static QString quoted(QStringView text, int maxChars = kQuotedChars);
    // The same for UTF-8 bytes; a byte that is no part of a character is
    // written as \xNN.
    static QString quoted(std::string_view utf8, int maxChars = kQuotedChars);
    static QString quoted(const char *utf8, int maxChars = kQuotedChars)
    {
        return quoted(std::string_view(utf8 ? utf8 : ""), maxChars);
    }
    static QString quoted(const QByteArray &utf8, int maxChars = kQuotedChars)
    {
        return quoted(std::string_view(utf8.constData(), size_t(utf8.size())), maxChars);
    }
    static QString quoted(const QString &text, int maxChars = kQuotedChars) { return quoted(QStringView(text), maxChars); }
    static QString quoted(const std::string &utf8, int maxChars = kQuotedChars)
    {
        return quoted(std::string_view(utf8), maxChars);
    }

private:
    OutsideText() = delete;
};
