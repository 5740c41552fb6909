// Stage and seating moves: the stage, the interactive area, the listen area
// and the black room.
#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"

#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "utils/CLog.h"

namespace {

// The moves between the stage and the seating areas are not offered yet:
// they are logged and change nothing.
void notMoved(const char *operation, long userId)
{
    CLog::log(QStringLiteral("no seating move for %1").arg(userId), QLatin1String(operation) + QLatin1Char(' '));
}

} // namespace

void TQBroadCastPopoverInterface::goOnStage(const Response &response)
{
    if (response.isTeacher)
        putTeacherOnStage();
    else
        moveStudentToStage(response.userId);
}

void TQBroadCastPopoverInterface::goOffStage(const Response &response)
{
    if (response.isTeacher) {
        takeTeacherOffStage();
        return;
    }
    if (response.participant && methodService())
        methodService()->studentOffStage(response.userId);
    oweSnapshots(response.course, 2);
}

void TQBroadCastPopoverInterface::toInteractiveArea(const Response &response)
{
    moveStudentToInteractiveArea(response.userId);
}

void TQBroadCastPopoverInterface::toBlackRoom(const Response &response)
{
    moveStudentToBlackRoom(response.userId);
}

void TQBroadCastPopoverInterface::toListenArea(const Response &response)
{
    moveStudentToListenArea(response.userId);
}

void TQBroadCastPopoverInterface::takeTeacherOffStage()
{
    if (methodService())
        methodService()->teacherOffStage();
    if (TQUserListManager *list = liveContext() ? liveContext()->m_pUserListManager : nullptr)
        list->setTeacherOffStage();
}

void TQBroadCastPopoverInterface::putTeacherOnStage()
{
    notMoved("TQBroadCastPopoverInterface::putTeacherOnStage", 0);
}

void TQBroadCastPopoverInterface::moveStudentToStage(long userId)
{
    notMoved("TQBroadCastPopoverInterface::moveStudentToStage", userId);
}

void TQBroadCastPopoverInterface::moveStudentToInteractiveArea(long userId)
{
    notMoved("TQBroadCastPopoverInterface::moveStudentToInteractiveArea", userId);
}

void TQBroadCastPopoverInterface::moveStudentToListenArea(long userId)
{
    notMoved("TQBroadCastPopoverInterface::moveStudentToListenArea", userId);
}

void TQBroadCastPopoverInterface::moveStudentToBlackRoom(long userId)
{
    notMoved("TQBroadCastPopoverInterface::moveStudentToBlackRoom", userId);
}
