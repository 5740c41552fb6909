/*
 * Turns the controls of the student popover into numbered responses and publishes the student's
 * data to the page as JSON. Each control with a code ends in send(), which hands the record, the
 * interface and the popover type to TQStudentControlActions; the guarded ones ask its passes()
 * first and send nothing when it refuses. privateMessage() and dismiss() go other ways: the first
 * calls the interface, the second emits a signal.
 */
#include "modules/live/popover/TQStudentControlPanel.h"

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/popover/TQPopoverInterface.h"
#include "modules/live/popover/TQPopoverRequestDataStudentIcon.h"
#include "modules/live/popover/TQStudentControlActions.h"
#include "utils/log/CLog.h"

using Guard = TQStudentControlActions::Guard;

TQStudentControlPanel::TQStudentControlPanel()
    : TQBasePopupWindowPanel(0, nullptr, 0, nullptr)
{
}

void TQStudentControlPanel::refreshPanel()
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    // Both the cast and the lookup can give null: another kind of record, no ongoing course or a
    // student who is not found leaves the timestamp alone, and refreshData() is still called.
    if (const auto *student = dynamic_cast<const TQPopoverRequestDataStudentIcon *>(m_pRequestData))
        if (CParticipantBean *p = course ? course->getParticipant(student->studentId) : nullptr)
            p->mTimeStampHandRaised = 0;
    refreshData(m_pRequestData);
}

void TQStudentControlPanel::refreshData(const TQPopoverRequestData *record)
{
    QJsonObject json;
    if (TQStudentControlActions::studentJson(record, json))
        emit updateStudentData_signal(json);
}

void TQStudentControlPanel::announceShown()
{
    emit showStudentControlPanel_signal();
}

void TQStudentControlPanel::send(int code, const char *operation)
{
    // The class prefix is added here, so callers pass the bare method name: "goToStage" becomes
    // "TQStudentControlPanel::goToStage".
    TQStudentControlActions::send(m_pRequestData, m_pPopoverInterface, mPopoverType, code,
                                  QStringLiteral("TQStudentControlPanel::") + QLatin1String(operation));
}

void TQStudentControlPanel::voiceSwitch(bool isChecked)
{
    send(isChecked ? 1 : 0, "voiceSwitch");
}

void TQStudentControlPanel::videoSwitch(bool isChecked)
{
    // No widget of its own: the notice is a box of its own.
    if (TQStudentControlActions::passes({Guard::SpeedMode, Guard::CameraFullScreen}, nullptr,
                                        [this](bool checked) { emit setVideoSwitchChecked(checked); }, isChecked))
        send(isChecked ? 3 : 2, "videoSwitch");
}

void TQStudentControlPanel::writingSwitch(bool isChecked)
{
    // On is 6 and off is 7, the reverse of the voice (1 and 0) and video (3 and 2) pairs, where on
    // is the higher code.
    if (TQStudentControlActions::passes({Guard::CameraFullScreen}, nullptr,
                                        [this](bool checked) { emit setWritingSwitchChecked(checked); }, isChecked))
        send(isChecked ? 6 : 7, "writingSwitch");
}

void TQStudentControlPanel::goToStage()
{
    if (TQStudentControlActions::passes({Guard::CameraFullScreen}, nullptr))
        send(11, "goToStage");
}

void TQStudentControlPanel::goToListenArea()
{
    send(73, "goToListenArea");
}

void TQStudentControlPanel::goToInteractiveArea()
{
    send(70, "goToInteractiveArea");
}

void TQStudentControlPanel::goToBlackRoom()
{
    send(72, "goToBlackRoom");
}

void TQStudentControlPanel::takePhoto()
{
    // Logged before the guard is asked, so a refused attempt leaves a line too.
    CLog::log(QStringLiteral("student control take photo"), QStringLiteral("TQStudentControlPanel::takePhoto "));
    if (TQStudentControlActions::passes({Guard::CameraFullScreen}, nullptr))
        send(8, "takePhoto");
}

void TQStudentControlPanel::award()
{
    CLog::log(QStringLiteral("student control award"), QStringLiteral("TQStudentControlPanel::award "));
    if (TQStudentControlActions::passes({Guard::CameraFullScreen}, nullptr))
        send(9, "award");
}

void TQStudentControlPanel::privateMessage()
{
    CLog::log(QStringLiteral("student control take private message"),
              QStringLiteral("TQStudentControlPanel::privateMessage "));
    // The student is named by mUserId here, not by the record's studentId as in refreshPanel();
    // the record only has to exist.
    if (m_pRequestData && m_pPopoverInterface)
        m_pPopoverInterface->privateMessageClicked(0, mUserId);
}

void TQStudentControlPanel::dismiss()
{
    emit popupWindowDismiss_signal();
}
