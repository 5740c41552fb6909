/*
 * Runs the window of one live class, from building its parts to taking them down. start() creates
 * the objects, then the view and the connections, and the context and method service made first
 * are what the other parts use to reach each other. Closing passes through closeEvent, which may
 * ask the teacher, and then quit(), which sends the last reports while the view model still exists
 * and calls releaseLiveObjects(). That teardown follows the dependencies between the objects and
 * runs once, guarded by mQuitDone, even if the window is deleted without a close. In between,
 * timerEvent drives the periodic work, and resize steps are gathered until the size settles and
 * the board is laid out again.
 */
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"

#include "actions/TQActionHelpers.h"
#include "modules/live/TeachingAssistant/TQMaterialComments.h"
#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/audioplayer/TQBroadCastLiveAudioPlayerViewInterface.h"
#include "modules/live/audioplayer/TQLiveAudioPlayerLayout.h"
#include "modules/live/broadcast/TQBroadCastDrawSourceLink.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQBroadCastPPTPlayerInterface.h"
#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"
#include "modules/live/broadcast/TQBroadCastRandomSelectInterface.h"
#include "modules/live/broadcast/TQBroadCastRealTimeInterface.h"
#include "modules/live/broadcast/TQBroadCastRtmpPublisherInterface.h"
#include "modules/live/broadcast/TQBroadCastVideoCardPlayerInterface.h"
#include "modules/live/exercises/choicequestion/TQBroadCastChoiceQuestionInterface.h"
#include "modules/live/exercises/competitiveanswer/TQContestPresses.h"
#include "modules/live/exercises/onsitehomework/TQBroadCastOnSiteHomeWorkInterface.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeWorkDrawDataSourceInterface.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "modules/live/material/TQLiveMaterialListLayout.h"
#include "modules/live/menu/TQBroadCastBlackboardWritingToolsInterface.h"
#include "modules/live/menu/TQBroadCastRightMenuInterface.h"
#include "modules/live/menu/TQBrushSetting.h"
#include "modules/live/menu/TQMenuListLayout.h"
#include "modules/live/menu/TQShapeLayout.h"
#include "modules/live/menu/TQTopMenuObject.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/sharescreen/TQShareScreenManager.h"
#include "modules/live/pptplayer/TQPPTPlayerLayout.h"
#include "modules/live/takepicture/TQBroadCastTakePictureInterface.h"
#include "modules/live/userlist/TQBroadCastUserListInterface.h"
#include "modules/live/userlist/TQClassRotateSettingDialog.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "modules/live/videocard/TQVideoCardPlayerLayout.h"
#include "modules/live/videoprocess/TQRecordVideoPlayerLayout.h"
#include "modules/live/videoprocess/camera/TQCameraPlayer.h"
#include "modules/record/RtmpPublisher.h"
#include "modules/record/TQLiveRecorderManager.h"
#include "common/CommonService.h"
#include "common/remoteconfig/RemoteConfigViewModel.h"
#include "common/uploadfile/UploadFileViewModel.h"
#include "modules/coach/course/CourseService.h"
#include "modules/coach/material/MaterialService.h"
#include "modules/live/bean/SendCourseSchedulePictureBean.h"
#include "modules/live/broadcast/TQBroadcastViewModel.h"
#include "modules/live/broadcast/TQInteractionEnds.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "base/dialog/CDialogManager.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/CourseScheduleFeedback.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/login/LoginManager.h"
#include "modules/live/communications/agora/TQAgoraAudioFrameObserver.h"
#include "modules/live/communications/agora/TQTesselAudioFrameObserver.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/communications/binary/TQBinaryDownloadManager.h"
#include "modules/live/draws/TQBroadCastDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawLayout.h"
#include "modules/live/takepicture/TQTakePictureLayout.h"
#include "modules/login/UserService.h"
#include "platform/http/Failure.h"
#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"
#include "utils/storage/GlobalConfig.h"
#include "utils/InClassFlag.h"
#include "utils/TimeUtils.h"

#include <QApplication>
#include <QBasicTimer>
#include <QCloseEvent>
#include <QPointer>
#include <QTimerEvent>

#include <cstdlib>

// The window has no parent, so it is a top-level window of its own. `ends` is not owned and may be
// null, in which case a new entry into the class knows nothing of the last interaction of the
// entry before.
TQLiveBroadCastActivity::TQLiveBroadCastActivity(int courseID, int courseScheduleID, TQInteractionEnds *ends)
    : QWidget(nullptr)
    , mCourseID(courseID)
    , mCourseScheduleID(courseScheduleID)
    , m_pInteractionEnds(ends)
{
    // Nobody else holds the window once it said closed().
    setAttribute(Qt::WA_DeleteOnClose);
    // Each start() of this timer restarts its countdown, so a run of resize events leads to a
    // single settleResize(), kResizeSettleMs after the last of them.
    mResizeSettleTimer.setSingleShot(true);
    mResizeSettleTimer.setInterval(kResizeSettleMs);
    connect(&mResizeSettleTimer, &QTimer::timeout, this, [this] {
        if (mResizing)
            settleResize();
    });
}

