/*
 * Answers clicks on the icons of the class's user list and keeps the video room within the stage
 * capacity. Clicks on the teacher and on students go to the method service, while the black room
 * and the bystanders open as popovers built from the ongoing course's lists. A search finds one
 * participant and then runs the same handlers as the clicks would. The course, the service, the
 * activity and the live context can each be null, and a step that lacks what it needs is skipped.
 */
#include "modules/live/userlist/TQBroadCastUserListInterface.h"

#include "base/dialog/CDialogManager.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/popover/TQPopoverRequestBlackRoomData.h"
#include "modules/live/popover/TQPopoverRequestLiveBystanderData.h"
#include "modules/live/userlist/TQClassRotateSettingDialog.h"
#include "modules/live/userlist/TQRemoteUser.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"

#include <algorithm>

namespace {

// Null without a service, and also when the service has no activity, so callers that go through
// the result check it first.
TQLiveBroadCastActivity *activityOf(TQBroadCastMethodService *service)
{
    return service ? service->getActivity() : nullptr;
}

} // namespace

TQBroadCastUserListInterface::TQBroadCastUserListInterface(TQBroadCastMethodService *methodService,
                                                           TQLiveBroadCastContext *context)
    : TQLiveClassAccess(methodService, context)
{
}

void TQBroadCastUserListInterface::teacherIconClicked(QQuickItem *, int posX, int posY)
{
    CLog::printf("clickpos %d,%d", posX, posY);
    if (methodService())
        methodService()->showTeacherPopover(posX, posY);
}

void TQBroadCastUserListInterface::studentIconClicked(QQuickItem *, long studentID)
{
    if (methodService())
        methodService()->commonStudentIconClicked(studentID);
}

void TQBroadCastUserListInterface::blackRoomIconClicked(QQuickItem *)
{
    showBlackRoomPopover();
}

void TQBroadCastUserListInterface::bystanderIconClicked(QQuickItem *)
{
    showBystanderPopover();
}

void TQBroadCastUserListInterface::userClickRotateSettingIcon()
{
    TQLiveBroadCastActivity *activity = activityOf(methodService());
    if (TQClassRotateSettingDialog *dialog = activity ? activity->rotateSettingDialog() : nullptr)
        dialog->show();
}

// The remark wins over the nickname. The search and the video room both take the name from here,
// so a student is found under the name shown there.
QString TQBroadCastUserListInterface::remarkOrNickName(const CParticipantBean &participant)
{
    return QString::fromStdString(participant.remarkName.empty() ? participant.userBriefInfo.userNickName
                                                                 : participant.remarkName);
}

// Matches the whole mobile number or the whole displayed name, case included; the first match in
// list order wins. With a remark "Tom A" and a nickname "tommy", "Tom A" finds the participant and
// "tommy" does not.
CParticipantBean *TQBroadCastUserListInterface::findParticipant(const CourseDetailBean &course, const QString &text)
{
    // An empty text would otherwise match the first participant without a phone number.
    if (text.isEmpty())
        return nullptr;
    for (CParticipantBean *p : course.participants) {
        if (!p)
            continue;
        if (QString::fromStdString(p->userBriefInfo.mobilePhone) == text || remarkOrNickName(*p) == text)
            return p;
    }
    return nullptr;
}

void TQBroadCastUserListInterface::userClickSearchIcon(QString searchItem)
{
    const QString text = searchItem.trimmed();
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (text.isEmpty() || !course)
        return;
    const CParticipantBean *found = findParticipant(*course, text);
    if (!found) {
        CDialogManager::toast(activityOf(methodService()), QStringLiteral("本节课中没有搜索到该用户"), 3000);
        return;
    }
    // Copied before any handler runs, so that nothing after the popover call reads through the
    // participant pointer.
    const long userId = found->mUserId;
    // The black room list opens first, then the student's own click follows. Both handlers ignore
    // their item argument, so null will do.
    if (found->mInsideBlackroom)
        blackRoomIconClicked(nullptr);
    studentIconClicked(nullptr, userId);
}

QList<CParticipantBean *> TQBroadCastUserListInterface::blackRoomStudents(const CourseDetailBean &course)
{
    QList<CParticipantBean *> inside;
    for (CParticipantBean *p : course.participants)
        if (p && p->mInsideBlackroom)
            inside.append(p);
    // Those with mClassJoinedInData set come first, then lower ids: 7 (unset), 9 (set), 3 (set)
    // become 3, 9, 7.
    std::stable_sort(inside.begin(), inside.end(), [](const CParticipantBean *a, const CParticipantBean *b) {
        if (a->mClassJoinedInData != b->mClassJoinedInData)
            return a->mClassJoinedInData;
        return a->mUserId < b->mUserId;
    });
    return inside;
}

