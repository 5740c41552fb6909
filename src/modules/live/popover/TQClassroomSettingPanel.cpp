/*
 * Publishes the three switches of the held record and answers clicks with response codes for the
 * panel's user. A click changes no state here; the switches are published from refreshPanel, which
 * showSelf runs.
 */
#include "modules/live/popover/TQClassroomSettingPanel.h"

#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/popover/TQPopoverRequestDataClassroomSetting.h"

namespace {

// The course's teacher view mode while her camera fills the window.

} // namespace

TQClassroomSettingPanel::TQClassroomSettingPanel()
    : TQBasePopupWindowPanel(0, nullptr, 0, nullptr)
{
}

void TQClassroomSettingPanel::refreshPanel()
{
    if (const auto *setting = dynamic_cast<const TQPopoverRequestDataClassroomSetting *>(m_pRequestData))
        emit updateClassroomSetting(setting->isFreeAudio, setting->isRecording, setting->isFullScreenVideo);
}

void TQClassroomSettingPanel::recordButtonClicked()
{
    sendResponse(45, mUserId);
}

void TQClassroomSettingPanel::fullScreenVideoButtonClicked()
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    // The choice follows the course's current view mode, not the record's isFullScreenVideo, which
    // may be older. Camera full screen sends 47; any other mode, or no course, sends 46.
    sendResponse(course && course->mTeacherViewMode == CourseDetailBean::kTeacherViewCameraFullScreen ? 47 : 46, mUserId);
}

void TQClassroomSettingPanel::freeTalkSwitchButtonClicked(bool enable)
{
    sendResponse(enable ? 60 : 61, mUserId);
}
