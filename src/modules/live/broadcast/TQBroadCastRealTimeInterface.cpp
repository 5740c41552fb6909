// The networks, presence, statistics and the teacher's own media. What
// students send is in TQBroadCastRealTimeInterfaceActions.cpp.
#include "modules/live/broadcast/TQBroadCastRealTimeInterface.h"

#include "actions/TQActionsFromNet.h"

#include "base/dialog/CDialogManager.h"
#include "modules/live/audioplayer/TQLiveAudioPlayerLayout.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQBroadcastViewModel.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/TQParticipantLookups.h"
#include "modules/live/broadcast/TQStageTimeSpan.h"
#include "modules/live/broadcast/TQStageTimeTracker.h"
#include "modules/live/communications/TQCallQualityStats.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <QPointer>

#include <algorithm>

namespace {

// A video that decodes above this rate plays, whatever the engine said last.
constexpr int kPlayingDecodeFps = 5;
// How long the last reported video state must have stood before onRemoteVideoStats may overrule it
// from the decode rate.
constexpr qint64 kVideoStateSettleMs = 10000;
constexpr int kVideoPlaying = 2;
constexpr int kVideoOff = 0;
// Stored as the reason both for the teacher's own media changes and when the decode statistics
// overrule a student's reported state.
constexpr int kReasonLocal = 3;
constexpr int kTeacherVideoFallenBack = 5;
constexpr int kTeacherVideoRecovered = 6;

} // namespace

// The look-up helper gets a callback that sends the actual request. Context and view model are
// read when the callback runs, not now, so a look-up that comes while either is missing sends
// nothing.
TQBroadCastRealTimeInterface::TQBroadCastRealTimeInterface(TQBroadCastMethodService *methodService,
                                                           TQLiveBroadCastContext *context)
    : TQLiveClassAccess(methodService, context)
    , m_lookups(new TQParticipantLookups([this](int userId) {
        TQLiveBroadCastContext *classContext = liveContext();
        if (classContext && classContext->m_pViewModel)
            classContext->m_pViewModel->requestCourseScheduleParticipant(classContext->courseScheduleID,
                                                                         QString::number(userId));
    }))
{
}

// Out of line: the held batches and the look-ups are complete types here.
TQBroadCastRealTimeInterface::~TQBroadCastRealTimeInterface() = default;

CourseDetailBean *TQBroadCastRealTimeInterface::course()
{
    return TQDataModelBean::m_pOngoingCourse;
}

int TQBroadCastRealTimeInterface::ownUserId()
{
    // The login id is text; toInt yields 0 when it is empty or not a number, so 0 stands for no
    // usable own id.
    return LoginManager::getUserID().toInt();
}

TQUserListManager *TQBroadCastRealTimeInterface::userListManager() const
{
    TQLiveBroadCastActivity *window = methodService()->getActivity();
    return window ? window->userListManager() : nullptr;
}

void TQBroadCastRealTimeInterface::refreshStudentList(bool sort) const
{
    if (TQUserListManager *list = userListManager())
        list->updateStudentVideoSession(sort);
}

CParticipantBean *TQBroadCastRealTimeInterface::ownParticipant() const
{
    CourseDetailBean *currentCourse = course();
    return currentCourse ? currentCourse->getParticipant(ownUserId()) : nullptr;
}

// Common entry for presence and media-state events: it lets the class take note of the user,
// starts a look-up when checkStudentStatus asks for one, and otherwise tries to admit waiting
// users if this one is queued. The result may be null, and every caller has to stop then.
CParticipantBean *TQBroadCastRealTimeInterface::participantSeen(long uid, bool mayMoveBystander)
{
    CourseDetailBean *currentCourse = course();
    if (!currentCourse)
        return nullptr;
    if (currentCourse->checkStudentStatus(uid, mayMoveBystander, channelJoinOrder(int(uid))))
        requestParticipantInfo(int(uid));
    else if (currentCourse->isWaitingForPlace(uid))
        admitWaitingUsers();
    // Fetched only after the steps above, because the status check and the admissions may change
    // which record the class holds for this id.
    CParticipantBean *participant = currentCourse->getParticipant(uid);
    return participant;
}

