/*
 * Parses a course reply into participants, materials and prices, then keeps the live state of the
 * class: who is known, which messages were sent and what was drawn. A full parse goes through
 * initWithCourseScheduleDetail, and a later entry through takeEntry, which renews fields and
 * listing but leaves the board alone. mUserMap borrows records from the role lists and is the
 * index behind getParticipant, so a change of role has to update both. Unknown users pass through
 * checkStudentStatus, which makes placeholders or queues them, until transferNewlyAddedParticipant
 * merges the service's answer. Replaced objects go to retired lists because other code may still
 * point at them. Drawing actions sit in a positional history whose pointless slots are emptied
 * instead of removed.
 */
#include "modules/live/bean/CourseDetailBean.h"

#include "actions/TQActionHelpers.h"
#include "actions/control/TQControlBulkMessage.h"
#include "actions/drawing/TQDrawActionDrawCircle.h"
#include "actions/drawing/TQDrawActionDrawImage.h"
#include "actions/drawing/TQDrawingActionDrawText.h"
#include "actions/drawing/TQDrawingActionLine.h"
#include "actions/drawing/TQDrawingActionMoveUpDown.h"
#include "actions/drawing/TQDrawingActionNone.h"
#include "actions/drawing/TQDrawingActionRestore.h"
#include "actions/drawing/TQDrawingActionSave.h"
#include "actions/drawing/TQDrawingActionSelectMaterial.h"
#include "actions/drawing/TQDrawingActionTurnPage.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/broadcast/TQLiveStreamInfo.h"
#include "modules/live/broadcast/TQStageTimeTracker.h"
#include "modules/live/communications/TQCallQualityStats.h"
#include "modules/live/communications/TQLateRequestFetch.h"
#include "modules/login/LoginManager.h"
#include "utils/CDataHelper.h"
#include "utils/log/CLog.h"
#include "utils/log/SenderLog.h"
#include "utils/text/StudentName.h"
#include "utils/DeleteOnce.h"
#include "utils/text/OutsideText.h"
#include "utils/text/TextFill.h"
#include "utils/TimeUtils.h"
#include "utils/text/Utf8Cut.h"

#include <QCameraInfo>
#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace {

// Process-wide, so that no two histories (of this or another record) share a
// generation.
quint64 nextDrawingGeneration()
{
    // Counted up before it is returned, so the first generation is 1 and 0 is not handed out. The
    // counter is atomic because it is shared by the whole process.
    static std::atomic<quint64> counter{0};
    return ++counter;
}

const QString kParseTag = QStringLiteral("CourseDetailBean::initWithCourseScheduleDetail ");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Pairs a JSON key with the member it fills. readEntryFields walks the tables below, so a new
// plain field needs a row in the table whose conversion suits its JSON type and no further parsing
// code.
template <typename T>
struct Field
{
    const char *key;
    T CourseDetailBean::*member;
};

// A JSON string as UTF-8; any other type gives "".
const Field<std::string> kStringFields[] = {
    {"course_id", &CourseDetailBean::course_id},
    {"course_schedule_id", &CourseDetailBean::course_schedule_id},
    {"course_content", &CourseDetailBean::course_content},
    {"app_id", &CourseDetailBean::app_id},
    {"dynamic_key", &CourseDetailBean::dynamic_key},
    {"rtm_token", &CourseDetailBean::rtm_token},
    {"course_prototype_id", &CourseDetailBean::course_prototype_id},
    {"substitute_teacher_id", &CourseDetailBean::substitute_teacher_id},
    {"current_size", &CourseDetailBean::current_size},
    {"course_time", &CourseDetailBean::course_time},
    {"bystander_size", &CourseDetailBean::bystander_size},
    {"bystander_entered", &CourseDetailBean::bystander_entered},
    {"lecturer_invalid", &CourseDetailBean::lecturer_invalid},
    {"course_end_time", &CourseDetailBean::course_end_time},
    {"course_progress", &CourseDetailBean::course_progress},
    {"course_schedule_progress", &CourseDetailBean::course_schedule_progress},
    {"course_schedule_status", &CourseDetailBean::course_schedule_status},
    {"course_category_type", &CourseDetailBean::course_category_type},
    {"course_knowledge", &CourseDetailBean::course_knowledge},
    {"record_video_status", &CourseDetailBean::record_video_status},
    {"record_video_file_id", &CourseDetailBean::record_video_file_id},
    {"allow_bystander", &CourseDetailBean::allow_bystander},
    {"entry_class_state_info", &CourseDetailBean::entry_class_state_info},
    {"signaling_token", &CourseDetailBean::signaling_token},
};

// A JSON number only; anything else gives 0.
const Field<int> kNumberFields[] = {
    {"is_prepared", &CourseDetailBean::is_prepared},
    {"max_video_index", &CourseDetailBean::max_video_index},
    {"entry_class_state", &CourseDetailBean::entry_class_state},
    {"applicants_count", &CourseDetailBean::applicants_count},
};

// Numbers, numeric texts, booleans and null.
const Field<int> kIntFields[] = {
    {"pay_for_communication", &CourseDetailBean::pay_for_communication},
    {"price_type", &CourseDetailBean::price_type},
    {"l_balance", &CourseDetailBean::l_balance},
    {"time_available", &CourseDetailBean::time_available},
    {"org_id", &CourseDetailBean::org_id},
    {"high_price", &CourseDetailBean::high_price},
    {"data_channel", &CourseDetailBean::data_channel},
    {"teaching_method", &CourseDetailBean::teaching_method},
    {"rtm", &CourseDetailBean::rtm},
};

const Field<double> kDoubleFields[] = {
    {"price_per_minute", &CourseDetailBean::price_per_minute},
    {"coin_available", &CourseDetailBean::coin_available},
    {"price_per_hour", &CourseDetailBean::price_per_hour},
    {"bonus_coin_available", &CourseDetailBean::bonus_coin_available},
};

// Any JSON value as text.
const Field<std::string> kTextFields[] = {
    {"popup_id", &CourseDetailBean::popup_id},
    {"popup_msg", &CourseDetailBean::popup_msg},
};

// The role group text as a number; -1 when it is not a decimal number.
int roleGroup(const std::string &text)
{
    // Text that is empty or not a number gives -1 and "4" gives 4. Neither has a list in
    // listOfRoleGroup, so callers have to expect null for both.
    bool ok = false;
    const int group = QString::fromStdString(text).toInt(&ok, 10);
    return ok ? group : -1;
}

// User ids of the classroom are ints; anything else is no user.
bool isUserId(qint64 userId)
{
    // checkStudentStatus narrows an accepted id to int for mUserId. This bound is what makes that
    // cast lossless.
    return userId > 0 && userId <= INT_MAX;
}

// Moves the pointers, not the objects. The source is cleared so that the two lists do not both own
// the same object.
template <typename T>
void moveAll(QList<T *> &from, QList<T *> &to)
{
    to.append(from);
    from.clear();
}

} // namespace

// Parsing does not fill mUserMap, so getParticipant finds nobody until
// resetParticipantsForNewSession, takeListing or a direct addUserToHashMap has entered the
// records.
CourseDetailBean::CourseDetailBean(const QJsonObject &returnResult)
    : mStageTimeTracker(new TQStageTimeTracker)
{
    mDrawingGeneration = nextDrawingGeneration();
    CLog::printf("CourseDetailBean::CourseDetailBean constructed.");
    // This client always parses in the teacher's role.
    initWithCourseScheduleDetail(returnResult);
}

// One set of deleted pointers is carried through all the lists, so an object that stands in two of
// them is freed once. mUserMap merely borrows its records and is just cleared. A student's private
// messages are owned through mRetiredMessages and go with that list.
CourseDetailBean::~CourseDetailBean()
{
    CLog::printf("CourseDetailBean::~CourseDetailBean destructed");
    clearDrawingHistory();
    QSet<const void *> done;
    deleteEachOnce(course_materials, done);
    deleteEachOnce(mExtraMaterials, done);
    deleteEachOnce(mRetiredMaterials, done);
    for (QList<CParticipantBean *> *list : {&participants, &bystanders, &supervisors, &mFourthGroup,
                                            &mArrayOfNewlyAddedStudents, &mRetiredParticipants})
        deleteEachOnce(*list, done);
    deleteEachOnce(mPublicMessages, done);
    deleteEachOnce(mRetiredMessages, done);
    mUserMap.clear();
}

