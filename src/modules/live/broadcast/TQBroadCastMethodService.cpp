/*
 * Carries out decisions about stage, full screen, writing rights and device permissions on the
 * course held in TQDataModelBean::m_pOngoingCourse. A typical method looks up the participant
 * there, changes his flags, passes a control action to send() and tells the student list. Course,
 * list and managers are fetched again on each call, because they may be absent. Revoking a writing
 * right takes two steps: the command is handed over at once, and the timer drops the writer entry
 * later. Suspended writers' ids are kept in the window, so suspendAllStudentWriting and
 * restoreStudentWriting have to be called as a pair.
 */
#include "modules/live/broadcast/TQBroadCastMethodService.h"

#include "actions/TQAction.h"
#include "actions/control/TQControlDisableWriting.h"
#include "actions/control/TQControlEnableWriting.h"
#include "actions/control/TQControlSilence.h"
#include "actions/control/TQControlStudentOffStage.h"
#include "actions/control/TQControlStudentPermissionInfo.h"
#include "actions/control/TQControlTeacherOffStage.h"
#include "common/uploadfile/UploadFileViewModel.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/TQStageTimeTracker.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/draws/TQDrawLayout.h"
#include "modules/live/draws/TQStudentWritingManager.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "modules/live/popover/TQBlackRoomControlPanel.h"
#include "modules/live/popover/TQLiveBystanderControlPanel.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/popover/TQPopoverRequestBlackRoomData.h"
#include "modules/live/popover/TQPopoverRequestDataStudentIcon.h"
#include "modules/live/popover/TQPopoverRequestDataTeacherIcon.h"
#include "modules/live/popover/TQPopoverRequestLiveBystanderData.h"
#include "modules/live/userlist/TQBroadCastUserListInterface.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <QBasicTimer>
#include <QTimerEvent>

#include <algorithm>

namespace {

CourseDetailBean *course()
{
    return TQDataModelBean::m_pOngoingCourse;
}

// A non-null result also proves that there is an ongoing course, which studentOffStage relies on
// when it uses course() unchecked.
CParticipantBean *participant(qint64 userId)
{
    CourseDetailBean *c = course();
    return c ? c->getParticipant(userId) : nullptr;
}

bool hasParticipants()
{
    CourseDetailBean *c = course();
    return c && !c->participants.isEmpty();
}

// A target-and-receiver command for one student.
template <class Action>
Action *commandFor(int userId)
{
    return TQControlAction::forStudent<Action>(userId);
}

} // namespace

TQBroadCastMethodService::TQBroadCastMethodService(TQLiveBroadCastActivity *activity, TQLiveBroadCastContext *context)
    : mActivity(activity)
    , mContext(context)
    , mTimer(new QBasicTimer)
{
}

// A writer removal still waiting for the timer does not run any more; its disable command was
// already handed over when the right was revoked.
TQBroadCastMethodService::~TQBroadCastMethodService()
{
    mTimer->stop();
    delete mTimer;
}

TQDrawManager *TQBroadCastMethodService::getDrawManager() const
{
    TQDrawLayout *layout = mActivity ? mActivity->getDrawLayout() : nullptr;
    return layout ? layout->drawManager() : nullptr;
}

void TQBroadCastMethodService::startTeachingOrLearning()
{
    if (mActivity)
        mActivity->startTeachingOrLearning();
}

TQUserListManager *TQBroadCastMethodService::userList() const
{
    return mActivity ? mActivity->userListManager() : nullptr;
}

// Takes the action over in either case: without a real-time manager it is deleted here. Callers
// therefore need no check of their own, but must not touch the action after the call.
void TQBroadCastMethodService::send(TQAction *action)
{
    if (mContext && mContext->m_pRealTimeManager)
        mContext->m_pRealTimeManager->sendControlAction(action);
    else
        delete action;
}

void TQBroadCastMethodService::uploadLiveProfilePicture(const QString &filePath)
{
    UploadFileViewModel *upload = mActivity ? mActivity->getUploadFileViewModel() : nullptr;
    if (upload)
        upload->uploadLiveImageFile(filePath);
}

// Device permissions -----------------------------------------------------------------

