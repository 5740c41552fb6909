// The class start: from the course detail to a teaching class, with the
// real-time connection, the forced start when the networks stay down, the
// post-delay tick that reloads failed engines, and the live-stream set-up of
// recorded lessons and big classes.
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"

#include "actions/TQActionHelpers.h"
#include "actions/control/TQControlClearAll.h"
#include "actions/drawing/TQDrawActionEraseBlackBoard.h"
#include "base/dialog/CDialogManager.h"
#include "common/remoteconfig/LiveConfig.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQBroadCastRealTimeInterface.h"
#include "modules/live/broadcast/TQBroadCastRtmpPublisherInterface.h"
#include "modules/live/broadcast/TQBroadcastViewModel.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/communications/agora/TQAgoraAudioFrameObserver.h"
#include "modules/live/communications/agora/TQTesselAudioFrameObserver.h"
#include "modules/live/communications/binary/TQBinaryDownloadManager.h"
#include "modules/live/draws/TQBroadCastDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawLayout.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQStudentWritingManager.h"
#include "modules/live/menu/TQTopMenuObject.h"
#include "modules/live/userlist/TQBroadCastUserListInterface.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "modules/live/videoprocess/TQRecordVideoPlayerLayout.h"
#include "modules/live/videoprocess/TQPreviewView.h"
#include "modules/live/videoprocess/camera/TQCameraPlayer.h"
#include "modules/login/LoginManager.h"
#include "modules/record/RtmpPublisher.h"
#include "modules/record/TQLiveRecorderManager.h"
#include "platform/http/Failure.h"
#include "utils/CDataHelper.h"
#include "utils/log/CLog.h"
#include "utils/storage/GlobalConfig.h"
#include "utils/TimeUtils.h"

#include <QBasicTimer>
#include <QJsonArray>
#include <QPointer>
#include <QTimer>

#include <climits>

namespace {

// The course_end_time and course_time texts are read with this one pattern. With no AM/PM part, Qt
// takes hh as 24-hour, so "2024-03-01 19:30:00" is half past seven in the evening.
const QString kStartTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The record is a static shared beyond this window and may be null, so callers test it.
// admitCourse deletes and replaces it, so a pointer fetched before that call must not be used
// after it.
CourseDetailBean *classStartCourse()
{
    return TQDataModelBean::m_pOngoingCourse;
}

// A server's id text read as a base-10 number; -1 when it is none.
qint64 idFromText(const std::string &text)
{
    // toLongLong takes the whole text or nothing: "123" gives 123, while "12a" and an empty text
    // leave ok false and give -1.
    bool ok = false;
    const qint64 id = QString::fromStdString(text).toLongLong(&ok, 10);
    return ok ? id : -1;
}

// Server figures become timer intervals: a far-off start must neither wrap
// to a short or negative interval nor overflow.
int clampedInterval(qint64 ms)
{
    // A thirty-day wait is 2,592,000,000 ms, above INT_MAX's 2,147,483,647, so it is held there
    // instead of wrapping negative. A moment already past gives 0, which fires as soon as the
    // event loop runs.
    if (ms < 0)
        return 0;
    return ms > INT_MAX ? INT_MAX : int(ms);
}

int classTeacherId()
{
    return CDataHelper::getIntFromString(LoginManager::getUserID().toStdString());
}

} // namespace

// Course detail ---------------------------------------------------------------

void TQLiveBroadCastActivity::lbca_handleCourseScheduleDetail_slot(QJsonObject &reply)
{
    CLog::print(QStringLiteral("lbca_handleCourseScheduleDetail_slot build at %1,%2")
                    .arg(QStringLiteral(__DATE__), QStringLiteral(__TIME__)));
    CLog::print(QStringLiteral("lbca_handleCourseScheduleDetail_slot for course schedule id %1,%2")
                    .arg(mCourseID)
                    .arg(mCourseScheduleID));
    // The reply can arrive after the window has quit; nothing may be rebuilt or connected then.
    if (mQuitDone)
        return;

    // False may also mean that the window was destroyed while a box was open, so the slot must
    // leave at once without touching a member.
    if (!admitCourse(reply))
        return;

    // Fetched after admitCourse, which may just have swapped the record for a new one. Mode 2
    // keeps a rehearsal out of everything that tests for mode 0: the speaking notice, the forced
    // start, the engine reloads in the tick and the offer to keep the board.
    CourseDetailBean *current = classStartCourse();
    if (mType == kRehearsal)
        current->mPlayMode = 2;

    // Dividing by 3600.0 keeps the fraction: a price of 9000 an hour gives 2.5 a second.
    mCoinsPerSecond = current->price_per_hour / 3600.0;
    CLog::printf("%s 本节课每秒%f分金币", "[TimeCheck]", mCoinsPerSecond);

    for (const QJsonValue &material : reply.value(QLatin1String("course_materials")).toArray()) {
        // The notes panel and the board number a page's notes alike.
        const QJsonObject object = MaterialDetailBean::withBoundedNotes(material.toObject());
        // Not listed: nothing the teacher could do with it would work.
        const qint64 id = CDataHelper::jsonValueToLongLong(object.value(QLatin1String("material_id")));
        // A refused id skips this one material, for the assistant and the board alike; the rest of
        // the list is still taken.
        if (!takesMaterialId(id)) {
            CLog::error(QStringLiteral("refused material id %1").arg(id),
                        QStringLiteral("TQLiveBroadCastActivity::lbca_handleCourseScheduleDetail_slot "));
            continue;
        }
        if (m_pTeachingAssistant)
            emit m_pTeachingAssistant->addMaterialDetail_signal(object);
        // A fresh start has built its record from the whole reply in admitCourse. A kept record
        // has not, so each material is handed on here.
        if (keepBoard)
            lbca_handleNewMaterialDetail_slot(object);
    }

    setWindowTitle(QStringLiteral("%1 (%2)")
                       .arg(QString::fromStdString(current->course_content),
                            QString::fromStdString(current->course_schedule_id)));

    resetCourseAndConnect();

    // Arms the forced start that timedPostDelayCheck carries out. The timer is started after
    // connecting on purpose to be the last call: if connecting started it at the reload interval,
    // this interval replaces that one.
    mCheckForceStartTeaching = true;
    startPostDelayTimer(kPostDelayMs);

    showSpeakingModeNotice();
    emitCourseType();
    current->stampClassEntry();

    // Mode 1 without stream information falls through and is left unfrozen, since there is nothing
    // to play.
    if (current->mPlayMode == 1 && current->mLiveStreamInfo) {
        setupLiveCourse(*current->mLiveStreamInfo);
        // A recorded lesson is watched, not taught: its tools stay still.
        if (m_pTopMenuObject)
            m_pTopMenuObject->setFrozen(true);
        emit disableAssistant_signal(true);
    }
    if (mType == kRehearsal) {
        updateSecondsToStart();
        emit updateOfflineCourse_signal(true);
    }
    if (mType == kRtmpBigClass && current->mLiveStreamInfo)
        startRtmpPublish(current->mLiveStreamInfo->stream);
}

