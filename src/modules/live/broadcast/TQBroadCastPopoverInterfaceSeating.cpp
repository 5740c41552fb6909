// Stage and seating moves: the stage, the interactive area, the listen area
// and the black room. A student's place follows from his flags; every move
// keeps at most one of the area flags set. The confirmations are modal boxes
// that run a nested event loop, in which a course-detail reply may replace
// the course's participant records: after a box the records are looked up
// again by id.
#include "modules/live/broadcast/TQBroadCastPopoverInterface.h"

#include "actions/TQControlAction.h"
#include "actions/control/TQControlStudentOnStage.h"
#include "actions/control/TQControlTeacherOnStage.h"
#include "actions/control/TQControlUnSilence.h"
#include "base/dialog/CDialogManager.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/TQStageTimeTracker.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <algorithm>

namespace {

const char kSeatingTag[] = "TQBroadCastPopoverInterface::responseFromPopover ";
// At most this many users on the stage, the teacher included.
constexpr int kStageSeats = 4;
// The first button of a two-button box.
constexpr int kBoxFirstButton = 0;
// Which button confirms depends on the order of the labels in each box: the interactive area box
// has its confirming label second, the listen area and black room boxes have it first.
constexpr int kBoxSecondButton = 1;
// Stage values: a student on the stage alone, and in multi-person full screen.
constexpr int kOnStage = 1;
// A student with this value is taken out of full screen when another one goes on the stage,
// whereas kMultiFullScreen is left alone there.
constexpr int kFullScreen = 2;
constexpr int kMultiFullScreen = 3;
// The stage-time tracker's span type of a stage visit.
constexpr int kStageSpan = 3;
// The high-quality stream of a remote video.
constexpr int kHighStream = 1;

const char kZeroSeatsStage[] = "当前互动区人数上限为0。若想将学生添加到互动区，请更改互动区人数限制";
const char kZeroSeats[] = "当前互动区人数上限为0。若想将学生添加到互动区，请更改互动区人数限制。";

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

void seatingLog(const QString &line)
{
    CLog::log(line, QLatin1String(kSeatingTag));
}

CourseDetailBean *currentCourse()
{
    // Read anew at each use instead of being kept, because the pointer can change while a box is
    // open. It can be null, so the callers test it.
    return TQDataModelBean::m_pOngoingCourse;
}

// The participant of `userId` in the course as it is now (null when the
// course or he is gone).
CParticipantBean *lookUp(long userId)
{
    CourseDetailBean *course = currentCourse();
    return course ? course->getParticipant(userId) : nullptr;
}

int teacherId()
{
    // An id that is not a decimal number gives 0, since the conversion result is not checked.
    return LoginManager::getUserID().toInt(nullptr, 10);
}

} // namespace

void TQBroadCastPopoverInterface::goOnStage(const Response &response)
{
    // Only the id is passed on for a student. The move looks up his record itself and so does not
    // depend on the one in the response.
    if (response.isTeacher)
        putTeacherOnStage();
    else
        moveStudentToStage(response.userId);
}

void TQBroadCastPopoverInterface::goOffStage(const Response &response)
{
    if (response.isTeacher) {
        takeTeacherOffStage();
        return;
    }
    // Without a participant nobody is taken off the stage, but the snapshots are still owed. The
    // teacher's branch has returned before this point.
    if (response.participant && methodService())
        methodService()->studentOffStage(response.userId);
    oweSnapshots(response.course, 2);
}

void TQBroadCastPopoverInterface::toInteractiveArea(const Response &response)
{
    moveStudentToInteractiveArea(response.userId);
}

void TQBroadCastPopoverInterface::toBlackRoom(const Response &response)
{
    moveStudentToBlackRoom(response.userId);
}

void TQBroadCastPopoverInterface::toListenArea(const Response &response)
{
    moveStudentToListenArea(response.userId);
}

void TQBroadCastPopoverInterface::markSeatingChanged(CourseDetailBean *course, int snapshots)
{
    // Without a live context only the snapshots are recorded. The flag and the snapshots belong
    // together after a change of seats, so the moves below call this instead of setting the flag
    // themselves.
    if (liveContext())
        liveContext()->participantsChanged = true;
    oweSnapshots(course, snapshots);
}