void TQBroadCastMethodService::requestPermissionInfo(bool toEveryone)
{
    CourseDetailBean *c = course();
    // This covers a missing course as well as an empty class, so c can be used below without a
    // check of its own.
    if (!hasParticipants())
        return;
    // One action addressed to the general audience replaces the single requests. It leaves
    // mPermissionAskedMs alone, so it does not delay a student's own request.
    if (toEveryone) {
        auto *request = new TQControlStudentPermissionInfo;
        request->targetUserId = TQAction::GENERAL_AUDIENCE;
        request->receiver = TQAction::GENERAL_AUDIENCE;
        request->mHeadImageUrl = c->mTeacherHeadImage;
        // Logged before send(), because the request may already be deleted when send() returns.
        CLog::printf("LiveBroadcast: permission request %p to user %d=%d:TQAction::GENERAL_AUDIENCE, url %s",
                     static_cast<void *>(request), request->receiver, TQAction::GENERAL_AUDIENCE,
                     request->mHeadImageUrl.c_str());
        send(request);
        return;
    }
    // Students waiting for an answer, longest unasked first, so that a
    // large class is asked in turn rather than the head of the list again.
    const qint64 now = currentTimeMillis();
    // Pairs of the time last asked and the user id; time 0 means never asked and therefore sorts
    // first.
    std::vector<std::pair<qint64, int>> due;
    for (CParticipantBean *p : c->participants) {
        if (p->getUserId().empty())
            continue;
        const int userId = p->mUserId;
        if (p->mTimeStampPermissionResponse != 0) {
            // He answered; should his media drop, he is asked again at once.
            mPermissionAskedMs.erase(userId);
            continue;
        }
        // Someone connected to neither data nor media is passed over, and his last asking time
        // stays as it was.
        if (!p->mClassJoinedInData && !p->mClassJoinedInMedia)
            continue;
        const auto last = mPermissionAskedMs.find(userId);
        const qint64 askedMs = last == mPermissionAskedMs.end() ? 0 : last->second;
        // With a retry time of 30000 ms, a student asked at 100000 is passed over at 129999 and
        // due again at 130000.
        if (askedMs != 0 && now - askedMs < kPermissionRetryMs)
            continue;
        due.emplace_back(askedMs, userId);
    }
    // Only the times are compared, and the stable sort keeps list order among equal ones. With
    // five silent students A to E and calls in quick succession, the first asks A and B, the next
    // C and D, the next E, and then nobody until A and B are due again.
    std::stable_sort(due.begin(), due.end(),
                     [](const std::pair<qint64, int> &a, const std::pair<qint64, int> &b) { return a.first < b.first; });
    if (due.size() > size_t(kPermissionRequestsPerCall))
        due.resize(kPermissionRequestsPerCall);
    for (const auto &entry : due)
        askPermission(entry.second, now);
}

// Shares mPermissionAskedMs with requestPermissionInfo, so whichever of the two asks first holds
// the other back for the retry time. The limit per call does not apply here, as each call concerns
// one student.
void TQBroadCastMethodService::requestPermissionOnJoin(int userId)
{
    if (!course())
        return;
    const qint64 now = currentTimeMillis();
    const auto last = mPermissionAskedMs.find(userId);
    if (last != mPermissionAskedMs.end() && now - last->second < kPermissionRetryMs) {
        CLog::printf("LiveBroadcast: permission request to user %d skipped, asked %lld ms ago", userId,
                     static_cast<long long>(now - last->second));
        return;
    }
    askPermission(userId, now);
}

// The caller must have made sure that a course exists, since it is used here unchecked. `now` is
// passed in so that all students asked in one round carry the same time and keep their list order
// in the next sort.
void TQBroadCastMethodService::askPermission(int userId, qint64 now)
{
    auto *request = commandFor<TQControlStudentPermissionInfo>(userId);
    request->mHeadImageUrl = course()->mTeacherHeadImage;
    CLog::printf("LiveBroadcast: permission request %p to user %d=%d: url %s", static_cast<void *>(request),
                 request->receiver, userId, request->mHeadImageUrl.c_str());
    send(request);
    mPermissionAskedMs[userId] = now;
}

// Stage and full screen --------------------------------------------------------------

void TQBroadCastMethodService::studentOffStage(int userId)
{
    CLog::printf("TQBroadCastMethodService studentOffStage with userId %d", userId);
    CParticipantBean *p = participant(userId);
    // A repeated call ends here, so leaving the stage once sends one command and adds one span to
    // the stage times.
    if (!p || p->mPickedForTalk == 0)
        return;
    // mPickedForTalk is 0 off the stage, 1 on it, 2 for a student in full screen alone and 3 while
    // everyone on stage is in full screen.
    p->mPickedForTalk = 0;
    auto *offStage = new TQControlStudentOffStage;
    offStage->targetUserId = userId;
    send(offStage);

    CourseDetailBean *c = course();
    TQUserListManager *list = userList();
    // Where students are silent by default, being on stage was what let him speak, so leaving also
    // clears his audio flag and sends the silence command. Where audio is on by default, it is
    // left as it is.
    if (!c->mDefaultStudentAudioOn) {
        p->mShouldAudioOn = false;
        if (list)
            list->updateStudentVideoSession(true);
        send(commandFor<TQControlSilence>(userId));
    }
    if (list)
        list->studentOffStage(userId);
    // The student's small picture is enough off the stage.
    if (mContext && mContext->m_pRealTimeManager)
        mContext->m_pRealTimeManager->setRemoteVideoStreamType(2, userId);
    if (c->mStageTimeTracker)
        c->mStageTimeTracker->addSpan(userId, 3, -1, currentTimeMillis());
}