bool TQBroadCastRealTimeInterface::inMessageChannel(int userId) const
{
    const TQRealTimeManager *manager = liveContext()->m_pRealTimeManager;
    return manager && manager->isInMessageChannel(userId);
}

// Gives 0 when there is no manager. admitWaitingUsers reads 0 as not being in the message channel,
// so nobody counts as present without a manager.
quint64 TQBroadCastRealTimeInterface::channelJoinOrder(int userId) const
{
    const TQRealTimeManager *manager = liveContext()->m_pRealTimeManager;
    return manager ? manager->messageChannelJoinOrder(userId) : 0;
}

// Fills free places from the queue. Each pass admits one user and starts his look-up; the loop
// ends when admitNextWaiting returns 0. It is called wherever a look-up ends, since that may have
// freed a place.
void TQBroadCastRealTimeInterface::admitWaitingUsers()
{
    CourseDetailBean *currentCourse = course();
    if (!currentCourse)
        return;
    const auto inChannel = [this](qint64 userId) { return channelJoinOrder(int(userId)) > 0; };
    while (const qint64 userId = currentCourse->admitNextWaiting(inChannel))
        requestParticipantInfo(int(userId));
}

void TQBroadCastRealTimeInterface::requestParticipantInfo(int userId)
{
    // The look-up is told whether the user is in the message channel at this moment; the value is
    // a snapshot and is not refreshed here later.
    m_lookups->ask(userId, inMessageChannel(userId));
}

// The service has listed the user. The look-up is closed first, then joins his record lacks are
// replayed from what the channels know, then the result is passed on, and last the next waiting
// user is admitted.
void TQBroadCastRealTimeInterface::participantListed(int userId)
{
    m_lookups->answered(userId);
    CourseDetailBean *currentCourse = course();
    CParticipantBean *participant = currentCourse ? currentCourse->getParticipant(userId) : nullptr;
    TQRealTimeManager *manager = liveContext()->m_pRealTimeManager;
    // His joins may have reached only a record the class has let go since
    // (a refusal the service has corrected): the channels still know him.
    if (participant && manager) {
        // The replay goes through userGetOnlineData, which asks for device permissions itself. The
        // other branch covers a user whose data join is already on record: he may have been passed
        // over while not yet vouched for, so he is asked now.
        if (!participant->mClassJoinedInData && manager->isInMessageChannel(userId))
            userGetOnlineData(userId);
        else if (participant->mClassJoinedInData && methodService())
            methodService()->requestPermissionOnJoin(userId);
        // Data and media joins are replayed separately, since a user can be in one channel and not
        // the other.
        if (!participant->mClassJoinedInMedia && manager->isInMediaChannel(userId))
            userGetOnlineRTC(userId);
    }
    participantLookedUp(userId, true);
    // His place is free.
    admitWaitingUsers();
}

// Handles a reply that need not contain the user's own listing. A record still marked "4" counts
// as a passing failure; otherwise the look-up is closed and reported as found or not found,
// depending on whether a record exists.
void TQBroadCastRealTimeInterface::participantAnswered(int userId)
{
    CourseDetailBean *currentCourse = course();
    const CParticipantBean *participant = currentCourse ? currentCourse->getParticipant(userId) : nullptr;
    if (participant && participant->bystander == "4") {
        // A reply without his record is no word on him: as a failure that
        // passes.
        if (!m_lookups->failed(userId))
            forgetWaitingUser(userId, false);
        return;
    }
    // Listed in another group than the students': known all the same.
    m_lookups->answered(userId);
    participantLookedUp(userId, participant != nullptr);
    admitWaitingUsers();
}

// Returns true only when the look-up is finally given up after a failure that is not a refusal. A
// refusal closes it at once and returns false; false also comes back while failed() still keeps
// the look-up going, and then the user stays as he is.
bool TQBroadCastRealTimeInterface::participantLookupFailed(int userId, const Failure &f)
{
    if (TQParticipantLookups::isRefusal(f)) {
        m_lookups->answered(userId);
        forgetWaitingUser(userId, true);
        return false;
    }
    if (m_lookups->failed(userId))
        return false;
    forgetWaitingUser(userId, false);
    return true;
}

// Drops the user's placeholder and reports him as not found, but only if there was one to drop.
// Waiting users are admitted in either case.
void TQBroadCastRealTimeInterface::forgetWaitingUser(int userId, bool refused)
{
    CourseDetailBean *currentCourse = course();
    if (currentCourse && currentCourse->forgetPlaceholder(userId, refused))
        participantLookedUp(userId, false);
    admitWaitingUsers();
}

