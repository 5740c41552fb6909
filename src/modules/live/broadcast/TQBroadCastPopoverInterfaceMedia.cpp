// Microphones, cameras and free talk: the teacher's own through the real-time
// manager, a student's through control actions his client obeys; the
// teacher's camera picture (filter, smoothing, mirror, head image, next
// camera) through the class's camera player and her live configuration.
#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"

#include "actions/TQAction.h"
#include "actions/control/TQControlMuteVideo.h"
#include "actions/control/TQControlSilence.h"
#include "actions/control/TQControlUnMuteAll.h"
#include "actions/control/TQControlUnSilence.h"
#include "actions/control/TQControlUnmuteVideo.h"
#include "base/dialog/CDialogManager.h"
#include "common/remoteconfig/LiveConfig.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQBroadcastViewModel.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "modules/live/videoprocess/camera/TQCameraPlayer.h"
#include "utils/log/CLog.h"

#include <QFileDialog>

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
    // Code 1 means on and any other code routed here means off. The handler reads response.course
    // without a check, so the caller must supply a course, while a missing participant is allowed
    // for.
    const bool on = response.code == 1;
    TQLiveBroadCastContext *context = liveContext();
    if (response.isTeacher) {
        // The flag is stored inverted and written before the calls below, so whatever they read
        // from the course is already the new state.
        response.course->mTeacherAudioMuted = !on;
        if (TQUserListManager *list = userList(context))
            list->showTeacherHeadImage();
        if (TQRealTimeManager *manager = realTime(context))
            manager->enableLocalAudio(on);
        return;
    }
    // A student without a record gets no control action either, so a wish that could not be stored
    // is not sent.
    CParticipantBean *student = response.participant;
    if (!student)
        return;
    // This is what the teacher wants for him, not what his device does. It is stored before the
    // session refresh and the control action, so all three agree.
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
    // Here code 3 means on and any other code off. The two branches follow the same pattern as
    // voiceSwitch, with the camera in place of the microphone.
    const bool on = response.code == 3;
    TQLiveBroadCastContext *context = liveContext();
    if (!on)
        log(QStringLiteral("teacher video close"));
    if (response.isTeacher) {
        if (on)
            log(QStringLiteral("teacher video open"));
        // Only the flag and the local video change here. The head image and the stored live
        // configuration stay as they are, unlike in teacherHeadClicked, which changes them
        // together.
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
    // The session refresh below comes after this write, so it works with the new wish and not the
    // previous one.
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
    // This default outlives the click: seatInVideoRoom reads it later and turns off the microphone
    // wish of a student it gives a video to while free talk is off.
    response.course->mDefaultStudentAudioOn = true;
    oweSnapshots(response.course, 1);
    // The default covers later seatings and this call covers the participants already in the
    // course, so both are needed.
    response.course->setParticipantsShouldAudioOn(true);
    // One action addressed to the whole audience replaces one TQControlUnSilence per student. It
    // is handed to sendControl, and nothing here deletes it.
    auto *unmute = new TQControlUnMuteAll;
    unmute->receiver = TQAction::GENERAL_AUDIENCE;
    unmute->targetUserId = TQAction::GENERAL_AUDIENCE;
    sendControl(unmute);
}

void TQBroadCastPopoverInterface::freeTalkOff(const Response &response)
{
    // No control action is sent on this path, unlike in freeTalkOn. With mPickedForTalk values of
    // 0, 1 and 3 the loop below leaves the three students with audio off, on and on.
    response.course->mDefaultStudentAudioOn = false;
    oweSnapshots(response.course, 2);
    // Those on the stage keep talking; the snapshot tells everyone.
    for (CParticipantBean *p : response.course->participants)
        if (p)
            p->mShouldAudioOn = p->mPickedForTalk != 0;
}

// The camera picture --------------------------------------------------------------

namespace {

// A colour profile's response code, the profile filter stored and sent, and
// the camera's filter type.
struct ColourProfile
{
    int code;
    int profileFilter;
    int filterType;
};

// The stored filter number and the camera's number differ from the third row on, so they must not
// be swapped. Code 42, for example, stores 9 but sets filter type 2 on the camera.
const ColourProfile kColourProfiles[] = {
    {40, 0, 0}, {41, 1, 1}, {42, 9, 2}, {43, 4, 3}, {44, 6, 4},
};

const char kNoCameraInSpeedMode[] = "极速模式下，无法使用摄像头";
const char kNoCameraInRecordedLesson[] = "录播课，无法使用摄像头";
const char kCameraNotReady[] = "课堂数据初始化中";

} // namespace

// May return null, so each caller tests the result. Callers whose setting lives only in the player
// pass true, so that the teacher learns why nothing happened. Callers that also store their choice
// pass false, since the click still had an effect.
TQCameraPlayer *TQBroadCastPopoverInterface::cameraPlayer(bool tellWhenMissing) const
{
    TQLiveBroadCastContext *context = liveContext();
    TQCameraPlayer *player = context ? context->m_pCameraPlayer : nullptr;
    // The class makes its camera player when teaching starts.
    if (!player && tellWhenMissing)
        toast(kCameraNotReady);
    return player;
}

void TQBroadCastPopoverInterface::refuseCamera(const char *text) const
{
    // The text constants are narrow strings holding Chinese, so they have to be decoded as UTF-8
    // before Qt shows them.
    CDialogManager::showOneButtonDialog(window(), QString(), QString::fromUtf8(text), QStringLiteral("确定"),
                                        kNoticeSeconds);
}

