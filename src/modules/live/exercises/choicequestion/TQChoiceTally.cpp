/*
 * Files student ids in columns: one per option letter, one for the exactly correct answer and one
 * for those who have not submitted. start() rebuilds them from the student list, answer() moves a
 * student between them, and addStudent() puts a newcomer among the waiting. lines() turns a column
 * into display text. Changes raise mRevision; start() signals at once, while the other two go
 * through announce(), which spaces the signals out.
 */
#include "modules/live/exercises/choicequestion/TQChoiceTally.h"

#include "utils/text/StudentName.h"

#include <QJsonObject>
#include <QTimerEvent>

#include <algorithm>

namespace {

constexpr int kNameLength = 16;

// Whole characters, never half of one; a number that tells him from a
// look-alike stays.
QString shortName(const QString &name, qint64 userId)
{
    return StudentName::head(name, userId, kNameLength, QStringLiteral("..."));
}

} // namespace

TQChoiceTally::TQChoiceTally(QObject *parent)
    : QObject(parent)
{
}

// Gives sorted, distinct letters, so that equal choices compare equal as strings: with 4 options,
// [2, 0, 2] becomes "AC". Values that are not whole numbers turn into -1 and are dropped, as are
// indexes at or past mOptions.
QString TQChoiceTally::lettersOf(const QJsonArray &indexes) const
{
    QList<int> valid;
    for (const QJsonValue &value : indexes) {
        const int index = value.toInt(-1);
        if (index >= 0 && index < mOptions && !valid.contains(index))
            valid << index;
    }
    std::sort(valid.begin(), valid.end());
    QString letters;
    for (int index : valid)
        letters += QChar('A' + index);
    return letters;
}

void TQChoiceTally::start(int numberOfOption, QJsonArray correctAnswers, int studentCount, int timeSec,
                          QJsonArray userArray)
{
    Q_UNUSED(timeSec)
    mOptions = qBound(0, numberOfOption, kMaxOptions);
    // lettersOf() depends on mOptions, so the option count has to be set first. The colon keeps
    // this key apart from the letter columns: a correct A is ":A", not "A".
    mCorrectKey = QStringLiteral(":") + lettersOf(correctAnswers);
    mColumns.clear();
    mLetters.clear();
    mNames.clear();
    for (int i = 0; i < kMaxOptions; ++i)
        mColumns.insert(QString(QChar('A' + i)), {});
    mColumns.insert(mCorrectKey, {});
    mColumns.insert(QLatin1String(kNotSubmitted), {});
    // Taken from the caller, not counted from userArray; the two must agree for the total to match
    // the waiting column.
    mStudents = studentCount;
    mSubmitted = 0;
    for (const QJsonValue &value : userArray) {
        const QJsonObject user = value.toObject();
        // The id must arrive as a JSON string: toString() gives an empty string for a number,
        // which would file the student under 0.
        const qint64 id = user.value(QStringLiteral("userId")).toString().toLongLong();
        mNames.insert(id, user.value(QStringLiteral("userName")).toString());
        file(QLatin1String(kNotSubmitted), id);
    }
    ++mRevision;
    emit changed();
}

void TQChoiceTally::answer(long userId, QString userName, QJsonArray answers)
{
    const QString letters = lettersOf(answers);
    // An answer without one valid option is ignored whole; the student keeps his earlier answer or
    // stays waiting.
    if (letters.isEmpty())
        return;
    const qint64 id = userId;
    const bool answeredBefore = mLetters.contains(id);
    const QString old = mLetters.value(id);
    // The same choice sent again, in whatever order, ends here without a new revision or signal.
    if (answeredBefore && old == letters)
        return;
    // Somebody the question never heard of is counted as waiting first, so
    // that the counters stay whole.
    if (!answeredBefore && !mColumns.value(QLatin1String(kNotSubmitted)).contains(id))
        addStudent(userId, userName);
    // Counts students, not answers: a changed answer only moves him between columns.
    if (!answeredBefore)
        ++mSubmitted;
    mNames.insert(id, userName);
    mLetters.insert(id, letters);
    // The old letters go before the new ones are filed. A change from AB to BC leaves him in B and
    // C, now last in B; for a first answer old is empty and nothing is removed.
    for (QChar letter : old)
        unfile(QString(letter), id);
    for (QChar letter : letters)
        file(QString(letter), id);
    // Only the exact set is correct: with the key ":AC", an answer of A is filed under A but not
    // under ":AC".
    if (answeredBefore && QStringLiteral(":") + old == mCorrectKey)
        unfile(mCorrectKey, id);
    if (QStringLiteral(":") + letters == mCorrectKey)
        file(mCorrectKey, id);
    unfile(QLatin1String(kNotSubmitted), id);
    announce();
}

void TQChoiceTally::addStudent(long userId, QString userName)
{
    const qint64 id = userId;
    // Somebody who has answered or is already waiting would otherwise be counted twice in
    // mStudents.
    if (mLetters.contains(id) || mColumns.value(QLatin1String(kNotSubmitted)).contains(id))
        return;
    mStudents += 1;
    mNames.insert(userId, userName);
    file(QLatin1String(kNotSubmitted), userId);
    announce();
}

// Passes the first change on at once and gathers those that follow while the timer runs: of three
// quick changes the first signals alone and the other two share the next tick, though mRevision
// rises by three.
void TQChoiceTally::announce()
{
    ++mRevision;
    if (mAnnounceTimer.isActive()) {
        mAnnouncePending = true;
        return;
    }
    emit changed();
    mAnnounceTimer.start(kAnnounceIntervalMs, this);
}

void TQChoiceTally::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != mAnnounceTimer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // An interval without changes stops the timer, so the next change is signalled at once. After
    // a gathered signal it keeps running, to hold the spacing.
    if (!mAnnouncePending) {
        mAnnounceTimer.stop();
        return;
    }
    mAnnouncePending = false;
    emit changed();
}

// Lists a column in filing order, numbered from 1. A student who chose A and C gets "选择了(A、C)"
// after his name, one who is waiting only number and name; an unknown key gives an empty list.
QStringList TQChoiceTally::lines(const QString &key) const
{
    QStringList out;
    const QList<qint64> ids = mColumns.value(key);
    for (int i = 0; i < ids.size(); ++i) {
        QString line = QStringLiteral("%1. %2").arg(i + 1).arg(shortName(mNames.value(ids.at(i)), ids.at(i)));
        const QString letters = mLetters.value(ids.at(i));
        if (!letters.isEmpty()) {
            QStringList each;
            for (QChar letter : letters)
                each << QString(letter);
            line += QStringLiteral("选择了(") + each.join(QStringLiteral("、")) + QLatin1Char(')');
        }
        out << line;
    }
    return out;
}

void TQChoiceTally::file(const QString &key, qint64 userId)
{
    // Creates the column if it is missing, whereas unfile() uses find() and adds none. The
    // contains test keeps an id listed twice from showing twice.
    QList<qint64> &column = mColumns[key];
    if (!column.contains(userId))
        column << userId;
}

void TQChoiceTally::unfile(const QString &key, qint64 userId)
{
    auto found = mColumns.find(key);
    if (found != mColumns.end())
        found->removeAll(userId);
}