// Decides whether the class may open and leaves the ongoing course record ready when it may. The
// boxes here wait for an answer while events keep running, so after each one the window's
// existence is checked before any member is used. Every refusal returns false, and where the
// window still stands its close has been scheduled.
bool TQLiveBroadCastActivity::admitCourse(const QJsonObject &reply)
{
    const int priceType = CDataHelper::jsonValueToInt(reply.value(QLatin1String("price_type")));
    // Price types 3 and 4 override whatever type the window was opened with, a rehearsal included.
    // This comes first because the entry and overdue checks below both depend on mType.
    if (priceType == 3 || priceType == 4) {
        mType = kRtmpBigClass;
    } else if (mType != kLiveClass) {
        CLog::log(QStringLiteral("mType set before %1").arg(mType),
                  QStringLiteral("TQLiveBroadCastActivity::lbca_handleCourseScheduleDetail_slot"));
    }

    // The window may go while a box waits; nothing of it may be touched then.
    QPointer<TQLiveBroadCastActivity> self(this);
    // The pointer is tested first: once the window is destroyed it reads null, and the short
    // circuit keeps mQuitDone from being read.
    auto gone = [&self] { return !self || self->mQuitDone; };

    const int entryState = CDataHelper::jsonValueToInt(reply.value(QLatin1String("entry_class_state")));
    // Any state but 1 refuses entry and shows the server's own explanation. A rehearsal is let in
    // whatever the state.
    if (entryState != 1 && mType != kRehearsal) {
        CDialogManager::oneButtonDialog(this, QString(),
                                        CDataHelper::jsonValueToString(reply.value(QLatin1String("entry_class_state_info"))),
                                        QStringLiteral("知道了"));
        if (!gone())
            closeWithoutAsking(6);
        return false;
    }

    const qint64 end =
        dateStringToSecs(CDataHelper::jsonValueToString(reply.value(QLatin1String("course_end_time"))), kStartTimeFormat);
    // The clock gives milliseconds and the end time is in seconds, hence the division before
    // subtracting. Ending later than planned is tolerated up to the limit, and other class types
    // are not checked at all.
    if (mType == kRtmpBigClass && currentTimeMillis() / 1000 - end > kOverdueBigClassSecs) {
        CDialogManager::oneButtonDialog(this, QString(), QStringLiteral("已超过课堂预设结束时间15分钟，课程即将结束。"),
                                        QStringLiteral("知道了"));
        if (!gone())
            closeWithoutAsking(6);
        return false;
    }

    // Cleared on each entry, so an earlier answer cannot carry over to a course for which the
    // question is not asked.
    keepBoard = false;
    CourseDetailBean *current = classStartCourse();
    // The board is offered only for the very same course and schedule, last held in mode 0. Both
    // ids must match because one course can have several schedules; a text that is no number
    // becomes -1 and so fails to match a real id.
    if (current && idFromText(current->course_id) == mCourseID
        && idFromText(current->course_schedule_id) == mCourseScheduleID && current->mPlayMode == 0) {
        const int answer = CDialogManager::twoButtonDialog(this, QString(), QStringLiteral("保存这节课之前的板书？"),
                                                           QStringLiteral("保留板书"), QStringLiteral("重新开始"));
        // keepBoard is a member, so this test has to come before the answer is stored.
        if (gone())
            return false;
        // Only the first button keeps the board; a dismissed box starts afresh.
        keepBoard = answer == 0;
        // The board is the last entry's; the tokens, times, prices and
        // students are this entry's.
        if (keepBoard)
            current->takeEntry(reply);
    }

    if (!keepBoard) {
        // The old record is freed here, and with it the board it held; pointers into it are dead
        // from this line on. The payment question comes after the swap because it reads price,
        // balance and students from the new record.
        delete TQDataModelBean::m_pOngoingCourse;
        TQDataModelBean::m_pOngoingCourse = new CourseDetailBean(reply);
        // True means the teacher declined. A kept board does not come through here and is not
        // asked again.
        if (confirmPayForCommunication()) {
            if (!gone())
                closeWithoutAsking(0);
            return false;
        }
        // The payment box may have been answered after the window went, so consent alone is not
        // enough to go on.
        if (gone())
            return false;
    }
    return true;
}

