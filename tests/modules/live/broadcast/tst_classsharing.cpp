// The class window's picture work beside the board, through the class harness
// against the stand-in service and the stand-in real-time SDK: the share's
// refusals; the share opened from the bar's "屏幕共享", its compact
// stay-on-top window (the same native window, still showing the student
// list and its stop control, saved as a picture) and "退出共享" clicked there
// restoring the class exactly; a stop while no camera player exists; the
// camera full-screen switch with an injected camera list; the screenshot
// tool opened from "截图" and left or taken with the mouse and the keys;
// and class moments: their grab, upload and report as the stand-in service
// receives them, two overlapping uploads answered in reverse order, and a
// failed grab that does not block the next moment.
#include "ClassHarness.h"
#include "ClassroomDialogKit.h"
#include "SimStudent.h"
#include "TestLogCapture.h"
#include "TestPictures.h"
#include "ToastTexts.h"
#include "TopLevelWidgets.h"

#include "base/dialog/CMessageBox.h"
#include "common/remoteconfig/LiveConfig.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQShapeAbstract.h"
#include "modules/live/sharescreen/CScreenRecordTool.h"
#include "modules/live/sharescreen/TQSelectRectWidget.h"
#include "modules/live/sharescreen/TQShareScreenManager.h"
#include "modules/live/videocard/TQVideoCardPlayerLayout.h"
#include "modules/live/videoprocess/camera/TQCameraPlayer.h"
#include "platform/http/ApiPaths.h"
#include "utils/network/CFileDownloader.h"
#include "utils/widgets/CClickLabel.h"
#include "utils/widgets/CustomLabel.h"
#include "utils/text/TextMetrics.h"
#include "utils/screenShot/CScreenShot.h"
#include "utils/screenShot/CScreenShotTool.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QWindow>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

QQuickItem *pageItem(TQLiveBroadCastActivity *window, const char *name)
{
    return window->quickView()->rootObject()->findChild<QQuickItem *>(QLatin1String(name));
}

// A left click in the middle of a shown item of the class page.
void clickItem(QQuickView *view, QQuickItem *item)
{
    QVERIFY(item && item->isVisible());
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre);
}

// The moments the service received, as "user id|image url".
QStringList reportedMoments(const StandInService &service)
{
    QStringList moments;
    for (const StandInService::Request &request : service.requestsTo(ApiPaths::kPushScheduleMoments)) {
        const QJsonArray array = QJsonDocument::fromJson(request.formValue(QStringLiteral("moments")).toUtf8()).array();
        for (const QJsonValue &value : array) {
            const QJsonObject moment = value.toObject();
            moments << moment.value(QStringLiteral("user_id")).toString() + QLatin1Char('|')
                           + moment.value(QStringLiteral("tmp_image_url")).toString();
        }
    }
    return moments;
}

// A live class that teaches, ready for a test to act on.
TQLiveBroadCastActivity *openTeachingClass(ClassHarness &harness)
{
    // The share's notice has one button.
    harness.answerDialogs(ModalAnswerer::PressFirst);
    return harness.openTeaching();
}

} // namespace

class TestClassSharing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void shareRefusals_data();
    void shareRefusals();
    void shareRoundTripRestoresTheWindow();
    void shareStopWithoutCameraPlayer();
    void shareKeepsTheBoardSizeAndThePlace();
    void sharedPicturesReachTheStudents();
    void sharedVideoGoesToTheEngine();
    void shareRefusedWithoutAScreenPicture();
    void cameraFullScreen_data();
    void cameraFullScreen();
    void screenshotGestures();
    void awardsWithinTheGrabDelayMakeOneMoment();
    void overlappingUploadsKeepTheirStudents();
    void failedGrabDoesNotBlockTheNextMoment();

private:
    // The teaching class the rows of one test function share (opening a
    // class for each row was most of their time), or null.
    TQLiveBroadCastActivity *sharedClass();
    std::unique_ptr<ClassHarness> m_shared;
    QByteArray m_sharedBy;
    // Set by a row that leaves the shared class other than a fresh class
    // is: the next row opens a class of its own.
    bool m_sharedSpent = false;
};

TQLiveBroadCastActivity *TestClassSharing::sharedClass()
{
    if (!m_shared) {
        m_shared = std::make_unique<ClassHarness>();
        m_sharedBy = QTest::currentTestFunction();
        if (!m_shared->isReady() || !openTeachingClass(*m_shared)) {
            m_shared.reset();
            return nullptr;
        }
    }
    return m_shared->window();
}