void TQBroadCastUserListInterface::sortBystanders(QList<CParticipantBean *> &bystanders)
{
    // The comparison below dereferences both pointers, so null entries must go first; they leave
    // the caller's list for good.
    bystanders.removeAll(nullptr);
    std::stable_sort(bystanders.begin(), bystanders.end(), [](const CParticipantBean *a, const CParticipantBean *b) {
        // The reverse of the black room order: entries with mClassJoinedInData unset lead, and ids
        // ascend within each group.
        if (a->mClassJoinedInData != b->mClassJoinedInData)
            return !a->mClassJoinedInData;
        return a->mUserId < b->mUserId;
    });
}

void TQBroadCastUserListInterface::showBlackRoomPopover()
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course)
        return;
    const QList<CParticipantBean *> inside = blackRoomStudents(*course);
    if (inside.isEmpty()) {
        CDialogManager::oneButtonDialog(activityOf(methodService()), QString(), QStringLiteral("没有学生在黑屋"),
                                        QStringLiteral("确定"));
        return;
    }
    showListPopover(TQLivePopoverManager::kBlackRoom,
                    new TQPopoverRequestBlackRoomData(course->course_category_type,
                                                      std::vector<CParticipantBean *>(inside.begin(), inside.end())));
}

void TQBroadCastUserListInterface::showBystanderPopover()
{
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course)
        return;
    // Sorted in the course's own list, which the bystander panel reads.
    sortBystanders(course->bystanders);
    // Unlike the black room, an empty list still opens its popover.
    showListPopover(TQLivePopoverManager::kBystanders,
                    new TQPopoverRequestLiveBystanderData(
                        course->course_category_type,
                        std::vector<CParticipantBean *>(course->bystanders.begin(), course->bystanders.end())));
}

// Takes over `record`: it is deleted here when there is no popover manager, otherwise handed on,
// so callers must not touch it afterwards.
void TQBroadCastUserListInterface::showListPopover(int type, TQPopoverRequestData *record)
{
    TQLivePopoverManager *popovers = liveContext() ? liveContext()->m_pPopoverManager : nullptr;
    if (!popovers) {
        delete record;
        return;
    }
    // An id that is not a decimal number in int range becomes 0.
    popovers->showPopover(type, 0, LoginManager::getUserID().toInt(nullptr, 10), record);
}

// Removes users above the capacity or adds participants up to it; at exactly the capacity the room
// stays as it is.
void TQBroadCastUserListInterface::fitVideoRoomToCapacity()
{
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course)
        return;
    TQLiveBroadCastActivity *activity = activityOf(methodService());
    TQUserListManager *manager = activity ? activity->userListManager() : nullptr;
    if (manager) {
        // A negative capacity counts as 0, which empties the room.
        const int capacity = std::max(0, course->mStageCapacity);
        const int count = manager->getRemoteUserCount();
        if (count > capacity) {
            // The students who entered first leave first.
            const std::vector<int> byEntry = manager->usersInVideoRoomLongerThan(0);
            // The list may hold fewer ids than the surplus, hence the minimum. With 8 users and a
            // capacity of 6, the first 2 ids leave.
            const size_t leaving = std::min(byEntry.size(), size_t(count - capacity));
            for (size_t i = 0; i < leaving; ++i)
                manager->removeRemoteUser(byEntry[i]);
        } else if (count < capacity) {
            // Fills in list order and asks for the count again each time round, since every
            // addition may change it. The room can stay below capacity when too few participants
            // qualify.
            for (const CParticipantBean *p : course->participants) {
                if (manager->getRemoteUserCount() >= capacity)
                    break;
                if (!p || !p->mClassJoinedInData || p->mInsideBlackroom || p->mPickedForTalk != 0
                    || manager->hasRemoteUser(p->mUserId))
                    continue;
                manager->addRemoteUser(TQRemoteUser(p->mUserId, remarkOrNickName(*p).toStdString(), false));
            }
        }
    }
    // Set whenever a course is running, even if no user moved or there was no manager.
    if (liveContext())
        liveContext()->participantsChanged = true;
}
