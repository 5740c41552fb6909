#pragma once

#include <climits>

#include "base/dialog/CDialogArea.h"
#include "modules/live/broadcast/TQLiveStreamInfo.h"
#include "modules/live/broadcast/TQStageTimeSpan.h"
#include "modules/live/videoprocess/TQCaptureVideoMainThread.h"

#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QSharedPointer>
#include <QStringList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class CommonService;
class CourseService;
class Failure;
class GlobalConfig;
class MaterialService;
class QBasicTimer;
class QPixmap;
class QQuickItemGrabResult;
class QQuickItem;
class RemoteConfigViewModel;
class TQAgoraAudioFrameObserver;
class TQBroadCastBlackboardWritingToolsInterface;
class TQBroadCastChoiceQuestionInterface;
class TQBroadCastDrawDataSourceInterface;
class TQBroadCastLiveAudioPlayerViewInterface;
class TQBroadCastMethodService;
class TQBroadCastOnSiteHomeWorkInterface;
class TQBroadCastPPTPlayerInterface;
class TQBroadCastPopoverInterface;
class TQBroadCastRandomSelectInterface;
class TQBroadCastRealTimeInterface;
class TQInteractionEnds;
class TQBroadCastRightMenuInterface;
class TQBroadCastRtmpPublisherInterface;
class TQBroadCastTakePictureInterface;
class TQBroadCastUserListInterface;
class TQBroadCastVideoCardPlayerInterface;
class TQBroadcastViewModel;
class TQBrushSetting;
class TQClassRotateSettingDialog;
class TQDrawLayout;
class TQDrawManager;
class TQLiveAudioPlayerLayout;
class TQLiveBroadCastContext;
class TQLiveMaterialListLayout;
class TQLiveRecorderManager;
class TQMaterialComments;
class TQMenuListLayout;
class TQOnsiteHomeWorkDrawDataSourceInterface;
class TQOnsiteHomeworkLayout;
class TQPPTPlayerLayout;
class TQPopoverInterface;
class TQPreviewView;
class TQRecordVideoPlayerLayout;
class TQShapeGeneric;
class TQShapeImageBean;
class TQStageTimeSpan;
class TQStageTimeTracker;
class TQShapeLayout;
class TQShareScreenManager;
class TQStageTimeTracker;
class TQTakePictureInterface;
class TQTakePictureLayout;
class TQBroadCastDrawSourceLink;
class TQTeachingAssistant;
class TQTesselAudioFrameObserver;
class TQTopMenuObject;
class TQUserListManager;
class TQVideoCardPlayerLayout;
class UploadFileViewModel;
class UserService;
class tempView;
struct SendCourseSchedulePictureBean;

// The window of one live class. The main window creates it for a course
// schedule, calls start() once and shows it; start builds every object of
// the class, the class page and the connections, and the board set-up asks
// for the course detail once the board has a size. Closing runs quit(),
// which deletes what the window created and says closed(); the window then
// deletes itself. GUI thread only.
//
// The implementation is split by concern: TQLiveBroadCastActivity.cpp (the
// objects, connections, events and capture), TQLiveBroadCastActivityView.cpp
// (the class page and the board set-up), and one TQLiveBroadCastActivity<Concern>.cpp
// per further concern, each with its own section at the end of this class.
class TQLiveBroadCastActivity : public QWidget, public TQCaptureVideoMainThread, public CDialogArea
{
    Q_OBJECT
    Q_PROPERTY(QString courseScheduleID READ courseScheduleIDText CONSTANT)

public:
    // Class types.
    enum StartType { kLiveClass = 0, kRecordedLesson = 1, kRehearsal = 2, kRtmpBigClass = 3 };

    // A resize that ended without a frame release (X11 window managers send
    // none) counts as done this long after its last step.
    static constexpr int kResizeSettleMs = 300;
    // A resize that stood this long at the minimum size is done at the next
    // timer event.
    static constexpr qint64 kResizeIdleMs = 1000;
    static constexpr int kCaptureIntervalMs = 100;

    // Only sets the members; nothing is created before start(). `ends`, when
    // given, is where the class code keeps when each class's last
    // interaction ended across its entries: the window's touch rule goes on
    // from it and leaves its own there. Not owned; it outlives the window.
    TQLiveBroadCastActivity(int courseID, int courseScheduleID, TQInteractionEnds *ends = nullptr);
    ~TQLiveBroadCastActivity() override;

