/*
 * Passes the rotation values between the current course and the panel. show sends the course's
 * values out by signal, and ok writes the panel's answer back, has the video room fitted and tells
 * the student list. The course is looked up on each call, so nothing is cached here.
 */
#include "modules/live/userlist/TQClassRotateSettingDialog.h"

#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "utils/log/CLog.h"

TQClassRotateSettingDialog::TQClassRotateSettingDialog(TQBroadCastMethodService *methodService,
                                                       TQLiveBroadCastContext *context,
                                                       TQUserListInterface *userListInterface)
    : TQLiveClassAccess(methodService, context)
    , mUserListInterface(userListInterface)
{
}

TQClassRotateSettingDialog::~TQClassRotateSettingDialog()
{
    CLog::printf("TQClassRotateSettingDialog::~TQClassRotateSettingDialog");
}

void TQClassRotateSettingDialog::show()
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course)
        return;
    emit initRotateInfo(course->mStageCapacity, course->mRotationSeconds);
}

// Zero seconds means no rotation: ok(6, 0) stores a capacity of 6 and sets mRotationWasOn to
// false.
void TQClassRotateSettingDialog::ok(int numberOfStudents, int numberOfSeconds)
{
    CLog::log(QStringLiteral("rotate setting ok students %1, seconds %2").arg(numberOfStudents).arg(numberOfSeconds),
              QStringLiteral("TQClassRotateSettingDialog::ok "));
    if (CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse) {
        course->mRotationWasOn = numberOfSeconds != 0;
        course->mRotationSeconds = numberOfSeconds;
        // Has to be stored before the fitting below, which works from the course's capacity.
        course->mStageCapacity = numberOfStudents;
        if (mUserListInterface)
            mUserListInterface->fitVideoRoomToCapacity();
    }
    // Stands outside the course check, so the list's signal goes out even when there was no course
    // to store into.
    TQLiveBroadCastActivity *activity = methodService() ? methodService()->getActivity() : nullptr;
    if (TQUserListManager *manager = activity ? activity->userListManager() : nullptr)
        emit manager->updateRotateSettingData_signal(numberOfStudents, numberOfSeconds);
}

void TQClassRotateSettingDialog::cancel()
{
}
