// What students send: the dispatcher of received batches and its handlers.
#include "modules/live/broadcast/TQBroadCastRealTimeInterface.h"

#include "actions/TQActionsFromNet.h"
#include "actions/control/TQControlAnswerMachineAnswer.h"
#include "actions/control/TQControlRaiseHand.h"
#include "actions/control/TQControlRequestBulkData.h"
#include "actions/control/TQControlStudentEnterBackground.h"
#include "actions/control/TQControlStudentEnterForeground.h"
#include "actions/control/TQControlStudentJoinClass.h"
#include "actions/control/TQControlStudentLeaveClass.h"
#include "actions/drawing/TQDrawActionDrawImage.h"
#include "actions/drawing/TQDrawingActionLine.h"
#include "actions/drawing/TQDrawingActionMoveUpDown.h"
#include "actions/drawing/TQDrawingActionSave.h"
#include "actions/drawing/TQDrawingActionTurnPage.h"
#include "actions/message/TQPrivateMessageAction.h"
#include "actions/message/TQPublicMessageAction.h"
#include "actions/message/TQStudentDurationAction.h"
#include "actions/status/TQStatusActionCameraVideo.h"
#include "actions/status/TQStatusFallback.h"
#include "actions/status/TQStatusUserResponse.h"
#include "modules/live/TeachingAssistant/TQTeachingAssistant.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/TQStageTimeSpan.h"
#include "modules/live/exercises/competitiveanswer/TQCompetitiveAnswerDialog.h"
#include "modules/live/exercises/competitiveanswer/TQContestPresses.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionLayout.h"
#include "modules/live/exercises/signin/TQSignInRunningDialog.h"
#include "modules/live/broadcast/TQStageTimeTracker.h"
#include "modules/live/communications/TQBulkSendingRequest.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/communications/binary/TQBinaryDownloadManager.h"
#include "modules/live/communications/binary/TQBinaryPartition.h"
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"
#include "modules/live/draws/TQStudentWritingManager.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "modules/live/takepicture/TQTakePictureLayout.h"
#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"
#include "utils/TimeUtils.h"
#include "utils/text/OutsideText.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace {

// The branches dispatchAction can take. The enum lives in this unnamed namespace, so the header
// cannot name it: handlePresence is declared with an int and turns it back into a Kind.
enum class Kind {
    Other,
    StudentWriting,
    DrawImage,
    RequestBulkData,
    RaiseHand,
    PrivateMessage,
    PublicMessage,
    JoinClass,
    LeaveClass,
    EnterBackground,
    EnterForeground,
    Answer,
    UserResponse,
    Fallback,
    CameraVideo,
};

// The exact class decides: a subclass does not take its base's branch.
Kind kindOf(const TQAction &action)
{
    // Built once, on the first call, and then shared by all calls. An action type without an entry
    // here ends as Other, so a new action needs an entry here as well as a case in dispatchAction.
    static const std::unordered_map<std::type_index, Kind> kinds{
        {typeid(TQDrawingActionLine), Kind::StudentWriting},
        {typeid(TQDrawingActionTurnPage), Kind::StudentWriting},
        {typeid(TQDrawingActionMoveUpDown), Kind::StudentWriting},
        {typeid(TQDrawingActionSave), Kind::StudentWriting},
        {typeid(TQDrawActionDrawImage), Kind::DrawImage},
        {typeid(TQControlRequestBulkData), Kind::RequestBulkData},
        {typeid(TQControlRaiseHand), Kind::RaiseHand},
        {typeid(TQPrivateMessageAction), Kind::PrivateMessage},
        {typeid(TQPublicMessageAction), Kind::PublicMessage},
        {typeid(TQControlStudentJoinClass), Kind::JoinClass},
        {typeid(TQControlStudentLeaveClass), Kind::LeaveClass},
        {typeid(TQControlStudentEnterBackground), Kind::EnterBackground},
        {typeid(TQControlStudentEnterForeground), Kind::EnterForeground},
        {typeid(TQControlAnswerMachineAnswer), Kind::Answer},
        {typeid(TQStatusUserResponse), Kind::UserResponse},
        {typeid(TQStatusFallback), Kind::Fallback},
        {typeid(TQStatusActionCameraVideo), Kind::CameraVideo},
    };
    // typeid on the reference looks at the object behind it, not at TQAction, and the handlers'
    // static_casts rely on this exact match.
    const auto found = kinds.find(typeid(action));
    return found == kinds.end() ? Kind::Other : found->second;
}

// A batch of nothing but strokes on the student's board.
bool isStrokesOnly(const TQActionsFromNet &batch)
{
    // An empty batch and one with a null entry both count as not strokes. Three strokes and a
    // raised hand in one batch also go with the others. The held-batch counters ask this again on
    // release, so the answer must not change while a batch is held.
    return !batch.mActionArray.empty()
           && std::all_of(batch.mActionArray.begin(), batch.mActionArray.end(),
                          [](const TQAction *a) { return a && kindOf(*a) == Kind::StudentWriting; });
}

// Join, leave, background and foreground: a span of the stage-time tracker
// opened or closed now, and the participant's own flag.
struct PresenceStep
{
    // Text for the log line only; `spanType` and `opens` decide what is recorded.
    const char *what;
    int spanType;
    bool opens;
};

// Meant for the four presence kinds alone: the default branch stands for EnterForeground, so
// another kind passed in would be taken as a return to the foreground.
PresenceStep presenceStep(Kind kind)
{
    switch (kind) {
    case Kind::JoinClass:
        return {"declared joining", TQStageTimeSpan::kInClass, true};
    case Kind::LeaveClass:
        return {"declared leaving", TQStageTimeSpan::kInClass, false};
    case Kind::EnterBackground:
        return {"entering background", TQStageTimeSpan::kInBackground, true};
    default:
        return {"entering foreground", TQStageTimeSpan::kInBackground, false};
    }
}

} // namespace

