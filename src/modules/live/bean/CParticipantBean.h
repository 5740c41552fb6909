#pragma once

#include "modules/live/bean/UserBriefInfoBean.h"
#include "utils/log/LogPace.h"

#include <QJsonObject>
#include <QList>
#include <QtGlobal>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TQCallQualityStats;
class TQInClassMessage;
class TQPopoverRequestDataStudentIcon;

// One person of a live class: a listed student, bystander or supervisor, a
// user who turned up without a list entry, or the lecturing teacher. Holds
// what the server reports and the live state the classroom keeps up to date.
// Texts are UTF-8; names are kept as OutsideText::name makes them (cut, and
// unable to turn the texts they stand in around). "ms" values are wall-clock
// milliseconds, but for the envelope arrivals and sending times of
// readEnvelopeStamp and mLastHeardAtMs. GUI thread only.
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
        // Not a second copy of an envelope handled.
        bool fresh = true;
        // Far from his clock (or no time at all): it moved neither his clock
        // nor his mark, and it is logged.
        bool outlying = false;
        // The latest he can have sent it, on the clock that never steps (the
        // one arrivals are read on): when it reached us. A delivery may take
        // next to no time, and how long his take cannot be told apart from
        // how far his clock is off, nor a late envelope from his clock put
        // back a little: his stamp never places an envelope before it came.
        qint64 sentAt = 0;
    };
    // Two stamps whose clocks differ by no more than this agree.
    static constexpr qint64 kStampToleranceMs = 5000;
    // A stamp at most this far behind his clock came late; further behind,
    // it came late or his clock was put back, which cannot be told apart.
    static constexpr qint64 kStampLateMs = 2000;
    // A stamp further than this ahead of his clock is not believed: his
    // clock runs no faster than ours. It covers deliveries quicker than
    // those his clock was learnt from and envelopes packed faster than one
    // a millisecond. His clock is never learnt this much ahead of ours.
    static constexpr qint64 kStampLeadMs = 2000;
    // Stamps further than this behind his clock, when the one before them
    // was too, tell that his clock was put back.
    static constexpr qint64 kStampBehindMs = 500;
    // Stamps in a row all behind his clock, by no more than kStampBehindMs,
    // that tell it was put back a little (or his deliveries got slower): it
    // is moved back by the least of them.
    static constexpr int kStampsShiftedBack = 4;
    // Ordered envelopes remembered to know copies by: minutes of an honest
    // student's, and more than his inboxes on both ways hold at once.
    static constexpr int kStampsRemembered = 1024;
    // Stamps remembered while his clock is not known yet.
    static constexpr int kStampsBeforeHisClock = 3;

    // Reads the stamp `tm` of an envelope of his that reached us at
    // `arrivedAtMs` on the clock that never steps, when our wall clock read
    // `arrivedOnWallMs`; `contentKey` is what it says
    // (TQActionsFromNet::contentKey). Intervals (his clock against our
    // arrivals) are read on the clock that never steps; whether his clock
    // reads our time on the wall clock. `ordered`: a kind that travels twice
    // (all but drawing): a copy of one handled (the same stamp and content
    // are remembered) is not fresh; anything else of his is, however far his
    // stamp lies from any clock. His clock is (arrival - stamp), learnt once
    // two envelopes of a session agree on it within kStampToleranceMs. A
    // stamp is read on his clock when it is at most kStampLeadMs ahead of it
    // and kStampLateMs behind, and above his last: it may have come late.
    // Any other is outlying: it came later still, or his clock was put
    // right. His clock is learnt again from two stamps in a row that agree
    // with each other and not with it: further behind it than
    // kStampBehindMs (his clock was put back, and a stamp reading our time
    // puts right one far ahead at once), or ahead of it beyond kStampLeadMs,
    // running no faster than ours and not ahead of our time by more than
    // kStampLeadMs (so stamps that walk ahead, or a clock set ahead of ours,
    // are never followed); and from kStampsShiftedBack in a row a little
    // behind it.
    EnvelopeStamp readEnvelopeStamp(qint64 tm, qint64 arrivedAtMs, qint64 arrivedOnWallMs, bool ordered,
                                    quint64 contentKey = 0);
    // An ordered envelope of his stamped `tm` was taken, whatever it said.
    bool tookStamp(qint64 tm) const;
    // A new session of his: his clock and what he sent are learnt afresh.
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
    // His mark: the latest stamp of his ordered envelopes read on his clock.
    qint64 mTimeStampOfLastStudentMessage = 0;
    // When his last ordered envelope that was no copy reached us, on the
    // clock that never steps; 0 before. What "spoke recently" reads: his
    // stamps say when his clock thought he spoke.
    qint64 mLastHeardAtMs = 0;
    // His clock (readEnvelopeStamp): (arrival on the clock that never steps
    // - envelope time), the smallest of the stamps it was learnt from.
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
    // Another student of the class has a name that looks like his, or he
    // has none (CourseDetailBean::markLookAlikeNames): his number tells
    // them apart.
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
    // His last stamp when it disagreed with his clock (behind it or ahead),
    // and when it came; none once one agrees again.
    struct StrayStamp
    {
        qint64 tm;
        qint64 offset;
        // Our wall clock at arrival - tm: how far ahead of our time he is.
        qint64 wallOffset;
        qint64 arrivedAtMs;
        bool ordered;
    };
    std::vector<StrayStamp> mStrayStamps;
    // How many stamps in a row were a little behind his clock, and the
    // least of them (readEnvelopeStamp).
    int mShiftedBackRun = 0;
    qint64 mShiftedBackLeast = 0;
    // Ordered envelopes taken (stamp and content), to know their copies:
    // the latest kStampsRemembered, oldest first.
    std::deque<std::pair<qint64, quint64>> mTaken;
    // Outlying stamps and clocks set anew not logged yet, and when the last
    // line about them was written: one a minute at most.
    int mOutlyingNotLogged = 0;
    int mClockSetsNotLogged = 0;
    LogPace mStampsPace;

    // Learns his clock, and raises his mark, from the stamps before it that
    // agree with this one; false when none does.
    bool clockFromAgreeingStamps(qint64 tm, qint64 offset);
    // Learns his clock again from this stamp and his last stray one when
    // they agree with each other (readEnvelopeStamp); false when they do not.
    bool clockFromStrayStamps(const StrayStamp &stamp);
    // His clock is now `offset`, his mark `mark`; counted for the log.
    void setClockAnew(qint64 offset, qint64 mark, qint64 tm, qint64 arrivedAtMs);
    // Counts a stamp `behind` his clock by no more than kStampBehindMs, and
    // moves his clock back once kStampsShiftedBack in a row were behind it.
    void learnShiftBack(qint64 behind);
    void logStamps(qint64 tm, qint64 arrivedAtMs);
    // Whether an ordered envelope with this stamp and content was taken.
    bool tookEnvelope(qint64 tm, quint64 contentKey) const;
    // Remembers an ordered envelope taken.
    void keepTaken(qint64 tm, quint64 contentKey);
    void readListEntry(const QJsonObject &entry);
    void readLectureTeacher(const QJsonObject &user);
    void copyListedFields(const CParticipantBean &other);
};