    // Builds the class's objects, page and connections (type: StartType).
    virtual void start(int type);
    // Deletes what the window created and emits closed(). Runs once, from
    // an accepted close.
    virtual void quit();

    // Called by the real-time adapter; nothing to do in the window.
    virtual void logoutData();
    virtual void logoutRtc();

    // The board's report of its top offset: moves the scroll bar and the
    // page's players, except for a report from before the window's last scroll.
    virtual void handleDrawLayoutTopOffset(int y);

    virtual void findQmlItems();
    virtual void createLiveObjects();
    virtual void finishStart();
    virtual void initView();
    virtual void initConnections();

    TQDrawLayout *getDrawLayout() const { return m_pDrawLayout; }
    TQTeachingAssistant *teachingAssistant() const { return m_pTeachingAssistant; }
    // Asks the service for the course detail of this schedule.
    void requestCourseDetail();

    int courseID() const { return mCourseID; }
    int courseScheduleID() const { return mCourseScheduleID; }
    QString courseScheduleIDText() const { return QString::number(mCourseScheduleID); }
    int startType() const { return mType; }
    QSize boardSize() const { return mBoardSize; }
    TQLiveBroadCastContext *context() const { return m_pContext; }
    tempView *quickView() const { return m_pView; }
    TQUserListManager *userListManager() const { return m_pUserListManager; }
    TQClassRotateSettingDialog *rotateSettingDialog() const { return m_pClassRotateSettingDialog; }

    // TQCaptureVideoMainThread: the board frames of recording and streaming.
    void startCapture() override;
    void stopCapture() override;
    void captureFrame() override;

    // Completes a resize: the board follows the draw area, and the page
    // takes the window's size.
    Q_INVOKABLE void drawAreaSizeChanged();
    // A panel beside the board took its new size: the board follows once it
    // exists (its set-up takes the area it finds then).
    Q_INVOKABLE void boardAreaChanged();

signals:
    void closed();
    void toast(QString text);
    void updateUserInfo_signal(QJsonObject joUser);
    void pageChange(int materialID, int pageNumber, int pageCount);
    void materialChange(int materialID);
    void newMaterialDetailAdded(QJsonObject joMaterialDetail);
    void resize_signal(int width, int height, bool isDone);
    void recordVideoTimeUpdate_signal(int timeSec);
    void recordVideoRecordState_signal(bool recording);
    void courseDetailInitDonw_signal();
    void updateScrollBarPosition_signal(int yPos, int totalHeight);
    void updateTopOffset_signal(int yPos);
    void setFile_signal(QString filePath);
    void setCourseType_signal(bool isLowPrice_0, bool isOrgCourse_0, bool isWxClassCourse_0);
    void switchScreenShareUI(bool isScreenShare);
    void disableAssistant_signal(bool disable);
    void showAward_signal(long userID, QString userName);
    void updateOfflineCourse_signal(bool isOffline);
    void rtmpPublisherDisconnect_signal();

public slots:
    void lbca_handleFailure_slot(Failure &f);
    void lbca_handleCourseScheduleDetail_slot(QJsonObject &reply);
    // A material the teacher added (or one still converting): listed and
    // kept, or, when the board cannot take its id, refused with a toast.
    void lbca_handleNewMaterialDetail_slot(QJsonObject joMaterialDetail);
    void lbca_handleBinaryDownloaded_slot(QString fileUrl);
    void lbca_handleRequestCourseScheduleParticipantSuccess_slot(QJsonObject &reply);
    void lbca_handleRequestCourseScheduleParticipantFailure_slot(const QString &studentID, Failure &f);
    void lbca_handleRequestCourseScheduleParticipantAnswered_slot(const QString &studentID);
    void lbca_handleSendStudentsDurationSuccess_slot(QJsonObject &reply);
    void lbca_handleSendStudentsDurationFailure_slot(Failure &f);
    void lbca_handleHomeworkImageUploaded_slot(SendCourseSchedulePictureBean *bean);
    // The bean stays the sender's.
    void lbca_handleHomeworkImageUploadFailed_slot(SendCourseSchedulePictureBean *bean);
    void lbca_handleGetCourseLiveStreamInfo_slot(QJsonObject &reply);
    void lbca_onGetRtmpUrl(QString url);
    void lbca_onGetRtmpUrlFailed(Failure &f);
    // A board picture's upload ended; `file` names its paste.
    void lbca_handleUploadFileSuccess_slot(QJsonObject &reply, QString file);
    void lbca_handleUploadFileFailure_slot(Failure &f, QString file);
    void lbca_handelUploadLiveImageSuccess_slot(QJsonObject &reply);
    void lbca_handelUploadMomentImageSuccess_slot(QString fileUrl);
    void lbca_handleGetLiveConfigSuccess_slot(QJsonObject &reply);
    void lbca_rtmpPublisherDisconnect_slot();
    void checkLiveInfo();
    // A board frame of the draw layout; the data is malloc'd and ours.
    void onCaptureFrame(char *data, int size, qlonglong frameId);

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The board set-up, once the board item has a size.
    void onDrawBoardSizeSetup();
    // Sizes the board to the draw layout's touch view.
    void adjustDrawLayout();
    // Completes a pending resize.
    void settleResize();
    // Deletes every object the class made; once.
    void releaseLiveObjects();

