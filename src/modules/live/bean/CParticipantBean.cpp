/*
 * Holds one participant of a class: the fields read from the service's JSON, the live state that
 * resetLiveState puts back to its start, and the texts and objects built from both for display.
 * The larger part judges the time stamps of the student's envelopes. It learns how far his clock
 * is from ours, recognises second copies, and keeps a mark, the highest stamp believed so far.
 * Stamps wait until two agree on a clock; afterwards each is measured against that clock, which
 * moves only on further evidence. Envelopes that are not ordered can help to learn the clock but
 * never set the mark.
 */
#include "modules/live/bean/CParticipantBean.h"

#include "actions/TQActionHelpers.h"
#include "modules/live/bean/TQInClassMessage.h"
#include "modules/live/communications/TQCallQualityStats.h"
#include "modules/live/popover/TQPopoverRequestDataStudentIcon.h"
#include "utils/CDataHelper.h"
#include "utils/log/CLog.h"
#include "utils/text/OutsideText.h"
#include "utils/text/StudentName.h"
#include "utils/text/TextFill.h"

#include <QStringList>

#include <algorithm>

namespace {

// A JSON string as UTF-8; any other type gives "".
std::string stringOf(const QJsonObject &json, const char *key)
{
    return json.value(QLatin1String(key)).toString().toStdString();
}

// A name from the service as the class keeps and shows it.
std::string participantNameOf(const QJsonObject &json, const char *key)
{
    return OutsideText::name(json.value(QLatin1String(key)).toString()).toStdString();
}

// A JSON number as an int; any other type gives 0.
int numberOf(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isDouble() ? CDataHelper::jsonValueToInt(value) : 0;
}

QString flagText(bool flag)
{
    return QString::number(flag ? 1 : 0);
}

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// Unlisted numbers, among them the 0 that resetLiveState sets, give the text for an unknown
// device.
const char *deviceText(int deviceType)
{
    switch (deviceType) {
    case 1:
        return "安卓设备";
    case 100:
        return "苹果手机";
    case 200:
        return "iPad";
    case 300:
        return "Windows";
    default:
        return "未知设备";
    }
}

} // namespace

// This constructor makes the quality holder at once; the others leave that to resetLiveState.
CParticipantBean::CParticipantBean()
    : mAvgAudioVideoQuality(new TQCallQualityStats)
{
}

CParticipantBean::CParticipantBean(const QJsonObject &entry)
{
    readListEntry(entry);
}

CParticipantBean::CParticipantBean(const QJsonObject &user, bool isLectureTeacher)
{
    if (isLectureTeacher)
        readLectureTeacher(user);
    else
        readListEntry(user);
}

void CParticipantBean::readListEntry(const QJsonObject &entry)
{
    const QJsonObject brief = entry.value(QLatin1String("user_brief_info")).toObject();
    userBriefInfo.userId = stringOf(brief, "user_id");
    userBriefInfo.userNickName = participantNameOf(brief, "user_nick_name");
    userBriefInfo.mobilePhone = stringOf(brief, "mobile_phone");
    userBriefInfo.imageFileAddr = stringOf(brief, "image_file_addr");
    mUserId = CDataHelper::jsonValueToInt(brief.value(QLatin1String("user_id")));

    participantUserId = stringOf(entry, "participant_user_id");
    bystander = stringOf(entry, "bystander");
    goldCupNum = numberOf(entry, "gold_cup_num");
    handPickNum = numberOf(entry, "hand_pick_num");
    handRaiseNum = numberOf(entry, "hand_raise_num");

    remarkName = participantNameOf(entry, "remark_name");
    // The nickname stands in for a missing remark, so remarkName is empty only when both names
    // are.
    if (remarkName.empty())
        remarkName = userBriefInfo.userNickName;
}

