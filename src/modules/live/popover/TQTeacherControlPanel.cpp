/*
 * Fills the teacher's popover and turns her choices into response codes or calls of the popover
 * interface. refreshPanel() sets the switches from the record, and announceShown() sends the page
 * the stored anchor together with the configuration JSON. Most switches go through
 * sendForTeacher(), which needs a teacher record; the camera and head choices need only the
 * interface.
 */
#include "modules/live/popover/TQTeacherControlPanel.h"

#include "common/remoteconfig/LiveConfig.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/popover/TQPopoverInterface.h"
#include "modules/live/popover/TQPopoverRequestDataTeacherIcon.h"
#include "modules/live/videoprocess/camera/TQVideoProcess.h"

namespace {

// The response code of each filter the panel offers.
struct FilterCode
{
    int filter;
    int code;
};

// Searched by filter value, not by position, so the order of the rows is free: filter 9 gives 42
// and filter 4 gives 43.
const FilterCode kFilterCodes[] = {{0, 40}, {1, 41}, {9, 42}, {4, 43}, {6, 44}};

} // namespace

TQTeacherControlPanel::TQTeacherControlPanel()
    : TQBasePopupWindowPanel(0, nullptr, 0, nullptr)
{
}

void TQTeacherControlPanel::showSelf(int popoverType, TQPopoverRequestData *record, int userId,
                                     TQPopoverInterface *popoverInterface, QPoint anchor)
{
    // Kept before the base's showSelf() runs, because announceShown() reads the point from here.
    mAnchor = anchor;
    TQBasePopupWindowPanel::showSelf(popoverType, record, userId, popoverInterface);
}

void TQTeacherControlPanel::refreshPanel()
{
    if (const auto *teacher = dynamic_cast<const TQPopoverRequestDataTeacherIcon *>(m_pRequestData)) {
        emit setOnstageSwitchChecked_signal(teacher->isTeacherOnStage);
        emit setVoiceSwitchChecked_signal(teacher->isTeacherMuted);
    }
}

QJsonObject TQTeacherControlPanel::panelJson()
{
    QJsonObject json = LiveConfig::getInstance()->toJson();
    // insert() replaces a value already under the same key, so this count and the price type below
    // win over the configuration's own. Without an ongoing course the price type is 0.
    json.insert(QStringLiteral("cameraCount"), TQVideoProcess::cameraCount());
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    json.insert(QStringLiteral("priceType"), course ? course->price_type : 0);
    return json;
}

void TQTeacherControlPanel::announceShown()
{
    emit showTeacherControlPanel_signal(mAnchor.x(), mAnchor.y(), panelJson());
}

void TQTeacherControlPanel::sendForTeacher(int code, const char *operation)
{
    // A named local, because the pointer from constData() is valid only while the array lives.
    const QByteArray name = QByteArray("TQTeacherControlPanel::") + operation;
    if (const auto *teacher = requestAs<TQPopoverRequestDataTeacherIcon>(name.constData()))
        sendResponse(code, teacher->userId);
}

void TQTeacherControlPanel::onstageSwitch(bool isChecked)
{
    sendForTeacher(isChecked ? 11 : 12, "onstageSwitch");
}

void TQTeacherControlPanel::voiceSwitch(bool isChecked)
{
    sendForTeacher(isChecked ? 1 : 0, "voiceSwitch");
}

void TQTeacherControlPanel::switchBeauty(bool isChecked)
{
    sendForTeacher(isChecked ? 75 : 74, "switchBeauty");
}

// Off is the higher code here (77), whereas for beauty on is the higher one (75).
void TQTeacherControlPanel::switchMirror(bool isChecked)
{
    // The mirror is the teacher's camera whoever the record names.
    sendResponse(isChecked ? 76 : 77, 0);
}

void TQTeacherControlPanel::filterClick(int filter)
{
    const auto *teacher = dynamic_cast<const TQPopoverRequestDataTeacherIcon *>(m_pRequestData);
    if (!teacher)
        return;
    // A filter that is not in the table matches no row and sends nothing.
    for (const FilterCode &f : kFilterCodes)
        if (f.filter == filter)
            sendResponse(f.code, teacher->userId);
}

void TQTeacherControlPanel::changeCamera()
{
    if (m_pPopoverInterface)
        m_pPopoverInterface->changeCamera();
}

void TQTeacherControlPanel::headClick(int head)
{
    if (!m_pPopoverInterface)
        return;
    const LiveConfig *config = LiveConfig::getInstance();
    const QStringList &defaults = config->default_live_profiles;
    switch (head) {
    case kHeadCamera:
        m_pPopoverInterface->teacherHeadClicked(30, std::string());
        break;
    case kHeadMale:
    case kHeadFemale: {
        // The camera goes off even before the service named the default
        // pictures (its live configuration never came): the panel shows the
        // head chosen, and a camera left on would show her to the class.
        const int index = head == kHeadMale ? 0 : 1;
        // With a single default picture, the male head sends 31 with that picture and the female
        // head sends 32 with an empty string.
        m_pPopoverInterface->teacherHeadClicked(
            head == kHeadMale ? 31 : 32, index < defaults.size() ? defaults.at(index).toStdString() : std::string());
        break;
    }
    case kHeadOwn:
        // An empty default list is taken as a configuration that has not come, so the uploaded
        // picture is not sent either.
        if (!defaults.isEmpty())
            m_pPopoverInterface->teacherHeadClicked(33, config->user_uploaded_live_profile.toStdString());
        break;
    case kHeadUpload:
        m_pPopoverInterface->teacherHeadClicked(34, std::string());
        break;
    default:
        break;
    }
}