    bool keepBoard = false;
    qint64 mLastConnectTime = 0;
    qint64 mLastDataChannelLoadTime = 0;
    qint64 mLastMediaLoadTime = 0;
    int mExitClassTimes = -1;
    QString mLastStudentDurationText;
    tempView *m_pView = nullptr; // owned
    const int mCourseID;
    const int mCourseScheduleID;
    TQInteractionEnds *const m_pInteractionEnds; // not owned
    int mTimeAcc = 0;
    bool mStatusTimerRunning = false;
    bool mConnectedOnce = false;
    int mTimeAccEmptyRoom = 0;
    GlobalConfig *m_pGlobalConfig = nullptr; // owned
    int mSequenceStart = 0;
    QString mUploadingMomentUserId;
    bool mMomentCapturePending = false;
    QString mPendingMomentUserId;

    TQBroadCastMethodService *m_pMethodService = nullptr;
    TQLiveBroadCastContext *m_pContext = nullptr;
    TQBroadCastRealTimeInterface *m_pRealTimeInterface = nullptr;
    TQBroadCastDrawDataSourceInterface *m_pDrawDataSource = nullptr;
    // The data source's way back to this window and its student control.
    TQBroadCastDrawSourceLink *m_pDrawSourceLink = nullptr;
    QSize mBoardSize;

    // The objects of createLiveObjects, all owned, in creation order.
    TQBroadCastUserListInterface *m_pUserListInterface = nullptr;
    TQUserListManager *m_pUserListManager = nullptr;
    QBasicTimer *m_pStatusTimer = nullptr;
    QBasicTimer *m_pCaptureTimer = nullptr;
    QBasicTimer *m_pPostDelayTimer = nullptr;
    QBasicTimer *m_pGrabTimer = nullptr;
    QBasicTimer *m_pLiveInfoTimer = nullptr;
    QBasicTimer *m_pCloseTimer = nullptr;
    TQOnsiteHomeWorkDrawDataSourceInterface *m_pOnsiteHomeWorkDrawDataSource = nullptr;
    TQBroadCastOnSiteHomeWorkInterface *m_pOnSiteHomeWorkInterface = nullptr;
    TQAgoraAudioFrameObserver *m_pAgoraAudioObserver = nullptr;
    TQTesselAudioFrameObserver *m_pTesselAudioObserver = nullptr;
    TQBroadCastPopoverInterface *m_pPopoverInterface = nullptr;
    TQBroadCastRightMenuInterface *m_pRightMenuInterface = nullptr;
    TQMenuListLayout *m_pMenuListLayout = nullptr;
    TQBroadCastChoiceQuestionInterface *m_pChoiceQuestionInterface = nullptr;
    TQBroadCastRandomSelectInterface *m_pRandomSelectInterface = nullptr;
    TQBroadCastTakePictureInterface *m_pTakePictureAdapter = nullptr;
    TQTakePictureInterface *m_pTakePictureInterface = nullptr; // the adapter's interface part
    TQBroadCastBlackboardWritingToolsInterface *m_pWritingToolsInterface = nullptr;
    TQTopMenuObject *m_pTopMenuObject = nullptr;
    CommonService *m_pCommonService = nullptr;
    MaterialService *m_pMaterialService = nullptr;
    CourseService *m_pCourseService = nullptr;
    UserService *m_pUserService = nullptr;
    TQBroadcastViewModel *m_pBroadcastViewModel = nullptr;
    UploadFileViewModel *m_pUploadFileViewModel = nullptr;
    RemoteConfigViewModel *m_pRemoteConfigViewModel = nullptr;
    TQTeachingAssistant *m_pTeachingAssistant = nullptr;
    TQBroadCastLiveAudioPlayerViewInterface *m_pLiveAudioPlayerViewInterface = nullptr;
    TQBroadCastRtmpPublisherInterface *m_pRtmpPublisherInterface = nullptr;
    TQOnsiteHomeworkLayout *m_pOnsiteHomeworkLayout = nullptr;
    TQBrushSetting *m_pBrushSetting = nullptr;
    TQShapeLayout *m_pShapeLayout = nullptr;
    TQLiveMaterialListLayout *m_pMaterialListLayout = nullptr;
    TQClassRotateSettingDialog *m_pClassRotateSettingDialog = nullptr;
    TQTakePictureLayout *m_pTakePictureLayout = nullptr;
    TQMaterialComments *m_pMaterialComments = nullptr;
    TQLiveAudioPlayerLayout *m_pLiveAudioPlayerLayout = nullptr;
    TQBroadCastVideoCardPlayerInterface *m_pVideoCardPlayerInterface = nullptr;
    TQVideoCardPlayerLayout *m_pVideoCardPlayerLayout = nullptr;
    TQBroadCastPPTPlayerInterface *m_pPPTPlayerInterface = nullptr;
    TQPPTPlayerLayout *m_pPPTPlayerLayout = nullptr;
    TQRecordVideoPlayerLayout *m_pRecordVideoPlayerLayout = nullptr;
    TQLiveRecorderManager *m_pLiveRecorderManager = nullptr; // no parent: deletes itself after its last file once released

