// The student list beside the board. Its adapter on its own against a course
// record: the search by phone then name, and the order of the black-room and
// bystander lists. Then a real class window of the class harness (stand-in
// service, course of six students A..F, page shown offscreen), with the real
// student list manager: the video room fitted to its size, the rotation
// setting and its panel, and the list view's tiles, rows, boxes and stage
// layouts read back from the page's items. One picture shows the list with
// video tiles that the stand-in SDK's render thread feeds.

#include "ClassHarness.h"
#include "ModalAnswerer.h"
#include "rtsdk/MediaToken.h"
#include "RtcTestPeer.h"
#include "TestPictures.h"
#include "TopLevelWidgets.h"

#include "QmlTypes.h"
#include "base/dialog/CToast.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQBroadcastViewModel.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/communications/agora/TQRTCCommonAgoraImpl.h"
#include "modules/live/userlist/TQBroadCastUserListInterface.h"
#include "modules/live/userlist/TQClassRotateSettingDialog.h"
#include "modules/live/userlist/TQRemoteUser.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "utils/storage/GlobalConfig.h"
#include "rtsdk/StandInControl.h"

#include <QJsonArray>
#include <QPainter>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Students A..F have the ids 501..506 and the phones 1390000050N. C has a
// remark name; E's nick name is F's phone number.
constexpr int kA = 501, kB = 502, kC = 503, kD = 504, kE = 505, kF = 506;

QJsonObject entry(int id, const QString &nick, const QString &phone, const QString &remark, const char *role)
{
    QJsonObject brief{{"user_id", QString::number(id)}, {"user_nick_name", nick}, {"mobile_phone", phone},
                      {"image_file_addr", ""}};
    QJsonObject e{{"participant_user_id", QString::number(id + 1000)}, {"course_schedule_id", "30001"},
                  {"bystander", role}, {"user_brief_info", brief}};
    if (!remark.isEmpty())
        e.insert("remark_name", remark);
    return e;
}

// With `nicks`, those nick names and no remark name.
QJsonArray sixStudents(const QStringList &nicks = {})
{
    QJsonArray list;
    const QStringList given = nicks.isEmpty() ? QStringList{"A", "B", "C", "D", "13900000506", "F"} : nicks;
    for (int i = 0; i < 6; ++i)
        list.append(entry(kA + i, given.value(i), QStringLiteral("1390000050%1").arg(i + 1),
                          i == 2 && nicks.isEmpty() ? QStringLiteral("小C") : QString(), "0"));
    return list;
}

QJsonObject courseWithSix(QJsonObject detail = QJsonObject(), const QStringList &nicks = {})
{
    detail.insert("participants", sixStudents(nicks));
    QJsonArray bystanders;
    for (int id : {603, 601, 602, 604})
        bystanders.append(entry(id, QStringLiteral("家长%1").arg(id), QStringLiteral("1370000%1").arg(id), {}, "1"));
    detail.insert("bystanders", bystanders);
    return detail;
}

CParticipantBean *participant(int id)
{
    return TQDataModelBean::m_pOngoingCourse->getParticipant(id);
}

// An item by name in the item tree below root (Repeater items have no
// object parent to be found through).
QQuickItem *itemBelow(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = itemBelow(child, name))
            return found;
    }
    return nullptr;
}

QList<int> idsOf(const QList<CParticipantBean *> &list)
{
    QList<int> ids;
    for (const CParticipantBean *p : list)
        ids << p->mUserId;
    return ids;
}

// The adapter with its click hooks written down instead of opening popovers.
class RecordingUserListInterface : public TQBroadCastUserListInterface
{
public:
    RecordingUserListInterface() : TQBroadCastUserListInterface(nullptr, nullptr) {}
    void studentIconClicked(QQuickItem *, long studentID) override { calls << QStringLiteral("student %1").arg(studentID); }
    void blackRoomIconClicked(QQuickItem *) override { calls << QStringLiteral("black room"); }
    QStringList calls;
};

