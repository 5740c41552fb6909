#pragma once

#include "actions/message/TQPrivateMessageAction.h"
#include "actions/message/TQStudentDurationAction.h"
#include "modules/live/bean/CourseBaseDetailBean.h"
#include "modules/live/bean/RecordBean.h"
#include "modules/live/bean/TQPageVisitTrace.h"
#include "modules/live/bean/TQSingleNewStudentInfo.h"
#include "modules/live/bean/TQTeacherMessageLogs.h"
#include "utils/log/LogPace.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CParticipantBean;
class MaterialDetailBean;
class TQCallQualityStats;
class TQControlBulkMessage;
class TQDrawingAction;
class TQInClassMessage;
struct TQLateRequestFetch;
class TQLiveStreamInfo;
class TQStageTimeTracker;

// The course schedule being taught, built from the course-detail reply's
// "returnResult" and kept up to date while the class runs. One instance lives
// behind TQDataModelBean::m_pOngoingCourse. GUI thread only.
//
// Ownership: the record owns everything its lists and pointers hold (both
// material lists, the participant lists including the newly added users, the
// public messages, the statistics holder, the stream record, the stage-time
// tracker and the two maps' values). Participants and messages that leave a
// list while the class may still point at them (placeholders dropped by a
// reset, messages pushed out of the bounded history) are kept aside and
// deleted with the record. mUserMap and m_pOngoingMaterial only point.
class CourseDetailBean : public CourseBaseDetailBean
{
public:
    // Public messages kept: one more than this may be stored.
    static constexpr int kPublicMessageBound = 500;
    // Private messages kept per student (the conversation shows fewer).
    static constexpr int kPrivateMessagesPerStudent = 200;
    // Longer bodies are cut to at most kPublicMessageCut bytes.
    static constexpr int kPublicMessageMaxBytes = 1000;
    static constexpr int kPublicMessageCut = 999;
    // Body bytes of the recent messages a late student gets.
    static constexpr int kRecentMessageBytes = 8000;
    // A placeholder participant is requested again after this long.
    static constexpr qint64 kPlaceholderRetryMs = 5000;
    static constexpr const char *kPlaceholderName = "新加入的同学";
    // Users seen in class without a list entry get a placeholder and a
    // request each, up to this many; beyond them nothing is made for them.
    static constexpr int kMostPlaceholders = 50;
    // Places beyond those only for users whose login is in the class's
    // message channel: ids that only send can never take them all.
    static constexpr int kChannelPlaceholders = 10;
    // Look-ups of users without a list entry the service gets a minute at
    // most, however many ids speak.
    static constexpr int kLookupsPerMinute = 600;
    // An id the service refused is not looked up again for this long, and
    // what it sends meanwhile is dropped like an untracked user's.
    static constexpr qint64 kRefusedIdQuietMs = 30000;
    // Refused ids remembered at once; the oldest go first. At least what a
    // minute of look-ups can refuse: ids cycled past it gain no look-up.
    static constexpr int kMostRefusedIds = 1000;
    static_assert(kMostRefusedIds >= kLookupsPerMinute + kMostPlaceholders + kChannelPlaceholders,
                  "a refused id is remembered for its whole quiet window");
    // Refused ids the log names a minute; the rest are counted.
    static constexpr int kRefusedIdsNamedPerMinute = 5;
    // Users in the message channel who found every place taken wait for one
    // in the order they joined the channel, one place each, this many at
    // most; a freed place goes to the first of them.
    static constexpr int kMostWaitingForPlace = 1000;

    // Parses `returnResult` (the teacher's parse).
    explicit CourseDetailBean(const QJsonObject &returnResult);
    ~CourseDetailBean() override;

    void initWithCourseScheduleDetail(const QJsonObject &returnResult);
    virtual std::string toString() const { return std::string(); }

    // Participants -------------------------------------------------------
    // Files p under its numeric id unless the id is taken or its id text is empty.
    void addUserToHashMap(CParticipantBean *p);
    void removeUserFromHashMap(CParticipantBean *p);
    // Null for an unknown id (or an id beyond the int range).
    CParticipantBean *getParticipant(qint64 userId) const;

    // Class set-up: every listed participant and the lecturer back to the
    // start of a class, the placeholders dropped and nobody waiting for one
    // (the channel's joins of the new session make the waiting list
    // afresh), the map refiled.
    void resetParticipantsForNewSession();
    void resetOnsiteHomeworkStatus();
    void setParticipantsShouldAudioOn(bool on);
    void clearTeacherMuted() { mTeacherAudioMuted = false; }