// The stage ----------------------------------------------------------------------------

int TQBroadCastPopoverInterface::freeStageSeat()
{
    // Returns the id of the user who left, or -1 if there is no course or list, or nobody but the
    // lecturer is on the stage. It does not test whether the stage is full; both callers compare
    // with kStageSeats first.
    CourseDetailBean *course = currentCourse();
    TQUserListManager *list = liveContext() ? liveContext()->m_pUserListManager : nullptr;
    if (!course || !list)
        return -1;
    // Without a lecturer record every user on the stage may give up his seat.
    const int lecturer = course->lecture_teacher ? course->lecture_teacher->mUserId : -1;
    // This is a local copy, so removing a user from the list below does not disturb the search.
    // The first user who is not the lecturer goes: with lecturer 7 and a stage of 7, 12 and 15,
    // that is 12.
    const std::vector<int> onStage = list->onStageUserIDs();
    const auto found = std::find_if(onStage.begin(), onStage.end(), [lecturer](int id) { return id != lecturer; });
    if (found == onStage.end())
        return -1;
    const int chosen = *found;
    seatingLog(QStringLiteral("stage full, %1 leaves it").arg(chosen));
    if (methodService())
        methodService()->studentOffStage(chosen);
    list->removeOnStageStudent(chosen);
    // His id is returned even when he has no record, because his stage place is free either way.
    // If his record still shows him as picked, seatInVideoRoom repeats the off-stage steps before
    // seating him.
    if (CParticipantBean *down = course->getParticipant(chosen))
        addStudentToVideoRoom(down, chosen);
    return chosen;
}

void TQBroadCastPopoverInterface::moveStudentToStage(long userId)
{
    // The checks come first and change nothing, then a stage place is freed, a missing video tile
    // is created, and only then is the student marked and announced. Later steps rely on this
    // order, because seating a student resets his stage value and may clear his audio wish.
    CourseDetailBean *course = currentCourse();
    if (!course)
        return;
    CParticipantBean *student = course->getParticipant(userId);
    // Nobody moves for an unknown id, yet the participants are marked as changed and snapshots are
    // owed.
    if (!student) {
        markSeatingChanged(course, 2);
        return;
    }
    if (student->mPickedForTalk != 0) {
        toast("该学生已经在台上了");
        return;
    }
    // A limit of 0 stops only a student who has no interactive seat. One who is already seated
    // needs no new place and goes on.
    if (!student->mSelectedToVideoRoom && course->mStageCapacity == 0) {
        CDialogManager::oneButtonDialog(window(), QString(), text(kZeroSeatsStage), QStringLiteral("知道了"));
        return;
    }
    TQLiveBroadCastContext *context = liveContext();
    TQUserListManager *list = context ? context->m_pUserListManager : nullptr;
    if (!list)
        return;
    // The record and the list are tested separately: the record may show 0 while the list already
    // holds him, and adding him again would duplicate him.
    if (list->isStudentOnStage(userId))
        return;
    // Who left a full stage for him keeps his interactive seat.
    int wentDown = -1;
    if (int(list->onStageUserIDs().size()) >= kStageSeats) {
        wentDown = freeStageSeat();
        // Freeing the seat seats the one who left in the interactive area:
        // nothing modal, but his record may be the one asked for.
        student = course->getParticipant(userId);
        if (!student)
            return;
    }
    // The loop runs over its own copy of the ids, so it stays valid if leaving full screen changes
    // the stage list.
    for (int id : std::vector<int>(list->onStageUserIDs())) {
        const CParticipantBean *other = course->getParticipant(id);
        if (other && other->mPickedForTalk == kFullScreen && methodService())
            methodService()->exitStudentFullscreen(id);
    }
    if (!list->getStudentView(userId)) {
        // This can return without creating a tile: the record may already count as seated, or
        // nobody could make room. That is why the list is asked again below. With an area limit of
        // 6 the fallback still adds him while there are fewer than 6 + 4 = 10 remote users.
        seatInVideoRoom(student, userId, wentDown);
        // Every seat is held by students on the stage: the stage still shows
        // him, on a seat beyond the area's size (as many as the stage holds).
        if (!list->hasRemoteUser(int(userId)) && list->getRemoteUserCount() < course->mStageCapacity + kStageSeats) {
            seatingLog(QStringLiteral("student %1 seated beyond the area for the stage").arg(userId));
            list->addRemoteUser(TQRemoteUser(int(userId), student->getDisplayName(), false));
        }
    }

    // Must follow the seating above, which sets this field back to 0. He joins in the mode the
    // others are in: 3 if all students are in full screen, otherwise 1.
    student->mPickedForTalk = list->isAllStudentsFullscreen() ? kMultiFullScreen : kOnStage;
    // A negative count is treated as 0 before adding one, so -1 becomes 1 and 2 becomes 3.
    student->handPickNum = std::max(student->handPickNum, 0) + 1;
    list->addOnStageStudent(TQRemoteUser(int(userId), student->getDisplayName()));
    auto *onStage = new TQControlStudentOnStage;
    onStage->targetUserId = int(userId);
    sendControl(onStage);
    // Also has to come after the seating, which turns this wish off when free talk is off. A
    // student on the stage may speak regardless of free talk.
    student->mShouldAudioOn = true;
    list->updateStudentVideoSession(false);
    sendControl(TQControlAction::forStudent<TQControlUnSilence>(int(userId)));
    if (context->m_pRealTimeManager)
        context->m_pRealTimeManager->setRemoteVideoStreamType(kHighStream, userId);
    // A course without a tracker records no stage visit; the move itself does not depend on it.
    if (course->mStageTimeTracker)
        course->mStageTimeTracker->addSpan(int(userId), kStageSpan, currentTimeMillis(), -1);
    if (TQLiveBroadCastActivity *window = activity())
        window->startMomentCapture(QString::number(userId));
    markSeatingChanged(course, 2);
}