void TestClassSharing::init()
{
    // Only one class may be open at a time: the shared one closes before the
    // next function opens its own. The course goes with its class.
    if (m_shared && m_sharedBy != QTest::currentTestFunction())
        m_shared.reset();
    if (!m_shared) {
        delete TQDataModelBean::m_pOngoingCourse;
        TQDataModelBean::m_pOngoingCourse = nullptr;
    }
    m_sharedSpent = false;
    TQLiveBroadCastActivity::setCameraListProvider([] { return QStringList{QStringLiteral("/dev/video0")}; });
}

void TestClassSharing::cleanup()
{
    TQLiveBroadCastActivity::setCameraListProvider({});
    clearAllToasts();
    if (m_shared && (QTest::currentTestFailed() || m_sharedSpent))
        m_shared.reset();
    // The notice a refusal left open would be the next row's.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<CMessageBox *>(widget);
        if (box && box->isVisible() && !box->isModal())
            box->close();
    }
}

void TestClassSharing::cleanupTestCase()
{
    m_shared.reset();
}

void TestClassSharing::shareRefusals_data()
{
    QTest::addColumn<int>("priceType");
    QTest::addColumn<int>("rtm");
    QTest::addColumn<bool>("randomPick");
    QTest::addColumn<QString>("notice");

    QTest::newRow("speed mode") << 1 << 2 << false << QStringLiteral("|极速模式下，无法使用共享屏幕");
    QTest::newRow("random pick running") << 0 << 0 << true << QStringLiteral("|请先结束随机选，然后使用共享屏幕");
    // Image-video mode shares pictures instead of video.
    QTest::newRow("image-video mode") << 2 << 0 << false << QString();
    QTest::newRow("video course") << 0 << 0 << false << QString();
}

void TestClassSharing::shareRefusals()
{
    QFETCH(int, priceType);
    QFETCH(int, rtm);
    QFETCH(bool, randomPick);
    QFETCH(QString, notice);

    // The refusals share a class: each sets the course's mode it needs, and
    // a refusal leaves nothing behind. A share's manager, made once with the
    // mode of its course, stays with the class: the row that made one hands
    // a fresh class to the next.
    TQLiveBroadCastActivity *window = sharedClass();
    QVERIFY(window);
    ClassHarness &harness = *m_shared;
    QVERIFY(!window->shareScreenManager());
    QCOMPARE(ClassHarness::openNotices(), QStringList());
    const int boxesBefore = harness.dialogTexts().size();
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    QVERIFY(!course->mShareDialogOpen);
    course->price_type = priceType;
    course->rtm = rtm;
    // Only its presence is looked at.
    static char runningPick;
    if (randomPick)
        window->context()->m_pRunningRandomSelect = reinterpret_cast<TQRandomSelectLayout *>(&runningPick);

    window->startShareScreen();
    window->context()->m_pRunningRandomSelect = nullptr;
    m_sharedSpent = window->shareScreenManager() != nullptr;

    if (!notice.isEmpty()) {
        QCOMPARE(ClassHarness::openNotices(), QStringList{notice});
        QVERIFY(harness.dialogTexts().mid(boxesBefore).isEmpty());
        QVERIFY(!window->shareScreenManager());
        QVERIFY(!course->mShareDialogOpen);
        return;
    }
    QCOMPARE(harness.dialogTexts().mid(boxesBefore),
             QStringList{QStringLiteral(
                 "|如果学生反应分享屏幕模糊，您可以适当缩小分享区域，聚焦到您要分享的区域。|开始分享")});
    QVERIFY(window->shareScreenManager());
    QVERIFY(window->shareScreenManager()->isSelectRectVisible());
    QVERIFY(course->mShareDialogOpen);
    window->shareScreenManager()->requestStopShare();
}