    // The page's items (owned by the page).
    QQuickItem *m_pDrawLayoutItem = nullptr;
    QQuickItem *m_pShareScreenShadow = nullptr;
    QQuickItem *m_pDrawArea = nullptr;
    QQuickItem *m_pUserListLayout = nullptr;

    int mType = kLiveClass;
    TQDrawLayout *m_pDrawLayout = nullptr; // owned, from the board set-up
    TQPreviewView *m_pVideoPreview = nullptr; // the page's
    TQShareScreenManager *m_pShareScreenManager = nullptr;

    bool mResizing = false;
    bool mForceResizeDone = false;
    qint64 mLastResizeTime = 0;
    // Linux stand-in for the frame release: restarted by every resize step.
    QTimer mResizeSettleTimer;

    bool mNeedDeferRedraw = false;
    bool mNeedLoadRTC = false;
    bool mNeedLoadDataChannel = false;
    int retryTimes = 0;
    bool mCheckForceStartTeaching = false;
    int mPostDelayTicks = 0;

    int mCaptureInterval = kCaptureIntervalMs;
    double mCoinsPerSecond = 1.0;
    int mRehearsalSecondsToStart = 0;
    bool mRehearsalExitAnnounced = false;
    int mReconnectRtmpTimeLeft = -1;
    // The teacher was told that the stream goes out without her microphone.
    bool mSilentStreamToldOnce = false;

    bool mQuitDone = false;

    // Class start and the real-time connection.
public:
    // The course detail decided the class may begin: participants back to a
    // new session, the on-line report, the steps before teaching, the
    // engines' choice and the connection.
    virtual void resetCourseAndConnect();
    // Joins the media engine and the data channel; accepted at most once per
    // kConnectGuardMs (the first call of a window always is).
    virtual void connectToRealTimeNetworks();
    virtual void beforeTeaching();
    // Starts teaching once per class (status timer, camera, board); later
    // calls return at once. Called when both networks are up and by the
    // forced start.
    virtual void startTeachingOrLearning();
    virtual void clearAllAndOpenDefaultMaterial();
    // A non-modal warning when the balance lasts less than five minutes for
    // the online students; the second value is not read.
    virtual void showBalanceWarning(double balance, double unused);
    virtual void onCourseLiveStreamInfoGet(TQLiveStreamInfo info);
    // Picks the engines from the course's data channel and inits the
    // real-time manager with them.
    void handleRtcType();
    // The networks did not come up in time: teaching starts anyway, with a
    // warning. Nothing once teaching has started.
    void checkForceStartTeaching();
    void setupLiveCourse(TQLiveStreamInfo info);
    // The data channel failed to log in: the post-delay tick reloads it.
    void handleDataConnectFailure();
    // The media engine's join was refused: the post-delay tick joins again.
    void handleMediaConnectFailure();
    // The auto-record check runs kAutoRecordDelayMs later.
    void scheduleAutoRecordCheck();
    void reportOnlineToServer();
    // Asks the teacher to pay the students' communication fee; true when the
    // class is not to begin (cancelled or dismissed).
    bool confirmPayForCommunication();
    void showSpeakingModeNotice();
    void emitCourseType();
    void updateSecondsToStart();
    // One tick of the post-delay timer: reloads, the forced start, exits.
    virtual void timedPostDelayCheck();
    // Publishes the board of a big class to `url`.
    void startRtmpPublish(const QString &url);

