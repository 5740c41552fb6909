#include "utils/text/OutsideText.h"

#include <QTextBoundaryFinder>
#include <QVector>

#include <unicode/uchar.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Beyond the limit a name is read this many characters further, so that
// its cut finds the end of a character made of several (an accent on a
// letter, an emoji sequence).
constexpr int kNameLookAhead = 16;
// A name is read no further than this many units: far more than any name
// the limit keeps (64 emoji sequences), so that normalising it costs little
// whatever was sent.
constexpr int kNameReadUnits = 4096;
// Marks a letter keeps, its own included (é is e and one): enough for
// Vietnamese, Thai and pointed Arabic, so that a name draws within its line.
constexpr int kMostMarks = 2;

const QChar kFirstStrongIsolate(0x2068);
const QChar kPopDirectionalIsolate(0x2069);
const QChar kEllipsis(0x2026);

bool isDirectionControl(uint c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

constexpr uint kZeroWidthNonJoiner = 0x200C;
constexpr uint kZeroWidthJoiner = 0x200D;
constexpr uint kBlackFlag = 0x1F3F4;
constexpr uint kCancelTag = 0xE007F;

// Characters no font draws, whatever block they come from, as ICU's
// properties tell: the default ignorables (zero width spaces, word joiners,
// invisible operators, soft hyphens, Hangul fillers, the ignorable code
// points still unassigned) and the format characters (interlinear
// annotation marks, musical format controls), but for the number signs
// that draw before the digits they stand over (Arabic's); the
// noncharacters; and the braille blank, a symbol without dots. Joiners,
// variation selectors and tags are ignorables too: the caller keeps those
// inside what they belong to before asking.
bool drawsNothing(uint c)
{
    const auto point = UChar32(c);
    if (u_hasBinaryProperty(point, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)
        || u_hasBinaryProperty(point, UCHAR_NONCHARACTER_CODE_POINT))
        return true;
    if (u_charType(point) == U_FORMAT_CHAR)
        return !u_hasBinaryProperty(point, UCHAR_PREPENDED_CONCATENATION_MARK);
    return c == 0x2800;
}

// Marks drawn over or under the letter before them.
bool isStackedMark(uint c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

// The stacked marks a precomposed letter holds (ế: two).
int marksWithin(uint c)
{
    int marks = 0;
    // Each step takes one mark off the letter; a few steps at most.
    for (int step = 0; step < 4 && QChar::decompositionTag(c) == QChar::Canonical; ++step) {
        const QVector<uint> parts = QChar::decomposition(c).toUcs4();
        if (parts.isEmpty())
            break;
        for (int i = 1; i < parts.size(); ++i)
            marks += isStackedMark(parts.at(i)) ? 1 : 0;
        c = parts.first();
    }
    return marks;
}

// Mongolian's free variation selectors and its vowel separator choose the
// shape of the letters beside them.
bool isMongolianSelector(uint c)
{
    return c >= 0x180B && c <= 0x180F;
}

bool isVariationSelector(uint c)
{
    return (c >= 0xFE00 && c <= 0xFE0F) || isMongolianSelector(c) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool isTag(uint c)
{
    return c >= 0xE0020 && c <= 0xE007F;
}

// What emoji sequences are built of: pictographs and their skin tones, as
// ICU's emoji properties tell.
bool isPictographic(uint c)
{
    const auto point = UChar32(c);
    return c != 0
        && (u_hasBinaryProperty(point, UCHAR_EXTENDED_PICTOGRAPHIC) || u_hasBinaryProperty(point, UCHAR_EMOJI_MODIFIER));
}

bool isKeycapBase(uint c)
{
    return (c >= '0' && c <= '9') || c == '#' || c == '*';
}

// Qt lays it out with no width: it stands for an object the text has none of.
constexpr uint kObjectReplacement = 0xFFFC;
constexpr uint kEmojiPresentation = 0xFE0F;

// How a letter joins its neighbours, as ICU tells (Arabic, Syriac, N'Ko,
// Mongolian and the other scripts whose letters take another shape beside
// a joined one); marks are transparent to it.
UJoiningType joiningOf(uint c)
{
    return c == 0 ? U_JT_NON_JOINING : UJoiningType(u_getIntPropertyValue(UChar32(c), UCHAR_JOINING_TYPE));
}

// Joins the letter after it, toward the end of the text.
bool joinsFollowing(UJoiningType type)
{
    return type == U_JT_DUAL_JOINING || type == U_JT_LEFT_JOINING || type == U_JT_JOIN_CAUSING;
}

// Joins the letter before it.
bool joinsPreceding(UJoiningType type)
{
    return type == U_JT_DUAL_JOINING || type == U_JT_RIGHT_JOINING || type == U_JT_JOIN_CAUSING;
}

// Letters and signs of the Brahmic scripts (Devanagari to Khmer), whose
// conjuncts and half forms a joiner or non-joiner beside them shapes, as
// ICU's Indic categories tell.
bool isIndic(uint c)
{
    return c != 0 && u_getIntPropertyValue(UChar32(c), UCHAR_INDIC_SYLLABIC_CATEGORY) != U_INSC_OTHER;
}

// The code point of `text` at `i` (0 past its end or at half a pair), and
// how many units it takes.
uint codePointAt(const QString &text, int i, int *units)
{
    *units = 1;
    if (i >= text.size())
        return 0;
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    return c.isSurrogate() ? 0 : c.unicode();
}

// Whether the tags from `i` on end a flag's tag sequence: a run of tag
// characters closed by the cancel tag.
bool closedTagRun(const QString &text, int i)
{
    constexpr int kMostTags = 32;
    for (int n = 0; n < kMostTags; ++n) {
        int units = 1;
        const uint c = codePointAt(text, i, &units);
        if (!isTag(c))
            return false;
        if (c == kCancelTag)
            return n > 0;
        i += units;
    }
    return false;
}

// One pictograph of a possible emoji sequence and what shapes it (its
// presentation selector, its skin tone), where it ends in the text, and
// whether a joiner stands right after it.
struct EmojiElement
{
    int start;
    int end;
    uint first;
    bool selected;
    bool joinerAfter;
};

// The elements of an emoji sequence ICU knows (Unicode's recommended ZWJ
// sequences) hold at most this many pictographs.
constexpr int kMostSequenceElements = 8;

bool isZwjSequence(const QString &text)
{
    return u_stringHasBinaryProperty(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()),
                                     UCHAR_RGI_EMOJI_ZWJ_SEQUENCE);
}

// Elements `from` to `to` as sent, and with the presentation selector each
// may leave out (a client may send the sequence without them): whether
// either is a sequence.
bool formsSequence(const QString &raw, const std::vector<EmojiElement> &elements, size_t from, size_t to)
{
    const QString sent = raw.mid(elements[from].start, elements[to].end - elements[from].start);
    if (isZwjSequence(sent))
        return true;
    QString qualified;
    for (size_t k = from; k <= to; ++k) {
        const EmojiElement &e = elements[k];
        const int firstUnits = QChar::requiresSurrogates(e.first) ? 2 : 1;
        qualified += raw.midRef(e.start, firstUnits);
        if (!e.selected && !u_hasBinaryProperty(UChar32(e.first), UCHAR_EMOJI_PRESENTATION))
            qualified += QChar(kEmojiPresentation);
        qualified += raw.midRef(e.start + firstUnits, e.end - e.start - firstUnits);
        if (k < to)
            qualified += QChar(kZeroWidthJoiner);
    }
    return qualified != sent && isZwjSequence(qualified);
}

// Where in `raw` the joiners stand that hold an emoji sequence together:
// a joiner between pictographs that form none draws nothing, as the two
// are drawn side by side.
std::vector<int> sequenceJoiners(const QString &raw)
{
    std::vector<EmojiElement> elements;
    std::vector<int> joiners;
    const auto flush = [&] {
        for (size_t k = 0; k + 1 < elements.size();) {
            size_t longest = k;
            for (size_t to = std::min(elements.size() - 1, k + kMostSequenceElements - 1); to > k; --to) {
                if (formsSequence(raw, elements, k, to)) {
                    longest = to;
                    break;
                }
            }
            for (size_t j = k; j < longest; ++j)
                joiners.push_back(elements[j].end);
            k = longest + 1;
        }
        elements.clear();
    };
    const int size = raw.size();
    for (int i = 0; i < size;) {
        int units = 1;
        const uint c = codePointAt(raw, i, &units);
        if (!isPictographic(c) || u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI_MODIFIER)) {
            flush();
            i += units;
            continue;
        }
        EmojiElement element{i, i + units, c, false, false};
        i += units;
        // Its presentation selector and skin tone.
        uint next = codePointAt(raw, i, &units);
        if (next == kEmojiPresentation) {
            element.selected = true;
            i += units;
            next = codePointAt(raw, i, &units);
        }
        if (u_hasBinaryProperty(UChar32(next), UCHAR_EMOJI_MODIFIER)) {
            i += units;
            next = codePointAt(raw, i, &units);
        }
        element.end = i;
        element.joinerAfter = next == kZeroWidthJoiner;
        elements.push_back(element);
        if (!element.joinerAfter) {
            flush();
            continue;
        }
        i += units; // the joiner: the next element follows it, or the run ends
    }
    flush();
    return joiners;
}

} // namespace