void TestClassSharing::shareRoundTripRestoresTheWindow()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = openTeachingClass(harness);
    QVERIFY(window);
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    TQCameraPlayer *camera = window->context()->m_pCameraPlayer;
    QVERIFY(camera);
    camera->startPreview();
    course->mTeacherVideoOff = false;

    QQuickView *view = window->quickView();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    const QSize size = window->size();
    const QSize minimum(700, 500);
    window->setMinimumSize(minimum);
    const Qt::WindowFlags flags = window->windowFlags();
    QWindow *const native = window->windowHandle();
    QQuickItem *userList = pageItem(window, "userListLayout");
    QVERIFY(userList);
    QSignalSpy ui(window, &TQLiveBroadCastActivity::switchScreenShareUI);

    // "屏幕共享" on the bar; the notice is answered "开始分享".
    clickItem(view, pageItem(window, "shareScreenItem"));
    TQShareScreenManager *share = window->shareScreenManager();
    QVERIFY(share);
    QVERIFY(share->isSelectRectVisible());
    QCOMPARE(ui.count(), 1);
    QCOMPARE(ui.at(0).at(0).toBool(), true);
    // The compact window: the student list with the share bar above it,
    // kept on top by its own native window, which still holds the page.
    QCOMPARE(window->minimumSize(), QSize(int(userList->width()), int(userList->y() + userList->height())));
    QCOMPARE(window->maximumSize(), window->minimumSize());
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(window->windowHandle(), native);
    QVERIFY(native->flags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(view->parent(), native);
    QQuickItem *stop = pageItem(window, "stopShareButton");
    QVERIFY(stop && stop->isVisible());
    QTRY_COMPARE(view->size(), window->size());
    const QImage compact = grabQuickView(view);
    QVERIFY(!saveTestPicture(compact, QStringLiteral("share_compact_window")).isEmpty());
    // The share bar's blue and the stop control's white, not a blank strip.
    const QQuickItem *bar = pageItem(window, "shareScreenBar");
    QCOMPARE(compact.pixelColor(bar->mapToScene(QPointF(2, bar->height() / 2)).toPoint()), QColor("#3E629B"));
    QCOMPARE(compact.pixelColor(stop->mapToScene(QPointF(stop->width() / 2, 2)).toPoint()), QColor(Qt::white));

    // The region frame's start button: the students are told about a share
    // and the camera's preview stops meanwhile.
    QTest::mouseClick(share->selectRect()->startButton(), Qt::LeftButton);
    QCOMPARE(course->mTeacherViewMode, 2);
    QVERIFY(!course->mTeacherVideoOff);
    QVERIFY(share->isCameraClosedBeforeShare() == false);
    QVERIFY(!camera->isPreviewing());
    QVERIFY(share->isSharing());

    // "退出共享" on the compact window stops the share and brings the class
    // back whole.
    clickItem(view, stop);
    QCOMPARE(course->mTeacherViewMode, 0);
    QVERIFY(camera->isPreviewing());
    QVERIFY(!course->mTeacherVideoOff);
    QVERIFY(!share->isSharing());
    QVERIFY(!share->isSelectRectVisible());
    QCOMPARE(ui.count(), 2);
    QCOMPARE(ui.at(1).at(0).toBool(), false);
    QCOMPARE(window->size(), size);
    QCOMPARE(window->minimumSize(), minimum);
    QCOMPARE(window->maximumSize(), QSize(16777215, 16777215));
    QCOMPARE(window->windowFlags(), flags);
    QCOMPARE(window->windowHandle(), native);
    QVERIFY(!(native->flags() & Qt::WindowStaysOnTopHint));
    QVERIFY(!course->mShareDialogOpen);
    QVERIFY(!stop->isVisible());
    QTRY_COMPARE(view->size(), size);
    QVERIFY(pageItem(window, "drawArea")->isVisible());
    QVERIFY(pageItem(window, "topMenuItem")->isVisible());

    // A second share reuses the manager.
    clickItem(view, pageItem(window, "shareScreenItem"));
    QCOMPARE(window->shareScreenManager(), share);
    QVERIFY(share->isSelectRectVisible());
    share->requestStopShare();

    // The manager and its region frame go with the window.
    QPointer<TQShareScreenManager> manager(share);
    QPointer<QWidget> frame(share->selectRect());
    QVERIFY(harness.close());
    QVERIFY(manager.isNull());
    QVERIFY(frame.isNull());
}