// Networks ---------------------------------------------------------------------------

void TQBroadCastRealTimeInterface::mediaNetworkConnected()
{
    // Passed by address because updateNetworkStatus reads a null pointer as no news about that
    // network; the data side keeps its last known state.
    const bool connected = true;
    updateNetworkStatus(&connected, nullptr);
    CLog::log(QStringLiteral("[RTC] TQBroadCastRealTimeInterface::mediaNetworkConnected after updateNetworkStatus do "
                             "enableAudioVolumeIndication"));
    liveContext()->m_pRealTimeManager->enableAudioVolumeIndication(2000, 3, true);
    if (TQLiveBroadCastActivity *window = methodService()->getActivity())
        window->scheduleAutoRecordCheck();
}

void TQBroadCastRealTimeInterface::mediaNetworkConnectFailure()
{
    // A refused join is tried again, or the class stays without media.
    if (TQLiveBroadCastActivity *window = methodService()->getActivity())
        window->handleMediaConnectFailure();
}

void TQBroadCastRealTimeInterface::dataNetworkConnected()
{
    CLog::log(QStringLiteral("data connected for updateNetworkStatus"));
    const bool connected = true;
    updateNetworkStatus(nullptr, &connected);
}

void TQBroadCastRealTimeInterface::dataNetworkConnectFailure()
{
    if (TQLiveBroadCastActivity *window = methodService()->getActivity())
        window->handleDataConnectFailure();
}

// Merges the reports of two networks that connect in either order. If media connects first,
// dataConnected is still false and the method returns; the later data report finds both flags true
// and starts the class.
void TQBroadCastRealTimeInterface::updateNetworkStatus(const bool *mediaConnected, const bool *dataConnected)
{
    TQLiveBroadCastContext *context = liveContext();
    if (mediaConnected)
        context->mediaConnected = *mediaConnected;
    if (dataConnected)
        context->dataConnected = *dataConnected;
    if (!context->mediaConnected || !context->dataConnected)
        return;
    CLog::log(QStringLiteral("TQBroadCastRealTimeInterface::updateNetworkStatus startTeaching"));
    // The window starts teaching once per class; later reports return there.
    if (TQLiveBroadCastActivity *window = methodService()->getActivity())
        window->startTeachingOrLearning();
}

void TQBroadCastRealTimeInterface::logoutData()
{
    CLog::print(QStringLiteral("[RTM] TQBroadCastRealTimeInterface::logoutData"));
    if (TQLiveBroadCastActivity *window = methodService()->getActivity())
        window->logoutData();
}

void TQBroadCastRealTimeInterface::logoutRtc()
{
    CLog::print(QStringLiteral("[RTC] TQBroadCastRealTimeInterface::logoutRtc"));
    if (TQLiveBroadCastActivity *window = methodService()->getActivity())
        window->logoutRtc();
}

void TQBroadCastRealTimeInterface::onDataChannelKickout()
{
    // The box below runs while other events are handled, so the window may be destroyed meanwhile.
    // The guarded pointer then turns null, and nothing after the box may use a member of this
    // object.
    QPointer<TQLiveBroadCastActivity> window = methodService()->getActivity();
    if (!window)
        return;
    CDialogManager::oneButtonDialog(window, QStringLiteral("提示"), QStringLiteral("另外一台设备登录了您的账号在上课."),
                                    QStringLiteral("退出"), 10);
    CLog::log(QStringLiteral("user Kickout"));
    // The window may have quit while the box waited, and this adapter with it.
    if (window && !window->hasQuit())
        window->closeForKickout();
}

// Presence -----------------------------------------------------------------------------

void TQBroadCastRealTimeInterface::userGetOnlineRTC(long uid)
{
    CLog::printf("TQBroadCastRealTimeInterface::userGetOnlineRTC userId=%d", int(uid));
    // Media events pass true here and data-channel events pass false; checkStudentStatus receives
    // the flag and decides what it allows for a bystander.
    CParticipantBean *participant = participantSeen(uid, true);
    if (!participant)
        return;
    participant->mClassJoinedInMedia = true;
    participant->mTimeStampInBackground = 0;
    participant->mWritingEnabled = false;
    liveContext()->participantsChanged = true;
}

