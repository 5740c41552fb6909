// The classroom controls of a live class as the teacher uses them: mouse
// clicks on the class page's own items open the popovers (a student's tile
// opens his card, which the status tick keeps up to date and "×" closes; her
// own picture opens her panel where she clicked; the black-room and
// bystander entries open theirs), and the top menu's interaction items are
// refused with the boxes the dispatcher shows. The class of the harness:
// stand-in service, stand-in SDK with simulated students, the page shown
// offscreen.

#include "ClassHarness.h"
#include "SimStudent.h"
#include "TestPictures.h"
#include "VisibleQuickItem.h"

#include "common/remoteconfig/LiveConfig.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/popover/TQBlackRoomControlPanel.h"
#include "modules/live/userlist/TQUserListManager.h"
#include "modules/live/popover/TQLiveBystanderControlPanel.h"
#include "modules/live/popover/TQLivePopoverManager.h"
#include "modules/live/popover/TQPopoverRequestBlackRoomData.h"
#include "modules/live/popover/TQPopoverRequestLiveBystanderData.h"
#include "modules/live/popover/TQStudentControlDialog.h"
#include "modules/live/popover/TQTeacherControlPanel.h"
#include "modules/login/LoginManager.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QScopeGuard>
#include <QtTest>

namespace {

constexpr int kStudent = 20001;
constexpr int kWaitMs = 15000;

// The first visible item of that name below `under` that also passes `also`.
QQuickItem *find(QQuickItem *under, const QString &name, const std::function<bool(QQuickItem *)> &also = nullptr)
{
    return visibleQuickItem(under, name, also);
}

// A click in the middle of `item`, on the window or widget that shows it.
template <class Surface>
void clickIn(Surface *surface, QQuickItem *item)
{
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// Clicks the student's video tile once he has one (an online student gets a
// seat in the video room) and the list has placed it: the next frame after
// it appeared. False when no tile came.
bool clickStudentTile(QQuickView *view, int userId)
{
    QQuickItem *tile = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                tile = find(view->rootObject(), QStringLiteral("studentVideo"),
                            [&](QQuickItem *v) { return v->property("userID").toInt() == userId; });
                return tile != nullptr;
            },
            kWaitMs))
        return false;
    QSignalSpy frame(view, &QQuickWindow::afterRendering);
    view->update();
    if (!frame.wait())
        return false;
    clickIn(view, tile);
    return true;
}

} // namespace

class TestClassPopovers : public QObject
{
    Q_OBJECT

private slots:
    void studentTileOpensHisCard();
    void cardMovesTheStudent();
    void teacherAndListEntriesOpenTheirPanels();
    void topMenuRefusals();
};

void TestClassPopovers::studentTileOpensHisCard()
{
    ClassHarness harness;
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    QVERIFY(harness.addStudent(kStudent));
    TQLivePopoverManager *popovers = window->context()->m_pPopoverManager;
    QVERIFY(!popovers->studentDialog());
    QVERIFY(clickStudentTile(window->quickView(), kStudent));
    QPointer<TQStudentControlDialog> card = popovers->studentDialog();
    QVERIFY(card);
    QTRY_VERIFY(card->isVisible());
    QCOMPARE(card->userId(), kStudent);
    QCOMPARE(card->parentWidget(), window);
    QVERIFY(card->isStudentOnline());
    auto *panel = card->findChild<QQuickWidget *>();
    QVERIFY(panel && panel->rootObject());
    QQuickItem *name = panel->rootObject()->findChild<QQuickItem *>(QStringLiteral("studentName"));
    QCOMPARE(name->property("text").toString(), QStringLiteral("小明（三班）"));

    // A second a status tick: the card follows the student.
    QSignalSpy updates(card.data(), &TQStudentControlDialog::updateStudentData_signal);
    TQDataModelBean::m_pOngoingCourse->getParticipant(kStudent)->goldCupNum = 5;
    QVERIFY(updates.wait(3000));
    QCOMPARE(updates.last().first().toJsonObject().value("numOfGold").toInt(), 5);
    QCOMPARE(updates.last().first().toJsonObject().value("classType").toString(), QStringLiteral("2"));
    QVERIFY(!saveTestPicture(card->grab().toImage(), QStringLiteral("student_card")).isEmpty());

    // "×" closes it, and it goes.
    QQuickItem *close = panel->rootObject()->findChild<QQuickItem *>(QStringLiteral("closeButton"));
    QVERIFY(close);
    clickIn(panel, close);
    QTRY_VERIFY(card.isNull());
    QVERIFY(!popovers->studentDialog());
    QVERIFY(harness.close());
}