void TQBroadCastMethodService::studentFullscreen(int userId)
{
    TQUserListManager *list = userList();
    if (list) {
        // A copy: taking a student off the stage changes the list.
        const std::vector<int> onStage = list->onStageUserIDs();
        for (int other : onStage) {
            // With 5, 7 and 9 on stage at state 1 and 7 chosen, 5 and 9 go through the full
            // studentOffStage, commands included, and 7 stays to become 2 below.
            CParticipantBean *p = participant(other);
            if (other != userId && p && p->mPickedForTalk == 1)
                studentOffStage(other);
        }
    }
    CParticipantBean *p = participant(userId);
    if (!p)
        return;
    // Full screen is entered only from state 1; a student off the stage or already in either kind
    // of full screen is left unchanged.
    if (p->mPickedForTalk != 1) {
        CLog::printf("not on stage or fullscreened");
        return;
    }
    p->mPickedForTalk = 2;
    if (list)
        list->studentFullscreen(userId);
}

// Undoes studentFullscreen only, going from 2 back to 1; state 3 is left through
// exitAllStudentFullscreen. The list is told while the record still says 2.
void TQBroadCastMethodService::exitStudentFullscreen(int userId)
{
    CParticipantBean *p = participant(userId);
    if (!p)
        return;
    if (p->mPickedForTalk != 2) {
        CLog::printf("not on stage or not fullscreen");
        return;
    }
    if (TQUserListManager *list = userList())
        list->studentExitFullscreen(userId);
    p->mPickedForTalk = 1;
}

void TQBroadCastMethodService::setAllStudentFullscreen(bool fullscreen)
{
    CourseDetailBean *c = course();
    TQUserListManager *list = userList();
    if (!c || !list)
        return;
    // Entering moves 1 to 3 and leaving moves 3 to 1. A student at any other value, such as 2,
    // keeps it.
    const int from = fullscreen ? 1 : 3;
    const int to = fullscreen ? 3 : 1;
    const int teacherId = c->lecture_teacher ? c->lecture_teacher->mUserId : 0;
    for (int userId : std::vector<int>(list->onStageUserIDs())) {
        // The teacher can be among the ids on stage. Her state is kept twice, in her record and in
        // the course, and both are set together whatever they were before. A teacherId of 0 stands
        // for no lecture teacher and must match nobody.
        if (teacherId != 0 && userId == teacherId) {
            c->lecture_teacher->mPickedForTalk = to;
            c->mTeacherOnStage = to;
            continue;
        }
        CParticipantBean *p = participant(userId);
        if (p && p->mPickedForTalk == from)
            p->mPickedForTalk = to;
    }
    // The records already hold their new states when the list is told.
    list->allStudentFullscreen(fullscreen);
    if (!fullscreen)
        list->clearAllStudentsFullscreen();
}

void TQBroadCastMethodService::allStudentFullscreen()
{
    setAllStudentFullscreen(true);
}

void TQBroadCastMethodService::exitAllStudentFullscreen()
{
    setAllStudentFullscreen(false);
}

// Changes the course and sends the command, but does not tell the student list; allOffStage does
// that itself right after calling this.
void TQBroadCastMethodService::teacherOffStage()
{
    CourseDetailBean *c = course();
    if (!c || c->mTeacherOnStage == 0)
        return;
    c->mTeacherOnStage = 0;
    auto *offStage = new TQControlTeacherOffStage;
    offStage->targetUserId = LoginManager::getUserID().toInt();
    send(offStage);
}

void TQBroadCastMethodService::allOffStage()
{
    CourseDetailBean *c = course();
    if (!c)
        return;
    if (c->mTeacherOnStage != 0) {
        teacherOffStage();
        if (TQUserListManager *list = userList())
            list->setTeacherOffStage();
    }
    // Ids first: studentOffStage changes the records as it goes.
    std::vector<int> onStage;
    // Any state but 0 counts here, so students in full screen leave too, unlike in
    // studentFullscreen, which removes only those at 1.
    for (CParticipantBean *p : c->participants)
        if (p->mPickedForTalk != 0)
            onStage.push_back(p->mUserId);
    for (int userId : onStage)
        studentOffStage(userId);
}

