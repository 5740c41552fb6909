// The video process between the camera player and a back-end: which back-end
// a class gets from the stored status record and the settings (damaged
// values included; settings files as a fresh process reads them, one child
// process per file); the camera index restored and walked through; generated
// pictures (the FFmpeg back-end on "lavfi", chosen by the settings as
// scripts/run does without a camera) reaching the listener, and the
// player's preview; the failure dialog answered like a teacher, with one
// camera and with two; and the close of a class while the camera blocks in
// a read.

#include "BlockingPipe.h"
#include "CameraSettings.h"
#include "ModalAnswerer.h"
#include "TestChildProcess.h"
#include "TestLogCapture.h"
#include "TestPictures.h"
#include "ToastTexts.h"
#include "common/remoteconfig/LiveConfig.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/videoprocess/TQFilterChain.h"
#include "modules/live/videoprocess/TQPreviewView.h"
#include "modules/live/videoprocess/TQVideoFrame.h"
#include "modules/live/videoprocess/camera/TQCamera.h"
#include "modules/live/videoprocess/camera/TQCameraByteDataListener.h"
#include "modules/live/videoprocess/camera/TQCameraPlayer.h"
#include "modules/live/videoprocess/camera/TQFFmpegCamera.h"
#include "modules/live/videoprocess/camera/TQVideoProcess.h"
#include "utils/storage/GlobalConfig.h"
#include "utils/storage/KV.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QString kChoiceMode = QStringLiteral("choice:");
const QString kTestSource = QLatin1String(CameraSettings::kTestSource);

// A course for the flags the failure dialog sets.
class CurrentCourse
{
public:
    CurrentCourse() { TQDataModelBean::m_pOngoingCourse = &course; }
    ~CurrentCourse() { TQDataModelBean::m_pOngoingCourse = nullptr; }
    CourseDetailBean course{QJsonObject()};
};

class FrameListener : public TQCameraByteDataListener
{
public:
    void newBitmapComing(TQVideoFrame *frame) override
    {
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
        sizes << QSize(frame->width, frame->height);
        delete frame;
    }
    void onCameraClosed() override {}

    QList<QSize> sizes;
    bool onGuiThread = true;
};

// What the preview item paints at 240 x 240.
QImage painted(TQPreviewView &view)
{
    QImage image(240, 240, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    view.paint(&painter);
    return image;
}

} // namespace

int childMain(const QString &mode)
{
    if (!mode.startsWith(kChoiceMode))
        return 2;
    const QJsonObject args =
        QJsonDocument::fromJson(QByteArray::fromBase64(mode.mid(kChoiceMode.size()).toLatin1())).object();
    if (args.contains("record"))
        KV::set(TQCamera::kCameraStatusKey, args.value("record").toString());
    // One camera, without asking Qt Multimedia (whose start-up is slow).
    TQCamera::setCameraListProvider([] { return QStringList{QStringLiteral("/dev/video0")}; });
    TQVideoProcess process;
    TestChildProcess::report(QJsonObject{{"type", process.camera()->cameraType()},
                                         {"confirmed", TQCamera::lastConfirmedCameraType()}});
    return 0;
}

class TestVideoProcess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void backEndChoice_data();
    void backEndChoice();
    void settingsFileChoice_data();
    void settingsFileChoice();
    void cameraIndexRestored_data();
    void cameraIndexRestored();
    void switchWalksTheCameras();
    void generatedPicturesReachTheListener();
    void previewShowsTheGeneratedCamera();
    void failureDialog_data();
    void failureDialog();
    void classClosesWhileTheCameraBlocks();
};

void TestVideoProcess::init()
{
    TQCamera::setLastConfirmedCameraType(0);
    KV::remove(TQCamera::kCameraStatusKey);
    KV::remove(TQVideoProcess::kCameraIndexKey);
    TQCamera::setCameraListProvider([] { return QStringList(); });
    clearAllToasts();
}

void TestVideoProcess::cleanup()
{
    TQCamera::setCameraListProvider(TQCamera::CameraListProvider());
}