// A live class of the harness with the six students, shown offscreen.
struct ListFixture
{
    explicit ListFixture(const QSize &windowSize = QSize(1350, 800), const QStringList &nicks = {})
    {
        registerClassQmlTypes();
        if (!harness.isReady())
            return;
        harness.setCourseDetail(courseWithSix(harness.fixtureCourseDetail(), nicks));
        window = harness.open(TQLiveBroadCastActivity::kLiveClass, windowSize);
        if (!QTest::qWaitForWindowExposed(window))
            return;
        // The window asks for the course once the board has a size. Where its
        // reply handling keeps no course record, the fixture makes it.
        bool answered = TQDataModelBean::m_pOngoingCourse != nullptr;
        const QMetaObject::Connection reply = QObject::connect(
            window->context()->m_pViewModel, &TQBroadcastViewModel::getCourseScheduleDetailSuccess_signal, window,
            [&answered](QJsonObject &) { answered = true; });
        const bool arrived = QTest::qWaitFor([&] { return answered || TQDataModelBean::m_pOngoingCourse; });
        QObject::disconnect(reply);
        if (!arrived)
            return;
        // The class start files the course anew; the tests use the one it keeps.
        if (!harness.waitForTeaching())
            return;
        if (!TQDataModelBean::m_pOngoingCourse) {
            ownCourse = std::make_unique<CourseDetailBean>(courseWithSix(harness.fixtureCourseDetail(), nicks));
            TQDataModelBean::m_pOngoingCourse = ownCourse.get();
        }
        // As when teaching starts: the participants are filed by id.
        TQDataModelBean::m_pOngoingCourse->resetParticipantsForNewSession();
        ready = TQDataModelBean::m_pOngoingCourse->participants.size() == 6;
    }
    ~ListFixture()
    {
        harness.close();
        if (ownCourse && TQDataModelBean::m_pOngoingCourse == ownCourse.get())
            TQDataModelBean::m_pOngoingCourse = nullptr;
    }
    ListFixture(const ListFixture &) = delete;
    ListFixture &operator=(const ListFixture &) = delete;

    TQUserListManager *manager() const { return window->userListManager(); }
    TQUserListInterface *adapter() const
    {
        return qobject_cast<TQUserListInterface *>(
            window->quickView()->rootContext()->contextProperty("userListInterface").value<QObject *>());
    }
    QQuickItem *page() const { return window->quickView()->rootObject(); }
    QQuickItem *item(const char *name) const { return page()->findChild<QQuickItem *>(QLatin1String(name)); }
    QQuickItem *list() const { return item("userListLayout"); }
    QVariant listProperty(const char *name) const { return list()->property(name); }
    QList<QQuickItem *> items(const char *name) const
    {
        QList<QQuickItem *> found;
        for (QQuickItem *i : list()->findChildren<QQuickItem *>(QLatin1String(name)))
            found << i;
        return found;
    }
    // The tiles the list made, in order of creation.
    QList<QQuickItem *> tiles() const
    {
        QList<QQuickItem *> out;
        for (const QVariant &v : listProperty("tiles").toList())
            out << v.value<QQuickItem *>();
        return out;
    }
    QQuickItem *videoOf(QQuickItem *tile) const { return tile->property("video").value<QQuickItem *>(); }
    std::vector<int> room() const { return manager()->usersInVideoRoomLongerThan(0); }
    void setOnline(std::initializer_list<int> ids)
    {
        for (int id : ids)
            participant(id)->mClassJoinedInData = true;
    }
    void enter(std::initializer_list<int> ids)
    {
        for (int id : ids)
            manager()->addRemoteUser(TQRemoteUser(id, "s", false));
    }
    void click(QQuickItem *item)
    {
        QTest::mouseClick(window->quickView(), Qt::LeftButton, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    std::unique_ptr<CourseDetailBean> ownCourse;
    ClassHarness harness;
    QPointer<TQLiveBroadCastActivity> window;
    bool ready = false;
};

} // namespace

class TestUserListView : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void search_data();
    void search();
    void blackRoomAndBystanderOrder();
    void fitVideoRoom_data();
    void fitVideoRoom();
    void rotationSetting();
    void rotationPanel();
    void videoRoomColumns_data();
    void videoRoomColumns();
    void tilesRowsAndStage();
    void largeListenAreaFillsBetweenEvents();
    void tilesShowTheStudentsVideo();
    void lookAlikeNamesAreToldApart();

private:
    std::unique_ptr<CourseDetailBean> m_course;
};

