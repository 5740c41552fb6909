#pragma once

#include "modules/live/bean/UserBriefInfoBean.h"
#include "utils/LogPace.h"

#include <QJsonObject>
#include <QList>
#include <QtGlobal>

#include <memory>
#include <string>
#include <vector>

class TQCallQualityStats;
class TQInClassMessage;
class TQPopoverRequestDataStudentIcon;

// One person of a live class: a listed student, bystander or supervisor, a
// user who turned up without a list entry, or the lecturing teacher. Holds
// what the server reports and the live state the classroom keeps up to date.
// Texts are UTF-8; names are kept as OutsideText::name makes them (cut, and
// unable to turn the texts they stand in around). "ms" values are wall-clock
// milliseconds. GUI thread only.
//
// Ownership: the participant owns its statistics holder; it never deletes the
// messages of mArrayOfPrivateMessages.
class CParticipantBean
{
public:
    // For a user seen in class without a list entry; has a statistics holder.
    CParticipantBean();
    // One entry of the course detail's participant, bystander and supervisor
    // lists (or of a single-participant reply). No statistics holder until
    // resetLiveState.
    explicit CParticipantBean(const QJsonObject &entry);
    // The lecturing teacher's user object (role "5") when isLectureTeacher is
    // set; otherwise read as a list entry.
    CParticipantBean(const QJsonObject &user, bool isLectureTeacher);
    // Copies ids, the user summary's id, phone, nick name and avatar, the role,
    // the counters and the remark name; the copy has no statistics holder and
    // every other field at its default. An assignment leaves the other fields.
    CParticipantBean(const CParticipantBean &other);
    CParticipantBean &operator=(const CParticipantBean &other);
    ~CParticipantBean();

    // Back to the start of a class; keeps ids, role, counters, names and
    // the user summary; replaces the statistics holder.
    void resetLiveState();
    // What the stamp of one of his envelopes says, read against his clock.
    struct EnvelopeStamp
    {
        // Not a second copy of an envelope handled, nor older than his last.
        bool fresh = true;
        // Far ahead of his clock (or no time at all): it moved neither his
        // clock nor his "not after" mark, and it is logged.
        bool outlying = false;
        // When, on our clock, he sent it: at the latest.
        qint64 sentAt = 0;
    };
    // Two stamps whose clocks differ by no more than this agree.
    static constexpr qint64 kStampToleranceMs = 5000;
    // A stamp further than this ahead of his clock is not believed: his
    // clock runs no faster than ours. It covers deliveries quicker than
    // those his clock was learnt from and envelopes packed faster than one
    // a millisecond.
    static constexpr qint64 kStampLeadMs = 2000;
    // Stamps remembered while his clock is not known yet.
    static constexpr int kStampsBeforeHisClock = 3;

    // Reads the stamp `tm` of an envelope of his that reached us at
    // `arrivedAtMs` (our clock). `ordered`: a kind that travels twice and is
    // taken in the order of its stamps (all but drawing): a copy of one
    // handled, or one older than his last (mTimeStampOfLastStudentMessage,
    // his "not after" mark), is not fresh. His clock is (arrival - stamp),
    // learnt once two envelopes of a session agree on it within
    // kStampToleranceMs (until then nothing is believed: an envelope counts
    // as sent when it came, and moves no mark). Then it never moves ahead,
    // however many stamps agree on it: a stamp more than kStampLeadMs ahead
    // is outlying. One behind it came late or lies about being old: it
    // takes its place in his order like any other, unless his clock is far
    // ahead of ours and the stamp reads our time: his clock was put right,
    // and is learnt back from it.
    EnvelopeStamp readEnvelopeStamp(qint64 tm, qint64 arrivedAtMs, bool ordered);
    // An ordered envelope of his stamped `tm` was taken: a copy of it would
    // not be fresh.
    bool tookStamp(qint64 tm) const;
    // A new session of his: his clock and order are learnt afresh.
    void restartClock();

    // The summary the user list and the popovers show; its name is the
    // display name while his looks like another student's.
    QJsonObject toJson() const;
    // 0-4 for the role texts "0"-"4", 0 for anything else (the teacher's "5" too).
    int getRoleType() const;
    // Remark name, else nick name, else "无备注"; followed by his number,
    // as in "Anna（501）", while mNameLooksAlike.
    std::string getDisplayName() const;
    // The local element id for the student's element id: a new one whenever
    // the student's id changes, the same one while it does not.
    int mapStudentElementId(int elementId);
    // A new popover record of this participant; the caller owns it.
    TQPopoverRequestDataStudentIcon *createStudentIconRequestData(bool allowedToPostPhoto, bool secondFlag) const;
    std::string getUserId() const { return userBriefInfo.userId; }
    std::string toString() const;