// Sets the exit count before the close, because a count of 0 or more lets the close go through
// without its question. The timer is bound to this window, so the call is dropped if the window is
// destroyed first.
void TQLiveBroadCastActivity::closeWithoutAsking(int exitClassTimes)
{
    mExitClassTimes = exitClassTimes;
    // Not from inside the reply: the view model that is still emitting it
    // goes with the window.
    QTimer::singleShot(0, this, &QWidget::close);
}

// Returns true when the class must not start. Where there is nothing to ask, such as no duration,
// no student or a class whose fees the teacher does not pay, it returns false and the class goes
// on.
bool TQLiveBroadCastActivity::confirmPayForCommunication()
{
    const CourseDetailBean *current = classStartCourse();
    if (!current || current->courseDurationSecs <= 0 || !current->isPayForCommunication())
        return false;
    const int students = current->participants.size();
    const double ratePerMinute = current->price_per_hour / 60.0;
    // Besides skipping the question for tiny prices, this keeps the divisor below at 1 or more.
    if (students < 1 || ratePerMinute < 1.0)
        return false;
    // With a balance of 60000 fen, 5 students and 6000 an hour, the rate is 100 a minute each, so
    // 60000 / 500 gives 120 minutes. The cast drops a started minute rather than promising it.
    const int minutes = int(current->l_balance / (students * ratePerMinute));
    const QString text = balanceText(current->l_balance, students, minutes)
                         + QStringLiteral("，(注意: 课程一旦开始，将无法更改代缴通讯费设置)");
    const int answer = CDialogManager::twoButtonDialog(this, QStringLiteral("本堂课将由您代缴正式学生的通讯费"), text,
                                                       QStringLiteral("开始上课"), QStringLiteral("取消"));
    // Only "开始上课" is consent to pay every student's fee; "取消", Escape or
    // closing the box keep the class from starting.
    return answer != 0;
}

// The 'g' format with 12 digits drops trailing zeros: 60000 fen shows as 600 and 12345 as 123.45.
QString TQLiveBroadCastActivity::balanceText(double balanceFen, int students, int minutes)
{
    // The service counts the balance in fen; both boxes show yuan.
    return QStringLiteral("当前余额%1元，本节课正式生人数%2人，预计可以使用%3分钟")
        .arg(QString::number(balanceFen / 100.0, 'g', 12))
        .arg(students)
        .arg(minutes);
}

void TQLiveBroadCastActivity::showBalanceWarning(double balance, double unused)
{
    Q_UNUSED(unused)
    const CourseDetailBean *current = classStartCourse();
    // An exit count of 0 or more means the class is already closing, so no box is put in its way.
    if (mExitClassTimes >= 0 || !current || current->pay_for_communication == 0)
        return;
    // Counts the students online now and not in the black room, unlike the question before class,
    // which counts all participants. The estimate therefore moves as students come and go.
    const int students = current->getOnlineStudentsNotInBlackRoom().size();
    const double ratePerMinute = current->price_per_hour / 60.0;
    if (students < 1 || ratePerMinute < 1.0)
        return;
    const int minutes = int(balance / (students * ratePerMinute));
    // Works on whole minutes: at 100 a minute each for 5 students, 2400 fen gives 4 and warns,
    // while 2500 gives 5 and stays quiet.
    if (minutes >= 5)
        return;
    CDialogManager::showOneButtonDialog(this, QString(), balanceText(balance, students, minutes),
                                        QStringLiteral("确定"), 5);
}

void TQLiveBroadCastActivity::showSpeakingModeNotice()
{
    CourseDetailBean *current = classStartCourse();
    // Only mode 0 has a speaking mode to choose; a recorded lesson or a rehearsal leaves here
    // without a notice.
    if (!current || current->mPlayMode != 0)
        return;
    // A class exactly at the limit still speaks freely. The choice goes to the default, to the
    // participants already listed and to the top menu, which must agree with one another.
    const bool freeSpeaking = current->participants.size() <= kSpeakingModeLimit;
    current->mDefaultStudentAudioOn = freeSpeaking;
    current->setParticipantsShouldAudioOn(freeSpeaking);
    const QString text = freeSpeaking
                             ? QStringLiteral("本节课正式生不到10人，我们默认为你切换到自由发言模式。\n你可以在“课堂设置”里随时切换此设置")
                             : QStringLiteral("本节课正式生超过10人，我们将默认为你切换到禁言模式。\n你可以在“课堂设置”里随时切换此设置");
    CDialogManager::showOneButtonDialog(this, QStringLiteral("提示"), text, QStringLiteral("我知道了"), 10);
    if (m_pTopMenuObject)
        m_pTopMenuObject->setFreeTalkEnable(freeSpeaking);
    current->mFreeTalkEnabled = true;
    current->mSessionStatusDue += 1;
}

