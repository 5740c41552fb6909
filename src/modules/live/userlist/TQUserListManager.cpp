/*
 * Keeps the ids of the students in the video room and on the stage, and reports changes to the
 * view by signals. Entry times, mute flags and raised hands live in the current course's
 * participants. After a student is added, setStudentView registers his tile and setupRemoteVideo
 * attaches his renderer, at once or through the timer. statusTick has to be called repeatedly,
 * since it pauses videos out of sight and lowers expired hands. Snapshots from the binary
 * transporter are decoded one at a time per student and drawn in his tile.
 */
#include "modules/live/userlist/TQUserListManager.h"

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQAudioVolumeInfo.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/communications/agora/TQRTCCommon.h"
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"
#include "utils/log/CLog.h"
#include "utils/pictures/CPictureLoader.h"
#include "utils/TimeUtils.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QMetaObject>
#include <QQuickWindow>
#include <QTimerEvent>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

namespace {

const CourseDetailBean *userListCourse()
{
    return TQDataModelBean::m_pOngoingCourse;
}

// Looked up anew at each use, so the lists hold plain ids and no participant pointers. The result
// can be null and has to be tested.
CParticipantBean *listedParticipant(qint64 userID)
{
    const CourseDetailBean *c = userListCourse();
    return c ? c->getParticipant(userID) : nullptr;
}

// Ids from QML arrive 64-bit; the service object takes the course's int ids.
bool isCourseId(qlonglong userID)
{
    // Without this range check the casts to int could hit another student: 4294967297 would be cut
    // down to 1.
    return userID >= INT_MIN && userID <= INT_MAX;
}

int bit(bool b)
{
    return b ? 1 : 0;
}

QString idText(qint64 userID)
{
    return QString::number(userID);
}

// The first item named `name` below `root` in the item tree.
QQuickItem *findItemBelow(QQuickItem *root, const QString &name)
{
    // Depth first: a child is compared before its own subtree, and that subtree is finished before
    // the next sibling. root must not be null.
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItemBelow(child, name))
            return found;
    }
    return nullptr;
}

// QML parents an item as an object and as an item; an item placed into a
// tile later may have only the second.
QQuickItem *findDescendant(QQuickItem *root, const QString &name)
{
    if (QQuickItem *found = root->findChild<QQuickItem *>(name))
        return found;
    return findItemBelow(root, name);
}

} // namespace

TQUserListManager::TQUserListManager(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context)
    : TQLiveClassAccess(methodService, context)
    , mRenderTimer(new QBasicTimer())
{
    // Connected only here, so the transporter has to be in the context before this object is
    // created; otherwise no snapshots arrive.
    if (context && context->m_pBinaryTransporter)
        connect(context->m_pBinaryTransporter, &TQBinaryTransporterManager::dispatchBinaryData, this,
                &TQUserListManager::receiveBinaryData);
}

TQUserListManager::~TQUserListManager()
{
    mRenderTimer->stop();
    delete mRenderTimer;
}

// Video room ----------------------------------------------------------------------

void TQUserListManager::addRemoteUser(TQRemoteUser user)
{
    addRemoteAgoraUser(std::move(user));
}

