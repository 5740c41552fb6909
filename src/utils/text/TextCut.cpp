/*
 * Cuts strings at the grapheme boundaries QTextBoundaryFinder reports, counting either characters
 * or UTF-16 units, and returns a text that is short enough unchanged.
 */
#include "utils/text/TextCut.h"

#include <QTextBoundaryFinder>

TextCut::TextCut(QObject *parent)
    : QObject(parent)
{
}

QString TextCut::firstChars(const QString &text, int chars)
{
    if (chars <= 0)
        return QString();
    // Each character takes at least one unit: a text of no more units has
    // no more characters.
    if (text.size() <= chars)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (int n = 0; n < chars; ++n) {
        if (graphemes.toNextBoundary() < 0)
            return text;
    }
    return text.left(graphemes.position());
}

QString TextCut::withinUnits(const QString &text, int units)
{
    if (units <= 0)
        return QString();
    if (text.size() <= units)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // The limit may fall inside a character, so the cut steps back to where that character starts:
    // "ab" plus a two-unit emoji, limited to 3 units, gives "ab".
    graphemes.setPosition(units);
    if (!graphemes.isAtBoundary())
        graphemes.toPreviousBoundary();
    return text.left(qMax(graphemes.position(), 0));
}