    static constexpr qint64 kConnectGuardMs = 40000;
    static constexpr qint64 kDataChannelReloadGapMs = 20000;
    static constexpr qint64 kMediaReloadGapMs = 20000;
    static constexpr int kPostDelayMs = 1000;
    static constexpr int kPostDelayReloadMs = 2000;
    static constexpr int kForceStartTicks = 15;
    static constexpr int kAutoRecordDelayMs = 2000;
    static constexpr int kOverdueBigClassSecs = 900;
    static constexpr int kSpeakingModeLimit = 10;

    bool keepsBoard() const { return keepBoard; }
    double coinsPerSecond() const { return mCoinsPerSecond; }
    int rehearsalSecondsToStart() const { return mRehearsalSecondsToStart; }
    int exitClassTimes() const { return mExitClassTimes; }
    bool isPostDelayTimerActive() const;
    // A resize whose end has not been settled yet (the board is refit then).
    bool isResizeSettling() const { return mResizing; }
    // The board's fit to its area waits for teaching to start and is then
    // done on the next post-delay tick.
    bool isBoardFitDeferred() const { return mNeedDeferRedraw; }

public slots:
    // Started recording when the settings ask for it; run by
    // scheduleAutoRecordCheck.
    void lbca_checkAutoRecord();

private:
    // Reads the course detail's decisions; false when the window closes.
    bool admitCourse(const QJsonObject &reply);
    // The balance text of both balance boxes.
    static QString balanceText(double balanceFen, int students, int minutes);
    // Closes the window from the event loop, without the confirmation.
    void closeWithoutAsking(int exitClassTimes);
    void startPostDelayTimer(int intervalMs);
    void loadMediaEngine();

    // Board, pages and materials in class.
public:
    // The page control's buttons: type 1 next page, 0 previous page.
    Q_INVOKABLE void turnPage(int type);
    Q_INVOKABLE void goToPage(int pageIndex);
    Q_INVOKABLE void scrollUp();
    Q_INVOKABLE void scrollDown();
    // The scroll bar's thumb at buttonY of its track's buttonBgHeight.
    Q_INVOKABLE void scrollTo(int buttonY, int buttonBgHeight);
    // Opens a course material at a page: a converted document on the board,
    // an audio or video material in its player; an unconverted one's detail
    // is asked for first.
    Q_INVOKABLE void changeMaterial(int materialID, int rawMaterialID, int lastVisitedPageNumber);
    // The style bar of the shape being edited.
    Q_INVOKABLE void onColorSelect(int colorType);
    Q_INVOKABLE void onLineTypeSelect(bool isDotLine);
    Q_INVOKABLE void onFillModeChange(bool isFill);
    // A catalogue item of the shape menu becomes the board's tool.
    void menuShape(TQShapeImageBean *item);
    // A picture file from the top menu's file chooser; anything but an
    // existing ".jpg", ".jpeg" or ".png" file is ignored.
    void pasteImageFile(const QString &path);
    // 0 normal, 1 typing (I-beam cursor), 2 while a text is typed, 3 typed.
    void setCursorMode(int mode);
    int cursorMode() const { return mCursorMode; }
    // The draw manager applied a page turn of the teacher.
    virtual void handleDrawLayoutTurnPage(int materialId, int pageIndex);
    // The PPT animation of a page: played when the page has one, else hidden.
    virtual void handlePageExtra(int pageIndex, int materialId);
    // Tells the students where the PPT animation player stands.
    virtual void composePPTPlayStatusAndSend();
    // The material whose detail a material switch waits for; 0 for none.
    int pendingMaterialID() const { return mPendingMaterialID; }

