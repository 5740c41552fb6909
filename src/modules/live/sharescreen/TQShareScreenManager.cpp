#include "modules/live/sharescreen/TQShareScreenManager.h"

#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "utils/CLog.h"

#include <QWidget>

namespace {

// Encoder profiles of the real-time engine.
constexpr int kCameraProfile = 0;
constexpr int kShareProfile = 2;

} // namespace

TQShareScreenManager::TQShareScreenManager(QWidget *classWindow, TQLiveBroadCastContext *context,
                                           TQBroadCastMethodService *service)
    : QObject(classWindow)
    , m_pRealTimeManager(context ? context->m_pRealTimeManager : nullptr)
    , mImageMode(TQDataModelBean::m_pOngoingCourse && TQDataModelBean::m_pOngoingCourse->isImageVideoMode())
{
    Q_UNUSED(service)
    m_pSelectRect = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

TQShareScreenManager::~TQShareScreenManager()
{
    delete m_pSelectRect;
}

void TQShareScreenManager::showSelectRect()
{
    m_pSelectRect->show();
}

bool TQShareScreenManager::isSelectRectVisible() const
{
    return m_pSelectRect->isVisible();
}

void TQShareScreenManager::requestStopShare()
{
    if (mSharing)
        onStopShare();
    onCloseShareDialog();
}

void TQShareScreenManager::onStartShare()
{
    mSharing = true;
    if (m_pRealTimeManager) {
        if (!mImageMode)
            m_pRealTimeManager->setVideoEncoderConfiguration(kShareProfile);
        m_pRealTimeManager->enableLoopbackRecording(true);
    }
    emit lbca_OnStartShare();
    CLog::printf("%s:TQShareScreenManager::onStartShare()", "[ShareScreen]");
}

void TQShareScreenManager::onStopShare()
{
    mSharing = false;
    if (m_pRealTimeManager) {
        m_pRealTimeManager->setVideoEncoderConfiguration(kCameraProfile);
        m_pRealTimeManager->enableLoopbackRecording(false);
    }
    emit lbca_OnStopShare();
}

void TQShareScreenManager::onCloseShareDialog()
{
    m_pSelectRect->hide();
    emit lbca_OnCloseShareDialog();
}

void TQShareScreenManager::onOpenDialog(int dialogType)
{
    emit lbca_showDialog(dialogType);
}