// While the window is folded to the share's compact window the students are
// still told the board's real size; the region frame's "退出共享" is whole,
// and "退出共享" brings the class back where the teacher had put it.
void TestClassSharing::shareKeepsTheBoardSizeAndThePlace()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = openTeachingClass(harness);
    QVERIFY(window);
    SimStudent *student = harness.addStudent(20001);
    QVERIFY(student);
    QQuickView *view = window->quickView();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    window->move(150, 90);
    QTRY_COMPARE(window->pos(), QPoint(150, 90));
    QQuickItem *board = pageItem(window, "drawLayout");
    QVERIFY(board && board->width() > 0 && board->height() > 0);
    const QSize boardSize(int(board->width()), int(board->height()));
    QVERIFY(snapshotSeen(*student, [&boardSize](const TQSessionStatus &s) {
        return QSize(s.boardWidth, s.boardHeight) == boardSize;
    }));

    TQDrawManager *manager = window->drawManager();
    QVERIFY(manager);
    const QSize laidOut = manager->visibleSize();
    TestLogCapture log;
    clickItem(view, pageItem(window, "shareScreenItem"));
    TQShareScreenManager *share = window->shareScreenManager();
    QVERIFY(share && share->isSelectRectVisible());
    QTest::mouseClick(share->selectRect()->startButton(), Qt::LeftButton);
    QVERIFY(share->isSharing());
    // Folded to the student list, the window settles its size: the board,
    // out of sight, keeps its layout, and no layer is drawn at a size below
    // zero (which the log called an error, once per layer and redraw).
    QVERIFY(logged(log, QStringLiteral("drawAreaSizeChanged size ")));
    QCOMPARE(manager->visibleSize(), laidOut);
    QCOMPARE(log.messages().filter(QStringLiteral("errrrrrrrrrr")), QStringList());
    // The share's start is told at once; every snapshot since says the board.
    const size_t before = snapshotsOf(*student).size();
    QVERIFY(QTest::qWaitFor([&] { return snapshotsOf(*student).size() >= before + 2; }, kWaitMs));
    const auto during = snapshotsOf(*student);
    for (size_t i = before; i < during.size(); ++i)
        QCOMPARE(QSize(during[i]->boardWidth, during[i]->boardHeight), boardSize);

    CustomLabel *quit = share->selectRect()->quitText();
    QVERIFY(quit->isVisible());
    QVERIFY2(quit->width() >= quit->fontMetrics().horizontalAdvance(quit->text()),
             qPrintable(QStringLiteral("%1 < %2").arg(quit->width()).arg(quit->fontMetrics().horizontalAdvance(quit->text()))));
    QVERIFY(quit->parentWidget()->rect().contains(quit->geometry()));
    // Away from the frame's right edge by a unit, as the dot is from its
    // left edge; the unit as the layout measures it.
    const int unit = layoutUnit().height();
    QVERIFY(unit > 0);
    const QWidget *titleBar = quit->parentWidget();
    const int rightMargin = titleBar->width() - (quit->geometry().right() + 1);
    QVERIFY2(rightMargin >= unit, qPrintable(QStringLiteral("%1 < %2").arg(rightMargin).arg(unit)));
    const QImage frameSeen = share->selectRect()->grab().toImage();
    QVERIFY(!saveTestPicture(frameSeen, QStringLiteral("share_region_frame")).isEmpty());
    // What she sees there: nothing of the red text within that margin.
    const QPoint barAt = titleBar->mapTo(share->selectRect(), QPoint(0, 0));
    for (int x = titleBar->width() - rightMargin; x < titleBar->width(); ++x)
        for (int y = 0; y < titleBar->height(); ++y) {
            const QColor c = frameSeen.pixelColor(barAt + QPoint(x, y));
            QVERIFY2(c.red() - c.blue() < 60, qPrintable(QStringLiteral("red at %1,%2").arg(x).arg(y)));
        }

    clickItem(view, pageItem(window, "stopShareButton"));
    QVERIFY(!share->isSharing());
    QTRY_COMPARE(window->pos(), QPoint(150, 90));
    QCOMPARE(manager->visibleSize(), laidOut);
    QCOMPARE(log.messages().filter(QStringLiteral("errrrrrrrrrr")), QStringList());
    QVERIFY(harness.close());
}

void TestClassSharing::shareStopWithoutCameraPlayer()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = openTeachingClass(harness);
    QVERIFY(window);
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    // As before teaching: no camera player yet, and the camera counted as on.
    TQLiveBroadCastContext *context = window->context();
    TQCameraPlayer *camera = context->m_pCameraPlayer;
    context->m_pCameraPlayer = nullptr;
    course->mTeacherVideoOff = false;

    window->startShareScreen();
    TQShareScreenManager *share = window->shareScreenManager();
    QTest::mouseClick(share->selectRect()->startButton(), Qt::LeftButton);
    QCOMPARE(course->mTeacherViewMode, 2);
    share->requestStopShare();
    QCOMPARE(course->mTeacherViewMode, 0);
    QVERIFY(!course->mTeacherVideoOff);
    QVERIFY(!share->isSelectRectVisible());
    context->m_pCameraPlayer = camera;
}