void TestUserListView::cleanup()
{
    for (CToast *toast : topLevelWidgetsOf<CToast>())
        delete toast;
    if (m_course && TQDataModelBean::m_pOngoingCourse == m_course.get())
        TQDataModelBean::m_pOngoingCourse = nullptr;
    m_course.reset();
    rtsdk::StandInControl::reset();
}

void TestUserListView::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("toast");

    QTest::newRow("phone") << "13900000502" << QStringList{"student 502"} << false;
    QTest::newRow("phone between blanks") << "  13900000502 " << QStringList{"student 502"} << false;
    QTest::newRow("remark name") << "小C" << QStringList{"student 503"} << false;
    QTest::newRow("nick name behind a remark") << "C" << QStringList{} << true;
    QTest::newRow("nick name without remark") << "D" << QStringList{"student 504"} << false;
    QTest::newRow("first match either way: E's name before F's phone") << "13900000506" << QStringList{"student 505"}
                                                                       << false;
    QTest::newRow("student in the black room") << "A" << QStringList{"black room", "student 501"} << false;
    QTest::newRow("nobody") << "王五" << QStringList{} << true;
    QTest::newRow("blanks only") << "   " << QStringList{} << false;
}

void TestUserListView::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, calls);
    QFETCH(bool, toast);

    m_course = std::make_unique<CourseDetailBean>(courseWithSix());
    m_course->resetParticipantsForNewSession();
    TQDataModelBean::m_pOngoingCourse = m_course.get();
    m_course->getParticipant(kA)->mInsideBlackroom = true;
    RecordingUserListInterface adapter;
    adapter.userClickSearchIcon(text);
    QCOMPARE(adapter.calls, calls);
    QCOMPARE(topLevelWidgetsOf<CToast>().size(), toast ? 1 : 0);

    // Without a course nothing happens at all.
    TQDataModelBean::m_pOngoingCourse = nullptr;
    adapter.calls.clear();
    adapter.userClickSearchIcon(text);
    QVERIFY(adapter.calls.isEmpty());
}

void TestUserListView::blackRoomAndBystanderOrder()
{
    m_course = std::make_unique<CourseDetailBean>(courseWithSix());
    m_course->resetParticipantsForNewSession();
    TQDataModelBean::m_pOngoingCourse = m_course.get();
    TQBroadCastUserListInterface adapter(nullptr, nullptr);

    // Nobody inside: the notice instead of the popover.
    ModalAnswerer answerer(ModalAnswerer::PressFirst);
    adapter.showBlackRoomPopover();
    QCOMPARE(answerer.boxesSeen(), 1);
    QCOMPARE(answerer.lastText(), QStringLiteral("没有学生在黑屋"));
    QCOMPARE(answerer.lastButtons(), QStringList{"确定"});

    // Two offline and two online students inside: online first, each pair by id.
    for (int id : {kD, kA, kE, kB})
        m_course->getParticipant(id)->mInsideBlackroom = true;
    m_course->getParticipant(kE)->mClassJoinedInData = true;
    m_course->getParticipant(kB)->mClassJoinedInData = true;
    QCOMPARE(idsOf(TQBroadCastUserListInterface::blackRoomStudents(*m_course)), (QList<int>{kB, kE, kA, kD}));

    // Bystanders: offline first, each part by id, sorted in the course's own list.
    m_course->getParticipant(603)->mClassJoinedInData = true;
    m_course->getParticipant(604)->mClassJoinedInData = true;
    adapter.showBystanderPopover();
    QCOMPARE(idsOf(m_course->bystanders), (QList<int>{601, 602, 603, 604}));
}

void TestUserListView::fitVideoRoom_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QList<int>>("room");
    QTest::addColumn<QList<int>>("offline");
    QTest::addColumn<QList<int>>("blackRoom");
    QTest::addColumn<QList<int>>("onStage");
    QTest::addColumn<QList<int>>("expected");

    const QList<int> none;
    QTest::newRow("capacity 3, A..E: the first two leave")
        << 3 << QList<int>{kA, kB, kC, kD, kE} << none << none << none << QList<int>{kC, kD, kE};
    QTest::newRow("capacity 0 empties the room") << 0 << QList<int>{kA, kB, kC, kD, kE} << none << none << none << none;
    QTest::newRow("filled in list order, past the offline, the black room and the stage")
        << 6 << QList<int>{kE} << QList<int>{kA} << QList<int>{kB} << QList<int>{kC} << QList<int>{kE, kD, kF};
    QTest::newRow("filling stops at the capacity") << 2 << QList<int>{kE} << none << none << none << QList<int>{kE, kA};
    QTest::newRow("full room stays as it is") << 2 << QList<int>{kB, kA} << none << none << none << QList<int>{kB, kA};
}

