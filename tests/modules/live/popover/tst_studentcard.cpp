// The student card as the teacher uses it: the student object it publishes
// (the quality icons by level, the keys it adds), and its controls clicked on
// the card's own QML items, each becoming a response {type, code, student}
// unless the class's state refuses it first (speed mode, the teacher's
// camera full screen, a shared screen), with the refusal the teacher sees.
// The card runs its real QML panel on the offscreen platform; a picture of
// it is saved.

#include "modules/live/popover/TQStudentControlDialog.h"

#include "QmlTypes.h"
#include "base/dialog/CMessageBox.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/popover/TQPopoverInterface.h"
#include "modules/live/popover/TQPopoverRequestDataStudentIcon.h"
#include "modules/live/popover/TQPopoverRequestDataTeacherIcon.h"

#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QtTest>

#include "RecordingPopoverInterface.h"
#include "ShownNotices.h"
#include "TestLogCapture.h"
#include "TestPictures.h"
#include "ToastTexts.h"
#include "TopLevelWidgets.h"

#include <memory>

namespace {

constexpr int kStudent = 20001;

TQPopoverRequestDataStudentIcon *student(const QStringList &flags)
{
    auto *record = new TQPopoverRequestDataStudentIcon;
    record->studentId = kStudent;
    record->studentName = "小明";
    record->phoneNumber = "13800000002";
    record->isOnline = true;
    record->isVoiceMuted = flags.contains("muted");
    record->isVideoMuted = flags.contains("muted");
    record->isOnVideoRoom = flags.contains("videoRoom");
    record->inBackgroundType = flags.contains("background") ? 5 : 0;
    record->numOfHandRaised = 3;
    record->numOfHandPicked = 1;
    record->numOfGold = 2;
    record->studentBalance = 5430;
    record->quality = TQMediaQualityInfo(2, "网络优秀", 5, "音频较差", 1, "视频卡顿");
    return record;
}

} // namespace

class TestStudentCard : public QObject
{
    Q_OBJECT

private slots:
    // The class page's helpers the card uses.
    void initTestCase() { registerClassQmlTypes(); }
    void init();
    void cleanup();

    void levelImages_data();
    void levelImages();
    void cardObjectAddsItsKeys();
    void controls_data();
    void controls();
    void pictures();
    void controlsNeedAStudentRecord();

private:
    // The card shown for `record`; its panel's root item.
    QQuickItem *showCard(TQPopoverRequestData *record);
    QQuickItem *item(const QString &name) const;
    void click(QQuickItem *target);
    // The card as drawn once its panel rendered what changed last.
    QImage drawnCard();

    std::unique_ptr<CourseDetailBean> m_course;
    RecordingPopoverInterface m_popovers;
    QPointer<TQStudentControlDialog> m_card;
};

void TestStudentCard::init()
{
    m_course = std::make_unique<CourseDetailBean>(QJsonObject());
    TQDataModelBean::m_pOngoingCourse = m_course.get();
    m_popovers.calls.clear();
}

void TestStudentCard::cleanup()
{
    for (CMessageBox *box : topLevelWidgetsOf<CMessageBox>())
        box->close();
    clearAllToasts();
    if (m_card)
        m_card->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TQDataModelBean::m_pOngoingCourse = nullptr;
    m_course.reset();
}

QQuickItem *TestStudentCard::showCard(TQPopoverRequestData *record)
{
    m_card = new TQStudentControlDialog(nullptr, nullptr);
    m_card->showSelf(1, record, kStudent, &m_popovers);
    auto *view = m_card->findChild<QQuickWidget *>();
    return view ? view->rootObject() : nullptr;
}

QQuickItem *TestStudentCard::item(const QString &name) const
{
    auto *view = m_card->findChild<QQuickWidget *>();
    return view->rootObject()->findChild<QQuickItem *>(name);
}

void TestStudentCard::click(QQuickItem *target)
{
    QVERIFY(target && target->isVisible());
    auto *view = m_card->findChild<QQuickWidget *>();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
}