    QList<CParticipantBean *> getStudentsOnStage() const;
    QList<CParticipantBean *> getOnlineStudentsNotOnStage() const;
    QList<CParticipantBean *> getStudentsNotOnStageNotInBlackRoom() const;
    QList<CParticipantBean *> getOnlineStudentsNotInBlackRoom() const;
    bool hasOnlineStudent() const;
    bool hasOnlineStudentOrBystander() const;
    QList<qint64> getOnlineUserIds() const;

    // A user was seen in class; true: request his participant record.
    // `joinedChannelAs`: his place in the class's message channel's join
    // order, 0 when his login is not in it. A user in the channel who finds
    // no place waits for one (isWaitingForPlace).
    bool checkStudentStatus(qint64 userId, bool mayMoveBystander, quint64 joinedChannelAs = 0);
    // No place left for another user without a list entry: kMostPlaceholders
    // are tracked, or kChannelPlaceholders more for a user in the channel;
    // while users wait for a place, none is left for a newcomer.
    bool placeholdersFull(bool inChannel = false) const;
    // True for a user without a record while the placeholders are full (and
    // he does not wait for a place): what he sends is dropped, counted in one
    // log line a minute.
    bool dropsUntracked(qint64 userId, bool inChannel = false);
    // He waits for a place; what he sends is held as a looked-up user's.
    bool isWaitingForPlace(qint64 userId) const { return mWaitingSince.count(userId) > 0; }
    int waitingForPlace() const { return int(mWaitingSince.size()); }
    // He left the channel: he no longer waits.
    bool stopWaitingForPlace(qint64 userId);
    // Gives a free place to the first user waiting who is still in the
    // channel (`inChannel`; the others stop waiting): his id, now with a
    // placeholder to be looked up; 0 when no place is free or nobody waits.
    qint64 admitNextWaiting(const std::function<bool(qint64)> &inChannel);
    // A student on the class's list: a participant with a record of the
    // service (any group), not a user being looked up.
    bool isListed(qint64 userId) const;
    std::vector<long> listedIds() const;
    // Changes whenever the listed users change; every record's listings are
    // numbered apart from any other's.
    quint64 listingGeneration() const { return mListingGeneration; }
    // The look-up of a user seen in class ended without a record
    // (`refused`: the service said he is no participant of the class). His
    // placeholder is forgotten, so it no longer holds a place; a refused id
    // is left alone for kRefusedIdQuietMs. False when he had no placeholder.
    bool forgetPlaceholder(qint64 userId, bool refused);
    // Merges the server's record of a user who was seen in class into the
    // course's record of him; true when he is now a listed participant (role
    // 0). The caller keeps `serverRecord`.
    bool transferNewlyAddedParticipant(const CParticipantBean *serverRecord);
    // Marks the listed students to be shown with their numbers wherever
    // they are named: those whose shown texts look alike (the same
    // OutsideText::lookAlikeKey, a number given counted), so that no two
    // shown texts are alike unless both carry their own numbers; those
    // whose names draw nothing; and those whose names imitate a number
    // (StudentName::imitatesNumber). Those whose mark changed are returned.
    QList<CParticipantBean *> markLookAlikeNames();
    // A class entered again that keeps this record and its board: every
    // field of that entry's reply `returnResult` (its tokens, times, prices,
    // modes, lecturer and stream) and its listing (takeListing) replace the
    // last entry's; the materials, the drawing history and the pages stay.
    void takeEntry(const QJsonObject &returnResult);
    // The listing of a class entry that keeps this record (and its board):
    // the participant, bystander and supervisor lists of `returnResult`,
    // whose names and records replace those of the last entry, a student
    // still listed keeping his record; the names' numbers marked anew.
    void takeListing(const QJsonObject &returnResult);

    void onsiteHomeworkStatusToOneOrThree(qint64 userId);
    void onsiteHomeworkStatusToTwo(qint64 userId);
    void onsiteHomeworkStatusToFourOrOne(qint64 userId, bool toFour);

    // The participant name lookup for received private messages: reads the
    // current course at every call. For TQPrivateMessageAction::setDisplayNameLookup.
    static TQPrivateMessageAction::DisplayNameLookup displayNameLookup();

    // Materials ------------------------------------------------------------
    // (material id, page index) of the first converted document material;
    // (0, 0) when there is none.
    std::pair<qint64, int> getDefaultMaterialAndPage() const;
    void clearDrawings();
    void prepareNewMaterial(MaterialDetailBean *material);
    bool changeOngoingMaterial(int materialId);
    // (material id, page index) of the first page showing `url`; (-1, -1) when none.
    std::pair<qint64, int> findMaterialPageByUrl(const QString &url) const;
    bool hasMaterial(const MaterialDetailBean *material) const;
    // Takes the material at `index` out of the list; the board may still
    // show its pages, so it is kept until the record is deleted.
    void retireMaterial(int index);