// Asked anew at each use instead of being kept, since the window may not be there. The handlers
// test the result and still update the course's records when it is null.
TQTeachingAssistant *TQBroadCastRealTimeInterface::teachingAssistant() const
{
    TQLiveBroadCastActivity *window = methodService()->getActivity();
    return window ? window->teachingAssistant() : nullptr;
}

// Takes a batch through its gates in order: binary part, receiver, known participant, vouched for
// by the service, first copy. What passes has its actions dispatched one by one. Batches released
// by participantLookedUp enter here again from the top, so each gate must give a sensible answer
// for a batch that has waited.
void TQBroadCastRealTimeInterface::actionMessageFromStudent(TQActionsFromNet *actions)
{
    // The batch is ours: it goes, with whatever no handler took, on return.
    std::unique_ptr<TQActionsFromNet> batch(actions);
    if (!batch)
        return;
    TQLiveBroadCastContext *context = liveContext();

    // A batch with a binary partition is handled for that alone: it goes to the transporter before
    // receiver or participant is looked at, and its actions are not read. Whether `raw` is filled
    // picks the call.
    if (batch->partition) {
        TQBinaryPartition *partition = batch->takePartition();
        if (partition->raw.isEmpty())
            context->m_pBinaryTransporter->receivePartitions(partition);
        else
            context->m_pBinaryTransporter->receiveRawBinaryPartitions(partition);
        return;
    }
    if (batch->mActionArray.empty()) {
        CLog::error(QStringLiteral(
            "TQBroadCastRealTimeInterface::actionMessageFromStudent pActionsFromNet->mActionArray size 0"));
        return;
    }
    // Passes what is addressed to everyone or to the signed-in teacher. This stands before the
    // participant is looked for, so that a batch meant for somebody else never starts a look-up of
    // its sender.
    if (batch->mReceiptID != TQAction::GENERAL_AUDIENCE && batch->mReceiptID != ownUserId()) {
        CLog::printf("TQBroadCastRealTimeInterface::actionMessageFromStudent receviedID not suitable. uid=%d",
                     batch->mReceiptID);
        return;
    }
    CourseDetailBean *currentCourse = course();
    if (!currentCourse)
        return;
    const int sender = batch->from;
    CParticipantBean *participant = currentCourse->getParticipant(sender);
    const bool inChannel = inMessageChannel(sender);
    // The course decides whether this unknown sender is to be asked for, judged by his place in
    // the channel's join order (0 when he is not in it). The participant is then fetched a second
    // time, because a record may be in the course by now.
    if (!participant && currentCourse->checkStudentStatus(sender, true, channelJoinOrder(sender))) {
        requestParticipantInfo(sender);
        participant = currentCourse->getParticipant(sender);
    }
    if (!participant && currentCourse->isWaitingForPlace(sender)) {
        // In the channel and waiting for a place to be looked up: held as
        // a looked-up user's, and a place may be free now.
        holdWhileLookedUp(sender, std::move(batch));
        // Comes after the hold, so that his batch is already in place should a free place go to
        // him in this very call.
        admitWaitingUsers();
        return;
    }
    if (!participant) {
        // The course counts what comes from users beyond those it tracks.
        if (!currentCourse->placeholdersFull(inChannel))
            SenderLog::write(CLog::LEVEL_LOG, QString(), sender, QStringLiteral("envelopes before he could be added"), 0,
                             QStringLiteral("TQBroadCastRealTimeInterface::actionMessageFromStudent uid=%1 still can "
                                            "not be added.")
                                 .arg(sender));
        return;
    }
    // A user the service has not vouched for yet says nothing to the class
    // until it does: a made-up id never reaches the students or the lists.
    if (participant->bystander == "4") {
        // Returning before readEnvelopeStamp matters: the stamp is not noted yet, so the batch is
        // not taken for its own copy when participantLookedUp sends it through here again.
        holdWhileLookedUp(sender, std::move(batch));
        return;
    }
    // Everything but drawing travels over both the data stream and the
    // message channel: the second copy is dropped, whatever its stamp says.
    const qint64 steadyNow = monotonicMillis();
    // Arrival on the steady clock, which setting the wall clock does not move. A batch without an
    // arrival time counts as having come now.
    const qint64 arrivedAt = batch->arrivedAtMs > 0 ? batch->arrivedAtMs : steadyNow;
    // Our wall clock as it read when the envelope came (it waited in the
    // inbox a moment at most).
    const qint64 arrivedOnWall = currentTimeMillis() - (steadyNow - arrivedAt);
    // Arrival is handed over on both clocks. With the steady clock at 50,000, an arrival at 49,700
    // and a wall clock of 1,000,000, arrivedOnWall is 999,700. A batch held during a look-up keeps
    // its arrivedAtMs, so its waiting time is taken off in the same way.
    const CParticipantBean::EnvelopeStamp stamp =
        participant->readEnvelopeStamp(batch->tm, arrivedAt, arrivedOnWall, batch->type != 0, batch->contentKey);
    if (!stamp.fresh) {
        // The second copy of every envelope lands here: so many lines a
        // minute of his, the rest counted.
        SenderLog::write(CLog::LEVEL_LOG, QString(), sender, QStringLiteral("copies and replays"), 0,
                         QStringLiteral("TQBroadCastRealTimeInterface::actionMessageFromStudent uid=%1 tqTm=%2 a "
                                        "copy or a replay (his last %3), dropped")
                             .arg(sender)
                             .arg(batch->tm)
                             .arg(participant->mTimeStampOfLastStudentMessage),
                         SenderLog::kTracedPerMinute);
        return;
    }
    // Of the handlers, handleAnswer alone uses this time; the others that note a time read the
    // clock themselves.
    const qint64 sentAt = stamp.sentAt;

    const int n = int(batch->mActionArray.size());
    // Lines about his actions are his: by their start and size, and so many
    // a minute.
    const SenderLog::Scope scope(sender);
    for (int i = 0; i < n; ++i) {
        // A reference to the batch's own element, not a copy of the pointer: a handler that sets
        // it to null thereby takes the action out of what the batch frees.
        TQAction *&slot = batch->mActionArray[size_t(i)];
        if (!slot)
            continue;
        std::string actionText;
        // The text is made before the dispatch, because the action may belong to somebody else, or
        // be gone, once its handler returns. The line written afterwards uses the index alone for
        // that reason.
        slot->toString(actionText);
        SenderLog::write(CLog::LEVEL_LOG, QString(), sender, QStringLiteral("actions handled"), qint64(actionText.size()),
                         QStringLiteral("handle action %1/%2:%3")
                             .arg(QString::number(i), QString::number(n), SenderLog::sample(actionText)),
                         SenderLog::kTracedPerMinute);
        dispatchAction(slot, participant, sender, i, sentAt);
        SenderLog::write(CLog::LEVEL_LOG, QString(), sender, QStringLiteral("actions done"), 0,
                         QStringLiteral("handle action %1 done").arg(i), SenderLog::kTracedPerMinute);
    }
}