// Puts a student into the video room. An id that is not in the course is neither listed nor
// announced to the view, so the list grows only by known participants.
void TQUserListManager::addRemoteAgoraUser(TQRemoteUser user)
{
    static const QString tag = QStringLiteral("TQUserListManager::addRemoteAgoraUser");
    const int id = user.mUserId;
    const QString name = QString::fromStdString(user.mUserName);
    CLog::debug(QStringLiteral("add user %1 to list, origin list size %2 delay %3")
                    .arg(id)
                    .arg(mVideoRoomUsers.size())
                    .arg(bit(user.mRenderLater)),
                tag);
    if (hasRemoteUser(id)) {
        CLog::debug(QStringLiteral("user %1 alread exists").arg(id), tag);
        // The view finds the tile it has and sets its renderer again.
        emit addRemoteAgoraUserVideoItem_signal(id, name);
        return;
    }
    if (CParticipantBean *p = listedParticipant(id)) {
        p->mSelectedToVideoRoom = true;
        // This stamp is the start of his stay: findOldVideoRoomUser, usersInVideoRoomLongerThan
        // and the render delay in timerEvent all read it.
        p->mVideoRoomEntryTimeStamp = currentTimeMillis();
        mVideoRoomUsers.push_back(id);
        // The entry, still without an item, marks him for delayed rendering. It must exist before
        // the signal below, because a view that answers the signal with setupRemoteVideo would
        // otherwise get its renderer at once.
        if (user.mRenderLater) {
            CLog::debug(QStringLiteral("user %1 set render later").arg(id), tag);
            mPendingRenders[id] = nullptr;
        }
        emit addRemoteAgoraUserVideoItem_signal(id, name);
    }
    CLog::debug(QStringLiteral("add user %1 to list done, now list size %2").arg(id).arg(mVideoRoomUsers.size()), tag);
}

void TQUserListManager::removeRemoteUser(long userID)
{
    removeRemoteAgoraUser(userID);
}

// Undoes everything addRemoteAgoraUser and the tile's registration left behind. It runs in full
// even for an id that is not listed, and the view is told last, when the lists no longer hold him.
void TQUserListManager::removeRemoteAgoraUser(long userID)
{
    static const QString tag = QStringLiteral("TQUserListManager::removeRemoteAgoraUser");
    CLog::debug(QStringLiteral("remove user %1 from list, list size %2").arg(userID).arg(mVideoRoomUsers.size()), tag);
    for (auto it = mVideoRoomUsers.begin(); it != mVideoRoomUsers.end();) {
        if (*it == userID) {
            CLog::debug(QStringLiteral("find user %1").arg(userID), tag);
            it = mVideoRoomUsers.erase(it);
        } else {
            ++it;
        }
    }
    CLog::debug(QStringLiteral("remove user %1 from list done, list size %2").arg(userID).arg(mVideoRoomUsers.size()),
                tag);
    // A leftover entry would let the timer attach a renderer for a student who has gone, or delay
    // him wrongly when he is added again.
    mPendingRenders.erase(int(userID));
    mStudentViews.erase(userID);
    if (CParticipantBean *p = listedParticipant(userID))
        p->mSelectedToVideoRoom = false;
    setRemoteRenderer(userID, nullptr);
    emit removeRemoteAgoraUserVideoItem_signal(userID);
}

bool TQUserListManager::hasRemoteUser(int userID) const
{
    return std::find(mVideoRoomUsers.begin(), mVideoRoomUsers.end(), userID) != mVideoRoomUsers.end();
}

int TQUserListManager::getRemoteUserCount() const
{
    return int(mVideoRoomUsers.size());
}

// Picks the student to make room for others, or -1 when nobody qualifies. Passed over are the
// spared id, those picked for talk and those without an entry time. With the list 4, 8, 9, where 4
// is picked for talk and 8 is spared, the result is 9.
int TQUserListManager::findOldVideoRoomUser(int spared) const
{
    if (!userListCourse())
        return -1;
    // The list is in order of entry: the first candidate has been in longest.
    for (int id : mVideoRoomUsers) {
        const CParticipantBean *p = listedParticipant(id);
        if (id != spared && p && p->mPickedForTalk == 0 && p->mVideoRoomEntryTimeStamp > 0)
            return id;
    }
    return -1;
}

// The first in order of entry whose data connection is not joined; his media connection is not
// looked at. -1 when there is none.
int TQUserListManager::findOfflineVideoRoomUser() const
{
    if (!userListCourse())
        return -1;
    for (int id : mVideoRoomUsers) {
        const CParticipantBean *p = listedParticipant(id);
        if (p && !p->mClassJoinedInData)
            return id;
    }
    return -1;
}

