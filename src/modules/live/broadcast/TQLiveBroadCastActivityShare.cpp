// The class window's picture work beside the board: the screenshot tool,
// screen sharing with its compact window, the camera full-screen switch,
// class moments and the board-frame intake of recording and streaming.
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"

#include "base/dialog/CDialogManager.h"
#include "common/remoteconfig/LiveConfig.h"
#include "common/uploadfile/UploadFileViewModel.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/bean/TQMomentUploadBean.h"
#include "modules/live/broadcast/TQBroadcastViewModel.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/draws/TQDrawLayout.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/menu/TQTopMenuObject.h"
#include "modules/live/sharescreen/TQShareScreenManager.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "modules/live/videocard/TQVideoCardPlayerLayout.h"
#include "modules/live/videoprocess/camera/TQCamera.h"
#include "modules/live/videoprocess/TQPreviewView.h"
#include "modules/live/videoprocess/camera/TQCameraPlayer.h"
#include "platform/http/Failure.h"
#include "shapes/TQShapeParams.h"
#include "utils/log/CLog.h"
#include "utils/storage/FileUtils.h"
#include "utils/TimeUtils.h"
#include "utils/screenShot/CScreenShot.h"

#include <QBasicTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPixmap>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQmlContext>
#include <QWindow>

#include <cstdlib>

namespace {

CourseDetailBean *shareCourse()
{
    return TQDataModelBean::m_pOngoingCourse;
}

// Teacher video modes the students are told about.
constexpr int kVideoNormal = 0;
constexpr int kVideoCameraFullScreen = 1;
constexpr int kVideoScreenShare = 2;

// Cutting-box tools of the board.
constexpr int kCopyToBoardTool = 100;
constexpr int kFloatingCutTool = 101;
constexpr int kJpgKind = 1;
constexpr int kSelectedAreaShadeTag = 1;

constexpr int kRefusalCountDownSecs = 5;
constexpr int kScreenShotRefusalMs = 3000;
constexpr int kWidgetSizeMax = 16777215;

// Sets the window's flags on its native window as it stands. Changing a shown
// widget's own flags destroys and recreates its native window, and the Qt
// Quick view embedded in it does not come back: the class would be a blank
// strip. The widget is told the new flags without recreating anything.
void changeShownWindowFlags(QWidget *window, Qt::WindowFlags flags)
{
    QWindow *handle = window->windowHandle();
    if (!handle) {
        // Nothing made yet: the flags apply when the window is.
        window->setWindowFlags(flags);
        return;
    }
    handle->setFlags(flags);
    window->overrideWindowFlags(flags);
}

TQLiveBroadCastActivity::CameraListProvider &shareCameraListProvider()
{
    static TQLiveBroadCastActivity::CameraListProvider provider;
    return provider;
}

QStringList availableCameras()
{
    if (shareCameraListProvider())
        return shareCameraListProvider()();
    return TQCamera::cameraList();
}

} // namespace

void TQLiveBroadCastActivity::setCameraListProvider(CameraListProvider provider)
{
    shareCameraListProvider() = std::move(provider);
}

// Screenshot -------------------------------------------------------------------

void TQLiveBroadCastActivity::startScreenShot()
{
    auto *screenShot = new CScreenShot(nullptr);
    connect(screenShot, SIGNAL(screenshot_grabDone_signal(QPixmap *, bool)), this,
            SLOT(lbca_grabDone_slot(QPixmap *, bool)));
    connect(screenShot, SIGNAL(screenshot_colsed_signal()), this, SLOT(lbca_handleScreenShotClosed()));
    // Without a picture of the desktop there is nothing to cut from.
    if (!screenShot->open())
        CDialogManager::toast(this, QStringLiteral("无法获取屏幕画面，不能截图"), kScreenShotRefusalMs);
}

void TQLiveBroadCastActivity::lbca_grabDone_slot(QPixmap *pImage, bool pasteInBlackBoard)
{
    TQDrawManager *manager = drawManager();
    if (!manager || !pImage)
        return;
    manager->selectShapeTool(pasteInBlackBoard ? kCopyToBoardTool : kFloatingCutTool, TQShapeParams());
    // The picture is the tool's own and valid only during this call; the
    // paste saves it before returning.
    TQDrawManager::PasteRequest request;
    request.picture = pImage;
    request.kind = kJpgKind;
    request.tag = kSelectedAreaShadeTag;
    manager->uploadPasteArea(request);
}

void TQLiveBroadCastActivity::lbca_handleScreenShotClosed()
{
    activateWindow();
}

// Screen sharing -----------------------------------------------------------------

