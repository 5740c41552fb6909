#include "utils/text/StudentName.h"

#include "utils/text/OutsideText.h"
#include "utils/text/TextCut.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QVariant>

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

// What a number's parts look like: its brackets and digits as look-alike
// keys.
struct NumberForm
{
    QString open = OutsideText::lookAlikeKey(QStringLiteral("（"));
    QString close = OutsideText::lookAlikeKey(QStringLiteral("）"));
    QStringList digits;
    NumberForm()
    {
        for (char digit = '0'; digit <= '9'; ++digit)
            digits << OutsideText::lookAlikeKey(QString(QLatin1Char(digit)));
    }
};

// `key` up to `end` with the blanks before `end` passed over.
int skipBlanksBack(const QString &key, int end)
{
    while (end > 0 && key.at(end - 1).isSpace())
        --end;
    return end;
}

} // namespace

bool StudentName::imitatesNumber(const QString &name)
{
    static const NumberForm form;
    const QString key = OutsideText::lookAlikeKey(name);
    int end = skipBlanksBack(key, key.size());
    if (form.close.isEmpty() || !key.leftRef(end).endsWith(form.close))
        return false;
    end = skipBlanksBack(key, end - form.close.size());
    int digits = 0;
    for (bool found = true; found;) {
        found = false;
        for (const QString &digit : form.digits) {
            if (!digit.isEmpty() && key.leftRef(end).endsWith(digit)) {
                end -= digit.size();
                ++digits;
                found = true;
                break;
            }
        }
    }
    end = skipBlanksBack(key, end);
    return digits > 0 && key.leftRef(end).endsWith(form.open);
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