// The order matters: the old lists are set aside first, the plain fields are read next, and the
// participants come last because leaving out the lecturer needs the id that readEntryFields has
// just stored.
void CourseDetailBean::initWithCourseScheduleDetail(const QJsonObject &json)
{
    // A record parsed again keeps what it held until it is deleted: the
    // class may still point at those participants and materials.
    m_pOngoingMaterial = nullptr;
    moveAll(participants, mRetiredParticipants);
    moveAll(bystanders, mRetiredParticipants);
    moveAll(supervisors, mRetiredParticipants);
    moveAll(mFourthGroup, mRetiredParticipants);
    moveAll(mArrayOfNewlyAddedStudents, mRetiredParticipants);
    moveAll(course_materials, mRetiredMaterials);
    // The map would otherwise still lead to records that now stand in the retired list. It stays
    // empty after this parse.
    mUserMap.clear();

    // Has to come before the participants are read, since it sets lecture_teacher_user_id, which
    // is used below as the id to skip.
    readEntryFields(json);

    readParticipants(json.value(QLatin1String("bystanders")), bystanders, 0, false);
    const QJsonValue listed = json.value(QLatin1String("participants"));
    CLog::printf("CourseDetailBean::initWithCourseScheduleDetail participants size %d", int(listed.toArray().size()));
    // The lecturer is listed among the participants by the server; he is no student.
    readParticipants(listed, participants, CDataHelper::getIntFromString(lecture_teacher_user_id), true);
    readParticipants(json.value(QLatin1String("supervisors")), supervisors, 0, false);
    markLookAlikeNames();

    // The teacher sees every material, converted or not.
    for (const QJsonValue &material : json.value(QLatin1String("course_materials")).toArray())
        course_materials.append(new MaterialDetailBean(material.toObject()));

    // A full parse starts with fresh call statistics, whereas takeEntry keeps those already
    // gathered.
    mCallQualityStats.reset(new TQCallQualityStats);
    CLog::log(QStringLiteral("pay for communication %1, time available %2").arg(pay_for_communication).arg(time_available),
              kParseTag);
}

// Shared by the full parse and takeEntry. A key missing from the reply does not keep the last
// entry's value: a string field becomes "" and a field of kNumberFields becomes 0.
void CourseDetailBean::readEntryFields(const QJsonObject &json)
{
    for (const Field<std::string> &field : kStringFields)
        this->*field.member = json.value(QLatin1String(field.key)).toString().toStdString();
    for (const Field<int> &field : kNumberFields) {
        const QJsonValue value = json.value(QLatin1String(field.key));
        // A text such as "3" gives 0 here, while the next loop hands whatever type it finds to the
        // converter. The choice of table therefore changes the result.
        this->*field.member = value.isDouble() ? CDataHelper::jsonValueToInt(value) : 0;
    }
    for (const Field<int> &field : kIntFields)
        this->*field.member = CDataHelper::jsonValueToInt(json.value(QLatin1String(field.key)));
    for (const Field<double> &field : kDoubleFields)
        this->*field.member = CDataHelper::jsonValueToDouble(json.value(QLatin1String(field.key)));
    for (const Field<std::string> &field : kTextFields)
        this->*field.member = CDataHelper::jsonValueToStdString(json.value(QLatin1String(field.key)));

    // The last lecturer's record stays with the record: the class may still
    // point at it.
    if (lecture_teacher)
        mRetiredParticipants.append(lecture_teacher.release());
    // A missing or malformed teacher object becomes an empty one, and a record is still built from
    // it. After this step lecture_teacher is not null, though its id text may be empty.
    const QJsonObject teacher = json.value(QLatin1String("lecture_teacher")).toObject();
    lecture_teacher.reset(new CParticipantBean(teacher, true));
    lecture_teacher_user_id = teacher.value(QLatin1String("user_id")).toString().toStdString();

    // Works on the two texts stored by the string loop above, so it has to follow it. A course
    // from 10:00:00 to 10:45:00 on the same day gives 2700.
    courseDurationSecs = dateStringToSecs(QString::fromStdString(course_end_time), kTimeFormat)
                         - dateStringToSecs(QString::fromStdString(course_time), kTimeFormat);

    // Cleared first, so that a reply without a stream leaves null here and not the stream of the
    // last entry.
    mLiveStreamInfo.reset();
    const QJsonObject stream = json.value(QLatin1String("stream")).toObject();
    if (!stream.isEmpty())
        mLiveStreamInfo.reset(new TQLiveStreamInfo(TQLiveStreamInfo::fromJson(stream)));
}

// The fields are read before the listing because takeListing leaves out the lecturer by the id
// found in this very reply. The ongoing material and the call statistics are not touched.
void CourseDetailBean::takeEntry(const QJsonObject &json)
{
    // This entry's tokens, times, prices and modes; the board (materials,
    // history, pages) stays the last entry's.
    readEntryFields(json);
    takeListing(json);
    CLog::log(QStringLiteral("pay for communication %1, time available %2").arg(pay_for_communication).arg(time_available),
              QStringLiteral("CourseDetailBean::takeEntry "));
}

// Appends to the list without clearing it, and the new records belong to whoever owns that list. A
// value that is not an array counts as an empty one and adds nothing.
void CourseDetailBean::readParticipants(const QJsonValue &array, QList<CParticipantBean *> &list, int skipUserId,
                                        bool skip)
{
    for (const QJsonValue &entry : array.toArray()) {
        auto *participant = new CParticipantBean(entry.toObject());
        // The flag decides and not the id alone: with skip false, a record whose id is 0 is kept
        // although skipUserId is 0 as well.
        if (skip && participant->mUserId == skipUserId) {
            delete participant;
            continue;
        }
        list.append(participant);
    }
}

// Participants -----------------------------------------------------------------

QList<CParticipantBean *> *CourseDetailBean::listOfRoleGroup(int group)
{
    // These numbers match the texts "0" to "3" held in a record's bystander field. Placeholders,
    // marked "4", have no role list and get null.
    switch (group) {
    case 0:
        return &participants;
    case 1:
        return &bystanders;
    case 2:
        return &supervisors;
    case 3:
        return &mFourthGroup;
    default:
        return nullptr;
    }
}

// The first record entered for an id wins: emplace leaves an existing entry alone, so calling this
// again for a known user changes nothing. A record without an id text is not entered.
void CourseDetailBean::addUserToHashMap(CParticipantBean *p)
{
    if (!p)
        return;
    CLog::printf("CourseDetailBean::addUserToHashMap add student key(%d)-->paritipant(%s)", p->mUserId,
                 p->userBriefInfo.userId.c_str());
    if (p->userBriefInfo.userId.empty())
        return;
    // A placeholder goes into the map but is left out of listedIds, so its arrival does not count
    // as a change of the listing.
    if (mUserMap.emplace(p->mUserId, p).second && p->bystander != "4")
        listingChanged();
}

// Reads the id text and the role as they stand at the call, so it has to run before either is
// overwritten. After "4" has become "0", the removal of a placeholder would be taken for a change
// of the listing.
void CourseDetailBean::removeUserFromHashMap(CParticipantBean *p)
{
    if (p && !p->userBriefInfo.userId.empty() && mUserMap.erase(p->mUserId) > 0 && p->bystander != "4")
        listingChanged();
}

// Checks the range before narrowing: 4294967297 cast to int would typically become 1 and return
// another user's record. The result is borrowed and is null for an unknown id.
CParticipantBean *CourseDetailBean::getParticipant(qint64 userId) const
{
    if (userId < INT_MIN || userId > INT_MAX)
        return nullptr;
    const auto found = mUserMap.find(int(userId));
    return found == mUserMap.end() ? nullptr : found->second;
}

