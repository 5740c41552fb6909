// The student list manager against a course of five students on the settable
// clock, with the class context's real-time manager running recording media
// engines: who enters and leaves the video room, when a self-joined student's
// video is attached, which scrolled-away videos are paused at the engine, the
// ranking and status the list is sent, raised hands running out, the stage
// list, and students' snapshots arriving through the binary transporter into
// a tile built by QML in an offscreen Qt Quick view.

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadCastMethodService.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/TQAudioVolumeInfo.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "utils/pictures/CPictureLoader.h"

#include "ClassHarness.h"
#include "RecordingRealTimeEngines.h"
#include "TestClock.h"

#include <QBasicTimer>
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTimerEvent>
#include <QtQml>
#include <QtTest>

#include <memory>
#include <utility>
#include <vector>

// Reads the manager's lists and drives its deferred-render timer by hand, so
// that the one-second delay is measured on the settable clock.
class TQUserListManagerProbe
{
public:
    // Calls timerEvent directly with an event carrying the timer's present id, so a fire happens
    // at the moment the test picks and needs no event loop. The manager sees the same kind of
    // event that a running QTimerEvent source would send.
    static void fireRenderTimer(TQUserListManager &m)
    {
        QTimerEvent event(m.mRenderTimer->timerId());
        m.timerEvent(&event);
    }
    static bool renderTimerActive(const TQUserListManager &m) { return m.mRenderTimer->isActive(); }
    // The size is cast to int because QCOMPARE wants both sides to have the same type, and the
    // tests compare it with plain int literals.
    static int pendingRenders(const TQUserListManager &m) { return int(m.mPendingRenders.size()); }
    static int studentViews(const TQUserListManager &m) { return int(m.mStudentViews.size()); }
    static bool refreshRequested(const TQUserListManager &m) { return m.mRefreshRequested; }
    // Returns a copy, so a list taken before a later add or removal keeps its old content.
    static std::vector<int> videoRoom(const TQUserListManager &m) { return m.mVideoRoomUsers; }
};

namespace {

// The time on the settable clock when a test row starts, in milliseconds. Stamps in the tests are
// written as offsets from it, such as kT0 - handAgeMs.
constexpr qint64 kT0 = 1760000000000;
// Lies outside the student ids 101 to 105, so the teacher can be told from a student in
// onStageUserIDs().
constexpr int kTeacher = 900;
// Five listed students, 101 to 105.
constexpr int kFirst = 101;
constexpr int kStudents = 5;
// The list's visible height given to setScrollY. With tiles 100 high from y 0, the fourth tile
// (300 to 400) just touches the bottom edge at scroll 0, and the fifth is the first one out of
// sight.
constexpr int kViewport = 300;

// A picture item as the student tile's "videoBitmapWidget": keeps what it
// was given.
class PictureProbe : public QQuickItem
{
    Q_OBJECT

public:
    // In order of delivery, null images included, so a test can count the deliveries and not only
    // look at the last one.
    QList<QImage> frames;

public slots:
    // As a slot it is in the meta-object, so code that holds the item only as a QQuickItem can
    // still call it by name.
    void deliverVideoFrame(const QImage &frame) { frames.append(frame); }
};

// The teacher's camera preview, noting what it was asked to show.
class PreviewProbe : public TQPreviewView
{
    Q_OBJECT

public:
    // Pictures by URL and the word "default" share one list, so that a comparison checks the order
    // of the calls as well as their number.
    QStringList shown;

public slots:
    void showImageFromUrl(const QString &url) { shown.append(url); }
    void showDefaultImage() { shown.append(QStringLiteral("default")); }
};

// Builds the course that init() hands to CourseDetailBean. Ids are sent as strings, and the
// nickname is "S" plus the id: index 0 gives user_id "101" and user_nick_name "S101". The teacher
// is not among the participants.
QJsonObject courseJson()
{
    QJsonArray participants;
    for (int i = 0; i < kStudents; ++i) {
        const QString id = QString::number(kFirst + i);
        participants.append(QJsonObject{
            {"bystander", "0"},
            {"user_brief_info", QJsonObject{{"user_id", id}, {"user_nick_name", "S" + id}}},
        });
    }
    return QJsonObject{{"participants", participants},
                       {"lecture_teacher", QJsonObject{{"user_id", QString::number(kTeacher)}}}};
}

// Encodes a one-colour picture of the given size into memory. PNG keeps the pixel size, so a test
// can recognise the decoded picture by comparing sizes alone.
QByteArray pngBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

using Renderers = std::vector<std::pair<long, void *>>;
using Mutes = std::vector<std::pair<long, bool>>;

} // namespace

// Qt Test runs init() before and cleanup() after each data row, not just each test function, so a
// row starts with its own clock, course, context and manager, and may change them freely. A slot
// with the suffix _data fills the rows for the slot of the same name.
class TestUserListManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void videoRoomAddRemove_data();
    void videoRoomAddRemove();
    void removalDetachesAndKeepsStage();
    void findersChooseFromTheRoom();

    void deferredRender_data();
    void deferredRender();

    void scrollPause_data();
    void scrollPause();
    void scrollingRefreshesOnceAfterItStops();

    void sortKeys_data();
    void sortKeys();
    void sortOrderAndStatus();
    void handExpiry_data();
    void handExpiry();

    void stageList();
    void stageButtonsThroughTheService();
    void listenAreaOnlineFirst();
    void qmlReachesTheManager();
    void snapshotReachesTheTilePicture_data();
    void snapshotReachesTheTilePicture();
    void teacherPreviewPictures_data();
    void teacherPreviewPictures();

