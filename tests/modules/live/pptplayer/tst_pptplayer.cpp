// The PPT animation player: the layout's state, its reports to the class
// (a recording interface) and the paused-state resend on the settable
// clock; the video fetched from the stand-in service on 127.0.0.1; and a
// generated MP4 (FFmpeg's testsrc2) played in the real QML player in a
// QQuickView, stepped from stop point to stop point and looped with clicks
// on the animation control, with pictures of what it shows.
#include "QmlScene.h"
#include "StandInService.h"
#include "TestClock.h"
#include "TestFiles.h"
#include "TestMedia.h"
#include "TestPictures.h"

#include "QmlTypes.h"
#include "modules/live/pptplayer/TQPPTAnimationControl.h"
#include "modules/live/pptplayer/TQPPTPlayerLayout.h"
#include "utils/network/CFileDownloader.h"
#include "CachedBytes.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <memory>

namespace {

// What the class hears from the player, in order.
class RecordingPPTInterface : public TQPPTPlayerInterface
{
public:
    void pptPlayerSizeChanged(int width, int height) override
    {
        calls << QStringLiteral("size %1x%2").arg(width).arg(height);
    }
    void pptPlayerTimeChanged(int msPosition, int nextStopTime) override
    {
        calls << QStringLiteral("step %1-%2").arg(msPosition).arg(nextStopTime);
    }
    void pptPlayerPaused(int msPosition) override { calls << QStringLiteral("paused %1").arg(msPosition); }

    QStringList callsLike(const QString &prefix) const
    {
        QStringList found;
        for (const QString &call : calls)
            if (call.startsWith(prefix))
                found << call;
        return found;
    }

    QStringList calls;
};

QList<int> ints(const QJsonArray &array)
{
    QList<int> values;
    for (const QJsonValue &value : array)
        values << value.toInt(-1);
    return values;
}

void clickItem(QQuickView *view, QQuickItem *item)
{
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre);
}

constexpr int kPlayMs = 20000;

} // namespace

class TestPPTPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void emptyUrlHidesOnce();
    void cachedVideoShowsAtOnce();
    void downloadedVideoShowsWhenStillCurrent();
    void playbackReports_data();
    void playbackReports();
    void pausedPositionIsResent();
    void picturesAreNoAnimations_data();
    void picturesAreNoAnimations();
    void stepsThroughStopPoints();
    void loopsOneStep();
    void slowPauseSkipsNoStep();

private:
    struct Scene
    {
        std::unique_ptr<RecordingPPTInterface> recorder = std::make_unique<RecordingPPTInterface>();
        std::unique_ptr<TQPPTPlayerLayout> layout;
        std::unique_ptr<QQuickView> view = std::make_unique<QQuickView>();
        QQuickItem *item(const QString &name) const
        {
            return view->rootObject()->findChild<QQuickItem *>(name);
        }
    };
    // The class page's two animation items over an 820 x 520 board.
    bool openScene(Scene &scene);
    // Shows the generated video with its stop points and waits for the first pause.
    bool showAnimation(Scene &scene, const std::vector<int> &stops);

    QTemporaryDir m_dir;
    QString m_video; // 4 s
};

void TestPPTPlayer::initTestCase()
{
    registerClassQmlTypes();
    QVERIFY(m_dir.isValid());
    if (!TestMedia::toolsAvailable())
        QSKIP("ffmpeg is not installed");
    m_video = m_dir.filePath(QStringLiteral("animation.mp4"));
    QVERIFY(TestMedia::writeTestVideo(m_video, 4000));
}

void TestPPTPlayer::emptyUrlHidesOnce()
{
    RecordingPPTInterface recorder;
    TQPPTPlayerLayout layout(nullptr, nullptr, &recorder);
    QCOMPARE(layout.playState(), 0);
    const QString url = QStringLiteral("http://127.0.0.1:9/shown.mp4");
    QVERIFY(cacheBytes(url, "video"));
    layout.initWithVideoUrl(url, {500});
    QVERIFY(layout.isShown());
    QSignalSpy ended(&layout, &TQPPTPlayerLayout::endPPTPlayer_signal);

    layout.initWithVideoUrl(QString(), {});
    layout.initWithVideoUrl(QString(), {});
    QCOMPARE(ended.size(), 1);
    QCOMPARE(recorder.callsLike(QStringLiteral("size")), QStringList({"size 0x0", "size 0x0"}));
    QCOMPARE(layout.playState(), 2);
    QVERIFY(!layout.isShown());
}