void CParticipantBean::readLectureTeacher(const QJsonObject &user)
{
    // The teacher's object carries the user fields itself, not in a
    // "user_brief_info" object.
    userBriefInfo.userId = stringOf(user, "user_id");
    userBriefInfo.userNickName = participantNameOf(user, "user_nick_name");
    userBriefInfo.imageFileAddr = stringOf(user, "image_file_addr");
    mUserId = CDataHelper::jsonValueToLong(user.value(QLatin1String("user_id")));
    // getRoleType knows only "0" to "4", so it gives 0 for this value.
    bystander = "5";
    remarkName = userBriefInfo.userNickName;
}

CParticipantBean::CParticipantBean(const CParticipantBean &other)
{
    copyListedFields(other);
}

CParticipantBean &CParticipantBean::operator=(const CParticipantBean &other)
{
    if (this != &other)
        copyListedFields(other);
    return *this;
}

CParticipantBean::~CParticipantBean() = default;

// Serves both copying operations and takes only part of the list fields: participantUserId, the
// live state, the clock and the private messages stay behind. A new copy starts with its defaults
// there, while an assigned one keeps what it had.
void CParticipantBean::copyListedFields(const CParticipantBean &other)
{
    mUserId = other.mUserId;
    userBriefInfo.userId = other.userBriefInfo.userId;
    userBriefInfo.mobilePhone = other.userBriefInfo.mobilePhone;
    userBriefInfo.userNickName = other.userBriefInfo.userNickName;
    userBriefInfo.imageFileAddr = other.userBriefInfo.imageFileAddr;
    bystander = other.bystander;
    goldCupNum = other.goldCupNum;
    handPickNum = other.handPickNum;
    handRaiseNum = other.handRaiseNum;
    remarkName = other.remarkName;
}

// Names, ids and the cup and hand counts survive a reset; the states of media, device, requests
// and clock do not.
void CParticipantBean::resetLiveState()
{
    restartClock();
    mLastHeardAtMs = 0;
    mHasNewPrivateMessages = false;
    mLocalPathID = -1;
    mLastConvertedPathID = nextSequenceNumber(false);
    mTimeStampHandRaised = 0;
    mArrayOfPrivateMessages.clear();
    mTimeStampInBackground = 0;

    mCameraPermitted = true;
    mPhotoRollPermitted = true;
    mMicrophonePermitted = true;
    mClientDeviceType = 0;
    mClientUsingVersion = 0;
    mClientNewestVersion = 0;
    mStudentBalance = 0;
    mReportedFlag = false;
    mTimeReportedFlagOn = 0;
    mTimeReportedFlagOff = 0;

    // createStudentIconRequestData shows states 0 and 1 as muted, so after a reset both sound and
    // picture show as muted until a new state is set.
    mVideoState = 0;
    mVideoReason = 4;
    mAudioState = 0;
    mAudioReason = 4;
    mShouldAudioOn = true;
    mShouldVideoOn = true;

    mAvgAudioVideoQuality.reset(new TQCallQualityStats);

    mByStanderInfoRequestCount = 0;
    mServerInfoRequestCount = 0;
    mTimeStampServerInfoRequest = 0;
    mTimeStampPermissionResponse = 0;
    mTimeStampOnSiteHomeworkUpdate = 0;
    mOnSiteHomeworkStatus = 0;

    mSelectedToVideoRoom = false;
    mVideoRoomEntryTimeStamp = 0;
    mInsideBlackroom = false;
    mClassJoinedInMedia = false;
    mClassJoinedInData = false;
    mPickedForTalk = 0;
    mWritingEnabled = false;
}

QJsonObject CParticipantBean::toJson() const
{
    // Unlike getDisplayName, this has no substitute text: without a remark or nickname, userName
    // is empty unless the name is marked as looking alike.
    const std::string &name = remarkName.empty() ? userBriefInfo.userNickName : remarkName;
    return QJsonObject{
        {QStringLiteral("userName"), q(mNameLooksAlike ? getDisplayName() : name)},
        {QStringLiteral("mobilePhone"), q(userBriefInfo.mobilePhone)},
        {QStringLiteral("imageServerPath"), q(userBriefInfo.imageFileAddr)},
        {QStringLiteral("userID"), q(userBriefInfo.userId)},
        {QStringLiteral("isOnline"), mClassJoinedInData},
        {QStringLiteral("isInBlackRoom"), mInsideBlackroom},
    };
}