void TQBroadCastPopoverInterface::putTeacherOnStage()
{
    CourseDetailBean *course = currentCourse();
    TQLiveBroadCastContext *context = liveContext();
    TQUserListManager *list = context ? context->m_pUserListManager : nullptr;
    if (!course || !list)
        return;
    // The teacher takes one of the four places, so a student may have to step down for her. The
    // returned id is not needed, because she takes no interactive seat from which he could be
    // pushed out.
    if (int(list->onStageUserIDs().size()) >= kStageSeats)
        freeStageSeat();
    course->mTeacherOnStage = list->isAllStudentsFullscreen() ? kMultiFullScreen : kOnStage;
    auto *onStage = new TQControlTeacherOnStage;
    onStage->targetUserId = teacherId();
    sendControl(onStage);
    // Going on the stage opens her microphone even if she had muted it. The flag is cleared before
    // the tile is refreshed and local audio is enabled, so that all of them agree.
    course->mTeacherAudioMuted = false;
    list->setTeacherOnStage(false);
    list->showTeacherHeadImage();
    if (context->m_pRealTimeManager)
        context->m_pRealTimeManager->enableLocalAudio(true);
    oweSnapshots(course, 2);
}

void TQBroadCastPopoverInterface::takeTeacherOffStage()
{
    // The method service and the user list are told separately, and either may be missing without
    // stopping the other.
    if (methodService())
        methodService()->teacherOffStage();
    if (TQUserListManager *list = liveContext() ? liveContext()->m_pUserListManager : nullptr)
        list->setTeacherOffStage();
}

// The interactive area -----------------------------------------------------------------