// Writing rights ---------------------------------------------------------------------

bool TQBroadCastMethodService::markWriting(int userId, bool enabled)
{
    CParticipantBean *p = participant(userId);
    // False tells the callers to stop before sending a command or touching the writer entries.
    if (!p)
        return false;
    p->mWritingEnabled = enabled;
    if (TQUserListManager *list = userList())
        list->updateStudentVideoSession(true);
    return true;
}

void TQBroadCastMethodService::assignWritingRight(int userId)
{
    CLog::printf("assignWritingRight assign student writing with userId: %d", userId);
    if (hasParticipants())
        assignStudentWriting(userId);
}

// Enables the writer entry at once, while a revocation removes it with a delay. If the right is
// revoked at 0 ms and given back at 400 ms, the id leaves the pending set here and the timer at
// 1000 ms no longer disables him.
void TQBroadCastMethodService::assignStudentWriting(int userId)
{
    CLog::printf("TQBroadCastMethodService assign student writing with userId: %d", userId);
    if (!markWriting(userId, true))
        return;
    send(commandFor<TQControlEnableWriting>(userId));
    // Given back before the delayed removal ran: he stays a writer.
    mPendingWriterIds.erase(userId);
    if (mContext && mContext->m_pStudentWritingManager) {
        mContext->m_pStudentWritingManager->setStudentWritingEnabled(true, userId);
        mContext->m_pStudentWritingManager->resetStudentWritingBuffer(userId);
    }
}

void TQBroadCastMethodService::revokeStudentWriting(int reason, int userId)
{
    CLog::printf("TQBroadCastMethodService revoke student writing with userId: %d", userId);
    if (!markWriting(userId, false))
        return;
    auto *disable = commandFor<TQControlDisableWriting>(userId);
    disable->mReason = reason;
    send(disable);
    mPendingWriterIds.insert(userId);
    // There is one timer for all, and starting it again restarts the delay. With one student
    // revoked at 0 ms and another at 600 ms, both entries go at about 1600 ms, so the first waits
    // longer but never less than the delay.
    mTimer->start(kWriterRemovalDelayMs, Qt::PreciseTimer, this);
}

void TQBroadCastMethodService::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != mTimer->timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // A QBasicTimer keeps firing until it is stopped; stopping it here makes it run once per round
    // of revocations.
    mTimer->stop();
    const std::set<int> ids = std::move(mPendingWriterIds);
    // A moved-from set is valid but its content is unspecified, so it is cleared explicitly before
    // the next revocation adds to it.
    mPendingWriterIds.clear();
    if (mContext && mContext->m_pStudentWritingManager)
        for (int userId : ids)
            mContext->m_pStudentWritingManager->setStudentWritingEnabled(false, userId);
}

// Returns a snapshot, so callers can revoke while walking through it although that changes the
// very flag the selection is made by.
std::vector<int> TQBroadCastMethodService::writerIds() const
{
    std::vector<int> ids;
    if (CourseDetailBean *c = course())
        for (CParticipantBean *p : c->participants)
            if (p->mWritingEnabled && !p->getUserId().empty())
                ids.push_back(p->mUserId);
    return ids;
}

// Adds nothing to the window's suspended list, so unlike suspendAllStudentWriting it does not
// prepare a later restore.
void TQBroadCastMethodService::revokeAllStudentWriting()
{
    for (int userId : writerIds())
        revokeStudentWriting(8, userId);
}

bool TQBroadCastMethodService::suspendAllStudentWriting(int reason)
{
    if (!mActivity)
        return false;
    std::vector<int> &suspended = mActivity->suspendedWritingUserIds();
    // Each suspension starts a fresh list, even when there turns out to be nobody to suspend.
    // Restore before suspending again, or the ids of the earlier suspension are gone. With 4 and 9
    // writing, the list becomes 4, 9 and the result is true.
    suspended.clear();
    if (!hasParticipants())
        return false;
    for (int userId : writerIds()) {
        suspended.push_back(userId);
        revokeStudentWriting(reason, userId);
    }
    return !suspended.empty();
}