void TestUserListView::fitVideoRoom()
{
    QFETCH(int, capacity);
    QFETCH(QList<int>, room);
    QFETCH(QList<int>, offline);
    QFETCH(QList<int>, blackRoom);
    QFETCH(QList<int>, onStage);
    QFETCH(QList<int>, expected);

    ListFixture f;
    QVERIFY(f.ready);
    for (int id = kA; id <= kF; ++id) {
        participant(id)->mClassJoinedInData = !offline.contains(id);
        participant(id)->mInsideBlackroom = blackRoom.contains(id);
        participant(id)->mPickedForTalk = onStage.contains(id) ? 1 : 0;
    }
    for (int id : room)
        f.manager()->addRemoteUser(TQRemoteUser(id, "s", false));
    f.window->context()->participantsChanged = false;

    TQDataModelBean::m_pOngoingCourse->mStageCapacity = capacity;
    f.adapter()->fitVideoRoomToCapacity();
    const std::vector<int> now = f.room();
    QCOMPARE(QList<int>(now.begin(), now.end()), expected);
    QVERIFY(f.window->context()->participantsChanged);
    // The list shows a tile for each.
    QTRY_COMPARE(f.tiles().size(), expected.size());
}

void TestUserListView::rotationSetting()
{
    ListFixture f;
    QVERIFY(f.ready);
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    TQClassRotateSettingDialog *dialog = f.window->rotateSettingDialog();
    f.setOnline({kA, kB, kC, kD, kE, kF});

    // "不轮换" with 12 students.
    dialog->ok(12, 0);
    QCOMPARE(course->mRotationWasOn, false);
    QCOMPARE(course->mRotationSeconds, 0);
    QCOMPARE(course->mStageCapacity, 12);
    QCOMPARE(f.item("rotateText")->property("text").toString(), QStringLiteral("12人在互动区，不轮换"));
    // Raising the size filled the room at once from the online students.
    QCOMPARE(int(f.room().size()), 6);

    // "5分钟" turns it on again; lowering to 3 trims the room at once.
    dialog->ok(3, 300);
    QCOMPARE(course->mRotationWasOn, true);
    QCOMPARE(course->mRotationSeconds, 300);
    QCOMPARE(f.item("rotateText")->property("text").toString(), QStringLiteral("每5分钟，会有3个学生轮换"));
    QCOMPARE(f.room(), (std::vector<int>{kD, kE, kF}));

    // A rotation interval with a room of none.
    dialog->ok(0, 600);
    QCOMPARE(f.item("rotateText")->property("text").toString(), QStringLiteral("不轮换"));
    QVERIFY(f.room().empty());
}

void TestUserListView::rotationPanel()
{
    ListFixture f;
    QVERIFY(f.ready);
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    QQuickItem *panel = f.item("rotateSettingPanel");
    QQuickItem *counter = f.item("rotateCounter");
    QQuickItem *interval = f.item("rotateInterval");
    QVERIFY(panel && counter && interval);
    QVERIFY(!panel->isVisible());

    // The rotation box opens the panel with the course's values.
    course->mStageCapacity = 7;
    course->mRotationSeconds = 600;
    f.click(f.item("rotateBox"));
    QTRY_VERIFY(panel->isVisible());
    QCOMPARE(counter->property("choosedValue").toInt(), 7);
    QCOMPARE(interval->property("choosedValue").toInt(), 600);
    QCOMPARE(f.item("rotateSummary")->property("text").toString(), QStringLiteral("每10分钟，会有7个学生轮换到互动区"));

    // No students: no rotation, whatever the interval.
    counter->setProperty("choosedValue", 0);
    QCOMPARE(f.item("rotateSummary")->property("text").toString(), QStringLiteral("不轮换"));

    // "取消" only hides.
    f.click(f.item("rotateCancel"));
    QVERIFY(!panel->isVisible());
    QCOMPARE(course->mStageCapacity, 7);

    // "确定" hands the choice to the course.
    f.click(f.item("rotateBox"));
    QTRY_VERIFY(panel->isVisible());
    f.click(itemBelow(panel, "button_300"));
    f.click(itemBelow(counter, "minus"));
    f.click(f.item("rotateOk"));
    QVERIFY(!panel->isVisible());
    QCOMPARE(course->mStageCapacity, 6);
    QCOMPARE(course->mRotationSeconds, 300);
    QCOMPARE(course->mRotationWasOn, true);
}