    // What the top menu reaches through the window; null before the board
    // or after quit.
    TQDrawManager *drawManager() const;
    TQPopoverInterface *getPopoverInterface() const;
    TQBroadCastBlackboardWritingToolsInterface *getWritingToolsInterface() const { return m_pWritingToolsInterface; }
    TQShapeLayout *getShapeLayout() const { return m_pShapeLayout; }
    TQBrushSetting *getBrushSetting() const { return m_pBrushSetting; }
    TQVideoCardPlayerLayout *getVideoCardPlayerLayout() const { return m_pVideoCardPlayerLayout; }
    TQPPTPlayerLayout *getPPTPlayerLayout() const { return m_pPPTPlayerLayout; }
    TQBroadCastLiveAudioPlayerViewInterface *getLiveAudioPlayerViewInterface() const
    {
        return m_pLiveAudioPlayerViewInterface;
    }
    TQTopMenuObject *getTopMenuObject() const { return m_pTopMenuObject; }
    TQTakePictureLayout *getTakePictureLayout() const { return m_pTakePictureLayout; }

private:
    void restyleEditedShape(const std::function<void(TQShapeGeneric &)> &change);
    // Moves the scroll bar and the page's players to the board's top offset.
    void emitTopOffset(int y);
    // The players' offset for the board's top offset y.
    static int playerOffset(const TQDrawManager &manager, int y);

    int mPendingMaterialID = 0;
    int mCursorMode = 0;
    // The top offset of the last scroll the window asked the board for,
    // until the board reports having applied it; -1 for none.
    int mAwaitedTopOffset = -1;

    // Typing text on the board.
public:
    // A text being typed, in panel pixels: sent every tick as one live text
    // element; isEnd finishes it as a picture (typeText).
    Q_INVOKABLE void typingText(QString fontFamily, int pintFontSize, QString text, int inputWidth, int inputHeight,
                                QString color, int leftMargin, int topMargin, int rightMargin, int bottomMargin,
                                int lineHeight, int xPos, int yPos, bool isEnd);
    // Renders a finished text into a transparent picture and pastes it onto
    // the board; white space alone pastes nothing.
    Q_INVOKABLE void typeText(QString fontFamily, int fontSize, QString text, int width, int height, QString color,
                              int leftMargin, int topMargin, int rightMargin, int bottomMargin, int xPos, int yPos);
    // The element id every update of the text being typed carries; 0 between texts.
    int typingTextElementId() const { return mTypingTextElementId; }
    // What the teaching assistant reaches through the window.
    TQTeachingAssistant *getTeachingAssistant() const { return m_pTeachingAssistant; }
    TQBroadcastViewModel *getBroadcastViewModel() const { return m_pBroadcastViewModel; }
    TQMaterialComments *getMaterialComments() const { return m_pMaterialComments; }
    // The board and the material switches work with int ids: a material
    // beyond them could never be shown, and a wrapped id would stand for
    // another one.
    static bool takesMaterialId(qint64 id) { return id > 0 && id <= INT_MAX; }

private:
    int mTypingTextElementId = 0;

    // Student control through the service object.
public:
    // Status ticks since teaching started.
    int statusTickCount() const { return mTimeAcc; }
    // Students whose writing right an exercise suspended, to be given back
    // when it ends.
    std::vector<int> &suspendedWritingUserIds() { return mSuspendedWritingUserIds; }

private:
    std::vector<int> mSuspendedWritingUserIds;

    // Class timers and the session snapshot.
public:
    // One status tick (a second of teaching): queues, writing flush,
    // snapshots, rotation, statistics pushes and the automatic exits.
    virtual void timedStatusCheck();
    // Swaps students who stayed long enough in the video room of a big class
    // for online students waiting outside it.
    void rotateStudentInBigClass();
    // Sends the students' pending duration records to the service.
    void pushLiveStatistics();
    void sendStudentDurations(const std::vector<std::string> &durations);
    // Sends the stage-time spans of the class to the service.
    void pushStageTimeSpans();
    // Tells the students where the video-card player stands.
    void composeVideoCardStatusAndSend();
    // Tells the students the whole state of the class at once.
    virtual void composeSessionStatusAndSend();
    void startStatusTimer();
    void stopStatusTimer();