void TestClassSharing::sharedPicturesReachTheStudents()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = openTeachingClass(harness);
    QVERIFY(window);
    SimStudent *student = harness.addStudent(20001);
    QVERIFY(student);
    // An image-mode course sends the region as JPEG pictures through the
    // message channel.
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    course->price_type = 2;
    QImage screen(1000, 600, QImage::Format_RGB32);
    screen.fill(QColor(30, 160, 90));
    TQShareScreenManager::setScreenGrabber([&screen](QWidget *, const QRect &) { return screen; });

    clickItem(window->quickView(), pageItem(window, "shareScreenItem"));
    TQShareScreenManager *share = window->shareScreenManager();
    QVERIFY(share && share->isImageMode());
    TQSelectRectWidget *frame = share->selectRect();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QTest::mouseClick(frame->startButton(), Qt::LeftButton);
    // The teacher's camera pictures travel the same channel in an
    // image-mode course: the region is the picture of the region's size.
    QImage received;
    const auto regionReceived = [&] {
        for (const SimStudent::Image &picture : student->images()) {
            received = QImage::fromData(picture.bytes, "JPG");
            if (received.size() == QSize(1232, 780))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(regionReceived(), 20000);
    const QColor middle = received.pixelColor(616, 390);
    QVERIFY2(qAbs(middle.green() - 160) < 10 && qAbs(middle.red() - 30) < 10, qPrintable(middle.name()));

    // "单选" on the frame's tool bar asks the top menu for a choice question,
    // as its own item would.
    TestLogCapture log;
    QTest::mouseClick(frame->tool()->singleChoiceItem(), Qt::LeftButton);
    QTRY_VERIFY(!log.messages().filter(QStringLiteral("TQTopMenuObject::choiceQuestionClicked")).isEmpty());

    QTest::mouseClick(frame->quitText(), Qt::LeftButton);
    TQShareScreenManager::setScreenGrabber({});
    QVERIFY(!share->isSharing());
    QCOMPARE(course->mTeacherViewMode, 0);
}

void TestClassSharing::sharedVideoGoesToTheEngine()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = openTeachingClass(harness);
    QVERIFY(window);
    // A video course sends the region as external video: the stand-in
    // engine takes the share profile and the pictures, and would log a
    // picture it refused.
    QImage screen(1000, 600, QImage::Format_RGB32);
    screen.fill(QColor(30, 160, 90));
    std::atomic<int> grabs{0};
    TQShareScreenManager::setScreenGrabber([&](QWidget *, const QRect &) {
        ++grabs;
        return screen;
    });
    TestLogCapture log;
    clickItem(window->quickView(), pageItem(window, "shareScreenItem"));
    TQShareScreenManager *share = window->shareScreenManager();
    QVERIFY(share && !share->isImageMode());
    QVERIFY(QTest::qWaitForWindowExposed(share->selectRect()));
    QTest::mouseClick(share->selectRect()->startButton(), Qt::LeftButton);
    QTRY_VERIFY(grabs >= 3);
    QVERIFY(!log.messages().filter(QStringLiteral("dimension.width=820 dimension.height=520")).isEmpty());
    QCOMPARE(log.messages().filter(QStringLiteral("pushVideoFrame")), QStringList());
    QTest::mouseClick(share->selectRect()->quitText(), Qt::LeftButton);
    TQShareScreenManager::setScreenGrabber({});
    QVERIFY(!log.messages().filter(QStringLiteral("dimension.width=240 dimension.height=240")).isEmpty());
}

void TestClassSharing::shareRefusedWithoutAScreenPicture()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = openTeachingClass(harness);
    QVERIFY(window);
    // Where the screen cannot be read (Wayland without X, no screen).
    TQShareScreenManager::setScreenGrabber([](QWidget *, const QRect &) { return QImage(); });
    clickItem(window->quickView(), pageItem(window, "shareScreenItem"));
    TQShareScreenManager::setScreenGrabber({});
    QCOMPARE(ClassHarness::openNotices(), QStringList{QStringLiteral("|无法获取屏幕画面，不能共享屏幕")});
    QVERIFY(!window->shareScreenManager());
    QVERIFY(!TQDataModelBean::m_pOngoingCourse->mShareDialogOpen);
}