QImage TestStudentCard::drawnCard()
{
    auto *view = m_card->findChild<QQuickWidget *>();
    QSignalSpy frame(view->quickWindow(), &QQuickWindow::afterRendering);
    view->rootObject()->update();
    view->update();
    frame.wait(3000);
    QCoreApplication::processEvents();
    return m_card->grab().toImage();
}

// The icons ----------------------------------------------------------------------------

void TestStudentCard::levelImages_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("network");
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("audio");
    QTest::newRow("0") << 0 << "network_unknown" << "video_muted" << "audio_muted";
    // Level 1 is a bad network but frozen video and sound.
    QTest::newRow("1") << 1 << "network_bad" << "video_frozen" << "audio_frozen";
    QTest::newRow("2") << 2 << "network_excellent" << "video_unmuted" << "audio_excellent";
    QTest::newRow("3") << 3 << "network_ok" << "video_muted" << "audio_ok";
    QTest::newRow("4") << 4 << "network_bad" << "video_muted" << "audio_muted";
    QTest::newRow("5") << 5 << "network_poor" << "video_muted" << "audio_poor";
    QTest::newRow("6") << 6 << "network_bad" << "video_muted" << "audio_bad";
    QTest::newRow("7") << 7 << "network_bad" << "video_muted" << "audio_muted";
    QTest::newRow("-1") << -1 << "network_bad" << "video_muted" << "audio_muted";
}

void TestStudentCard::levelImages()
{
    QFETCH(int, level);
    QFETCH(QString, network);
    QFETCH(QString, video);
    QFETCH(QString, audio);
    using Q = TQPopoverRequestDataStudentIcon::Quality;
    const auto path = [](const QString &file) { return "qrc:/res/live_student_menu/live_" + file + ".png"; };
    QCOMPARE(TQPopoverRequestDataStudentIcon::levelImage(Q::Network, level), path(network));
    QCOMPARE(TQPopoverRequestDataStudentIcon::levelImage(Q::Video, level), path(video));
    QCOMPARE(TQPopoverRequestDataStudentIcon::levelImage(Q::Audio, level), path(audio));
    // Each is a picture the program carries.
    for (const QString &file : {network, video, audio})
        QVERIFY2(!QImage(":/res/live_student_menu/live_" + file + ".png").isNull(), qPrintable(file));
}

void TestStudentCard::cardObjectAddsItsKeys()
{
    m_course->price_type = 2;
    std::unique_ptr<TQPopoverRequestDataStudentIcon> record(student({"background"}));
    QJsonObject expected = record->toJson();
    expected.insert("networkImagePath", "qrc:/res/live_student_menu/live_network_excellent.png");
    expected.insert("videoImagePath", "qrc:/res/live_student_menu/live_video_frozen.png");
    expected.insert("audioImagePath", "qrc:/res/live_student_menu/live_audio_poor.png");
    expected.insert("numberOfGold", 2);
    expected.insert("numberOfHandRaised", 3);
    expected.insert("numberOfHandPicked", 1);
    expected.insert("priceType", 2);
    expected.insert("mInBackground", "5");

    m_card = new TQStudentControlDialog(nullptr, nullptr);
    QSignalSpy published(m_card.data(), &TQStudentControlDialog::updateStudentData_signal);
    m_card->showSelf(1, record.release(), kStudent, &m_popovers);
    QCOMPARE(published.size(), 1);
    QCOMPARE(published.first().first().toJsonObject(), expected);
    QCOMPARE(m_card->isStudentOnline(), true);
    // The student is busy elsewhere: a shade over the controls, his data
    // still shown.
    QVERIFY(item("backgroundShade")->isVisible());
    QCOMPARE(item("balanceText")->property("text").toString(), QStringLiteral("可用时长90分钟"));
}

// The controls ---------------------------------------------------------------------------