    // The last student-duration text sent to the service.
    QString lastStudentDurationText() const { return mLastStudentDurationText; }
    // Seconds counted without anybody online (in steps of 10).
    int emptyRoomSeconds() const { return mTimeAccEmptyRoom; }
    bool isStatusTimerActive() const;
    // For tests that drive the status tick themselves from a given tick on.
    void setStatusTickCount(int ticks) { mTimeAcc = ticks; }

    // The snapshot's version and the text by which the students tell a
    // teacher's snapshot.
    static constexpr int kSessionStatusVersion = 5;
    static constexpr const char *kSessionStatusClientText = "2";
    static constexpr qint64 kHandRaisedShownMs = 10000;
    static constexpr int kEmptyRoomExitSeconds = 300;
    // A student who dropped out this recently stays in the video room.
    static constexpr qint64 kRotationOfflineGraceMs = 6000;

    // Close and teardown.
public:
    // How often a close waiting for a modal box looks again.
    static constexpr int kModalBoxPollMs = 100;

    // A second sign-in of the account took the message channel: the window
    // closes without asking, once no modal box is open any more.
    void closeForKickout();
    // Tells the service the teacher left the class, with the seconds since
    // teaching started (0 before).
    void reportOfflineToServer();
    // Stops publishing the board of a big class.
    void stopRtmpPublish();
    bool hasQuit() const { return mQuitDone; }

private:
    // Closes the window from the event loop, after every modal box has gone;
    // dropped when the window goes first.
    void closeAfterModalBoxes();
    // The teacher's coming or going, told to the service.
    void reportPresenceToServer(int feedbackType, const char *feedbackStr, qint64 secondsSinceClassStart);

    qint64 mClassStartTime = 0;
    // The close question is open.
    bool mAskingToClose = false;

    // Server replies in class.
public:
    // The participant's summary when the course knows him; otherwise the
    // service is asked and {} answered (the reply reaches
    // lbca_handleRequestCourseScheduleParticipantSuccess_slot).
    Q_INVOKABLE QJsonObject requestCourseScheduleParticipant(long userID);
    // The spans the statistics push sends: every record not reported yet,
    // an open one up to now; a closed record is marked reported on the way.
    static QList<TQStageTimeSpan> collectStageTimeSpans(TQStageTimeTracker &tracker);
    TQBroadCastDrawDataSourceInterface *getDrawDataSource() const { return m_pDrawDataSource; }
    TQBroadCastRtmpPublisherInterface *getRtmpPublisherInterface() const { return m_pRtmpPublisherInterface; }
    RemoteConfigViewModel *getRemoteConfigViewModel() const { return m_pRemoteConfigViewModel; }
    UploadFileViewModel *getUploadFileViewModel() const { return m_pUploadFileViewModel; }

public slots:
    void lbca_handleGetUserAccountSuccess_slot(QJsonObject &reply);

    // Class window size and small page operations.
public:
    // The work area the window sizes itself in: the available geometry of
    // the window's screen unless set (an empty rectangle goes back to it).
    void setWorkArea(const QRect &area) { mWorkArea = area; }
    QRect workArea() const;
    // The board on screen: the classroom dialogs open centred on it. The
    // window itself before the board exists.
    QRect dialogArea() const override;
    // The board above its page control (global coordinates): where the
    // notes window covers neither the page control nor the tool bar.
    QRect notesArea() const;
    // The first sizing against the work area, once the page knows the sizes
    // around the board: minimum size, and until the window is shown 80 % of
    // the work area, centred.
    Q_INVOKABLE void contentSizeChange(int contentWidthMore, int contentHeightMore, int fontHeight);
    Q_INVOKABLE void topMenuHeightChanged(int height) { mTopMenuHeight = height; }
    Q_INVOKABLE void userListWidthChanged(int width) { mUserListWidth = width; }
    Q_INVOKABLE void teachingAssistaneWidthChanged(int width) { mTeachingAssistantWidth = width; }
    // The student list's icons open their popovers.
    virtual void teacherIconClicked();
    Q_INVOKABLE virtual void studentIconClicked(long userID);
    Q_INVOKABLE void blackRoomIconClicked() {}
    Q_INVOKABLE void bystanderIconClicked() {}
    // The award animation of the class page.
    virtual void showAward(long userID, QString userName);
    Q_INVOKABLE void getFile();
    Q_INVOKABLE void checkVariant(QVariant val);
    Q_INVOKABLE void testFromQml();
    // The minimum size contentSizeChange computed (without the frame).
    QSize contentMinimumSize() const { return QSize(mMinimumWidth, mMinimumHeight); }

private:
    // Lays the board out for the draw area's size once the board exists
    // and teaching has started; false (nothing done) before. A board out of
    // sight or without an area keeps its layout (true).
    bool layOutBoardForDrawArea();
    // The minimum size from the reported sizes, once per window.
    void deriveMinimumSize(int boardWidth, int boardHeight);