std::vector<int> TQUserListManager::usersInVideoRoomLongerThan(qint64 ms) const
{
    std::vector<int> users;
    if (!userListCourse())
        return users;
    const qint64 now = currentTimeMillis();
    for (int id : mVideoRoomUsers) {
        const CParticipantBean *p = listedParticipant(id);
        // The limit itself counts: with ms 60000, a student who entered exactly 60000 ms ago is
        // included.
        if (p && now - p->mVideoRoomEntryTimeStamp >= ms)
            users.push_back(id);
    }
    return users;
}

// Does nothing while there is no real-time manager or no engine yet. The item is not remembered
// here, so such a call is not made up for later.
void TQUserListManager::setRemoteRenderer(long userID, QQuickItem *item)
{
    TQRealTimeManager *manager = liveContext() ? liveContext()->m_pRealTimeManager : nullptr;
    if (TQRTCCommon *engine = manager ? manager->getRtcEngine() : nullptr)
        engine->setRemoteVideoRenderer(userID, item);
}

// Attaches the tile at once unless the student still has an entry in mPendingRenders. In that case
// the tile is stored in the entry and timerEvent attaches it once his stay has outlasted the
// delay.
void TQUserListManager::setupRemoteVideo(long userID, QQuickItem *pVideoItem)
{
    const CourseDetailBean *c = userListCourse();
    if (!c || !c->isRtcVideoEnabled())
        return;
    const auto pending = mPendingRenders.find(int(userID));
    if (pending == mPendingRenders.end()) {
        setRemoteRenderer(userID, pVideoItem);
        return;
    }
    CLog::debug(QStringLiteral("user %1 will render later").arg(userID), QStringLiteral("TQUserListManager::setupRemoteVideo"));
    pending->second = pVideoItem;
    // One timer serves all waiting students, and starting it again begins its interval anew. Each
    // student's own entry time decides when he is due, so a restart can make him later but not too
    // early.
    mRenderTimer->start(mRenderDelayMs, Qt::PreciseTimer, this);
}

void TQUserListManager::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != mRenderTimer->timerId()) {
        QObject::timerEvent(event);
        return;
    }
    static const QString tag = QStringLiteral("TQUserListManager::timerEvent");
    const qint64 now = currentTimeMillis();
    // Entries are erased while walking the map, so the iterator is advanced by erase or by the
    // increment at the end, never by both.
    for (auto it = mPendingRenders.begin(); it != mPendingRenders.end();) {
        const int id = it->first;
        const CParticipantBean *p = listedParticipant(id);
        if (p)
            CLog::debug(QStringLiteral("timer %1,%2,%3")
                            .arg(id)
                            .arg(bit(p->mSelectedToVideoRoom))
                            .arg(bit(p->mClassJoinedInData)),
                        tag);
        // Whoever left the video room or went offline while waiting loses his entry without being
        // rendered. A later setupRemoteVideo for him attaches directly.
        if (!p || !p->mSelectedToVideoRoom || !p->mClassJoinedInData) {
            it = mPendingRenders.erase(it);
            continue;
        }
        // Strictly longer than the delay: a student at exactly mRenderDelayMs waits for the next
        // timeout. This is why the timer keeps repeating until the map is empty.
        if (now - p->mVideoRoomEntryTimeStamp > mRenderDelayMs) {
            CLog::debug(QStringLiteral("user %1 delay render now").arg(id), tag);
            // A tile QML deleted meanwhile has nothing left to render into.
            QQuickItem *item = it->second.data();
            it = mPendingRenders.erase(it);
            if (item)
                setRemoteRenderer(id, item);
            continue;
        }
        ++it;
    }
    if (mPendingRenders.empty())
        mRenderTimer->stop();
}

// Scrolling and status ---------------------------------------------------------------

void TQUserListManager::setScrollY(int y, int height)
{
    // Only stored here; statusTick compares the position with the previous one and decides when to
    // look at the tiles.
    mScrollY = y;
    mScrollHeight = height;
}

void TQUserListManager::setStudentView(qlonglong userID, QQuickItem *pQuickItem)
{
    mStudentViews[userID] = pQuickItem;
}

QQuickItem *TQUserListManager::getStudentView(qint64 userID)
{
    return mStudentViews[userID].data();
}