void TestClassSharing::cameraFullScreen_data()
{
    QTest::addColumn<bool>("cameras");
    QTest::addColumn<bool>("cameraPlayer");
    QTest::addColumn<bool>("videoCardPlays");
    QTest::addColumn<bool>("previewing");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("toast");

    QTest::newRow("no camera device") << false << true << false << true << QStringLiteral("|当前摄像头不可用")
                                      << QString();
    QTest::newRow("no camera player") << true << false << false << true << QString()
                                      << QStringLiteral("课堂数据初始化中");
    QTest::newRow("video card plays") << true << true << true << true << QString()
                                      << QStringLiteral("当前正在播放视频");
    QTest::newRow("camera off") << true << true << false << false << QString() << QStringLiteral("请先打开摄像头");
    QTest::newRow("switched") << true << true << false << true << QString() << QString();
}

void TestClassSharing::cameraFullScreen()
{
    QFETCH(bool, cameras);
    QFETCH(bool, cameraPlayer);
    QFETCH(bool, videoCardPlays);
    QFETCH(bool, previewing);
    QFETCH(QString, notice);
    QFETCH(QString, toast);

    // The rows share a class: each starts, as a fresh class does, with the
    // camera's tile shown and its preview off (an earlier refusal may have
    // left it on). A video card that played stays paused rather than never
    // played, and a switch puts the teacher on stage and back: such a row
    // hands a fresh class to the next.
    TQLiveBroadCastActivity *window = sharedClass();
    QVERIFY(window);
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    TQLiveBroadCastContext *context = window->context();
    TQCameraPlayer *camera = context->m_pCameraPlayer;
    QVERIFY(camera);
    if (camera->isPreviewing())
        camera->stopPreview();
    QCOMPARE(course->mTeacherViewMode, 0);
    QVERIFY(!camera->isFullScreen());
    QVERIFY(!(window->windowState() & Qt::WindowFullScreen));
    QCOMPARE(window->getVideoCardPlayerLayout()->getPlayState(), 0);
    QCOMPARE(ClassHarness::openNotices(), QStringList());
    m_sharedSpent = videoCardPlays || (notice.isEmpty() && toast.isEmpty());
    if (!cameras)
        TQLiveBroadCastActivity::setCameraListProvider([] { return QStringList(); });
    if (!cameraPlayer)
        context->m_pCameraPlayer = nullptr;
    if (videoCardPlays)
        window->getVideoCardPlayerLayout()->startPlay();
    if (previewing)
        camera->startPreview();
    course->mTeacherAudioMuted = true;
    clearAllToasts();

    window->switchCameraFullScreen();
    context->m_pCameraPlayer = camera;

    QCOMPARE(ClassHarness::openNotices(), notice.isEmpty() ? QStringList() : QStringList{notice});
    QCOMPARE(allToastTexts(), toast.isEmpty() ? QStringList() : QStringList{toast});
    if (!notice.isEmpty() || !toast.isEmpty()) {
        QCOMPARE(course->mTeacherViewMode, 0);
        QVERIFY(!camera->isFullScreen());
        QVERIFY(course->mTeacherAudioMuted);
        return;
    }
    QCOMPARE(course->mTeacherViewMode, 1);
    QVERIFY(camera->isFullScreen());
    QVERIFY(!course->mTeacherAudioMuted);
    QVERIFY(window->windowState() & Qt::WindowFullScreen);

    // Pressed again: back to the tile, whatever the checks would say now.
    camera->stopPreview();
    window->switchCameraFullScreen();
    QCOMPARE(course->mTeacherViewMode, 0);
    QVERIFY(!camera->isFullScreen());
    QVERIFY(!(window->windowState() & Qt::WindowFullScreen));
}