void TestStudentCard::controls_data()
{
    QTest::addColumn<QStringList>("flags");
    // The course's teacher view mode (1 camera full screen, 2 sharing) and
    // price type (1 speed mode).
    QTest::addColumn<int>("viewMode");
    QTest::addColumn<int>("priceType");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("shown");
    // A switch put back: "video:false", "writing:false"; empty: none.
    QTest::addColumn<QString>("putBack");

    const QString speed = QStringLiteral("notice:极速模式下，无法使用摄像头");
    const QString sharing = QStringLiteral("toast:分享屏幕模式不支持此功能");
    const QStringList no;
    const QString id = QString::number(kStudent);
    const auto sent = [&](int code) { return QStringList{QStringLiteral("1/%1/%2").arg(code).arg(id)}; };

    // Free to act.
    QTest::newRow("microphone on") << QStringList{"muted"} << 0 << 0 << "voiceSwitch" << sent(1) << no << "";
    QTest::newRow("microphone off") << no << 0 << 0 << "voiceSwitch" << sent(0) << no << "";
    QTest::newRow("video on") << QStringList{"muted"} << 0 << 0 << "videoSwitch" << sent(3) << no << "";
    QTest::newRow("video off") << no << 0 << 0 << "videoSwitch" << sent(2) << no << "";
    QTest::newRow("writing on") << no << 0 << 0 << "writingSwitch" << sent(6) << no << "";
    QTest::newRow("stage") << no << 0 << 0 << "toStage" << sent(11) << no << "";
    QTest::newRow("listen area") << QStringList{"videoRoom"} << 0 << 0 << "toListenArea" << sent(73) << no << "";
    QTest::newRow("interactive area") << no << 0 << 0 << "toInteractiveArea" << sent(70) << no << "";
    QTest::newRow("black room") << no << 0 << 0 << "toBlackRoom" << sent(72) << no << "";
    QTest::newRow("photo") << no << 0 << 0 << "takePhoto" << sent(8) << no << "";
    QTest::newRow("award") << no << 0 << 0 << "award" << sent(9) << no << "";
    QTest::newRow("private message") << no << 0 << 0 << "privateMessage" << QStringList{"privateMessage/0/" + id} << no
                                     << "";

    // Speed mode: the camera, either way, with a notice; before the camera
    // full screen is looked at.
    QTest::newRow("video on, speed mode") << QStringList{"muted"} << 0 << 1 << "videoSwitch" << no
                                          << QStringList{speed} << "";
    QTest::newRow("video off, speed mode, camera full screen")
        << no << 1 << 1 << "videoSwitch" << no << QStringList{speed} << "";

    // The teacher's camera full screen: silently refused, switches put back;
    // the microphone and the seats other than the stage go through.
    QTest::newRow("video on, camera full screen")
        << QStringList{"muted"} << 1 << 0 << "videoSwitch" << no << no << "video:false";
    QTest::newRow("writing on, camera full screen") << no << 1 << 0 << "writingSwitch" << no << no << "writing:false";
    QTest::newRow("stage, camera full screen") << no << 1 << 0 << "toStage" << no << no << "";
    QTest::newRow("photo, camera full screen") << no << 1 << 0 << "takePhoto" << no << no << "";
    QTest::newRow("award, camera full screen") << no << 1 << 0 << "award" << no << no << "";
    QTest::newRow("microphone, camera full screen") << no << 1 << 0 << "voiceSwitch" << sent(0) << no << "";
    QTest::newRow("black room, camera full screen") << no << 1 << 0 << "toBlackRoom" << sent(72) << no << "";
    QTest::newRow("private message, camera full screen")
        << no << 1 << 0 << "privateMessage" << QStringList{"privateMessage/0/" + id} << no << "";

    // A shared screen: a toast for writing, stage, photo and message.
    QTest::newRow("writing on, sharing") << no << 2 << 0 << "writingSwitch" << no << QStringList{sharing} << "";
    QTest::newRow("stage, sharing") << no << 2 << 0 << "toStage" << no << QStringList{sharing} << "";
    QTest::newRow("photo, sharing") << no << 2 << 0 << "takePhoto" << no << QStringList{sharing} << "";
    QTest::newRow("private message, sharing") << no << 2 << 0 << "privateMessage" << no << QStringList{sharing}
                                              << "";
    // From the moment the share frame opens, before anything is shared.
    QTest::newRow("stage, share frame open") << QStringList{"shareFrame"} << 0 << 0 << "toStage" << no
                                             << QStringList{sharing} << "";
    QTest::newRow("award, sharing") << no << 2 << 0 << "award" << sent(9) << no << "";
    QTest::newRow("video on, sharing") << QStringList{"muted"} << 2 << 0 << "videoSwitch" << sent(3) << no << "";

    // A student in the background: the shade takes the click.
    QTest::newRow("stage, student in the background")
        << QStringList{"background"} << 0 << 0 << "toStage" << no << no << "";
}

