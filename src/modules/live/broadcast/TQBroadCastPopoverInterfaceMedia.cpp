// Microphones, cameras and free talk: the teacher's own through the real-time
// manager, a student's through control actions his client obeys.
#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"

#include "actions/TQAction.h"
#include "actions/control/TQControlMuteVideo.h"
#include "actions/control/TQControlSilence.h"
#include "actions/control/TQControlUnMuteAll.h"
#include "actions/control/TQControlUnSilence.h"
#include "actions/control/TQControlUnmuteVideo.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "utils/CLog.h"

namespace {

const char kTag[] = "TQBroadCastPopoverInterface::responseFromPopover ";

TQUserListManager *userList(TQLiveBroadCastContext *context)
{
    return context ? context->m_pUserListManager : nullptr;
}

TQRealTimeManager *realTime(TQLiveBroadCastContext *context)
{
    return context ? context->m_pRealTimeManager : nullptr;
}

void log(const QString &text)
{
    CLog::log(text, QLatin1String(kTag));
}

} // namespace

void TQBroadCastPopoverInterface::voiceSwitch(const Response &response)
{
    const bool on = response.code == 1;
    TQLiveBroadCastContext *context = liveContext();
    if (response.isTeacher) {
        response.course->mTeacherAudioMuted = !on;
        if (TQUserListManager *list = userList(context))
            list->showTeacherHeadImage();
        if (TQRealTimeManager *manager = realTime(context))
            manager->enableLocalAudio(on);
        return;
    }
    CParticipantBean *student = response.participant;
    if (!student)
        return;
    student->mShouldAudioOn = on;
    if (TQUserListManager *list = userList(context))
        list->updateStudentVideoSession(false);
    if (on)
        sendControl(TQControlAction::forStudent<TQControlUnSilence>(response.userId));
    else
        sendControl(TQControlAction::forStudent<TQControlSilence>(response.userId));
}

void TQBroadCastPopoverInterface::videoSwitch(const Response &response)
{
    const bool on = response.code == 3;
    TQLiveBroadCastContext *context = liveContext();
    if (!on)
        log(QStringLiteral("teacher video close"));
    if (response.isTeacher) {
        if (on)
            log(QStringLiteral("teacher video open"));
        response.course->mTeacherVideoOff = !on;
        if (TQUserListManager *list = userList(context))
            list->showTeacherHeadImage();
        if (TQRealTimeManager *manager = realTime(context))
            manager->enableLocalVideo(on);
        return;
    }
    CParticipantBean *student = response.participant;
    if (!student)
        return;
    log((on ? QStringLiteral("student video open %1") : QStringLiteral("student video close %1"))
            .arg(student->mUserId));
    student->mShouldVideoOn = on;
    if (TQUserListManager *list = userList(context))
        list->updateStudentVideoSession(false);
    if (on)
        sendControl(TQControlAction::forStudent<TQControlUnmuteVideo>(response.userId));
    else
        sendControl(TQControlAction::forStudent<TQControlMuteVideo>(response.userId));
}

void TQBroadCastPopoverInterface::fullScreenVideo(const Response &response)
{
    Q_UNUSED(response)
    if (TQRealTimeManager *manager = realTime(liveContext()))
        manager->setVideoEncoderConfiguration(1);
}

void TQBroadCastPopoverInterface::freeTalkOn(const Response &response)
{
    response.course->mDefaultStudentAudioOn = true;
    oweSnapshots(response.course, 1);
    response.course->setParticipantsShouldAudioOn(true);
    auto *unmute = new TQControlUnMuteAll;
    unmute->receiver = TQAction::GENERAL_AUDIENCE;
    unmute->targetUserId = TQAction::GENERAL_AUDIENCE;
    sendControl(unmute);
}

void TQBroadCastPopoverInterface::freeTalkOff(const Response &response)
{
    response.course->mDefaultStudentAudioOn = false;
    oweSnapshots(response.course, 2);
    // Those on the stage keep talking; the snapshot tells everyone.
    for (CParticipantBean *p : response.course->participants)
        if (p)
            p->mShouldAudioOn = p->mPickedForTalk != 0;
}

// The camera picture's controls work on the camera player, which does not
// offer filters, smoothing, mirroring or a camera switch yet: they are
// logged and change nothing.

void TQBroadCastPopoverInterface::colourProfile(const Response &response)
{
    log(QStringLiteral("no colour filter for code %1").arg(response.code));
}

void TQBroadCastPopoverInterface::cameraSmoothing(const Response &response)
{
    log(QStringLiteral("no skin smoothing for code %1").arg(response.code));
}

void TQBroadCastPopoverInterface::cameraMirror(const Response &response)
{
    log(QStringLiteral("no mirror for code %1").arg(response.code));
}

void TQBroadCastPopoverInterface::teacherHeadClicked(int code, std::string profileImage)
{
    Q_UNUSED(profileImage)
    CLog::log(QStringLiteral("no head picture choice for code %1").arg(code),
              QStringLiteral("TQBroadCastPopoverInterface::teacherHeadClicked "));
}

void TQBroadCastPopoverInterface::changeCamera()
{
    CLog::log(QStringLiteral("no camera switch"), QStringLiteral("TQBroadCastPopoverInterface::changeCamera "));
}
