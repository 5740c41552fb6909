/*
 * Reads a schedule object once into plain fields and derives a card's texts, tag picture and
 * button from them. The constructor does the JSON reading and turns the start time into epoch
 * milliseconds; the later getters work from the stored fields alone. The button's name and text
 * both go through buttonState() and the same table, so they describe the same state.
 */
#include "modules/main/CourseScheduleEntry.h"

#include "utils/CDataHelper.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <iterator>

namespace {

constexpr int kChinaOffsetSecs = 8 * 3600;

QString entryText(const QJsonObject &object, const char *key)
{
    return CDataHelper::jsonValueToString(object.value(QLatin1String(key)));
}

int entryNumber(const QJsonObject &object, const char *key)
{
    return CDataHelper::jsonValueToInt(object.value(QLatin1String(key)));
}

// What the card shows for each button state: the state's name for the view
// and the button text.
struct ButtonLook
{
    CourseScheduleEntry::ButtonState state;
    const char *name;
    const char *text;
};

// Rows are found by their state, not by position, but the hidden one must stay first: it is the
// fallback for a state without a row.
const ButtonLook kButtonLooks[] = {
    {CourseScheduleEntry::kButtonHidden, "hidden", ""},
    {CourseScheduleEntry::kButtonEnded, "ended", "已结束"},
    {CourseScheduleEntry::kButtonNotHeld, "notHeld", "未上课"},
    {CourseScheduleEntry::kButtonNotOpen, "notOpen", "进入课堂"},
    {CourseScheduleEntry::kButtonEnter, "enter", "进入课堂"},
};

const ButtonLook &buttonLook(CourseScheduleEntry::ButtonState state)
{
    for (const ButtonLook &look : kButtonLooks) {
        if (look.state == state)
            return look;
    }
    return kButtonLooks[0];
}

} // namespace

CourseScheduleEntry::CourseScheduleEntry(const QJsonObject &schedule)
    : m_courseIdText(entryText(schedule, "course_id"))
    , m_courseId(entryNumber(schedule, "course_id"))
    , m_courseScheduleId(entryNumber(schedule, "course_schedule_id"))
    , m_startType(entryNumber(schedule, "type"))
    , m_lecturerId(entryText(schedule, "lecture_teacher_id"))
    , m_title(entryText(schedule, "course_content"))
    , m_priceType(entryNumber(schedule, "price_type"))
    , m_password(entryText(schedule, "password"))
    , m_currentSize(entryText(schedule, "current_size"))
    , m_bystanderSize(entryText(schedule, "bystander_size"))
    , m_status(entryNumber(schedule, "course_schedule_status"))
    , m_liveValid(entryNumber(schedule, "live_valid") == 1)
    , m_teachingMethod(entryNumber(schedule, "teaching_method"))
{
    // Readers test for a value below zero, not for -1 itself, so a start before 1970 counts as
    // unreadable as well.
    const QDateTime start = parseCourseTime(entryText(schedule, "course_time"));
    m_startMillis = start.isValid() ? start.toMSecsSinceEpoch() : -1;
}

QDateTime CourseScheduleEntry::parseCourseTime(const QString &value)
{
    // The forms the service writes, and the ones a date parser would accept.
    static const QStringList formats = {
        QStringLiteral("yyyy-MM-dd hh:mm:ss"), QStringLiteral("yyyy-MM-ddThh:mm:ss"),
        QStringLiteral("yyyy/MM/dd hh:mm:ss"), QStringLiteral("yyyy-MM-dd hh:mm"),
        QStringLiteral("yyyy/MM/dd hh:mm"),    QStringLiteral("yyyy-MM-dd"),
    };
    const QString trimmed = value.trimmed();
    // A format has to match the whole text, so a value with seconds fails the minute-only forms. A
    // bare date gets midnight.
    for (const QString &format : formats) {
        QDateTime parsed = QDateTime::fromString(trimmed, format);
        // The parsed date and time are relabelled as UTC+8, not converted from the computer's
        // zone: "2024-05-01 08:00:00" becomes 00:00 UTC of that day.
        if (parsed.isValid())
            return QDateTime(parsed.date(), parsed.time(), Qt::OffsetFromUTC, kChinaOffsetSecs);
    }
    return QDateTime();
}

QString CourseScheduleEntry::numberText() const
{
    QString result = QStringLiteral("课程编号:") + m_courseIdText;
    // Both conditions are needed: a password course whose password is empty would otherwise end in
    // a bare label.
    if (m_priceType == kPriceTypePassword && !m_password.isEmpty())
        result += QStringLiteral(";口令:") + m_password;
    return result;
}

QString CourseScheduleEntry::sizeText() const
{
    // Both values go into one arg() call, so a "%2" inside the first would not be taken for a
    // placeholder.
    return QStringLiteral("正式生%1个   旁听生%2个").arg(m_currentSize, m_bystanderSize);
}

QString CourseScheduleEntry::timeText() const
{
    if (m_startMillis < 0)
        return QString();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(m_startMillis).toLocalTime();
    return QLocale(QLocale::Chinese, QLocale::China).toString(local, QStringLiteral("M月dd日 ddd hh:mm"));
}

QString CourseScheduleEntry::tagSource() const
{
    // By teaching method, from 1 on.
    static const char *const tags[] = {"live", "dt", "face_to_face", "ai", "pseudo_live"};
    // Methods count from 1 and the table from 0: 1 gives "live", 5 gives "pseudo_live", while 0
    // and 6 give no picture address.
    if (m_teachingMethod < 1 || m_teachingMethod > int(std::size(tags)))
        return QString();
    return QStringLiteral("qrc:/res/course_tag_teaching_method_%1.png")
        .arg(QLatin1String(tags[m_teachingMethod - 1]));
}

CourseScheduleEntry::ButtonState CourseScheduleEntry::buttonState() const
{
    // The order of the tests decides. Status 4 shows as ended even with live_valid 1. With another
    // status that is not 16, live_valid 0 gives "not open" for every teaching method; the method
    // chooses between enter and hidden only once the live is valid.
    if (m_status == kStatusEnded)
        return kButtonEnded;
    if (m_status == kStatusNotHeld)
        return kButtonNotHeld;
    if (!m_liveValid)
        return kButtonNotOpen;
    if (m_teachingMethod == kTeachingLive)
        return kButtonEnter;
    return kButtonHidden;
}

QString CourseScheduleEntry::buttonStateName() const
{
    return QLatin1String(buttonLook(buttonState()).name);
}

QString CourseScheduleEntry::buttonText() const
{
    return QString::fromUtf8(buttonLook(buttonState()).text);
}