int CParticipantBean::getRoleType() const
{
    // Exactly one digit from 0 to 4 counts: "3" gives 3, while "", "5" and "12" give 0. A result
    // of 0 therefore does not prove that the text was "0".
    if (bystander.size() == 1 && bystander[0] >= '0' && bystander[0] <= '4')
        return bystander[0] - '0';
    return 0;
}

std::string CParticipantBean::getDisplayName() const
{
    // The literal makes the whole expression a temporary string, which the const reference keeps
    // alive until the method ends.
    const std::string &name =
        !remarkName.empty() ? remarkName : (!userBriefInfo.userNickName.empty() ? userBriefInfo.userNickName : "无备注");
    if (!mNameLooksAlike)
        return name;
    // The user id goes into the numbering, which tells apart students whose names look alike.
    return StudentName::numbered(QString::fromStdString(name), mUserId).toStdString();
}

// Gives consecutive calls with the same element id the same number, and takes a new number when
// the id changes. Only the last id is remembered: for 7, 7, 8, 7 the first two calls share a
// number, and the final 7 gets a third one.
int CParticipantBean::mapStudentElementId(int elementId)
{
    if (elementId != mLocalPathID) {
        mLocalPathID = elementId;
        mLastConvertedPathID = nextSequenceNumber(false);
    }
    return mLastConvertedPathID;
}

// Collects a snapshot for the student's popover; later changes of the participant do not reach it.
// The caller receives a newly allocated object.
TQPopoverRequestDataStudentIcon *CParticipantBean::createStudentIconRequestData(bool allowedToPostPhoto,
                                                                                bool secondFlag) const
{
    auto *data = new TQPopoverRequestDataStudentIcon;
    data->studentName = getDisplayName();
    data->studentId = mUserId;
    data->isOnline = mClassJoinedInData;
    data->isVoiceMuted = mAudioState == 0 || mAudioState == 1;
    data->isVideoMuted = mVideoState == 0 || mVideoState == 1;
    data->isOnStage = mPickedForTalk != 0;
    data->isWritingEnabled = mWritingEnabled;
    data->isAllowedToPostPhoto = allowedToPostPhoto;
    data->secondFlag = secondFlag;
    data->numOfHandRaised = qMax(0, handRaiseNum);
    data->numOfHandPicked = qMax(0, handPickNum);
    data->numOfGold = qMax(0, goldCupNum);
    data->deviceStr = deviceText(mClientDeviceType);
    // Both versions are 0 after a reset, so no update is shown until a newer version is known.
    data->versionNeedsUpdate = mClientUsingVersion < mClientNewestVersion;
    data->studentBalance = mStudentBalance;
    // A participant read from JSON has no holder until its first reset: it
    // then shows the texts of a holder without samples.
    data->quality = mAvgAudioVideoQuality ? mAvgAudioVideoQuality->describeQuality(mAudioState, mVideoState)
                                          : TQCallQualityStats().describeQuality(mAudioState, mVideoState);
    data->isOnVideoRoom = mSelectedToVideoRoom;
    data->isInBlackRoom = mInsideBlackroom;
    data->phoneNumber = userBriefInfo.mobilePhone;
    // Only the low 32 bits are kept, read as signed: 0 stays 0, and 4294967295 would become -1.
    data->inBackgroundType = qint32(quint32(quint64(mTimeStampInBackground)));
    return data;
}