// The card's controls move him as the teacher asks: the award's animation
// plays, "关进黑屋" (confirmed with its first button) shuts him in, the
// black room's list shows him, and "移出小黑屋" there (confirmed with "移过去")
// lets him out. His own client hears where he sits from the class snapshot.
void TestClassPopovers::cardMovesTheStudent()
{
    ClassHarness harness;
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    SimStudent *sim = harness.addStudent(kStudent);
    QVERIFY(sim);
    QQuickView *view = window->quickView();
    QVERIFY(clickStudentTile(view, kStudent));
    TQLivePopoverManager *popovers = window->context()->m_pPopoverManager;
    QPointer<TQStudentControlDialog> card = popovers->studentDialog();
    QVERIFY(card);
    auto *panel = card->findChild<QQuickWidget *>();
    QVERIFY(panel && panel->rootObject());
    const auto clickOnCard = [&](const char *name) {
        QQuickItem *control = panel->rootObject()->findChild<QQuickItem *>(QLatin1String(name));
        QVERIFY(control && control->isVisible());
        clickIn(panel, control);
    };
    QTRY_VERIFY(panel->rootObject()->findChild<QQuickItem *>(QStringLiteral("toBlackRoom"))->isVisible());
    QTRY_COMPARE(panel->rootObject()->findChild<QQuickItem *>(QStringLiteral("studentName"))->property("text"),
                 QVariant(QStringLiteral("小明（三班）")));
    // The card as drawn once its panel shows the student. Grabbing the
    // widget paints the panel's last frame, which may be older than the
    // name: ask the panel's scene for a frame and wait for that one.
    QSignalSpy drawn(panel->quickWindow(), &QQuickWindow::afterRendering);
    panel->quickWindow()->update();
    QVERIFY(drawn.wait());
    QVERIFY(!saveTestPicture(card->grab().toImage(), QStringLiteral("student_card_in_class")).isEmpty());

    QSignalSpy award(window, &TQLiveBroadCastActivity::showAward_signal);
    clickOnCard("award");
    QCOMPARE(award.size(), 1);
    QCOMPARE(award.first().at(0).toLongLong(), qint64(kStudent));

    CParticipantBean *student = TQDataModelBean::m_pOngoingCourse->getParticipant(kStudent);
    harness.answerDialogs(ModalAnswerer::PressFirst);
    clickOnCard("toBlackRoom");
    QTRY_VERIFY(TQDataModelBean::m_pOngoingCourse->getParticipant(kStudent)->mInsideBlackroom);
    student = TQDataModelBean::m_pOngoingCourse->getParticipant(kStudent);
    QVERIFY(!student->mSelectedToVideoRoom);
    QVERIFY(!window->userListManager()->hasRemoteUser(kStudent));
    QVERIFY(harness.dialogTexts().contains(
        QStringLiteral("|是否要将此学生关进小黑屋。（除非您把他拉出来，他不会有声音和视频的交流）|我知道了,取消")));
    const QString inside = QStringLiteral(",(%1)").arg(kStudent);
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const SimStudent::Envelope &e : sim->envelopes())
                if (e.tqMsg.startsWith(QLatin1String("[-1,109,")) && e.tqMsg.contains(inside))
                    return true;
            return false;
        },
        kWaitMs));
    card->close();
    QTRY_VERIFY(card.isNull());

    // The black room's list, and "移出小黑屋" on his row.
    clickIn(view, find(view->rootObject(), QStringLiteral("blackRoomBox")));
    QQuickItem *letOut = nullptr;
    QTRY_VERIFY((letOut = find(view->rootObject(), QStringLiteral("letOut"))) != nullptr);
    QVERIFY(!saveTestPicture(grabQuickView(view), QStringLiteral("black_room_in_class")).isEmpty());
    clickIn(view, letOut);
    QTRY_VERIFY(!TQDataModelBean::m_pOngoingCourse->getParticipant(kStudent)->mInsideBlackroom);
    QVERIFY(harness.dialogTexts().contains(QStringLiteral("|把学生小明（三班）移到听课区？|移过去,取消")));
    QVERIFY(harness.close());
}