// Rebuilds the map from the lists and puts the live state back to its start. The newly added users
// are sorted out first, so that the loop over the role lists also resets the bystanders who return
// to theirs.
void CourseDetailBean::resetParticipantsForNewSession()
{
    mUserMap.clear();
    // Reported explicitly because the map may have held listed users while the refill below adds
    // none, in which case no insertion would announce the change.
    listingChanged();
    // Users seen during the last session: placeholders leave the lists (and
    // are kept aside), moved bystanders return to their own list so that no
    // one is lost.
    for (CParticipantBean *p : qAsConst(mArrayOfNewlyAddedStudents)) {
        // A moved bystander with role "1" gets his list back and goes through the reset below. A
        // placeholder with role "4" gets null and is retired. The contains test prevents a second
        // entry for a record already back in its list.
        QList<CParticipantBean *> *list = listOfRoleGroup(roleGroup(p->bystander));
        if (list && !list->contains(p))
            list->append(p);
        else if (!list)
            mRetiredParticipants.append(p);
    }
    mArrayOfNewlyAddedStudents.clear();
    // Who waited for a place waited in the last session's channel: its join
    // order means nothing now, and he is in the new one only once it says so.
    mWaitingForPlace.clear();
    // The two waiting containers mirror each other and have to be emptied together.
    mWaitingSince.clear();

    // The list a record stands in decides its role here, so the role text and the list agree again
    // even if the text was changed during the session. The pairs follow listOfRoleGroup.
    const std::pair<QList<CParticipantBean *> *, const char *> groups[] = {
        {&participants, "0"}, {&bystanders, "1"}, {&supervisors, "2"}, {&mFourthGroup, "3"}};
    for (const auto &group : groups) {
        for (CParticipantBean *p : qAsConst(*group.first)) {
            p->resetLiveState();
            p->bystander = group.second;
            addUserToHashMap(p);
        }
    }

    mTeacherAudioMuted = false;
    // Video starts off when there is no camera or when video is disabled for the call.
    mTeacherVideoOff = QCameraInfo::availableCameras().isEmpty() || !isRtcVideoEnabled();
    mTeacherVideoFallback = false;
    mTeacherOnStage = 0;
    mDefaultStudentAudioOn = true;
    if (mCallQualityStats)
        mCallQualityStats->clear();
    // Retired rather than deleted, so pointers to them stay valid until the record goes, and
    // addPublicMessage can still recognise a message that is handed in again.
    moveAll(mPublicMessages, mRetiredMessages);

    // The balance comes from time_available, so the entry fields must already have been read. If
    // the own id also stands in one of the lists, the map keeps that list's record, because it was
    // entered first.
    if (mSelfParticipant) {
        mSelfParticipant->resetLiveState();
        mSelfParticipant->mStudentBalance = time_available;
        addUserToHashMap(mSelfParticipant.get());
    }
    if (lecture_teacher)
        lecture_teacher->resetLiveState();
}

// Brings the participants back to status 0, from which onsiteHomeworkStatusToOneOrThree starts.
// Entering them in the map again has no effect on those already there.
void CourseDetailBean::resetOnsiteHomeworkStatus()
{
    for (CParticipantBean *p : qAsConst(participants)) {
        p->mTimeStampOnSiteHomeworkUpdate = 0;
        p->mOnSiteHomeworkStatus = 0;
        addUserToHashMap(p);
    }
}

// Applies to the participants list only; bystanders, supervisors and placeholders keep their
// setting.
void CourseDetailBean::setParticipantsShouldAudioOn(bool on)
{
    for (CParticipantBean *p : qAsConst(participants))
        p->mShouldAudioOn = on;
}

namespace {

// A student selected to the video room counts even while offline, whereas one picked for talk
// counts only after joining.
bool isOnStage(const CParticipantBean *p)
{
    return p->mSelectedToVideoRoom || (p->mPickedForTalk != 0 && p->mClassJoinedInData);
}

// Keeps the order of the source list. The result holds borrowed pointers, so it must not be used
// to delete anything.
template <typename Keep>
QList<CParticipantBean *> select(const QList<CParticipantBean *> &list, Keep keep)
{
    QList<CParticipantBean *> result;
    for (CParticipantBean *p : list) {
        if (keep(p))
            result.append(p);
    }
    return result;
}

bool anyOnline(const QList<CParticipantBean *> &list)
{
    // An empty list gives false.
    return std::any_of(list.begin(), list.end(), [](const CParticipantBean *p) { return p->mClassJoinedInData; });
}

} // namespace

QList<CParticipantBean *> CourseDetailBean::getStudentsOnStage() const
{
    return select(participants, isOnStage);
}

QList<CParticipantBean *> CourseDetailBean::getOnlineStudentsNotOnStage() const
{
    // Tests mSelectedToVideoRoom and not isOnStage. A student who is online and picked for talk
    // but not selected therefore appears both here and in getStudentsOnStage.
    return select(participants, [](const CParticipantBean *p) {
        return p->mClassJoinedInData && !p->mSelectedToVideoRoom && !p->mInsideBlackroom;
    });
}

QList<CParticipantBean *> CourseDetailBean::getStudentsNotOnStageNotInBlackRoom() const
{
    // Being online is not required, so students who have not joined are included.
    return select(participants,
                  [](const CParticipantBean *p) { return !p->mSelectedToVideoRoom && !p->mInsideBlackroom; });
}

QList<CParticipantBean *> CourseDetailBean::getOnlineStudentsNotInBlackRoom() const
{
    return select(participants, [](const CParticipantBean *p) { return p->mClassJoinedInData && !p->mInsideBlackroom; });
}

bool CourseDetailBean::hasOnlineStudent() const
{
    return anyOnline(participants);
}

bool CourseDetailBean::hasOnlineStudentOrBystander() const
{
    return anyOnline(participants) || anyOnline(bystanders);
}

// Walks the map and not the participants list, so the ids can belong to a user of any role,
// placeholders and the own record included. They come in the map's order.
QList<qint64> CourseDetailBean::getOnlineUserIds() const
{
    QList<qint64> ids;
    for (const auto &entry : mUserMap) {
        const CParticipantBean *p = entry.second;
        if (!p->mClassJoinedInData)
            continue;
        bool ok = false;
        // The id text is used instead of the map key, and a user whose text is not a number is
        // left out.
        const qint64 id = QString::fromStdString(p->userBriefInfo.userId).toLongLong(&ok, 10);
        if (ok)
            ids.append(id);
    }
    return ids;
}