void TestPPTPlayer::cachedVideoShowsAtOnce()
{
    TQPPTPlayerLayout layout(nullptr, nullptr, nullptr);
    const QString url = QStringLiteral("http://127.0.0.1:9/cached.mp4");
    QVERIFY(cacheBytes(url, "video"));
    QSignalSpy shown(&layout, &TQPPTPlayerLayout::showPPTPlayer_signal);
    QSignalSpy ended(&layout, &TQPPTPlayerLayout::endPPTPlayer_signal);

    layout.initWithVideoUrl(url, {1000, 2500});
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), CFileDownloader::getDownloadedFile(url));
    QCOMPARE(ints(shown.at(0).at(1).toJsonArray()), QList<int>({1000, 2500}));
    QCOMPARE(ended.size(), 0);
    // Each showing of a video is a new play.
    const int firstId = layout.playId();
    layout.initWithVideoUrl(url, {1000, 2500});
    QVERIFY(layout.playId() != firstId);
}

void TestPPTPlayer::downloadedVideoShowsWhenStillCurrent()
{
    StandInService service;
    QVERIFY(service.listen());
    service.setReply(QStringLiteral("/anim/a.mp4"), StandInService::Reply::raw("first", 200, "video/mp4"));
    StandInService::Reply slow = StandInService::Reply::raw("second", 200, "video/mp4");
    slow.delayMs = 300;
    service.setReply(QStringLiteral("/anim/b.mp4"), slow);
    service.setReply(QStringLiteral("/anim/c.mp4"), StandInService::Reply::raw("third", 200, "video/mp4"));
    const QString a = service.baseUrl() + QStringLiteral("/anim/a.mp4");
    const QString b = service.baseUrl() + QStringLiteral("/anim/b.mp4");
    const QString c = service.baseUrl() + QStringLiteral("/anim/c.mp4");

    TQPPTPlayerLayout layout(nullptr, nullptr, nullptr);
    QSignalSpy shown(&layout, &TQPPTPlayerLayout::showPPTPlayer_signal);
    QSignalSpy ended(&layout, &TQPPTPlayerLayout::endPPTPlayer_signal);
    // Not cached: the last animation goes while this one downloads.
    layout.initWithVideoUrl(a, {100});
    QCOMPARE(ended.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 10000);
    QCOMPARE(readTestFile(shown.at(0).at(0).toString()), QByteArray("first"));

    // The teacher turns on before the slow video arrived: it is not shown.
    layout.initWithVideoUrl(b, {100});
    layout.initWithVideoUrl(c, {200});
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, 10000);
    QCOMPARE(readTestFile(shown.at(1).at(0).toString()), QByteArray("third"));
    QTRY_VERIFY_WITH_TIMEOUT(!CFileDownloader::getDownloadedFile(b).isEmpty(), 10000);
    QTest::qWait(50);
    QCOMPARE(shown.size(), 2);
}

void TestPPTPlayer::playbackReports_data()
{
    QTest::addColumn<int>("playbackState");
    QTest::addColumn<int>("playState");

    QTest::newRow("stopped") << 0 << 2;
    QTest::newRow("playing") << 1 << 1;
    QTest::newRow("paused") << 2 << 2;
    QTest::newRow("unknown") << 7 << 1;
}

void TestPPTPlayer::playbackReports()
{
    QFETCH(int, playbackState);
    QFETCH(int, playState);
    TQPPTPlayerLayout layout(nullptr, nullptr, nullptr);
    layout.setPPTPlayerTime(0, 1000);
    layout.pptPlayerStateChanged(QStringLiteral("file:///x.mp4"), playbackState, 0, 0, 0, 0, true);
    QCOMPARE(layout.playState(), playState);
}