void TQLiveBroadCastActivity::emitCourseType()
{
    const CourseDetailBean *current = classStartCourse();
    if (current)
        emit setCourseType_signal(current->isSpeedMode(), current->isOrgCourse(), current->isBigClass());
}

// Connection ------------------------------------------------------------------

void TQLiveBroadCastActivity::resetCourseAndConnect()
{
    // The order matters: the participants' state from the last session is reset before the new one
    // is reported and connected, and handleRtcType sets up the manager before
    // connectToRealTimeNetworks loads engines from it.
    if (CourseDetailBean *current = classStartCourse())
        current->resetParticipantsForNewSession();
    reportOnlineToServer();
    beforeTeaching();
    handleRtcType();
    connectToRealTimeNetworks();
}

void TQLiveBroadCastActivity::reportOnlineToServer()
{
    reportPresenceToServer(5, "get_on_line_class_windows", 0);
}

void TQLiveBroadCastActivity::beforeTeaching()
{
    CLog::print(QStringLiteral("TQLiveBroadCastActivity::beforeTeaching"));
    CourseDetailBean *current = classStartCourse();
    // Each step here checks its own objects, so a window without a user list, board or download
    // manager still gets the other preparations.
    if (m_pUserListManager && current)
        emit m_pUserListManager->updateRotateSettingData_signal(current->mStageCapacity, current->mRotationSeconds);
    if (const LiveConfig *config = LiveConfig::getInstance(); config && current)
        current->mTeacherHeadImage = config->live_profile.toStdString();
    // The board's manager is handed over before the networks connect, so the writing manager
    // already has it when the class begins.
    if (m_pContext && m_pContext->m_pStudentWritingManager && m_pDrawLayout)
        m_pContext->m_pStudentWritingManager->setDrawManager(m_pDrawLayout->drawManager());
    if (m_pContext && m_pContext->m_pDownloadManager)
        m_pContext->m_pDownloadManager->initMaterialDownloadTasks(true);
}

void TQLiveBroadCastActivity::handleRtcType()
{
    const CourseDetailBean *current = classStartCourse();
    // Without a course the channel counts as 0 and takes the second branch. Channel 1 calls init
    // with 1 and 4; every other value calls it with 3 and 5.
    const int dataChannel = current ? current->data_channel : 0;
    CLog::log(QStringLiteral("check agora data channel is %1, now data channel is %2").arg(1).arg(dataChannel),
              QStringLiteral("TQLiveBroadCastActivity::handleRtcType"));
    TQRealTimeManager *manager = m_pContext ? m_pContext->m_pRealTimeManager : nullptr;
    const bool agora = dataChannel == 1;
    if (manager)
        manager->init(mType, agora ? 1 : 3, agora ? 4 : 5);
    if (m_pRecordVideoPlayerLayout)
        m_pRecordVideoPlayerLayout->setState(mType);
}

void TQLiveBroadCastActivity::connectToRealTimeNetworks()
{
    const qint64 now = currentTimeMillis();
    // Refuses a second connection within kConnectGuardMs of the last. A stamp of 0 means none was
    // made yet, so the first attempt passes.
    if (mLastConnectTime > 0 && now - mLastConnectTime <= kConnectGuardMs) {
        CLog::error(QStringLiteral("TQLiveBroadCastActivity::connectToRealTimeNetworks connect RTC/RTM error for time %1-%2")
                        .arg(now)
                        .arg(mLastConnectTime),
                    QStringLiteral("TQLiveBroadCastActivity::connectToRealTimeNetworks"));
        return;
    }
    TQRealTimeManager *manager = m_pContext ? m_pContext->m_pRealTimeManager : nullptr;
    if (!manager)
        return;
    // Stamped after the manager check: a call that found no manager does not block the next real
    // attempt. The delegate is set before either engine loads, so that their reports have a
    // receiver.
    mLastConnectTime = now;
    manager->setDelegate(m_pRealTimeInterface);

    if (manager->isRTCInterrupted()) {
        CLog::print(QStringLiteral("TQLiveBroadCastActivity::connectToRealTimeNetworks restarting rtc engine on resume"));
        // An interrupted engine is left now but not loaded in the same breath. The flag asks
        // timedPostDelayCheck to load it once kMediaReloadGapMs has passed since the last load.
        manager->leaveRTCManager();
        mNeedLoadRTC = true;
        startPostDelayTimer(kPostDelayReloadMs);
    } else {
        loadMediaEngine();
    }

    if (manager->isDataChannelInterrupted()) {
        CLog::print(QStringLiteral("TQLiveBroadCastActivity::connectToRealTimeNetworks restarting data engine on resume"));
        manager->leaveDataChannelManager();
        mNeedLoadDataChannel = true;
        startPostDelayTimer(kPostDelayReloadMs);
    } else {
        CLog::print(QStringLiteral("TQLiveBroadCastActivity::connectToRealTimeNetworks start data engine"));
        // The stamp goes with the load, since the tick measures its reload gap from here. The
        // interrupted branch loads nothing and so leaves the stamp alone.
        mLastDataChannelLoadTime = now;
        manager->loadDataChannel();
    }
    mConnectedOnce = true;
}