void TestUserListView::videoRoomColumns_data()
{
    QTest::addColumn<double>("widthUnits");
    QTest::addColumn<int>("columns");
    QTest::newRow("16 text heights: one column") << 16.0 << 1;
    QTest::newRow("18 text heights: still one") << 18.0 << 1;
    QTest::newRow("20 text heights: two") << 20.0 << 2;
    QTest::newRow("27 text heights: still two") << 27.0 << 2;
    QTest::newRow("28 text heights: three") << 28.0 << 3;
}

void TestUserListView::videoRoomColumns()
{
    QFETCH(double, widthUnits);
    QFETCH(int, columns);
    ListFixture f;
    QVERIFY(f.ready);
    const double n = f.page()->property("normalTextHeight").toDouble();
    const double width = widthUnits * n;
    f.list()->setWidth(width);
    QCOMPARE(f.listProperty("videoColumns").toInt(), columns);
    const double edge = columns == 3 ? (width - 2 * n) / 3 : columns == 2 ? (width - n) / 2 : width;
    QCOMPARE(f.listProperty("singleUserVideoWidth").toDouble(), edge);
    // The teacher's camera is a square as wide as the list.
    QQuickItem *teacher = f.item("teacherVideo");
    QCOMPARE(teacher->width(), width);
    QCOMPARE(teacher->height(), width);
    QCOMPARE(f.item("videoPreview")->width(), width);
}

