// The black-room and bystander lists of the class page, native panel and
// QML together in a real QQuickView on the offscreen platform: the rows
// follow the panel's refreshes in place, the teacher's clicks on "移出小黑屋"
// and "全部移出" become listen-area responses (the single one refused while
// her camera is full screen), and a refresh after the panel is gone does
// nothing. Pictures of both lists are saved.

#include "modules/live/popover/TQBlackRoomControlPanel.h"
#include "QmlTypes.h"
#include "modules/live/popover/TQLiveBystanderControlPanel.h"

#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/popover/TQPopoverInterface.h"
#include "modules/live/popover/TQPopoverRequestBlackRoomData.h"
#include "modules/live/popover/TQPopoverRequestLiveBystanderData.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include "RecordingPopoverInterface.h"
#include "TestPictures.h"

#include <memory>
#include <vector>

namespace {

// Visible items of that name below `under`, in the order the list shows them.
QList<QQuickItem *> visibleItems(QQuickItem *under, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : under->childItems()) {
        if (child->objectName() == name && child->isVisible())
            found << child;
        found << visibleItems(child, name);
    }
    std::stable_sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return found;
}

} // namespace

class TestListPanels : public QObject
{
    Q_OBJECT

private slots:
    // The class page's helpers the panels use.
    void initTestCase() { registerClassQmlTypes(); }
    void init();
    void cleanup();

    void blackRoomListLetsStudentsOut();
    void blackRoomRefreshWithoutRecordEmptiesTheList();
    void bystanderRowsFollowTheRefresh();
    void refreshWithoutAPanelDoesNothing();

private:
    // The QML panel of `file` in a shown view, its context object `panel`.
    QQuickItem *open(const QString &file, const char *contextName, QObject *panel);
    void click(QQuickItem *target);
    // Participants the test owns, ids 30001 on.
    std::vector<CParticipantBean *> people(int count, bool online);

    std::unique_ptr<CourseDetailBean> m_course;
    std::vector<std::unique_ptr<CParticipantBean>> m_people;
    std::unique_ptr<QQuickView> m_view;
    RecordingPopoverInterface m_popovers;
};

void TestListPanels::init()
{
    m_course = std::make_unique<CourseDetailBean>(QJsonObject());
    TQDataModelBean::m_pOngoingCourse = m_course.get();
    m_popovers.calls.clear();
}

void TestListPanels::cleanup()
{
    m_view.reset();
    m_people.clear();
    TQDataModelBean::m_pOngoingCourse = nullptr;
    m_course.reset();
}

QQuickItem *TestListPanels::open(const QString &file, const char *contextName, QObject *panel)
{
    m_view = std::make_unique<QQuickView>();
    m_view->rootContext()->setContextProperty(QLatin1String(contextName), panel);
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(900, 600);
    m_view->setSource(QUrl(QStringLiteral("qrc:/Qml/Panel/") + file));
    m_view->show();
    return m_view->rootObject();
}

void TestListPanels::click(QQuickItem *target)
{
    QVERIFY(target);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier,
                      target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
}

std::vector<CParticipantBean *> TestListPanels::people(int count, bool online)
{
    std::vector<CParticipantBean *> list;
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<CParticipantBean>();
        p->mUserId = 30001 + int(m_people.size());
        p->userBriefInfo.userId = std::to_string(p->mUserId);
        p->remarkName = "学生" + std::to_string(p->mUserId);
        p->userBriefInfo.userNickName = "昵称" + std::to_string(i);
        p->userBriefInfo.mobilePhone = "1380000000" + std::to_string(i);
        p->mClassJoinedInData = online && i % 2 == 0;
        p->mInsideBlackroom = true;
        list.push_back(p.get());
        m_people.push_back(std::move(p));
    }
    return list;
}

void TestListPanels::blackRoomListLetsStudentsOut()
{
    TQBlackRoomControlPanel panel;
    QQuickItem *root = open(QStringLiteral("BlackRoomPanel.qml"), "blackRoomPanel", &panel);
    QVERIFY(root);
    QVERIFY(!root->isVisible());
    const std::vector<CParticipantBean *> inside = people(4, true);
    panel.showSelf(7, new TQPopoverRequestBlackRoomData("1", inside), 900, &m_popovers);
    QVERIFY(root->isVisible());
    QTRY_COMPARE(visibleItems(root, "blackRoomRow").size(), 4);
    QCOMPARE(root->findChild<QQuickItem *>("blackRoomTitle")->property("text").toString(), QStringLiteral("黑屋4人"));
    QVERIFY(!saveTestPicture(grabQuickView(m_view.get()), QStringLiteral("black_room_list")).isEmpty());

    // One out: the listen-area response for him, under the panel's type.
    QList<QQuickItem *> letOut = visibleItems(root, "letOut");
    click(letOut.at(1));
    QCOMPARE(m_popovers.calls, QStringList{"7/73/30002"});

    // The teacher's camera full screen: the single move does nothing, the
    // whole room still goes, in the list's order, and the list hides.
    m_course->mTeacherViewMode = 1;
    click(letOut.at(0));
    QCOMPARE(m_popovers.calls.size(), 1);
    click(root->findChild<QQuickItem *>("allOut"));
    QCOMPARE(m_popovers.calls, (QStringList{"7/73/30002", "7/73/30001", "7/73/30002", "7/73/30003", "7/73/30004"}));
    QVERIFY(!root->isVisible());
}