void TQBroadCastPopoverInterface::colourProfile(const Response &response)
{
    // A code that is not in the table leaves the loop without changing anything. A match goes to
    // three places in turn: the view model if there is one, the saved configuration, and the
    // running camera if there is one.
    for (const ColourProfile &profile : kColourProfiles) {
        if (profile.code != response.code)
            continue;
        TQLiveBroadCastContext *context = liveContext();
        if (TQBroadcastViewModel *model = context ? context->m_pViewModel : nullptr)
            model->updateLiveConfig(-1, QString(), profile.profileFilter);
        LiveConfig::updateAndSave(-1, QString(), profile.profileFilter);
        // Without a camera yet the stored profile applies when it starts.
        if (TQCameraPlayer *player = cameraPlayer(false))
            player->setFilterType(profile.filterType);
        return;
    }
}

void TQBroadCastPopoverInterface::leaveFullScreenVideo(const Response &response)
{
    Q_UNUSED(response)
    // The small picture again: the full-screen profile would keep sending
    // 640 x 480 for a 240 x 240 camera.
    if (TQRealTimeManager *manager = realTime(liveContext()))
        manager->setVideoEncoderConfiguration(0);
}

void TQBroadCastPopoverInterface::cameraSmoothing(const Response &response)
{
    // Code 75 switches smoothing on and any other code routed here switches it off. The choice is
    // not saved, so without a player it is dropped after the toast.
    if (TQCameraPlayer *player = cameraPlayer(true))
        player->setSmoothing(response.code == 75);
}

void TQBroadCastPopoverInterface::cameraMirror(const Response &response)
{
    // Code 76 switches the mirror on and any other code routed here switches it off. As with
    // smoothing, only the running player is told.
    if (TQCameraPlayer *player = cameraPlayer(true))
        player->setMirror(response.code == 76);
}

void TQBroadCastPopoverInterface::teacherHeadClicked(int code, std::string profileImage)
{
    CLog::log(QStringLiteral("head %1").arg(code), QStringLiteral("TQBroadCastPopoverInterface::teacherHeadClicked "));
    // The course is taken from the data model because this entry point receives no Response.
    // Without an ongoing course nothing is changed, saved or requested.
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course)
        return;
    TQLiveBroadCastContext *context = liveContext();
    TQBroadcastViewModel *model = context ? context->m_pViewModel : nullptr;
    const QString image = QString::fromStdString(profileImage);
    switch (code) {
    case 30:
        // Both refusals return instead of breaking, so they change no state and skip the
        // permission request at the end. Speed mode is tested first, so a lesson that fails both
        // tests shows only the speed mode text.
        if (course->isSpeedMode()) {
            refuseCamera(kNoCameraInSpeedMode);
            return;
        }
        if (!course->isLiveMode()) {
            refuseCamera(kNoCameraInRecordedLesson);
            return;
        }
        if (model)
            model->updateLiveConfig(1, QString(), -1);
        LiveConfig::updateAndSave(1, QString(), -1);
        // Camera and head image exclude each other: turning the camera on clears the image, and
        // cases 31 to 33 set the image and turn the camera off. Both fields are written before the
        // tile is refreshed.
        course->mTeacherVideoOff = false;
        course->mTeacherHeadImage.clear();
        if (TQUserListManager *list = userList(context))
            list->showTeacherHeadImage();
        if (TQRealTimeManager *manager = realTime(context))
            manager->enableLocalVideo(true);
        // Without a camera player yet, teaching starts the camera it stored.
        if (TQCameraPlayer *player = cameraPlayer(false))
            player->startPreview();
        break;
    // The three codes are handled alike; what differs between clicks is the image passed in.
    case 31:
    case 32:
    case 33:
        LiveConfig::updateAndSave(0, image, -1);
        if (model)
            model->updateLiveConfig(0, image, -1);
        course->mTeacherVideoOff = true;
        course->mTeacherHeadImage = profileImage;
        // Without a picture address her tile shows its default picture
        // rather than the camera's last frame.
        if (TQUserListManager *list = userList(context)) {
            if (profileImage.empty())
                list->showTeacherDefaultImage();
            else
                list->showTeacherHeadImage();
        }
        // Sending stops before the preview does. Without a player there is no preview to stop, but
        // the configuration saved above still records that the camera is off.
        if (TQRealTimeManager *manager = realTime(context))
            manager->enableLocalVideo(false);
        if (TQCameraPlayer *player = cameraPlayer(false))
            player->stopPreview();
        break;
    case 34: {
        // A cancelled dialog returns an empty string, which the length test below rejects. Only
        // the part before the first semicolon is uploaded, so "a.png;b.png" would send "a.png".
        // This case leaves the camera and the current head image alone.
        const QString chosen = QFileDialog::getOpenFileName(nullptr, QStringLiteral("选择头像"), QString(),
                                                            QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp)"));
        // The dialog's nested loop may have closed the class meanwhile.
        if (chosen.size() > 2 && methodService())
            methodService()->uploadLiveProfilePicture(chosen.section(QLatin1Char(';'), 0, 0));
        break;
    }
    // An unlisted code changes nothing but still reaches the permission request below, as does a
    // cancelled file dialog.
    default:
        break;
    }
    // Every student reports his devices again.
    if (methodService())
        methodService()->requestPermissionInfo(true);
}

void TQBroadCastPopoverInterface::changeCamera()
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course)
        return;
    // The player is not asked for until the course is known to allow video, so a lesson without it
    // gets the dialog and not the toast about a camera that is not ready.
    if (!course->isRtcVideoEnabled()) {
        refuseCamera(kNoCameraInSpeedMode);
        return;
    }
    if (TQCameraPlayer *player = cameraPlayer(true))
        player->switchCamera();
}