    std::string courseId;
    std::string courseScheduleId;
    std::string participantUserId;
    // Role group: "0" participant, "1" bystander, "2" supervisor, "3" the
    // fourth list, "4" newly added user, "5" the lecturing teacher.
    std::string bystander;
    int goldCupNum = -1;
    int silverCupNum = -1;
    int handPickNum = -1;
    int handRaiseNum = -1;
    std::string remarkName;
    std::string learnSituation;
    int sliverCupNum = -1;
    UserBriefInfoBean userBriefInfo;
    std::string channelGroupId;
    int mByStanderInfoRequestCount = 0;
    int mServerInfoRequestCount = 0;
    // Low 32 bits of the ms time of the last participant request.
    qint32 mTimeStampServerInfoRequest = 0;
    bool mWritingEnabled = false;
    // Non-zero while the student is on stage.
    int mPickedForTalk = 0;
    bool mClassJoinedInMedia = false;
    // Present in the message channel: what "online" means everywhere.
    bool mClassJoinedInData = false;
    bool mRandomlyPickedForDiscussion = false;
    bool mSelectedToVideoRoom = false;
    qint64 mVideoRoomEntryTimeStamp = 0;
    qint64 mTimeStampLiveRoomJoined = 0;
    bool mInsideBlackroom = false;
    int mVideoState = 0;
    int mVideoReason = 4;
    qint64 mTimeStampVideoStateChanged = 0;
    // ms time of the last off-line report; rotation leaves a student who
    // just dropped out in place for a while.
    qint64 mTimeStampOfflineReported = 0;
    int mAudioState = 0;
    int mAudioReason = 4;
    bool mShouldAudioOn = true;
    bool mShouldVideoOn = true;
    bool mRemoteVideoMuted = false;
    std::unique_ptr<TQCallQualityStats> mAvgAudioVideoQuality;
    bool mCameraPermitted = true;
    bool mPhotoRollPermitted = true;
    bool mMicrophonePermitted = true;
    // 1 Android, 100 iPhone, 200 iPad, 300 Windows.
    int mClientDeviceType = 0;
    int mClientUsingVersion = 0;
    int mClientNewestVersion = 0;
    int mStudentBalance = 0;
    bool mReportedFlag = false;
    qint32 mTimeReportedFlagOn = 0;
    qint32 mTimeReportedFlagOff = 0;
    qint64 mTimeStampOfLastStudentMessage = 0;
    // His clock (readEnvelopeStamp): (arrival on our clock - envelope
    // time), the smallest of the stamps it was learnt from.
    qint64 mClockOffsetMs = 0;
    bool mClockOffsetKnown = false;
    int mLocalPathID = -1;
    int mLastConvertedPathID = -1;
    qint64 mTimeStampHandRaised = 0;
    bool mHasNewPrivateMessages = false;
    qint64 mTimeStampPermissionResponse = 0;
    // Not owned.
    QList<TQInClassMessage *> mArrayOfPrivateMessages;
    qint64 mTimeStampInBackground = 0;
    qint64 mTimeStampOnSiteHomeworkUpdate = 0;
    // 0 none; 1-4 set by the course's homework operations.
    int mOnSiteHomeworkStatus = 0;
    // The key of the course's user map and the id of every classroom action.
    int mUserId = 0;
    // Another student of the class has a name that looks like his
    // (CourseDetailBean::markLookAlikeNames): his number tells them apart.
    bool mNameLooksAlike = false;

private:
    struct DoubtfulStamp
    {
        qint64 tm;
        qint64 offset; // arrival - tm
        bool ordered;
    };
    // Stamps before his clock is known, most recent last (at most
    // kStampsBeforeHisClock).
    std::vector<DoubtfulStamp> mDoubtfulStamps;
    // Ordered stamps handled above the mark (not believed, or before his
    // clock was put right), to know their copies.
    std::vector<qint64> mUnmarkedStamps;
    // Outlying stamps and clocks set anew not logged yet, and when the last
    // line about them was written: one a minute at most.
    int mOutlyingNotLogged = 0;
    int mClockSetsNotLogged = 0;
    LogPace mStampsPace;

    // Learns his clock, and raises his mark, from the stamps before it that
    // agree with this one; false when none does.
    bool clockFromAgreeingStamps(qint64 tm, qint64 offset);
    void logStamps(qint64 tm, qint64 arrivedAtMs);
    // Remembers an ordered stamp handled above his mark.
    void keepUnmarked(qint64 tm);
    void readListEntry(const QJsonObject &entry);
    void readLectureTeacher(const QJsonObject &user);
    void copyListedFields(const CParticipantBean &other);
};