void TQLiveBroadCastActivity::startShareScreen()
{
    CourseDetailBean *current = shareCourse();
    const auto refuse = [this](const QString &text) {
        CDialogManager::showOneButtonDialog(this, QString(), text, QStringLiteral("确定"), kRefusalCountDownSecs);
    };
    if (!current)
        return;
    if (!current->isRtcVideoEnabled() && !current->isImageVideoMode()) {
        refuse(QStringLiteral("极速模式下，无法使用共享屏幕"));
        return;
    }
    if (m_pContext && m_pContext->m_pRunningRandomSelect) {
        refuse(QStringLiteral("请先结束随机选，然后使用共享屏幕"));
        return;
    }
    // Where programs may not read the screen (Wayland without X, no screen)
    // there is nothing to share.
    if (!TQShareScreenManager::canGrabScreen(this)) {
        refuse(QStringLiteral("无法获取屏幕画面，不能共享屏幕"));
        return;
    }

    CDialogManager::oneButtonDialog(nullptr, QString(),
                                    QStringLiteral("如果学生反应分享屏幕模糊，您可以适当缩小分享区域，聚焦到您要分享的区域。"),
                                    QStringLiteral("开始分享"));
    // The box ran its own event loop: the class may have ended meanwhile.
    if (mQuitDone)
        return;

    if (!m_pShareScreenManager) {
        m_pShareScreenManager = new TQShareScreenManager(this, m_pContext, m_pMethodService);
        connect(m_pShareScreenManager, SIGNAL(lbca_OnStopShare()), this, SLOT(lbca_stopShareScreen()));
        connect(m_pShareScreenManager, SIGNAL(lbca_OnStartShare()), this, SLOT(lbca_startShareScreen()));
        connect(m_pShareScreenManager, SIGNAL(lbca_OnCloseShareDialog()), this, SLOT(lbca_closeShareDialog()));
        connect(m_pShareScreenManager, SIGNAL(lbca_showDialog(int)), this, SLOT(lbca_showDialog(int)));
        if (m_pDrawLayout)
            m_pDrawLayout->setShareScreenManager(m_pShareScreenManager);
        // The compact window's stop control on the class page.
        if (m_pView)
            m_pView->rootContext()->setContextProperty(QStringLiteral("shareScreenManager"), m_pShareScreenManager);
    }
    // Saved before the frame shows: showing it nudges this window's size.
    mSizeBeforeShare = size();
    mPosBeforeShare = pos();
    mMinimumSizeBeforeShare = minimumSize();
    mFlagsBeforeShare = windowFlags();
    m_pShareScreenManager->showSelectRect();
    emit switchScreenShareUI(true);

    // The student list with the share bar above it.
    if (m_pUserListLayout)
        setFixedSize(int(m_pUserListLayout->width()), int(m_pUserListLayout->y() + m_pUserListLayout->height()));
    changeShownWindowFlags(this, mFlagsBeforeShare | Qt::WindowStaysOnTopHint);
    show();
    // Above the region frame, which is on top too: its stop control must
    // stay in sight.
    raise();

    current->mShareDialogOpen = true;
    CLog::printf("TQLiveBroadCastActivity::startShareScreen");
}

void TQLiveBroadCastActivity::lbca_startShareScreen()
{
    CourseDetailBean *current = shareCourse();
    if (!current || !m_pShareScreenManager)
        return;
    m_pShareScreenManager->setCameraClosedBeforeShare(current->mTeacherVideoOff);
    TQRealTimeManager *realTime = m_pContext ? m_pContext->m_pRealTimeManager : nullptr;
    if (current->price_type == 0 && realTime)
        realTime->enableLocalVideo(true);
    current->mTeacherVideoOff = false;
    current->mTeacherViewMode = kVideoScreenShare;
    if (m_pBroadcastViewModel)
        m_pBroadcastViewModel->updateLiveConfig(1, QString(), -1);
    TQCameraPlayer *camera = m_pContext ? m_pContext->m_pCameraPlayer : nullptr;
    if (camera && camera->isPreviewing()) {
        camera->stopPreview();
        if (m_pUserListManager)
            m_pUserListManager->showTeacherDefaultImage();
    }
    // Students see the teacher's picture change at once.
    composeSessionStatusAndSend();
    CLog::printf("TQLiveBroadCastActivity::lbca_startShareScreen");
}