void TestUserListView::tilesRowsAndStage()
{
    ListFixture f;
    QVERIFY(f.ready);
    QVERIFY(f.item("emptyVideoRoom")->isVisible());
    QCOMPARE(f.item("videoRoomHeader")->property("text").toString(), QStringLiteral("互动区(0人)"));

    // Three students enter the room, the rest are listed below.
    f.setOnline({kA, kB, kC, kD});
    f.enter({kA, kB, kC});
    QTRY_COMPARE(f.tiles().size(), 3);
    QVERIFY(!f.item("emptyVideoRoom")->isVisible());
    QCOMPARE(f.item("videoRoomHeader")->property("text").toString(), QStringLiteral("互动区(3人)"));
    f.manager()->updateListenArea();
    QTRY_COMPARE(f.listProperty("rowCount").toInt(), 3);
    QCOMPARE(f.item("listenHeader")->property("text").toString(), QStringLiteral("听课区(3人)"));
    // The online student D first.
    const QList<QVariant> rows = f.listProperty("rows").toList();
    QCOMPARE(rows.first().value<QObject *>()->property("userID").toInt(), kD);
    QCOMPARE(rows.first().value<QObject *>()->property("isOnline").toBool(), true);
    QCOMPARE(rows.last().value<QObject *>()->property("isOnline").toBool(), false);
    f.manager()->removeRemoteUser(kC);
    QTRY_COMPARE(f.tiles().size(), 2);

    // Two on stage: their videos float over the board, the two buttons show.
    QQuickItem *stage = f.item("stageLayer");
    QQuickItem *allOff = f.item("allOffStageButton");
    QQuickItem *allFull = f.item("allFullscreenButton");
    emit f.manager()->sendStudentOnStage_signal(kA);
    QVERIFY(!allOff->isVisible());
    emit f.manager()->sendStudentOnStage_signal(kB);
    const QList<QQuickItem *> tiles = f.tiles();
    QCOMPARE(f.videoOf(tiles[0])->parentItem(), stage);
    QCOMPARE(f.videoOf(tiles[1])->parentItem(), stage);
    QVERIFY(allOff->isVisible() && allFull->isVisible());
    QCOMPARE(f.item("allFullscreenText")->property("text").toString(), QStringLiteral("多人全屏"));
    QCOMPARE(f.listProperty("currentOnStageStudentCount").toInt(), 2);

    // All students in full screen: two on stage make one row of halves.
    emit f.manager()->sendAllStudentFullscreen_signal(true);
    QCOMPARE(f.item("allFullscreenText")->property("text").toString(), QStringLiteral("退出全屏"));
    QQuickItem *grid = f.item("allStudentGrid");
    QQuickItem *b = f.videoOf(tiles[1]);
    QCOMPARE(b->parentItem(), grid);
    QCOMPARE(b->x(), grid->width() / 2);
    QCOMPARE(b->height(), grid->height());
    // The teacher joins: three make two rows.
    emit f.manager()->sendTeacherOnStage_signal(false);
    QCOMPARE(f.listProperty("currentOnStageStudentCount").toInt(), 3);
    QCOMPARE(f.item("teacherVideo")->parentItem(), grid);
    QCOMPARE(b->height(), grid->height() / 2);
    QCOMPARE(b->y(), grid->height() / 2);

    // Back from full screen, then everybody off stage.
    emit f.manager()->sendAllStudentFullscreen_signal(false);
    QCOMPARE(b->parentItem(), stage);
    QCOMPARE(f.item("teacherVideo")->parentItem(), f.page()->findChild<QQuickItem *>("videoWindow"));
    emit f.manager()->sendTeacherOffStage_signal();
    emit f.manager()->sendStudentOffStage_signal(kA);
    emit f.manager()->sendStudentOffStage_signal(kB);
    QCOMPARE(f.videoOf(tiles[0])->parentItem(), tiles[0]);
    QCOMPARE(b->parentItem(), tiles[1]);
    QCOMPARE(b->width(), tiles[1]->width());
    QCOMPARE(f.listProperty("currentOnStageStudentCount").toInt(), 0);
    QCOMPARE(f.item("teacherVideo")->parentItem(), f.list());
    QVERIFY(!allOff->isVisible() && !allFull->isVisible());

    // Alone in full screen, he fills the board area; an unknown id changes nothing.
    emit f.manager()->sendStudentOnStage_signal(kB);
    emit f.manager()->sendStudentFullscreen_signal(kB);
    QCOMPARE(f.listProperty("screeningStudentId").toInt(), kB);
    QCOMPARE(b->size(), stage->size());
    emit f.manager()->sendStudentFullscreen_signal(999);
    QCOMPARE(f.listProperty("screeningStudentId").toInt(), kB);
    emit f.manager()->sendStudentExitFullscreen_signal(kB);
    QCOMPARE(f.listProperty("screeningStudentId").toInt(), -1);
    QCOMPARE(b->width(), tiles[1]->width());

    // One leaving the stage during the all-students full screen leaves its
    // grid too: the others close up, and its end leaves his video in his tile.
    emit f.manager()->sendStudentOnStage_signal(kA);
    emit f.manager()->sendTeacherOnStage_signal(false);
    emit f.manager()->sendAllStudentFullscreen_signal(true);
    QCOMPARE(grid->property("members").toList().size(), 3);
    emit f.manager()->sendStudentOffStage_signal(kA);
    QCOMPARE(f.videoOf(tiles[0])->parentItem(), tiles[0]);
    QCOMPARE(grid->property("members").toList().size(), 2);
    QCOMPARE(b->x(), grid->width() / 2);
    QCOMPARE(b->height(), grid->height());
    emit f.manager()->sendAllStudentFullscreen_signal(false);
    QCOMPARE(f.videoOf(tiles[0])->parentItem(), tiles[0]);
    QCOMPARE(b->parentItem(), stage);
}

