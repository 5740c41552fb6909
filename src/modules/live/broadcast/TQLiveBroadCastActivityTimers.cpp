// The class timers: the status tick that paces a teaching class once a
// second (send queues, writing flush, snapshots, rotation, statistics pushes,
// the empty-room and rehearsal exits), and the session snapshot that lets a
// late or reconnected student rebuild the class.
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"

#include "actions/status/TQSessionStatus.h"
#include "actions/status/TQVideoCardStatus.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"
#include "modules/live/broadcast/TQBroadcastViewModel.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/TQStageTimeTracker.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"
#include "modules/live/draws/TQBoardSize.h"
#include "modules/live/draws/TQDrawLayout.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQStudentWritingManager.h"
#include "modules/live/exercises/competitiveanswer/TQCompetitiveAnswerDialog.h"
#include "modules/live/exercises/countdown/TQCountDownLayout.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionLayout.h"
#include "modules/live/exercises/signin/TQSignInRunningDialog.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/pptplayer/TQPPTPlayerLayout.h"
#include "modules/live/takepicture/TQTakePictureLayout.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "modules/live/videocard/TQVideoCardPlayerLayout.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <QBasicTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>

#include <algorithm>

namespace {

// Runs a live class from one tick counter, mTimeAcc, whose remainders decide which jobs a tick
// performs. Starting the timer zeroes that counter, and timedStatusCheck then drives the senders,
// the rotation, the statistics and the exit checks in a fixed order. Two pieces of shared state
// link those jobs: mSessionStatusDue counts snapshots still to be sent, and participantsChanged
// asks for the panels to be redrawn. Rotation raises both, and the tick pays them off. The two
// compose methods build a status object from the current state and hand it straight to the
// real-time manager.
CourseDetailBean *timerCourse()
{
    return TQDataModelBean::m_pOngoingCourse;
}

QString compactJsonArray(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// One user of the snapshot from his participant record.
TQSessionStatus::TQUserStatus *userStatusOf(const CParticipantBean &p, qint64 now)
{
    // Video and audio states 0 and 1 both count as off here; any other value counts as on. A
    // raised hand is not cleared but ages out: it shows while its timestamp is less than
    // kHandRaisedShownMs before now.
    return new TQSessionStatus::TQUserStatus(
        p.mUserId, p.mVideoState != 0 && p.mVideoState != 1, p.mAudioState != 0 && p.mAudioState != 1,
        p.mWritingEnabled, now - p.mTimeStampHandRaised < TQLiveBroadCastActivity::kHandRaisedShownMs,
        p.mPickedForTalk, p.mClassJoinedInMedia, p.mRandomlyPickedForDiscussion, p.mShouldVideoOn, p.mShouldAudioOn,
        p.remarkName);
}

} // namespace

// Status timer ---------------------------------------------------------------------

void TQLiveBroadCastActivity::startStatusTimer()
{
    // Counting from zero again also brings back the denser snapshot schedule of the first 30
    // ticks, and restarts the wait for the 60, 300 and 317 tick jobs.
    mTimeAcc = 0;
    mStatusTimerRunning = true;
    // Starting a timer that is already active restarts it, so a repeated call does not double the
    // ticks. The running flag is set even when there is no timer object.
    if (m_pStatusTimer)
        m_pStatusTimer->start(1000, this);
}

void TQLiveBroadCastActivity::stopStatusTimer()
{
    mStatusTimerRunning = false;
    if (m_pStatusTimer)
        m_pStatusTimer->stop();
}

bool TQLiveBroadCastActivity::isStatusTimerActive() const
{
    // Asks the timer itself and not mStatusTimerRunning, because that flag can be true with no
    // timer behind it.
    return m_pStatusTimer && m_pStatusTimer->isActive();
}

void TQLiveBroadCastActivity::timedStatusCheck()
{
    // Counted before the guard below, so ticks without a course or context still move the schedule
    // forward. The first tick sees 1, not 0, so the remainder tests do not all fire at once at the
    // start.
    ++mTimeAcc;
    CourseDetailBean *current = timerCourse();
    if (!current || !m_pContext)
        return;

    if (m_pPPTPlayerLayout)
        m_pPPTPlayerLayout->checkSendPptStatus();

    if (TQRealTimeManager *realTime = m_pContext->m_pRealTimeManager) {
        realTime->countDownDrawingPause();
        realTime->sendPendingControlActions();
        realTime->schedulePublicMessages();
        realTime->sendPendingPrivateMessages();
    }
    if (m_pContext->m_pStudentWritingManager)
        m_pContext->m_pStudentWritingManager->sendAllStudentDrawingActions();

    // Every 3 s in the first half minute, then every 10 s, and once a tick
    // while snapshots are owed.
    if ((mTimeAcc < 30 && mTimeAcc % 3 == 0) || mTimeAcc % 10 == 0 || current->mSessionStatusDue > 0) {
        // Both remainders apply during the first half minute, so snapshots go out at ticks 3, 6,
        // 9, 10, 12, 15, 18, 20, 21, 24, 27 and 30, then at 40, 50 and so on.
        composeSessionStatusAndSend();
        // A snapshot sent on schedule pays off a debt as well. With two owed after tick 31, ticks
        // 32 and 33 each send one and the count is back at 0.
        if (current->mSessionStatusDue > 0)
            current->mSessionStatusDue -= 1;
    }

    if (TQVideoCardPlayerLayout *card = m_pVideoCardPlayerLayout) {
        // While the play state is nonzero the status goes out every tick and the owed count is
        // left alone. Once the state is 0, only the owed sends remain, one per tick, and then the
        // card falls silent.
        if (card->statusPlayState() != 0) {
            composeVideoCardStatusAndSend();
        } else if (card->mStatusSendsOwed > 0) {
            card->mStatusSendsOwed -= 1;
            composeVideoCardStatusAndSend();
        }
    }

    if (m_pContext->m_pBinaryTransporter)
        m_pContext->m_pBinaryTransporter->sendPendingPartitions();

    if (m_pContext->m_pPopoverManager && m_pPopoverInterface) {
        const long userId =
            m_pContext->m_pPopoverManager->currentStudentDialogUserId(TQLivePopoverManager::kStudentIcon);
        // An id of 0 means there is no student whose popover needs refreshing.
        if (userId != 0)
            m_pPopoverInterface->refreshStudentPopover(userId);
    }

    if (mTimeAcc % 3 == 0 && m_pMethodService)
        m_pMethodService->requestPermissionInfo(false);
    if (mTimeAcc % 60 == 0 && current->mRotationWasOn)
        rotateStudentInBigClass();
    if (mTimeAcc % 300 == 0)
        pushLiveStatistics();
    // 300 and 317 share no factor, so the two statistics pushes meet on one tick only every 95,100
    // ticks.
    if (mTimeAcc % 317 == 0)
        pushStageTimeSpans();

    if (m_pContext->participantsChanged) {
        // Cleared before the refreshes, so a change flagged while they run is kept for the next
        // tick. Rotation runs earlier in this method, so its changes reach the panels within the
        // same tick.
        m_pContext->participantsChanged = false;
        if (m_pMethodService) {
            m_pMethodService->refreshListenArea();
            m_pMethodService->refreshBlackRoomPanel();
            m_pMethodService->refreshBystanderPanel();
        }
    }

    if (m_pContext->m_pRunningOnsiteHomework)
        m_pContext->m_pRunningOnsiteHomework->onTimerTick(mTimeAcc);

    if (m_pDrawLayout)
        m_pDrawLayout->tickShadeCountdown();
    if (m_pUserListManager)
        m_pUserListManager->statusTick();

    TQDrawManager *board = drawManager();
    if (mTimeAcc % 10 == 0) {
        // Occupancy is sampled every tenth tick, which is why an empty sample adds 10. One sample
        // with somebody online wipes the whole count and sets mExitClassTimes back to -1.
        if (current->hasOnlineStudentOrBystander()) {
            mTimeAccEmptyRoom = 0;
            mExitClassTimes = -1;
        } else {
            mTimeAccEmptyRoom += 10;
        }
        // Tested for equality so that the notice comes once per empty stretch: the count passes on
        // to 310, 320 and beyond without matching again. The limit must therefore stay a multiple
        // of 10. With 300, it is reached at the thirtieth empty sample in a row.
        if (mTimeAccEmptyRoom == kEmptyRoomExitSeconds && current->mPlayMode == 0 && mType == kLiveClass) {
            if (board)
                board->showWaitingShade(true, 4, "5分钟没有学生在线了，直播将退出", 5000);
            if (m_pPostDelayTimer) {
                mExitClassTimes = 0;
                m_pPostDelayTimer->start(kPostDelayMs, this);
            }
            CLog::debug(QStringLiteral("mTimeAccEmptyRoom == 300, will exit after 5 second"),
                        QStringLiteral("TQLiveBroadCastActivity::timedStatusCheck"));
        }
    }

    updateSecondsToStart();
    if (mType == kRehearsal && mRehearsalSecondsToStart <= 0 && !mRehearsalExitAnnounced) {
        // The remaining time stays at or below zero on later ticks, so without this latch the
        // notice would reappear and the delay timer would restart every second.
        mRehearsalExitAnnounced = true;
        if (board)
            board->showWaitingShade(true, 4, "马上就要开课了，模课将退出", 5000);
        if (m_pPostDelayTimer) {
            mExitClassTimes = 0;
            m_pPostDelayTimer->start(kPostDelayMs, this);
        }
    }
}

// Rotation ------------------------------------------------------------------------

void TQLiveBroadCastActivity::rotateStudentInBigClass()
{
    CLog::print(
        QStringLiteral("TQLiveBroadCastActivity::rotateStudentInBigClass rotate student timeAcc %1").arg(mTimeAcc));
    CourseDetailBean *current = timerCourse();
    if (!current || !m_pUserListManager)
        return;
    // Kept as a local list, so taking users off the stage in the loop below does not disturb the
    // iteration. The seconds are widened before the multiplication, so the milliseconds are
    // computed in 64 bits.
    const std::vector<int> out =
        m_pUserListManager->usersInVideoRoomLongerThan(qint64(current->mRotationSeconds) * 1000);
    if (out.empty())
        return;
    const QList<CParticipantBean *> in = current->getOnlineStudentsNotOnStage();
    if (in.isEmpty())
        return;

    // The shorter list sets the limit, which keeps in.at(i) within range. With three users due to
    // leave and two waiting, n is 2; if the first of the three is skipped, the second and third
    // are paired with the two waiting.
    const int n = std::min(int(out.size()), int(in.size()));
    const qint64 now = currentTimeMillis();
    int i = 0;
    for (int id : out) {
        if (i >= n)
            break;
        const CParticipantBean *p = current->getParticipant(id);
        // Somebody picked for talk, allowed to write, or reported offline within the grace period
        // keeps his place. Skipping him does not advance i, so the waiting student is offered to
        // the next one in line.
        if (!p || p->mPickedForTalk != 0 || p->mWritingEnabled
            || now - p->mTimeStampOfflineReported <= kRotationOfflineGraceMs)
            continue;
        CParticipantBean *q = in.at(i);
        if (q->getRoleType() == 0 && q->mClassJoinedInData) {
            // Removal comes before the addition, so the stage does not briefly hold one user more
            // than before.
            m_pUserListManager->removeRemoteAgoraUser(id);
            m_pUserListManager->addRemoteUser(TQRemoteUser(q->mUserId, q->getDisplayName(), false));
        }
        q->mShouldAudioOn = current->mDefaultStudentAudioOn;
        ++i;
    }

    m_pUserListManager->updateStudentVideoSession(true);
    // The snapshot step has already run in this tick, so the debt is paid in the next one. A
    // rotation at tick 60 follows that tick's regular snapshot, and students learn of the new
    // stage at tick 61.
    current->mSessionStatusDue += 1;
    if (m_pContext)
        m_pContext->participantsChanged = true;
}

// Statistics pushes -----------------------------------------------------------------

void TQLiveBroadCastActivity::pushLiveStatistics()
{
    CourseDetailBean *current = timerCourse();
    if (!current)
        return;
    std::vector<std::string> texts;
    for (const auto &entry : current->mLatestDurationActions) {
        if (!entry.second)
            continue;
        std::string text;
        entry.second->toString(text);
        texts.push_back(std::move(text));
    }
    // The texts already hold the serialized records, so the map can be emptied, and the next push
    // carries only what arrives after this one. With no records at all, an empty array is still
    // sent.
    current->mLatestDurationActions.clear();
    sendStudentDurations(texts);
}

void TQLiveBroadCastActivity::sendStudentDurations(const std::vector<std::string> &durations)
{
    QJsonArray array;
    // Each text goes in as a JSON string and not as a nested object, so a record {"a":1} becomes
    // ["{\"a\":1}"] and the receiver has to parse twice.
    for (const std::string &text : durations)
        array.append(QString::fromStdString(text));
    const QString data = compactJsonArray(array);
    mLastStudentDurationText = data;
    CourseDetailBean *current = timerCourse();
    const QString session = current ? current->getClassSessionId() : QString();
    // A one-element array joining session and tick: session 77 at tick 300 gives ["77_300"].
    // Without a course the part before the underscore is empty.
    const QString lecturer = compactJsonArray(QJsonArray{session + QLatin1Char('_') + QString::number(mTimeAcc)});
    if (m_pBroadcastViewModel)
        m_pBroadcastViewModel->sendToServerStudentDurationStatus(mCourseScheduleID, data, lecturer);
}

void TQLiveBroadCastActivity::pushStageTimeSpans()
{
    CourseDetailBean *current = timerCourse();
    if (!current || !current->mStageTimeTracker)
        return;
    const QList<TQStageTimeSpan> spans = collectStageTimeSpans(*current->mStageTimeTracker);
    // Unlike the duration push, this one sends nothing when there are no spans.
    if (!spans.isEmpty() && m_pBroadcastViewModel)
        m_pBroadcastViewModel->sendScheduleStudentStatusStatistics(mCourseScheduleID, spans);
}

// Status actions ------------------------------------------------------------------------

void TQLiveBroadCastActivity::composeVideoCardStatusAndSend()
{
    TQRealTimeManager *realTime = m_pContext ? m_pContext->m_pRealTimeManager : nullptr;
    if (!m_pVideoCardPlayerLayout || !realTime)
        return;
    const TQVideoCardPlayerLayout &player = *m_pVideoCardPlayerLayout;
    // Allocated only after the guards, so an early return leaves nothing behind.
    auto *status = new TQVideoCardStatus;
    status->playState = player.statusPlayState();
    status->topIndex = player.topIndex();
    status->playID = player.statusPlayId();
    status->playerCurrent = player.currentPositionMs();
    status->title = player.clipTitle().toStdString();
    status->url = player.statusIndexUrl().toStdString();
    // Without a draw layout the drawing size keeps whatever the status object was constructed
    // with.
    if (m_pDrawLayout) {
        status->drawingWidth = m_pDrawLayout->boardSize().width();
        status->drawingHeight = m_pDrawLayout->boardSize().height();
    }
    const QRect rect = player.getPlayerRect();
    status->startX = rect.x();
    status->startY = rect.y();
    status->playerWidth = rect.width();
    status->playerHeight = rect.height();
    realTime->sendActionImmediately(status);
}

void TQLiveBroadCastActivity::composeSessionStatusAndSend()
{
    TQRealTimeManager *realTime = m_pContext ? m_pContext->m_pRealTimeManager : nullptr;
    CourseDetailBean *current = timerCourse();
    if (!realTime || !current)
        return;
    auto *status = new TQSessionStatus;

    status->classStateA = current->mStatusZeroA;
    status->isOnsiteHomeworkRunning = m_pContext->m_pRunningOnsiteHomework != nullptr;
    // Zeroed first, because the chain below may find nothing running. At most one interaction is
    // reported: a choice question wins over a sign-in, and a sign-in over an answer contest.
    status->interactionType = 0;
    status->interactionOptions = 0;
    status->interactionID = 0;
    status->interactionTime = 0;
    if (const TQMultiChoiceQuestionLayout *question = m_pContext->m_pRunningMultiChoice)
        question->fillStatus(status);
    else if (const TQSignInRunningDialog *signIn = m_pContext->m_pRunningSignIn)
        signIn->fillStatus(status);
    else if (const TQCompetitiveAnswerDialog *contest = m_pContext->m_pCompetitiveAnswerDialog)
        contest->fillStatus(status);

    // An index and not a count: five actions give 4, and an empty board gives -1.
    status->maxDrawingIndex = current->getDrawingActionCount() - 1;
    status->isRandomSelectRunning = current->mRandomPickRunning;
    status->classStateB = current->mStatusZeroB;
    status->onsiteHomeworkID = 0;
    if (const TQDrawManager *board = drawManager()) {
        status->materialID = board->materialId();
        status->pageIndex = board->pageIndex();
    }
    status->blackboardClosedAt = current->mBlackBoardErasedTime;
    status->classStateC = current->mStatusZeroC;
    status->isFreeTalkEnabled = current->mFreeTalkEnabled;
    // Stays "0" unless a countdown layout exists to fill in its own values.
    status->countDownTitle = "0";
    if (const TQCountDownLayout *countDown = m_pContext->m_pCountDownLayout)
        countDown->fillStatus(status);

    // Folded to the share's compact window the board is no longer laid
    // out (its anchors then give it a negative size): the students keep
    // the size it last had.
    if (m_pDrawLayoutItem && (boardWidth() <= 0 || boardHeight() != 0) && !current->mShareDialogOpen
        && m_pDrawLayoutItem->width() >= 1 && m_pDrawLayoutItem->height() >= 1)
        setBoardSize(int(m_pDrawLayoutItem->width()), int(m_pDrawLayoutItem->height()));
    // Read after the possible resize above, so a new layout size goes out in this same snapshot.
    // The check for at least 1 there matters because int() truncates: 0.8 would be stored as 0.
    status->boardWidth = boardWidth();
    status->boardHeight = boardHeight();
    if (const TQTakePictureLayout *photo = m_pContext->m_pRunningTakePicture) {
        status->isTakingPicture = true;
        status->pictureUserID = photo->awaitedUserId().toInt();
        status->pictureID = photo->sequenceNumber();
    }
    status->blackboardDrawingIndex = current->mCutImagePortionValue;
    status->blackboardPosition = current->mSmallBlackBoardValue;
    status->clientText = kSessionStatusClientText;
    status->isAllAudioOn = current->mDefaultStudentAudioOn;
    status->teacherVideoScreenMode = current->mTeacherViewMode;
    status->classSessionID = mSequenceStart;
    status->statusVersion = kSessionStatusVersion;
    status->statusValueA = 0;

    // Taken once, so all raised hands in the snapshot are judged against the same moment.
    const qint64 now = currentTimeMillis();
    if (!current->participants.isEmpty()) {
        const std::vector<int> noStage;
        // noStage gives the reference something to bind to when there is no user list manager; the
        // stage is then simply empty.
        const std::vector<int> &onStage = m_pUserListManager ? m_pUserListManager->onStageUserIDs() : noStage;
        const int lecturer = current->lecture_teacher ? current->lecture_teacher->mUserId : 0;
        // Users on stage come first, in stage order. The lecturer is left out here because the
        // teacher's entry is appended separately at the end.
        for (int id : onStage) {
            if (id == lecturer)
                continue;
            const CParticipantBean *p = current->getParticipant(id);
            if (p && !p->getUserId().empty() && p->mSelectedToVideoRoom)
                status->userStatuses.push_back(userStatusOf(*p, now));
        }
        for (const CParticipantBean *p : current->participants) {
            // Anyone on stage was dealt with by the loop above, and listing him again would
            // duplicate his entry. Black room ids are therefore gathered only from participants
            // who are not on stage.
            if (std::find(onStage.begin(), onStage.end(), p->mUserId) != onStage.end())
                continue;
            if (p->getUserId().empty())
                continue;
            if (p->mSelectedToVideoRoom)
                status->userStatuses.push_back(userStatusOf(*p, now));
            if (p->mInsideBlackroom)
                status->blackRoomUserIDs.push_back(p->getUserId());
        }
    }

    // Added outside the participants check, so the user list holds at least the logged-in teacher
    // even in an empty class. Here the flags come from the course and not from a participant
    // record.
    status->userStatuses.push_back(new TQSessionStatus::TQUserStatus(
        LoginManager::getUserID().toInt(nullptr, 10), current->isTeacherVideoShown(), !current->mTeacherAudioMuted,
        false, false, current->mTeacherOnStage, true, false, false, false, LoginManager::getNickName().toStdString()));

    realTime->sendActionImmediately(status);
}