std::string CParticipantBean::toString() const
{
    QStringList messages;
    for (const TQInClassMessage *message : mArrayOfPrivateMessages) {
        if (message)
            messages.append(q(message->toString()));
    }
    // The values are matched to the placeholders by position, so a field added in the middle needs
    // its value at the same place and new numbers after it. Place 30, the quality holder, is
    // filled with an empty text.
    const QString first = fillPlaceholders(
        QStringLiteral(
            "CParticipantBean(courseId='%1', courseScheduleId='%2', participantUserId='%3', bystander=%4, "
            "goldCupNum=%5, silverCupNum=%6, handPickNum=%7, handRaiseNum=%8, learnSituation=%9, "
            "sliverCupNum=%10, userBriefInfo=%11, channelGroupId=%12, mByStanderInfoRequestCount=%13, "
            "mServerInfoRequestCount=%14, mTimeStampServerInfoRequest=%15, mWritingEnabled=%16, "
            "mPickedForTalk=%17, mClassJoinedInMedia=%18, mClassJoinedInData=%19, "
            "mRandomlyPickedForDiscussion=%20, mSelectedToVideoRoom=%21, mVideoRoomEntryTimeStamp=%22, "
            "mInsideBlackroom=%23, mVideoState=%24, mVideoReason=%25, mAudioState=%26, mAudioReason=%27, "
            "mShouldAudioOn=%28, mShouldVideoOn=%29, mAvgAudioVideoQuality=%30, mCameraPermitted=%31, "
            "mPhotoRollPermitted=%32, mMicrophonePermitted=%33, mClientDeviceType=%34, "
            "mClientUsingVersion=%35, mClientNewestVersion=%36, mStudentBalance=%37, "),
        {q(courseId), q(courseScheduleId), q(participantUserId), q(bystander), QString::number(goldCupNum),
         QString::number(silverCupNum), QString::number(handPickNum), QString::number(handRaiseNum),
         q(learnSituation), QString::number(sliverCupNum), q(userBriefInfo.toString()), q(channelGroupId),
         QString::number(mByStanderInfoRequestCount), QString::number(mServerInfoRequestCount),
         QString::number(mTimeStampServerInfoRequest), flagText(mWritingEnabled), QString::number(mPickedForTalk),
         flagText(mClassJoinedInMedia), flagText(mClassJoinedInData), flagText(mRandomlyPickedForDiscussion),
         flagText(mSelectedToVideoRoom), QString::number(mVideoRoomEntryTimeStamp), flagText(mInsideBlackroom),
         QString::number(mVideoState), QString::number(mVideoReason), QString::number(mAudioState),
         QString::number(mAudioReason), flagText(mShouldAudioOn), flagText(mShouldVideoOn), QString(),
         flagText(mCameraPermitted), flagText(mPhotoRollPermitted), flagText(mMicrophonePermitted),
         QString::number(mClientDeviceType), QString::number(mClientUsingVersion),
         QString::number(mClientNewestVersion), QString::number(mStudentBalance)});
    const QString second = fillPlaceholders(
        QStringLiteral("mTimeStampOfLastStudentMessage=%1, mLocalPathID=%2, mLastConvertedPathID=%3, "
                       "mTimeStampHandRaised=%4, mHasNewPrivateMessages=%5, mTimeStampPermissionResponse=%6, "
                       "mArrayOfPrivateMessages=%7, mTimeStampInBackground=%8, mTimeStampOnSiteHomeworkUpdate=%9, "
                       "mOnSiteHomeworkStatus=%10)"),
        {QString::number(mTimeStampOfLastStudentMessage), QString::number(mLocalPathID),
         QString::number(mLastConvertedPathID), QString::number(mTimeStampHandRaised), flagText(mHasNewPrivateMessages),
         QString::number(mTimeStampPermissionResponse), messages.join(QLatin1Char(',')),
         QString::number(mTimeStampInBackground), QString::number(mTimeStampOnSiteHomeworkUpdate),
         QString::number(mOnSiteHomeworkStatus)});
    return (first + second).toStdString();
}

namespace {

// Envelope times are the sender's word: only those between 1970 and 2100
// take part in clock arithmetic, which then cannot overflow.
bool readableTime(qint64 ms)
{
    return ms > 0 && ms < 4102444800000LL;
}

} // namespace