// Stops receiving video that nobody can see. A student on the stage, picked for talk or randomly
// picked for discussion keeps his video wherever his tile is, and so does one without a registered
// tile.
void TQUserListManager::refreshRemoteVideoPausing()
{
    TQRealTimeManager *manager = liveContext() ? liveContext()->m_pRealTimeManager : nullptr;
    for (int id : mVideoRoomUsers) {
        CParticipantBean *p = listedParticipant(id);
        if (!p)
            continue;
        bool pause = false;
        if (!isStudentOnStage(id)) {
            const auto view = mStudentViews.find(id);
            const QQuickItem *item = view == mStudentViews.end() ? nullptr : view->second.data();
            if (item) {
                const double top = item->y();
                // The tile is hidden when it ends above the visible part or starts below it. With
                // mScrollY 300 and mScrollHeight 400, a tile at 100 with height 150 ends at 250
                // and is hidden, one starting at 720 is hidden too, and one starting at 700 still
                // counts as visible.
                const bool outOfSight = mScrollY > top + item->height() || top > double(mScrollY) + mScrollHeight;
                pause = outOfSight && p->mPickedForTalk == 0 && !p->mRandomlyPickedForDiscussion;
            }
        }
        // The engine is called only on a change, with mRemoteVideoMuted holding the last state
        // asked for.
        if (pause == p->mRemoteVideoMuted)
            continue;
        if (manager)
            manager->muteRemoteVideo(id, pause);
        p->mRemoteVideoMuted = pause;
    }
}

// Waits for scrolling to settle before pausing videos. If successive ticks read 0, 120, 200, 200,
// the two changes only set mScrollMoved and the fourth tick refreshes, so passing tiles are not
// switched on and off.
void TQUserListManager::statusTick()
{
    const CourseDetailBean *c = userListCourse();
    if (!c)
        return;
    if (c->isRtcVideoEnabled()) {
        bool refreshed = false;
        if (mScrollY != mLastScrollY) {
            mScrollMoved = true;
            mLastScrollY = mScrollY;
        } else if (mScrollMoved) {
            // Scrolling stopped: look once at what is now in sight.
            mScrollMoved = false;
            refreshRemoteVideoPausing();
            refreshed = true;
        }
        // Serves the request left by updateStudentVideoSession. If the scrolling branch has just
        // refreshed, the request stays set and is served by the next tick.
        if (!refreshed && mRefreshRequested) {
            mRefreshRequested = false;
            refreshRemoteVideoPausing();
        }
    }
    const qint64 now = currentTimeMillis();
    for (int id : mVideoRoomUsers) {
        CParticipantBean *p = listedParticipant(id);
        // Zero stands for no raised hand, so it is left alone. Only students in the video room are
        // looked at.
        if (p && p->mTimeStampHandRaised > 0 && now - p->mTimeStampHandRaised > kHandRaiseMs)
            p->mTimeStampHandRaised = 0;
    }
}

