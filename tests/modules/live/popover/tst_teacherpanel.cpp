// The teacher's own popover, native panel and QML together in a real
// QQuickView on the offscreen platform, clicked as the teacher does: each
// control hands its code (or the camera and head operations) to the class,
// the head choices only when the live configuration has what they need, the
// camera button switches at most once a second and shows only with more
// than one camera outside speed mode, the filters only while the camera is
// chosen, and the card keeps clear of the list and the top menu. Then a
// picture of the panel beside the generated camera's preview.

#include "modules/live/popover/TQTeacherControlPanel.h"

#include "QmlTypes.h"
#include "common/remoteconfig/LiveConfig.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/popover/TQPopoverInterface.h"
#include "modules/live/popover/TQPopoverRequestDataStudentIcon.h"
#include "modules/live/popover/TQPopoverRequestDataTeacherIcon.h"
#include "modules/live/popover/TQPopoverResponseData.h"
#include "modules/live/videoprocess/TQPreviewView.h"
#include "modules/live/videoprocess/camera/TQCamera.h"
#include "modules/live/videoprocess/camera/TQCameraPlayer.h"
#include "modules/live/videoprocess/camera/TQVideoProcess.h"
#include "utils/storage/KV.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "CameraSettings.h"
#include "TestPictures.h"

#include <functional>
#include <memory>

namespace {

constexpr int kTeacher = 900;
constexpr int kListRight = 200;
constexpr int kMenuBottom = 60;

// What the panel hands to the class, in order, as short texts.
class RecordingInterface : public TQPopoverInterface
{
public:
    QStringList calls;
    void responseFromPopover(TQPopoverResponseData *response, int) override
    {
        calls << QStringLiteral("%1/%2/%3").arg(response->popoverType).arg(response->responseCode).arg(response->userId);
    }
    void teacherHeadClicked(int code, std::string image) override
    {
        calls << QStringLiteral("head/%1/%2").arg(code).arg(QString::fromStdString(image));
    }
    void changeCamera() override { calls << QStringLiteral("changeCamera"); }
};

// What a row sets up before the panel opens.
struct Setup
{
    int cameras = 1;
    int priceType = 0;
    int cameraOn = 0;
    QString liveProfile;
    QStringList defaults{"http://img/men.png", "http://img/women.png"};
    QString own;
};

} // namespace

Q_DECLARE_METATYPE(Setup)

class TestTeacherPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clicksReachTheClass_data();
    void clicksReachTheClass();
    void nativeRefusals();
    void cameraButton_data();
    void cameraButton();
    void filtersOnlyWithTheCamera_data();
    void filtersOnlyWithTheCamera();
    void ownHeadOfferedOnceUploaded();
    void placement_data();
    void placement();
    void clickOutsideHides();
    void pictureWithTheGeneratedCamera();

private:
    // The QML panel in a shown view, opened at `anchor` for the teacher.
    QQuickItem *open(const Setup &setup, QPoint anchor = QPoint(10, 100), bool muted = false);
    QQuickItem *item(const char *name) const;
    void click(QQuickItem *target);

    std::unique_ptr<CourseDetailBean> m_course;
    std::unique_ptr<TQTeacherControlPanel> m_panel;
    std::unique_ptr<QQuickView> m_view;
    RecordingInterface m_class;
};

void TestTeacherPanel::initTestCase()
{
    registerClassQmlTypes();
}

void TestTeacherPanel::init()
{
    m_course = std::make_unique<CourseDetailBean>(QJsonObject());
    TQDataModelBean::m_pOngoingCourse = m_course.get();
    m_class.calls.clear();
}

void TestTeacherPanel::cleanup()
{
    m_view.reset();
    m_panel.reset();
    TQDataModelBean::m_pOngoingCourse = nullptr;
    m_course.reset();
    TQCamera::setCameraListProvider(TQCamera::CameraListProvider());
}