void TQLiveBroadCastActivity::loadMediaEngine()
{
    TQRealTimeManager *manager = m_pContext ? m_pContext->m_pRealTimeManager : nullptr;
    if (!manager)
        return;
    // The observer of the engine the manager chose, whatever a later course
    // record says.
    TQCaptureAudioAgoraThread *classAudio = nullptr;
    // Type 3 gets the Tessel observer and any other type the Agora one. The observer is set before
    // loadRTC, so the engine does not start without it.
    if (manager->getRtcType() == 3) {
        manager->setTesselAudioFrameObserver(m_pTesselAudioObserver);
        classAudio = m_pTesselAudioObserver;
    } else {
        manager->setAgoraAudioFrameObserver(m_pAgoraAudioObserver);
        classAudio = m_pAgoraAudioObserver;
    }
    // The recording hears the class through the chosen engine's observer.
    if (m_pLiveRecorderManager)
        m_pLiveRecorderManager->setAudioCapture(classAudio);
    // Stamped inside this method, so that the first load and each retry from the tick alike push
    // the next retry back by the full gap.
    mLastMediaLoadTime = currentTimeMillis();
    manager->loadRTC();
}

void TQLiveBroadCastActivity::handleDataConnectFailure()
{
    CLog::log(QStringLiteral("rtm disconnected or login failed"),
              QStringLiteral("TQLiveBroadCastActivity::handleDataConnectFailure"));
    // Nothing is reloaded here: the tick does it, and only in mode 0 and after the gap. While this
    // flag stands, it also holds back the forced start.
    mNeedLoadDataChannel = true;
    startPostDelayTimer(kPostDelayReloadMs);
}

void TQLiveBroadCastActivity::handleMediaConnectFailure()
{
    CLog::log(QStringLiteral("rtc join refused"), QStringLiteral("TQLiveBroadCastActivity::handleMediaConnectFailure"));
    // Repeated refusals merely set the flag again, so they end in one reload per gap and not in
    // one per refusal.
    mNeedLoadRTC = true;
    startPostDelayTimer(kPostDelayReloadMs);
}

// All the delayed work shares this one timer. QBasicTimer drops its running interval when started
// again, so the latest caller decides the pace for everyone.
void TQLiveBroadCastActivity::startPostDelayTimer(int intervalMs)
{
    if (m_pPostDelayTimer)
        m_pPostDelayTimer->start(intervalMs, this);
}

bool TQLiveBroadCastActivity::isPostDelayTimerActive() const
{
    return m_pPostDelayTimer && m_pPostDelayTimer->isActive();
}