    // Drawing-action history ------------------------------------------------
    // A chunk of a late student's replay carries about this many characters
    // of action text (the last action may pass it).
    static constexpr int kBulkTextChars = 9600;

    int getDrawingActionCount() const { return static_cast<int>(mDrawingHistory.size()); }
    // index -1 appends and thins the history by the action's class; an index
    // of the history replaces (and deletes) the action there. Takes ownership
    // of `action` unless the index is out of range (logged, caller keeps it).
    void addDrawingAction(TQDrawingAction *action, int index);
    // Joins the line at `position` with the nearest earlier line within 70
    // positions (only empty actions between); the later position becomes empty.
    void mergeLineActions(int position);
    // Where a late student's board has to be replayed from for [start, end].
    int getProperStartIndex(int start, int end) const;
    // The next chunk of `fetch`'s range (advancing fetch.start), or null when
    // the range is empty or exhausted. The caller owns the message.
    TQControlBulkMessage *buildBulkMessage(TQLateRequestFetch &fetch, bool fastMode);
    void clearDrawingHistory();
    void deleteDrawingActions();
    bool hasMoreThanFiveDrawingActions() const { return mDrawingHistory.size() > 5; }
    // Null outside the history.
    TQDrawingAction *drawingActionAt(int position) const;
    // Changes whenever the history is emptied, and differs between records:
    // a history index taken under another generation names nothing here.
    quint64 drawingHistoryGeneration() const { return mDrawingGeneration; }

    // Public messages ------------------------------------------------------
    // Takes ownership of `message`.
    void addPublicMessage(TQInClassMessage *message);
    // The newest messages (oldest first) until their bodies reach 8000 bytes;
    // the list is the caller's, the messages stay the record's.
    QList<TQInClassMessage *> getRecentPublicMessages() const;
    // Takes ownership of a private message to or from `participant` and
    // appends it to his list, which only points at it. His list keeps the
    // latest kPrivateMessagesPerStudent; older ones are deleted.
    void addPrivateMessage(CParticipantBean *participant, TQInClassMessage *message);
    // Messages the record owns: the public ones and the private ones.
    int keptMessageCount() const { return mPublicMessages.size() + mRetiredMessages.size(); }

    // Class identity ---------------------------------------------------------
    void stampClassEntry();
    QString getClassSessionId();

    // Course modes -----------------------------------------------------------
    bool isLiveMode() const { return mPlayMode == 0; }
    bool isRtcVideoEnabled() const { return mPlayMode == 0 && !(price_type == 1 && rtm != 0); }
    bool isSpeedMode() const { return price_type == 1; }
    bool isImageVideoMode() const { return price_type == 2 || rtm == 1; }
    bool isBigClass() const { return price_type == 3 || price_type == 4 || teaching_method == 5; }
    bool isPayForCommunication() const { return pay_for_communication > 0; }
    bool isOrgCourse() const { return org_id > 0; }
    bool isTeacherRole() const { return true; }
    // What the students see of the teacher's camera: nothing while it is
    // off or while the engine fell back to audio only.
    bool isTeacherVideoShown() const { return !mTeacherVideoOff && !mTeacherVideoFallback; }

