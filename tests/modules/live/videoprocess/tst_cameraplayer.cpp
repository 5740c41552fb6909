// The camera player between the camera and the class: each frame goes to the
// preview and, in video mode, to the media engine as a BGRA picture (the
// recording engine copies every byte the record claims, so a short buffer
// shows under the sanitizers), or in image mode as a JPEG picture through
// the binary transporter, which is decoded back here. Then the stored
// profile filter, the camera status action of an image-mode course, the
// camera controls, and the generated camera (the FFmpeg back-end on
// "lavfi") delivering on its own thread into the engine.

#include "CameraSettings.h"
#include "RecordingRealTimeEngines.h"
#include "common/remoteconfig/LiveConfig.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/communications/TQRealTimeManager.h"
#include "modules/live/communications/binary/TQBinaryTransporterInterface.h"
#include "modules/live/communications/binary/TQBinaryTransporterManager.h"
#include "modules/live/videoprocess/ExternalVideoFrame.h"
#include "modules/live/videoprocess/TQFilterChain.h"
#include "modules/live/videoprocess/TQVideoFrame.h"
#include "modules/live/videoprocess/camera/TQCamera.h"
#include "modules/live/videoprocess/camera/TQCameraPlayer.h"
#include "modules/live/videoprocess/camera/TQVideoProcess.h"
#include "modules/login/LoginManager.h"
#include "utils/storage/KV.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <map>
#include <memory>

namespace {

constexpr int kTeacher = 900;

// The partitions the channel was handed, joined by index.
class JoiningTransporter : public TQBinaryTransporterInterface
{
public:
    bool sendPartition(const std::string &partitionJson, const QByteArray *raw, int) override
    {
        const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(partitionJson)).object();
        const QString url = record.value("serverURL").toString();
        sets[url][record.value("partitionIndex").toVariant().toInt()] = raw ? *raw : QByteArray();
        return true;
    }

    // The pictures sent, each decoded from its joined slices.
    QList<QImage> pictures() const
    {
        QList<QImage> out;
        for (const auto &set : sets) {
            QByteArray bytes;
            for (const auto &slice : set.second)
                bytes += slice.second;
            out << QImage::fromData(bytes, "JPG");
        }
        return out;
    }

    std::map<QString, std::map<int, QByteArray>> sets;
};

// A frame as the back-end finishes it: an RGB picture of `size`, dark grey
// with a 40 x 40 block of `colour` at the top left and one known pixel.
TQVideoFrame *makeFrame(const QSize &size, bool fullScreen, qint64 timeMs, const QPoint &known, QRgb knownColour,
                        QRgb block = qRgb(0, 160, 240))
{
    cv::Mat rgb(size.height(), size.width(), CV_8UC3, cv::Scalar(30, 30, 30));
    rgb(cv::Rect(0, 0, qMin(40, size.width()), qMin(40, size.height()))) =
        cv::Scalar(qRed(block), qGreen(block), qBlue(block));
    rgb.at<cv::Vec3b>(known.y(), known.x()) = cv::Vec3b(uchar(qRed(knownColour)), uchar(qGreen(knownColour)),
                                                        uchar(qBlue(knownColour)));
    auto *frame = new TQVideoFrame(nullptr, rgb.getUMat(cv::ACCESS_READ).clone(), size.width(), size.height(), 1);
    frame->time = timeMs;
    frame->fullScreen = fullScreen;
    return frame;
}

// The B, G, R, A bytes of the pushed frame's pixel at (x, y).
QByteArray bgraAt(const RealTimeJournal::PushedFrame &f, int x, int y)
{
    return f.pixels.mid((y * f.stride + x) * 4, 4);
}

QByteArray bytes(int b, int g, int r, int a)
{
    const char four[] = {char(b), char(g), char(r), char(a)};
    return QByteArray(four, 4);
}

} // namespace

class TestCameraPlayer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void videoFramesReachTheEngine_data();
    void videoFramesReachTheEngine();
    void nothingPushedBeforeTheEngineLoads();
    void imageModeSendsJpegPictures_data();
    void imageModeSendsJpegPictures();
    void storedProfileFilterChoosesTheFilter_data();
    void storedProfileFilterChoosesTheFilter();
    void cameraStateGoesOutInImageMode_data();
    void cameraStateGoesOutInImageMode();
    void controlsReachTheCamera();
    void generatedCameraReachesTheEngine();