// A class of a thousand more listeners: the header counts them at once,
// their rows are made over several passes of the event loop with the
// window's own events in between, and in the end each has his row, in order.
void TestUserListView::largeListenAreaFillsBetweenEvents()
{
    ListFixture f;
    QVERIFY(f.ready);
    constexpr int kMore = 1000;
    constexpr int kFirst = 7000;
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    for (int i = 0; i < kMore; ++i)
        course->participants.append(new CParticipantBean(
            entry(kFirst + i, QStringLiteral("同学%1").arg(i), QStringLiteral("1380000%1").arg(kFirst + i), {}, "0")));
    course->resetParticipantsForNewSession();
    const int listeners = course->participants.size();
    const auto rowsMade = [&f] { return f.listProperty("rows").toList().size(); };
    // An event the window had waiting when the list came.
    int madeWhenItRan = -1;
    QTimer::singleShot(0, f.list(), [&] { madeWhenItRan = rowsMade(); });
    f.manager()->updateListenArea();
    QCOMPARE(f.item("listenHeader")->property("text").toString(), QStringLiteral("听课区(%1人)").arg(listeners));
    QTRY_COMPARE_WITH_TIMEOUT(rowsMade(), listeners, 60000);
    QVERIFY2(madeWhenItRan > 0 && madeWhenItRan < listeners, qPrintable(QString::number(madeWhenItRan)));
    QCOMPARE(f.listProperty("rowCount").toInt(), listeners);
    QList<int> more;
    QSet<int> ids;
    for (const QVariant &v : f.listProperty("rows").toList()) {
        const int id = v.value<QObject *>()->property("userID").toInt();
        ids.insert(id);
        if (id >= kFirst)
            more << id;
    }
    QCOMPARE(ids.size(), listeners);
    QCOMPARE(more.size(), kMore);
    QVERIFY(std::is_sorted(more.begin(), more.end()));
    QCOMPARE(f.items("listenRow").size(), listeners);
}

void TestUserListView::tilesShowTheStudentsVideo()
{
    // Pictures, not OpenGL frames: the offscreen window draws in software.
    QVERIFY(GlobalConfig().setValue(QStringLiteral("video_widget_render_type"), QStringLiteral("1")));
    // Below the teacher's camera, the bystander entry and the search, the
    // room's second row of tiles needs a window taller than 800 pixels.
    ListFixture f(QSize(1350, 1000));
    QVERIFY(f.ready);
    // The class start joined the media channel.
    TQRealTimeManager *realTime = f.window->context()->m_pRealTimeManager;
    QTRY_VERIFY(realTime->isRTCLoaded() && realTime->getRtcEngine());

    // Three students in the media channel, each with a camera of one colour.
    const std::string secret = TQRTCCommonAgoraImpl::encryptionSecret(ClassHarness::kCourseID,
                                                                      ClassHarness::kCourseScheduleID);
    const int lumas[] = {60, 130, 200};
    std::vector<std::unique_ptr<RtcTestPeer>> students;
    for (int i = 0; i < 3; ++i) {
        students.push_back(std::make_unique<RtcTestPeer>());
        // Each with the token the service issues for his number.
        const std::string token =
            rtsdk::issueMediaToken(qgetenv("RTSDK_MEDIA_SECRET").toStdString(), "30001", unsigned(kA + i));
        QCOMPARE(students.back()->join("30001", unsigned(kA + i), secret, "aes-128-xts", token), 0);
        QVERIFY(students.back()->waitFor("joined 30001 " + std::to_string(kA + i)));
        QCOMPARE(students.back()->media()->setExternalVideoSource(true, false), 0);
        QCOMPARE(students.back()->pushFlatPicture(160, 120, (unsigned char)lumas[i]), 0);
    }

    // Online, so the room takes them; their tiles get their video. Their
    // cameras play, as the engine reports once their frames arrive.
    f.setOnline({kA, kB, kC});
    for (int id : {kA, kB, kC})
        participant(id)->mVideoState = 2;
    f.list()->setWidth(20 * f.page()->property("normalTextHeight").toDouble());
    f.adapter()->fitVideoRoomToCapacity();
    QTRY_COMPARE(f.tiles().size(), 3);
    emit f.manager()->updateNumberOfStudents_signal(6, 4);
    emit f.manager()->updateRotateSettingData_signal(12, 300);
    const QList<QQuickItem *> tiles = f.tiles();
    for (QQuickItem *tile : tiles)
        f.videoOf(tile)->setProperty("isVideoMuted", false);

    // A point outside the picture has no luma (QImage would answer a made-up value).
    auto lumaAt = [&](const QImage &shot, QQuickItem *tile) {
        const QPoint p = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 3)).toPoint();
        return shot.rect().contains(p) ? qGray(shot.pixel(p)) : -1;
    };
    for (QQuickItem *tile : tiles) {
        const QPointF bottom = tile->mapToScene(QPointF(tile->width() / 2, tile->height()));
        QVERIFY2(bottom.y() <= f.window->quickView()->height(), "a tile lies past the window's edge");
    }
    // Each camera's flat picture, darkest first; the tile's own black until then.
    QImage shown;
    QTRY_VERIFY_WITH_TIMEOUT((shown = grabQuickView(f.window->quickView()), lumaAt(shown, tiles[0]) > 40
                              && lumaAt(shown, tiles[1]) > 40 && lumaAt(shown, tiles[2]) > 40),
                             8000);
    const QRectF listRect = f.list()->mapRectToScene(QRectF(0, 0, f.list()->width(), f.list()->height()));
    saveTestPicture(shown.copy(listRect.toRect()), QStringLiteral("student_list_with_video"));
    QVERIFY(lumaAt(shown, tiles[0]) < lumaAt(shown, tiles[1]));
    QVERIFY(lumaAt(shown, tiles[1]) < lumaAt(shown, tiles[2]));

    students.clear();
}

