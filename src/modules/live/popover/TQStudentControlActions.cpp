/*
 * Holds the rules for the student controls in static functions without state of their own. A
 * control first asks passes whether the course's present mode refuses it, and then calls send,
 * which takes the student's id from the record and answers through the popover interface.
 * studentJson builds the object to display from the same kind of record. Both record functions
 * check the record's type with dynamic_cast, so a wrong or null record is turned away rather than
 * misread.
 */
#include "modules/live/popover/TQStudentControlActions.h"

#include "base/dialog/CDialogManager.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/popover/TQPopoverInterface.h"
#include "modules/live/popover/TQPopoverRequestDataStudentIcon.h"
#include "utils/log/CLog.h"

namespace {

// The course's teacher view modes that refuse some controls.
constexpr int kScreenSharing = 2;
constexpr int kControlToastMs = 3000;
constexpr int kNoticeSeconds = 5;

} // namespace

bool TQStudentControlActions::passes(std::initializer_list<Guard> guards, QWidget *noticeParent,
                                     const std::function<void(bool)> &putBack, bool requested)
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course)
        return true;
    // The first guard that refuses ends the check, so at most one refusal is shown. With camera
    // full screen listed before screen sharing and both in force, the switch is put back and no
    // toast appears.
    for (Guard guard : guards) {
        switch (guard) {
        case Guard::SpeedMode:
            if (course->isSpeedMode()) {
                CDialogManager::showOneButtonDialog(noticeParent, QString(),
                                                    QStringLiteral("极速模式下，无法使用摄像头"),
                                                    QStringLiteral("确定"), kNoticeSeconds);
                return false;
            }
            break;
        case Guard::CameraFullScreen:
            if (course->mTeacherViewMode == CourseDetailBean::kTeacherViewCameraFullScreen) {
                // The view has already flipped its switch when it asks, so a refused request for
                // on (true) calls putBack(false). Buttons pass no putBack, and calling an empty
                // std::function would throw.
                if (putBack)
                    putBack(!requested);
                return false;
            }
            break;
        case Guard::ScreenSharing:
            // From the moment the share frame opens, not only once the
            // picture goes out.
            if (course->mShareDialogOpen || course->mTeacherViewMode == kScreenSharing) {
                CDialogManager::toast(noticeParent, QStringLiteral("分享屏幕模式不支持此功能"), kControlToastMs);
                return false;
            }
            break;
        }
    }
    return true;
}

void TQStudentControlActions::send(const TQPopoverRequestData *record, TQPopoverInterface *popovers,
                                   int popoverType, int code, const QString &operation)
{
    // dynamic_cast of a null pointer gives null, so a missing record takes the same logged path as
    // one of another kind.
    const auto *student = dynamic_cast<const TQPopoverRequestDataStudentIcon *>(record);
    if (!student) {
        CLog::error(QStringLiteral("dynamic cast error for m_pRequestData"), operation + QLatin1Char(' '));
        return;
    }
    // A valid record without an interface sends nothing and logs nothing.
    if (popovers)
        popovers->respond(popoverType, code, student->studentId);
}

bool TQStudentControlActions::studentJson(const TQPopoverRequestData *record, QJsonObject &json)
{
    const auto *student = dynamic_cast<const TQPopoverRequestDataStudentIcon *>(record);
    if (!student)
        return false;
    // The price type falls back to 0 when no course is running; the student object is still
    // produced.
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    json = student->toPanelJson(course ? course->price_type : 0);
    return true;
}