// Sends the view the state of each video room student and, when sort is set, first the sort keys.
// Sorting moves tiles, so it also asks statusTick to check again which are in sight.
void TQUserListManager::updateStudentVideoSession(bool sort)
{
    static const QString tag = QStringLiteral("TQUserListManager::updateStudentVideoSession");
    CLog::log(QStringLiteral("reSort %1").arg(bit(sort)), tag);
    if (sort) {
        mRefreshRequested = true;
        const qint64 now = currentTimeMillis();
        // When he last spoke is when we heard him: his stamps read his clock.
        const qint64 steadyNow = monotonicMillis();
        std::map<int, int> keys;
        for (int id : mVideoRoomUsers) {
            // Each mark that applies takes its own amount off the base, so marks add up: a student
            // who is writing and on stage gets kSortBase - kSortWriting - kSortOnStage. An id
            // without a participant keeps the base.
            int key = kSortBase;
            if (const CParticipantBean *p = listedParticipant(id)) {
                if (p->mClassJoinedInMedia)
                    key -= kSortInMedia;
                if (p->mWritingEnabled)
                    key -= kSortWriting;
                if (p->mPickedForTalk != 0)
                    key -= kSortOnStage;
                if (now - p->mTimeStampHandRaised < kHandRaiseMs)
                    key -= kSortHandRaised;
                // Zero means not heard yet. Without the first test it would pass for recent as
                // long as the steady clock itself reads less than kHandRaiseMs.
                if (p->mLastHeardAtMs > 0 && steadyNow - p->mLastHeardAtMs < kHandRaiseMs)
                    key -= kSortRecentMessage;
            }
            keys[id] = key;
        }
        // The map yields the entries by ascending id, not by key; ordering the tiles by sortIndex
        // is left to the receiver.
        QJsonArray indexes;
        for (const auto &entry : keys)
            indexes.append(QJsonObject{{QStringLiteral("userID"), idText(entry.first)},
                                       {QStringLiteral("sortIndex"), entry.second}});
        emit sortStudentViews_signal(indexes);
    }
    for (int id : mVideoRoomUsers) {
        const CParticipantBean *p = listedParticipant(id);
        if (!p)
            continue;
        emit updateStudentViewStatus_signal(QJsonObject{
            {QStringLiteral("userID"), idText(id)},
            {QStringLiteral("isInBackground"), p->mTimeStampInBackground > 0},
            {QStringLiteral("isOnline"), p->mClassJoinedInData},
            {QStringLiteral("isAudioMuted"), p->mAudioState == 0 || p->mAudioState == 1},
            {QStringLiteral("isVideoMuted"), p->mVideoState == 0 || p->mVideoState == 1},
            {QStringLiteral("videoReason"), p->mVideoReason},
            {QStringLiteral("writingEnabled"), p->mWritingEnabled},
        });
    }
    CLog::log(QStringLiteral("reSort %1 done").arg(bit(sort)), tag);
}

// Lists the participants who are neither picked for talk nor in the video room, so a change to
// either mark calls for a new update.
void TQUserListManager::updateListenArea()
{
    const CourseDetailBean *c = userListCourse();
    if (!c)
        return;
    std::vector<QJsonObject> students;
    for (const CParticipantBean *p : c->participants) {
        if (p->mPickedForTalk == 0 && !p->mSelectedToVideoRoom)
            students.push_back(p->toJson());
    }
    // Online students move to the front and both groups keep the course's order: A offline, B
    // online, C offline, D online becomes B, D, A, C.
    std::stable_partition(students.begin(), students.end(),
                          [](const QJsonObject &s) { return s.value(QStringLiteral("isOnline")).toBool(); });
    QJsonArray array;
    for (const QJsonObject &s : students)
        array.append(s);
    emit updateListenAreaStudents_signal(QJsonObject{{QStringLiteral("students"), array}});
}

void TQUserListManager::updateUserVolume(TQAudioVolumeInfo *volumeInfo)
{
    if (volumeInfo)
        emit updateUserVolume_signal(volumeInfo->toJson());
}

// Stage ---------------------------------------------------------------------------

bool TQUserListManager::isStudentOnStage(qint64 userID) const
{
    return std::find(mStageUsers.begin(), mStageUsers.end(), userID) != mStageUsers.end();
}

// Does not look for the id first, so adding a student twice lists him twice; removeOnStageStudent
// takes out all his entries.
void TQUserListManager::addOnStageStudent(TQRemoteUser user)
{
    emit sendStudentOnStage_signal(user.mUserId);
    mStageUsers.push_back(user.mUserId);
}

void TQUserListManager::removeOnStageStudent(qint64 userID)
{
    // Moves the ids to keep to the front and counts the rest. Removing 7 from 7, 9, 7 leaves 9 and
    // a count of 2, so the signal is sent twice; for an id not on the stage nothing is sent.
    const auto removed = std::remove(mStageUsers.begin(), mStageUsers.end(), userID);
    const long count = long(mStageUsers.end() - removed);
    // The list is settled before the view hears of it, so that a view
    // calling back finds it as it now is.
    mStageUsers.erase(removed, mStageUsers.end());
    for (long i = 0; i < count; ++i)
        emit sendStudentOffStage_signal(long(userID));
}