// Returns true when the user's details should be requested from the service. joinedChannelAs is
// his join number, with 0 for a report about someone not known to be in the channel. An unknown
// user waits, is dropped or becomes a placeholder. A known one leads to a request only within the
// limits of the switch below.
bool CourseDetailBean::checkStudentStatus(qint64 userId, bool mayMoveBystander, quint64 joinedChannelAs)
{
    const bool inChannel = joinedChannelAs > 0;
    bool signedIn = false;
    // The own user is not looked up. The flag matters because a failed conversion gives 0, which
    // must not be compared as if it were an id.
    const qint64 ownId = LoginManager::getUserID().toLongLong(&signedIn, 10);
    if (signedIn && userId == ownId)
        return false;
    if (!isUserId(userId)) {
        CLog::printf("LiveBroadcast:checkStudentStatus ignores user id %lld", static_cast<long long>(userId));
        return false;
    }
    CParticipantBean *p = getParticipant(userId);
    const qint64 now = currentTimeMillis();
    if (!p && !mAdmitting) {
        // A user in the channel who finds every place taken waits for one,
        // in the order of his join; what he sends meanwhile is held.
        if (isWaitingForPlace(userId))
            return false;
        // If waitForPlace turns him away because earlier joiners fill the queue, control falls
        // through to dropsUntracked, which then finds the places full and drops the report.
        if (inChannel && placeholdersFull(true) && !refusedRecently(userId, now) && waitForPlace(userId, joinedChannelAs))
            return false;
        // Also covers users outside the channel, who have fewer places and no queue.
        if (dropsUntracked(userId, inChannel))
            return false;
    }
    // A refused id is left alone for its quiet time, whatever list it waited in.
    if (!p && mAdmitting && refusedRecently(userId, now))
        return false;
    if (!p) {
        // The role "4" has to be set before addUserToHashMap, which would otherwise report a
        // change of the listing. The request count starts at 1 because returning true makes the
        // caller send the first request.
        p = new CParticipantBean;
        p->mUserId = int(userId);
        p->userBriefInfo.userId = std::to_string(userId);
        p->userBriefInfo.userTrueName = kPlaceholderName;
        p->mServerInfoRequestCount = 1;
        p->mTimeStampServerInfoRequest = qint32(quint32(quint64(now)));
        p->bystander = "4";
        mArrayOfNewlyAddedStudents.append(p);
        addUserToHashMap(p);
        CLog::printf("LiveBroadcast:checkStudentStatus %d added to mArrayOfNewlyAddedStudents", int(userId));
        return true;
    }

    switch (roleGroup(p->bystander)) {
    // A bystander is set aside to be requested again at most twice: the count goes from 0 to 1 and
    // from 1 to 2, and a third call returns false. He keeps role "1" and his place in the map, so
    // getParticipant still finds him while he is in no role list.
    case 1:
        if (mayMoveBystander && !bystanders.isEmpty() && p->mByStanderInfoRequestCount < 2) {
            bystanders.removeOne(p);
            p->mByStanderInfoRequestCount += 1;
            if (!mArrayOfNewlyAddedStudents.contains(p))
                mArrayOfNewlyAddedStudents.append(p);
            return true;
        }
        return false;
    case 4: {
        // The stamp keeps the low 32 bits of the time; so does the difference.
        const qint32 elapsed = qint32(quint32(quint64(now)) - quint32(p->mTimeStampServerInfoRequest));
        // A request that stays unanswered is repeated once, and the count of 2 prevents further
        // ones. The unsigned difference survives a wrap of the stamp: from 4294967000 to 704 it
        // gives 1000.
        if (p->mServerInfoRequestCount == 1 && elapsed > kPlaceholderRetryMs) {
            p->mServerInfoRequestCount = 2;
            p->mTimeStampServerInfoRequest = qint32(quint32(quint64(now)));
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// True tells the caller to ignore the report. Users already in the map or in the queue are not
// dropped, even when the places are full.
bool CourseDetailBean::dropsUntracked(qint64 userId, bool inChannel)
{
    if (getParticipant(userId) || isWaitingForPlace(userId))
        return false;
    // A recently refused id is dropped although places may be free. Otherwise it would take a
    // place again with its next report.
    if (!placeholdersFull(inChannel) && !refusedRecently(userId, currentTimeMillis()))
        return false;
    ++mUntrackedNotLogged;
    // Reports between two log lines are only counted. The line gives their number since the last
    // one and the count starts again, so a flood of unknown ids does not flood the log.
    if (mUntrackedPace.due(currentTimeMillis())) {
        CLog::printf("LiveBroadcast: %d reports of users beyond the %d tracked without a list entry dropped (last "
                     "from %lld)",
                     mUntrackedNotLogged, kMostPlaceholders, static_cast<long long>(userId));
        mUntrackedNotLogged = 0;
    }
    return true;
}

// More than a query: an entry whose quiet time is over is removed from the map and from the order
// list, which have to hold the same ids.
bool CourseDetailBean::refusedRecently(qint64 userId, qint64 nowMs)
{
    const auto found = mRefusedIdsAt.find(userId);
    if (found == mRefusedIdsAt.end())
        return false;
    const qint64 since = nowMs - found->second;
    // A stamp of 5000 seen at 1000 gives -4000. Without the lower bound, such an id would stay
    // refused until the clock had caught up again.
    if (since >= 0 && since < kRefusedIdQuietMs)
        return true;
    // Quiet long enough (or the clock went back): he may be looked up again.
    mRefusedIdsAt.erase(found);
    mRefusedIdOrder.erase(std::remove(mRefusedIdOrder.begin(), mRefusedIdOrder.end(), userId), mRefusedIdOrder.end());
    return false;
}

// Gives up a placeholder and frees its place, returning false for anyone else. With refused set,
// the id is also barred for the quiet time. Nobody is admitted from the queue here; that takes a
// call of admitNextWaiting.
bool CourseDetailBean::forgetPlaceholder(qint64 userId, bool refused)
{
    CParticipantBean *p = getParticipant(userId);
    if (!p || p->bystander != "4" || !mArrayOfNewlyAddedStudents.contains(p))
        return false;
    // The record leaves the list and the map before it is retired, so that one list owns it and a
    // later report of the id starts anew.
    mArrayOfNewlyAddedStudents.removeOne(p);
    removeUserFromHashMap(p);
    // Whatever still points at him stays valid until the record goes.
    mRetiredParticipants.append(p);
    if (!refused)
        return true;

    // The refused ids are bounded: when the store is full, the one at the front of the order makes
    // room. An id refused again gets a new time but keeps its position in that order.
    const qint64 now = currentTimeMillis();
    if (mRefusedIdsAt.count(userId) == 0) {
        if (int(mRefusedIdOrder.size()) >= kMostRefusedIds) {
            mRefusedIdsAt.erase(mRefusedIdOrder.front());
            mRefusedIdOrder.erase(mRefusedIdOrder.begin());
        }
        mRefusedIdOrder.push_back(userId);
    }
    mRefusedIdsAt[userId] = now;

    // A few ids a minute by name, the rest counted in one line: ids that
    // name no user share the sender 0.
    SenderLog::write(CLog::LEVEL_LOG, QString(), 0, QStringLiteral("ids the service does not know forgotten"), 0,
                     QStringLiteral("LiveBroadcast: user %1 is no participant the service knows: forgotten").arg(userId),
                     kRefusedIdsNamedPerMinute);
    return true;
}

// Tells whether a new placeholder has to be turned away. Outside admitNextWaiting, a queue that is
// not empty already counts as full.
bool CourseDetailBean::placeholdersFull(bool inChannel) const
{
    // A freed place goes to those who wait for one, never to a newcomer.
    if (!mWaitingSince.empty() && !mAdmitting)
        return true;
    // Bystanders set aside for another request share this list but take no place. Users in the
    // channel have kChannelPlaceholders further places: at exactly kMostPlaceholders, a report
    // from outside is refused while a channel user may still get in.
    const auto placeholders = std::count_if(mArrayOfNewlyAddedStudents.begin(), mArrayOfNewlyAddedStudents.end(),
                                            [](const CParticipantBean *p) { return p->bystander == "4"; });
    return placeholders >= kMostPlaceholders + (inChannel ? kChannelPlaceholders : 0);
}

// Keeps two containers in step: mWaitingForPlace sorted by join number and mWaitingSince by user
// id. The join numbers have to differ between users, since stopWaitingForPlace removes an entry by
// that number alone. True means that he is in the queue.
bool CourseDetailBean::waitForPlace(qint64 userId, quint64 joinedChannelAs)
{
    if (isWaitingForPlace(userId))
        return true;
    if (int(mWaitingSince.size()) >= kMostWaitingForPlace) {
        // The list keeps those who joined first.
        const auto last = std::prev(mWaitingForPlace.end());
        // In a full queue whose last entry joined as 40, a user who joined as 45 is turned away,
        // while one who joined as 30 takes the place of 40.
        if (last->first < joinedChannelAs)
            return false;
        mWaitingSince.erase(last->second);
        mWaitingForPlace.erase(last);
    }
    mWaitingForPlace.emplace(joinedChannelAs, userId);
    mWaitingSince.emplace(userId, joinedChannelAs);
    return true;
}

// Returns false when the user was not waiting.
bool CourseDetailBean::stopWaitingForPlace(qint64 userId)
{
    const auto found = mWaitingSince.find(userId);
    if (found == mWaitingSince.end())
        return false;
    // The sorted queue goes first because the join number is read from the entry that the next
    // line erases.
    mWaitingForPlace.erase(found->second);
    mWaitingSince.erase(found);
    return true;
}

// Takes waiting users in the order they joined and returns the first whose details should be
// requested, or 0 if there is none. One call yields one user, so filling several free places takes
// several calls.
qint64 CourseDetailBean::admitNextWaiting(const std::function<bool(qint64)> &inChannel)
{
    while (!mWaitingForPlace.empty()) {
        // While the flag is set, placeholdersFull counts the real places instead of refusing
        // because of the queue. It is cleared again before the callback runs, so code reached from
        // there meets the normal rules.
        mAdmitting = true;
        const bool full = placeholdersFull(true);
        mAdmitting = false;
        if (full)
            return 0;
        // The values are copied before the entry is erased. The user leaves the queue whatever
        // happens next, so one who has left the channel is simply passed over.
        const auto first = mWaitingForPlace.begin();
        const quint64 joinedAs = first->first;
        const qint64 userId = first->second;
        mWaitingForPlace.erase(first);
        mWaitingSince.erase(userId);
        if (!inChannel(userId))
            continue;
        // The flag lets checkStudentStatus skip the waiting and dropping steps, which would send
        // this user back to the queue while others still wait.
        mAdmitting = true;
        const bool lookUp = checkStudentStatus(userId, true, joinedAs);
        mAdmitting = false;
        // False means that no request is needed, for instance for an id refused recently or a user
        // who has been listed meanwhile. The loop then tries the next one.
        if (lookUp)
            return userId;
    }
    return 0;
}

// A placeholder is known but not listed, so it gives false just like an unknown id.
bool CourseDetailBean::isListed(qint64 userId) const
{
    const CParticipantBean *p = getParticipant(userId);
    return p && p->bystander != "4";
}

// Holds every id in the map whose record is not a placeholder. addUserToHashMap and
// removeUserFromHashMap call listingChanged when they alter this set.
std::vector<long> CourseDetailBean::listedIds() const
{
    std::vector<long> ids;
    ids.reserve(mUserMap.size());
    for (const auto &entry : mUserMap) {
        if (entry.second->bystander != "4")
            ids.push_back(long(entry.first));
    }
    return ids;
}

void CourseDetailBean::listingChanged()
{
    // GUI thread only, as the record.
    static quint64 listings = 0;
    // One counter serves all the records, so a number seen in one course is not repeated by
    // another, and comparing generations also shows a change of course.
    mListingGeneration = ++listings;
}

// Merges the service's answer into the record already held, so pointers to that record stay good.
// The answer s is only read and remains the caller's. True is returned only if the user turns out
// to be a participant, role "0".
bool CourseDetailBean::transferNewlyAddedParticipant(const CParticipantBean *s)
{
    if (!s)
        return false;
    CLog::printf("CourseDetailBean::transferNewlyAddedParticipant for user [%s]", s->userBriefInfo.userId.c_str());
    CParticipantBean *p = getParticipant(s->mUserId);
    if (!p)
        return false;
    // A record without a role is treated as a bystander. It is then merged only if it stands among
    // the newly added.
    if (p->bystander.empty())
        p->bystander = "1";
    // Placeholders are merged, and so are bystanders that were moved aside
    // to be requested again: they would otherwise stay in no list.
    const bool pending = mArrayOfNewlyAddedStudents.contains(p);
    if (p->bystander != "4" && !pending)
        return false;
    // There is nothing to merge if the caller passes the stored record itself.
    if (p == s)
        return false;

    // Both removals use the old state: the map removal reads the id text and the role, which the
    // copying below replaces.
    mArrayOfNewlyAddedStudents.removeOne(p);
    removeUserFromHashMap(p);

    const std::string ownIdText = p->userBriefInfo.userId;
    p->courseId = s->courseId;
    p->courseScheduleId = s->courseScheduleId;
    p->participantUserId = s->participantUserId;
    p->bystander = s->bystander;
    p->goldCupNum = s->goldCupNum;
    p->silverCupNum = s->silverCupNum;
    p->handPickNum = s->handPickNum;
    p->handRaiseNum = s->handRaiseNum;
    p->remarkName = s->remarkName;
    p->userBriefInfo = s->userBriefInfo;
    // A reply with a numeric "user_id" has no id text; without one the user
    // could no longer be found and would come back as a new placeholder.
    if (p->userBriefInfo.userId.empty())
        p->userBriefInfo.userId = ownIdText;

    // The list follows the role that has just been copied. The record enters the map only
    // afterwards, so a placeholder that turns into a listed user is reported as a change.
    const int group = roleGroup(p->bystander);
    if (QList<CParticipantBean *> *list = listOfRoleGroup(group))
        list->append(p);
    else
        mArrayOfNewlyAddedStudents.append(p); // no list of its own: stays listed here
    addUserToHashMap(p);
    return group == 0;
}

// Decides which participants are shown with their number and returns those whose decision changed,
// so that the caller can refresh just these. It needs the participants list to be complete, since
// likeness is judged across all of it.
QList<CParticipantBean *> CourseDetailBean::markLookAlikeNames()
{
    // The texts as shown are compared: a name numbered for one likeness may
    // become like another's shown text ("Anna（501）" of student 503 beside
    // the numbered "Anna" of 501), so numbers are given until no two shown
    // texts are alike but those that both carry their own numbers. A name
    // that draws nothing, or that imitates a number, always carries its own.
    struct Shown
    {
        // The pointer is borrowed, and key belongs to the text as currently shown. It has to be
        // computed again whenever numbered changes.
        CParticipantBean *p;
        QString name;
        bool numbered;
        QString key;
    };
    std::vector<Shown> shown;
    for (CParticipantBean *p : qAsConst(participants)) {
        if (!p)
            continue;
        // The remark name takes precedence over the nickname. If both are empty a fixed text is
        // shown, but the test below still looks at the raw name.
        const std::string &raw = !p->remarkName.empty() ? p->remarkName : p->userBriefInfo.userNickName;
        const QString name = QString::fromStdString(!raw.empty() ? raw : std::string("无备注"));
        const bool numbered = OutsideText::lookAlikeKey(QString::fromStdString(raw)).isEmpty()
                              || StudentName::imitatesNumber(name);
        shown.push_back({p, name, numbered, QString()});
    }
    const auto keyOf = [](const Shown &s) {
        return OutsideText::lookAlikeKey(s.numbered ? StudentName::numbered(s.name, s.p->mUserId) : s.name);
    };
    for (Shown &s : shown)
        s.key = keyOf(s);
    // Each round numbers at least one more student, or ends.
    for (bool more = true; more;) {
        more = false;
        // The counts are taken once per round and not updated while names are numbered. Two
        // students called "Anna" therefore both see the count 2 and both get numbers; the next
        // round finds the keys apart and ends the loop.
        QHash<QString, int> alike;
        for (const Shown &s : shown)
            ++alike[s.key];
        for (Shown &s : shown) {
            // A name that is already numbered cannot be changed further. Skipping it is what makes
            // the loop end even if two numbered texts remained alike.
            if (s.numbered || alike.value(s.key) < 2)
                continue;
            s.numbered = true;
            s.key = keyOf(s);
            more = true;
        }
    }
    // The old flag is compared before it is overwritten. A student whose likeness has gone loses
    // the number here and is reported too.
    QList<CParticipantBean *> changed;
    for (const Shown &s : shown) {
        if (s.p->mNameLooksAlike != s.numbered)
            changed.append(s.p);
        s.p->mNameLooksAlike = s.numbered;
    }
    return changed;
}

// Needs lecture_teacher_user_id from the same reply, so readEntryFields has to run first. Records
// of mFourthGroup are not read again; they stay and are entered in the map once more.
void CourseDetailBean::takeListing(const QJsonObject &json)
{
    // The records of the last entry by id: a student listed again keeps his
    // (whatever still points at it sees his name of today), the others are
    // kept aside with the record.
    QHash<int, CParticipantBean *> before;
    // Collects the old records that no new entry has claimed yet. Whatever is left in it at the
    // end is retired.
    QList<CParticipantBean *> all;
    for (QList<CParticipantBean *> *list : {&participants, &bystanders, &supervisors, &mArrayOfNewlyAddedStudents}) {
        for (CParticipantBean *p : qAsConst(*list)) {
            if (!all.contains(p))
                all.append(p);
            // If two old records share an id, the first in the order of the lists above is the one
            // reused. The other stays in the collection and is retired.
            if (!before.contains(p->mUserId))
                before.insert(p->mUserId, p);
        }
        list->clear();
    }
    mUserMap.clear();
    listingChanged();

    // Reads one array of the reply and, where possible, continues the old record of the same user
    // instead of the fresh one.
    const auto take = [&](const char *key, QList<CParticipantBean *> &list, int skipUserId, bool skip) {
        QList<CParticipantBean *> read;
        readParticipants(json.value(QLatin1String(key)), read, skipUserId, skip);
        for (CParticipantBean *record : qAsConst(read)) {
            // Taking the entry out means an old record is reused once. If the reply names user 7
            // twice, the first entry gets the old record and the second keeps its new one.
            CParticipantBean *kept = before.take(record->mUserId);
            if (!kept || list.contains(kept)) {
                list.append(record);
                continue;
            }
            // Just the values that come with the listing are copied. Live state such as
            // mClassJoinedInData is left alone, so a student does not appear to leave the class
            // because the list was read again.
            kept->courseId = record->courseId;
            kept->courseScheduleId = record->courseScheduleId;
            kept->participantUserId = record->participantUserId;
            kept->bystander = record->bystander;
            kept->goldCupNum = record->goldCupNum;
            kept->silverCupNum = record->silverCupNum;
            kept->handPickNum = record->handPickNum;
            kept->handRaiseNum = record->handRaiseNum;
            kept->remarkName = record->remarkName;
            kept->learnSituation = record->learnSituation;
            kept->userBriefInfo = record->userBriefInfo;
            // Claimed records must leave the collection, or they would be both listed and retired.
            all.removeOne(kept);
            list.append(kept);
            delete record;
        }
    };
    // Bystanders come first, so a user named in both arrays keeps his old record there and gets a
    // fresh one among the participants.
    take("bystanders", bystanders, 0, false);
    take("participants", participants, CDataHelper::getIntFromString(lecture_teacher_user_id), true);
    take("supervisors", supervisors, 0, false);
    // Includes placeholders and users the new reply no longer names. They are kept because other
    // code may still hold pointers to them.
    mRetiredParticipants.append(all);
    CLog::printf("CourseDetailBean::takeListing participants size %d", int(participants.size()));

    // Participants are entered first and the first entry wins, so for a user in several lists
    // getParticipant returns the participant's record.
    for (QList<CParticipantBean *> *list : {&participants, &bystanders, &supervisors, &mFourthGroup})
        for (CParticipantBean *p : qAsConst(*list))
            addUserToHashMap(p);
    markLookAlikeNames();
}

// Status 0 becomes 1, and any other status becomes 3. The time of the change is stored with it.
void CourseDetailBean::onsiteHomeworkStatusToOneOrThree(qint64 userId)
{
    CParticipantBean *p = getParticipant(userId);
    if (!p)
        return;
    p->mTimeStampOnSiteHomeworkUpdate = currentTimeMillis();
    p->mOnSiteHomeworkStatus = p->mOnSiteHomeworkStatus == 0 ? 1 : 3;
}

// Has no effect while the status is still 0, so this step cannot come before
// onsiteHomeworkStatusToOneOrThree.
void CourseDetailBean::onsiteHomeworkStatusToTwo(qint64 userId)
{
    CParticipantBean *p = getParticipant(userId);
    if (!p || p->mOnSiteHomeworkStatus == 0)
        return;
    p->mTimeStampOnSiteHomeworkUpdate = currentTimeMillis();
    p->mOnSiteHomeworkStatus = 2;
}

// As with status 2, a student at 0 is left alone. toFour chooses between 4 and a return to 1.
void CourseDetailBean::onsiteHomeworkStatusToFourOrOne(qint64 userId, bool toFour)
{
    CParticipantBean *p = getParticipant(userId);
    if (!p || p->mOnSiteHomeworkStatus == 0)
        return;
    p->mTimeStampOnSiteHomeworkUpdate = currentTimeMillis();
    p->mOnSiteHomeworkStatus = toFour ? 4 : 1;
}

TQPrivateMessageAction::DisplayNameLookup CourseDetailBean::displayNameLookup()
{
    // The lambda captures nothing and looks up the ongoing course at each call, so it may outlive
    // this record. When it returns false, the caller's text is unchanged.
    return [](int userId, std::string *displayName) {
        const CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
        const CParticipantBean *p = course ? course->getParticipant(userId) : nullptr;
        if (!p || !displayName)
            return false;
        *displayName = p->getDisplayName();
        return true;
    };
}

// Materials ------------------------------------------------------------------------

std::pair<qint64, int> CourseDetailBean::getDefaultMaterialAndPage() const
{
    // The first material in list order that fits is taken, with the page it was last on. {0, 0}
    // means that there was none.
    for (const MaterialDetailBean *material : course_materials) {
        if ((material->materialType == 1 || material->materialType == 4) && material->isFileProcessed())
            return {material->materialId, material->mOngoingPageIndex};
    }
    return {0, 0};
}

// Empties the history and the pages of the materials, and makes the last material that has pages
// the ongoing one.
void CourseDetailBean::clearDrawings()
{
    // Comes before the early return, so the history is emptied even for a course without
    // materials.
    clearDrawingHistory();
    if (course_materials.isEmpty())
        return;
    // With three materials of which the third has no pages, position ends at 1 and the second
    // becomes the ongoing one. If none has pages it stays 0, the first material.
    int position = 0;
    for (int i = 0; i < course_materials.size(); ++i) {
        MaterialDetailBean *material = course_materials.at(i);
        material->resetToFirstPage();
        if (material->mFileItems.empty())
            continue;
        for (FileBean &page : material->mFileItems)
            page.resetDrawings(0);
        position = i;
    }
    CLog::log(QStringLiteral("get material %1:[%2]").arg(position).arg(course_materials.at(position)->materialId),
              QStringLiteral("CourseDetailBean::clearDrawings "));
    m_pOngoingMaterial = course_materials.at(position);
}

// Resets a material that is not yet in the course and does not add it. One with a known id is left
// alone, so pages already drawn on are not wiped.
void CourseDetailBean::prepareNewMaterial(MaterialDetailBean *material)
{
    if (!material)
        return;
    const bool known = std::any_of(course_materials.begin(), course_materials.end(),
                                   [&](const MaterialDetailBean *m) { return m->materialId == material->materialId; });
    if (known)
        return;
    material->resetToFirstPage();
    for (FileBean &page : material->mFileItems)
        page.resetDrawings(0);
}

// True means that the wanted material is now the ongoing one, also when it already was. On failure
// the previous one stays in place.
bool CourseDetailBean::changeOngoingMaterial(int materialId)
{
    if (m_pOngoingMaterial && m_pOngoingMaterial->materialId == qint64(materialId))
        return true;
    for (MaterialDetailBean *material : qAsConst(course_materials)) {
        if (material->materialId == qint64(materialId)) {
            m_pOngoingMaterial = material;
            return true;
        }
    }
    CLog::error(QStringLiteral("LiveBroadcast:can not find material with id %1").arg(materialId),
                QStringLiteral("CourseDetailBean::changeOngoingMaterial "));
    return false;
}

// Returns the material's id and the page's position in mFileItems, counted from 0, for the first
// page whose url is exactly the same. {-1, -1} means not found, and a url of fewer than two
// characters is not searched for.
std::pair<qint64, int> CourseDetailBean::findMaterialPageByUrl(const QString &url) const
{
    if (url.size() < 2 || course_materials.isEmpty())
        return {-1, -1};
    const std::string wanted = url.toStdString();
    for (const MaterialDetailBean *material : course_materials) {
        int index = 0;
        for (const FileBean &page : material->mFileItems) {
            if (page.fileUrl == wanted)
                return {material->materialId, index};
            ++index;
        }
    }
    return {-1, -1};
}

// The object is moved aside and not deleted. m_pOngoingMaterial may still point at it and stays
// valid as long as the record. An index out of range is ignored.
void CourseDetailBean::retireMaterial(int index)
{
    if (index < 0 || index >= course_materials.size())
        return;
    mRetiredMaterials.append(course_materials.takeAt(index));
}

bool CourseDetailBean::hasMaterial(const MaterialDetailBean *material) const
{
    if (!material)
        return false;
    // Both ids have to agree; the same materialId with another rawMaterialId counts as a different
    // material.
    return std::any_of(course_materials.begin(), course_materials.end(), [&](const MaterialDetailBean *m) {
        return m->materialId == material->materialId && m->rawMaterialId == material->rawMaterialId;
    });
}

// Public messages --------------------------------------------------------------------

void CourseDetailBean::addPublicMessage(TQInClassMessage *message)
{
    if (!message)
        return;
    // The record owns the messages it stores. Taking in the same pointer twice would let the
    // trimming below delete a message that still stands in the list.
    if (mPublicMessages.contains(message) || mRetiredMessages.contains(message)) {
        CLog::error(QStringLiteral("message %1 is already kept").arg(message->mIndexStamp),
                    QStringLiteral("CourseDetailBean::addPublicMessage "));
        return;
    }
    // Stamps do not run backwards even if the clock does: with 500 stored and a clock at 480, the
    // new message also gets 500. Equal stamps are therefore possible, and the list order decides
    // between them.
    qint64 stamp = secondsSinceReferenceDate();
    for (const TQInClassMessage *stored : qAsConst(mPublicMessages))
        stamp = std::max(stamp, stored->mIndexStamp);
    message->mIndexStamp = stamp;

    // Nothing points at a message pushed out: the records that send the
    // discussion hold copies of theirs.
    if (mPublicMessages.size() > kPublicMessageBound)
        delete mPublicMessages.takeFirst();
    // The limit is in bytes of UTF-8. A body above kPublicMessageMaxBytes is shortened to
    // kPublicMessageCut, which is a separate value.
    if (message->mMessageBody.size() > size_t(kPublicMessageMaxBytes))
        message->mMessageBody = utf8Left(QByteArray::fromStdString(message->mMessageBody), kPublicMessageCut).toStdString();
    // The trimming runs before this append and only above the bound, so the list can settle at
    // kPublicMessageBound + 1 messages.
    mPublicMessages.append(message);
}

QList<TQInClassMessage *> CourseDetailBean::getRecentPublicMessages() const
{
    // Collects from the newest backwards and prepends, so the result runs from old to new. The
    // message that reaches the limit is still included: with a limit of 100 and bodies of 30, 60
    // and 50 bytes, the last two are returned. The pointers are borrowed.
    QList<TQInClassMessage *> recent;
    qint64 total = 0;
    for (int i = mPublicMessages.size() - 1; i >= 0; --i) {
        TQInClassMessage *message = mPublicMessages.at(i);
        recent.prepend(message);
        total += qint64(message->mMessageBody.size());
        if (total >= kRecentMessageBytes)
            break;
    }
    return recent;
}

void CourseDetailBean::addPrivateMessage(CParticipantBean *participant, TQInClassMessage *message)
{
    if (!participant || !message)
        return;
    // Kept beside the retired public messages: nothing reads them from
    // there, they only go with the record.
    if (!mRetiredMessages.contains(message))
        mRetiredMessages.append(message);
    // The student's list only refers to the message, while mRetiredMessages owns it. Both have to
    // be updated together.
    QList<TQInClassMessage *> &list = participant->mArrayOfPrivateMessages;
    list.append(message);
    // Only his list points at a message (a conversation opened shows copies).
    while (list.size() > kPrivateMessagesPerStudent) {
        // Taken out of both lists before it is deleted, because the destructor would otherwise
        // free it a second time.
        TQInClassMessage *oldest = list.takeFirst();
        mRetiredMessages.removeOne(oldest);
        delete oldest;
    }
}

// Class identity ---------------------------------------------------------------------

void CourseDetailBean::stampClassEntry()
{
    // The stamp is the last part of getClassSessionId, so calling this again later starts a new
    // session id. It has to be set before the id is first used for an entry.
    mClassEntryStamp = secsSinceDate(QStringLiteral("2020-01-01"));
}

// Joins schedule, lecturer, device and entry stamp: 12, 34, abc and 56 give "12_34_abc_56". The id
// stays the same during a class as long as none of these parts changes.
QString CourseDetailBean::getClassSessionId()
{
    // The device id is fetched once and kept for later calls.
    if (mDeviceId.empty())
        mDeviceId = CDataHelper::getDeviceId().toStdString();
    // Without a lecturer's record the own participant stands in, and without either the id part is
    // 0.
    const CParticipantBean *lecturer = lecture_teacher ? lecture_teacher.get() : mSelfParticipant.get();
    return fillPlaceholders(QStringLiteral("%1_%2_%3_%4"),
                            {QString::fromStdString(course_schedule_id), QString::number(lecturer ? lecturer->mUserId : 0),
                             QString::fromStdString(mDeviceId), QString::number(mClassEntryStamp)});
}

// Drawing-action history ----------------------------------------------------

namespace {

// True for the very type T and not for classes derived from it, unlike the dynamic_cast used for
// lines. Null is tested first because typeid on a null pointer would throw.
template <typename T>
bool isExactly(const TQDrawingAction *action)
{
    return action && typeid(*action) == typeid(T);
}

} // namespace

// The action stays owned by the history, and a later makeEmpty, merge or clear can delete it. A
// position outside the history gives null.
TQDrawingAction *CourseDetailBean::drawingActionAt(int position) const
{
    if (position < 0 || position >= getDrawingActionCount())
        return nullptr;
    return mDrawingHistory[static_cast<size_t>(position)];
}

// Replaces the action by an empty one instead of erasing the slot, so the positions of later
// actions, and the traces and text positions that refer to them, stay right. The caller has to
// pass a valid position, and pointers to the old action become invalid.
void CourseDetailBean::makeEmpty(int position)
{
    TQDrawingAction *&slot = mDrawingHistory[static_cast<size_t>(position)];
    delete slot;
    slot = new TQDrawingActionNone(position);
}

// With index -1 the action is appended and earlier slots may be emptied as a result. With a valid
// index it replaces that slot without such processing. Either way the history then owns it.
void CourseDetailBean::addDrawingAction(TQDrawingAction *action, int index)
{
    if (!action)
        return;
    if (index != -1) {
        if (index < 0 || index >= getDrawingActionCount()) {
            CLog::printf("LiveBroadcast: out of boundary index %d, total is %d", index, getDrawingActionCount());
            return;
        }
        TQDrawingAction *&slot = mDrawingHistory[static_cast<size_t>(index)];
        // Storing the pointer that is already in the slot must not delete it.
        if (slot != action)
            delete slot;
        slot = action;
        return;
    }

    // Appended before the handlers run, since they find the new action at the back of the history.
    // Lines are matched including derived classes, the other kinds by exact type.
    mDrawingHistory.push_back(action);
    if (dynamic_cast<TQDrawingActionLine *>(action))
        extraProcessingForLine(action);
    else if (isExactly<TQDrawingActionMoveUpDown>(action))
        extraProcessingForMoveUpDown();
    else if (isExactly<TQDrawingActionTurnPage>(action) || isExactly<TQDrawingActionSelectMaterial>(action))
        extraProcessingForPageTrace();
    else if (isExactly<TQDrawingActionRestore>(action))
        extraProcessingForRestore();
    else if (isExactly<TQDrawingActionSave>(action))
        extraProcessingForSave();
    else if (isExactly<TQDrawActionDrawImage>(action))
        extraProcessingForDrawImage();
    else if (isExactly<TQDrawingActionDrawText>(action))
        extraProcessingForDrawText();
}

// Marks the action with the signed-in user's id, or 0 if that id is no int. The handlers for lines
// and scrolls use it.
void CourseDetailBean::stampAuthor(TQDrawingAction *action)
{
    const int self = LoginManager::getUserID().toInt();
    if (action->senderId != self)
        action->senderId = self;
}

void CourseDetailBean::extraProcessingForLine(TQDrawingAction *action)
{
    // The cast relies on the dynamic_cast made in addDrawingAction before this call.
    const auto *line = static_cast<const TQDrawingActionLine *>(action);
    // A pointer stroke leaves no mark on the board: nothing to replay.
    if (line->brush.isType7()) {
        // This deletes the action, so neither action nor line may be used afterwards. The slot
        // remains, which keeps the numbering intact.
        makeEmpty(getDrawingActionCount() - 1);
        return;
    }
    stampAuthor(action);
}

void CourseDetailBean::extraProcessingForMoveUpDown()
{
    // Only the newest of a run of scrolls matters for the replay.
    const int n = getDrawingActionCount();
    // Looks back over at most eight slots and not at slot 0: with n = 20, these are 18 down to 11.
    // Saves and empty slots may lie between the scrolls, while any other action ends the run.
    int oldest = -1;
    for (int i = n - 2; i > n - 10 && i > 0; --i) {
        const TQDrawingAction *a = mDrawingHistory[static_cast<size_t>(i)];
        const bool scroll = isExactly<TQDrawingActionMoveUpDown>(a);
        if (!scroll && !isExactly<TQDrawingActionSave>(a) && !isExactly<TQDrawingActionNone>(a))
            break;
        if (scroll)
            oldest = i;
    }
    // Everything from the oldest scroll up to the slot before the new one is emptied, saves
    // included. With scroll, save, empty and new scroll in slots 2 to 5, slots 2, 3 and 4 are
    // emptied.
    if (oldest >= 0) {
        for (int i = oldest; i <= n - 2; ++i)
            makeEmpty(i);
    }
    stampAuthor(mDrawingHistory.back());
}

// Records a visit to a page together with the earliest history position at which that page was
// shown. getProperStartIndex uses these traces to decide where a replay has to begin.
void CourseDetailBean::extraProcessingForPageTrace()
{
    const int n = getDrawingActionCount();
    const TQDrawingAction *action = mDrawingHistory.back();
    const int32_t material = action->materialId;
    // Choosing a material carries no page number, so it counts as a visit to page 0.
    int32_t page = 0;
    if (const auto *turn = dynamic_cast<const TQDrawingActionTurnPage *>(action))
        page = turn->targetPage;

    // A first visit starts at its own position. For a page seen at 0, left at 5 and opened again
    // at 9, the search finds 0, because its earlier strokes belong to the page as well.
    int32_t start = n - 1;
    for (TQPageVisitTrace &trace : mPageVisitTraces) {
        // The current page is still the one being left, so its traces get the present position as
        // their end. The current values are therefore updated only after the loop.
        if (trace.materialRef == mCurrentTraceMaterial && trace.targetPageNum == mCurrentTracePage)
            trace.lastIndex = n - 1;
        if (trace.materialRef == material && trace.targetPageNum == page && trace.minDrawStartingIndex < start)
            start = trace.minDrawStartingIndex;
    }
    CLog::printf("CourseDetailBean::extraProcessingForPageTrace TQPageVisitTrace targetPageNum=%d "
                 "minDrawStartingIndex=%d",
                 page, start);
    mPageVisitTraces.append(TQPageVisitTrace{material, page, start, n - 1});
    mCurrentTraceMaterial = material;
    mCurrentTracePage = page;
}

void CourseDetailBean::extraProcessingForRestore()
{
    // The strokes a restore undoes, and earlier restores to the same save,
    // leave the history.
    const int n = getDrawingActionCount();
    const auto *restore = static_cast<const TQDrawingActionRestore *>(mDrawingHistory.back());
    // Notes the restore by its drawing index. The marks stay until clearDrawingHistory.
    mRestoreMarks[restore->drawingIndex] = 1;
    const int target = restore->snapshotId;

    // With a single action in the history the search does not run, and this value keeps the
    // emptying loop from running too.
    int start = INT32_MAX;
    // Goes back over at most 100 slots, beginning with the new restore itself, and stops at
    // anything but strokes, circles, images, restores and empty slots. If no matching save or
    // restore turns up, start stays at the new restore and nothing is emptied.
    for (int i = n - 1; i >= n - 100 && i > 0; --i) {
        const TQDrawingAction *a = mDrawingHistory[static_cast<size_t>(i)];
        if (isExactly<TQDrawingActionRestore>(a) && static_cast<const TQDrawingActionRestore *>(a)->snapshotId == target)
            start = i;
        else if (isExactly<TQDrawingActionSave>(a) && a->drawingIndex == target)
            start = i + 1;
        if (!dynamic_cast<const TQDrawingActionLine *>(a) && !isExactly<TQDrawActionDrawCircle>(a)
            && !isExactly<TQDrawActionDrawImage>(a) && !isExactly<TQDrawingActionRestore>(a)
            && !isExactly<TQDrawingActionNone>(a))
            break;
    }
    // The save itself is kept so that it can be restored again. With the save in slot 2, lines in
    // 3 and 4 and the restore in 5, start is 3 and slots 3 and 4 are emptied.
    for (int i = start; i <= n - 2; ++i)
        makeEmpty(i);
}

// When an image directly follows another of the same element, the earlier one is emptied. An image
// with element id 0 is not matched, and another action in between keeps both.
void CourseDetailBean::extraProcessingForDrawImage()
{
    const int n = getDrawingActionCount();
    if (n <= 1)
        return;
    const auto *image = static_cast<const TQDrawActionDrawImage *>(mDrawingHistory[static_cast<size_t>(n - 1)]);
    const TQDrawingAction *before = mDrawingHistory[static_cast<size_t>(n - 2)];
    if (isExactly<TQDrawActionDrawImage>(before) && image->elementId != 0
        && static_cast<const TQDrawActionDrawImage *>(before)->elementId == image->elementId)
        makeEmpty(n - 2);
}

void CourseDetailBean::extraProcessingForDrawText()
{
    // The board shows one text per element, the newest: an earlier text of the
    // same element is what becomes pointless. (Emptying every new text would
    // leave late students without any board text.)
    const int n = getDrawingActionCount();
    const auto *text = static_cast<const TQDrawingActionDrawText *>(mDrawingHistory.back());
    // The remembered slot may have been emptied or replaced since, so its type and element are
    // checked again before it is cleared. A position that no longer exists gives null, which fails
    // the type test.
    const auto known = mTextPositions.find(text->elementId);
    if (known != mTextPositions.end()) {
        const TQDrawingAction *earlier = drawingActionAt(known->second);
        if (known->second < n - 1 && isExactly<TQDrawingActionDrawText>(earlier)
            && static_cast<const TQDrawingActionDrawText *>(earlier)->elementId == text->elementId)
            makeEmpty(known->second);
    }
    mTextPositions[text->elementId] = n - 1;
}

// Joins the line at this position with the nearest earlier action if that is a line too, so that
// the history holds one stroke where two pieces came in.
void CourseDetailBean::mergeLineActions(int position)
{
    TQDrawingAction *later = drawingActionAt(position);
    if (!isExactly<TQDrawingActionLine>(later))
        return;
    // Empty slots are skipped for up to 70 positions back. The first other action decides: if it
    // is not a line, nothing is merged, because drawing order across it must be kept.
    for (int q = position - 1; q >= position - 70 && q >= 0; --q) {
        TQDrawingAction *earlier = mDrawingHistory[static_cast<size_t>(q)];
        if (isExactly<TQDrawingActionNone>(earlier))
            continue;
        if (!dynamic_cast<TQDrawingActionLine *>(earlier))
            return;
        TQDrawingAction *merged = earlier->mergeWith(later);
        if (dynamic_cast<TQDrawingActionLine *>(merged)) {
            // The joined line takes the earlier slot and the later slot is emptied, so the count
            // and the other positions do not change. A result that is no line is discarded and
            // both pieces stay as they were.
            mDrawingHistory[static_cast<size_t>(q)] = merged;
            delete earlier;
            // The sender works on copies, so the later piece is the history's alone.
            makeEmpty(position);
        } else {
            delete merged;
        }
        return;
    }
}

// Finds the position from which a replay has to start so that the two pages visited last come out
// complete. A range that ends less than ten positions after start is returned as asked.
int CourseDetailBean::getProperStartIndex(int start, int end) const
{
    const int last = getDrawingActionCount() - 1;
    if (start < 0)
        start = 0;
    // An end of 0 means up to the newest action. The unsigned comparison also catches a negative
    // end, which turns into a very large number.
    if (end == 0 || static_cast<unsigned>(end) > static_cast<unsigned>(last))
        end = last;
    if (end < start + 10)
        return start;

    // Without any page trace the result remains the newest position.
    int result = last;
    // Takes the last two visits. With pages first drawn at 0, 40 and 70 and visited in that order,
    // the last two give 70 and 40, so the replay starts at 40.
    QList<TQPageVisitTrace> recent;
    if (!mPageVisitTraces.isEmpty())
        recent.append(mPageVisitTraces.last());
    if (mPageVisitTraces.size() > 1)
        recent.append(mPageVisitTraces.at(mPageVisitTraces.size() - 2));
    for (const TQPageVisitTrace &visit : recent) {
        // From the first visit to the page onwards, later traces count as well, whichever page
        // they name, because their actions lie inside the replayed stretch.
        bool matched = false;
        for (const TQPageVisitTrace &trace : mPageVisitTraces) {
            if (!matched && trace.materialRef == visit.materialRef && trace.targetPageNum == visit.targetPageNum)
                matched = true;
            if (matched && trace.minDrawStartingIndex < result)
                result = trace.minDrawStartingIndex;
        }
    }
    return result;
}

// Packs the next stretch of the history as text and moves fetch.start past it, so repeated calls
// deliver the range piece by piece. Null means that there is nothing to send for this range. The
// caller owns the message returned.
TQControlBulkMessage *CourseDetailBean::buildBulkMessage(TQLateRequestFetch &fetch, bool fastMode)
{
    const int size = getDrawingActionCount();
    if (fetch.start >= size || fetch.start > fetch.end || fetch.start < 0)
        return nullptr;

    const int first = fetch.start;
    std::string text;
    std::string one;
    // The size is tested before an action is added, so the text may exceed kBulkTextChars by the
    // last one, and an action longer than the limit still gets through. Each action is preceded by
    // a comma, the first included.
    while (fetch.start <= fetch.end && fetch.start < size && text.size() < static_cast<size_t>(kBulkTextChars)) {
        mDrawingHistory[static_cast<size_t>(fetch.start)]->toString(one);
        text += ',';
        text += one;
        ++fetch.start;
    }

    // mMaxIndex refers to the whole history and not to this piece. For a range of 0 to 9 cut after
    // slot 6, start becomes 7 and isEnd is false; the next call sends 7 to 9, leaves start at 10
    // and sets isEnd.
    auto *message = new TQControlBulkMessage;
    message->isFastMode = fastMode;
    message->mProperStartIndex = fetch.properStart;
    message->mMaxIndex = size - 1;
    message->mDrawingText = std::move(text);
    message->isEnd = fetch.start > fetch.end;
    message->mArrayOfUserIds = fetch.uids;
    CLog::printf("BulkMsg108: mProperStartIndex=%d mMaxIndex=%d, bulkDraw start-end(%d, %d)",
                 message->mProperStartIndex, message->mMaxIndex, first, fetch.start - 1);
    return message;
}

// The text positions go too, since they refer to slots of the deleted history. The new generation
// lets a holder of an old position notice that it belongs to a history that is gone.
void CourseDetailBean::deleteDrawingActions()
{
    for (TQDrawingAction *action : mDrawingHistory)
        delete action;
    mDrawingHistory.clear();
    mTextPositions.clear();
    mDrawingGeneration = nextDrawingGeneration();
}

// Beyond the actions, this forgets the restore marks and page traces, which would otherwise point
// into the next history.
void CourseDetailBean::clearDrawingHistory()
{
    deleteDrawingActions();
    mRestoreMarks.clear();
    mPageVisitTraces.clear();
    // -1 stands for no current page until the next page turn or material choice sets one.
    mCurrentTraceMaterial = -1;
    mCurrentTracePage = -1;
}