// Two bounds apply in turn. A sender at his own bound loses the new batch, whatever room is left.
// Below it, a full common room is eased by dropping the oldest batch of whoever weighs most, and
// if that is the sender himself, his new batch is the one dropped.
void TQBroadCastRealTimeInterface::holdWhileLookedUp(int sender, std::unique_ptr<TQActionsFromNet> batch)
{
    const bool strokes = isStrokesOnly(*batch);
    // Counts the batches of the same kind as the new one, strokes or others, so that neither kind
    // uses up the room of the other.
    const auto heldOfKind = [strokes](const std::vector<std::unique_ptr<TQActionsFromNet>> &held) {
        return int(std::count_if(held.begin(), held.end(),
                                 [strokes](const auto &b) { return isStrokesOnly(*b) == strokes; }));
    };
    // A reference, so that the changes below reach the member. Each counter must equal the number
    // of batches of its kind in m_heldWhileLookedUp: it rises with each batch stored and falls
    // with each one dropped or released.
    int &inAll = strokes ? m_strokesHeld : m_othersHeld;
    const int ownBound = strokes ? kHeldStrokesWhileLookedUp : kHeldWhileLookedUp;
    const int allBound = strokes ? kHeldStrokesInAll : kHeldInAll;
    // Indexing the map makes an empty entry for a sender it does not hold yet, which gives a count
    // of 0.
    const int own = heldOfKind(m_heldWhileLookedUp[sender]);
    // With 16 other batches held, the 17th is refused while a stroke batch still gets in, up to 48
    // of those. What came first is kept, not what came last.
    bool room = own < ownBound;
    // The room for all is shared: ids outside the message channel give way
    // first, then whoever holds the most, the latest to join the channel
    // first; so each keeps a fair share and a late student keeps his place
    // however many ids the room holds.
    while (room && inAll >= allBound) {
        // Tuples compare from the left: outside the channel first, then the count, then the join
        // order. An id outside it with 2 batches, (1, 2, 0), outweighs a student with 10, (0, 10,
        // 7). Of two students with 5 each, the one who joined ninth, (0, 5, 9), outweighs the
        // third, (0, 5, 3).
        const auto standing = [this](int userId, int count) {
            const quint64 joined = channelJoinOrder(userId);
            return std::make_tuple(joined == 0 ? 1 : 0, count, joined);
        };
        int victim = sender;
        // The sender is weighed as if his new batch were already in. If he joined fifth and holds
        // 3, he stands at (0, 4, 5): a student with 4 who joined ninth gives way to him, one with
        // 4 who joined second does not.
        auto most = standing(sender, own + 1);
        for (const auto &entry : m_heldWhileLookedUp) {
            if (entry.first == sender)
                continue;
            const int count = heldOfKind(entry.second);
            const auto weight = standing(entry.first, count);
            // The count must be above 0, since an entry may hold nothing of this kind and the
            // erase below needs a batch to find. The strict comparison leaves the sender as the
            // one to yield on equal weight.
            if (count > 0 && weight > most) {
                most = weight;
                victim = entry.first;
            }
        }
        // Nobody weighs more than the sender, so the others keep what they have and his new batch
        // is refused.
        if (victim == sender) {
            room = false;
            break;
        }
        // Batches are appended in arrival order, so the first match is the oldest of this kind.
        // There is one, because the victim was picked with a count above 0.
        std::vector<std::unique_ptr<TQActionsFromNet>> &theirs = m_heldWhileLookedUp[victim];
        theirs.erase(std::find_if(theirs.begin(), theirs.end(),
                                  [strokes](const auto &b) { return isStrokesOnly(*b) == strokes; }));
        // Keeps the counter in step with the erase and is also what ends the loop: without it,
        // batches would go on being dropped until the sender weighed most.
        --inAll;
        SenderLog::write(CLog::LEVEL_LOG, QString(), victim, QStringLiteral("envelopes while he is looked up"), 0,
                         QStringLiteral("TQBroadCastRealTimeInterface::actionMessageFromStudent uid=%1 gave way "
                                        "in the room held for users looked up, his oldest dropped")
                             .arg(victim));
    }
    if (room) {
        // Counted and stored together; participantLookedUp takes the count back when it releases
        // the batch.
        ++inAll;
        m_heldWhileLookedUp[sender].push_back(std::move(batch));
        return;
    }
    // Reached when he is at his own bound and also when the common room is full and he weighs
    // most. The batch is freed on return.
    SenderLog::write(CLog::LEVEL_LOG, QString(), sender, QStringLiteral("envelopes while he is looked up"), 0,
                     QStringLiteral("TQBroadCastRealTimeInterface::actionMessageFromStudent uid=%1 sent more "
                                    "than his share of envelopes while he is looked up, dropped")
                         .arg(sender));
}