void TQBroadCastRealTimeInterface::userGetOfflineRTC(long uid)
{
    CLog::printf("TQBroadCastRealTimeInterface::userGetOfflineRTC userId=%d ", int(uid));
    CParticipantBean *participant = participantSeen(uid, true);
    if (!participant)
        return;
    participant->mClassJoinedInMedia = false;
    participant->mTimeStampInBackground = 0;
    participant->mTimeStampPermissionResponse = 0;
    if (participant->mAvgAudioVideoQuality)
        participant->mAvgAudioVideoQuality->clear();
    participant->mWritingEnabled = false;
    // While the data channel still holds him, losing media alone does not cost him his place. If
    // data went first, userGetOfflineData found media still joined and left the place alone, so
    // this call is the one that releases it.
    if (!participant->mClassJoinedInData)
        checkLiveRoomUserState(participant, false);
    liveContext()->participantsChanged = true;
}

void TQBroadCastRealTimeInterface::userGetOnlineData(long uid)
{
    CLog::printf("TQBroadCastRealTimeInterface::userGetOnlineData userId=%d", int(uid));
    CourseDetailBean *currentCourse = course();
    if (!currentCourse)
        return;
    CParticipantBean *participant = participantSeen(uid, false);
    if (!participant)
        return;
    // The student is asked for its device permissions at once (unless he
    // just was); an id the class does not track, or that the service has not
    // vouched for yet, is asked nothing (he is once it lists him).
    if (methodService() && participant->bystander != "4")
        methodService()->requestPermissionOnJoin(int(uid));
    // Must be set before checkLiveRoomUserState, which gives a place only to a student whose data
    // join is on record.
    participant->mClassJoinedInData = true;
    participant->mTimeStampInBackground = 0;
    participant->mWritingEnabled = false;
    // A rejoined client counts its time stamps afresh: a stamp from before,
    // even one far in the future, must not silence him.
    participant->restartClock();
    followAnsweringSpan(participant->mUserId, true);
    checkLiveRoomUserState(participant, true);
    liveContext()->participantsChanged = true;
}

void TQBroadCastRealTimeInterface::userGetOfflineData(long uid)
{
    CLog::printf("TQBroadCastRealTimeInterface::userGetOfflineData userId=%d", int(uid));
    // Gone before his turn to be looked up: what he sent goes with him.
    CourseDetailBean *currentCourse = course();
    // Settled before participantSeen below, which would otherwise find him still queued and could
    // start admitting users for someone who has just left. The queue is tried first, so he is
    // taken out of it even when he has no record.
    if (currentCourse && (currentCourse->stopWaitingForPlace(uid) || !currentCourse->getParticipant(uid)))
        participantLookedUp(int(uid), false);
    CParticipantBean *participant = participantSeen(uid, false);
    if (!participant)
        return;
    participant->mClassJoinedInData = false;
    followAnsweringSpan(participant->mUserId, false);
    checkLiveRoomUserState(participant, false);
    liveContext()->participantsChanged = true;
}

// Keeps a student's answering time in step with his presence: leaving closes his open span, and
// joining while a question is up starts a new one. A student who drops out and returns thus gets
// two spans, without the gap between them.
void TQBroadCastRealTimeInterface::followAnsweringSpan(int userId, bool online)
{
    CourseDetailBean *currentCourse = course();
    TQLiveBroadCastContext *context = liveContext();
    if (!currentCourse || !currentCourse->mStageTimeTracker || !context)
        return;
    const qint64 now = currentTimeMillis();
    if (!online) {
        // The question's end closes the spans of those still here only.
        currentCourse->mStageTimeTracker->closeOpenSpan(userId, TQStageTimeSpan::kAnswering, now);
        return;
    }
    // Any one of the three pointers means a question is up. The new span starts now and has -1 in
    // place of an end, to be closed later.
    if (context->m_pRunningMultiChoice || context->m_pChoiceQuestionDialog || context->m_pMultiChoiceQuestionDialog)
        currentCourse->mStageTimeTracker->addSpan(userId, TQStageTimeSpan::kAnswering, now, -1);
}