void TestClassPopovers::teacherAndListEntriesOpenTheirPanels()
{
    ClassHarness harness;
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    QQuickView *view = window->quickView();
    TQLivePopoverManager *popovers = window->context()->m_pPopoverManager;

    // Her own picture: her panel, where she clicked. Her uploaded head
    // picture's address is one the service no longer has.
    const QString withdrawn = QStringLiteral("/files/avatar/withdrawn.png");
    LiveConfig::getInstance()->user_uploaded_live_profile = harness.service().baseUrl() + withdrawn;
    const auto forget = qScopeGuard([] { LiveConfig::getInstance()->user_uploaded_live_profile.clear(); });
    QSignalSpy teacher(popovers->teacherPanel(), &TQTeacherControlPanel::showTeacherControlPanel_signal);
    QQuickItem *picture = find(view->rootObject(), QStringLiteral("teacherVideo"));
    QVERIFY(picture);
    clickIn(view, picture);
    QCOMPARE(teacher.size(), 1);
    QCOMPARE(popovers->teacherPanel()->getUserId(), LoginManager::getUserID().toInt());
    QVERIFY(!popovers->popoverPosition().isNull());
    QCOMPARE(teacher.first().at(0).toInt(), popovers->popoverPosition().x());
    // Her panel covers the page; a click beside it closes it.
    QQuickItem *teacherPanel = find(view->rootObject(), QStringLiteral("teacherControlPanel"));
    QVERIFY(teacherPanel);
    QVERIFY(teacherPanel->isVisible());
    // "我的头像" shows the picture the settings show for none, not an empty
    // square.
    QQuickItem *ownHead = find(teacherPanel, QStringLiteral("headOwn"));
    QVERIFY(ownHead);
    QTRY_VERIFY(!harness.service().requestsTo(withdrawn).isEmpty());
    QQuickItem *preview = find(ownHead, QStringLiteral("preview"));
    QVERIFY(preview);
    const QRect area = preview->mapRectToScene(QRectF(1, 1, preview->width() - 2, preview->height() - 2)).toAlignedRect();
    QString difference;
    QTRY_VERIFY2((difference = differenceFrom(grabQuickView(view), area, QImage(QStringLiteral(":/res/defaultUser.png"))))
                     .isEmpty(),
                 qPrintable(difference));
    QVERIFY(!saveTestPicture(grabQuickView(view), QStringLiteral("teacher_panel_own_head_missing")).isEmpty());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->width() - 5, view->height() - 5));
    QVERIFY(!teacherPanel->isVisible());

    // The black room: empty, a box says so; with a student, his list.
    QSignalSpy blackRoom(popovers->blackRoomPanel(), &TQBlackRoomControlPanel::showBlackRoom_signal);
    QQuickItem *blackRoomEntry = find(view->rootObject(), QStringLiteral("blackRoomBox"));
    QVERIFY(blackRoomEntry);
    clickIn(view, blackRoomEntry);
    QTRY_COMPARE(harness.dialogTexts(), QStringList{QStringLiteral("|没有学生在黑屋|确定")});
    QCOMPARE(blackRoom.size(), 0);
    CParticipantBean *inside = TQDataModelBean::m_pOngoingCourse->getParticipant(20002);
    inside->mInsideBlackroom = true;
    clickIn(view, blackRoomEntry);
    QCOMPARE(blackRoom.size(), 1);
    auto *record = dynamic_cast<TQPopoverRequestBlackRoomData *>(popovers->blackRoomPanel()->requestData());
    QVERIFY(record);
    QCOMPARE(record->participants, std::vector<CParticipantBean *>{inside});
    // The list covers the page; a click beside it closes it.
    QQuickItem *blackRoomList = find(view->rootObject(), QStringLiteral("blackRoomPanel"));
    QVERIFY(blackRoomList);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->width() - 5, view->height() - 5));
    QVERIFY(!blackRoomList->isVisible());

    // The bystanders' badge, once the status tick counted them.
    QSignalSpy bystanders(popovers->bystanderPanel(), &TQLiveBystanderControlPanel::showBystanderPanel_signal);
    QQuickItem *badge = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (badge = find(view->rootObject(), QStringLiteral("bystanderBadge"))); },
                            kWaitMs));
    clickIn(view, badge);
    QCOMPARE(bystanders.size(), 1);
    QVERIFY(dynamic_cast<TQPopoverRequestLiveBystanderData *>(popovers->bystanderPanel()->requestData()));
    QCOMPARE(dynamic_cast<TQPopoverRequestLiveBystanderData *>(popovers->bystanderPanel()->requestData())
                 ->participants.size(),
             size_t(TQDataModelBean::m_pOngoingCourse->bystanders.size()));
    QVERIFY(harness.close());
}

void TestClassPopovers::topMenuRefusals()
{
    ClassHarness harness;
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    QQuickView *view = window->quickView();
    const auto menuItem = [&](const char *name) { return find(view->rootObject(), QLatin1String(name)); };

    // No student came: the exercises and the random pick wait for some.
    clickIn(view, menuItem("choiceQuestionItem"));
    clickIn(view, menuItem("randomSelectItem"));
    clickIn(view, menuItem("signInItem"));
    QTRY_COMPARE(harness.dialogTexts(),
                 (QStringList{QStringLiteral("|还没有学生来上课，等学生进来之后再开始做练习吧。|知道了"),
                              QStringLiteral("|在线人数不足2人，不能进行随机选。|知道了"),
                              QStringLiteral("|还没有学生来上课，等学生进来之后再开始签到吧。|知道了")}));

    // Not a live class (a rehearsal's course): every control is refused
    // with a notice that closes itself.
    TQDataModelBean::m_pOngoingCourse->mPlayMode = 2;
    clickIn(view, menuItem("competitiveAnswerItem"));
    QCOMPARE(ClassHarness::openNotices(), QStringList{QStringLiteral("|录播课，无法使用语音")});
    QCOMPARE(harness.dialogTexts().size(), 3);
    QVERIFY(harness.close());
}

QTEST_MAIN(TestClassPopovers)
#include "tst_classpopovers.moc"