void TQBroadCastPopoverInterface::moveStudentToInteractiveArea(long userId)
{
    CourseDetailBean *course = currentCourse();
    CParticipantBean *student = course ? course->getParticipant(userId) : nullptr;
    // Only participants with role type 0 can be seated; for others the request ends without a
    // message.
    if (!student || student->getRoleType() != 0)
        return;
    // A student on the stage may hold a seat as well. He passes this test, because for him the
    // move means stepping down.
    if (student->mSelectedToVideoRoom && student->mPickedForTalk == 0) {
        toast("此学生已经在互动区了");
        return;
    }
    // Only the value 3 is refused. Students with 1 or 2 go on to the confirmation and are taken
    // off the stage by seatInVideoRoom.
    if (student->mPickedForTalk == kMultiFullScreen) {
        toast("此学生正在多人全屏，请退出后再移到互动区。");
        return;
    }
    // The zero limit does not hold back a student who is on the stage, who would otherwise have no
    // way down to the area.
    if (student->mPickedForTalk == 0 && course->mStageCapacity == 0) {
        CDialogManager::oneButtonDialog(window(), QString(), text(kZeroSeats), QStringLiteral("知道了"));
        return;
    }
    // Cancel is the first label here, so consent is kBoxSecondButton. Changing the order of the
    // labels means changing the test below too.
    const int answer = CDialogManager::twoButtonDialog(
        window(), QString(), QStringLiteral("把学生%1移到互动区？").arg(QString::fromStdString(student->getDisplayName())),
        QStringLiteral("取消"), QStringLiteral("好，移过去"));
    if (answer != kBoxSecondButton)
        return;
    if (CParticipantBean *again = lookUp(userId))
        addStudentToVideoRoom(again, userId);
}

void TQBroadCastPopoverInterface::addStudentToVideoRoom(CParticipantBean *student, long userId)
{
    // Passes -1 because this move has nobody whose seat must be spared.
    seatInVideoRoom(student, userId, -1);
}

void TQBroadCastPopoverInterface::seatInVideoRoom(CParticipantBean *student, long userId, int spared)
{
    // Takes the student off the stage if needed, sets his flags, then finds him a video tile,
    // pushing out another user when the area is full. The spared id is handed to the search for
    // that user, so that someone who has just stepped down for this student does not lose his seat
    // to him.
    CourseDetailBean *course = currentCourse();
    TQUserListManager *list = liveContext() ? liveContext()->m_pUserListManager : nullptr;
    if (!course || !student || !list)
        return;
    seatingLog(QStringLiteral("student %1 to video room").arg(student->mUserId));
    // Seated and not on the stage means there is nothing to move. This is logged as an error
    // because moveStudentToInteractiveArea turns such a student away earlier.
    if (student->mSelectedToVideoRoom && student->mPickedForTalk == 0) {
        CLog::error(QStringLiteral("student %1 invideoroom %2,pickedfortalk %3")
                        .arg(userId)
                        .arg(int(student->mSelectedToVideoRoom))
                        .arg(student->mPickedForTalk),
                    QLatin1String(kSeatingTag));
        return;
    }
    // Runs before the flags are reset below, since mPickedForTalk is what tells that he has to
    // leave the stage first.
    if (student->mPickedForTalk != 0) {
        seatingLog(QStringLiteral("student %1 mPickedForTalk true, then offstage").arg(userId));
        list->removeOnStageStudent(userId);
        if (methodService())
            methodService()->studentOffStage(int(userId));
    }
    // The three fields are written together to keep the areas exclusive: he is seated, off the
    // stage and out of the black room.
    student->mSelectedToVideoRoom = true;
    student->mPickedForTalk = 0;
    student->mInsideBlackroom = false;
    // A student who already has a tile, for instance one stepping down from the stage, needs no
    // place, so nobody is pushed out for him.
    if (list->hasRemoteUser(int(userId))) {
        seatingLog(QStringLiteral("student %1 in video room at first").arg(userId));
        return;
    }
    const int seats = course->mStageCapacity;
    CLog::debug(QStringLiteral("video student count %1, course max student count %2")
                    .arg(list->getRemoteUserCount())
                    .arg(seats),
                QLatin1String(kSeatingTag));
    // With a limit of 6, a student arriving when there are 5 remote users is simply added. With 6
    // present, one of them has to go first.
    if (list->getRemoteUserCount() < seats) {
        list->addRemoteUser(TQRemoteUser(int(userId), student->getDisplayName(), false));
    } else {
        // A result of -1 means nobody can make room, and the student's own id would mean removing
        // him to add him again. Neither case touches the tiles.
        const int old = list->findOldVideoRoomUser(spared);
        CLog::debug(QStringLiteral("find old guy id %1").arg(old), QLatin1String(kSeatingTag));
        if (old != -1 && old != userId) {
            // Removing first keeps the number of remote users at the limit during the exchange.
            list->removeRemoteAgoraUser(old);
            list->addRemoteUser(TQRemoteUser(int(userId), student->getDisplayName(), false));
        }
    }
    // A student who got no video (nobody made room) stays seated.
    // The microphone follows free talk (the top menu's), not the chat switch.
    if (!course->mDefaultStudentAudioOn)
        student->mShouldAudioOn = false;
    // Comes after the tiles and the audio wish are settled, so the session is rebuilt from their
    // final values.
    list->updateStudentVideoSession(true);
    markSeatingChanged(course, 1);
}

