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

namespace {

// What a quoted text writes as an escape: whatever could end a log line or
// start one (control characters, line and paragraph separators), steer the
// line's direction, or hide between letters (zero-width characters), so
// that two different texts never read alike in the log.
bool isEscapedInLog(uint c)
{
    return OutsideText::isDroppedFromName(c) || (c >= 0x200B && c <= 0x200D) || (c >= 0x2060 && c <= 0x2064)
        || c == 0xFEFF || QChar::isSurrogate(c);
}

class QuotedText
{
public:
    explicit QuotedText(int maxChars)
        : m_maxChars(maxChars)
    {
        m_out.reserve(32);
        m_out += QLatin1Char('"');
    }

    // False once the text is as long as a quote may be.
    bool add(uint c)
    {
        if (m_chars >= m_maxChars) {
            m_cut = true;
            return false;
        }
        ++m_chars;
        switch (c) {
        case '\r': m_out += QLatin1String("\\r"); return true;
        case '\n': m_out += QLatin1String("\\n"); return true;
        case '\t': m_out += QLatin1String("\\t"); return true;
        case '"': m_out += QLatin1String("\\\""); return true;
        case '\\': m_out += QLatin1String("\\\\"); return true;
        default: break;
        }
        if (c < 0x80 && isEscapedInLog(c)) {
            m_out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
        } else if (isEscapedInLog(c)) {
            m_out += QStringLiteral("\\u%1").arg(c, 4, 16, QLatin1Char('0'));
        } else if (QChar::requiresSurrogates(c)) {
            m_out += QChar(QChar::highSurrogate(c));
            m_out += QChar(QChar::lowSurrogate(c));
        } else {
            m_out += QChar(c);
        }
        return true;
    }
    // A byte that is no part of a UTF-8 character.
    bool addByte(unsigned char byte)
    {
        if (m_chars >= m_maxChars) {
            m_cut = true;
            return false;
        }
        ++m_chars;
        m_out += QStringLiteral("\\x%1").arg(uint(byte), 2, 16, QLatin1Char('0'));
        return true;
    }
    QString finish()
    {
        m_out += QLatin1Char('"');
        if (m_cut)
            m_out += kEllipsis;
        return m_out;
    }

private:
    QString m_out;
    int m_maxChars;
    int m_chars = 0;
    bool m_cut = false;
};

// The length of the UTF-8 character at `at` (its code point in `c`), or 0
// when the bytes there are no character.
int utf8Character(std::string_view text, size_t at, uint &c)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    uint min = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (at + size_t(length) > text.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((byte(at + size_t(i)) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(at + size_t(i)) & 0x3F);
    }
    // Overlong forms, surrogates and what lies past the last code point are
    // no characters.
    if (c < min || c > 0x10FFFF || QChar::isSurrogate(c))
        return 0;
    return length;
}

} // namespace

QString OutsideText::quoted(QStringView text, int maxChars)
{
    QuotedText out(maxChars);
    const int size = int(text.size());
    for (int i = 0; i < size;) {
        uint c = text.at(i).unicode();
        int units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        if (!out.add(c))
            break;
        i += units;
    }
    return out.finish();
}

QString OutsideText::quoted(std::string_view utf8, int maxChars)
{
    QuotedText out(maxChars);
    for (size_t at = 0; at < utf8.size();) {
        uint c = 0;
        const int length = utf8Character(utf8, at, c);
        if (!(length > 0 ? out.add(c) : out.addByte(static_cast<unsigned char>(utf8[at]))))
            break;
        at += size_t(length > 0 ? length : 1);
    }
    return out.finish();
}