// After a normal close the release call below returns at once, because quit() has already done the
// work. A window deleted directly is only freed here: the statistics, the offline report and
// closed() belong to quit() and do not happen.
TQLiveBroadCastActivity::~TQLiveBroadCastActivity()
{
    CLog::printf("TQLiveBroadCastActivity::~TQLiveBroadCastActivity");
    // A window deleted without being closed still frees what it made.
    releaseLiveObjects();
    // The class's counts of what students had refused are told now.
    SenderLog::flush();
}

// Meant for one call per window, since createLiveObjects() assigns the pointers anew without
// freeing an earlier set. The type is stored before anything is built, and the connections come
// after the objects because they need both ends to exist.
void TQLiveBroadCastActivity::start(int type)
{
    inClassFlag = true;
    mType = type;
    createLiveObjects();
    initView();
    initConnections();
    findQmlItems();
    finishStart();
    m_pContext->teachingStarted = false;
    mSequenceStart = nextSequenceNumber(true);
}

// Builds the class's objects in dependency order: whatever a constructor or setter receives has to
// be made above it. The window owns them and frees them in releaseLiveObjects(), so an object
// added here needs its place in that order too.
void TQLiveBroadCastActivity::createLiveObjects()
{
    m_pContext = new TQLiveBroadCastContext();
    m_pContext->courseID = mCourseID;
    m_pContext->courseScheduleID = mCourseScheduleID;
    // Entered again soon after the class was left: the late touches of its
    // last interaction come yet, and the first start waits for them.
    if (m_pInteractionEnds)
        m_pContext->m_pContestPresses->continueAfter(m_pInteractionEnds->lastEndOf(mCourseScheduleID));
    // Most of the objects below are given the method service, the context or both, which is why
    // these two come first.
    m_pMethodService = new TQBroadCastMethodService(this, m_pContext);
    m_pRealTimeInterface = new TQBroadCastRealTimeInterface(m_pMethodService, m_pContext);
    m_pDrawDataSource = new TQBroadCastDrawDataSourceInterface();
    m_pDrawDataSource->setContext(m_pContext->drawSourceContext());
    m_pDrawSourceLink = new TQBroadCastDrawSourceLink(this, m_pMethodService);
    // The board's data source does not get the method service itself but the link that wraps it,
    // so the link has to exist by now and has to outlive the source.
    m_pDrawDataSource->setMethodService(m_pDrawSourceLink);
    m_pUserListInterface = new TQBroadCastUserListInterface(m_pMethodService, m_pContext);
    m_pUserListManager = new TQUserListManager(m_pMethodService, m_pContext);

    // These timers are only created here and stay idle until started with this window as receiver;
    // their ticks then arrive in timerEvent(), which tells them apart by id.
    m_pStatusTimer = new QBasicTimer();
    m_pCaptureTimer = new QBasicTimer();
    m_pPostDelayTimer = new QBasicTimer();
    m_pGrabTimer = new QBasicTimer();
    m_pLiveInfoTimer = new QBasicTimer();
    m_pCloseTimer = new QBasicTimer();

    m_pOnsiteHomeWorkDrawDataSource = new TQOnsiteHomeWorkDrawDataSourceInterface(m_pMethodService, m_pContext);
    m_pOnSiteHomeWorkInterface = new TQBroadCastOnSiteHomeWorkInterface(m_pMethodService, m_pContext);
    m_pAgoraAudioObserver = new TQAgoraAudioFrameObserver();
    m_pTesselAudioObserver = new TQTesselAudioFrameObserver();
    m_pPopoverInterface = new TQBroadCastPopoverInterface(m_pMethodService, m_pContext);
    // The popover manager belongs to the context while the adapter belongs to this window, so the
    // manager only borrows it.
    m_pContext->m_pPopoverManager->setPopoverInterface(m_pPopoverInterface, m_pMethodService, m_pContext);
    m_pRightMenuInterface = new TQBroadCastRightMenuInterface(m_pMethodService, m_pContext);
    m_pMenuListLayout = new TQMenuListLayout(m_pRightMenuInterface);
    m_pChoiceQuestionInterface = new TQBroadCastChoiceQuestionInterface();
    m_pRandomSelectInterface = new TQBroadCastRandomSelectInterface(m_pMethodService, m_pContext);
    m_pTakePictureAdapter = new TQBroadCastTakePictureInterface(m_pMethodService, m_pContext);
    // Two pointers to one object: the adapter pointer is the one used for deleting, and the
    // interface pointer is merely set to null in the teardown.
    m_pTakePictureInterface = m_pTakePictureAdapter;
    m_pWritingToolsInterface = new TQBroadCastBlackboardWritingToolsInterface(m_pMethodService, m_pContext);
    m_pTopMenuObject = new TQTopMenuObject(m_pMethodService, m_pContext);

    m_pCommonService = new CommonService();
    m_pMaterialService = new MaterialService();
    m_pCourseService = new CourseService();
    m_pUserService = new UserService();
    // The view models send through the services passed to them and do not own them, which is why
    // the services are made first and released last.
    m_pBroadcastViewModel = new TQBroadcastViewModel(m_pCourseService);
    m_pUploadFileViewModel = new UploadFileViewModel(m_pCommonService, m_pCourseService);
    // The publisher is a process-wide instance that outlives this window, so the teardown has to
    // take this pointer back.
    RtmpPublisher::instance().setCaptureSource(this);
    m_pRemoteConfigViewModel = new RemoteConfigViewModel(m_pCommonService, m_pUserService, m_pCourseService);
    m_pTeachingAssistant = new TQTeachingAssistant(m_pMethodService, m_pContext);
    m_pUserListManager->setUserListInterface(m_pUserListInterface);
    // The context gets borrowed pointers so that parts knowing only the context can reach each
    // other. They are filled in after construction, so a constructor above that reads one of them
    // from the context would not find it set yet.
    m_pContext->m_pViewModel = m_pBroadcastViewModel;
    m_pContext->m_pUserListManager = m_pUserListManager;
    m_pContext->m_pTeachingAssistant = m_pTeachingAssistant;
    m_pContext->m_pPopoverInterface = m_pPopoverInterface;
    m_pContext->m_pChoiceQuestionInterface = m_pChoiceQuestionInterface;
    m_pContext->m_pRandomSelectInterface = m_pRandomSelectInterface;

    m_pLiveAudioPlayerViewInterface = new TQBroadCastLiveAudioPlayerViewInterface(m_pMethodService, m_pContext);
    m_pRtmpPublisherInterface = new TQBroadCastRtmpPublisherInterface(m_pMethodService);
    m_pOnsiteHomeworkLayout = new TQOnsiteHomeworkLayout(m_pMethodService, m_pContext);
    m_pContext->m_pOnsiteHomeworkLayout = m_pOnsiteHomeworkLayout;
    m_pContext->m_pOnsiteHomeworkCallbacks = m_pOnSiteHomeWorkInterface;
    m_pContext->m_pOnsiteHomeworkBoardSource = m_pOnsiteHomeWorkDrawDataSource;
    m_pBrushSetting = new TQBrushSetting();
    m_pShapeLayout = new TQShapeLayout(m_pMethodService, m_pContext);
    m_pMaterialListLayout = new TQLiveMaterialListLayout(m_pMethodService, m_pContext);
    m_pClassRotateSettingDialog = new TQClassRotateSettingDialog(m_pMethodService, m_pContext, m_pUserListInterface);
    m_pTakePictureLayout = new TQTakePictureLayout();
    m_pContext->m_pTakePictureLayout = m_pTakePictureLayout;
    m_pContext->m_pTakePictureCallbacks = m_pTakePictureAdapter;
    m_pMaterialComments = new TQMaterialComments(nullptr);
    m_pLiveAudioPlayerLayout = new TQLiveAudioPlayerLayout();
    m_pContext->m_pLiveAudioPlayer = m_pLiveAudioPlayerLayout;
    m_pVideoCardPlayerInterface = new TQBroadCastVideoCardPlayerInterface(m_pMethodService, m_pContext);
    m_pVideoCardPlayerLayout =
        new TQVideoCardPlayerLayout(m_pMethodService, m_pContext, m_pVideoCardPlayerInterface);
    m_pPPTPlayerInterface = new TQBroadCastPPTPlayerInterface(m_pMethodService, m_pContext);
    m_pPPTPlayerLayout = new TQPPTPlayerLayout(m_pMethodService, m_pContext, m_pPPTPlayerInterface);
    m_pRecordVideoPlayerLayout = new TQRecordVideoPlayerLayout();
    m_pLiveRecorderManager = new TQLiveRecorderManager(this);
}