// Orders by entry time, earliest first, and on a tie puts the larger id first. With entries 100
// and 200 the first wins; with ids 7 and 9 both at 100, 9 comes first. Two equal records compare
// false both ways, as std::sort requires.
bool TQBroadCastRealTimeInterface::participantComparator(const CParticipantBean *a, const CParticipantBean *b)
{
    if (a->mVideoRoomEntryTimeStamp != b->mVideoRoomEntryTimeStamp)
        return a->mVideoRoomEntryTimeStamp < b->mVideoRoomEntryTimeStamp;
    return a->mUserId > b->mUserId;
}

// Adjusts the video room after a student comes or goes. It acts only once teaching has started,
// only for role 0, and not for newly added students; these early returns also skip the counter and
// the change flag at the end. The caller must have updated the join flags beforehand.
void TQBroadCastRealTimeInterface::checkLiveRoomUserState(CParticipantBean *participant, bool isOnline)
{
    CLog::printf("TQBroadCastRealTimeInterface::checkLiveRoomUserState check student %ld,%d,%d,%d,isOnline %d",
                 long(participant->mUserId), int(participant->mInsideBlackroom), int(participant->mClassJoinedInData),
                 int(participant->mSelectedToVideoRoom), int(isOnline));
    TQLiveBroadCastContext *context = liveContext();
    CourseDetailBean *currentCourse = course();
    if (!context->teachingStarted) {
        CLog::print(QStringLiteral("TQBroadCastRealTimeInterface::checkLiveRoomUserState teaching not start"));
        return;
    }
    if (participant->getRoleType() != 0) {
        CLog::printf("TQBroadCastRealTimeInterface::checkLiveRoomUserState student role not student: %d",
                     participant->getRoleType());
        return;
    }
    const auto sameUser = [participant](const CParticipantBean *p) { return p->mUserId == participant->mUserId; };
    if (std::any_of(currentCourse->mArrayOfNewlyAddedStudents.begin(),
                    currentCourse->mArrayOfNewlyAddedStudents.end(), sameUser)) {
        CLog::printf("TQBroadCastRealTimeInterface::checkLiveRoomUserState user(%ld) already exist.",
                     long(participant->mUserId));
        return;
    }
    TQUserListManager *list = userListManager();
    const std::string userIdText = participant->userBriefInfo.userId;
    if (isOnline) {
        // Once he has been handled, mInsideBlackroom is false, so a repeated online report skips
        // this block and does not add him twice.
        if (!participant->mInsideBlackroom && participant->mClassJoinedInData && !participant->mSelectedToVideoRoom) {
            // At capacity someone must leave before he can enter: with a capacity of 6 and 6 users
            // listed, an offline user is replaced, and if none is found (-1) nobody is added. With
            // 5 listed he is simply added.
            if (list && list->getRemoteUserCount() >= currentCourse->mStageCapacity) {
                const int evicted = list->findOfflineVideoRoomUser();
                if (evicted != -1) {
                    list->removeRemoteUser(evicted);
                    list->addRemoteUser(TQRemoteUser(participant->mUserId, participant->getDisplayName(), true));
                    CLog::printf("TQBroadCastRealTimeInterface::checkLiveRoomUserState online : %s replace %d",
                                 userIdText.c_str(), evicted);
                }
            } else if (list) {
                list->addRemoteUser(TQRemoteUser(participant->mUserId, participant->getDisplayName(), true));
                CLog::printf("TQBroadCastRealTimeInterface::checkLiveRoomUserState online : %s", userIdText.c_str());
            }
            // Also when nobody could make room: he is out of the black room.
            participant->mShouldAudioOn = currentCourse->mDefaultStudentAudioOn;
            participant->mInsideBlackroom = false;
            refreshStudentList(true);
        }
    } else {
        // Stamped on each offline report that gets this far, even when one channel is still joined
        // and his place stays untouched.
        participant->mTimeStampOfflineReported = currentTimeMillis();
        // The place is given up only when both channels are gone, so a break in just one of them
        // does not move anybody.
        if (!participant->mClassJoinedInData && !participant->mClassJoinedInMedia
            && participant->mSelectedToVideoRoom) {
            // A student picked to talk is first taken off the stage through the service and then
            // off the list's stage, before his video-room entry is removed.
            if (participant->mPickedForTalk != 0) {
                methodService()->studentOffStage(participant->mUserId);
                if (list)
                    list->removeOnStageStudent(participant->mUserId);
            }
            if (list)
                list->removeRemoteUser(participant->mUserId);
            // Collected after the leaver has been removed, so that the freed place can go to
            // another student. With no candidate it stays empty.
            QList<CParticipantBean *> candidates = currentCourse->getOnlineStudentsNotOnStage();
            CLog::debug(QStringLiteral("candidate student count %1").arg(candidates.size()));
            if (!candidates.isEmpty()) {
                // Sorting puts the student with the earliest entry time in front, and he alone
                // takes the place.
                std::sort(candidates.begin(), candidates.end(), participantComparator);
                const CParticipantBean *next = candidates.first();
                if (list)
                    list->addRemoteUser(TQRemoteUser(next->mUserId, next->getDisplayName(), false));
                CLog::printf("TQBroadCastRealTimeInterface::checkLiveRoomUserState offLine : %s with %s",
                             userIdText.c_str(), next->userBriefInfo.userId.c_str());
            }
        }
    }
    // Both branches reach this, even when nobody was moved, so each handled report raises the
    // counter by one.
    currentCourse->mSessionStatusDue += 1;
    context->participantsChanged = true;
}