private:
    // Looks in the fixture's own course, not through TQDataModelBean::m_pOngoingCourse, so it
    // still works in tests that set that pointer to null.
    CParticipantBean *student(int id) const { return m_course->getParticipant(id); }
    // Lists the students with a tile each, 100 high, stacked from y 0.
    void fillRoom(int count);

    std::unique_ptr<TestClock> m_clock;
    // The recording engines write here through the address given to their factory, so the object
    // must stay in place while a real-time manager made by that factory exists.
    RealTimeJournal m_journal;
    // Owns the course. TQDataModelBean::m_pOngoingCourse only borrows it and has to be cleared
    // before it is freed.
    std::unique_ptr<CourseDetailBean> m_course;
    // Owned by hand: created in init() and deleted in cleanup(), where its place among the other
    // steps matters.
    TQLiveBroadCastContext *m_context = nullptr;
    // The context's own (engine-less) real-time manager, set aside for the
    // recording one.
    std::unique_ptr<TQRealTimeManager> m_setAside;
    std::unique_ptr<TQBroadCastMethodService> m_service;
    std::unique_ptr<TQUserListManager> m_manager;
    // The parent of tiles made in C++. It deletes those that remain when it goes, so tests need
    // not free them.
    std::unique_ptr<QQuickItem> m_list;
};

void TestUserListManager::initTestCase()
{
    // The registration lasts for the whole process, so it is done once, before the snapshot test
    // loads QML that imports UserListTest 1.0.
    qmlRegisterType<PictureProbe>("UserListTest", 1, 0, "PictureProbe");
}

void TestUserListManager::init()
{
    // The clock comes first, so that anything built below that asks for the time gets kT0 and not
    // the real time.
    m_clock = std::make_unique<TestClock>(kT0);
    // Empties what the previous row recorded; the tests compare the whole journal, not just its
    // latest entries.
    m_journal = RealTimeJournal();
    m_course = std::make_unique<CourseDetailBean>(courseJson());
    m_course->resetParticipantsForNewSession();
    // Marks the students as online after the reset, so that the reset cannot undo it. Tests that
    // need an offline student clear the flag again.
    for (CParticipantBean *p : qAsConst(m_course->participants))
        p->mClassJoinedInData = true;
    // The manager finds the course through this global pointer. Several tests set it to null to
    // check the behaviour without a course.
    TQDataModelBean::m_pOngoingCourse = m_course.get();

    m_context = new TQLiveBroadCastContext();
    // Takes ownership of the context's first manager, because the next line overwrites the only
    // pointer to it.
    m_setAside.reset(m_context->m_pRealTimeManager);
    // Replaced before the service and the list manager are built, so both start out with a context
    // whose engines write to m_journal.
    m_context->m_pRealTimeManager = new TQRealTimeManager(std::make_unique<RecordingEngineFactory>(&m_journal));
    m_context->m_pRealTimeManager->init(0, 1, 4);
    // No window is given here. The stage buttons, which need a window's service object, are tested
    // through ClassHarness instead.
    m_service = std::make_unique<TQBroadCastMethodService>(nullptr, m_context);
    m_manager = std::make_unique<TQUserListManager>(m_service.get(), m_context);
    m_list = std::make_unique<QQuickItem>();
}

// Undoes init() roughly in reverse. The manager was given raw pointers to the service and the
// context, so it goes before both, and before the tiles in m_list.
void TestUserListManager::cleanup()
{
    m_manager.reset();
    m_list.reset();
    m_service.reset();
    delete m_context;
    m_context = nullptr;
    // Carries out pending deleteLater() calls now. Left queued, they would run in a later row,
    // after the course and the clock they may use are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_setAside.reset();
    // Cleared before the course is freed, so that the global pointer never points to a deleted
    // course.
    TQDataModelBean::m_pOngoingCourse = nullptr;
    m_course.reset();
    m_clock.reset();
}

void TestUserListManager::fillRoom(int count)
{
    for (int i = 0; i < count; ++i) {
        const int id = kFirst + i;
        m_manager->addRemoteUser(TQRemoteUser(id, "S" + std::to_string(id)));
        // The constructor argument makes m_list both the owner and the visual parent, so the
        // tile's y counts from the top of m_list: student 101 is at 0, 103 at 200, 105 at 400.
        auto *tile = new QQuickItem(m_list.get());
        tile->setY(100 * i);
        tile->setHeight(100);
        m_manager->setStudentView(id, tile);
    }
}

// Video room --------------------------------------------------------------------

void TestUserListManager::videoRoomAddRemove_data()
{
    QTest::addColumn<QList<int>>("adds");
    QTest::addColumn<bool>("withCourse");
    QTest::addColumn<QList<int>>("listed");
    // The ids carried by the signal, in order. The list can be longer than `listed`, since a
    // repeated add signals again without a second entry.
    QTest::addColumn<QList<int>>("signalled");

    QTest::newRow("in order of entry") << QList<int>{103, 101} << true << QList<int>{103, 101} << QList<int>{103, 101};
    // The second add only asks the view to set the tile's renderer again.
    QTest::newRow("same id twice") << QList<int>{102, 102} << true << QList<int>{102} << QList<int>{102, 102};
    // 999 is not in the course, so the add is dropped whole: no entry in the list and no signal.
    QTest::newRow("not a participant") << QList<int>{999} << true << QList<int>{} << QList<int>{};
    QTest::newRow("no course") << QList<int>{101} << false << QList<int>{} << QList<int>{};
}

// Adds the ids one by one, then checks the room's order, the signals, the students' flags and
// their entry stamps.
void TestUserListManager::videoRoomAddRemove()
{
    QFETCH(QList<int>, adds);
    QFETCH(bool, withCourse);
    QFETCH(QList<int>, listed);
    QFETCH(QList<int>, signalled);

    if (!withCourse)
        TQDataModelBean::m_pOngoingCourse = nullptr;
    QSignalSpy added(m_manager.get(), &TQUserListManager::addRemoteAgoraUserVideoItem_signal);
    for (int id : adds) {
        // Five milliseconds between the adds give each its own time, so the stamp shows which add
        // set it.
        m_clock->advance(5);
        // The name is not ASCII, so the check on the signal also shows that the UTF-8 text of the
        // std::string arrives undamaged in the QString.
        m_manager->addRemoteAgoraUser(TQRemoteUser(id, "名" + std::to_string(id)));
    }

    const std::vector<int> room = TQUserListManagerProbe::videoRoom(*m_manager);
    QCOMPARE(QList<int>(room.begin(), room.end()), listed);
    QCOMPARE(m_manager->getRemoteUserCount(), listed.size());
    QCOMPARE(added.size(), signalled.size());
    for (int i = 0; i < signalled.size(); ++i) {
        QCOMPARE(added.at(i).at(0).toLongLong(), qlonglong(signalled.at(i)));
        QCOMPARE(added.at(i).at(1).toString(), "名" + QString::number(signalled.at(i)));
    }
    for (int id : listed) {
        QVERIFY(m_manager->hasRemoteUser(id));
        // indexOf finds the first add of an id. For {103, 101} the stamp of 101 is kT0 + 10; for
        // {102, 102} it is kT0 + 5, although the second add came at kT0 + 10.
        QVERIFY(student(id)->mSelectedToVideoRoom);
        // Stamped at the first entry; the repeated add leaves the stamp.
        QCOMPARE(student(id)->mVideoRoomEntryTimeStamp, kT0 + 5 * (adds.indexOf(id) + 1));
    }
    // Listing a student must not touch the engine. A renderer is set only once a tile has been
    // given to setupRemoteVideo.
    QVERIFY(m_journal.remoteRenderers.empty());
}