// Forgets all that was learnt about the student's clock. The taken envelopes go too, so one seen
// before the restart counts as fresh again. The counts waiting for the log are kept.
void CParticipantBean::restartClock()
{
    mTimeStampOfLastStudentMessage = 0;
    mClockOffsetMs = 0;
    mClockOffsetKnown = false;
    mShiftedBackRun = 0;
    mDoubtfulStamps.clear();
    mStrayStamps.clear();
    mTaken.clear();
}

bool CParticipantBean::tookStamp(qint64 tm) const
{
    // Looks at the stamp alone; tookEnvelope also compares the content, so two different envelopes
    // of the same millisecond are not taken for copies.
    return std::any_of(mTaken.rbegin(), mTaken.rend(), [tm](const auto &e) { return e.first == tm; });
}

bool CParticipantBean::tookEnvelope(qint64 tm, quint64 contentKey) const
{
    // A copy comes soon after the first: the newest are looked at first.
    const std::pair<qint64, quint64> envelope(tm, contentKey);
    return std::find(mTaken.rbegin(), mTaken.rend(), envelope) != mTaken.rend();
}

void CParticipantBean::keepTaken(qint64 tm, quint64 contentKey)
{
    // The oldest entry makes room, so a copy is recognised only while its first is among the last
    // kStampsRemembered.
    if (mTaken.size() >= size_t(kStampsRemembered))
        mTaken.pop_front();
    mTaken.emplace_back(tm, contentKey);
}

// Judges one envelope by its stamp tm, our arrival time on a clock that never steps, and the
// arrival on the wall clock. sentAt is always our arrival time; the stamp decides only whether the
// envelope is fresh or outlying, and whether it moves the mark. Only ordered envelopes are checked
// for copies, remembered, and counted as hearing from the student.
CParticipantBean::EnvelopeStamp CParticipantBean::readEnvelopeStamp(qint64 tm, qint64 arrivedAtMs,
                                                                   qint64 arrivedOnWallMs, bool ordered,
                                                                   quint64 contentKey)
{
    EnvelopeStamp reading;
    reading.sentAt = arrivedAtMs;
    // A second copy of one taken; no clock reads a time before 1970.
    if (ordered && (tm <= 0 || tookEnvelope(tm, contentKey))) {
        // Returns before mLastHeardAtMs is touched, so a repeated envelope does not count as
        // hearing from him.
        reading.fresh = false;
        return reading;
    }
    if (ordered)
        mLastHeardAtMs = arrivedAtMs;
    // A time no clock reads is believed nothing and counts as outlying.
    const bool readable = readableTime(tm) && readableTime(arrivedAtMs) && readableTime(arrivedOnWallMs);
    // The subtraction is made only for readable times, as an arbitrary tm could overflow it.
    const qint64 offset = readable ? arrivedAtMs - tm : 0;
    if (!readable) {
        // Remembered although its time is useless, so that a second copy of it is still dropped.
        if (ordered)
            keepTaken(tm, contentKey);
        reading.outlying = true;
        ++mOutlyingNotLogged;
        logStamps(tm, arrivedAtMs);
        return reading;
    }
    // Until the clock is known there is nothing to measure against, so a stamp that agrees with no
    // earlier one is stored and passes as fresh and not outlying. Once one agrees, the clock is
    // set and this same stamp goes on to the checks below.
    if (!mClockOffsetKnown && !clockFromAgreeingStamps(tm, offset)) {
        if (ordered)
            keepTaken(tm, contentKey);
        // Only the newest few wait, so a stamp that nothing agreed with does not stay for good.
        if (mDoubtfulStamps.size() >= size_t(kStampsBeforeHisClock))
            mDoubtfulStamps.erase(mDoubtfulStamps.begin());
        mDoubtfulStamps.push_back(DoubtfulStamp{tm, offset, ordered});
        return reading;
    }

    // How much later the envelope came than his clock leads us to expect. With a clock offset of
    // 500, a stamp of 1000000 arriving at 1000700 has offset 700 and is 200 behind; a negative
    // value means the stamp is ahead.
    const qint64 behind = offset - mClockOffsetMs;
    // How far from our time his stamp and his clock are, read on the wall
    // clock: the one that never steps keeps any error ours had when the
    // program started.
    const qint64 wallOffset = arrivedOnWallMs - tm;
    const qint64 clockOnWall = mClockOffsetMs + (arrivedOnWallMs - arrivedAtMs);
    bool believed = false;
    // The mark is dropped to 0 here because the old one came from the clock that ran ahead: kept,
    // it would hold back each correct stamp until our time had passed it.
    if (clockOnWall < -kStampToleranceMs && behind > kStampToleranceMs && qAbs(wallOffset) <= kStampToleranceMs) {
        // His clock was far ahead of ours and now reads our time: it was
        // put right.
        setClockAnew(offset, 0, tm, arrivedAtMs);
        believed = true;
    } else if (behind > kStampBehindMs || behind < -kStampLeadMs) {
        const StrayStamp stray{tm, offset, wallOffset, arrivedAtMs, ordered};
        believed = clockFromStrayStamps(stray);
        // Holds at most the latest stray: empty if it helped to set the clock, otherwise this one,
        // for the next to be compared with.
        mStrayStamps.assign(believed ? 0 : 1, stray);
    } else {
        // An ordinary stamp speaks for the present clock, so two strays count together only when
        // no such stamp lies between them.
        mStrayStamps.clear();
        learnShiftBack(behind);
    }
    // The distance was taken before learnShiftBack could move the clock, so this envelope is
    // judged by the clock as it stood on arrival.
    if (!believed) {
        // Behind it by more than a delivery takes, ahead of it, or below
        // his last (his clock put back a little, or overtaken): his stamp
        // does not move his mark.
        believed = behind >= -kStampLeadMs && behind <= kStampLateMs
            && !(ordered && tm <= mTimeStampOfLastStudentMessage);
        // Depends on distance alone: a stamp at or below the mark but near his clock is not
        // believed, yet is not outlying either.
        reading.outlying = behind < -kStampLeadMs || behind > kStampLateMs;
    }
    if (ordered)
        keepTaken(tm, contentKey);
    if (reading.outlying) {
        ++mOutlyingNotLogged;
        logStamps(tm, arrivedAtMs);
    }
    // The maximum matters after two strays set the clock: the mark may then already hold the
    // earlier one's higher stamp.
    if (believed && ordered)
        mTimeStampOfLastStudentMessage = qMax(mTimeStampOfLastStudentMessage, tm);
    return reading;
}