private:
    // A real-time manager on the recording engines: media engine loaded when
    // asked, message channel logged in.
    void openRealTime(bool loadMedia);

    RealTimeJournal m_journal;
    std::unique_ptr<CourseDetailBean> m_course;
    std::unique_ptr<TQRealTimeManager> m_realTime;
    std::unique_ptr<TQBinaryTransporterManager> m_transporter;
    JoiningTransporter m_channel;
};

void TestCameraPlayer::init()
{
    LoginManager::saveLoginInfo(QJsonObject{
        {"tokenStatus", QJsonObject{{"token", "t"}}},
        {"accountDetails", QJsonObject{{"user_id", QString::number(kTeacher)}, {"user_nick_name", "T"}}}});
    m_course = std::make_unique<CourseDetailBean>(QJsonObject());
    TQDataModelBean::m_pOngoingCourse = m_course.get();
    TQCamera::setLastConfirmedCameraType(0);
    KV::remove(TQCamera::kCameraStatusKey);
    KV::remove(TQVideoProcess::kCameraIndexKey);
    TQCamera::setCameraListProvider([] { return QStringList{QStringLiteral("/dev/video0")}; });
    LiveConfig::getInstance()->profile_filter = 0;
    m_journal = RealTimeJournal();
    m_channel.sets.clear();
    m_transporter = std::make_unique<TQBinaryTransporterManager>();
    m_transporter->setTransporterInterface(&m_channel);
}

void TestCameraPlayer::cleanup()
{
    m_transporter.reset();
    m_realTime.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TQDataModelBean::m_pOngoingCourse = nullptr;
    m_course.reset();
    TQCamera::setCameraListProvider(TQCamera::CameraListProvider());
}

void TestCameraPlayer::openRealTime(bool loadMedia)
{
    m_realTime = std::make_unique<TQRealTimeManager>(std::make_unique<RecordingEngineFactory>(&m_journal));
    m_realTime->init(0, 1, 4);
    if (loadMedia)
        m_realTime->loadRTC();
    m_realTime->handleLoginStatus(true);
    QCOMPARE(m_realTime->isRTCLoaded(), loadMedia);
}

// Video mode ---------------------------------------------------------------------------

void TestCameraPlayer::videoFramesReachTheEngine_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<QSize>("pushed");
    // A pixel outside the picture, black in the pushed frame; (-1, -1): none.
    QTest::addColumn<QPoint>("padding");

    QTest::newRow("small") << QSize(240, 240) << false << QSize(240, 240) << QPoint(-1, -1);
    QTest::newRow("full screen") << QSize(640, 480) << true << QSize(640, 480) << QPoint(-1, -1);
    // A picture that does not fit the target is cut and padded to it, never
    // read past its end nor described larger than it is.
    QTest::newRow("narrower and taller") << QSize(200, 300) << false << QSize(240, 240) << QPoint(220, 100);
    QTest::newRow("small picture flagged full screen") << QSize(240, 240) << true << QSize(640, 480)
                                                       << QPoint(400, 300);
}

void TestCameraPlayer::videoFramesReachTheEngine()
{
    QFETCH(QSize, size);
    QFETCH(bool, fullScreen);
    QFETCH(QSize, pushed);
    QFETCH(QPoint, padding);

    openRealTime(true);
    TQCameraPlayer player(m_transporter.get(), false);
    player.setRealTimeManager(m_realTime.get());
    QList<QImage> previews;
    connect(&player, &TQCameraPlayer::requestRenderFrame, this,
            [&previews](const QImage &image) { previews << image.copy(); });

    const QPoint known(17, 53);
    player.newBitmapComing(makeFrame(size, fullScreen, 1700000000123, known, qRgb(200, 100, 50)));

    QCOMPARE(m_journal.pushedFrames.size(), size_t(1));
    const RealTimeJournal::PushedFrame &f = m_journal.pushedFrames.front();
    QCOMPARE(f.type, int(ExternalVideoFrame::VIDEO_BUFFER_RAW_DATA));
    QCOMPARE(f.format, int(ExternalVideoFrame::VIDEO_PIXEL_BGRA));
    QCOMPARE(QSize(f.stride, f.height), pushed);
    QCOMPARE(f.timestamp, qint64(1700000000123));
    QCOMPARE(bgraAt(f, known.x(), known.y()), bytes(50, 100, 200, 255));
    QCOMPARE(bgraAt(f, 5, 5), bytes(240, 160, 0, 255));
    QCOMPARE(bgraAt(f, 100, 20), bytes(30, 30, 30, 255));
    if (padding.x() >= 0)
        QCOMPARE(bgraAt(f, padding.x(), padding.y()), bytes(0, 0, 0, 255));

    // The preview gets the picture as it is; nothing goes as a picture file.
    QCOMPARE(previews.size(), 1);
    QCOMPARE(previews.first().size(), size);
    QCOMPARE(previews.first().pixel(known), qRgb(200, 100, 50));
    QVERIFY(m_channel.sets.empty());
}