void TestUserListManager::removalDetachesAndKeepsStage()
{
    fillRoom(2);
    m_manager->addOnStageStudent(TQRemoteUser(101, "S101"));
    QSignalSpy removed(m_manager.get(), &TQUserListManager::removeRemoteAgoraUserVideoItem_signal);

    // The two removal calls, removeRemoteUser and removeRemoteAgoraUser, are used in turn and must
    // have the same effects: a null renderer at the engine and one signal each.
    m_manager->removeRemoteUser(101);
    // Not listed: the renderer is still detached and the view still told.
    m_manager->removeRemoteAgoraUser(104);

    QCOMPARE(m_manager->getRemoteUserCount(), 1);
    QVERIFY(!m_manager->hasRemoteUser(101));
    QVERIFY(!student(101)->mSelectedToVideoRoom);
    QVERIFY(!student(104)->mSelectedToVideoRoom);
    // fillRoom() stores tiles without setting renderers, so these two detachments are the engine's
    // entire record.
    QCOMPARE(m_journal.remoteRenderers, (Renderers{{101, nullptr}, {104, nullptr}}));
    QCOMPARE(removed.size(), 2);
    QCOMPARE(removed.at(0).at(0).toLongLong(), 101);
    QCOMPARE(removed.at(1).at(0).toLongLong(), 104);
    // The tile entry of 101 went with him; that of 102 is left.
    QCOMPARE(TQUserListManagerProbe::studentViews(*m_manager), 1);
    // The stage is the service object's to change.
    QVERIFY(m_manager->isStudentOnStage(101));
}

void TestUserListManager::findersChooseFromTheRoom()
{
    // With nobody listed both finders answer -1, which callers must check before using the result
    // as an id.
    QCOMPARE(m_manager->findOldVideoRoomUser(), -1);
    QCOMPARE(m_manager->findOfflineVideoRoomUser(), -1);

    // Entries fall at kT0, +1000, +2000 and +3000, and the clock ends at +4000. The stays are
    // therefore 4000, 3000, 2000 and 1000 ms for 101 to 104.
    for (int id : {101, 102, 103, 104}) {
        m_manager->addRemoteUser(TQRemoteUser(id, ""));
        m_clock->advance(1000);
    }
    // 101 has been in longest, but being on stage takes him out of the choice below.
    student(101)->mPickedForTalk = 1;
    student(103)->mClassJoinedInData = false;
    student(104)->mClassJoinedInData = false;

    // The earliest entered of those off stage.
    QCOMPARE(m_manager->findOldVideoRoomUser(), 102);
    // Both 103 and 104 are offline; the one who entered first is returned.
    QCOMPARE(m_manager->findOfflineVideoRoomUser(), 103);
    QCOMPARE(m_manager->usersInVideoRoomLongerThan(3001), (std::vector<int>{101}));
    // The limit itself counts: 102 has been in for exactly 3000 ms and is included here, but not
    // with a limit of 3001.
    QCOMPARE(m_manager->usersInVideoRoomLongerThan(3000), (std::vector<int>{101, 102}));

    student(102)->mPickedForTalk = 2;
    student(103)->mPickedForTalk = 3;
    student(104)->mPickedForTalk = 1;
    // Stage states 1, 2 and 3 all protect a student from being chosen, so with the four of them on
    // stage there is no candidate.
    QCOMPARE(m_manager->findOldVideoRoomUser(), -1);

    TQDataModelBean::m_pOngoingCourse = nullptr;
    // The room still lists four students, but their state cannot be looked up without a course, so
    // nobody is found.
    QCOMPARE(m_manager->findOfflineVideoRoomUser(), -1);
    QVERIFY(m_manager->usersInVideoRoomLongerThan(0).empty());
}

// Deferred renders ----------------------------------------------------------------

enum class Change { None, Offline, LeftRoom, TileDeleted };
// Needed for using the enum as a test data column and in QFETCH. The macro has to stand outside
// any namespace, which is why the enum is not in the anonymous one.
Q_DECLARE_METATYPE(Change)

void TestUserListManager::deferredRender_data()
{
    QTest::addColumn<bool>("renderLater");
    // False puts the course into the play mode in which student video does not go through the
    // engine.
    QTest::addColumn<bool>("rtcVideo");
    // Applied 500 ms after the entry, while a deferred render is still waiting.
    QTest::addColumn<Change>("change");
    // Times after the entry at which the timer fires; the renderer is set at
    // the fire of index `attachedAt` (-1 never, -2 at once).
    QTest::addColumn<QList<int>>("fires");
    QTest::addColumn<int>("attachedAt");

    QTest::newRow("added by a caller: at once") << false << true << Change::None << QList<int>{} << -2;
    // The delay must be exceeded, not just reached: the fire at 1000 ms leaves the student
    // waiting, and the one at 1001 ms sets the renderer.
    QTest::newRow("self-joined: after more than a second")
        << true << true << Change::None << QList<int>{1000, 1001} << 1;
    QTest::newRow("self-joined, late first fire") << true << true << Change::None << QList<int>{2000} << 0;
    // The only fire comes at 1000 ms, when the delay is not yet over, and still nothing may be
    // left waiting afterwards. An offline student is dropped at once instead of being kept until
    // his time is up.
    QTest::newRow("offline within the first second") << true << true << Change::Offline << QList<int>{1000} << -1;
    QTest::newRow("left the room before") << true << true << Change::LeftRoom << QList<int>{1500} << -1;
    // QML deleted the tile: nothing may be handed to the engine.
    QTest::newRow("tile deleted before") << true << true << Change::TileDeleted << QList<int>{1500} << -1;
    // Nothing is deferred and nothing is attached at once either, so the engine's record stays
    // empty.
    QTest::newRow("course without RTC video") << false << false << Change::None << QList<int>{} << -1;
}