// The listen area and the black room ---------------------------------------------------

void TQBroadCastPopoverInterface::moveStudentToListenArea(long userId)
{
    const QString tag = QStringLiteral("TQBroadCastPopoverInterface::moveStudentToListenArea ");
    CourseDetailBean *course = currentCourse();
    if (!course)
        return;
    CParticipantBean *student = course->getParticipant(userId);
    if (!student) {
        CLog::error(QStringLiteral("student %1 not found").arg(userId), tag);
        return;
    }
    if (student->getRoleType() != 0) {
        CLog::error(QStringLiteral("student %1-%2 should not move to listen area").arg(userId).arg(student->getRoleType()),
                    tag);
        return;
    }
    // Either sign counts, since a student on the stage need not have the seat flag set.
    const bool seated = student->mSelectedToVideoRoom || student->mPickedForTalk != 0;
    // Neither seated nor in the black room is what being in the listen area means; no flag of its
    // own exists. A student in the black room passes and skips the head count below, because he
    // gives up no seat.
    if (!seated && !student->mInsideBlackroom) {
        CLog::error(QStringLiteral("student %1 already in listen area").arg(userId), tag);
        return;
    }
    if (seated) {
        // The count includes the student himself, since he has joined and is not in the black
        // room. With a limit of 6 the move is refused for 5 or 6 such students and allowed from 7
        // on, when somebody else can take the seat.
        const auto waiting = std::count_if(course->participants.begin(), course->participants.end(),
                                           [](const CParticipantBean *p) {
                                               return p->mClassJoinedInData && !p->mInsideBlackroom;
                                           });
        // Every such student has a seat: the rotation would bring him back.
        if (course->mStageCapacity >= waiting) {
            CDialogManager::oneButtonDialog(window(), QString(),
                                            QStringLiteral("前互动人数较少，若不想该学生轮换到互动区，请将TA移置黑屋。"),
                                            QStringLiteral("知道了"));
            return;
        }
    }
    // The confirming label comes first in this box, the reverse of the one in
    // moveStudentToInteractiveArea.
    const int answer = CDialogManager::twoButtonDialog(
        window(), QString(), QStringLiteral("把学生%1移到听课区？").arg(QString::fromStdString(student->getDisplayName())),
        QStringLiteral("移过去"), QStringLiteral("取消"));
    if (answer != kBoxFirstButton)
        return;
    if (CParticipantBean *again = lookUp(userId))
        placeInListenArea(again);
}

void TQBroadCastPopoverInterface::moveStudentToBlackRoom(long userId)
{
    CourseDetailBean *course = currentCourse();
    CParticipantBean *student = course ? course->getParticipant(userId) : nullptr;
    if (!student)
        return;
    // This is the only area test: a student may come here from the stage, the interactive area or
    // the listen area.
    if (student->mInsideBlackroom) {
        CDialogManager::toast(nullptr, QStringLiteral("此学生已经在小黑屋了"), kToastMs);
        return;
    }
    const int answer = CDialogManager::twoButtonDialog(
        window(), QString(), QStringLiteral("是否要将此学生关进小黑屋。（除非您把他拉出来，他不会有声音和视频的交流）"),
        QStringLiteral("我知道了"), QStringLiteral("取消"));
    if (answer != kBoxFirstButton)
        return;
    // The record found before the box is not used again. If the student or the course has gone
    // meanwhile, the consent has no effect.
    if (CParticipantBean *again = lookUp(userId))
        placeInBlackRoom(again);
}