void TestPPTPlayer::pausedPositionIsResent()
{
    TestClock clock(1700000000000);
    RecordingPPTInterface recorder;
    TQPPTPlayerLayout layout(nullptr, nullptr, &recorder);
    const QString url = QStringLiteral("http://127.0.0.1:9/resend.mp4");
    QVERIFY(cacheBytes(url, "video"));
    layout.initWithVideoUrl(url, {1000});
    layout.pausedAt(1500);
    QCOMPARE(layout.playState(), 2);
    QCOMPARE(layout.nextStopTime(), 1500);
    recorder.calls.clear();

    // One tick a second: the first resend comes once 11 whole seconds passed.
    for (int second = 1; second <= 10; ++second) {
        clock.advance(1000);
        layout.checkSendPptStatus();
    }
    QCOMPARE(recorder.calls, QStringList());
    clock.advance(1000);
    layout.checkSendPptStatus();
    QCOMPARE(recorder.calls, QStringList({"paused 1500"}));

    // Playing: never; a step started does not reset the clock, so the pause
    // that follows is resent 11 s after the last resend.
    layout.setPPTPlayerTime(1500, 2500);
    recorder.calls.clear();
    for (int second = 1; second <= 20; ++second) {
        clock.advance(1000);
        layout.checkSendPptStatus();
    }
    QCOMPARE(recorder.calls, QStringList());
    layout.pptPlayerStateChanged(QString(), 2, 0, 0, 0, 0, true);
    layout.checkSendPptStatus();
    QCOMPARE(recorder.calls, QStringList({"paused 1500"}));

    // No video: nothing to resend.
    layout.initWithVideoUrl(QString(), {});
    recorder.calls.clear();
    clock.advance(60000);
    layout.checkSendPptStatus();
    QCOMPARE(recorder.calls, QStringList());
}

void TestPPTPlayer::picturesAreNoAnimations_data()
{
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("animation");

    QTest::newRow("mp4 by type") << "mp4" << "http://h/x" << true;
    QTest::newRow("mp4 by suffix") << "" << "http://h/a/b.MP4?t=1" << true;
    QTest::newRow("png by type") << "png" << "http://h/x.mp4" << false;
    QTest::newRow("png by suffix") << "" << "http://h/note.png" << false;
    QTest::newRow("jpeg by suffix") << "" << "http://h/note.jpeg" << false;
    QTest::newRow("no type, no suffix") << "" << "http://h/video" << true;
}

void TestPPTPlayer::picturesAreNoAnimations()
{
    QFETCH(QString, fileType);
    QFETCH(QString, url);
    QFETCH(bool, animation);
    QCOMPARE(TQPPTPlayerLayout::isAnimationFile(fileType, url), animation);
}

bool TestPPTPlayer::openScene(Scene &scene)
{
    scene.layout = std::make_unique<TQPPTPlayerLayout>(nullptr, nullptr, scene.recorder.get());
    scene.view->rootContext()->setContextProperty(QStringLiteral("pptPlayerLayout"), scene.layout.get());
    scene.view->rootContext()->setContextProperty(QStringLiteral("normalTextHeight"), 16);
    const bool loaded = loadQmlScene(*scene.view, R"(
import QtQuick 2.12
import "qrc:/Qml"
Rectangle {
    width: 820; height: 600; color: "#eeeeee"
    Item {
        id: board
        objectName: "board"
        width: 820; height: 520
        Item { id: layer0; anchors.fill: parent }
        TeacherPPTPlayer { objectName: "teacherPPTPlayer"; width: parent.width; height: parent.height; boardLayer: layer0 }
    }
    PPTVideoControl { objectName: "pptVideoControl"; x: 10; y: 530; height: 60 }
}
)");
    if (!loaded)
        return false;
    scene.view->show();
    return QTest::qWaitForWindowExposed(scene.view.get());
}

bool TestPPTPlayer::showAnimation(Scene &scene, const std::vector<int> &stops)
{
    const QString url = QStringLiteral("http://127.0.0.1:9/%1.mp4").arg(QLatin1String(QTest::currentTestFunction()));
    if (!CFileDownloader::copyLocalFileToResourceUrl(m_video, url))
        return false;
    scene.layout->initWithVideoUrl(url, stops);
    // The first frames play, then the animation stands at 0, shown.
    TQPPTAnimationControl *control = scene.layout->animation();
    return QTest::qWaitFor([&] { return control->isShown() && scene.layout->playState() == 2; }, kPlayMs);
}