void TestVideoProcess::backEndChoice_data()
{
    QTest::addColumn<QString>("force");      // settings, as text
    QTest::addColumn<QString>("preferred");  // "default_camera", as text
    QTest::addColumn<QJsonValue>("record");  // text, or null for none
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("confirmed");

    const QJsonValue none;
    QTest::newRow("first start: opencv") << "" << "" << none << 2 << 0;
    QTest::newRow("default waits for a failure") << "" << "3" << none << 2 << 0;
    QTest::newRow("opencv unconfirmed: qt") << "" << "" << QJsonValue("2,1") << 3 << 0;
    QTest::newRow("qt failed: ffmpeg") << "" << "" << QJsonValue("3,0") << 1 << 0;
    QTest::newRow("ffmpeg unconfirmed: opencv") << "" << "" << QJsonValue("1,1") << 2 << 0;
    QTest::newRow("opencv confirmed stays") << "" << "" << QJsonValue("2,2") << 2 << 2;
    QTest::newRow("qt confirmed stays") << "" << "3" << QJsonValue("3,2") << 3 << 3;
    QTest::newRow("default after a failure") << "" << "1" << QJsonValue("2,1") << 1 << 0;
    QTest::newRow("force wins") << "3" << "" << QJsonValue("1,2") << 3 << 0;
    QTest::newRow("force 4 ignored") << "4" << "" << QJsonValue("3,2") << 3 << 3;
    QTest::newRow("force word ignored") << "qt" << "0" << QJsonValue("3,1") << 1 << 0;
    QTest::newRow("record without step") << "" << "" << QJsonValue("3") << 2 << 0;
    QTest::newRow("record of commas") << "" << "" << QJsonValue(",,,") << 2 << 0;
    QTest::newRow("record of words") << "" << "" << QJsonValue("qt,2") << 2 << 0;
    QTest::newRow("unknown type unconfirmed") << "" << "" << QJsonValue("7,1") << 2 << 0;
    QTest::newRow("unknown type confirmed") << "" << "" << QJsonValue("9,2") << 2 << 0;
    QTest::newRow("step unreadable") << "" << "" << QJsonValue("1,x") << 2 << 0;
    QTest::newRow("spaces around") << "" << "" << QJsonValue(" 3 , 2 ") << 3 << 3;
}

void TestVideoProcess::backEndChoice()
{
    QFETCH(QString, force);
    QFETCH(QString, preferred);
    QFETCH(QJsonValue, record);
    QFETCH(int, type);
    QFETCH(int, confirmed);
    GlobalConfig config;
    config.setValue(QStringLiteral("force_camera"), force);
    config.setValue(QStringLiteral("default_camera"), preferred);
    if (!record.isNull())
        KV::set(TQCamera::kCameraStatusKey, record.toString());
    const int chosen = TQCamera::getAvailableCameraType();
    config.setValue(QStringLiteral("force_camera"), QString());
    config.setValue(QStringLiteral("default_camera"), QString());
    QCOMPARE(chosen, type);
    QCOMPARE(TQCamera::lastConfirmedCameraType(), confirmed);
}

void TestVideoProcess::settingsFileChoice_data()
{
    QTest::addColumn<QByteArray>("settings"); // the whole file
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("confirmed");

    QTest::newRow("force as number") << QByteArray("{\"force_camera\": 1}") << "2,2" << 1 << 0;
    QTest::newRow("default as number") << QByteArray("{\"default_camera\": 3}") << "1,1" << 3 << 0;
    QTest::newRow("force fraction ignored") << QByteArray("{\"force_camera\": 2.5}") << "3,2" << 3 << 3;
    QTest::newRow("true forces 1, a list is no default") << QByteArray("{\"default_camera\": [1], \"force_camera\": true}")
                                             << "2,1" << 1 << 0;
    QTest::newRow("file broken") << QByteArray("{\"force_camera\": 3,") << "1,0" << 2 << 0;
}

// The settings as the file holds them (numbers, other JSON, a damaged
// file), read once by a fresh process that builds its video process.
void TestVideoProcess::settingsFileChoice()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, record);
    QFETCH(int, type);
    QFETCH(int, confirmed);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString folder = home.path() + QStringLiteral("/VeltroTeacher/config");
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/v.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(settings);
    file.close();
    const QJsonObject args{{"record", record}};
    const QString mode = kChoiceMode + QString::fromLatin1(QJsonDocument(args).toJson(QJsonDocument::Compact).toBase64());
    const TestChildProcess::Result run = TestChildProcess::run(mode, home.path());
    QVERIFY2(run.finished && run.exitCode == 0, run.err.right(2000).constData());
    const QJsonObject report = QJsonDocument::fromJson(run.out.trimmed().split('\n').last()).object();
    QCOMPARE(report.value("type").toInt(), type);
    QCOMPARE(report.value("confirmed").toInt(), confirmed);
}

void TestVideoProcess::cameraIndexRestored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("cameras");
    QTest::addColumn<int>("index");
    QTest::newRow("nothing stored") << "" << 2 << 0;
    QTest::newRow("second of two") << "1" << 2 << 1;
    QTest::newRow("beyond the list") << "5" << 2 << 0;
    QTest::newRow("negative") << "-1" << 2 << 0;
    QTest::newRow("not a number") << "camera" << 2 << 0;
    QTest::newRow("no camera at all") << "1" << 0 << 0;
}