void TestClassSharing::screenshotGestures()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = openTeachingClass(harness);
    QVERIFY(window);
    // The offscreen platform grabs the desktop from the window that covers
    // its whole screen (beyond its edges, past the window's frame).
    window->move(-50, -50);
    QQuickView *view = window->quickView();
    QVERIFY(QTest::qWaitForWindowExposed(view));

    // One class for every gesture (a class takes seconds to open): a
    // selection pasted with "贴到讲义区" (the floating cut, tool 101) or
    // "贴到小黑板" (the copy to the board, tool 100), Enter (the whole
    // picture for the drawing area); Escape or a right click outside any
    // selection leave without one.
    const struct
    {
        const char *gesture;
        int pastedTool; // -1: nothing pasted
    } gestures[] = {{"escape", -1}, {"right", -1}, {"drawing area", 101}, {"blackboard", 100}, {"enter", 101}};
    for (const auto &row : gestures) {
        const QString gesture = QString::fromLatin1(row.gesture);
        TQShapeAbstract *toolBefore = window->drawManager()->currentTool();
        const int typeBefore = toolBefore ? toolBefore->type : -1;
        TestLogCapture log;
        const int uploadsBefore = harness.service().requestsTo(ApiPaths::kUploadTempFile).size();
        clickItem(view, pageItem(window, "screenShotItem"));
        QList<CScreenShot *> shots = topLevelWidgetsOf<CScreenShot>();
        QCOMPARE(shots.size(), 1);
        QPointer<CScreenShot> shot = shots.first();
        QVERIFY(shot->isVisible());
        QCOMPARE(shot->geometry(), QGuiApplication::primaryScreen()->geometry());
        QVERIFY(QTest::qWaitForWindowExposed(shot));
        if (gesture == QLatin1String("escape"))
            QVERIFY(!saveTestPicture(shot->grab().toImage(), QStringLiteral("screenshot_open")).isEmpty());

        const QPoint middle = shot->rect().center();
        if (gesture == QLatin1String("drawing area") || gesture == QLatin1String("blackboard")) {
            // Drag out a selection through the window, then paste it.
            QWindow *handle = shot->windowHandle();
            QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, middle - QPoint(100, 80));
            QTest::mouseMove(handle, middle);
            QTest::mouseMove(handle, middle + QPoint(100, 80));
            QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, middle + QPoint(100, 80));
            QCOMPARE(shot->selection().size(), QSize(200, 160));
            QVERIFY(shot->tool()->isVisible());
            const QString tip = gesture == QLatin1String("blackboard") ? QStringLiteral("贴到小黑板")
                                                                       : QStringLiteral("贴到讲义区");
            CClickLabel *paste = nullptr;
            for (CClickLabel *item : shot->tool()->items())
                if (item->toolTip() == tip)
                    paste = item;
            QVERIFY(paste);
            QTest::mouseClick(paste, Qt::LeftButton);
        } else if (gesture == QLatin1String("right")) {
            QTest::mouseClick(shot, Qt::RightButton, Qt::NoModifier, middle);
        } else {
            QTest::keyClick(shot, gesture == QLatin1String("enter") ? Qt::Key_Enter : Qt::Key_Escape);
        }
        // Whatever the gesture, the tool is gone.
        QTRY_VERIFY2(shot.isNull(), row.gesture);
        QCOMPARE(log.messages().filter(QStringLiteral("CScreenShot::~CScreenShot")).size(), 1);

        TQShapeAbstract *current = window->drawManager()->currentTool();
        if (row.pastedTool >= 0) {
            // The cutting box, and the picture uploaded to the service and
            // kept under its address for the students. The paste reaches
            // the board through its event queue, on a busy machine after
            // the tool has gone.
            const auto pastedTool = [&] {
                current = window->drawManager()->currentTool();
                return current ? current->type : -1;
            };
            QTRY_COMPARE_WITH_TIMEOUT(pastedTool(), row.pastedTool, 20000);
            QTRY_VERIFY2(harness.service().requestsTo(ApiPaths::kUploadTempFile).size() > uploadsBefore, row.gesture);
            // Under the address the service gave this paste's upload.
            const QString url = harness.service().requestsTo(ApiPaths::kUploadTempFile).at(uploadsBefore).keptAddress;
            QVERIFY2(!url.isEmpty(), row.gesture);
            QTRY_VERIFY2(!CFileDownloader::getDownloadedFile(url).isEmpty(), row.gesture);
        } else {
            QCOMPARE(current ? current->type : -1, typeBefore);
            QCOMPARE(harness.service().requestsTo(ApiPaths::kUploadTempFile).size(), uploadsBefore);
        }
    }

    // Without a picture of the desktop "截图" refuses with a toast and leaves
    // nothing open.
    CScreenShot::setDesktopGrabber([](const QSize &) { return QPixmap(); });
    clickItem(view, pageItem(window, "screenShotItem"));
    CScreenShot::setDesktopGrabber({});
    QTRY_VERIFY(toastTextsOf(window).contains(QStringLiteral("无法获取屏幕画面，不能截图")));
    QTRY_VERIFY(topLevelWidgetsOf<CScreenShot>().isEmpty());
}