void TestPPTPlayer::stepsThroughStopPoints()
{
    Scene scene;
    QVERIFY(openScene(scene));
    QVERIFY(showAnimation(scene, {1000, 2500}));
    TQPPTAnimationControl *control = scene.layout->animation();
    QQuickItem *player = scene.item(QStringLiteral("teacherPPTPlayer"));
    QVERIFY(player->isVisible());
    // The students were told at once, before the first frame.
    QCOMPARE(scene.recorder->callsLike(QStringLiteral("paused")).value(0), QStringLiteral("paused 0"));
    // The board keeps the video's height: 820 / (320 / 200).
    QTRY_VERIFY(scene.recorder->calls.contains(QStringLiteral("size 820x513")));
    QCOMPARE(control->whRatio(), 1.6);
    QQuickItem *media = player->findChild<QQuickItem *>(QStringLiteral("pptMediaPlayer"));
    QVERIFY(media);
    // The first stop shows the first frame.
    QTRY_VERIFY_WITH_TIMEOUT(scene.item(QStringLiteral("videoFrames"))->property("hasFrame").toBool()
                                 && !media->property("seeking").toBool() && media->property("position").toInt() < 100,
                             kPlayMs);
    saveTestPicture(grabQuickView(scene.view.get()), QStringLiteral("ppt_first_stop"));

    struct Step
    {
        QString button;
        QString started; // the step reported, or "" for none
        QString paused;  // the pause it ends in
        int lastStop;
    };
    const QList<Step> steps{
        {QStringLiteral("pptNextButton"), QStringLiteral("step 0-1000"), QStringLiteral("paused 1000"), 1000},
        {QStringLiteral("pptNextButton"), QStringLiteral("step 1000-2500"), QStringLiteral("paused 2500"), 2500},
        // From the last stop point the step runs to the end.
        {QStringLiteral("pptNextButton"), QStringLiteral("step 2500-4000"), QStringLiteral("paused 4000"), 4000},
        {QStringLiteral("pptPreviousButton"), QString(), QStringLiteral("paused 2500"), 2500},
        {QStringLiteral("pptPreviousButton"), QString(), QStringLiteral("paused 1000"), 1000},
        // Back from the first stop point: the start.
        {QStringLiteral("pptPreviousButton"), QString(), QStringLiteral("paused 0"), 0},
    };
    for (const Step &step : steps) {
        scene.recorder->calls.clear();
        // The teacher steps once the animation stands.
        QTRY_VERIFY_WITH_TIMEOUT(control->stepEnabled() && media->property("playbackState").toInt() != 1
                                     && !media->property("seeking").toBool(),
                                 kPlayMs);
        clickItem(scene.view.get(), scene.item(step.button));
        QTRY_VERIFY_WITH_TIMEOUT(scene.recorder->callsLike(QStringLiteral("paused")).contains(step.paused), kPlayMs);
        const QStringList started = scene.recorder->callsLike(QStringLiteral("step"));
        QCOMPARE(started, step.started.isEmpty() ? QStringList() : QStringList{step.started});
        QCOMPARE(control->lastStopInTimeLine(), step.lastStop);
        QTRY_VERIFY_WITH_TIMEOUT(media->property("playbackState").toInt() != 1 && scene.layout->playState() == 2,
                                 kPlayMs);
        if (step.lastStop == 1000) {
            // Stood at the stop point: the picture's clock shows 1 s.
            QTRY_VERIFY_WITH_TIMEOUT(std::abs(media->property("position").toInt() - 1000) < 100, kPlayMs);
            saveTestPicture(grabQuickView(scene.view.get()), QStringLiteral("ppt_stop_1000"));
        }
        if (step.lastStop == 4000)
            saveTestPicture(grabQuickView(scene.view.get()), QStringLiteral("ppt_end_kept"));
    }
    QCOMPARE(scene.layout->position(), 0);

    // A page without animation hides the player.
    scene.layout->initWithVideoUrl(QString(), {});
    QTRY_VERIFY(!player->isVisible());
}