QQuickItem *TestTeacherPanel::open(const Setup &setup, QPoint anchor, bool muted)
{
    const int cameras = setup.cameras;
    TQCamera::setCameraListProvider([cameras] {
        QStringList list;
        for (int i = 0; i < cameras; ++i)
            list << QStringLiteral("/dev/video%1").arg(i);
        return list;
    });
    m_course->price_type = setup.priceType;
    LiveConfig *config = LiveConfig::getInstance();
    config->camera_on = setup.cameraOn;
    config->live_profile = setup.liveProfile;
    config->default_live_profiles = setup.defaults;
    config->user_uploaded_live_profile = setup.own;
    config->profile_filter = 0;

    m_panel = std::make_unique<TQTeacherControlPanel>();
    m_view = std::make_unique<QQuickView>();
    m_view->rootContext()->setContextProperty(QStringLiteral("teacherControl"), m_panel.get());
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(1100, 700);
    m_view->setSource(QUrl(QStringLiteral("qrc:/Qml/Panel/TeacherControlPanel.qml")));
    m_view->show();
    QQuickItem *root = m_view->rootObject();
    if (!root)
        return nullptr;
    root->setProperty("userListRight", kListRight);
    root->setProperty("topMenuBottom", kMenuBottom);
    auto *record = new TQPopoverRequestDataTeacherIcon;
    record->userId = kTeacher;
    record->isTeacherMuted = muted;
    // Clicks land where a frame drew the card: its rows are laid out and
    // the card placed by its height only in the frame after it opened.
    QSignalSpy frames(m_view.get(), &QQuickWindow::frameSwapped);
    m_panel->showSelf(0, record, kTeacher, &m_class, anchor);
    if (!QTest::qWaitFor([&frames] { return !frames.isEmpty(); }, 5000))
        return nullptr;
    return root;
}

QQuickItem *TestTeacherPanel::item(const char *name) const
{
    // Through the visual tree: a repeater's items are no QObject children.
    std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *under) -> QQuickItem * {
        if (under->objectName() == QLatin1String(name))
            return under;
        for (QQuickItem *child : under->childItems())
            if (QQuickItem *found = find(child))
                return found;
        return nullptr;
    };
    QQuickItem *found = m_view->rootObject() ? find(m_view->rootObject()) : nullptr;
    if (!found)
        qWarning("no item %s", name);
    return found;
}

void TestTeacherPanel::click(QQuickItem *target)
{
    QVERIFY(target);
    QVERIFY2(target->isVisible(), qPrintable(target->objectName()));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier,
                      target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
}

// Clicks -------------------------------------------------------------------------------------

void TestTeacherPanel::clicksReachTheClass_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("calls");
    // Whether the panel is still shown afterwards.
    QTest::addColumn<bool>("shown");

    const Setup plain;
    Setup camera;
    camera.cameraOn = 1;
    Setup speed = camera;
    speed.priceType = 1;
    Setup noCamera;
    noCamera.cameras = 0;
    Setup oneDefault;
    oneDefault.defaults = QStringList{"http://img/men.png"};
    Setup own;
    own.own = QStringLiteral("http://img/own.png");

    // The stage hides the panel either way; the microphone shows on while
    // the teacher is not muted, so the first click turns it off.
    QTest::newRow("stage") << plain << "stageSwitch" << QStringList{"0/11/900"} << false;
    QTest::newRow("microphone") << plain << "voiceSwitch" << QStringList{"0/0/900"} << true;
    // Beauty and mirror start on; the mirror is the camera's, whoever asks.
    QTest::newRow("beauty") << plain << "beautySwitch" << QStringList{"0/74/900"} << true;
    QTest::newRow("mirror") << plain << "mirrorSwitch" << QStringList{"0/77/0"} << true;
    QTest::newRow("camera head") << plain << "headCamera" << QStringList{"head/30/"} << true;
    // In speed mode the class refuses; the click still goes.
    QTest::newRow("camera head in speed mode") << speed << "headCamera" << QStringList{"head/30/"} << true;
    QTest::newRow("camera head already chosen") << camera << "headCamera" << QStringList() << true;
    QTest::newRow("no camera") << noCamera << "headCamera" << QStringList() << true;
    QTest::newRow("male head") << plain << "headMale" << QStringList{"head/31/http://img/men.png"} << true;
    QTest::newRow("female head") << plain << "headFemale" << QStringList{"head/32/http://img/women.png"} << true;
    // The camera goes off without the picture's address too.
    QTest::newRow("female head without its picture") << oneDefault << "headFemale" << QStringList{"head/32/"} << true;
    QTest::newRow("own head") << own << "headOwn" << QStringList{"head/33/http://img/own.png"} << true;
    QTest::newRow("upload") << plain << "headUpload" << QStringList{"head/34/"} << false;
    QTest::newRow("filter 亚灰") << camera << "filter9" << QStringList{"0/42/900"} << true;
    QTest::newRow("filter 清晨") << camera << "filter6" << QStringList{"0/44/900"} << true;
}

void TestTeacherPanel::clicksReachTheClass()
{
    QFETCH(Setup, setup);
    QFETCH(QString, control);
    QFETCH(QStringList, calls);
    QFETCH(bool, shown);

    QQuickItem *root = open(setup);
    QVERIFY(root);
    QVERIFY(root->isVisible());
    click(item(control.toLatin1().constData()));
    QCOMPARE(m_class.calls, calls);
    QCOMPARE(root->isVisible(), shown);
}