void TQLiveBroadCastActivity::finishStart()
{
}

// Connections end by themselves when either object is deleted, so the teardown has no disconnects.
// The SIGNAL/SLOT forms are matched by text at run time: after a renamed slot or changed parameter
// the code still compiles, but the connect fails with no more than a warning. The function-pointer
// forms are checked by the compiler.
void TQLiveBroadCastActivity::initConnections()
{
    connect(m_pMaterialListLayout, SIGNAL(httpAddMaterialDetail_signal(QJsonObject)), this,
            SLOT(lbca_handleNewMaterialDetail_slot(QJsonObject)));
    connect(m_pContext->m_pDownloadManager, SIGNAL(bdManager_handleBinaryDownloaded_signal(QString)), this,
            SLOT(lbca_handleBinaryDownloaded_slot(QString)));
    // The Failure and QJsonObject arguments are references, valid for the length of the emit. A
    // slot that needs the data later has to copy it.
    connect(m_pBroadcastViewModel, SIGNAL(failure_signal(Failure &)), this, SLOT(lbca_handleFailure_slot(Failure &)));
    connect(m_pBroadcastViewModel, SIGNAL(getCourseScheduleDetailSuccess_signal(QJsonObject &)), this,
            SLOT(lbca_handleCourseScheduleDetail_slot(QJsonObject &)));
    connect(m_pBroadcastViewModel, SIGNAL(requestCourseScheduleParticipantSuccess_signal(QJsonObject &)), this,
            SLOT(lbca_handleRequestCourseScheduleParticipantSuccess_slot(QJsonObject &)));
    // A participant look-up reports its outcome by student: the failure and answered signals carry
    // the student ID, while the success signal carries only the response.
    connect(m_pBroadcastViewModel, &TQBroadcastViewModel::requestCourseScheduleParticipantFailure_signal, this,
            &TQLiveBroadCastActivity::lbca_handleRequestCourseScheduleParticipantFailure_slot);
    connect(m_pBroadcastViewModel, &TQBroadcastViewModel::requestCourseScheduleParticipantAnswered_signal, this,
            &TQLiveBroadCastActivity::lbca_handleRequestCourseScheduleParticipantAnswered_slot);
    connect(m_pBroadcastViewModel, SIGNAL(sendToServerStudentDurationStatusSuccess_signal(QJsonObject &)), this,
            SLOT(lbca_handleSendStudentsDurationSuccess_slot(QJsonObject &)));
    connect(m_pBroadcastViewModel, SIGNAL(sendStudentDurationFailure_signal(Failure &)), this,
            SLOT(lbca_handleSendStudentsDurationFailure_slot(Failure &)));
    connect(m_pBroadcastViewModel, SIGNAL(sendCourseSchedulePictureSuccess_signal(SendCourseSchedulePictureBean *)),
            this, SLOT(lbca_handleHomeworkImageUploaded_slot(SendCourseSchedulePictureBean *)));
    connect(m_pBroadcastViewModel, &TQBroadcastViewModel::sendCourseSchedulePictureFailed_signal, this,
            &TQLiveBroadCastActivity::lbca_handleHomeworkImageUploadFailed_slot);
    connect(m_pBroadcastViewModel, SIGNAL(getCourseLiveStreamInfoSuccess_signal(QJsonObject &)), this,
            SLOT(lbca_handleGetCourseLiveStreamInfo_slot(QJsonObject &)));
    connect(m_pBroadcastViewModel, SIGNAL(onSuccessFetchRtmpUrl_signal(QString)), this,
            SLOT(lbca_onGetRtmpUrl(QString)));
    connect(m_pBroadcastViewModel, &TQBroadcastViewModel::onGetRtmpUrlFailed_signal, this,
            &TQLiveBroadCastActivity::lbca_onGetRtmpUrlFailed);
    // The general failures of all three view models end in the same slot, which therefore cannot
    // tell from its argument which request failed.
    connect(m_pUploadFileViewModel, SIGNAL(failure_signal(Failure &)), this, SLOT(lbca_handleFailure_slot(Failure &)));
    connect(m_pUploadFileViewModel, &UploadFileViewModel::uploadFileSuccess_signal, this,
            &TQLiveBroadCastActivity::lbca_handleUploadFileSuccess_slot);
    connect(m_pUploadFileViewModel, &UploadFileViewModel::uploadFileFailure_signal, this,
            &TQLiveBroadCastActivity::lbca_handleUploadFileFailure_slot);
    connect(m_pUploadFileViewModel, SIGNAL(uploadLiveImageFileSuccess(QJsonObject &)), this,
            SLOT(lbca_handelUploadLiveImageSuccess_slot(QJsonObject &)));
    connect(m_pUploadFileViewModel, SIGNAL(uploadMomentImageFileSuccess(QString)), this,
            SLOT(lbca_handelUploadMomentImageSuccess_slot(QString)));
    connect(m_pRemoteConfigViewModel, SIGNAL(failure_signal(Failure &)), this,
            SLOT(lbca_handleFailure_slot(Failure &)));
    connect(m_pRemoteConfigViewModel, SIGNAL(getLiveConfigSuccess_signal(QJsonObject &)), this,
            SLOT(lbca_handleGetLiveConfigSuccess_slot(QJsonObject &)));
    // checkLiveInfo() has two triggers, this signal from the video player and the live-info timer
    // in timerEvent().
    connect(m_pRecordVideoPlayerLayout, SIGNAL(checkLiveStreamInfo()), this, SLOT(checkLiveInfo()));
    // With the default connection type, an emit from another thread is queued, so the slot runs on
    // the window's own thread whichever thread noticed the disconnect.
    connect(this, &TQLiveBroadCastActivity::rtmpPublisherDisconnect_signal, this,
            &TQLiveBroadCastActivity::lbca_rtmpPublisherDisconnect_slot);
    // The photo panel opens in this window, which a student's card (its own
    // window, modal over this one) would cover and hold until closed: the
    // card's work is done once the photo is asked for.
    connect(m_pTakePictureLayout, &TQTakePictureLayout::showTakePictureLayout_signal, m_pContext->m_pPopoverManager,
            &TQLivePopoverManager::closeStudentDialog);
}