// Six students whose names come in pairs drawn alike: Latin and Cyrillic
// "A", Latin and Greek "O", "é" composed and decomposed. Two have tiles in
// the video room, four are rows of the listen area; each pair's names are
// drawn apart (their numbers), compared as pictures of the page.
void TestUserListView::lookAlikeNamesAreToldApart()
{
    const QString anna = QStringLiteral("Anna");
    const QString cyrillicAnna = QChar(0x410) + QStringLiteral("nna");
    const QString oscar = QStringLiteral("Oscar");
    const QString greekOscar = QChar(0x39F) + QStringLiteral("scar");
    const QString jose = QStringLiteral("Jos") + QChar(0xE9);
    const QString decomposedJose = QStringLiteral("Jose") + QChar(0x301);
    ListFixture f(QSize(1350, 1700), {anna, cyrillicAnna, oscar, greekOscar, jose, decomposedJose});
    QVERIFY(f.ready);
    f.setOnline({kA, kB, kC, kD, kE, kF});
    // Two tiles side by side, the rows below them within the window.
    f.list()->setWidth(20 * f.page()->property("normalTextHeight").toDouble());
    f.enter({kA, kB});
    QTRY_COMPARE(f.tiles().size(), 2);
    f.manager()->updateListenArea();
    QTRY_COMPARE(f.listProperty("rows").toList().size(), 4);

    QMap<int, QQuickItem *> names; // by student
    for (QQuickItem *tile : f.tiles())
        names.insert(tile->property("userID").toInt(), itemBelow(tile, QStringLiteral("tileName")));
    for (const QVariant &v : f.listProperty("rows").toList()) {
        auto *row = qobject_cast<QQuickItem *>(v.value<QObject *>());
        names.insert(row->property("userID").toInt(), itemBelow(row, QStringLiteral("rowName")));
    }
    QCOMPARE(names.keys(), QList<int>({kA, kB, kC, kD, kE, kF}));
    QQuickView *view = f.window->quickView();
    const QImage page = grabQuickView(view);
    const QRectF listRect = f.list()->mapRectToScene(QRectF(0, 0, f.list()->width(), f.list()->height()));
    QVERIFY(!saveTestPicture(page.copy(listRect.toRect()), QStringLiteral("student_list_look_alike_names")).isEmpty());
    // A name's text as the page draws it, without what lies behind it.
    const auto drawnName = [&](int id) {
        const QSharedPointer<QQuickItemGrabResult> grab = names.value(id)->grabToImage();
        if (!grab)
            return QImage();
        QSignalSpy ready(grab.data(), &QQuickItemGrabResult::ready);
        if (grab->image().isNull() && !ready.wait(5000))
            return QImage();
        return grab->image();
    };
    for (const auto &pair : {std::make_pair(kA, kB), std::make_pair(kC, kD), std::make_pair(kE, kF)}) {
        const QString first = names.value(pair.first)->property("text").toString();
        const QString second = names.value(pair.second)->property("text").toString();
        const QImage firstDrawn = drawnName(pair.first);
        QVERIFY(!firstDrawn.isNull());
        QVERIFY2(firstDrawn != drawnName(pair.second), qPrintable(first + " / " + second));
        QVERIFY2(first.endsWith(QStringLiteral("（%1）").arg(pair.first)), qPrintable(first));
        QVERIFY2(second.endsWith(QStringLiteral("（%1）").arg(pair.second)), qPrintable(second));
        // The answers and every other place a student is named say the same.
        QCOMPARE(QString::fromStdString(participant(pair.first)->getDisplayName()), first);
    }
}

QTEST_MAIN(TestUserListView)
#include "tst_userlistview.moc"