// Moves the clock when a run of kStampsShiftedBack stamps all came later than expected. If the run
// is 40, 25 and 60 ms behind, an offset of 500 becomes 525. The least is used because each delay
// also contains that envelope's own delivery time.
void CParticipantBean::learnShiftBack(qint64 behind)
{
    // One envelope as quick as expected shows that the clock was not put back, so the run starts
    // over.
    if (behind <= 0) {
        mShiftedBackRun = 0;
        return;
    }
    // The least value has meaning only within a run; the first stamp of a run overwrites what the
    // previous run left.
    mShiftedBackLeast = mShiftedBackRun == 0 ? behind : qMin(mShiftedBackLeast, behind);
    if (++mShiftedBackRun < kStampsShiftedBack)
        return;
    // Every one of them came later on his clock than the quickest it was
    // learnt from: his clock was put back by at least the least of them.
    mClockOffsetMs += mShiftedBackLeast;
    mShiftedBackRun = 0;
}

// Sets the clock anew when two strays in a row tell the same story: both behind or both ahead,
// with offsets within the tolerance. With a clock at 500, strays of 90500 and 90300 that agree
// give 90300, the smaller offset being the quicker delivery.
bool CParticipantBean::clockFromStrayStamps(const StrayStamp &stamp)
{
    // A copy of the last is no second opinion.
    if (mStrayStamps.empty() || mStrayStamps.back().tm == stamp.tm)
        return false;
    const StrayStamp &last = mStrayStamps.back();
    const qint64 offset = qMin(last.offset, stamp.offset);
    // A smaller offset means a later stamp for the same arrival, so below the known offset his
    // clock reads ahead of what was learnt.
    const bool ahead = stamp.offset < mClockOffsetMs;
    if ((last.offset < mClockOffsetMs) != ahead || qAbs(last.offset - stamp.offset) > kStampToleranceMs)
        return false;
    // Ahead of his clock only as far as our time, and no faster than ours.
    if (ahead
        && (qMin(last.wallOffset, stamp.wallOffset) < -kStampLeadMs
            || stamp.tm - last.tm > stamp.arrivedAtMs - last.arrivedAtMs + kStampLeadMs))
        return false;
    // Only ordered strays count for the mark; with none it falls to 0 and the next believed stamp
    // sets it.
    qint64 mark = 0;
    for (const StrayStamp *s : {&last, &stamp}) {
        if (s->ordered)
            mark = qMax(mark, s->tm);
    }
    // The reference last points into mStrayStamps, which this call empties, so it must not be used
    // afterwards.
    setClockAnew(offset, mark, stamp.tm, stamp.arrivedAtMs);
    return true;
}