void TestStudentCard::controls()
{
    QFETCH(QStringList, flags);
    QFETCH(int, viewMode);
    QFETCH(int, priceType);
    QFETCH(QString, control);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, shown);
    QFETCH(QString, putBack);

    m_course->mTeacherViewMode = viewMode;
    m_course->price_type = priceType;
    m_course->mShareDialogOpen = flags.contains(QStringLiteral("shareFrame"));
    QVERIFY(showCard(student(flags)));
    QSignalSpy video(m_card.data(), &TQStudentControlDialog::setVideoSwitchChecked);
    QSignalSpy writing(m_card.data(), &TQStudentControlDialog::setWritingSwitchChecked);
    click(item(control));
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(m_popovers.calls, sent);
    QCOMPARE(shownNoticesAndToasts(), shown);
    QStringList back;
    for (const QList<QVariant> &args : video)
        back << "video:" + args.first().toString();
    for (const QList<QVariant> &args : writing)
        back << "writing:" + args.first().toString();
    QCOMPARE(back, putBack.isEmpty() ? QStringList() : QStringList{putBack});
    // The card, which holds the class's input, gives way to his conversation;
    // it stays for every other control, and for a refused message.
    const bool conversation = control == QLatin1String("privateMessage") && !sent.isEmpty();
    QCOMPARE(m_card && m_card->isVisible(), !conversation);
}

void TestStudentCard::pictures()
{
    QQuickItem *root = showCard(student({"videoRoom"}));
    QVERIFY(root);
    QTRY_VERIFY(m_card->height() >= root->height());
    QTRY_COMPARE(item("studentName")->property("text").toString(), QStringLiteral("小明"));
    QTRY_COMPARE(item("networkStatus")->property("text").toString(), QStringLiteral("网络优秀"));
    // His microphone is on: its switch slides to the right.
    QQuickItem *voice = item("voiceSwitch");
    QTRY_COMPARE(voice->findChild<QQuickItem *>("knob")->width(),
                 voice->width() - 2 * voice->findChild<QQuickItem *>("knob")->x());
    QVERIFY(!saveTestPicture(drawnCard(), QStringLiteral("student_card_online")).isEmpty());

    TQPopoverRequestDataStudentIcon *away = student({});
    away->isOnline = false;
    m_card->showSelf(1, away, kStudent, &m_popovers);
    QVERIFY(!m_card->isStudentOnline());
    QVERIFY(!item("toStage")->isVisible());
    QTRY_VERIFY(m_card->height() < root->property("width").toReal());
    QVERIFY(!saveTestPicture(drawnCard(), QStringLiteral("student_card_offline")).isEmpty());
}

void TestStudentCard::controlsNeedAStudentRecord()
{
    auto *teacher = new TQPopoverRequestDataTeacherIcon;
    QVERIFY(showCard(teacher));
    TestLogCapture log;
    m_card->voiceSwitch(true);
    m_card->goToStage();
    QVERIFY(m_popovers.calls.isEmpty());
    QCOMPARE(log.messages().filter("TQStudentControlDialog::voiceSwitch dynamic cast error for m_pRequestData").size(),
             1);
    QCOMPARE(log.messages().filter("TQStudentControlDialog::goToStage dynamic cast error for m_pRequestData").size(),
             1);
    // The private message only needs a record of any kind.
    m_card->privateMessage();
    QCOMPARE(m_popovers.calls, QStringList{QStringLiteral("privateMessage/0/%1").arg(kStudent)});
}

QTEST_MAIN(TestStudentCard)
#include "tst_studentcard.moc"