// Adds one student, gives him a tile, applies the change half way through the first second, then
// fires the timer at the listed times and compares the engine's whole record after each fire.
void TestUserListManager::deferredRender()
{
    QFETCH(bool, renderLater);
    QFETCH(bool, rtcVideo);
    QFETCH(Change, change);
    QFETCH(QList<int>, fires);
    QFETCH(int, attachedAt);

    if (!rtcVideo)
        m_course->mPlayMode = 2;
    m_manager->addRemoteAgoraUser(TQRemoteUser(102, "S102", renderLater));
    auto *tile = new QQuickItem(m_list.get());
    m_manager->setupRemoteVideo(102, tile);
    // The timer starts only for a self-joined student; a student added by a caller has his
    // renderer set without it.
    QCOMPARE(TQUserListManagerProbe::renderTimerActive(*m_manager), renderLater);

    m_clock->advance(500);
    if (change == Change::Offline)
        student(102)->mClassJoinedInData = false;
    if (change == Change::LeftRoom)
        m_manager->removeRemoteAgoraUser(102);
    if (change == Change::TileDeleted)
        delete tile;

    // Leaving the room detaches the renderer right away, so in that row one null entry is expected
    // before any fire. The other rows start from an empty record.
    const Renderers detach = change == Change::LeftRoom ? Renderers{{102, nullptr}} : Renderers{};
    const Renderers attach = Renderers{{102, tile}};
    // Checked before any timer fire, so a renderer that came only through the timer would fail
    // here.
    if (attachedAt == -2)
        QCOMPARE(m_journal.remoteRenderers, attach);
    for (int i = 0; i < fires.size(); ++i) {
        // The times in `fires` count from the entry at kT0, so the clock is set to them, not
        // advanced by them.
        m_clock->set(kT0 + fires.at(i));
        TQUserListManagerProbe::fireRenderTimer(*m_manager);
        // From index attachedAt on, the record must hold exactly one attachment. For fires {1000,
        // 1001} and attachedAt 1, it is empty after the first fire and has one entry after the
        // second.
        QCOMPARE(m_journal.remoteRenderers, (attachedAt >= 0 && i >= attachedAt) ? attach : detach);
    }
    // Also covers the row without any fires, where the loop above compares nothing.
    if (attachedAt == -1)
        QCOMPARE(m_journal.remoteRenderers, detach);
    // The timer runs only while something waits.
    QCOMPARE(TQUserListManagerProbe::pendingRenders(*m_manager), 0);
    QVERIFY(!TQUserListManagerProbe::renderTimerActive(*m_manager));
}

// Pausing what is scrolled away -------------------------------------------------------

void TestUserListManager::scrollPause_data()
{
    QTest::addColumn<int>("scrollY");
    QTest::addColumn<int>("tileY"); // the tile is 100 high
    QTest::addColumn<int>("pickedForTalk");
    QTest::addColumn<bool>("randomPick");
    QTest::addColumn<bool>("onStageList");
    // The state before the refresh. Together with `paused` it decides whether the engine is
    // called: only a change is passed on.
    QTest::addColumn<bool>("wasPaused");
    QTest::addColumn<bool>("paused");

    QTest::newRow("in sight") << 0 << 100 << 0 << false << false << false << false;
    // The view shows 0 to 300 and the tile starts at 301, so no part of it or of its edge is in
    // view.
    QTest::newRow("below, one pixel out") << 0 << 301 << 0 << false << false << false << true;
    QTest::newRow("below, touching the edge") << 0 << 300 << 0 << false << false << false << false;
    // The tile ends at 200 and the view starts at 201. At scroll 200 the edges meet, and the next
    // row expects that to count as in sight.
    QTest::newRow("above, one pixel out") << 201 << 100 << 0 << false << false << false << true;
    QTest::newRow("above, touching the edge") << 200 << 100 << 0 << false << false << false << false;
    QTest::newRow("back in sight resumes") << 0 << 100 << 0 << false << false << true << false;
    // A student on stage is seen on the stage whatever the list shows, so a paused video is
    // resumed although his tile is far below the view.
    QTest::newRow("out of sight on stage by state") << 0 << 900 << 2 << false << false << true << false;
    QTest::newRow("out of sight but picked") << 0 << 900 << 0 << true << false << false << false;
    // His own stage state is 0 here: being on the manager's stage list is enough by itself.
    QTest::newRow("on the stage list resumes out of sight") << 0 << 900 << 0 << false << true << true << false;
    // The pause is still wanted, so the engine must not be told a second time.
    QTest::newRow("already paused stays quiet") << 0 << 900 << 0 << false << false << true << true;
}

void TestUserListManager::scrollPause()
{
    QFETCH(int, scrollY);
    QFETCH(int, tileY);
    QFETCH(int, pickedForTalk);
    QFETCH(bool, randomPick);
    QFETCH(bool, onStageList);
    QFETCH(bool, wasPaused);
    QFETCH(bool, paused);

    m_manager->addRemoteUser(TQRemoteUser(102, "S102"));
    auto *tile = new QQuickItem(m_list.get());
    tile->setY(tileY);
    tile->setHeight(100);
    m_manager->setStudentView(102, tile);
    CParticipantBean *p = student(102);
    p->mPickedForTalk = pickedForTalk;
    p->mRandomlyPickedForDiscussion = randomPick;
    // Set on the student directly, without a call to the engine, so the journal later holds only
    // what the refresh itself did.
    p->mRemoteVideoMuted = wasPaused;
    if (onStageList)
        m_manager->addOnStageStudent(TQRemoteUser(102, "S102"));
    m_manager->setScrollY(scrollY, kViewport);

    // A re-sort asks for the refresh; the next tick runs it.
    m_manager->updateStudentVideoSession(true);
    // One tick is enough, even in the rows that have just scrolled to 200 or 201: a refresh that
    // was asked for does not wait for the scrolling to settle.
    m_manager->statusTick();

    QCOMPARE(p->mRemoteVideoMuted, paused);
    // Either no call or exactly one with the new state. "Back in sight resumes" expects {102,
    // false}; "already paused stays quiet" expects an empty list.
    QCOMPARE(m_journal.remoteVideoMutes, (wasPaused == paused ? Mutes{} : Mutes{{102, paused}}));
}