// Empties the user's place and gives back its room in the counters, whatever the service said,
// then replays the batches or lets them go. A user with nothing held is passed over.
void TQBroadCastRealTimeInterface::participantLookedUp(int userId, bool known)
{
    const auto found = m_heldWhileLookedUp.find(userId);
    if (found == m_heldWhileLookedUp.end())
        return;
    // Taken out of the map before anything is replayed: actionMessageFromStudent may hold a batch
    // again for the same user, which would otherwise change the vector while it is being walked.
    std::vector<std::unique_ptr<TQActionsFromNet>> held = std::move(found->second);
    m_heldWhileLookedUp.erase(found);
    // Done for the whole lot before the first replay, so that a batch held again is weighed
    // against counters that no longer include these.
    for (const std::unique_ptr<TQActionsFromNet> &batch : held)
        (isStrokesOnly(*batch) ? m_strokesHeld : m_othersHeld) -= 1;
    // Stands after the counters are corrected; the batches of an unknown user are freed with
    // `held`.
    if (!known)
        return;
    // Replayed in the order they came. Each is released because actionMessageFromStudent takes
    // ownership of the raw pointer, and each passes all its gates, so the second copy of a held
    // envelope is dropped here as it would have been live.
    for (std::unique_ptr<TQActionsFromNet> &batch : held)
        actionMessageFromStudent(batch.release());
}

// Needs a non-null slot, a participant and a current course, which actionMessageFromStudent has
// checked before. Handlers that take the whole action get `slot` by reference and the rest get a
// plain pointer, so the signature shows who may take it out of the batch.
void TQBroadCastRealTimeInterface::dispatchAction(TQAction *&slot, CParticipantBean *participant, int sender,
                                                  int index, qint64 sentAt)
{
    const Kind kind = kindOf(*slot);
    switch (kind) {
    case Kind::StudentWriting:
        handleStudentWriting(slot, sender);
        break;
    case Kind::DrawImage:
        handleDrawImage(slot, participant, sender);
        break;
    case Kind::RequestBulkData:
        handleRequestBulkData(slot, sender);
        break;
    case Kind::RaiseHand:
        handleRaiseHand(participant);
        break;
    case Kind::PrivateMessage:
        handlePrivateMessage(slot, participant, sender);
        break;
    case Kind::PublicMessage:
        handlePublicMessage(slot, participant, sender);
        break;
    case Kind::JoinClass:
    case Kind::LeaveClass:
    case Kind::EnterBackground:
    case Kind::EnterForeground:
        // The four presence notices carry nothing that is read, so their kind is passed on instead
        // of the action.
        handlePresence(int(kind), participant, sender);
        break;
    case Kind::Answer:
        handleAnswer(slot, participant, sender, sentAt);
        break;
    case Kind::UserResponse:
        handleUserResponse(slot, participant, sender);
        break;
    case Kind::Fallback:
        SenderLog::write(CLog::LEVEL_DEBUG, QString(), sender, QStringLiteral("fallback notices"), 0,
                         QStringLiteral("TQBroadCastRealTimeInterface::actionMessageFromStudent userID %1, fallback %2")
                             .arg(sender)
                             .arg(int(static_cast<const TQStatusFallback *>(slot)->isFallback)),
                         SenderLog::kTracedPerMinute);
        break;
    case Kind::CameraVideo:
        handleCameraVideo(slot, sender);
        break;
    // Also catches a subclass of a handled action, as kindOf matches exact types. The action stays
    // in its slot and is freed with the batch.
    case Kind::Other:
        SenderLog::write(CLog::LEVEL_DEBUG, QString(), sender, QStringLiteral("actions of no use"), 0,
                         QStringLiteral("TQBroadCastRealTimeInterface::actionMessageFromStudent unpackage i=%1 "
                                        "uncompleted")
                             .arg(index));
        break;
    }
}

// The log line reads the receiver first, as the action is not ours after the hand-over. Setting
// the slot to null in the same step keeps the batch from freeing it a second time.
void TQBroadCastRealTimeInterface::handleStudentWriting(TQAction *&slot, int sender)
{
    SenderLog::write(CLog::LEVEL_DEBUG, QString(), sender, QStringLiteral("writing actions"), 0,
                     QStringLiteral("TQBroadCastRealTimeInterface::actionMessageFromStudent student writing in "
                                    "mReceiptID=%1")
                         .arg(slot->receiver),
                     SenderLog::kTracedPerMinute);
    // The writing manager keeps the action, or frees one it does not want.
    liveContext()->m_pStudentWritingManager->addStudentWriting(std::exchange(slot, nullptr), sender);
}