// One tick of the shared delayed work: count, force the start, redraw, reload engines, ask for a
// stream address, then decide whether to stop and whether to exit. The stop test comes after the
// work so that it sees the flags as this tick left them.
void TQLiveBroadCastActivity::timedPostDelayCheck()
{
    CLog::printf("TQLiveBroadCastActivity::timedPostDelayCheck m_pPostDelayTimer mCheckForceStartTeaching=%d "
                 "mNeedLoadRTC=%d mNeedLoadDataChannel=%d retryTimes=%d, mNeedDeferRedraw=%d, mExitClassTimes=%d "
                 "mTimeAcc=%d, mReconnectRtmpTimeLeft=%d",
                 int(mCheckForceStartTeaching), int(mNeedLoadRTC), int(mNeedLoadDataChannel), retryTimes,
                 int(mNeedDeferRedraw), mExitClassTimes, mTimeAcc, mReconnectRtmpTimeLeft);
    CourseDetailBean *current = classStartCourse();
    const bool live = current && current->mPlayMode == 0;

    // Ticks count only while a forced start is awaited. The start is tried at multiples of
    // kForceStartTicks, so if a condition fails at one multiple it is tried again a whole round
    // later, not on the next tick.
    if (mCheckForceStartTeaching)
        ++mPostDelayTicks;
    // Runs 2, 1, 0, -1: the address is requested on the tick that reaches 0, and the next tick
    // moves to -1, meaning idle, so one count-down does not ask twice.
    if (mReconnectRtmpTimeLeft >= 0)
        --mReconnectRtmpTimeLeft;

    // A media join that keeps being refused is retried meanwhile; it does not
    // hold the forced start back.
    if (mPostDelayTicks % kForceStartTicks == 0 && mCheckForceStartTeaching && !mNeedLoadDataChannel
        && mExitClassTimes < 0 && retryTimes < 1 && live) {
        // Cleared before the call so that the forced start is not tried a second time.
        mCheckForceStartTeaching = false;
        checkForceStartTeaching();
        // The forced start opens a box, and the window may have quit by the time control returns.
        if (mQuitDone)
            return;
    }

    if (mNeedDeferRedraw && mTimeAcc > 0) {
        // mTimeAcc is set to 0 when teaching starts, so a deferred redraw waits until the class
        // clock has moved. The flag is cleared first: a new request raised during the redraw would
        // survive.
        mNeedDeferRedraw = false;
        drawAreaSizeChanged();
    }

    TQRealTimeManager *manager = m_pContext ? m_pContext->m_pRealTimeManager : nullptr;
    const qint64 now = currentTimeMillis();
    if (live && mNeedLoadRTC && now - mLastMediaLoadTime > kMediaReloadGapMs) {
        // The flag is cleared before the load, so a refusal reported during it sets the flag anew
        // and is not lost.
        mNeedLoadRTC = false;
        loadMediaEngine();
    }
    if (live && mNeedLoadDataChannel && now - mLastDataChannelLoadTime > kDataChannelReloadGapMs) {
        // Unlike the media path, where loadMediaEngine stamps itself, the data channel's load time
        // has to be stamped here, or the gap would no longer space the retries.
        mLastDataChannelLoadTime = now;
        mNeedLoadDataChannel = false;
        if (manager)
            manager->loadDataChannel();
    }
    // The RTMP count-down ran out: ask for a fresh address.
    if (mReconnectRtmpTimeLeft == 0)
        requestRtmpUrl();

    // -1 means no exit is planned. A count started at 0 reaches 6 on the sixth tick, which gives
    // students that long to come back.
    if (mExitClassTimes >= 0)
        ++mExitClassTimes;

    // A forced start still to come keeps the tick alive until it has run,
    // whatever else is pending.
    const bool forceStartPending =
        mCheckForceStartTeaching && live && !(m_pContext && m_pContext->teachingStarted);
    // The timer stops only when nothing is left to do. A running exit count from 0 to 5 keeps it
    // alive; at 6 it may stop, because the exit is settled just below in this same tick.
    if (retryTimes < 1 && !mNeedDeferRedraw && !mNeedLoadRTC && !mNeedLoadDataChannel && !forceStartPending
        && (mExitClassTimes < 0 || mExitClassTimes > 5) && mReconnectRtmpTimeLeft < 0 && m_pPostDelayTimer) {
        CLog::printf("TQLiveBroadCastActivity::timedPostDelayCheck m_pPostDelayTimer stop");
        m_pPostDelayTimer->stop();
    }

    if (mExitClassTimes >= 6 && current) {
        if (!current->hasOnlineStudentOrBystander()) {
            CLog::printf("TQLiveBroadCastActivity::timedPostDelayCheck nostudent time enough, exit");
            close();
        } else {
            // Somebody came back in time: the exit is off. Left standing, the
            // count would make the teacher's own close skip its question, let
            // any later post-delay tick close the class unannounced, and keep
            // the empty-room count past the value that shows the shade.
            CLog::printf("TQLiveBroadCastActivity::timedPostDelayCheck student online, exit dropped");
            mExitClassTimes = -1;
            mTimeAccEmptyRoom = 0;
        }
    }
}

// Teaching --------------------------------------------------------------------

void TQLiveBroadCastActivity::startTeachingOrLearning()
{
    if (!m_pContext || m_pContext->teachingStarted)
        return;
    // Set before anything else: several reports and the forced start can all lead here, and
    // whichever comes second must turn back at the check above.
    m_pContext->teachingStarted = true;
    // The off-line report counts the class's seconds from here.
    mClassStartTime = currentTimeMillis();
    CourseDetailBean *current = classStartCourse();
    CLog::printf("TQLiveBroadCastActivity::startTeaching course type : %s",
                 current ? current->course_category_type.c_str() : "");

    if (m_pDrawLayout)
        m_pDrawLayout->setDrawingEnabled(true, std::string());
    emit courseDetailInitDonw_signal();
    mTimeAcc = 0;
    mStatusTimerRunning = true;
    if (m_pStatusTimer)
        m_pStatusTimer->start(1000, this);

    // A camera already held by the context is reused with its connections. Making it anew, or
    // connecting again, would deliver each frame to the preview twice.
    if (!m_pContext->m_pCameraPlayer) {
        auto *camera = new TQCameraPlayer(m_pContext->m_pBinaryTransporter, current && current->isImageVideoMode());
        camera->setRealTimeManager(m_pContext->m_pRealTimeManager);
        if (m_pVideoPreview)
            connect(camera, &TQCameraPlayer::requestRenderFrame, m_pVideoPreview, &TQPreviewView::deliverVideoFrame);
        m_pContext->m_pCameraPlayer = camera;
    }
    if (current) {
        // The camera runs from the start whichever report started the class,
        // as it does again after a screen share.
        current->mTeacherVideoOff = !(LiveConfig::getInstance()->isCameraOn() && current->isRtcVideoEnabled());
        if (!current->mTeacherVideoOff && !m_pContext->m_pCameraPlayer->isPreviewing())
            m_pContext->m_pCameraPlayer->startPreview();
    }

    // Students who came online before teaching started were not let into
    // the video room (the adapter waits for the start): fill it now.
    if (m_pUserListInterface)
        m_pUserListInterface->fitVideoRoomToCapacity();

    TQDrawManager *manager = m_pDrawLayout ? m_pDrawLayout->drawManager() : nullptr;
    MaterialDetailBean *material = current ? current->m_pOngoingMaterial : nullptr;
    // Restoring needs all three: the teacher's choice, a material that was open and a board. If
    // one is missing, the class opens on the default material with a cleared board.
    if (keepBoard && material && manager) {
        CLog::log(QStringLiteral("handle reenter class, restore origin draw"),
                  QStringLiteral("TQLiveBroadCastActivity::startTeachingOrLearning"));
        const int teacher = classTeacherId();
        const int materialId = int(material->materialId);
        const int page = material->mOngoingPageIndex;
        const int storedOffset = material->m_pOngoingPage ? material->m_pOngoingPage->mPageState.topOffset : 0;
        // The page is turned first, because the scroll and the erase that follow are meant for
        // that page.
        manager->requestTurnPage(materialId, 0, page, teacher);
        // Width, height and offset carry the same factor 4, so they stay in proportion: a board
        // 1000 wide at zoom 0.5 is sent as 2000, and a stored offset of 30 as 120. Changing one
        // factor alone would scroll the page to the wrong place.
        manager->queueMoveUpDown(materialId, page, int(mBoardSize.width() * manager->zoom() * 4),
                                 int(mBoardSize.height() * manager->zoom() * 4), storedOffset * 4, 0, 0, 0, false,
                                 teacher);
        auto *erase = new TQDrawActionEraseBlackBoard();
        erase->eraseTime = secsSinceReferenceDate();
        manager->queueAction(erase);
        emit pageChange(materialId, page, int(material->mFileItems.size()));
        drawAreaSizeChanged();
    } else {
        clearAllAndOpenDefaultMaterial();
    }
    if (m_pMethodService)
        m_pMethodService->requestPermissionInfo(true);
}