void TQBroadCastMethodService::restoreStudentWriting()
{
    if (!mActivity)
        return;
    std::vector<int> &suspended = mActivity->suspendedWritingUserIds();
    // The ids are taken out and the list emptied before any right is given back, so a second call
    // restores nobody. Ids the course no longer knows are dropped by markWriting.
    const std::vector<int> ids = std::move(suspended);
    suspended.clear();
    for (int userId : ids)
        assignWritingRight(userId);
}

// Popovers ---------------------------------------------------------------------------

void TQBroadCastMethodService::commonStudentIconClicked(long userId)
{
    CLog::print(QStringLiteral("student clicked %1").arg(userId));
    CourseDetailBean *c = course();
    if (!c) {
        CLog::error(QStringLiteral("student clicked %1, but there is no ongoing course").arg(userId));
        return;
    }
    CParticipantBean *p = participant(userId);
    if (!p) {
        CLog::error(QStringLiteral("student clicked %1, but no student find").arg(userId));
        return;
    }
    // The hand goes down for either outcome below, the homework view or the popover.
    if (p->mTimeStampHandRaised > 0)
        p->mTimeStampHandRaised = 0;
    // While the homework review is open, a face shows that student's homework.
    TQOnsiteHomeworkLayout *homework = mContext ? mContext->m_pRunningOnsiteHomework : nullptr;
    // A minimised review does not take the click; it goes on to the student's popover.
    if (homework && !homework->minimised()) {
        homework->selectStudentHomework(userId, p->getDisplayName());
        return;
    }
    TQLivePopoverManager *popovers = mContext ? mContext->m_pPopoverManager : nullptr;
    if (!popovers)
        return;
    TQPopoverRequestDataStudentIcon *record = p->createStudentIconRequestData(true, true);
    record->classType = c->course_category_type;
    popovers->showPopover(TQLivePopoverManager::kStudentIcon, 0, int(userId), record);
}

// The teacher's state is read from the course, not from a participant record, and any stage state
// other than 0 counts as being on stage.
void TQBroadCastMethodService::showTeacherPopover(int x, int y)
{
    CourseDetailBean *c = course();
    TQLivePopoverManager *popovers = mContext ? mContext->m_pPopoverManager : nullptr;
    if (!c || !popovers)
        return;
    auto *record = new TQPopoverRequestDataTeacherIcon;
    record->userId = LoginManager::getUserID().toInt(nullptr, 10);
    record->isTeacherMuted = c->mTeacherAudioMuted;
    record->isCameraOff = c->mTeacherVideoOff;
    record->isTeacherOnStage = c->mTeacherOnStage != 0;
    record->statusTickCount = mActivity ? mActivity->statusTickCount() : 0;
    // The teacher's own call quality is not summarised for her popover.
    record->quality = TQMediaQualityInfo(0, "zzzz", 0, "yyyy", 0, "xxxx");
    record->courseFlag = c->mDefaultStudentAudioOn;
    // The position is set before showing, so the popover is not requested with the place of an
    // earlier click.
    popovers->setPopoverPosition(x, y);
    popovers->showPopover(TQLivePopoverManager::kTeacherIcon, 0, record->userId, record);
}

// Panels -----------------------------------------------------------------------------

void TQBroadCastMethodService::refreshListenArea()
{
    TQUserListManager *list = userList();
    if (course() && list)
        list->updateListenArea();
}

void TQBroadCastMethodService::refreshBystanderPanel()
{
    CourseDetailBean *c = course();
    if (!c)
        return;
    // Sorts the course's own list in place, so the new order stays after this call and is the one
    // the panel data below is copied in.
    TQBroadCastUserListInterface::sortBystanders(c->bystanders);
    if (TQUserListManager *list = userList())
        emit list->updateNumberOfStudents_signal(c->participants.size(), c->bystanders.size());
    // The vector copies the pointers only; the participants are still the course's records.
    TQLiveBystanderControlPanel::refreshData(new TQPopoverRequestLiveBystanderData(
        c->course_category_type, std::vector<CParticipantBean *>(c->bystanders.begin(), c->bystanders.end())));
}

void TQBroadCastMethodService::refreshBlackRoomPanel()
{
    CourseDetailBean *c = course();
    if (!c)
        return;
    // Picked out of the course anew on each call, so the count and the panel always come from the
    // same selection; an empty one is passed on as well.
    const QList<CParticipantBean *> inside = TQBroadCastUserListInterface::blackRoomStudents(*c);
    if (TQUserListManager *list = userList())
        emit list->updateNumberOfStudentsInBlackRoom_signal(inside.size());
    TQBlackRoomControlPanel::refreshData(new TQPopoverRequestBlackRoomData(
        c->course_category_type, std::vector<CParticipantBean *>(inside.begin(), inside.end())));
}