void TQLiveBroadCastActivity::lbca_stopShareScreen()
{
    CourseDetailBean *current = shareCourse();
    if (!current || !m_pShareScreenManager)
        return;
    current->mTeacherViewMode = kVideoNormal;
    const bool cameraWasOff = m_pShareScreenManager->isCameraClosedBeforeShare();
    current->mTeacherVideoOff = cameraWasOff;
    // A share started before teaching has no camera player to restart.
    TQCameraPlayer *camera = m_pContext ? m_pContext->m_pCameraPlayer : nullptr;
    if (!cameraWasOff && camera)
        camera->startPreview();
    TQRealTimeManager *realTime = m_pContext ? m_pContext->m_pRealTimeManager : nullptr;
    if (current->price_type == 0 && cameraWasOff && realTime)
        realTime->enableLocalVideo(false);
    if (m_pBroadcastViewModel) {
        const LiveConfig *config = LiveConfig::getInstance();
        m_pBroadcastViewModel->updateLiveConfig(config->isCameraOn() ? 1 : 0, config->live_profile,
                                                config->profile_filter);
    }
    // Students see the teacher's picture change at once.
    composeSessionStatusAndSend();
    CLog::printf("TQLiveBroadCastActivity::lbca_stopShareScreen");
}

void TQLiveBroadCastActivity::lbca_closeShareDialog()
{
    showNormal();
    emit switchScreenShareUI(false);
    setMinimumSize(mMinimumSizeBeforeShare);
    setMaximumSize(kWidgetSizeMax, kWidgetSizeMax);
    resize(mSizeBeforeShare);
    changeShownWindowFlags(this, mFlagsBeforeShare);
    show();
    // Where the teacher had it: a window shown again after its flags changed
    // is placed anew.
    move(mPosBeforeShare);
    mLastResizeTime = currentTimeMillis();
    mForceResizeDone = true;
    if (CourseDetailBean *current = shareCourse())
        current->mShareDialogOpen = false;
    CLog::printf("TQLiveBroadCastActivity::lbca_closeShareDialog");
}

void TQLiveBroadCastActivity::lbca_showDialog(int dialogType)
{
    if (m_pContext && (m_pContext->m_pChoiceQuestionDialog || m_pContext->m_pMultiChoiceQuestionDialog)) {
        CDialogManager::toast(nullptr, QStringLiteral("请先完成当前选择题设置"), 3000);
        return;
    }
    if (m_pContext && m_pContext->m_pCountDownSettingDialog) {
        CDialogManager::toast(nullptr, QStringLiteral("请先完成倒计时设置"), 3000);
        return;
    }
    if (!m_pTopMenuObject)
        return;
    switch (dialogType) {
    case 1:
        m_pTopMenuObject->choiceQuestionClicked();
        break;
    case 2:
        m_pTopMenuObject->multiChoiceQuestionClicked();
        break;
    case 3:
        m_pTopMenuObject->countDownClicked();
        break;
    default:
        break;
    }
}

// Camera full screen ---------------------------------------------------------------

void TQLiveBroadCastActivity::switchCameraFullScreen()
{
    if (availableCameras().isEmpty()) {
        CDialogManager::showOneButtonDialog(this, QString(), QStringLiteral("当前摄像头不可用"), QStringLiteral("确定"),
                                            kRefusalCountDownSecs);
        return;
    }
    CourseDetailBean *current = shareCourse();
    if (!current)
        return;
    TQCameraPlayer *camera = m_pContext ? m_pContext->m_pCameraPlayer : nullptr;
    if (current->mTeacherViewMode == kVideoCameraFullScreen) {
        if (camera)
            camera->setFullScreen(false);
        if (m_pVideoPreview)
            m_pVideoPreview->setFullScreen(false);
        current->mTeacherViewMode = kVideoNormal;
        if (m_pUserListManager)
            m_pUserListManager->setTeacherOffStage();
        showNormal();
        return;
    }
    if (!camera) {
        CDialogManager::toast(this, QStringLiteral("课堂数据初始化中"), 3000);
        return;
    }
    if (m_pVideoCardPlayerLayout && m_pVideoCardPlayerLayout->getPlayState() != 0) {
        CDialogManager::toast(this, QStringLiteral("当前正在播放视频"), 3000);
        return;
    }
    if (!camera->isPreviewing()) {
        CDialogManager::toast(this, QStringLiteral("请先打开摄像头"), 3000);
        return;
    }
    camera->setFullScreen(true);
    if (m_pVideoPreview)
        m_pVideoPreview->setFullScreen(true);
    current->mTeacherViewMode = kVideoCameraFullScreen;
    showFullScreen();
    if (m_pContext->m_pRealTimeManager)
        m_pContext->m_pRealTimeManager->enableLocalAudio(true);
    current->mTeacherAudioMuted = false;
    if (m_pUserListManager)
        m_pUserListManager->setTeacherOnStage(true);
}

// Class moments --------------------------------------------------------------------

void TQLiveBroadCastActivity::startMomentCapture(QString userId)
{
    if (mMomentCapturePending || !m_pGrabTimer)
        return;
    mMomentCapturePending = true;
    mPendingMomentUserId = userId;
    m_pGrabTimer->start(kMomentGrabDelayMs, this);
}

bool TQLiveBroadCastActivity::isGrabTimerActive() const
{
    return m_pGrabTimer && m_pGrabTimer->isActive();
}