// A successful answer comes back through getCourseScheduleDetailSuccess_signal. The null check
// turns a call after the teardown into a no-op, since the view model's pointer is cleared there.
void TQLiveBroadCastActivity::requestCourseDetail()
{
    if (m_pBroadcastViewModel)
        m_pBroadcastViewModel->getCourseScheduleDetail(mCourseScheduleID, mType);
}

void TQLiveBroadCastActivity::logoutData()
{
}

void TQLiveBroadCastActivity::logoutRtc()
{
}

// Close and teardown -----------------------------------------------------------

void TQLiveBroadCastActivity::closeEvent(QCloseEvent *event)
{
    // quit() has already run, so there is nothing left to ask or release and the window may simply
    // go.
    if (mQuitDone) {
        event->accept();
        return;
    }
    // Never inside a modal box: the code that opened it would go on with a
    // window that quit under it. A close while the question is open, or an
    // automatic exit while any box is open, closes once the boxes are gone.
    if (mAskingToClose || (mExitClassTimes >= 0 && QApplication::activeModalWidget())) {
        // A second close by the teacher is just dropped, as her question is already on screen. An
        // automatic exit must not get lost, so it is scheduled again for when no modal box is
        // left.
        event->ignore();
        if (mExitClassTimes >= 0)
            closeAfterModalBoxes();
        return;
    }

    // A negative mExitClassTimes means the teacher herself is closing the window and has to
    // confirm. Zero or more means an automatic exit, which skips the question: closeForKickout()
    // and the close timer both set 0 for that.
    if (mExitClassTimes < 0) {
        QString text = QStringLiteral("确定退出教室?");
        // Without an ongoing course, or with any other price type, the plain question above
        // stands. Types 3 and 4 add the warning that students cannot go on watching while the
        // teacher is away.
        if (const CourseDetailBean *current = TQDataModelBean::m_pOngoingCourse) {
            if (current->price_type == 3)
                text = QStringLiteral("当前是口令大班课,不在教室期间学生将无法继续观看，确定退出教室吗？");
            else if (current->price_type == 4)
                text = QStringLiteral("当前是微信大班课,不在教室期间学生将无法继续观看，确定退出教室吗？");
        }
        // The dialog runs its own event loop, in which this window can be deleted. The guarded
        // pointer turns null in that case, and no member may be touched afterwards, not even
        // mAskingToClose.
        QPointer<TQLiveBroadCastActivity> self(this);
        mAskingToClose = true;
        const int result =
            CDialogManager::twoButtonDialog(this, QString(), text, QStringLiteral("退出"), QStringLiteral("取消"));
        if (!self)
            return;
        mAskingToClose = false;
        CLog::printf("TQLiveBroadCastActivity::closeEvent twoButtonDialog return %d", result);
        // Only "退出" leaves; "取消" and a box closed without an answer keep the class.
        if (result != 0 || mQuitDone) {
            // Result 0 is the first button. The class may also have quit while the question was
            // open, and then this close must not run the steps below a second time.
            event->ignore();
            return;
        }
    } else {
        CLog::printf("TQLiveBroadCastActivity::closeEvent mExitClassTimes %d", mExitClassTimes);
    }

    // The recorder, the publisher and the screen share are stopped while everything they work with
    // still exists; quit() deletes it.
    if (m_pLiveRecorderManager && m_pLiveRecorderManager->isRecording())
        m_pLiveRecorderManager->stopRecord();
    // Only this class type stops publishing here. For the others the teardown ends the publisher's
    // thread if it still uses this window's adapter.
    if (mType == kRtmpBigClass)
        stopRtmpPublish();
    if (m_pShareScreenManager && m_pShareScreenManager->isSelectRectVisible())
        m_pShareScreenManager->requestStopShare();
    // The work is done before the event is accepted, because accepting lets Qt close the window
    // and, with WA_DeleteOnClose, delete it.
    quit();
    event->accept();
}