// A picture does not say what it is for, so what is running decides: homework comes before the
// photo when both run, and with neither the picture is dropped with an error line.
void TQBroadCastRealTimeInterface::handleDrawImage(const TQAction *action, const CParticipantBean *participant,
                                                   int sender)
{
    TQLiveBroadCastContext *context = liveContext();
    // A student's picture belongs to the running homework, else the photo.
    if (!context->m_pRunningOnsiteHomework && !context->m_pRunningTakePicture) {
        CLog::error(QStringLiteral("TQBroadCastRealTimeInterface::actionMessageFromStudent onsiteHomework layout or "
                                   "takepicture layout need init"));
        return;
    }
    const auto *image = static_cast<const TQDrawActionDrawImage *>(action);
    // A record whose brief info has no user id yet has no name to show, so a general word for a
    // classmate stands in.
    const std::string name =
        participant->userBriefInfo.userId.empty() ? std::string("同学") : participant->getDisplayName();
    SenderLog::write(CLog::LEVEL_DEBUG, QString(), sender, QStringLiteral("pictures"), qint64(image->url.size()),
                     QStringLiteral("TQBroadCastRealTimeInterface::actionMessageFromStudent TQDrawActionDrawImage %1 "
                                    "from %2:[%3][%4]=>[%5]")
                         .arg(SenderLog::sample(image->url), QString::number(participant->mUserId),
                              QString::fromStdString(participant->remarkName),
                              QString::fromStdString(participant->userBriefInfo.userNickName),
                              QString::fromStdString(name)),
                     SenderLog::kTracedPerMinute);
    if (context->m_pRunningOnsiteHomework) {
        // The review downloads the picture itself.
        context->m_pRunningOnsiteHomework->homeworkSubmitted(sender, name, image->url);
        return;
    }
    // The photo layout downloads it itself.
    context->m_pRunningTakePicture->pictureUrlReceived(QString::number(sender), QString::fromStdString(image->url), QString::fromStdString(name));
}

// Answers a late student in up to two registrations, the recent part first and the older part
// after it, followed by the recent chat. The end he asks for is not used as a bound: what is sent
// runs to the last action there is. The end matters only in telling the request (0, 0) from
// others.
void TQBroadCastRealTimeInterface::handleRequestBulkData(const TQAction *action, int sender)
{
    const auto *request = static_cast<const TQControlRequestBulkData *>(action);
    const int a = request->mRequestStart;
    const int b = request->mRequestEnd;
    SenderLog::write(CLog::LEVEL_DEBUG, QString(), sender, QStringLiteral("history requests"), 0,
                     QStringLiteral("TQBroadCastRealTimeInterface::actionMessageFromStudent TQControlRequestBulkData "
                                    "requesting data %1, %2")
                         .arg(a)
                         .arg(b),
                     SenderLog::kTracedPerMinute);
    CourseDetailBean *currentCourse = course();
    TQRealTimeManager *manager = liveContext()->m_pRealTimeManager;
    // Index of the newest action; -1 while the history is empty.
    const int last = currentCourse->getDrawingActionCount() - 1;
    // The range is the student's word: a start before the history or past
    // its end names nothing to send.
    if (a < 0 || (a > 0 && a > last)) {
        SenderLog::write(CLog::LEVEL_DEBUG, QString(), sender, QStringLiteral("history requests refused"), 0,
                         QStringLiteral("TQBroadCastRealTimeInterface::actionMessageFromStudent request (%1, %2) "
                                        "outside 0..%3 refused")
                             .arg(a)
                             .arg(b)
                             .arg(last));
        return;
    }
    // The request (0, 0) leaves the starting point to the course; another start is taken as it
    // stands. With 100 actions and a proper start of 60, (0, 0) sends from 60 while (20, 30) sends
    // from 20.
    const int start = a == 0 && b == 0 ? currentCourse->getProperStartIndex(0, 0) : a;
    // The part from `start` to the newest action, registered as the fast one.
    manager->registerUserIDForBulkSending({sender, start, last, start, true});
    SenderLog::write(CLog::LEVEL_DEBUG, QString(), sender, QStringLiteral("history requests answered"), 0,
                     QStringLiteral("TQBroadCastRealTimeInterface::actionMessageFromStudent fast mode (%1, %2)")
                         .arg(start)
                         .arg(last),
                     SenderLog::kTracedPerMinute);
    // True only when the course moved the start of a (0, 0) request forward. In the example above,
    // 60..99 is registered first and 0..59 follows as the slow part; the two neither overlap nor
    // leave a gap. A request from 20 has nothing left over.
    if (start > a) {
        SenderLog::write(CLog::LEVEL_DEBUG, QString(), sender, QStringLiteral("history requests answered slowly"), 0,
                         QStringLiteral("TQBroadCastRealTimeInterface::actionMessageFromStudent slow mode (%1, %2)")
                             .arg(a)
                             .arg(start - 1),
                         SenderLog::kTracedPerMinute);
        manager->registerUserIDForBulkSending({sender, a, start - 1, start, false});
    }

    // The recent chat goes to him as well, written when its turn comes.
    manager->answerHistoryRequest(sender);
}

void TQBroadCastRealTimeInterface::handleRaiseHand(CParticipantBean *participant)
{
    SenderLog::write(CLog::LEVEL_DEBUG, QString(), participant->mUserId, QStringLiteral("raised hands"), 0,
                     QStringLiteral("LiveBroadcast: raise hand userID %1").arg(participant->mUserId),
                     SenderLog::kTracedPerMinute);
    // The moment the hand is handled, on our own clock; the student's time of sending is not used.
    // The assistant gets this same value, so the list and the record agree.
    participant->mTimeStampHandRaised = currentTimeMillis();
    // A negative count is lifted to 0 first, so -1 becomes 1 and 3 becomes 4.
    participant->handRaiseNum = qMax(participant->handRaiseNum, 0) + 1;
    if (TQTeachingAssistant *assistant = teachingAssistant())
        assistant->addRaiseHandMessage(participant->mUserId, QString::fromStdString(participant->getDisplayName()),
                                       participant->mTimeStampHandRaised);
}