// What no click reaches: a record that is not the teacher's, a filter or a
// head the panel does not offer.
void TestTeacherPanel::nativeRefusals()
{
    TQTeacherControlPanel panel;
    LiveConfig::getInstance()->default_live_profiles = QStringList{"http://img/men.png"};
    panel.showSelf(0, new TQPopoverRequestDataTeacherIcon, 0, &m_class, QPoint());
    panel.filterClick(2);
    panel.headClick(5);
    QVERIFY(m_class.calls.isEmpty());

    panel.showSelf(0, new TQPopoverRequestDataStudentIcon, 0, &m_class, QPoint());
    panel.onstageSwitch(true);
    panel.voiceSwitch(true);
    panel.switchBeauty(true);
    panel.filterClick(0);
    QVERIFY(m_class.calls.isEmpty());
    panel.switchMirror(true);
    QCOMPARE(m_class.calls, QStringList{"0/76/0"});
}

// The camera button ---------------------------------------------------------------------------

void TestTeacherPanel::cameraButton_data()
{
    QTest::addColumn<int>("cameras");
    QTest::addColumn<int>("priceType");
    // Empty: the button is hidden.
    QTest::addColumn<QString>("text");

    QTest::newRow("one camera") << 1 << 0 << QString();
    QTest::newRow("two cameras") << 2 << 0 << QStringLiteral("切换摄像头");
    QTest::newRow("three cameras") << 3 << 0 << QStringLiteral("轮换摄像头");
    QTest::newRow("speed mode") << 2 << 1 << QString();
    QTest::newRow("image mode") << 2 << 2 << QString();
}

void TestTeacherPanel::cameraButton()
{
    QFETCH(int, cameras);
    QFETCH(int, priceType);
    QFETCH(QString, text);
    Setup setup;
    setup.cameras = cameras;
    setup.priceType = priceType;
    QVERIFY(open(setup));
    QQuickItem *button = item("cameraButton");
    QVERIFY(button);
    QCOMPARE(button->isVisible(), !text.isEmpty());
    if (text.isEmpty())
        return;
    QCOMPARE(button->property("text").toString(), text);

    // Two clicks within a second switch once; a click after it switches again.
    click(button);
    click(button);
    QCOMPARE(m_class.calls, QStringList{"changeCamera"});
    QTest::qWait(1100);
    click(button);
    QCOMPARE(m_class.calls, (QStringList{"changeCamera", "changeCamera"}));
}

// Filters and head choice -------------------------------------------------------------------------

void TestTeacherPanel::filtersOnlyWithTheCamera_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("filters");

    Setup camera;
    camera.cameraOn = 1;
    Setup speed = camera;
    speed.priceType = 1;
    Setup men;
    men.liveProfile = QStringLiteral("http://img/men.png");
    Setup own;
    own.own = own.liveProfile = QStringLiteral("http://img/own.png");

    QTest::newRow("camera") << camera << "headCamera" << true;
    QTest::newRow("camera stored in speed mode") << speed << QString() << false;
    QTest::newRow("male head") << men << "headMale" << false;
    QTest::newRow("own head") << own << "headOwn" << false;
    QTest::newRow("nothing chosen") << Setup() << QString() << false;
}

void TestTeacherPanel::filtersOnlyWithTheCamera()
{
    QFETCH(Setup, setup);
    QFETCH(QString, selected);
    QFETCH(bool, filters);
    QVERIFY(open(setup));
    for (const char *head : {"headCamera", "headMale", "headFemale", "headOwn"})
        QCOMPARE(item(head)->property("selected").toBool(), selected == QLatin1String(head));
    QCOMPARE(item("filterRow")->isVisible(), filters);
    QCOMPARE(item("filterTitle")->isVisible(), filters);
    QCOMPARE(item("headTitle")->property("text").toString().endsWith("(极速模式下，无法使用摄像头)"),
             setup.priceType == 1);

    // Choosing the camera brings the filters, a head takes them away.
    if (setup.priceType != 0 || filters)
        return;
    click(item("headCamera"));
    QVERIFY(item("filterRow")->isVisible());
    click(item("filter1"));
    QVERIFY(item("filter1")->property("selected").toBool());
    QVERIFY(!item("filter0")->property("selected").toBool());
    click(item("headFemale"));
    QVERIFY(!item("filterRow")->isVisible());
    QCOMPARE(m_class.calls,
             (QStringList{"head/30/", "0/41/900", "head/32/http://img/women.png"}));
}