// Closes without asking. With a box open, for example, mExitClassTimes becomes 0, the queued call
// finds the box and polls every kModalBoxPollMs, and once the box is gone close() reaches
// closeEvent(), which skips the question.
void TQLiveBroadCastActivity::closeForKickout()
{
    CLog::log(QStringLiteral("will close"), QStringLiteral("TQLiveBroadCastActivity::closeForKickout"));
    mExitClassTimes = 0;
    closeAfterModalBoxes();
}

// Even the first try goes through the event loop, so the caller's code finishes before the window
// closes.
void TQLiveBroadCastActivity::closeAfterModalBoxes()
{
    // The window as context: the call is dropped when the window goes first.
    QTimer::singleShot(0, this, [this] {
        // Several of these chains can be waiting at once, from a kickout and from a repeated close
        // for example. The first to close sets mQuitDone and the others end here.
        if (mQuitDone)
            return;
        if (QApplication::activeModalWidget()) {
            QTimer::singleShot(kModalBoxPollMs, this, [this] { closeAfterModalBoxes(); });
            return;
        }
        close();
    });
}

void TQLiveBroadCastActivity::stopRtmpPublish()
{
    RtmpPublisher::instance().StopThread();
}

// A start time of 0 means teaching has not begun and gives 0 seconds. A start 90,500 ms ago gives
// 90, as the division drops the rest, and a clock set back to before the start gives 0 instead of
// a negative length.
void TQLiveBroadCastActivity::reportOfflineToServer()
{
    // The class's own length, not the wall clock: nothing before teaching.
    const qint64 seconds =
        mClassStartTime > 0 ? qMax<qint64>(0, (currentTimeMillis() - mClassStartTime) / 1000) : 0;
    reportPresenceToServer(6, "get_off_line_class_windows", seconds);
}

