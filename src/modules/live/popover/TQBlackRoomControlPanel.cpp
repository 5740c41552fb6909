/*
 * Publishes the students of a black-room record as JSON and turns the teacher's moves into
 * listen-area responses. Both an outside refresh and showSelf, through refreshPanel, end in the
 * static refreshData, which works on the panel registered in s_current. That call takes ownership
 * of the record.
 */
#include "modules/live/popover/TQBlackRoomControlPanel.h"

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/popover/TQPopoverRequestBlackRoomData.h"

#include <QJsonArray>

namespace {

// The listen-area response.
constexpr int kToListenArea = 73;
// The course's teacher view mode while her camera fills the window.

} // namespace

TQBlackRoomControlPanel *TQBlackRoomControlPanel::s_current = nullptr;

TQBlackRoomControlPanel::TQBlackRoomControlPanel()
    : TQBasePopupWindowPanel(0, nullptr, 0, nullptr)
{
    s_current = this;
}

TQBlackRoomControlPanel::~TQBlackRoomControlPanel()
{
    // A panel created later may have registered itself meanwhile, and its entry must survive this
    // one's end.
    if (s_current == this)
        s_current = nullptr;
}

void TQBlackRoomControlPanel::refreshData(TQPopoverRequestData *record)
{
    TQBlackRoomControlPanel *panel = s_current;
    if (!panel) {
        // The caller has given the record away in either case, so it is freed here when no panel
        // can hold it.
        delete record;
        return;
    }
    // When the call comes from refreshPanel the record is the one already held, so this changes
    // nothing and only the publishing remains.
    panel->adoptRecord(record);
    QJsonArray students;
    // A null record or one of another kind leaves the array empty, and it is still emitted so that
    // the page's old list is replaced.
    if (const auto *inside = dynamic_cast<const TQPopoverRequestBlackRoomData *>(record)) {
        for (const CParticipantBean *p : inside->participants)
            students.append(QJsonObject{
                {QStringLiteral("userID"), p->mUserId},
                {QStringLiteral("userName"), QString::fromStdString(p->getDisplayName())},
                {QStringLiteral("imagePath"), QString::fromStdString(p->userBriefInfo.imageFileAddr)},
                {QStringLiteral("mobilePhone"), QString::fromStdString(p->userBriefInfo.mobilePhone)},
            });
    }
    emit panel->updateStudentInfoInBalckRoomData(QJsonObject{{QStringLiteral("students"), students}});
}

void TQBlackRoomControlPanel::refreshPanel()
{
    refreshData(m_pRequestData);
}

void TQBlackRoomControlPanel::announceShown()
{
    emit showBlackRoom_signal();
}

void TQBlackRoomControlPanel::moveToListenArea(long userID)
{
    // Without an ongoing course the move goes through.
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (course && course->mTeacherViewMode == CourseDetailBean::kTeacherViewCameraFullScreen)
        return;
    sendResponse(kToListenArea, int(userID));
}

void TQBlackRoomControlPanel::moveAllToListenArea()
{
    const auto *inside = dynamic_cast<const TQPopoverRequestBlackRoomData *>(m_pRequestData);
    if (!inside)
        return;
    // The ids first: each move refreshes the panel, which replaces the record.
    std::vector<int> ids;
    for (const CParticipantBean *p : inside->participants)
        ids.push_back(p->mUserId);
    // From the first response on, the record behind `inside` may be deleted, so this loop reads
    // the copied ids alone.
    for (int id : ids)
        sendResponse(kToListenArea, id);
}