// Unlike removeOnStageStudent, this tells the view even when the id is not on the stage, and it
// does so before the list changes.
void TQUserListManager::studentOffStage(long userID)
{
    emit sendStudentOffStage_signal(userID);
    const auto it = std::find(mStageUsers.begin(), mStageUsers.end(), userID);
    if (it != mStageUsers.end())
        mStageUsers.erase(it);
    // No full screen of all students with one or nobody left on the stage.
    if (mStageUsers.size() <= 1 && mAllStudentsFullscreen && methodService())
        methodService()->exitAllStudentFullscreen();
}

void TQUserListManager::studentFullscreen(long userID)
{
    emit sendStudentFullscreen_signal(userID);
}

void TQUserListManager::studentExitFullscreen(long userID)
{
    emit sendStudentExitFullscreen_signal(userID);
}

void TQUserListManager::allStudentFullscreen(bool isFullscreen)
{
    emit sendAllStudentFullscreen_signal(isFullscreen);
}

void TQUserListManager::setTeacherOnStage(bool fullScreen)
{
    emit sendTeacherOnStage_signal(fullScreen);
    const CourseDetailBean *c = userListCourse();
    if (!c || !c->lecture_teacher)
        return;
    const int teacher = c->lecture_teacher->mUserId;
    // The signal above is sent on each call, since fullScreen may differ, but the teacher is
    // listed only once.
    if (!isStudentOnStage(teacher))
        mStageUsers.push_back(teacher);
}

void TQUserListManager::setTeacherOffStage()
{
    emit sendTeacherOffStage_signal();
    const CourseDetailBean *c = userListCourse();
    if (!c || !c->lecture_teacher)
        return;
    const auto it = std::find(mStageUsers.begin(), mStageUsers.end(), c->lecture_teacher->mUserId);
    if (it != mStageUsers.end())
        mStageUsers.erase(it);
}

void TQUserListManager::setStudentFullscreen(qlonglong userId)
{
    if (methodService() && isCourseId(userId))
        methodService()->studentFullscreen(int(userId));
}

void TQUserListManager::setStudentExitFullscreen(qlonglong userId)
{
    if (methodService() && isCourseId(userId))
        methodService()->exitStudentFullscreen(int(userId));
}

void TQUserListManager::setStudentOffStage(qlonglong userId)
{
    // An id outside the int range is not passed to the service, while the removal below works on
    // the full 64-bit value and runs even without a service.
    if (methodService() && isCourseId(userId))
        methodService()->studentOffStage(int(userId));
    removeOnStageStudent(userId);
}

void TQUserListManager::setAllStudentOffStage()
{
    if (!methodService())
        return;
    // The full screen is left first, while the students are still on the stage.
    if (mAllStudentsFullscreen)
        methodService()->exitAllStudentFullscreen();
    methodService()->allOffStage();
}

void TQUserListManager::setAllStudentFullscreen(bool isFullscreen)
{
    // Kept even without a service, because studentOffStage and setAllStudentOffStage read it to
    // decide whether a full screen has to be ended.
    mAllStudentsFullscreen = isFullscreen;
    if (!methodService())
        return;
    if (isFullscreen)
        methodService()->allStudentFullscreen();
    else
        methodService()->exitAllStudentFullscreen();
}

// Pictures ----------------------------------------------------------------------------

void TQUserListManager::receiveBinaryData(QString fromId, int, QByteArray *rawDataArray)
{
    // The transporter hands the array over to whoever receives it.
    const std::unique_ptr<QByteArray> bytes(rawDataArray);
    if (!bytes)
        return;
    bool ok = false;
    const qint64 userID = fromId.toLongLong(&ok);
    // Senders are untrusted: an unknown sender must not grow the view map.
    const auto view = ok ? mStudentViews.find(userID) : mStudentViews.end();
    QQuickItem *tile = view == mStudentViews.end() ? nullptr : view->second.data();
    QQuickItem *bitmap = tile ? findDescendant(tile, QStringLiteral("videoBitmapWidget")) : nullptr;
    if (!bitmap)
        return;
    SnapshotDecode &slot = mSnapshots[userID];
    // One decode runs per student, and only the newest picture waits. If B and C arrive while A is
    // being decoded, C replaces B and is decoded after A.
    if (slot.running) {
        slot.waiting = *bytes;
        return;
    }
    decodeSnapshot(userID, *bytes);
}