void TQLiveBroadCastActivity::reportPresenceToServer(int feedbackType, const char *feedbackStr,
                                                     qint64 secondsSinceClassStart)
{
    if (!m_pBroadcastViewModel)
        return;
    // The bean lives on this stack frame and stays the caller's, so it is gone once the call
    // returns; the view model must not hold on to the pointer.
    CourseScheduleFeedback feedback;
    feedback.courseID = mCourseID;
    feedback.courseScheduleID = mCourseScheduleID;
    feedback.materialID = 0;
    feedback.pageNum = 0;
    feedback.targetUserID = LoginManager::getUserID().toStdString();
    feedback.feedbackType = feedbackType;
    feedback.feedbackStr = feedbackStr;
    feedback.timeIntervalSinceClassStart = secondsSinceClassStart;
    feedback.maxVideoIndex = 0;
    m_pBroadcastViewModel->sendFeedbackToServer(&feedback);
}

// The order matters: the reports go out through the view model and read class data, both of which
// releaseLiveObjects() deletes. closed() comes last, so its receivers find the class's objects
// already released, and nothing here uses the window after it.
void TQLiveBroadCastActivity::quit()
{
    if (mQuitDone)
        return;
    if (m_pDrawLayout)
        m_pDrawLayout->setDrawingEnabled(false, std::string());
    CLog::printf("TQLiveBroadCastActivity::quit()");
    pushLiveStatistics();
    pushStageTimeSpans();
    reportOfflineToServer();
    releaseLiveObjects();
    emit closed();
}

namespace {

// Takes the pointer by reference so that the member itself becomes null, which the null checks
// elsewhere rely on. Deleting null does nothing, so objects that were never made need no check. T
// has to be a complete type here, or its destructor would not run, so each released class needs
// its header included.
template <typename T>
void release(T *&object)
{
    delete object;
    object = nullptr;
}

} // namespace