void TestVideoProcess::cameraIndexRestored()
{
    QFETCH(QString, stored);
    QFETCH(int, cameras);
    QFETCH(int, index);
    TQCamera::setCameraListProvider([cameras] {
        QStringList list;
        for (int i = 0; i < cameras; ++i)
            list << QStringLiteral("/dev/video%1").arg(2 * i);
        return list;
    });
    KV::set(TQVideoProcess::kCameraIndexKey, stored);
    LiveConfig::getInstance()->cameraIndex = 7;
    TQVideoProcess process;
    QCOMPARE(process.nextCameraIndex(), index);
    QCOMPARE(process.camera()->cameraIndex(), index);
    QCOMPARE(LiveConfig::getInstance()->cameraIndex, index);
    QCOMPARE(process.camera()->target().width, 240);
    QCOMPARE(process.camera()->target().height, 240);
}

// Two cameras and camera 1 in use: the first switch goes to camera 0, the
// next back to 1, each stored; with one camera the teacher is told.
void TestVideoProcess::switchWalksTheCameras()
{
    QStringList cameras{"/dev/video0", "/dev/video2"};
    TQCamera::setCameraListProvider([&cameras] { return cameras; });
    KV::set(TQVideoProcess::kCameraIndexKey, "1");
    const CameraSettings settings("2", "", "");
    TQVideoProcess process;
    process.switchCamera();
    QCOMPARE(process.camera()->cameraIndex(), 0);
    QCOMPARE(KV::get(TQVideoProcess::kCameraIndexKey), QStringLiteral("0"));
    QCOMPARE(LiveConfig::getInstance()->cameraIndex, 0);
    process.switchCamera();
    QCOMPARE(process.camera()->cameraIndex(), 1);
    QCOMPARE(KV::get(TQVideoProcess::kCameraIndexKey), QStringLiteral("1"));
    QVERIFY(allToastTexts().isEmpty());

    cameras = QStringList{"/dev/video0"};
    process.switchCamera();
    QCOMPARE(allToastTexts(), QStringList{"没有摄像头可以切换"});
    QCOMPARE(process.camera()->cameraIndex(), 1);
    QCOMPARE(KV::get(TQVideoProcess::kCameraIndexKey), QStringLiteral("1"));
}