bool OutsideText::isDroppedFromName(uint c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || isDirectionControl(c);
}

QString OutsideText::name(const QString &sent)
{
    // Composed and decomposed letters are one name (NFC), read no further
    // than a bound: a name of any length costs the same. Then one walk over
    // the text that stops a little past the limit. Two names must not look
    // alike through a character that draws nothing: joiners, variation
    // selectors and tags stay only as part of what they belong to (an emoji
    // sequence, a flag, letters that join), and any other character that
    // draws nothing goes. A letter keeps kMostMarks marks over or under it
    // at most.
    const bool readWhole = sent.size() <= kNameReadUnits;
    const QString raw = (readWhole ? sent : sent.left(kNameReadUnits)).normalized(QString::NormalizationForm_C);
    QString kept;
    int keptChars = 0;
    bool more = !readWhole; // read to its bound, the name may go on
    bool rightToLeft = false;
    uint last = 0; // the last code point kept
    UJoiningType lastJoining = U_JT_NON_JOINING; // how the last letter kept joins, marks passed over
    const std::vector<int> joiners = sequenceJoiners(raw);
    int marksOnLast = 0; // the marks the last letter kept has
    bool inFlagTags = false;
    const int size = raw.size();
    for (int i = 0; i < size;) {
        int units = 1;
        const uint c = codePointAt(raw, i, &units);
        if (c == 0) {
            ++i; // half a character (or NUL): nothing to show
            continue;
        }
        const int at = i;
        i += units;
        if (isDroppedFromName(c))
            continue;
        // A blank before a name is not seen either.
        if (kept.isEmpty() && QChar::isSpace(c))
            continue;
        if (c == kZeroWidthJoiner || c == kZeroWidthNonJoiner) {
            int nextUnits = 1;
            const uint next = codePointAt(raw, i, &nextUnits);
            const bool emoji = c == kZeroWidthJoiner && std::binary_search(joiners.begin(), joiners.end(), at);
            // Between letters that join, the non-joiner parts them; the
            // joiner joins whichever side joins toward it. Elsewhere they
            // shape nothing, but for the conjuncts of the Brahmic scripts.
            const UJoiningType after = joiningOf(next);
            const bool joining = c == kZeroWidthNonJoiner ? joinsFollowing(lastJoining) && joinsPreceding(after)
                                                          : joinsFollowing(lastJoining) || joinsPreceding(after);
            const bool indic = isIndic(last) && isIndic(next);
            if (!emoji && !joining && !indic)
                continue;
        } else if (isVariationSelector(c)) {
            const bool emoji = (c == 0xFE0E || c == 0xFE0F) && (isPictographic(last) || isKeycapBase(last));
            const bool mongolian = isMongolianSelector(c) && QChar::script(last) == QChar::Script_Mongolian;
            if (!emoji && !mongolian)
                continue;
        } else if (isTag(c)) {
            if (!inFlagTags)
                inFlagTags = last == kBlackFlag && closedTagRun(raw, at);
            if (!inFlagTags)
                continue;
            if (c == kCancelTag)
                inFlagTags = false;
        } else if (drawsNothing(c) || c == kObjectReplacement) {
            continue;
        }
        // Marks are counted with their letter: a letter they compose with
        // once what stood between is gone is one character.
        if (isStackedMark(c)) {
            if (marksOnLast >= kMostMarks)
                continue;
            ++marksOnLast;
        } else {
            if (keptChars == kNameChars + kNameLookAhead) {
                more = true;
                break;
            }
            marksOnLast = marksWithin(c);
            ++keptChars;
        }
        kept.append(raw.midRef(at, units));
        last = c;
        if (const UJoiningType joining = joiningOf(c); joining != U_JT_TRANSPARENT)
            lastJoining = joining;
    }
    // Nor one after it.
    while (!more && !kept.isEmpty() && kept.back().isSpace())
        kept.chop(1);
    // What was dropped between a letter and its marks may leave them to
    // compose; the cut is found in the text as it is kept, so that it falls
    // between its characters.
    kept = kept.normalized(QString::NormalizationForm_C);
    int limitAt = 0; // where the kNameChars-th code point ends
    int points = 0;
    while (limitAt < kept.size() && points < kNameChars) {
        int units = 1;
        codePointAt(kept, limitAt, &units);
        limitAt += units;
        ++points;
    }
    if (more || limitAt < kept.size()) {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, kept);
        graphemes.setPosition(limitAt);
        if (!graphemes.isAtBoundary())
            graphemes.toPreviousBoundary();
        // One character of more than the limit is cut where its code points end.
        const int cut = graphemes.position() > 0 ? graphemes.position() : limitAt;
        kept.truncate(cut);
        kept.append(kEllipsis);
    }
    for (int i = 0; i < kept.size() && !rightToLeft;) {
        int units = 1;
        const QChar::Direction direction = QChar::direction(codePointAt(kept, i, &units));
        rightToLeft = direction == QChar::DirR || direction == QChar::DirAL;
        i += units;
    }
    if (rightToLeft)
        return kFirstStrongIsolate + kept + kPopDirectionalIsolate;
    return kept;
}

