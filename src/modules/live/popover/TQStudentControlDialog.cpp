#include "modules/live/popover/TQStudentControlDialog.h"

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "base/dialog/CDialogManager.h"
#include "modules/live/popover/TQPopoverInterface.h"
#include "modules/live/popover/TQPopoverRequestDataStudentIcon.h"
#include "utils/CLog.h"

#include <QGuiApplication>
#include <QScreen>

TQStudentControlDialog::TQStudentControlDialog(TQBroadCastMethodService *methodService,
                                               TQLiveBroadCastContext *context)
    : CCommonDialog(methodService ? methodService->getActivity() : nullptr)
    , TQLiveClassAccess(methodService, context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    init(QStringLiteral("studentControl"), QStringLiteral("qrc:///Qml/Panel/StudentControlPanel.qml"));
}

TQStudentControlDialog::~TQStudentControlDialog()
{
    CLog::log(QStringLiteral("destructor"), QStringLiteral("TQStudentControlDialog::~TQStudentControlDialog "));
    delete m_pRequestData;
}

void TQStudentControlDialog::showSelf(int popoverType, TQPopoverRequestData *record, int userId,
                                      TQPopoverInterface *popoverInterface)
{
    const QString tag = QStringLiteral("TQStudentControlDialog::showSelf ");
    CLog::log(QStringLiteral("show student control dialog"), tag);
    mPopoverType = popoverType;
    if (record != m_pRequestData) {
        delete m_pRequestData;
        m_pRequestData = record;
    }
    mUserId = userId;
    m_pPopoverInterface = popoverInterface;

    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (CParticipantBean *student = course ? course->getParticipant(userId) : nullptr)
        student->mTimeStampPermissionResponse = 0;

    CCommonDialog::showSelf();
    fillPanel(m_pRequestData);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        move(desktop.x() + (desktop.width() - width()) / 2, desktop.y() + (desktop.height() - height()) / 2);
    }
    CLog::log(QStringLiteral("show student control dialog done"), tag);
}

void TQStudentControlDialog::refreshStudentData(TQPopoverRequestData *record)
{
    fillPanel(record);
    if (record != m_pRequestData)
        delete record;
}

void TQStudentControlDialog::fillPanel(const TQPopoverRequestData *record)
{
    const auto *student = dynamic_cast<const TQPopoverRequestDataStudentIcon *>(record);
    if (!student)
        return;
    mOnline = student->isOnline;
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    emit updateStudentData_signal(student->toPanelJson(course ? course->price_type : 0));
}

namespace {

// The course's teacher view modes that refuse some controls.
constexpr int kCameraFullScreen = 1;
constexpr int kScreenSharing = 2;
constexpr int kToastMs = 3000;
constexpr int kNoticeSeconds = 5;

} // namespace

bool TQStudentControlDialog::passes(std::initializer_list<Guard> guards,
                                    void (TQStudentControlDialog::*flipped)(bool), bool requested)
{
    const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course)
        return true;
    for (Guard guard : guards) {
        switch (guard) {
        case Guard::SpeedMode:
            if (course->isSpeedMode()) {
                CDialogManager::showOneButtonDialog(this, QString(), QStringLiteral("极速模式下，无法使用摄像头"),
                                                    QStringLiteral("确定"), kNoticeSeconds);
                return false;
            }
            break;
        case Guard::CameraFullScreen:
            if (course->mTeacherViewMode == kCameraFullScreen) {
                if (flipped)
                    emit(this->*flipped)(!requested);
                return false;
            }
            break;
        case Guard::ScreenSharing:
            if (course->mTeacherViewMode == kScreenSharing) {
                CDialogManager::toast(this, QStringLiteral("分享屏幕模式不支持此功能"), kToastMs);
                return false;
            }
            break;
        }
    }
    return true;
}

void TQStudentControlDialog::send(int code, const char *operation)
{
    const auto *student = dynamic_cast<const TQPopoverRequestDataStudentIcon *>(m_pRequestData);
    if (!student) {
        CLog::error(QStringLiteral("dynamic cast error for m_pRequestData"),
                    QStringLiteral("TQStudentControlDialog::") + QLatin1String(operation) + QLatin1Char(' '));
        return;
    }
    if (m_pPopoverInterface)
        m_pPopoverInterface->respond(mPopoverType, code, student->studentId);
}

void TQStudentControlDialog::voiceSwitch(bool isChecked)
{
    send(isChecked ? 1 : 0, "voiceSwitch");
}

void TQStudentControlDialog::videoSwitch(bool isChecked)
{
    if (passes({Guard::SpeedMode, Guard::CameraFullScreen}, &TQStudentControlDialog::setVideoSwitchChecked,
               isChecked))
        send(isChecked ? 3 : 2, "videoSwitch");
}

void TQStudentControlDialog::writingSwitch(bool isChecked)
{
    if (passes({Guard::CameraFullScreen, Guard::ScreenSharing}, &TQStudentControlDialog::setWritingSwitchChecked,
               isChecked))
        send(isChecked ? 6 : 7, "writingSwitch");
}

void TQStudentControlDialog::goToStage()
{
    if (passes({Guard::CameraFullScreen, Guard::ScreenSharing}))
        send(11, "goToStage");
}

void TQStudentControlDialog::goToListenArea()
{
    send(73, "goToListenArea");
}

void TQStudentControlDialog::goToInteractiveArea()
{
    send(70, "goToInteractiveArea");
}

void TQStudentControlDialog::goToBlackRoom()
{
    send(72, "goToBlackRoom");
}

void TQStudentControlDialog::takePhoto()
{
    CLog::log(QStringLiteral("student control take photo"), QStringLiteral("TQStudentControlDialog::takePhoto "));
    if (passes({Guard::CameraFullScreen, Guard::ScreenSharing}))
        send(8, "takePhoto");
}

void TQStudentControlDialog::privateMessage()
{
    CLog::log(QStringLiteral("student control take private message"),
              QStringLiteral("TQStudentControlDialog::privateMessage "));
    if (!passes({Guard::ScreenSharing}))
        return;
    if (m_pRequestData && m_pPopoverInterface)
        m_pPopoverInterface->privateMessageClicked(0, mUserId);
}

void TQStudentControlDialog::award()
{
    CLog::log(QStringLiteral("student control award"), QStringLiteral("TQStudentControlDialog::award "));
    if (passes({Guard::CameraFullScreen}))
        send(9, "award");
}

void TQStudentControlDialog::showAward(long userID, QString userName)
{
    if (TQLiveBroadCastActivity *window = activity())
        window->showAward(userID, userName);
}

void TQStudentControlDialog::dismiss()
{
    close();
}
