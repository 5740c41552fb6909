/*
 * Turns received schedule arrays into the sorted rows of two list models. An array is parsed into
 * entries, for the week list narrowed to one lecturer, sorted by start time and handed to its
 * model in one replacement. The refresh gate at the end works apart from the lists and keeps its
 * state in two fields of its own.
 */
#include "modules/main/CoursePageModel.h"

#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <algorithm>

namespace {

// Received lists are untrusted: anything but an object is left out.
QVector<CourseScheduleEntry> entriesOf(const QJsonArray &schedules)
{
    QVector<CourseScheduleEntry> entries;
    entries.reserve(schedules.size());
    for (const QJsonValue &value : schedules) {
        if (value.isObject())
            entries.append(CourseScheduleEntry(value.toObject()));
        else
            CLog::log(QStringLiteral("course schedule is no object, left out"),
                      QStringLiteral("CoursePageModel::entriesOf "));
    }
    return entries;
}

// By start time, the unreadable ones last in either order.
void sortByStart(QVector<CourseScheduleEntry> &entries, bool ascending)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [ascending](const CourseScheduleEntry &a, const CourseScheduleEntry &b) {
                         const qint64 x = a.startMillis();
                         const qint64 y = b.startMillis();
                         // A negative start marks an unreadable time. Two of them compare as
                         // equal, which keeps the strict weak ordering std::stable_sort requires
                         // and leaves them in received order. Descending, 200, -1, 300 becomes
                         // 300, 200, -1.
                         if (x < 0 || y < 0)
                             return x >= 0 && y < 0;
                         return ascending ? x < y : x > y;
                     });
}

} // namespace

CoursePageModel::CoursePageModel(QObject *parent)
    : QObject(parent)
{
}

void CoursePageModel::setUndergoingCourses(const QJsonArray &schedules)
{
    const QString userID = LoginManager::getUserID();
    QVector<CourseScheduleEntry> entries = entriesOf(schedules);
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&userID](const CourseScheduleEntry &entry) {
                                     // Without a user id nothing may match: an empty id could
                                     // equal the empty lecturer id of an incomplete schedule.
                                     return userID.isEmpty() || entry.lecturerId() != userID;
                                 }),
                  entries.end());
    sortByStart(entries, true);
    m_week.setEntries(entries);
}

void CoursePageModel::setFinishedCourses(const QJsonArray &schedules)
{
    QVector<CourseScheduleEntry> entries = entriesOf(schedules);
    sortByStart(entries, false);
    m_finished.setEntries(entries);
    emit finishedCoursesReplaced();
}

void CoursePageModel::cleanCourses()
{
    m_week.clear();
    m_finished.clear();
}

bool CoursePageModel::tryRefresh()
{
    const qint64 now = currentTimeMillis();
    // The first call passes whatever the clock says. Later, 4999 ms after the last refresh is
    // refused and 5000 ms passes. A clock set back passes too, or the entry would stay blocked
    // until the old time came round again.
    if (m_refreshed && now - m_lastRefreshMillis < kRefreshIntervalMs && now >= m_lastRefreshMillis)
        return false;
    m_refreshed = true;
    m_lastRefreshMillis = now;
    return true;
}