void TestCameraPlayer::nothingPushedBeforeTheEngineLoads()
{
    openRealTime(false);
    TQCameraPlayer player(m_transporter.get(), false);
    QSignalSpy previews(&player, &TQCameraPlayer::requestRenderFrame);
    // Without a real-time manager, then with one whose media engine is not in.
    player.newBitmapComing(makeFrame(QSize(240, 240), false, 1, QPoint(1, 1), qRgb(1, 2, 3)));
    player.setRealTimeManager(m_realTime.get());
    player.newBitmapComing(makeFrame(QSize(240, 240), false, 2, QPoint(1, 1), qRgb(1, 2, 3)));
    QCOMPARE(m_journal.pushedFrameCount, 0L);
    QCOMPARE(previews.size(), 2);
}

// Image mode ---------------------------------------------------------------------------

void TestCameraPlayer::imageModeSendsJpegPictures_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::newRow("message channel logged in") << true;
    QTest::newRow("message channel out") << false;
}

void TestCameraPlayer::imageModeSendsJpegPictures()
{
    QFETCH(bool, loggedIn);
    openRealTime(true);
    if (!loggedIn)
        m_realTime->handleLoginStatus(false);
    TQCameraPlayer player(m_transporter.get(), true);
    player.setRealTimeManager(m_realTime.get());
    QSignalSpy previews(&player, &TQCameraPlayer::requestRenderFrame);

    player.newBitmapComing(makeFrame(QSize(240, 240), false, 5, QPoint(200, 200), qRgb(255, 255, 255)));
    QCOMPARE(previews.size(), 1);
    QCOMPARE(m_journal.pushedFrameCount, 0L);
    if (!loggedIn) {
        QVERIFY(m_channel.sets.empty());
        return;
    }
    const QList<QImage> pictures = m_channel.pictures();
    QCOMPARE(pictures.size(), 1);
    const QImage &picture = pictures.first();
    QCOMPARE(picture.size(), QSize(240, 240));
    // Lossy, but the block's colour and the grey around it survive.
    const QColor block = picture.pixelColor(20, 20);
    QVERIFY2(qAbs(block.red() - 0) < 24 && qAbs(block.green() - 160) < 24 && qAbs(block.blue() - 240) < 24,
             qPrintable(block.name()));
    QVERIFY(qAbs(picture.pixelColor(120, 120).red() - 30) < 16);
}

// Filters, state and controls --------------------------------------------------------------

void TestCameraPlayer::storedProfileFilterChoosesTheFilter_data()
{
    QTest::addColumn<int>("profileFilter");
    QTest::addColumn<int>("filterType");
    const std::map<int, int> mapping{{1, 1}, {4, 3}, {6, 4}, {9, 2}};
    for (int profile : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1}) {
        const auto it = mapping.find(profile);
        QTest::addRow("%d", profile) << profile << (it == mapping.end() ? 0 : it->second);
    }
}

void TestCameraPlayer::storedProfileFilterChoosesTheFilter()
{
    QFETCH(int, profileFilter);
    QFETCH(int, filterType);
    QCOMPARE(TQCameraPlayer::profileFilterType(profileFilter), filterType);

    const GeneratedCamera generated;
    TQCameraPlayer player(nullptr, false);
    // A filter left from before is replaced, also by "none".
    player.setFilterType(filterType == 1 ? 2 : 1);
    LiveConfig::getInstance()->profile_filter = profileFilter;
    player.startPreview();
    const std::shared_ptr<TQFilterChain> chain = player.videoProcess()->camera()->filterChain();
    QVERIFY(chain);
    QCOMPARE(chain->customFilterType(), filterType);
    player.stopPreview();
}