void TQLiveBroadCastActivity::clearAllAndOpenDefaultMaterial()
{
    CourseDetailBean *current = classStartCourse();
    if (current)
        current->clearDrawings();
    // The clear-all goes out even when there is no board here; only the page selection further
    // down needs a course and a board.
    if (m_pContext && m_pContext->m_pRealTimeManager)
        m_pContext->m_pRealTimeManager->sendControlAction(new TQControlClearAll());
    TQDrawManager *manager = m_pDrawLayout ? m_pDrawLayout->drawManager() : nullptr;
    if (!current || !manager)
        return;
    const std::pair<qint64, int> opening = current->getDefaultMaterialAndPage();
    manager->queueSelectMaterialInstruction(opening.first, opening.second, classTeacherId(), true);
    // The selection waits in the board's queue, so the board still reports
    // the page before it: the page control gets the opened page and the
    // material's own count.
    int pageCount = 0;
    // qAsConst keeps the loop from detaching, and so copying, a shared Qt list. If the opening
    // material is not in the list, the count stays 0.
    for (const MaterialDetailBean *material : qAsConst(current->course_materials)) {
        if (material->materialId == opening.first)
            pageCount = int(material->mFileItems.size());
    }
    emit pageChange(int(opening.first), opening.second, pageCount);
    manager->reinitCurrentTool();
}

void TQLiveBroadCastActivity::checkForceStartTeaching()
{
    if (!m_pContext || m_pContext->teachingStarted)
        return;
    // The two connection flags are only logged. The class starts with either network down, and the
    // box afterwards tells the teacher what may not work.
    if (!m_pContext->dataConnected)
        CLog::printf("TQLiveBroadCastActivity::checkForceStartTeaching: data channel not connected");
    if (!m_pContext->mediaConnected)
        CLog::printf("TQLiveBroadCastActivity::checkForceStartTeaching: media/RTC channel not connected");
    startTeachingOrLearning();
    CDialogManager::showOneButtonDialog(
        this, QString(),
        QStringLiteral("直播网络服务可能有问题。如果开始上课后学生看不到板书或者您看不到/听不到学生，请退出课堂，重新进入"),
        QStringLiteral("知道了"), 5);
}

void TQLiveBroadCastActivity::scheduleAutoRecordCheck()
{
    // Bound to this window, so a window closed during the delay is not called back.
    QTimer::singleShot(kAutoRecordDelayMs, this, &TQLiveBroadCastActivity::lbca_checkAutoRecord);
}

void TQLiveBroadCastActivity::lbca_checkAutoRecord()
{
    if (!m_pGlobalConfig || !m_pGlobalConfig->autoRecord())
        return;
    // Only a live class is recorded. The other known types tell the teacher why the setting has no
    // effect, and an unknown type passes silently.
    switch (mType) {
    case kLiveClass:
        CDialogManager::toast(this, QStringLiteral("已启用自动录屏"), 3000);
        startRecordVideo();
        break;
    case kRecordedLesson:
        CDialogManager::toast(this, QStringLiteral("录播课停止自动录屏"), 3000);
        break;
    case kRehearsal:
        CDialogManager::toast(this, QStringLiteral("磨课状态下停止自动录屏"), 3000);
        break;
    case kRtmpBigClass:
        CDialogManager::toast(this, QStringLiteral("微信大班课停止自动录屏"), 3000);
        break;
    default:
        break;
    }
}