void TestPPTPlayer::loopsOneStep()
{
    Scene scene;
    QVERIFY(openScene(scene));
    // One long step (0.5 s to 3 s) to loop, and a short first one.
    QVERIFY(showAnimation(scene, {500, 3000}));
    TQPPTAnimationControl *control = scene.layout->animation();
    QQuickItem *loop = scene.item(QStringLiteral("pptLoopButton"));
    // The teacher steps and loops once the animation stands: the player's
    // pause, reported after the pause was asked for, has arrived.
    const auto standing = [control] { return control->stepEnabled() && control->playerState() == 2; };
    QTRY_VERIFY_WITH_TIMEOUT(standing(), kPlayMs);
    // At 0 the step at hand is 0.5 s long: too short to loop.
    QVERIFY(!control->loopEnabled());
    clickItem(scene.view.get(), loop);
    QVERIFY(!control->isLooping());

    clickItem(scene.view.get(), scene.item(QStringLiteral("pptNextButton")));
    QTRY_VERIFY_WITH_TIMEOUT(scene.recorder->calls.contains(QStringLiteral("paused 500")), kPlayMs);
    QTRY_VERIFY_WITH_TIMEOUT(standing(), kPlayMs);
    clickItem(scene.view.get(), scene.item(QStringLiteral("pptNextButton")));
    QTRY_VERIFY_WITH_TIMEOUT(scene.recorder->calls.contains(QStringLiteral("paused 3000")), kPlayMs);
    QTRY_COMPARE_WITH_TIMEOUT(scene.layout->playState(), 2, kPlayMs);
    QTRY_VERIFY(control->loopEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(standing(), kPlayMs);

    scene.recorder->calls.clear();
    clickItem(scene.view.get(), loop);
    QTRY_VERIFY(control->isLooping());
    // The step from 0.5 s to 3 s starts again and again.
    QTRY_VERIFY_WITH_TIMEOUT(scene.recorder->calls.count(QStringLiteral("step 500-3000")) >= 2, 3 * kPlayMs);
    QCOMPARE(scene.recorder->callsLike(QStringLiteral("paused")), QStringList());
    // Without the loop the animation runs on past the loop's end to the end.
    clickItem(scene.view.get(), loop);
    QTRY_VERIFY(!control->isLooping());
    QTRY_VERIFY_WITH_TIMEOUT(scene.recorder->calls.contains(QStringLiteral("paused 4000")), kPlayMs);
}

void TestPPTPlayer::slowPauseSkipsNoStep()
{
    // The player's reports as a busy machine sends them: the pause asked for
    // after the first pictures comes late, and positions past the first stop
    // point are reported before it.
    RecordingPPTInterface recorder;
    TQPPTPlayerLayout layout(nullptr, nullptr, &recorder);
    const QString url = QStringLiteral("http://127.0.0.1:9/slowpause.mp4");
    QVERIFY(cacheBytes(url, "video"));
    layout.initWithVideoUrl(url, {500, 3000});
    TQPPTAnimationControl *control = layout.animation();
    QSignalSpy pauses(control, &TQPPTAnimationControl::pauseRequested);
    QSignalSpy seeks(control, &TQPPTAnimationControl::seekRequested);

    control->playerStateChanged(1, 0, 4000, 320, 200);
    int position = 0;
    while (pauses.isEmpty() && position < 480) {
        position += 40;
        control->playerPositionChanged(position, 4000);
    }
    QCOMPARE(pauses.size(), 1);
    for (position += 40; position <= 640; position += 40)
        control->playerPositionChanged(position, 4000);
    control->playerStateChanged(2, 640, 4000, 320, 200);

    // It stands at the start, its first step still to come.
    QCOMPARE(recorder.callsLike(QStringLiteral("paused")), QStringList({"paused 0"}));
    QCOMPARE(control->lastStopInTimeLine(), 0);
    QCOMPARE(seeks.value(0).value(0).toInt(), 0);
    recorder.calls.clear();
    control->moveToNextAnimation();
    QCOMPARE(recorder.callsLike(QStringLiteral("step")), QStringList({"step 0-500"}));

    // The same at a stop point: the step to 500 asks for its pause there,
    // and what the player passes before it pauses reaches no later stop.
    control->playerStateChanged(1, 0, 4000, 320, 200);
    for (position = 40; position <= 3200; position += 40)
        control->playerPositionChanged(position, 4000);
    control->playerStateChanged(2, 3200, 4000, 320, 200);
    QCOMPARE(recorder.callsLike(QStringLiteral("paused")), QStringList({"paused 500"}));
    QCOMPARE(control->lastStopInTimeLine(), 500);
}

QTEST_MAIN(TestPPTPlayer)
#include "tst_pptplayer.moc"