void TestCameraPlayer::cameraStateGoesOutInImageMode_data()
{
    QTest::addColumn<int>("priceType");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("image mode") << 2 << QStringList{"166,900,2,3", "166,900,0,3"};
    QTest::newRow("video mode") << 0 << QStringList();
}

void TestCameraPlayer::cameraStateGoesOutInImageMode()
{
    QFETCH(int, priceType);
    QFETCH(QStringList, sent);
    const GeneratedCamera generated;
    openRealTime(true);
    // The course at the time of the call decides, not the player's mode.
    m_course->price_type = priceType;
    TQCameraPlayer player(m_transporter.get(), false);
    player.setRealTimeManager(m_realTime.get());
    player.startPreview();
    QVERIFY(player.isPreviewing());
    player.stopPreview();
    QVERIFY(!player.isPreviewing());

    QStringList states;
    for (const RealTimeJournal::ChannelSend &send : m_journal.channel) {
        const QString body = QString::fromStdString(send.body);
        const int at = body.indexOf(QLatin1String("166,"));
        if (at >= 0)
            states << body.mid(at, body.indexOf(QLatin1Char(']'), at) - at);
    }
    QCOMPARE(states, sent);
}

void TestCameraPlayer::controlsReachTheCamera()
{
    const GeneratedCamera generated;
    TQCameraPlayer player(nullptr, false);
    TQCamera *camera = player.videoProcess()->camera();
    const std::shared_ptr<TQFilterChain> chain = camera->filterChain();
    QVERIFY(chain);

    player.setMirror(false);
    QVERIFY(!camera->isMirror());
    player.setMirror(true);
    QVERIFY(camera->isMirror());
    player.setSmoothing(false);
    QVERIFY(!chain->isBilateralEnabled());
    player.setSmoothing(true);
    QVERIFY(chain->isBilateralEnabled());
    player.setFilterType(4);
    QCOMPARE(chain->customFilterType(), 4);

    // The camera restarts at the full-screen size, and back.
    player.startPreview();
    player.setFullScreen(true);
    QVERIFY(player.isFullScreen());
    QTRY_VERIFY_WITH_TIMEOUT(camera->isFullScreenApplied(), 10000);
    player.setFullScreen(false);
    QTRY_VERIFY_WITH_TIMEOUT(!camera->isFullScreenApplied(), 10000);
    player.stopPreview();

    // Filters let go of (a closing camera) leave the controls harmless.
    camera->releaseFilter();
    player.setSmoothing(true);
    player.setFilterType(1);
}

// The generated camera's frames cross from its capture thread to the GUI
// thread and on into the engine.
void TestCameraPlayer::generatedCameraReachesTheEngine()
{
    const GeneratedCamera generated;
    openRealTime(true);
    TQCameraPlayer player(m_transporter.get(), false);
    player.setRealTimeManager(m_realTime.get());
    QSignalSpy previews(&player, &TQCameraPlayer::requestRenderFrame);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    player.startPreview();
    QTRY_VERIFY_WITH_TIMEOUT(m_journal.pushedFrameCount >= 3, 20000);
    player.stopPreview();

    QVERIFY(previews.size() >= 3);
    qint64 last = 0;
    for (const RealTimeJournal::PushedFrame &f : m_journal.pushedFrames) {
        QCOMPARE(QSize(f.stride, f.height), QSize(240, 240));
        QCOMPARE(f.pixels.size(), 240 * 240 * 4);
        QVERIFY(f.timestamp >= started && f.timestamp >= last);
        last = f.timestamp;
        QCOMPARE(int(uchar(f.pixels.at(3))), 255);
    }
    // Frames after the stop never reach the engine.
    const long pushed = m_journal.pushedFrameCount;
    QTest::qWait(300);
    QCOMPARE(m_journal.pushedFrameCount, pushed);
}

QTEST_MAIN(TestCameraPlayer)
#include "tst_cameraplayer.moc"