void TQLiveBroadCastActivity::grabDrawArea()
{
    if (m_pGrabTimer)
        m_pGrabTimer->stop();
    mGrabResult = m_pDrawArea ? m_pDrawArea->grabToImage() : QSharedPointer<QQuickItemGrabResult>();
    if (!mGrabResult) {
        // Left pending, the mark would refuse every later moment.
        CLog::printf("%s:TQLiveBroadCastActivity::grabDrawArea no grab userId=%s", "[WONDERFUL_MOMENT]",
                     mPendingMomentUserId.toUtf8().constData());
        clearPendingMoment();
        return;
    }
    connect(mGrabResult.data(), &QQuickItemGrabResult::ready, this, &TQLiveBroadCastActivity::lbca_saveGrabImage);
}

void TQLiveBroadCastActivity::lbca_saveGrabImage()
{
    if (!mGrabResult)
        return;
    const QImage image = mGrabResult->image();
    mGrabResult.clear();
    if (image.isNull()) {
        CLog::printf("%s:TQLiveBroadCastActivity::lbca_saveGrabImage null image userId=%s", "[WONDERFUL_MOMENT]",
                     mPendingMomentUserId.toUtf8().constData());
        clearPendingMoment();
        return;
    }
    uploadMomentPixmap(mPendingMomentUserId, QPixmap::fromImage(image));
}

void TQLiveBroadCastActivity::uploadMomentPixmap(QString userId, QPixmap pixmap)
{
    clearPendingMoment();
    const QString path = FileUtils::saveBitmapToLocal(pixmap, QStringLiteral("jpg"));
    CLog::printf("%s:TQLiveBroadCastActivity::开始上传图片 userId=%s imagePath=%s", "[WONDERFUL_MOMENT]",
                 userId.toUtf8().constData(), path.toUtf8().constData());
    if (path.isEmpty() || !m_pCommonService)
        return;
    // One view model per upload, so that its reply names the student it was
    // taken for, however the replies of overlapping uploads are ordered.
    auto *upload = new UploadFileViewModel(m_pCommonService, m_pCourseService);
    upload->setParent(this);
    connect(upload, &UploadFileViewModel::uploadMomentImageFileSuccess, this, [this, upload, userId](QString url) {
        upload->deleteLater();
        mUploadingMomentUserId = userId;
        lbca_handelUploadMomentImageSuccess_slot(url);
    });
    connect(upload, &UploadFileViewModel::failure_signal, this, [upload, userId](Failure &) {
        CLog::printf("%s:TQLiveBroadCastActivity::图片上传失败 userId=%s", "[WONDERFUL_MOMENT]",
                     userId.toUtf8().constData());
        upload->deleteLater();
    });
    mUploadingMomentUserId = userId;
    upload->uploadMomentImageFile(path);
}

void TQLiveBroadCastActivity::lbca_handelUploadMomentImageSuccess_slot(QString fileUrl)
{
    if (mUploadingMomentUserId.isEmpty())
        return;
    const TQMomentUploadBean moment(mUploadingMomentUserId, fileUrl);
    const QString moments =
        QString::fromUtf8(QJsonDocument(QJsonArray{moment.toJson()}).toJson(QJsonDocument::Compact));
    CLog::printf("%s:TQLiveBroadCastActivity::图片上传成功 fileUrl=%s mUploadingMomentUserId=%s jsonArrayStr=%s",
                 "[WONDERFUL_MOMENT]", fileUrl.toUtf8().constData(), mUploadingMomentUserId.toUtf8().constData(),
                 moments.toUtf8().constData());
    if (m_pBroadcastViewModel)
        m_pBroadcastViewModel->uploadWonderfulMoment(QString::number(mCourseScheduleID), moments);
    mUploadingMomentUserId.clear();
}

void TQLiveBroadCastActivity::clearPendingMoment()
{
    mMomentCapturePending = false;
    mPendingMomentUserId.clear();
}

// Board frames -----------------------------------------------------------------------

namespace {

// A board grab completes within this long of being asked for.
constexpr qint64 kMaxCaptureAgeMicros = 5 * 1000 * 1000;

} // namespace

void TQLiveBroadCastActivity::onCaptureFrame(char *data, int size, qlonglong frameId)
{
    // The GUI thread never waits for a consumer: a busy or full list drops
    // the frame.
    TQFrameData frame;
    frame.data = data;
    frame.size = size;
    // The frame's id is the time its capture was asked for (a board grab
    // completes later): the recording places the picture by it. An id that
    // is no recent time is not trusted.
    const qint64 now = currentTimeMicros();
    const qint64 asked = frameId * 1000;
    frame.timestamp = asked <= now && asked >= now - kMaxCaptureAgeMicros ? asked : now;
    pushFrame(frame);
}
