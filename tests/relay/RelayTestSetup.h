#pragma once

#include "modules/live/bean/TQDataModelBean.h"
#include "modules/login/LoginManager.h"

#include "ChildProgram.h"
#include "CourseWithHistory.h"

#include <QJsonObject>

// Steps the relay tests share before their class starts.

// The relay child's port, from its "listening on" line, made the stand-in
// SDK's relay for this process (read at the SDK's first use); 0 when the
// relay named none.
inline quint16 useRelay(const ChildProgram &relay)
{
    const QString line = relay.firstLine(QStringLiteral("listening on"));
    const auto port = quint16(line.section(QLatin1Char(':'), -1).toUInt());
    if (port > 0)
        qputenv("RTSDK_RELAY", QByteArray("127.0.0.1:") + QByteArray::number(port));
    return port;
}

// The teacher signed in, and a course of `history` drawings on `schedule`
// made the ongoing one; the caller deletes it.
inline CourseDetailBean *signInTeacherWithCourse(qint64 teacher, long schedule, int history)
{
    LoginManager::saveLoginInfo(QJsonObject{
        {"tokenStatus", QJsonObject{{"token", "t"}}},
        {"accountDetails", QJsonObject{{"user_id", QString::number(teacher)}, {"user_nick_name", "T"}}}});
    CourseDetailBean *course = newCourseWithHistory(schedule, history);
    TQDataModelBean::m_pOngoingCourse = course;
    return course;
}