// Without a request, the refresh has to wait for a tick in which the scroll position has not
// moved, so that dragging the list does not send a stream of pause calls to the engine.
void TestUserListManager::scrollingRefreshesOnceAfterItStops()
{
    fillRoom(5);
    m_manager->setScrollY(0, kViewport);
    const Mutes pauseBottom{{105, true}}; // the tile at 400 is out of sight at 0 to 50

    // Each tick finds a new position, so none of the three may refresh, although the tile of 105
    // is out of sight the whole time.
    for (int y : {10, 30, 50}) {
        m_manager->setScrollY(y, kViewport);
        m_manager->statusTick();
    }
    QCOMPARE(m_journal.remoteVideoMutes, Mutes{});

    // The first tick without movement runs the one refresh. The view is now 50 to 350, so the
    // tiles of 101 to 104 are at least partly in it, and only 105 is paused.
    m_manager->statusTick();
    QCOMPARE(m_journal.remoteVideoMutes, pauseBottom);

    // Another refresh would pause him again: none may run while nothing moves.
    student(105)->mRemoteVideoMuted = false;
    m_manager->statusTick();
    m_manager->statusTick();
    QCOMPARE(m_journal.remoteVideoMutes, pauseBottom);

    // QML deleted his tile: the refresh reads no tile, not freed memory,
    // and lets his video play.
    student(105)->mRemoteVideoMuted = true;
    // Deletes the tile behind the manager's back, as QML does when it destroys a delegate. The
    // manager must notice that its stored tile is gone.
    delete m_manager->getStudentView(105);
    m_manager->updateStudentVideoSession(true);
    m_manager->statusTick();
    // The journal keeps growing within a test: the first entry is the earlier pause, the second
    // the resume made by this refresh.
    QCOMPARE(m_journal.remoteVideoMutes, (Mutes{{105, true}, {105, false}}));
}

// Ordering and status ---------------------------------------------------------------------

void TestUserListManager::sortKeys_data()
{
    QTest::addColumn<bool>("inMedia");
    QTest::addColumn<bool>("writing");
    QTest::addColumn<int>("pickedForTalk");
    QTest::addColumn<qint64>("handAgeMs"); // -1: never raised
    QTest::addColumn<qint64>("messageAgeMs");
    // Starts from 10,000,000, and each reason to move up lowers it, so a smaller key ranks higher:
    // media 1,000,000, writing 100,000, stage 10,000, a fresh hand 100, a fresh message 10. Each
    // step outweighs all the smaller ones together.
    QTest::addColumn<int>("key");

    QTest::newRow("nothing") << false << false << 0 << qint64(-1) << qint64(-1) << 10000000;
    QTest::newRow("in media") << true << false << 0 << qint64(-1) << qint64(-1) << 9000000;
    QTest::newRow("writing") << false << true << 0 << qint64(-1) << qint64(-1) << 9900000;
    QTest::newRow("full screen counts as stage") << false << false << 2 << qint64(-1) << qint64(-1) << 9990000;
    QTest::newRow("hand 9,999 ms ago") << false << false << 0 << qint64(9999) << qint64(-1) << 9999900;
    // At exactly 10,000 ms the hand no longer lifts the student, although handExpiry() shows that
    // its stamp is not cleared until a millisecond later.
    QTest::newRow("hand 10,000 ms ago") << false << false << 0 << qint64(10000) << qint64(-1) << 10000000;
    // Heard on the clock that never steps, which goes on while the row runs.
    QTest::newRow("message 9 s ago") << false << false << 0 << qint64(-1) << qint64(9000) << 9999990;
    QTest::newRow("message 10,000 ms ago") << false << false << 0 << qint64(-1) << qint64(10000) << 10000000;
    // All five steps together: 10,000,000 - 1,000,000 - 100,000 - 10,000 - 100 - 10 = 8,889,890.
    QTest::newRow("everything") << true << true << 1 << qint64(0) << qint64(0) << 8889890;
}

void TestUserListManager::sortKeys()
{
    QFETCH(bool, inMedia);
    QFETCH(bool, writing);
    QFETCH(int, pickedForTalk);
    QFETCH(qint64, handAgeMs);
    QFETCH(qint64, messageAgeMs);
    QFETCH(int, key);

    m_manager->addRemoteUser(TQRemoteUser(103, ""));
    CParticipantBean *p = student(103);
    p->mClassJoinedInMedia = inMedia;
    p->mWritingEnabled = writing;
    p->mPickedForTalk = pickedForTalk;
    // A negative age leaves the stamp as the course setup made it, which stands for a hand never
    // raised.
    if (handAgeMs >= 0)
        p->mTimeStampHandRaised = kT0 - handAgeMs;
    if (messageAgeMs >= 0) {
        // The age of a message is measured on the monotonic clock, unlike that of a hand, which is
        // measured on the settable one.
        p->mLastHeardAtMs = monotonicMillis() - messageAgeMs;
        // What his stamps said is not when we heard him: a clock of his far
        // ahead of ours keeps no tile up.
        p->mTimeStampOfLastStudentMessage = kT0 + 600000;
    }
    QSignalSpy sorted(m_manager.get(), &TQUserListManager::sortStudentViews_signal);

    m_manager->updateStudentVideoSession(true);

    QCOMPARE(sorted.size(), 1);
    const QJsonArray keys = sorted.at(0).at(0).toJsonArray();
    // The id is sent to the list as a string, the key as a number.
    QCOMPARE(keys, (QJsonArray{QJsonObject{{"userID", "103"}, {"sortIndex", key}}}));
}

