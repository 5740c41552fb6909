/*
 * Turns the teacher's random-pick steps into control actions for the class. A start carries the
 * candidate ids, a stop carries the picked id as decimal text, and a close goes out after the
 * local marks of a running pick are cleared. Each action is allocated here and given to
 * sendToEveryone, which passes it to the real-time manager or deletes it. Bringing a student up
 * closes the pick first and then asks the popover interface to move him.
 */
#include "modules/live/broadcast/TQBroadCastRandomSelectInterface.h"

#include "actions/TQActionTextWriter.h"
#include "actions/control/TQControlRandomSelectExit.h"
#include "actions/control/TQControlRandomSelectIDsAndRolls.h"
#include "actions/control/TQControlRandomSelectPick.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "utils/log/CLog.h"

#include <string>

namespace {

// Takes the action over from the caller on both paths: without a context or a manager it is
// deleted here, so callers must not touch the pointer after the call.
void sendToEveryone(TQLiveBroadCastContext *context, TQAction *action)
{
    if (context && context->m_pRealTimeManager)
        context->m_pRealTimeManager->sendControlAction(action);
    else
        delete action;
}

} // namespace

TQBroadCastRandomSelectInterface::TQBroadCastRandomSelectInterface(TQBroadCastMethodService *methodService,
                                                                   TQLiveBroadCastContext *context)
    : TQLiveClassAccess(methodService, context)
{
}

void TQBroadCastRandomSelectInterface::startRandomSelect(const std::vector<std::string> &userIds)
{
    auto *roll = new TQControlRandomSelectIDsAndRolls;
    // The ids come from the service's participant records; one that would
    // break the record is left out rather than the whole roll.
    for (const std::string &id : userIds) {
        if (TQActionTextWriter::isRecordWord(id))
            roll->mCandidateIDs.push_back(id);
        else
            CLog::error(QStringLiteral("candidate id refused: it holds a record delimiter"),
                        QStringLiteral("TQBroadCastRandomSelectInterface::startRandomSelect "));
    }
    sendToEveryone(liveContext(), roll);
}

void TQBroadCastRandomSelectInterface::stopRandomSelect(int userId)
{
    auto *pick = new TQControlRandomSelectPick;
    pick->mText = std::to_string(userId);
    sendToEveryone(liveContext(), pick);
}

void TQBroadCastRandomSelectInterface::closeRandomSelect()
{
    // The local marks are cleared before the send and do not depend on it, so a missing manager
    // cannot leave the pick marked as running here.
    if (TQLiveBroadCastContext *context = liveContext())
        context->m_pRunningRandomSelect = nullptr;
    if (CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse)
        course->mRandomPickRunning = false;
    auto *exit = new TQControlRandomSelectExit;
    exit->mText = "0";
    sendToEveryone(liveContext(), exit);
}

void TQBroadCastRandomSelectInterface::upstage(int userId)
{
    // The students' pick closes before the stage changes.
    closeRandomSelect();
    if (TQBroadCastPopoverInterface *popovers = liveContext() ? liveContext()->m_pPopoverInterface : nullptr)
        popovers->moveStudentToStage(userId);
}