    // Members ------------------------------------------------------------------
    std::unique_ptr<CParticipantBean> lecture_teacher;
    // Student role only: null in this client.
    std::unique_ptr<CParticipantBean> mSelfParticipant;
    QList<MaterialDetailBean *> course_materials;
    // Nothing fills it yet.
    QList<MaterialDetailBean *> mExtraMaterials;
    // Role groups "0" to "3".
    QList<CParticipantBean *> participants;
    QList<CParticipantBean *> bystanders;
    QList<CParticipantBean *> supervisors;
    QList<CParticipantBean *> mFourthGroup;
    RecordBean mRecordFile;
    int mStatusZeroA = 0;
    bool mRandomPickRunning = false;
    int mStatusZeroB = 0;
    // Seconds since the reference date of the last board erase.
    int mBlackBoardErasedTime = 0;
    int mStatusZeroC = 0;
    bool mFreeTalkEnabled = true;
    int mCutImagePortionValue = 0;
    int mSmallBlackBoardValue = 0;
    // Counts the teacher's drags of the small blackboard.
    int mClassroomChangeCount = 0;
    bool mTeacherAudioMuted = false;
    // 3 normal, 5 fallen back to audio only, 6 back again.
    int mTeacherVideoState = 3;
    // The teacher switched his camera off (or has none); his choice, which
    // the engine's fallback below never changes.
    bool mTeacherVideoOff = false;
    // The media engine sends the teacher's audio only for lack of bandwidth.
    bool mTeacherVideoFallback = false;
    int mTeacherOnStage = 0;
    // The teacher's own call quality; created by the parse.
    std::unique_ptr<TQCallQualityStats> mCallQualityStats;
    std::string mTeacherHeadImage;
    // 0 normal, 1 camera full screen, 2 screen sharing.
    static constexpr int kTeacherViewCameraFullScreen = 1;
    int mTeacherViewMode = 0;
    int time_available = 0;
    int pay_for_communication = 0;
    // 1 speed mode, 2 image-video mode, 3 and 4 big class.
    int price_type = 0;
    // 5 big class.
    int teaching_method = 0;
    bool mShareDialogOpen = false;
    double price_per_minute = 2.5;
    int l_balance = 0;
    int org_id = 0;
    std::string mDeviceId;
    // Seconds since 2020-01-01 at class entry.
    int mClassEntryStamp = 0;
    std::string popup_id;
    std::string popup_msg;
    double coin_available = 0;
    double bonus_coin_available = 0;
    int high_price = 0;
    double price_per_hour = 0;
    // 0 live class; 2 rehearsal.
    int mPlayMode = 0;
    // From a non-empty "stream" object, else null.
    std::unique_ptr<TQLiveStreamInfo> mLiveStreamInfo;
    bool mRotationWasOn = true;
    int mStageCapacity = 12;
    int mRotationSeconds = 300;
    // Class-state snapshots owed to the students.
    int mSessionStatusDue = 0;
    // Users seen in class without a list entry (role "4"), and bystanders
    // moved here to be requested again.
    QList<CParticipantBean *> mArrayOfNewlyAddedStudents;
    // One of course_materials, or null.
    MaterialDetailBean *m_pOngoingMaterial = nullptr;
    // Position = drawing index; owned. Thinned positions hold empty actions.
    std::vector<TQDrawingAction *> mDrawingHistory;
    quint64 mDrawingGeneration = 0;
    // Drawing indexes of the appended restores.
    std::map<int, int> mRestoreMarks;
    std::unordered_map<int, CParticipantBean *> mUserMap;
    std::unordered_map<std::string, std::unique_ptr<TQStudentDurationAction>> mLatestDurationActions;
    std::unordered_map<std::string, std::unique_ptr<TQSingleNewStudentInfo>> mNewStudentInfos;
    QList<TQPageVisitTrace> mPageVisitTraces;
    int32_t mCurrentTraceMaterial = -1;
    int32_t mCurrentTracePage = -1;
    QList<TQInClassMessage *> mPublicMessages;
    bool mDefaultStudentAudioOn = true;
    TQTeacherMessageLogs mTeacherMessageLogs;
    std::unique_ptr<TQStageTimeTracker> mStageTimeTracker;

private:
    // Deletes the action at `position` and holds the place with an empty one.
    void makeEmpty(int position);
    void extraProcessingForLine(TQDrawingAction *line);
    void extraProcessingForMoveUpDown();
    void extraProcessingForPageTrace();
    void extraProcessingForRestore();
    void extraProcessingForSave() {}
    void extraProcessingForDrawImage();
    void extraProcessingForDrawText();
    // The author stamp of lines and scrolls: the signed-in teacher.
    static void stampAuthor(TQDrawingAction *action);

    // Newest text action's position for each text element on the board.
    std::unordered_map<int, int> mTextPositions;

    // The reply's fields but its listing and materials: the tables of
    // fields, the lecturer, the duration and the stream record.
    void readEntryFields(const QJsonObject &json);
    QList<CParticipantBean *> *listOfRoleGroup(int group);
    void readParticipants(const QJsonValue &array, QList<CParticipantBean *> &list, int skipUserId, bool skip);

    // Users beyond kMostPlaceholders seen since the last log line about them.
    int mUntrackedNotLogged = 0;
    LogPace mUntrackedPace;
    // When each recently refused id was refused, oldest first.
    std::map<qint64, qint64> mRefusedIdsAt;
    std::vector<qint64> mRefusedIdOrder;
    bool refusedRecently(qint64 userId, qint64 nowMs);
    // Users waiting for a place, by their join of the channel, and back.
    std::map<quint64, qint64> mWaitingForPlace;
    std::unordered_map<qint64, quint64> mWaitingSince;
    bool mAdmitting = false;
    bool waitForPlace(qint64 userId, quint64 joinedChannelAs);
    quint64 mListingGeneration = 0;
    void listingChanged();

    // Participants and materials that left their lists; deleted with the
    // record. The private messages the participants' lists point at, and the
    // public ones of before a reset.
    QList<CParticipantBean *> mRetiredParticipants;
    QList<MaterialDetailBean *> mRetiredMaterials;
    QList<TQInClassMessage *> mRetiredMessages;
};
