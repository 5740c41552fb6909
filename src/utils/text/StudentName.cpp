#include "utils/text/StudentName.h"

#include "utils/text/OutsideText.h"
#include "utils/text/TextCut.h"

#include <QFontMetricsF>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <unicode/uchar.h>
#include <unicode/uset.h>

#include <algorithm>
#include <memory>

namespace {

const QChar kNameIsolateStart(0x2068);
const QChar kNameIsolateEnd(0x2069);

// A user id as the pages hold it (a number or a text); 0 for none.
qint64 studentIdOf(const QVariant &userId)
{
    bool ok = false;
    const qint64 id = userId.toString().toLongLong(&ok);
    return ok ? id : 0;
}

} // namespace

StudentName::StudentName(QObject *parent)
    : QObject(parent)
{
}

QString StudentName::numbered(const QString &name, qint64 userId)
{
    return name + QStringLiteral("（%1）").arg(userId);
}

namespace {

// What a character of a name stands for beside a number: its part of one
// (a bracket that opens or closes, or one drawn either way, a mark that
// draws brackets on both sides of the character it sits on, a digit), what
// a number may hold between its parts without being read otherwise
// (blanks, marks over or under a character), or anything else.
enum class NumberPart { Open, Close, Either, Encloses, Digit, Between, Other };

NumberPart bracketPart(bool opens, bool closes)
{
    if (opens && closes)
        return NumberPart::Either;
    if (opens)
        return NumberPart::Open;
    return closes ? NumberPart::Close : NumberPart::Other;
}

// What ICU's name of `c` says it draws of a bracket: the left or right
// part of a parenthesis, bracket or corner ("LEFT PARENTHESIS UPPER HOOK",
// "RIGHT SQUARE BRACKET LOWER CORNER", "TOP LEFT CORNER"), both sides or
// none named ("TOP PARENTHESIS", "COMBINING PARENTHESES OVERLAY"): Other
// when it names no bracket. Names never change once given, so what they
// say holds for every version of the data.
NumberPart bracketByName(uint c)
{
    char name[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_charName(UChar32(c), U_UNICODE_CHAR_NAME, name, int32_t(sizeof name), &status);
    if (U_FAILURE(status) || length <= 0)
        return NumberPart::Other;
    const QStringList words = QString::fromLatin1(name, length).split(QLatin1Char(' '));
    const auto has = [&words](const char *word) { return words.contains(QLatin1String(word)); };
    const bool left = has("LEFT");
    const bool right = has("RIGHT");
    const bool bracket = has("PARENTHESIS") || has("PARENTHESES") || has("BRACKET") || has("BRACKETS");
    if (!bracket && !(has("CORNER") && (left || right)))
        return NumberPart::Other;
    return left == right ? NumberPart::Either : bracketPart(left, right);
}

// The look-alike keys of every bracket ICU pairs that opens (or closes),
// as Bidi_Paired_Bracket_Type tells: what is drawn as one of them is a
// bracket too ("<" as the ornament "❮", "⊂" as the sideways "⸦").
QSet<QString> pairedBracketKeys(UBidiPairedBracketType type)
{
    QSet<QString> keys;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<USet, void (*)(USet *)> set(uset_openEmpty(), uset_close);
    uset_applyIntPropertyValue(set.get(), UCHAR_BIDI_PAIRED_BRACKET_TYPE, type, &status);
    if (U_FAILURE(status))
        return keys;
    for (int32_t i = 0; i < uset_getItemCount(set.get()); ++i) {
        UChar32 first = 0;
        UChar32 last = 0;
        status = U_ZERO_ERROR;
        if (uset_getItem(set.get(), i, &first, &last, nullptr, 0, &status) != 0 || U_FAILURE(status))
            continue; // a string, which the property never holds
        for (UChar32 c = first; c <= last; ++c) {
            const uint point = uint(c);
            keys.insert(OutsideText::lookAlikeKey(QString::fromUcs4(&point, 1)));
        }
    }
    keys.remove(QString());
    return keys;
}

// The parts as drawn. Brackets: every opening and closing punctuation by
// ICU's general categories (Ps, Pe: every paired bracket, square, curly,
// angle, corner, lenticular, ornaments and mathematical ones, their small,
// full-width, half-width and vertical forms, and the few quotation marks
// that open or close); the quotation marks that open or close a quote
// (Pi, Pf: guillemets, drawn like angle brackets, and the editorial
// substitution brackets), either way, as languages use them both ways;
// whatever is drawn as a paired bracket (its look-alike key); and the
// pieces ICU's names call the side of a bracket: the hooks, corners and
// middle pieces of tall brackets, which are mathematical symbols to ICU.
// The ornate parentheses, drawn as "(" and ")" but categorised the other
// way for the right-to-left text they are made for, read either way.
// Digits by their value, in every script, since a Devanagari zero's key is
// the letter "o", and the letters that look like digits by their keys
// ("l" for 1, "O" for 0).
struct NumberForm
{
    QSet<QString> openKeys = pairedBracketKeys(U_BPT_OPEN);
    QSet<QString> closeKeys = pairedBracketKeys(U_BPT_CLOSE);
    QStringList digits;
    NumberForm()
    {
        for (char digit = '0'; digit <= '9'; ++digit)
            digits << OutsideText::lookAlikeKey(QString(QLatin1Char(digit)));
    }

    NumberPart partOf(uint c) const
    {
        if (QChar::isSpace(c))
            return NumberPart::Between;
        if (QChar::isMark(c)) {
            // A mark that draws a bracket beside or around its character.
            const NumberPart named = bracketByName(c);
            return named == NumberPart::Other ? NumberPart::Between
                   : named == NumberPart::Either ? NumberPart::Encloses
                                                 : named;
        }
        const QString key = OutsideText::lookAlikeKey(QString::fromUcs4(&c, 1));
        if (key.isEmpty())
            return NumberPart::Between; // draws nothing
        const auto numeric = UNumericType(u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE));
        if (numeric == U_NT_DECIMAL || numeric == U_NT_DIGIT || digits.contains(key))
            return NumberPart::Digit;
        const auto category = UCharCategory(u_charType(UChar32(c)));
        const bool quote = category == U_INITIAL_PUNCTUATION || category == U_FINAL_PUNCTUATION;
        const bool opens = quote || category == U_START_PUNCTUATION || openKeys.contains(key);
        const bool closes = quote || category == U_END_PUNCTUATION || closeKeys.contains(key);
        if (opens || closes || QChar::isLetter(c))
            return bracketPart(opens, closes);
        return bracketByName(c);
    }
};

} // namespace