// Remote state changes and statistics -----------------------------------------------

void TQBroadCastRealTimeInterface::onRemoteAudioStateChanged(long uid, int state, int reason)
{
    CParticipantBean *participant = participantSeen(uid, true);
    if (!participant)
        return;
    participant->mAudioState = state;
    participant->mAudioReason = reason;
    refreshStudentList(false);
}

void TQBroadCastRealTimeInterface::onRemoteVideoStateChanged(long uid, int state, int reason)
{
    CParticipantBean *participant = participantSeen(uid, true);
    if (!participant)
        return;
    participant->mVideoState = state;
    participant->mVideoReason = reason;
    // Restarts the settling time in onRemoteVideoStats, so a fresh report from the engine holds
    // for a while before decode figures can overrule it.
    participant->mTimeStampVideoStateChanged = currentTimeMillis();
    refreshStudentList(false);
}

// Own samples go to the course's call statistics, all others to the participant's averages. The
// record is only read with getParticipant, not participantSeen, so a quality report starts no
// look-up and admits nobody.
void TQBroadCastRealTimeInterface::onNetworkQuality(long uid, int txQuality, int rxQuality)
{
    CourseDetailBean *currentCourse = course();
    if (!currentCourse)
        return;
    const TQNetworkQuality sample{currentTimeMillis(), txQuality, rxQuality};
    if (uid == ownUserId()) {
        if (currentCourse->mCallQualityStats)
            currentCourse->mCallQualityStats->addNetworkQuality(sample);
        return;
    }
    CParticipantBean *participant = currentCourse->getParticipant(uid);
    if (participant && participant->mAvgAudioVideoQuality)
        participant->mAvgAudioVideoQuality->addNetworkQuality(sample);
}

void TQBroadCastRealTimeInterface::onRemoteVideoStats(long uid, int width, int height, int receivedBitrate,
                                                      int decoderOutputFps, int rendererOutputFps, int packetLossRate,
                                                      int rxStreamType, int frozenRate, int totalFrozenTime)
{
    CourseDetailBean *currentCourse = course();
    CParticipantBean *participant = currentCourse ? currentCourse->getParticipant(uid) : nullptr;
    if (!participant)
        return;
    const qint64 now = currentTimeMillis();
    const TQVideoStatistics sample{now,           width,          height,       receivedBitrate, decoderOutputFps,
                                   rendererOutputFps, packetLossRate, rxStreamType, frozenRate,     totalFrozenTime};
    // Corrects a state that is out of step with the picture. At 12 frames per second, 15000 ms
    // after the last state change and with state 0, the video becomes playing. Exactly 5 frames or
    // exactly 10000 ms is not enough, as both comparisons are strict.
    if (decoderOutputFps > kPlayingDecodeFps && now - participant->mTimeStampVideoStateChanged > kVideoStateSettleMs
        && participant->mVideoState != kVideoPlaying) {
        CLog::log(QStringLiteral("video stat change decode output > 5, student user_id:%1, videoState:%2")
                      .arg(participant->mUserId)
                      .arg(participant->mVideoState));
        participant->mVideoState = kVideoPlaying;
        participant->mVideoReason = kReasonLocal;
        // The list is refreshed only on a correction, not on each statistics report; once the
        // state is playing, later samples skip this block.
        refreshStudentList(false);
    }
    // Recorded whether or not the state was corrected; the averages need every sample.
    if (participant->mAvgAudioVideoQuality)
        participant->mAvgAudioVideoQuality->addVideoStatistics(sample);
}