void TQBroadCastPopoverInterface::placeInListenArea(CParticipantBean *student)
{
    CourseDetailBean *course = currentCourse();
    TQUserListManager *list = liveContext() ? liveContext()->m_pUserListManager : nullptr;
    if (!course || !student || !list)
        return;
    const int id = student->mUserId;
    // Kept in a local because the test for removing his tile comes after studentOffStage and must
    // not depend on what that call does to the record.
    const bool wasOnStage = student->mPickedForTalk != 0;
    if (wasOnStage) {
        if (methodService())
            methodService()->studentOffStage(id);
        list->removeOnStageStudent(id);
    }
    // Writing permission does not survive the move, and it is withdrawn only from a student who
    // has it.
    if (student->mWritingEnabled && methodService())
        methodService()->revokeStudentWriting(0, id);
    // A student coming from the black room held no seat or stage place, so he has no tile to
    // remove.
    if (student->mSelectedToVideoRoom || wasOnStage)
        list->removeRemoteUser(id);
    student->mSelectedToVideoRoom = false;
    student->mPickedForTalk = 0;
    student->mInsideBlackroom = false;
    // Runs after his tile is removed and his flags are cleared, so whatever it reads from the
    // course or the list already shows him as moved. The session refresh follows, so that it
    // includes the student who was rotated in.
    rotateIntoFreeSeat(course);
    list->updateStudentVideoSession(true);
    markSeatingChanged(course, 1);
}

void TQBroadCastPopoverInterface::placeInBlackRoom(CParticipantBean *student)
{
    CourseDetailBean *course = currentCourse();
    TQUserListManager *list = liveContext() ? liveContext()->m_pUserListManager : nullptr;
    if (!course || !student || !list)
        return;
    // Unlike placeInListenArea this does not remember whether he was on the stage, because both
    // removals from the list below are made in any case.
    const int id = student->mUserId;
    if (student->mPickedForTalk != 0 && methodService())
        methodService()->studentOffStage(id);
    if (student->mWritingEnabled && methodService())
        methodService()->revokeStudentWriting(0, id);
    student->mSelectedToVideoRoom = false;
    student->mPickedForTalk = 0;
    // Set before the rotation, so that he already counts as shut away when the next student is
    // looked for.
    student->mInsideBlackroom = true;
    list->removeOnStageStudent(id);
    list->removeRemoteUser(id);
    rotateIntoFreeSeat(course);
    list->updateStudentVideoSession(true);
    markSeatingChanged(course, 1);
}

void TQBroadCastPopoverInterface::rotateIntoFreeSeat(CourseDetailBean *course)
{
    TQUserListManager *list = liveContext() ? liveContext()->m_pUserListManager : nullptr;
    if (!list)
        return;
    // Fills at most one seat per call, which fits its callers: each has just moved one student
    // away. The result is held in a local list, so sorting it does not reorder the course's own
    // participants.
    QList<CParticipantBean *> waiting = course->getOnlineStudentsNotOnStage();
    const int seats = course->mStageCapacity;
    // The empty test also protects the access to the first entry below. With a limit of 3, nobody
    // is added once getStudentsOnStage returns 3 or more.
    if (waiting.isEmpty() || seats <= 0 || course->getStudentsOnStage().size() >= seats)
        return;
    // Who waited longest: the earliest entry (never seated counts as 0), and
    // of equal entries the larger id.
    std::stable_sort(waiting.begin(), waiting.end(), [](const CParticipantBean *a, const CParticipantBean *b) {
        // Given student 5 with entry 0, student 9 with entry 0 and student 2 with entry 1000, the
        // order becomes 9, 5, 2 and student 9 gets the seat.
        if (a->mVideoRoomEntryTimeStamp != b->mVideoRoomEntryTimeStamp)
            return a->mVideoRoomEntryTimeStamp < b->mVideoRoomEntryTimeStamp;
        return a->mUserId > b->mUserId;
    });
    CParticipantBean *next = waiting.first();
    list->addRemoteUser(TQRemoteUser(next->mUserId, next->getDisplayName(), false));
}