void TQBroadCastRealTimeInterface::handlePrivateMessage(TQAction *action, CParticipantBean *participant, int sender)
{
    auto *privateMessage = static_cast<TQPrivateMessageAction *>(action);
    SenderLog::write(CLog::LEVEL_DEBUG, QString(), sender, QStringLiteral("private messages"), 0,
                     QStringLiteral("LiveBroadcast: private message userID %1 %2")
                         .arg(sender)
                         .arg(quintptr(action), 0, 16),
                     SenderLog::kTracedPerMinute);
    // Takes the message out of the action, which stays in the batch and is freed with it;
    // otherwise the course would be left with a message that goes when the batch does.
    TQInClassMessage *message = std::exchange(privateMessage->mMessage, nullptr);
    if (!message)
        return;
    // The name from the course's record replaces what the message says. Without a filled record
    // the name it came with stays.
    if (!participant->userBriefInfo.userId.empty())
        message->mFromUserName = participant->getDisplayName();
    // The course keeps the message; the participant's list only points.
    course()->addPrivateMessage(participant, message);
    participant->mHasNewPrivateMessages = true;
    // Comes after the course has taken the message, so what the assistant shows is already on
    // record, and without a window the message is still kept.
    if (TQTeachingAssistant *assistant = teachingAssistant())
        assistant->addPrivateMessage(*message);
}

void TQBroadCastRealTimeInterface::handlePublicMessage(TQAction *&slot, const CParticipantBean *participant,
                                                       int sender)
{
    auto *chat = static_cast<TQPublicMessageAction *>(slot);
    // Noted now for the closing log line, when the slot may already be null. It is printed and
    // never followed.
    const unsigned long address = static_cast<unsigned long>(reinterpret_cast<quintptr>(chat));
    SenderLog::write(CLog::LEVEL_DEBUG, QString(), sender, QStringLiteral("chat messages"), 0,
                     QStringLiteral("LiveBroadcast: public message %1").arg(address, 0, 16),
                     SenderLog::kTracedPerMinute);
    // A record with no message or with several is neither stored nor relayed and is freed with the
    // batch.
    if (chat->mMessages.size() == 1) {
        TQInClassMessage *message = chat->mMessages.front();
        // The envelope says who sent it, whatever the record claims.
        message->mFromUserID = sender;
        if (!participant->userBriefInfo.userId.empty())
            message->mFromUserName = participant->getDisplayName();
        course()->addPublicMessage(message);
        // It may have come addressed to the teacher alone; the relay has to reach the whole class.
        // Sender and name were set above, before the hand-over, so the relayed copy carries the
        // corrected values.
        chat->receiver = TQAction::GENERAL_AUDIENCE;
        // The manager copies the message and owns the record from here on.
        liveContext()->m_pRealTimeManager->sendPublicMessage(std::exchange(slot, nullptr),
                                                             TQRealTimeManager::PublicTraffic::RelayedChat, sender);
        if (TQTeachingAssistant *assistant = teachingAssistant())
            assistant->addPublicMessage(*message);
    }
    SenderLog::write(CLog::LEVEL_DEBUG, QString(), sender, QStringLiteral("chat messages done"), 0,
                     QStringLiteral("LiveBroadcast: public message %1 done").arg(address, 0, 16),
                     SenderLog::kTracedPerMinute);
}

// Joining and leaving set the in-class flag and the answering span; background and foreground set
// or clear the time he went away. Both pairs then record a span of their own type.
void TQBroadCastRealTimeInterface::handlePresence(int kindValue, CParticipantBean *participant, int sender)
{
    const Kind kind = Kind(kindValue);
    const PresenceStep step = presenceStep(kind);
    SenderLog::write(CLog::LEVEL_DEBUG, QString(), sender, QStringLiteral("presence notices"), 0,
                     QStringLiteral("TQBroadCastRealTimeInterface::actionMessageFromStudent userID %1, %2")
                         .arg(QString::number(sender), QLatin1String(step.what)),
                     SenderLog::kTracedPerMinute);
    const qint64 now = currentTimeMillis();
    if (step.spanType == TQStageTimeSpan::kInClass) {
        participant->mClassJoinedInData = step.opens;
        // Keeps his answering time in line with his presence while a question runs.
        followAnsweringSpan(sender, step.opens);
    } else
        participant->mTimeStampInBackground = step.opens ? now : 0;
    // One end of the span is given and -1 marks the other as not given: joining at 1,000 passes
    // (1000, -1), leaving at 1,000 passes (-1, 1000).
    course()->mStageTimeTracker->addSpan(sender, step.spanType, step.opens ? now : -1, step.opens ? -1 : now);
}

// Appends to both lists in step and never clears them, so callers pass them empty; the result
// looks at `indexes` alone. From "65", "x", "67" come the letters AC, the indexes 0 and 2, and
// true; from "73" alone comes false. A repeated answer is appended twice.
bool TQBroadCastRealTimeInterface::readAnswers(const std::vector<std::string> &answers, QString *letters,
                                               QList<int> *indexes)
{
    for (const std::string &answer : answers) {
        bool isNumber = false;
        // The text must be a whole decimal number: the letter "A" itself is no number and is
        // dropped, "65" is taken.
        const int code = QString::fromStdString(answer).toInt(&isNumber, 10);
        if (!isNumber || code < 'A' || code > 'H') {
            // This static function is given no sender; the line falls under the SenderLog::Scope
            // that actionMessageFromStudent opens around its handlers.
            SenderLog::writeInScope(CLog::LEVEL_DEBUG, QString(), QStringLiteral("answers that are no option"),
                                    qint64(answer.size()),
                                    QStringLiteral("TQBroadCastRealTimeInterface::readAnswers answer %1 is no option, "
                                                   "dropped")
                                        .arg(SenderLog::sample(answer)));
            continue;
        }
        letters->append(QChar(code));
        indexes->append(code - 'A');
    }
    return !indexes->isEmpty();
}