// Compares the two forms of updateStudentVideoSession: false sends only the statuses, true also
// sends the sort keys and asks for a refresh at the next tick.
void TestUserListManager::sortOrderAndStatus()
{
    // Entered out of id order on purpose, so that the order of the sort keys and that of the
    // statuses can be told apart below.
    for (int id : {104, 102, 103})
        m_manager->addRemoteUser(TQRemoteUser(id, ""));
    CParticipantBean *p = student(102);
    // A stamp other than 0 is what makes the status say that the student is in the background; 103
    // has none and is reported as false.
    p->mTimeStampInBackground = kT0 - 1;
    p->mAudioState = 1;
    p->mVideoState = 2;
    p->mVideoReason = 5;
    p->mWritingEnabled = true;
    // 103 gets the opposite of 102 in each respect, so a status field taken from the wrong student
    // would show. Audio state 1 and video state 0 are reported as muted, state 2 of either as not
    // muted.
    student(103)->mClassJoinedInData = false;
    student(103)->mAudioState = 2;
    student(103)->mVideoState = 0;
    // A listed student whose record left the course ranks last and gets no status.
    m_course->removeUserFromHashMap(student(104));
    QSignalSpy sorted(m_manager.get(), &TQUserListManager::sortStudentViews_signal);
    QSignalSpy status(m_manager.get(), &TQUserListManager::updateStudentViewStatus_signal);

    m_manager->updateStudentVideoSession(false);
    QCOMPARE(sorted.size(), 0);
    QVERIFY(!TQUserListManagerProbe::refreshRequested(*m_manager));
    // Three students are listed, but 104 has no record any more, so only two statuses go out.
    QCOMPARE(status.size(), 2);

    m_manager->updateStudentVideoSession(true);
    QVERIFY(TQUserListManagerProbe::refreshRequested(*m_manager));
    QCOMPARE(sorted.size(), 1);
    // Ascending ids, whatever the order of entry.
    QCOMPARE(sorted.at(0).at(0).toJsonArray(), (QJsonArray{
                                                   QJsonObject{{"userID", "102"}, {"sortIndex", 9900000}},
                                                   QJsonObject{{"userID", "103"}, {"sortIndex", 10000000}},
                                                   QJsonObject{{"userID", "104"}, {"sortIndex", 10000000}},
                                               }));
    // In list order; the key-less record is skipped.
    QCOMPARE(status.size(), 4);
    // The spy has kept the two statuses of the first call, so those of the second call are at
    // index 2 and 3.
    QCOMPARE(status.at(2).at(0).toJsonObject(), (QJsonObject{{"userID", "102"},
                                                             {"isInBackground", true},
                                                             {"isOnline", true},
                                                             {"isAudioMuted", true},
                                                             {"isVideoMuted", false},
                                                             {"videoReason", 5},
                                                             {"writingEnabled", true}}));
    // The video reason of 103 is not set in this test; 4 is what the course setup leaves there.
    QCOMPARE(status.at(3).at(0).toJsonObject(), (QJsonObject{{"userID", "103"},
                                                             {"isInBackground", false},
                                                             {"isOnline", false},
                                                             {"isAudioMuted", false},
                                                             {"isVideoMuted", true},
                                                             {"videoReason", 4},
                                                             {"writingEnabled", false}}));
}

void TestUserListManager::handExpiry_data()
{
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("kept");

    QTest::newRow("9,999 ms") << qint64(9999) << true << true;
    // The stamp survives up to and including 10,000 ms and is cleared from 10,001 ms on.
    QTest::newRow("10,000 ms") << qint64(10000) << true << true;
    QTest::newRow("10,001 ms") << qint64(10001) << true << false;
    // The tick looks only at students in the video room, so even a hand raised a minute ago stays
    // as it is for the others.
    QTest::newRow("not in the video room") << qint64(60000) << false << true;
}

void TestUserListManager::handExpiry()
{
    QFETCH(qint64, ageMs);
    QFETCH(bool, listed);
    QFETCH(bool, kept);

    if (listed)
        m_manager->addRemoteUser(TQRemoteUser(101, ""));
    student(101)->mTimeStampHandRaised = kT0;
    m_clock->advance(ageMs);

    m_manager->statusTick();
    // An expired hand is set back to 0, the value for no raised hand.
    QCOMPARE(student(101)->mTimeStampHandRaised, kept ? kT0 : 0);
}

// Stage ---------------------------------------------------------------------------------

void TestUserListManager::stageList()
{
    QSignalSpy on(m_manager.get(), &TQUserListManager::sendStudentOnStage_signal);
    QSignalSpy off(m_manager.get(), &TQUserListManager::sendStudentOffStage_signal);
    QSignalSpy teacherOn(m_manager.get(), &TQUserListManager::sendTeacherOnStage_signal);
    QSignalSpy teacherOff(m_manager.get(), &TQUserListManager::sendTeacherOffStage_signal);

    // Adding a student again is not filtered: each call appends an entry and sends a signal, so
    // the list reads 101, 102, 101, 102.
    for (int id : {101, 102, 101, 102})
        m_manager->addOnStageStudent(TQRemoteUser(id, ""));
    m_manager->setTeacherOnStage(true);
    // The teacher, unlike the students, is entered only once. The second call still sends a
    // signal, with its own flag.
    m_manager->setTeacherOnStage(false);
    QCOMPARE(on.size(), 4);
    QCOMPARE(teacherOn.size(), 2);
    QCOMPARE(teacherOn.at(0).at(0).toBool(), true);
    QCOMPARE(m_manager->onStageUserIDs(), (std::vector<int>{101, 102, 101, 102, kTeacher}));

    // Every occurrence goes, one signal each.
    m_manager->removeOnStageStudent(101);
    // One call for 101 takes out both of his entries and signals twice.
    QCOMPARE(off.size(), 2);
    QVERIFY(!m_manager->isStudentOnStage(101));
    // The service object's call takes only the first.
    m_manager->studentOffStage(102);
    QCOMPARE(off.size(), 3);
    // The signal carries a `long`, so the value is read back as that type.
    QCOMPARE(off.at(2).at(0).value<long>(), 102L);
    QVERIFY(m_manager->isStudentOnStage(102));
    m_manager->setTeacherOffStage();
    QCOMPARE(teacherOff.size(), 1);
    // The second entry of 102 is what remains after studentOffStage took the first and the teacher
    // left.
    QCOMPARE(m_manager->onStageUserIDs(), (std::vector<int>{102}));
}