void TQBroadCastRealTimeInterface::onRemoteAudioStats(long uid, int quality, int networkTransportDelay,
                                                      int jitterBufferDelay, int audioLossRate, int numChannels,
                                                      int receivedSampleRate, int receivedBitrate, int totalFrozenTime,
                                                      int frozenRate)
{
    // The bitrate has no field in the audio sample. The sample below is filled by position, so a
    // change in the order of its fields has to be followed there.
    Q_UNUSED(receivedBitrate)
    CourseDetailBean *currentCourse = course();
    CParticipantBean *participant = currentCourse ? currentCourse->getParticipant(uid) : nullptr;
    if (!participant || !participant->mAvgAudioVideoQuality)
        return;
    participant->mAvgAudioVideoQuality->addAudioStatistics({currentTimeMillis(), quality, networkTransportDelay,
                                                            jitterBufferDelay, audioLossRate, numChannels,
                                                            receivedSampleRate, totalFrozenTime, frozenRate});
}

// The teacher's own media and the rest --------------------------------------------------

void TQBroadCastRealTimeInterface::onLocalVideoStateChanged(bool enabled)
{
    // The teacher's own record is updated directly, without participantSeen or a list refresh;
    // without a class or an own record the report is dropped.
    if (CParticipantBean *own = ownParticipant()) {
        own->mVideoState = enabled ? kVideoPlaying : kVideoOff;
        own->mVideoReason = kReasonLocal;
    }
}

void TQBroadCastRealTimeInterface::onLocalAudioStateChanged(bool enabled)
{
    if (CParticipantBean *own = ownParticipant()) {
        // Audio uses the same two numbers as video: 2 for on and 0 for off.
        own->mAudioState = enabled ? kVideoPlaying : kVideoOff;
        own->mAudioReason = kReasonLocal;
    }
}

void TQBroadCastRealTimeInterface::onLocalVideoFallBackToAudioOnly(bool isFallBackToAudio)
{
    if (CourseDetailBean *currentCourse = course()) {
        // Apart from the camera-off flag: recovering must not switch on a
        // camera the teacher switched off.
        currentCourse->mTeacherVideoFallback = isFallBackToAudio;
        // Stores 5 on fallback and 6 on recovery, so after a recovery the state still differs from
        // the plain playing value 2.
        currentCourse->mTeacherVideoState = isFallBackToAudio ? kTeacherVideoFallenBack : kTeacherVideoRecovered;
    }
}

void TQBroadCastRealTimeInterface::onUserAudioVolumeIndication(TQAudioVolumeInfo *pAudioVolumeInfo)
{
    // The record stays the real-time layer's.
    if (TQUserListManager *list = userListManager())
        list->updateUserVolume(pAudioVolumeInfo);
}

void TQBroadCastRealTimeInterface::onAudioMixingStateChanged(int state, int errorCode)
{
    Q_UNUSED(errorCode)
    TQLiveBroadCastContext *context = liveContext();
    // Without a context or an open player the report is dropped; nothing is kept for a player
    // opened later.
    TQLiveAudioPlayerLayout *player = context ? context->m_pLiveAudioPlayer : nullptr;
    if (!player)
        return;
    // The engine's mixing states; the others (e.g. a loop completed) say
    // nothing to the player.
    switch (state) {
    case 710: player->onAudioMixingPlaying(); break;
    case 711: player->onAudioMixingPaused(); break;
    case 713: player->onAudioMixingStopped(); break;
    case 714: player->onAudioMixingFailed(); break;
    default: break;
    }
}

// A role change is only written to the log; no class state is altered here.
void TQBroadCastRealTimeInterface::onClientRoleChanged(int oldRole, int newRole)
{
    CLog::log(QStringLiteral("client changed %1=>%2").arg(oldRole).arg(newRole));
}
