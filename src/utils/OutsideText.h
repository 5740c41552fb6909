#pragma once

#include <QString>

// Names and lines that come from outside the program (the names the service
// lists, what students send), made fit to stand inside the program's own
// words: they neither turn those words around nor grow without bound.
class OutsideText
{
public:
    // A name keeps at most this many characters.
    static constexpr int kNameChars = 64;

    // A name as the program keeps it: without the characters that steer text
    // direction or break lines, nor those that draw nothing (zero width
    // spaces, word joiners, fillers and other ignorables; joiners,
    // variation selectors and tags unless inside the emoji sequence, flag
    // or joining letters they belong to; blanks before and after it), so
    // that two names look alike only when they are alike; cut after
    // kNameChars characters with "…",
    // and set apart (U+2068 ... U+2069) when it holds right-to-left letters,
    // so that a sentence around it reads as written.
    static QString name(const QString &raw);

    // What a name drops: the characters that steer text direction
    // (embeddings, overrides, isolates and marks), control characters and
    // the line and paragraph separators.
    static bool isDroppedFromName(uint c);

private:
    OutsideText() = delete;
};