// The list's full-screen and off-stage buttons in a started class window: the
// window's service object changes the students' stage states and calls the
// list back.
void TestUserListManager::stageButtonsThroughTheService()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    // The window brings its own service object and list manager, so m_service and m_manager from
    // init() play no part in this test.
    TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(), false);
    QVERIFY(window && window->userListManager());
    TQUserListManager &list = *window->userListManager();
    // Set after the window is open, so that its service object acts on the same students that
    // student() reads.
    TQDataModelBean::m_pOngoingCourse = m_course.get();
    for (int id : {101, 102}) {
        student(id)->mPickedForTalk = 1;
        list.addOnStageStudent(TQRemoteUser(id, ""));
    }
    QSignalSpy all(&list, &TQUserListManager::sendAllStudentFullscreen_signal);
    // Reads the students anew at each call, so the same expression shows the states after every
    // button.
    const auto states = [&] { return QList<int>{student(101)->mPickedForTalk, student(102)->mPickedForTalk}; };

    // Called by name, as the QML buttons do. invokeMethod returns false if no method takes these
    // argument types, so QVERIFY also guards the signature.
    QVERIFY(QMetaObject::invokeMethod(&list, "setAllStudentFullscreen", Q_ARG(bool, true)));
    QCOMPARE(states(), (QList<int>{3, 3}));
    QVERIFY(list.isAllStudentsFullscreen());

    // One student left on the stage: the all-students full screen ends.
    QVERIFY(QMetaObject::invokeMethod(&list, "setStudentOffStage", Q_ARG(qlonglong, 101)));
    // 101 leaves the stage, and 102 falls back from the all-students state 3 to plain on stage, 1.
    QCOMPARE(states(), (QList<int>{0, 1}));
    QCOMPARE(list.onStageUserIDs(), (std::vector<int>{102}));
    QVERIFY(!list.isAllStudentsFullscreen());
    // One signal for the start of the all-students full screen and one, with false, for its end.
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.at(1).at(0).toBool(), false);

    // An id beyond the course's int ids is no student, not 102 cut short.
    QVERIFY(QMetaObject::invokeMethod(&list, "setStudentFullscreen", Q_ARG(qlonglong, 102 + (1LL << 32))));
    QCOMPARE(states(), (QList<int>{0, 1}));
    QVERIFY(QMetaObject::invokeMethod(&list, "setStudentFullscreen", Q_ARG(qlonglong, 102)));
    QCOMPARE(states(), (QList<int>{0, 2}));
    QVERIFY(QMetaObject::invokeMethod(&list, "setStudentExitFullscreen", Q_ARG(qlonglong, 102)));
    QCOMPARE(states(), (QList<int>{0, 1}));
    QVERIFY(QMetaObject::invokeMethod(&list, "setAllStudentOffStage"));
    QCOMPARE(states(), (QList<int>{0, 0}));
    QVERIFY(list.onStageUserIDs().empty());

    // Cleared before the window closes, so that closing it cannot reach the fixture's course
    // through the global pointer.
    TQDataModelBean::m_pOngoingCourse = nullptr;
    QVERIFY(harness.close());
}

// Listen area, pictures and volume ---------------------------------------------------------

void TestUserListManager::listenAreaOnlineFirst()
{
    // The listen area holds those who are neither in the video room nor on stage: 101 drops out
    // for the first reason, 102 for the second.
    m_manager->addRemoteUser(TQRemoteUser(101, ""));
    student(102)->mPickedForTalk = 1;
    student(103)->mClassJoinedInData = false;
    QSignalSpy listen(m_manager.get(), &TQUserListManager::updateListenAreaStudents_signal);

    m_manager->updateListenArea();

    QCOMPARE(listen.size(), 1);
    QStringList ids;
    const QJsonArray students = listen.at(0).at(0).toJsonObject().value("students").toArray();
    for (const QJsonValue &s : students)
        ids << s.toObject().value("userID").toString();
    // 104 and 105 are online and keep their order; 103 has the lowest id of the three but is
    // offline and comes last.
    QCOMPARE(ids, (QStringList{"104", "105", "103"}));
    QCOMPARE(students.at(2).toObject(), student(103)->toJson());

    TQDataModelBean::m_pOngoingCourse = nullptr;
    m_manager->updateListenArea();
    // Without a course no signal is sent at all, not even one with an empty list, so the count
    // stays at 1.
    QCOMPARE(listen.size(), 1);

    // The volume meters pass straight through.
    QSignalSpy volume(m_manager.get(), &TQUserListManager::updateUserVolume_signal);
    TQAudioVolumeInfo info;
    info.userIds = {101};
    info.volumes = {30};
    m_manager->updateUserVolume(&info);
    // A null pointer is ignored: the spy below has seen only the first call.
    m_manager->updateUserVolume(nullptr);
    QCOMPARE(volume.size(), 1);
    QCOMPARE(volume.at(0).at(0).toJsonObject(), info.toJson());
}