// Frees everything createLiveObjects() and the view setup made. Users go before what they use, so
// moving a line means checking who still holds the object.
void TQLiveBroadCastActivity::releaseLiveObjects()
{
    if (mQuitDone)
        return;
    // Set before any work, so that a call coming back in during the teardown returns at once,
    // closeEvent() accepts without asking and a waiting closeAfterModalBoxes() gives up.
    mQuitDone = true;
    mResizeSettleTimer.stop();
    // First, while the board and the audio observers are still there.
    releaseRecording();
    if (m_pContext) {
        // A running interaction ends with its dialog; the class's next entry
        // goes on from the last end.
        m_pContext->deleteClassroomDialogs();
        if (m_pInteractionEnds)
            m_pInteractionEnds->keep(mCourseScheduleID, m_pContext->m_pContestPresses->lastEndedAt());
    }
    // The camera stops before the page it shows in; an image-mode class
    // hears that it went off.
    if (m_pContext && m_pContext->m_pCameraPlayer && m_pContext->m_pCameraPlayer->isPreviewing())
        m_pContext->m_pCameraPlayer->stopPreview();

    // The board goes before the page whose items it draws into, and the page
    // before every object its bindings read. The view's container owns the
    // view but only watches it, so deleting the view here is safe.
    release(m_pDrawLayout);
    // Deleting the view takes its page along. The item pointers cleared below pointed into that
    // page, so they are set to null and not deleted.
    release(m_pView);
    release(m_pGlobalConfig);
    m_pDrawLayoutItem = nullptr;
    m_pShareScreenShadow = nullptr;
    m_pDrawArea = nullptr;
    m_pUserListLayout = nullptr;
    m_pVideoPreview = nullptr;

    // Stopped through its own method while the timer object still exists; the release comes right
    // after.
    stopStatusTimer();
    release(m_pStatusTimer);

    // The context lives on for some steps after these objects. Its borrowed pointers are cleared
    // first, so that code still reading the context meanwhile finds null and not a deleted object.
    if (m_pContext) {
        m_pContext->m_pRunningOnsiteHomework = nullptr;
        m_pContext->m_pOnsiteHomeworkLayout = nullptr;
        m_pContext->m_pOnsiteHomeworkCallbacks = nullptr;
        m_pContext->m_pOnsiteHomeworkBoardSource = nullptr;
        m_pContext->m_pRunningTakePicture = nullptr;
        m_pContext->m_pTakePictureLayout = nullptr;
        m_pContext->m_pTakePictureCallbacks = nullptr;
    }
    release(m_pOnsiteHomeworkLayout);
    if (m_pContext)
        m_pContext->m_pRandomSelectInterface = nullptr;
    release(m_pRandomSelectInterface);
    release(m_pShapeLayout);
    release(m_pBrushSetting);
    release(m_pMaterialListLayout);
    release(m_pMaterialComments);
    release(m_pClassRotateSettingDialog);
    release(m_pTakePictureLayout);

    if (m_pPostDelayTimer)
        m_pPostDelayTimer->stop();
    release(m_pPostDelayTimer);

    release(m_pMaterialService);
    release(m_pBroadcastViewModel);
    release(m_pUploadFileViewModel);
    // The source goes before the link it was given as its method service.
    release(m_pDrawDataSource);
    release(m_pDrawSourceLink);
    release(m_pOnsiteHomeWorkDrawDataSource);
    release(m_pOnSiteHomeWorkInterface);
    release(m_pRightMenuInterface);
    release(m_pMenuListLayout);
    release(m_pTeachingAssistant);

    if (m_pContext) {
        TQRealTimeManager *manager = m_pContext->m_pRealTimeManager;
        // Only a class that was connected has students on stage and channels to take leave of.
        // Otherwise the media engine alone has to be left.
        if (mConnectedOnce) {
            // The ongoing course is a static record that this teardown does not delete, so the
            // mute state has to be cleared explicitly.
            if (CourseDetailBean *current = TQDataModelBean::m_pOngoingCourse)
                current->clearTeacherMuted();
            if (m_pMethodService) {
                // Whatever these calls put into the control queue is sent by the flush below, so
                // they have to run before it, and before the channels are left.
                m_pMethodService->revokeAllStudentWriting();
                m_pMethodService->allOffStage();
                m_pMethodService->teacherOffStage();
            }
            if (manager) {
                // The control queue sends one action per half second from the
                // status tick, which is gone: what waits goes now, before the
                // channels it would go through are left.
                manager->flushPendingControlActions();
                manager->leaveRTCManager();
                manager->leaveDataChannelManager();
            }
            m_pContext->teachingStarted = false;
        } else if (manager) {
            // The media engine calls the audio observers on its own thread
            // until it has left; they are deleted below.
            manager->leaveRTCManager();
        }
        release(m_pRealTimeInterface);
        // Its popover manager still points at the popover adapter below.
        release(m_pContext);
    }

    release(m_pMethodService);
    // In each of these pairs the manager or layout goes before the adapter it was given.
    release(m_pUserListManager);
    release(m_pUserListInterface);
    release(m_pVideoCardPlayerLayout);
    release(m_pVideoCardPlayerInterface);
    release(m_pPPTPlayerLayout);
    release(m_pPPTPlayerInterface);

    // What the class made beyond the ordered teardown above.
    RtmpPublisher &publisher = RtmpPublisher::instance();
    // The publisher's thread reads the board queue and calls the adapter:
    // it ends before either goes, whatever kind of class started it.
    if (m_pRtmpPublisherInterface && publisher.publisherInterface() == m_pRtmpPublisherInterface) {
        // The comparison above leaves a publisher alone that has meanwhile been given another
        // adapter. The adapter is detached only after the thread has ended, since the thread still
        // calls it until then.
        publisher.StopThread();
        publisher.setInterface(nullptr);
    }
    if (publisher.captureSource() == this)
        publisher.setCaptureSource(nullptr);
    release(m_pPopoverInterface);
    release(m_pChoiceQuestionInterface);
    // Same object as the adapter released next, so it is only cleared; deleting both would free it
    // twice.
    m_pTakePictureInterface = nullptr;
    release(m_pTakePictureAdapter);
    release(m_pWritingToolsInterface);
    release(m_pTopMenuObject);
    release(m_pLiveAudioPlayerViewInterface);
    release(m_pRtmpPublisherInterface);
    release(m_pRemoteConfigViewModel);
    // The request groups after every view model that sends through them.
    release(m_pCourseService);
    release(m_pCommonService);
    release(m_pUserService);
    release(m_pLiveAudioPlayerLayout);
    release(m_pRecordVideoPlayerLayout);
    // By now the media engine has been told to leave in either branch above, so the observers it
    // calls can go.
    release(m_pAgoraAudioObserver);
    release(m_pTesselAudioObserver);
    release(m_pCaptureTimer);
    release(m_pGrabTimer);
    release(m_pLiveInfoTimer);
    release(m_pCloseTimer);
}

// Window events --------------------------------------------------------------