// Replaces the clock and the mark together. The mark may go down here, since stamps of the new
// clock can lie below those of the old one.
void CParticipantBean::setClockAnew(qint64 offset, qint64 mark, qint64 tm, qint64 arrivedAtMs)
{
    mClockOffsetMs = offset;
    mTimeStampOfLastStudentMessage = mark;
    mStrayStamps.clear();
    mShiftedBackRun = 0;
    ++mClockSetsNotLogged;
    // Comes after the new offset is stored, so the distance logged is measured from the new clock.
    logStamps(tm, arrivedAtMs);
}

// Learns the first clock from this stamp and the waiting ones that agree with it. If offsets 700
// and 5200 wait and 520 arrives, with only 700 inside the tolerance, the clock becomes 520, the
// smallest of the agreeing offsets.
bool CParticipantBean::clockFromAgreeingStamps(qint64 tm, qint64 offset)
{
    // A copy of one of them is no second opinion.
    std::vector<DoubtfulStamp> agreeing;
    for (const DoubtfulStamp &d : mDoubtfulStamps) {
        if (d.tm != tm && qAbs(d.offset - offset) <= kStampToleranceMs)
            agreeing.push_back(d);
    }
    if (agreeing.empty())
        return false;
    mClockOffsetMs = offset;
    for (const DoubtfulStamp &d : agreeing) {
        mClockOffsetMs = qMin(mClockOffsetMs, d.offset);
        // Lifts the mark to the agreeing stamps only; one that disagreed may come from a wrong
        // clock and would block the later ones.
        if (d.ordered)
            mTimeStampOfLastStudentMessage = qMax(mTimeStampOfLastStudentMessage, d.tm);
    }
    mClockOffsetKnown = true;
    // The stamps that disagreed are dropped as well, since from now on each stamp is measured
    // against the clock.
    mDoubtfulStamps.clear();
    return true;
}

// Writes at most one line each time the pace allows it. The counts go on growing between lines and
// are cleared only once written, so no event is missing from the totals.
void CParticipantBean::logStamps(qint64 tm, qint64 arrivedAtMs)
{
    if (!mStampsPace.due(arrivedAtMs))
        return;
    // How far the last one was: what his clock says of it minus its stamp.
    const qint64 far = readableTime(tm) && readableTime(arrivedAtMs) ? arrivedAtMs - mClockOffsetMs - tm : 0;
    CLog::printf("CParticipantBean: student %d stamped %d envelopes far from his clock (last %lld, %lld ms off), "
                 "not believed; his clock set anew %d times",
                 mUserId, mOutlyingNotLogged, static_cast<long long>(tm), static_cast<long long>(far),
                 mClockSetsNotLogged);
    mOutlyingNotLogged = 0;
    mClockSetsNotLogged = 0;
}