// "我的头像" is offered with her own picture, and not at all before she
// uploaded one: an empty box that does nothing is no choice.
void TestTeacherPanel::ownHeadOfferedOnceUploaded()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("own.png"));
    QImage own(64, 64, QImage::Format_RGB32);
    own.fill(QColor(0, 160, 80));
    QVERIFY(own.save(picture));

    QVERIFY(open(Setup()));
    QVERIFY(!item("headOwn")->isVisible());
    QVERIFY(item("headUpload")->isVisible());
    // Beside the female head now: nothing empty between them.
    QQuickItem *female = item("headFemale");
    QQuickItem *upload = item("headUpload");
    QVERIFY(upload->x() - (female->x() + female->width()) < female->width() / 2);
    QVERIFY(!saveTestPicture(grabQuickView(m_view.get()), QStringLiteral("teacher_panel_without_own_head")).isEmpty());

    Setup uploaded;
    uploaded.own = QUrl::fromLocalFile(picture).toString();
    QVERIFY(open(uploaded));
    QQuickItem *head = item("headOwn");
    QVERIFY(head->isVisible());
    const QImage shot = grabQuickView(m_view.get());
    QVERIFY(!saveTestPicture(shot, QStringLiteral("teacher_panel_with_own_head")).isEmpty());
    const QPointF centre = head->mapToScene(QPointF(head->width() / 2, head->width() / 2));
    QCOMPARE(shot.pixelColor(centre.toPoint()), QColor(0, 160, 80));
    click(head);
    QCOMPARE(m_class.calls, QStringList{QStringLiteral("head/33/") + uploaded.own});
    QVERIFY(head->property("selected").toBool());
}

// Where the card goes --------------------------------------------------------------------------------

void TestTeacherPanel::placement_data()
{
    QTest::addColumn<QPoint>("anchor");
    QTest::addColumn<bool>("atAnchor");

    QTest::newRow("below the menu") << QPoint(30, 120) << true;
    QTest::newRow("over the menu") << QPoint(30, 20) << false;
    QTest::newRow("too low to fit") << QPoint(30, 690) << false;
}

void TestTeacherPanel::placement()
{
    QFETCH(QPoint, anchor);
    QFETCH(bool, atAnchor);
    QVERIFY(open(Setup(), anchor));
    QQuickItem *card = item("teacherControlCard");
    // Whatever the anchor's x, the card starts at the list's edge.
    QCOMPARE(card->x(), qreal(kListRight));
    // Once the view has its size and the card its content.
    QTRY_COMPARE(card->y(), qreal(atAnchor ? anchor.y() : kMenuBottom));
    QVERIFY(card->y() + card->height() <= m_view->height());
}

void TestTeacherPanel::clickOutsideHides()
{
    QQuickItem *root = open(Setup(), QPoint(10, 100), true);
    QVERIFY(root);
    // A muted teacher sees her microphone off.
    QCOMPARE(item("voiceSwitch")->property("state").toString(), QStringLiteral("left"));
    QQuickItem *card = item("teacherControlCard");
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier,
                      card->mapToScene(QPointF(card->width() - 5, card->height() - 5)).toPoint());
    QVERIFY(root->isVisible());
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(kListRight / 2, 600));
    QVERIFY(!root->isVisible());
    QVERIFY(m_class.calls.isEmpty());
}

// The panel over a class page whose preview shows the generated camera.
void TestTeacherPanel::pictureWithTheGeneratedCamera()
{
    const GeneratedCamera generated;
    KV::remove(TQCamera::kCameraStatusKey);
    Setup setup;
    setup.cameras = 2;
    setup.cameraOn = 1;
    QQuickItem *root = open(setup);
    QVERIFY(root);

    // The preview where the page has the teacher's video: left of the card.
    TQPreviewView preview(root);
    preview.setZ(-1);
    preview.setSize(QSizeF(kListRight, kListRight));
    preview.setY(kMenuBottom);
    {
        TQCameraPlayer player(nullptr, false);
        connect(&player, &TQCameraPlayer::requestRenderFrame, &preview, &TQPreviewView::deliverVideoFrame);
        player.startPreview();
        QTRY_VERIFY_WITH_TIMEOUT(preview.deliveredFrames() >= 3, 20000);
        player.stopPreview();
    }

    const QImage shot = grabQuickView(m_view.get());
    QVERIFY(!saveTestPicture(shot, QStringLiteral("teacher_panel_with_camera")).isEmpty());
    // The generated picture is colourful, the placeholder is not there.
    const QColor middle = shot.pixelColor(kListRight / 2, kMenuBottom + kListRight / 2);
    QVERIFY(middle != QColor(Qt::white));
    QVERIFY(item("filterRow")->isVisible());
    QVERIFY(item("cameraButton")->isVisible());
}

QTEST_MAIN(TestTeacherPanel)
#include "tst_teacherpanel.moc"