bool TQLiveBroadCastActivity::event(QEvent *event)
{
    if (!isEnabled())
        CLog::print(QStringLiteral("isEnabled() false"));
    switch (event->type()) {
    // Ticks of the window's timers double as a check for a resize whose end was never reported. It
    // applies once no resize came for kResizeIdleMs and the window is at its minimum size, one
    // pixel of tolerance included (a minimum width of 800 matches 801), or mForceResizeDone is
    // set.
    case QEvent::Timer:
        if (mResizing && currentTimeMillis() - mLastResizeTime > kResizeIdleMs
            && (width() <= minimumWidth() + 1 || height() <= minimumHeight() + 1 || mForceResizeDone)) {
            mForceResizeDone = false;
            settleResize();
        }
        break;
    // Letting go of the window frame, or a change of state such as maximizing, ends a resize, so
    // the board is laid out once then and not at every step of the drag.
    case QEvent::WindowStateChange:
    case QEvent::NonClientAreaMouseButtonRelease:
        if (mResizing)
            settleResize();
        break;
    case QEvent::TouchBegin:
        CLog::log(QStringLiteral("touch begin"), QStringLiteral("TQLiveBroadCastActivity::event "));
        break;
    default:
        break;
    }
    // The base class has to get every event, because it is what calls timerEvent(), resizeEvent()
    // and closeEvent().
    return QWidget::event(event);
}

void TQLiveBroadCastActivity::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // False marks a step of a running resize; true follows once the size has settled. Receivers
    // can leave costly work for the second.
    emit resize_signal(width(), height(), false);
    mResizing = true;
    mLastResizeTime = currentTimeMillis();
#ifdef Q_OS_LINUX
    // X11 window managers send no release on the frame when a drag ends.
    mResizeSettleTimer.start();
#endif
}

// The timer is stopped so that a resize settled by another route is not settled again. When the
// board could be laid out, receivers get the final signal twice, once from drawAreaSizeChanged()
// and once from here, so handling it must bear repetition.
void TQLiveBroadCastActivity::settleResize()
{
    mResizeSettleTimer.stop();
    drawAreaSizeChanged();
    mResizing = false;
    emit resize_signal(width(), height(), true);
}

void TQLiveBroadCastActivity::drawAreaSizeChanged()
{
    CLog::log(QStringLiteral("check drawing layout %1").arg(quintptr(m_pDrawLayoutItem), 0, 16),
              QStringLiteral("TQLiveBroadCastActivity::drawAreaSizeChanged "));
    if (layOutBoardForDrawArea()) {
        mNeedDeferRedraw = false;
        emit resize_signal(width(), height(), true);
        return;
    }
    // Done once the board is ready and teaching has started.
    mNeedDeferRedraw = true;
    // The timer repeats every 1000 ms until something stops it, so timedPostDelayCheck() gets
    // further tries; starting it while it runs just begins the second anew.
    if (m_pPostDelayTimer)
        m_pPostDelayTimer->start(1000, this);
}

// Each pointer is checked before its id is compared, as the teardown deletes the timers and sets
// them to null. Ids that match none of them go to the base class.
void TQLiveBroadCastActivity::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (m_pStatusTimer && id == m_pStatusTimer->timerId()) {
        // The flag can turn the status check off without touching the timer: the next tick then
        // stops it.
        if (mStatusTimerRunning)
            timedStatusCheck();
        else
            m_pStatusTimer->stop();
        return;
    }
    if (m_pCaptureTimer && id == m_pCaptureTimer->timerId()) {
        captureFrame();
        return;
    }
    if (m_pPostDelayTimer && id == m_pPostDelayTimer->timerId()) {
        timedPostDelayCheck();
        return;
    }
    if (m_pGrabTimer && id == m_pGrabTimer->timerId()) {
        grabDrawArea();
        return;
    }
    if (m_pLiveInfoTimer && id == m_pLiveInfoTimer->timerId()) {
        // These timers repeat by nature, so one meant to fire once has to be stopped by hand, here
        // and for the close timer below.
        m_pLiveInfoTimer->stop();
        checkLiveInfo();
        return;
    }
    if (m_pCloseTimer && id == m_pCloseTimer->timerId()) {
        m_pCloseTimer->stop();
        // Marks the exit as automatic, so closeEvent() does not ask the teacher and waits for open
        // modal boxes instead.
        mExitClassTimes = 0;
        close();
        return;
    }
    QWidget::timerEvent(event);
}

// Board frames ---------------------------------------------------------------

void TQLiveBroadCastActivity::startCapture()
{
    CLog::printf("VideoRecord:startCapture frame");
    // A precise timer keeps to the millisecond, where Qt's default coarse type may drift by 5
    // percent and make the frame spacing uneven. The interval is read at this start, so a changed
    // mCaptureInterval takes effect only with the next one.
    if (m_pCaptureTimer)
        m_pCaptureTimer->start(mCaptureInterval, Qt::PreciseTimer, this);
}

void TQLiveBroadCastActivity::stopCapture()
{
    if (m_pCaptureTimer)
        m_pCaptureTimer->stop();
}

// Asks the board for a picture in the capture size, stamped with the wall clock in milliseconds.
// The result is not used here, and a tick without a board yields no frame.
void TQLiveBroadCastActivity::captureFrame()
{
    if (m_pDrawLayout)
        m_pDrawLayout->getContentBitmap(mCaptureWidth, mCaptureHeight, currentTimeMillis());
}