// Works in three steps: refuse what cannot fit the interaction running now, let TQContestPresses
// judge which interaction the touch belongs to, then hand it to that one's window. The last step
// may lead to an interaction that has ended since, so it checks the form again and does not rely
// on the first.
void TQBroadCastRealTimeInterface::handleAnswer(const TQAction *action, const CParticipantBean *participant,
                                                int sender, qint64 sentAt)
{
    SenderLog::write(CLog::LEVEL_LOG, QString(), sender, QStringLiteral("answers received"), 0,
                     QStringLiteral("receive"), SenderLog::kTracedPerMinute);
    // Without a filled brief record he cannot be named in a result, so his answer is left out.
    if (participant->userBriefInfo.userId.empty())
        return;
    TQLiveBroadCastContext *context = liveContext();
    if (!context)
        return;
    // One action carries a choice answer, a sign-in and a contest press, and
    // names no interaction: TQContestPresses finds the one it was sent for
    // by when it came (`sentAt`: the latest he can have sent it), after that
    // one's start could reach him and before its end (read now or later), or
    // drops it as late for an end or sent blind. That one takes it when it
    // has its form. His stamp cannot tell a late answer to the last question
    // from one sent after a clock put back a little, and an honest touch
    // always counts.
    const std::vector<std::string> &answers = static_cast<const TQControlAnswerMachineAnswer *>(action)->mAnswers;
    // Returns nothing, which lets the checks below log and leave in one statement.
    const auto drop = [sender](const char *why) {
        SenderLog::write(CLog::LEVEL_DEBUG, QString(), sender, QStringLiteral("answers dropped: %1").arg(QLatin1String(why)),
                         0, QStringLiteral("TQBroadCastRealTimeInterface::handleAnswer user %1 %2, dropped")
                                .arg(QString::number(sender), QLatin1String(why)));
    };
    // A sign-in or a press is one touch: several options answer a question.
    const bool press = answers.size() <= 1;
    const QString name = QString::fromStdString(participant->getDisplayName());
    // At most one of these is taken as the one shown, in this order: question, sign-in, contest.
    // The checks below therefore ask about a later one only when those before it are null.
    TQMultiChoiceQuestionLayout *question = context->m_pRunningMultiChoice;
    TQSignInRunningDialog *signIn = context->m_pRunningSignIn;
    TQCompetitiveAnswerDialog *contest = context->m_pCompetitiveAnswerDialog;
    // Not of the form of the interaction running: no touch of it, blind or
    // not (a client behind by a question).
    if (question && question->startedAtMillis() > 0 && participant->getRoleType() != 0)
        return drop("is no student of the course");
    // Checked before touched() is called, so that a wrong form is never judged as a touch. An
    // empty answer list passes as a press, since `press` means at most one answer.
    if (!question && signIn && signIn->startedAtMillis() > 0 && !press)
        return drop("sent a question's answer to the sign-in");
    if (!question && !signIn && contest && contest->startedAtMillis() > 0 && !press)
        return drop("sent a question's answer to the contest");
    // The verdict says whether the touch counts, and `interaction` names the round it counts for,
    // which need not be the one running now.
    const TQContestPresses::Judgement judged = context->m_pContestPresses->touched(sender, sentAt);
    if (judged.verdict != TQContestPresses::Verdict::Counts) {
        // The class's interaction now, if it started after the touch came.
        const TQClassroomDialog *shown = question ? static_cast<const TQClassroomDialog *>(question)
            : signIn                              ? static_cast<const TQClassroomDialog *>(signIn)
                                                  : contest;
        // Names the reason when the touch was sent before the start: sent at 9,800 for a start at
        // 10,000. An interaction not started yet, with a start of 0, gives no line here.
        if (shown && sentAt < shown->startedAtMillis())
            drop(shown == question ? "answered before the question started"
                 : shown == signIn ? "signed in before the sign-in started"
                                   : "pressed before the contest started");
        // A contest not shown to the students yet says so.
        if (!question && !signIn && contest && press && contest->state() == TQCompetitiveAnswerDialog::kNotStarted)
            contest->updateUserCome(sender, name, sentAt);
        return;
    }
    // The interaction it counts for: the running one, or one that ended
    // since it came, while its window lives.
    const auto isFor = [&judged](const TQClassroomDialog *d) {
        // Compares rounds, not windows, and accepts null, so pointers to interactions that are not
        // running can be passed in.
        return d && d->round().interaction == judged.interaction;
    };
    // Running interactions are tried first, then the one that ended last, whose pointer is null
    // once its window is gone. They share the type QObject so that the casts below can find out
    // which form the target has; with no match, each cast gives null and the last branch is taken.
    QObject *target = isFor(question) ? static_cast<QObject *>(question)
        : isFor(signIn)               ? static_cast<QObject *>(signIn)
        : isFor(contest)              ? static_cast<QObject *>(contest)
        : isFor(context->m_pEndedInteraction.data()) ? context->m_pEndedInteraction.data()
                                                     : nullptr;
    // What the target is decides how the answers are read, whatever else is running by now.
    if (auto *asked = qobject_cast<TQMultiChoiceQuestionLayout *>(target)) {
        // The tally counts the course's students only.
        if (participant->getRoleType() != 0)
            return drop("is no student of the course");
        QString letters;
        QList<int> indexes;
        // No valid letter is left; readAnswers has logged each one it dropped.
        if (!readAnswers(answers, &letters, &indexes))
            return;
        SenderLog::write(CLog::LEVEL_DEBUG, QString(), sender, QStringLiteral("answers read"), 0,
                         QStringLiteral("TQBroadCastRealTimeInterface::actionMessageFromStudent userID %1, %2 choose %3")
                             .arg(QString::number(sender), OutsideText::quoted(participant->userBriefInfo.userNickName),
                                  letters),
                         SenderLog::kTracedPerMinute);
        asked->updateUserChoiceData(sender, name, indexes);
    } else if (auto *signing = qobject_cast<TQSignInRunningDialog *>(target)) {
        // Asked again because the first check looked at the running interaction, while this
        // sign-in may be one that ended before a question began.
        if (!press)
            return drop("sent a question's answer to the sign-in");
        signing->updateStudentSignIn(sender, name);
    } else if (auto *racing = qobject_cast<TQCompetitiveAnswerDialog *>(target)) {
        if (!press)
            return drop("sent a question's answer to the contest");
        // A contest also gets the time of sending; the question and the sign-in are updated
        // without it.
        racing->updateUserCome(sender, name, sentAt);
    } else {
        // The touch counted, but neither a running interaction nor the ended one matches its round
        // any more.
        drop("touched an interaction whose window has closed");
    }
}