void TQLiveBroadCastActivity::startRtmpPublish(const QString &url)
{
    RtmpPublisher &publisher = RtmpPublisher::instance();
    // The receiver and the address must be in place before StartThread, which begins to use them.
    publisher.setInterface(m_pRtmpPublisherInterface);
    publisher.setStreamAddress(url.toStdString());
    if (publisher.StartThread()) {
        // Once a class: each reconnection tries the microphone again.
        if (publisher.isSoundSilent() && !mSilentStreamToldOnce) {
            mSilentStreamToldOnce = true;
            CDialogManager::toast(this, QStringLiteral("麦克风不可用，直播暂时没有声音"), 3000);
        }
        return;
    }
    CLog::error(QStringLiteral("rtmp publisher not started: %1").arg(QString::fromStdString(publisher.errorText())),
                QStringLiteral("TQLiveBroadCastActivity::startRtmpPublish"));
    // A start that failed is a drop like any other: the teacher is told and
    // a fresh address is asked for after the count-down.
    lbca_rtmpPublisherDisconnect_slot();
}

// Failures ----------------------------------------------------------------------

void TQLiveBroadCastActivity::lbca_handleFailure_slot(Failure &f)
{
    CDialogManager::toast(this, f.getMessageForUser(), 3000);
}

// Live stream --------------------------------------------------------------------

void TQLiveBroadCastActivity::checkLiveInfo()
{
    CLog::printf("%s:checkLiveInfo", "[COURSE_LIVE]");
    const CourseDetailBean *current = classStartCourse();
    if (m_pBroadcastViewModel && current)
        m_pBroadcastViewModel->getCourseLiveStreamInfo(QString::fromStdString(current->course_schedule_id));
}

void TQLiveBroadCastActivity::lbca_handleGetCourseLiveStreamInfo_slot(QJsonObject &reply)
{
    CLog::print(QStringLiteral("lbca_handleGetCourseLiveStreamInfo_slot"));
    onCourseLiveStreamInfoGet(TQLiveStreamInfo::fromJson(reply));
}

void TQLiveBroadCastActivity::onCourseLiveStreamInfoGet(TQLiveStreamInfo info)
{
    CLog::printf("%s:onCourseLiveStreamInfoGet seconds_to_start=%d duration=%d", "[COURSE_LIVE]",
                 info.seconds_to_start, info.duration);
    // The polled answer joins the path that the course detail takes on entry, so both apply the
    // same rules for not started, running and ended.
    setupLiveCourse(info);
}

void TQLiveBroadCastActivity::setupLiveCourse(TQLiveStreamInfo info)
{
    // The information is a copy, so this change stays here. Without it a missing duration would
    // look like an ended lesson: begun 3600 seconds ago with duration 0 sums to -3600, but with
    // 100000 it sums to 96400 and goes on.
    if (info.duration < 1)
        info.duration = 100000;
    CLog::printf("%s:setupLiveCourse seconds_to_start=%d duration=%d stream=%s course_schedule_status=%d",
                 "[COURSE_LIVE]", info.seconds_to_start, info.duration, info.stream.toUtf8().constData(),
                 info.course_schedule_status);
    // A running lesson without an address is not played, since there is nothing to open.
    if (info.course_schedule_status == 2 && !info.stream.isEmpty() && m_pRecordVideoPlayerLayout)
        m_pRecordVideoPlayerLayout->playLiveStream(info.stream, TQRecordVideoPlayerLayout::kLive);
    if (info.course_schedule_status == 1) {
        if (m_pRecordVideoPlayerLayout)
            m_pRecordVideoPlayerLayout->playLiveStream(QString(), TQRecordVideoPlayerLayout::kNotStarted);
        // Fires five seconds after the planned start: 60 seconds ahead gives 65000 ms. A start 10
        // seconds past gives -5000, which is clamped to 0. The qint64 product cannot overflow as
        // an int one would.
        if (m_pLiveInfoTimer)
            m_pLiveInfoTimer->start(clampedInterval(qint64(info.seconds_to_start) * 1000 + 5000), this);
    }
    // A test of its own, not an else: it overrides the states above when the time is up. Begun
    // 5400 seconds ago with a duration of 3600 sums to -1800, so it has ended; begun 1800 seconds
    // ago it sums to 1800 and goes on.
    if (qint64(info.seconds_to_start) + info.duration < 1 || info.course_schedule_status == 4) {
        if (m_pRecordVideoPlayerLayout)
            m_pRecordVideoPlayerLayout->playLiveStream(QString(), TQRecordVideoPlayerLayout::kEnded);
        // The 10000 ms match the ten seconds named in the toast; change both together.
        if (m_pCloseTimer)
            m_pCloseTimer->start(10000, this);
        CDialogManager::toast(nullptr, QStringLiteral("直播已经结束,10秒后退出"), 3000);
    }
}

void TQLiveBroadCastActivity::updateSecondsToStart()
{
    const CourseDetailBean *current = classStartCourse();
    if (!current)
        return;
    const qint64 start = dateStringToSecs(QString::fromStdString(current->course_time), kStartTimeFormat);
    // Reaches 0 at 840 seconds, or 14 minutes, before the start, and is negative after that. At
    // 9:30 for a 10:00 class it is 1800 - 840 = 960.
    const qint64 seconds = start - currentTimeMillis() / 1000 - 840;
    // The bound is applied in 64 bits before the cast, so a start time far away is held at the end
    // of int and does not wrap to the other sign.
    mRehearsalSecondsToStart = int(qBound<qint64>(INT_MIN, seconds, INT_MAX));
}