// Looks the tile up again, because it may have gone while the picture waited. In that case the
// student's slot is dropped, along with its count of refused pictures.
void TQUserListManager::decodeSnapshot(qint64 userID, const QByteArray &bytes)
{
    const auto view = mStudentViews.find(userID);
    QQuickItem *tile = view == mStudentViews.end() ? nullptr : view->second.data();
    QQuickItem *bitmap = tile ? findDescendant(tile, QStringLiteral("videoBitmapWidget")) : nullptr;
    if (!bitmap) {
        mSnapshots.erase(userID);
        return;
    }
    // The picture is wanted in device pixels: an item of 160 by 90 at a ratio of 1.5 asks for 240
    // by 135. An item that is in no window counts as ratio 1.
    const qreal ratio = bitmap->window() ? bitmap->window()->effectiveDevicePixelRatio() : 1.0;
    const QSize shown = (QSizeF(bitmap->width(), bitmap->height()) * ratio).toSize();
    mSnapshots[userID].running = true;
    // In his turn among the senders of pictures.
    CPictureLoader::decodeBytesLater(bytes, shown, this, [this, userID](const CPictureLoader::Result &result) {
        if (!result.decoded()) {
            // A sender of many bad pictures gets a line now and then, not one each.
            const int refused = ++mSnapshots[userID].refused;
            if (refused == 1 || refused % 100 == 0)
                CLog::error(QStringLiteral("snapshot of %1 refused (%2 so far): %3")
                                .arg(userID)
                                .arg(refused)
                                .arg(result.describe()),
                            CLog::tag("receiveBinaryData", "TQUserListManager"));
        }
        snapshotDecoded(userID, result.picture);
    }, QString::number(userID));
}

void TQUserListManager::snapshotDecoded(qint64 userID, const QImage &picture)
{
    SnapshotDecode &slot = mSnapshots[userID];
    slot.running = false;
    // Taken out of the slot before the next decode starts: the slot must be empty for newer
    // pictures, and decodeSnapshot may erase it, which would destroy bytes still held there.
    const QByteArray next = std::exchange(slot.waiting, QByteArray());
    const auto view = mStudentViews.find(userID);
    QQuickItem *tile = view == mStudentViews.end() ? nullptr : view->second.data();
    QQuickItem *bitmap = tile ? findDescendant(tile, QStringLiteral("videoBitmapWidget")) : nullptr;
    // A refused picture reaches the tile as an empty one: it shows nothing.
    if (bitmap) {
        bitmap->setVisible(true);
        // The tile's picture item is found by name in the QML tree and takes
        // frames through its slot.
        QMetaObject::invokeMethod(bitmap, "deliverVideoFrame", Qt::DirectConnection, Q_ARG(QImage, picture));
    }
    if (!next.isEmpty())
        decodeSnapshot(userID, next);
}

// Shows the picture only while the teacher's video is off and both an address and the preview item
// are there. The item's method is called by name, so renaming it in the item breaks this without a
// compile error.
void TQUserListManager::showTeacherHeadImage()
{
    const CourseDetailBean *c = userListCourse();
    if (!c || !c->mTeacherVideoOff || c->mTeacherHeadImage.empty() || !mPreviewView)
        return;
    QMetaObject::invokeMethod(mPreviewView.data(), "showImageFromUrl", Qt::DirectConnection,
                              Q_ARG(QString, QString::fromStdString(c->mTeacherHeadImage)));
}

void TQUserListManager::showTeacherDefaultImage()
{
    if (mPreviewView)
        QMetaObject::invokeMethod(mPreviewView.data(), "showDefaultImage", Qt::DirectConnection);
}