void TestListPanels::blackRoomRefreshWithoutRecordEmptiesTheList()
{
    TQBlackRoomControlPanel panel;
    QQuickItem *root = open(QStringLiteral("BlackRoomPanel.qml"), "blackRoomPanel", &panel);
    TQBlackRoomControlPanel::refreshData(new TQPopoverRequestBlackRoomData("1", people(2, true)));
    QCOMPARE(root->findChild<QQuickItem *>("blackRoomTitle")->property("text").toString(), QStringLiteral("黑屋2人"));
    QSignalSpy update(&panel, &TQBlackRoomControlPanel::updateStudentInfoInBalckRoomData);
    TQBlackRoomControlPanel::refreshData(nullptr);
    QCOMPARE(update.size(), 1);
    QCOMPARE(update.first().first().toJsonObject(), (QJsonObject{{"students", QJsonArray()}}));
    QCOMPARE(root->findChild<QQuickItem *>("blackRoomTitle")->property("text").toString(), QStringLiteral("黑屋0人"));
    QVERIFY(!panel.requestData());
    // "全部移出" of an empty room sends nothing.
    panel.moveAllToListenArea();
    QVERIFY(m_popovers.calls.isEmpty());
}

void TestListPanels::bystanderRowsFollowTheRefresh()
{
    TQLiveBystanderControlPanel panel;
    QQuickItem *root = open(QStringLiteral("BystanderPanel.qml"), "bystanderControlPanel", &panel);
    QVERIFY(root);
    const std::vector<CParticipantBean *> five = people(5, true);
    panel.showSelf(5, new TQPopoverRequestLiveBystanderData("1", five), 900, &m_popovers);
    QVERIFY(root->isVisible());
    QTRY_COMPARE(visibleItems(root, "bystanderRow").size(), 5);
    QCOMPARE(root->findChild<QQuickItem *>("bystanderTitle")->property("text").toString(),
             QStringLiteral("旁听列表（5人)"));
    QVERIFY(!saveTestPicture(grabQuickView(m_view.get()), QStringLiteral("bystander_list")).isEmpty());
    QQuickItem *firstRow = visibleItems(root, "bystanderRow").first();

    // Three of them: the first rows stay and take the new entries, the rest go.
    QSignalSpy update(&panel, &TQLiveBystanderControlPanel::updateBystanders);
    const std::vector<CParticipantBean *> three(five.begin() + 2, five.end());
    TQLiveBystanderControlPanel::refreshData(new TQPopoverRequestLiveBystanderData("1", three));
    const QJsonArray entries = update.first().first().toJsonObject().value("bystanders").toArray();
    QCOMPARE(entries.size(), 3);
    QJsonObject expected = three.front()->toJson();
    expected.insert("nickName", "昵称2");
    expected.insert("remarkName", "学生30003");
    QCOMPARE(entries.first().toObject(), expected);
    QTRY_COMPARE(visibleItems(root, "bystanderRow").size(), 3);
    QCOMPARE(visibleItems(root, "bystanderRow").first(), firstRow);
    QCOMPARE(firstRow->property("remarkName").toString(), QStringLiteral("学生30003"));
    // ...and that person's own avatar, not the one of whom it showed before.
    QCOMPARE(firstRow->property("imagePath").toString(), QStringLiteral("qrc:/res/default_avatar/default_avatar_3.png"));
    QCOMPARE(root->findChild<QQuickItem *>("bystanderTitle")->property("text").toString(),
             QStringLiteral("旁听列表（3人)"));

    // A click beside the list hides it.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(880, 580));
    QVERIFY(!root->isVisible());
}

void TestListPanels::refreshWithoutAPanelDoesNothing()
{
    {
        TQBlackRoomControlPanel blackRoom;
        TQLiveBystanderControlPanel bystanders;
        QCOMPARE(TQBlackRoomControlPanel::current(), &blackRoom);
        QCOMPARE(TQLiveBystanderControlPanel::current(), &bystanders);
    }
    QVERIFY(!TQBlackRoomControlPanel::current());
    QVERIFY(!TQLiveBystanderControlPanel::current());
    // The records are deleted (ASan would report a leak or a double delete).
    TQBlackRoomControlPanel::refreshData(new TQPopoverRequestBlackRoomData("1", people(1, true)));
    TQLiveBystanderControlPanel::refreshData(new TQPopoverRequestLiveBystanderData("1", people(1, true)));
}

QTEST_MAIN(TestListPanels)
#include "tst_listpanels.moc"