namespace {

struct SpoofCheckerClose
{
    void operator()(USpoofChecker *checker) const { uspoof_close(checker); }
};

// Opened once; ICU's checker is safe to use from several threads once set up.
const USpoofChecker *spoofChecker()
{
    static const std::unique_ptr<USpoofChecker, SpoofCheckerClose> checker([] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker *opened = uspoof_open(&status);
        if (U_FAILURE(status)) {
            uspoof_close(opened);
            return static_cast<USpoofChecker *>(nullptr);
        }
        return opened;
    }());
    return checker.get();
}

} // namespace

QString OutsideText::lookAlikeKey(const QString &shown)
{
    // Compatibility forms are drawn like what they stand for (a full-width
    // bracket or digit, a circled number), and what draws nothing in its
    // place (joiners, selectors, tags, isolates, the object replacement)
    // tells nothing apart: both before ICU's skeleton, which keeps them.
    const QString compatible = shown.normalized(QString::NormalizationForm_KC);
    QString name;
    name.reserve(compatible.size());
    for (int i = 0; i < compatible.size();) {
        int units = 1;
        const uint c = codePointAt(compatible, i, &units);
        if (c != 0 && !drawsNothing(c) && c != kObjectReplacement && !isDroppedFromName(c))
            name += compatible.midRef(i, units);
        i += units;
    }
    const USpoofChecker *checker = spoofChecker();
    if (!checker || name.isEmpty())
        return name;
    const auto *text = reinterpret_cast<const UChar *>(name.utf16());
    // A skeleton is seldom longer than its name; once more when it is.
    QString key(name.size() + 8, Qt::Uninitialized);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = uspoof_getSkeleton(checker, 0, text, int32_t(name.size()),
                                                  reinterpret_cast<UChar *>(key.data()), int32_t(key.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            key.resize(length);
            continue;
        }
        if (U_FAILURE(status))
            return name;
        key.resize(length);
        return key;
    }
    return name;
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