// The settings pick the FFmpeg back-end on generated pictures; frames reach
// the listener on the GUI thread, none once it is gone, and a close during
// capture records the normal end of the run.
void TestVideoProcess::generatedPicturesReachTheListener()
{
    const CameraSettings settings("1", "lavfi", kTestSource);
    FrameListener listener;
    {
        TQVideoProcess process;
        auto *ffmpeg = qobject_cast<TQFFmpegCamera *>(process.camera());
        QVERIFY(ffmpeg);
        QCOMPARE(ffmpeg->inputFormat(), QStringLiteral("lavfi"));
        process.setListener(&listener);
        process.startCamera(2);
        QCOMPARE(process.camera()->filterChain()->customFilterType(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(listener.sizes.size() >= 3, 15000);
        QVERIFY(listener.onGuiThread);
        QVERIFY(listener.sizes.count(QSize(240, 240)) == listener.sizes.size());

        process.setListener(nullptr);
        const int kept = listener.sizes.size();
        QTRY_VERIFY_WITH_TIMEOUT(KV::get(TQCamera::kCameraStatusKey) == QStringLiteral("1,2"), 15000);
        QCOMPARE(listener.sizes.size(), kept);
        KV::set(TQCamera::kCameraStatusKey, QStringLiteral("1,1"));
    }
    QCOMPARE(KV::get(TQCamera::kCameraStatusKey), QStringLiteral("1,2"));
}

// The player's preview shows the generated camera, moving; a picture of two
// moments is saved.
void TestVideoProcess::previewShowsTheGeneratedCamera()
{
    const CameraSettings settings("1", "lavfi", kTestSource);
    TQPreviewView preview;
    preview.setSize(QSizeF(240, 240));
    TQCameraPlayer player(nullptr, false);
    connect(&player, &TQCameraPlayer::requestRenderFrame, &preview, &TQPreviewView::deliverVideoFrame);
    QSignalSpy frames(&player, &TQCameraPlayer::requestRenderFrame);
    player.startPreview();
    QVERIFY(player.isPreviewing());
    QTRY_VERIFY_WITH_TIMEOUT(frames.size() >= 2, 15000);
    const QImage first = painted(preview);
    const int seen = frames.size();
    QTRY_VERIFY_WITH_TIMEOUT(frames.size() >= seen + 3, 15000);
    const QImage later = painted(preview);
    player.stopPreview();
    QVERIFY(!player.isPreviewing());

    QVERIFY(first != later);
    QImage blank(240, 240, QImage::Format_RGB32);
    blank.fill(Qt::black);
    QVERIFY(first != blank);
    QImage sheet(490, 240, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.drawImage(0, 0, first);
    painter.drawImage(250, 0, later);
    painter.end();
    QVERIFY(!saveTestPicture(sheet, "camera_preview_generated").isEmpty());
}

void TestVideoProcess::failureDialog_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("cameras");
    QTest::addColumn<bool>("reopens");
    QTest::newRow("close") << int(ModalAnswerer::PressFirst) << 1 << false;
    QTest::newRow("dismissed") << int(ModalAnswerer::Escape) << 2 << false;
    QTest::newRow("reopen the next of two") << int(ModalAnswerer::PressSecond) << 2 << true;
    QTest::newRow("reopen the only one") << int(ModalAnswerer::PressSecond) << 1 << true;
}

// A camera that cannot open (the settings point the FFmpeg back-end at a
// device that does not exist): the teacher is asked. "关闭" leaves the
// camera off; "重新打开" really opens it again, which here fails and asks
// again, answered "关闭" the second time.
void TestVideoProcess::failureDialog()
{
    QFETCH(int, answer);
    QFETCH(int, cameras);
    QFETCH(bool, reopens);
    TQCamera::setCameraListProvider([cameras] {
        QStringList list;
        for (int i = 0; i < cameras; ++i)
            list << QStringLiteral("/dev/veltro-no-camera%1").arg(i);
        return list;
    });
    const CameraSettings settings("1", "v4l2", "/dev/veltro-no-camera");
    CurrentCourse current;
    current.course.mTeacherVideoOff = false;
    LiveConfig::getInstance()->camera_on = 1;
    ModalAnswerer answerer(ModalAnswerer::Answer(answer), 50);

    TQVideoProcess process;
    process.startCamera(0);
    if (!reopens) {
        QTRY_VERIFY_WITH_TIMEOUT(answerer.boxesSeen() == 1 && current.course.mTeacherVideoOff, 15000);
        QCOMPARE(answerer.lastTitle(), QStringLiteral("提示"));
        QCOMPARE(answerer.lastButtons(), (QStringList{"关闭", "重新打开"}));
        QCOMPARE(LiveConfig::getInstance()->camera_on, 0);
        QVERIFY(!process.camera()->isCapturing());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(answerer.boxesSeen() == 1 && !answerer.lastButtons().isEmpty(), 15000);
    answerer.setAnswer(ModalAnswerer::PressFirst);
    // The capture starts again after the back-end's delay, fails again, and
    // the second box is answered "关闭".
    QTRY_VERIFY_WITH_TIMEOUT(answerer.boxesSeen() == 2 && current.course.mTeacherVideoOff, 15000);
    QCOMPARE(LiveConfig::getInstance()->camera_on, 0);
    QCOMPARE(process.camera()->cameraIndex(), cameras == 2 ? 1 : 0);
    QVERIFY(!allToastTexts().contains("没有摄像头可以切换"));
    QCOMPARE(answerer.timedOut(), 0);
}

// The class closes while the camera's loop waits in a read that does not
// return: the close goes on after a bounded wait, and the back-end deletes
// itself once its read returns.
void TestVideoProcess::classClosesWhileTheCameraBlocks()
{
    QTemporaryDir folder;
    const QString pipe = folder.filePath("camera.y4m");
    QCOMPARE(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const CameraSettings settings("1", "yuv4mpegpipe", pipe);
    PipeWriter writer(pipe, 3);

    FrameListener listener;
    auto *process = new TQVideoProcess();
    QPointer<TQCamera> camera = process->camera();
    process->setListener(&listener);
    process->startCamera(0);
    QTRY_VERIFY_WITH_TIMEOUT(!listener.sizes.isEmpty() && writer.hasWrittenAll(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(someThreadWaitsInAPipeRead(), 15000);

    TestLogCapture log;
    delete process;
    // The close did not wait for the read: it gave up its bounded wait and
    // left the camera to go by itself, still in its read and still running.
    QCOMPARE(log.messages().filter("camera thread still running, deleted when it ends").size(), 1);
    QVERIFY(camera);
    QVERIFY(camera->isRunning());
    QVERIFY(someThreadWaitsInAPipeRead());
    writer.close();
    QTRY_VERIFY_WITH_TIMEOUT(camera.isNull(), 15000);
}

int main(int argc, char *argv[])
{
    const QString mode = TestChildProcess::childMode(argc, argv);
    if (!mode.isEmpty()) {
        QCoreApplication app(argc, argv);
        return childMain(mode);
    }
    QApplication app(argc, argv);
    TestVideoProcess test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_videoprocess.moc"
