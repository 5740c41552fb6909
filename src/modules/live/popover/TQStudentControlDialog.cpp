#include "modules/live/popover/TQStudentControlDialog.h"

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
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
    emit updateStudentData_signal(student->toJson());
}

void TQStudentControlDialog::dismiss()
{
    close();
}