void TestClassSharing::awardsWithinTheGrabDelayMakeOneMoment()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = openTeachingClass(harness);
    QVERIFY(window);
    harness.service().clearRequests();

    window->startMomentCapture(QStringLiteral("20001"));
    QVERIFY(window->isGrabTimerActive());
    window->startMomentCapture(QStringLiteral("20002"));
    window->grabDrawArea();
    QVERIFY(!window->isGrabTimerActive());
    QTRY_COMPARE(reportedMoments(harness.service()).size(), 1);
    const StandInService::Request upload = harness.service().requestsTo(ApiPaths::kUploadTempFile).first();
    // The first award's, at the address its picture got.
    QCOMPARE(reportedMoments(harness.service()).first(), QStringLiteral("20001|") + upload.keptAddress);
    // The moment picture is a JPEG.
    QVERIFY(!upload.parts.isEmpty());
    bool jpeg = false;
    for (const StandInService::Part &part : upload.parts)
        jpeg = jpeg || part.data.startsWith("\xFF\xD8\xFF");
    QVERIFY(jpeg);
    const QJsonArray sent = QJsonDocument::fromJson(harness.service()
                                                        .requestsTo(ApiPaths::kPushScheduleMoments)
                                                        .first()
                                                        .formValue(QStringLiteral("moments"))
                                                        .toUtf8())
                                .array();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().toObject().keys(), (QStringList{QStringLiteral("tmp_image_url"), QStringLiteral("user_id")}));
    QCOMPARE(harness.service().requestsTo(ApiPaths::kPushScheduleMoments).first().formValue(
                 QStringLiteral("courseScheduleID")),
             QString::number(ClassHarness::kCourseScheduleID));
}

void TestClassSharing::overlappingUploadsKeepTheirStudents()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = openTeachingClass(harness);
    QVERIFY(window);
    StandInService &service = harness.service();
    service.clearRequests();
    // The first picture's reply comes last.
    auto uploads = std::make_shared<std::atomic<int>>(0);
    const QString base = service.baseUrl();
    service.setHandler(ApiPaths::kUploadTempFile, [uploads, base](const StandInService::Request &) {
        const int n = ++*uploads;
        StandInService::Reply reply = StandInService::Reply::ok(
            QJsonObject{{"file_url", QStringLiteral("%1/files/moment%2.jpg").arg(base).arg(n)}});
        reply.delayMs = n == 1 ? 1500 : 0;
        return reply;
    });

    window->startMomentCapture(QStringLiteral("20001"));
    window->grabDrawArea();
    QTRY_COMPARE(uploads->load(), 1);
    QVERIFY(!window->isMomentCapturePending());
    QTest::qWait(300);
    window->startMomentCapture(QStringLiteral("20002"));
    window->grabDrawArea();

    QTRY_COMPARE_WITH_TIMEOUT(reportedMoments(service).size(), 2, 5000);
    QCOMPARE(reportedMoments(service),
             (QStringList{QStringLiteral("20002|%1/files/moment2.jpg").arg(base),
                          QStringLiteral("20001|%1/files/moment1.jpg").arg(base)}));
}

void TestClassSharing::failedGrabDoesNotBlockTheNextMoment()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = openTeachingClass(harness);
    QVERIFY(window);
    harness.service().clearRequests();
    QQuickItem *drawArea = pageItem(window, "drawArea");
    QVERIFY(drawArea);
    const QSizeF size = drawArea->size();

    // An area without size cannot be grabbed.
    drawArea->setSize(QSizeF(0, 0));
    window->startMomentCapture(QStringLiteral("20001"));
    window->grabDrawArea();
    QVERIFY(!window->isMomentCapturePending());
    drawArea->setSize(size);

    window->startMomentCapture(QStringLiteral("20002"));
    QVERIFY(window->isMomentCapturePending());
    window->grabDrawArea();
    QTRY_COMPARE(reportedMoments(harness.service()).size(), 1);
    QCOMPARE(harness.service().requestsTo(ApiPaths::kUploadTempFile).size(), 1);
    QCOMPARE(reportedMoments(harness.service()).first(),
             QStringLiteral("20002|") + harness.service().keptAddresses(ApiPaths::kUploadTempFile).value(0));
}

QTEST_MAIN(TestClassSharing)
#include "tst_classsharing.moc"
