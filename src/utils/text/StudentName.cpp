#include "utils/text/StudentName.h"

#include "utils/text/OutsideText.h"
#include "utils/text/TextCut.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <unicode/uchar.h>

#include <algorithm>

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
// (a bracket that opens or closes, or one drawn either way, a digit), what
// a number may hold between its parts without being read otherwise (blanks,
// marks over or under a character), or anything else.
enum class NumberPart { Open, Close, Either, Digit, Between, Other };

// The parts as drawn. Brackets: every opening and closing punctuation by
// ICU's general categories (Ps, Pe: every paired bracket, square, curly,
// angle, corner, lenticular, ornaments and mathematical ones, and the few
// quotation marks that open or close), and whatever is drawn as "(" or ")"
// (its look-alike key); the ornate parentheses, drawn as "(" and ")" but
// categorised the other way for the right-to-left text they are made for,
// read either way. Digits by their value, in every script, since a
// Devanagari zero's key is the letter "o", and the letters that look like
// digits by their keys ("l" for 1, "O" for 0).
struct NumberForm
{
    QString open = OutsideText::lookAlikeKey(QStringLiteral("("));
    QString close = OutsideText::lookAlikeKey(QStringLiteral(")"));
    QStringList digits;
    NumberForm()
    {
        for (char digit = '0'; digit <= '9'; ++digit)
            digits << OutsideText::lookAlikeKey(QString(QLatin1Char(digit)));
    }

    NumberPart partOf(uint c) const
    {
        if (QChar::isSpace(c) || QChar::isMark(c))
            return NumberPart::Between;
        const QString key = OutsideText::lookAlikeKey(QString::fromUcs4(&c, 1));
        if (key.isEmpty())
            return NumberPart::Between; // draws nothing
        const auto numeric = UNumericType(u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE));
        if (numeric == U_NT_DECIMAL || numeric == U_NT_DIGIT || digits.contains(key))
            return NumberPart::Digit;
        const auto category = UCharCategory(u_charType(UChar32(c)));
        const bool opens = category == U_START_PUNCTUATION || key == open;
        const bool closes = category == U_END_PUNCTUATION || key == close;
        if (opens && closes)
            return NumberPart::Either;
        if (opens)
            return NumberPart::Open;
        if (closes)
            return NumberPart::Close;
        return NumberPart::Other;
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
    for (uint c : points) {
        const NumberPart part = form.partOf(c);
        switch (part) {
        case NumberPart::Between:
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