// Takes over the student's report of his device field by field and notes whether anything
// differed, so that a report repeating the last one adds no log line.
void TQBroadCastRealTimeInterface::handleUserResponse(const TQAction *action, CParticipantBean *participant,
                                                      int sender)
{
    const auto *report = static_cast<const TQStatusUserResponse *>(action);
    const qint64 now = currentTimeMillis();
    participant->mTimeStampPermissionResponse = now;
    bool changed = false;
    // Generic, since the fields differ in type. It assigns only on a difference and then marks the
    // report as changed.
    const auto copy = [&changed](auto &field, auto value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    copy(participant->mCameraPermitted, report->isCameraPermitted);
    copy(participant->mPhotoRollPermitted, report->isPhotoRollPermitted);
    copy(participant->mMicrophonePermitted, report->isMicrophonePermitted);
    copy(participant->mClientDeviceType, report->clientDeviceType);
    copy(participant->mClientUsingVersion, report->clientUsingVersion);
    copy(participant->mClientNewestVersion, report->clientNewestVersion);
    // Copied outside `copy`, so a new balance alone does not count as a change for the log.
    participant->mStudentBalance = report->studentBalance;
    // The times are noted when the flag flips, not with each report: three reports in a row with
    // the flag on leave the time of the first.
    if (participant->mReportedFlag != report->isWritingLost) {
        // Keeps the low 32 bits of the milliseconds, so the value wraps after about 49.7 days and
        // can be negative: 1,700,000,000,000 becomes -807,049,216. It is no date by itself and
        // serves only to compare with other times cut the same way.
        const qint32 low = qint32(quint32(quint64(now)));
        if (report->isWritingLost)
            participant->mTimeReportedFlagOn = low;
        else
            participant->mTimeReportedFlagOff = low;
        // Set after both the comparison and the choice of time, which need the old and the new
        // state to differ.
        participant->mReportedFlag = report->isWritingLost;
        changed = true;
    }
    if (changed) {
        CLog::printf("TQBroadCastRealTimeInterface::actionMessageFromStudent userID %d, microphone %d, photo roll "
                     "%d, camera %d, writing lost state %d, client version %d",
                     sender, int(report->isMicrophonePermitted), int(report->isPhotoRollPermitted),
                     int(report->isCameraPermitted), int(report->isWritingLost), participant->mClientUsingVersion);
    }
}

void TQBroadCastRealTimeInterface::handleCameraVideo(const TQAction *action, int sender)
{
    const auto *camera = static_cast<const TQStatusActionCameraVideo *>(action);
    // A student speaks for his own camera only.
    if (camera->userID != sender) {
        CLog::printf("TQBroadCastRealTimeInterface::actionMessageFromStudent camera state of %d from %d ignored",
                     camera->userID, sender);
        return;
    }
    // Goes the same way as the media network's own report of his video, so both sources end in one
    // handler.
    onRemoteVideoStateChanged(camera->userID, camera->videoState, camera->videoReason);
}

// Keeps the largest duration each student has reported for himself. Unlike
// actionMessageFromStudent, it looks neither at a participant record nor at the envelope's stamp:
// a copy changes nothing, because an equal figure does not replace the one kept.
void TQBroadCastRealTimeInterface::durationActionsFromStudent(TQActionsFromNet *actions)
{
    const std::unique_ptr<TQActionsFromNet> batch(actions);
    CourseDetailBean *currentCourse = course();
    if (!batch || batch->mActionArray.empty() || !currentCourse)
        return;
    // As text, since the action carries its student id as a string.
    const std::string sender = std::to_string(batch->from);
    for (TQAction *&slot : batch->mActionArray) {
        // Exact type once more; other actions in the batch are skipped and freed with it.
        if (!slot || typeid(*slot) != typeid(TQStudentDurationAction))
            continue;
        auto *duration = static_cast<TQStudentDurationAction *>(slot);
        // A student reports his own figure only.
        if (duration->studentID != sender) {
            CLog::printf("TQBroadCastRealTimeInterface::durationActionsFromStudent duration of %s from %s ignored",
                         duration->studentID.c_str(), sender.c_str());
            continue;
        }
        // The first report of a student makes an empty entry here, which the null test below then
        // fills.
        std::unique_ptr<TQStudentDurationAction> &kept = currentCourse->mLatestDurationActions[duration->studentID];
        // With 300 kept, a report of 280 or 300 is left to the batch and one of 320 replaces it,
        // so a report that comes late never lowers the figure.
        if (!kept || kept->duration < duration->duration) {
            kept.reset(duration);
            // The map owns the action now and reset() has freed the one before it; a slot left set
            // would have the batch free it as well.
            slot = nullptr;
        }
    }
}