bool StudentName::imitatesNumber(const QString &name)
{
    // A bracketed number anywhere in the name, as drawn: whatever follows it
    // (a stop, a comma, a mark under the bracket) or comes before it, it
    // reads as a student's number there.
    static const NumberForm form;
    const QVector<uint> points = name.normalized(QString::NormalizationForm_KC).toUcs4();
    bool opened = false;
    bool digits = false;
    bool onDigit = false;
    for (uint c : points) {
        const NumberPart part = form.partOf(c);
        if (part != NumberPart::Between && part != NumberPart::Encloses)
            onDigit = part == NumberPart::Digit;
        switch (part) {
        case NumberPart::Between:
            break;
        case NumberPart::Encloses:
            // Brackets drawn around a digit.
            if (onDigit)
                return true;
            break;
        case NumberPart::Open:
            opened = true;
            digits = false;
            break;
        case NumberPart::Digit:
            digits = opened;
            break;
        case NumberPart::Close:
        case NumberPart::Either:
            if (opened && digits)
                return true;
            // A bracket drawn either way may open the next.
            opened = part == NumberPart::Either;
            digits = false;
            break;
        case NumberPart::Other:
            opened = false;
            break;
        }
    }
    return false;
}

QString StudentName::numberIn(const QString &shown, qint64 userId)
{
    if (userId <= 0)
        return QString();
    const QString number = numbered(QString(), userId);
    return shown.endsWith(number) ? number : QString();
}

namespace {

// A shown name in its parts: the name within its isolates, whether it had
// them, and the number after it.
struct ShownNameParts
{
    QString name;
    bool isolated = false;
    QString number;

    ShownNameParts(const QString &shown, qint64 userId)
        : number(StudentName::numberIn(shown, userId))
    {
        name = shown.left(shown.size() - number.size());
        isolated = name.size() >= 2 && name.front() == kNameIsolateStart && name.back() == kNameIsolateEnd;
        if (isolated)
            name = name.mid(1, name.size() - 2);
    }
    // The name shortened to `kept`, set apart as before, then the number.
    QString with(const QString &kept) const
    {
        return (isolated ? kNameIsolateStart + kept + kNameIsolateEnd : kept) + number;
    }
};

} // namespace

QString StudentName::head(const QString &shown, qint64 userId, int chars, const QString &ellipsis)
{
    const ShownNameParts parts(shown, userId);
    const QString cut = TextCut::firstChars(parts.name, chars);
    if (cut.size() == parts.name.size())
        return shown;
    return parts.with(cut + ellipsis);
}

QString StudentName::fitted(const QString &shown, qint64 userId, const QFont &font, qreal room)
{
    if (room < 0)
        return shown;
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(shown) <= room)
        return shown;
    const ShownNameParts parts(shown, userId);
    const qreal nameRoom = std::max<qreal>(0, room - metrics.horizontalAdvance(parts.number));
    return parts.with(metrics.elidedText(parts.name, Qt::ElideRight, nameRoom));
}

QString StudentName::cut(const QString &shown, const QVariant &userId, int chars, const QString &ellipsis) const
{
    return head(shown, studentIdOf(userId), chars, ellipsis);
}

QString StudentName::fit(const QString &shown, const QVariant &userId, const QFont &font, qreal room) const
{
    return fitted(shown, studentIdOf(userId), font, room);
}