    QRect mWorkArea;
    int mTopMenuHeight = 0;
    int mUserListWidth = 0;
    int mTeachingAssistantWidth = 0;
    bool mMinimumSizeDerived = false;
    int mMinimumWidth = 0;
    int mMinimumHeight = 0;
    // Screen sharing, screenshots and moment capture.
public:
    // The camera names the full-screen switch looks at; tests replace Qt
    // Multimedia's list, an empty provider restores it.
    using CameraListProvider = std::function<QStringList()>;
    static void setCameraListProvider(CameraListProvider provider);

    // Opens the screenshot tool; its cut is pasted onto the board.
    Q_INVOKABLE void startScreenShot();
    // Shows the share region frame and shrinks the window to its student
    // list, on top of other windows; refused with a box where sharing
    // cannot run now.
    Q_INVOKABLE void startShareScreen();
    // Toggles the teacher's camera picture between its tile and the
    // students' full screen.
    Q_INVOKABLE void switchCameraFullScreen();
    // A picture of the board kMomentGrabDelayMs later becomes a class moment
    // of the student; ignored while a capture is pending.
    void startMomentCapture(QString userId);
    // The grab timer's tick.
    void grabDrawArea();
    void uploadMomentPixmap(QString userId, QPixmap pixmap);

    TQShareScreenManager *shareScreenManager() const { return m_pShareScreenManager; }
    bool isMomentCapturePending() const { return mMomentCapturePending; }
    bool isGrabTimerActive() const;

    static constexpr int kMomentGrabDelayMs = 700;

public slots:
    void lbca_grabDone_slot(QPixmap *pImage, bool pasteInBlackBoard);
    void lbca_handleScreenShotClosed();
    void lbca_startShareScreen();
    void lbca_stopShareScreen();
    void lbca_closeShareDialog();
    void lbca_showDialog(int dialogType);
    void lbca_saveGrabImage();

private:
    void clearPendingMoment();

    QSize mSizeBeforeShare;
    QPoint mPosBeforeShare;
    QSize mMinimumSizeBeforeShare;
    Qt::WindowFlags mFlagsBeforeShare;
    QSharedPointer<QQuickItemGrabResult> mGrabResult;

    // Recording and live stream in class.
public:
    // The record button: refused outside live classes; before the media
    // engine connected, retried kRecordRetryBudget times kRecordRetryMs apart.
    Q_INVOKABLE void startRecordVideo();
    Q_INVOKABLE void stopRecordVideo();
    // Asks the service for the big class's RTMP address (the reply reaches
    // lbca_onGetRtmpUrl or lbca_onGetRtmpUrlFailed).
    void requestRtmpUrl();
    Q_INVOKABLE bool isRecording();
    // The RTMP adapter's report of a broken stream, possibly from the
    // publisher's thread; spelled as the adapter calls it.
    void handleRtmpDicsconnected();

    TQLiveRecorderManager *liveRecorderManager() const { return m_pLiveRecorderManager; }
    // The single-shot timer of the next automatic record attempt.
    QTimer *recordRetryTimer();
    int recordRetryTimes() const { return mRecordRetryTimes; }
    int rtmpUrlFailures() const { return mRtmpUrlFailures; }
    int reconnectRtmpTimeLeft() const { return mReconnectRtmpTimeLeft; }
    int captureIntervalMs() const { return mCaptureInterval; }

    static constexpr int kRecordRetryBudget = 6;
    static constexpr int kRecordRetryMs = 4000;
    static constexpr int kRtmpUrlFailureLimit = 6;
    static constexpr int kRtmpReconnectTicks = 10;

private:
    // Stops the recording and takes the window's queues away from it, before
    // they go; the recorder finishes its last file on its own.
    void releaseRecording();

    int mRecordRetryTimes = -1;
    int mRtmpUrlFailures = 0;
    QTimer *m_pRecordRetryTimer = nullptr; // child of the window
};
