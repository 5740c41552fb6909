#include "utils/OutsideText.h"

#include <QTextBoundaryFinder>

namespace {

// Beyond the limit a name is read this many characters further, so that
// its cut finds the end of a character made of several (an accent on a
// letter, an emoji sequence).
constexpr int kNameLookAhead = 16;

const QChar kFirstStrongIsolate(0x2068);
const QChar kPopDirectionalIsolate(0x2069);
const QChar kEllipsis(0x2026);

bool isDirectionControl(uint c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

bool OutsideText::isDroppedFromName(uint c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || isDirectionControl(c);
}

QString OutsideText::name(const QString &raw)
{
    // One walk over the text that stops a little past the limit: a name of
    // any length costs the same.
    QString kept;
    int keptChars = 0;
    int limitAt = -1; // where the kNameChars-th kept character ends
    bool more = false;
    bool rightToLeft = false;
    const int size = raw.size();
    for (int i = 0; i < size;) {
        uint c = raw.at(i).unicode();
        int units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < size && raw.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(raw.at(i), raw.at(i + 1));
            units = 2;
        } else if (QChar::isSurrogate(c)) {
            ++i; // half a character: nothing to show
            continue;
        }
        const int at = i;
        i += units;
        if (isDroppedFromName(c))
            continue;
        if (keptChars == kNameChars + kNameLookAhead) {
            more = true;
            break;
        }
        if (keptChars == kNameChars)
            more = true;
        kept.append(raw.midRef(at, units));
        ++keptChars;
        if (keptChars == kNameChars)
            limitAt = kept.size();
    }
    if (more) {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, kept);
        graphemes.setPosition(limitAt);
        if (!graphemes.isAtBoundary())
            graphemes.toPreviousBoundary();
        // One character of more than the limit is cut where its code points end.
        const int cut = graphemes.position() > 0 ? graphemes.position() : limitAt;
        kept.truncate(cut);
        kept.append(kEllipsis);
    }
    for (int i = 0; i < kept.size() && !rightToLeft; ++i) {
        uint c = kept.at(i).unicode();
        if (kept.at(i).isHighSurrogate() && i + 1 < kept.size()) {
            c = QChar::surrogateToUcs4(kept.at(i), kept.at(i + 1));
            ++i;
        }
        const QChar::Direction direction = QChar::direction(c);
        rightToLeft = direction == QChar::DirR || direction == QChar::DirAL;
    }
    if (rightToLeft)
        return kFirstStrongIsolate + kept + kPopDirectionalIsolate;
    return kept;
}