// The list's own calls and signal handlers, 64-bit and `long` ids included,
// through the context property the window sets.
void TestUserListManager::qmlReachesTheManager()
{
    m_manager->addRemoteUser(TQRemoteUser(102, "S102"));
    QQuickView view;
    // Has to be set before the component is created, since its Connections and onCompleted look
    // the name up while it is being built.
    view.rootContext()->setContextProperty(QStringLiteral("userListManager"), m_manager.get());
    QQmlComponent component(view.engine());
    component.setData(R"(
        import QtQuick 2.15
        Item {
            property var onStage: 0
            property var offStage: 0
            Item { id: tile; objectName: "tile"; y: 400; height: 100 }
            Connections {
                target: userListManager
                function onSendStudentOnStage_signal(userID) { onStage = userID }
                function onSendStudentOffStage_signal(userID) { offStage = userID }
            }
            Component.onCompleted: {
                userListManager.setStudentView(102, tile)
                userListManager.setupRemoteVideo(102, tile)
                userListManager.setScrollY(0, 300)
            }
        })",
                      QUrl());
    // Declared after the view, so the item is destroyed before the view and its QML engine.
    const std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *tile = root->findChild<QQuickItem *>("tile");

    QCOMPARE(m_manager->getStudentView(102), tile);
    // The student was not added for a later render, so setupRemoteVideo called from QML reaches
    // the engine at once, with the very item declared there.
    QCOMPARE(m_journal.remoteRenderers, (Renderers{{102, tile}}));
    m_manager->updateStudentVideoSession(true);
    m_manager->statusTick();
    // The tile starts at 400 and the view ends at 300, so the pause shows that the tile and the
    // scroll position set from QML both arrived.
    QCOMPARE(m_journal.remoteVideoMutes, (Mutes{{102, true}}));

    m_manager->addOnStageStudent(TQRemoteUser(102, "S102"));
    // The id passes through a `long` signal argument into a QML handler and must come back as the
    // same number.
    QCOMPARE(root->property("onStage").toLongLong(), 102);
    QMetaObject::invokeMethod(m_manager.get(), "setStudentOffStage", Q_ARG(qlonglong, 102));
    QCOMPARE(root->property("offStage").toLongLong(), 102);
    QVERIFY(!m_manager->isStudentOnStage(102));
}

void TestUserListManager::snapshotReachesTheTilePicture_data()
{
    QTest::addColumn<QString>("fromId");
    QTest::addColumn<QByteArray>("bytes");
    // QSize() is invalid, while QSize(0, 0) is valid. That separates no delivery at all from the
    // delivery of an empty picture.
    QTest::addColumn<QSize>("delivered"); // invalid: nothing delivered

    QTest::newRow("student with a tile") << "102" << pngBytes(64, 48) << QSize(64, 48);
    // Undecodable bytes still reach the picture, which then shows nothing.
    QTest::newRow("not a picture") << "102" << QByteArray("garbage") << QSize(0, 0);
    QTest::newRow("no tile") << "103" << pngBytes(64, 48) << QSize();
    // The sender must be a number as a whole; the digits in it must not lead to the tile of 102.
    QTest::newRow("not a number") << "x102" << pngBytes(64, 48) << QSize();
}

void TestUserListManager::snapshotReachesTheTilePicture()
{
    QFETCH(QString, fromId);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, delivered);

    QQuickView view;
    QQmlComponent component(view.engine());
    component.setData(R"(
        import QtQuick 2.15
        import UserListTest 1.0
        Item {
            width: 200; height: 300
            Item {
                objectName: "tile"
                width: 200; height: 100
                Rectangle { anchors.fill: parent; color: "black"
                    PictureProbe { objectName: "videoBitmapWidget"; anchors.fill: parent; visible: false }
                }
            }
        })",
                      QUrl());
    const std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY2(root, qPrintable(component.errorString()));
    // Puts the item into the view's scene without giving up ownership, which stays with the
    // unique_ptr.
    root->setParentItem(view.contentItem());
    view.show();
    auto *tile = root->findChild<QQuickItem *>("tile");
    // The picture lies two levels below the tile, inside the Rectangle, and starts hidden, so the
    // manager has to search the tile's descendants and show what it finds.
    auto *picture = root->findChild<PictureProbe *>("videoBitmapWidget");
    QVERIFY(tile && picture);
    m_manager->setStudentView(102, tile);

    // Through the transporter, which hands the array over with the signal.
    emit m_context->m_pBinaryTransporter->dispatchBinaryData(fromId, 1, new QByteArray(bytes));

    // Decoded on a worker thread: the picture arrives a little later.
    if (delivered.isValid())
        QTRY_COMPARE(picture->frames.size(), 1);
    // Waits for the workers and then runs the queued events, so that a wrong delivery in the rows
    // that expect none has happened before the checks below.
    CPictureLoader::waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(picture->isVisible(), delivered.isValid());
    // Exactly one: a second delivery of the same snapshot would fail here too.
    QCOMPARE(picture->frames.size(), delivered.isValid() ? 1 : 0);
    if (delivered.isValid())
        QCOMPARE(picture->frames.first().size(), delivered);
    // Unknown senders leave no entries behind.
    QCOMPARE(TQUserListManagerProbe::studentViews(*m_manager), 1);
}

void TestUserListManager::teacherPreviewPictures_data()
{
    QTest::addColumn<bool>("cameraOff");
    QTest::addColumn<QString>("headImage");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("camera off") << true << "http://127.0.0.1/t.png" << QStringList{"http://127.0.0.1/t.png"};
    QTest::newRow("camera on") << false << "http://127.0.0.1/t.png" << QStringList{};
    QTest::newRow("no head image") << true << "" << QStringList{};
}

void TestUserListManager::teacherPreviewPictures()
{
    QFETCH(bool, cameraOff);
    QFETCH(QString, headImage);
    QFETCH(QStringList, shown);

    PreviewProbe preview;
    m_course->mTeacherVideoOff = cameraOff;
    m_course->mTeacherHeadImage = headImage.toStdString();
    // Called before there is a preview, where it must do nothing. The picture asked for here is
    // not shown later either: the camera-off row expects it once, not twice.
    m_manager->showTeacherHeadImage();
    m_manager->setPreviewView(&preview);
    m_manager->showTeacherHeadImage();
    QCOMPARE(preview.shown, shown);

    m_manager->showTeacherDefaultImage();
    // The default picture is shown whether or not the camera is off, and is added after whatever
    // the row had shown before.
    QCOMPARE(preview.shown, shown + QStringList{"default"});
}

// Supplies main() with the application object that the Qt Quick tests need. The .moc include after
// it is required because the Q_OBJECT classes are defined in a .cpp.
QTEST_MAIN(TestUserListManager)
#include "tst_userlistmanager.moc"
