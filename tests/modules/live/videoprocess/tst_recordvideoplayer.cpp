// The live-stream monitor: what the native player asks of the class window
// per start type (a table), the 40 s stream check fired through its timer's
// event instead of waited for, and the real StudentLivePlayer page in a
// QQuickView playing a generated MP4 (FFmpeg) through the shared QML player,
// its shade texts, its retries of a source that cannot be played, the stop
// that asks for the stream again and the stop the page itself asks for. The class window's live-course
// set-up is driven with stream records as the server sends them.
#include "ClassHarness.h"
#include "QmlScene.h"
#include "TestMedia.h"
#include "TestPictures.h"

#include "QmlTypes.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveStreamInfo.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/live/videoprocess/TQRecordVideoPlayerLayout.h"

#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimerEvent>
#include <QUrl>
#include <QtTest>

namespace {

// The delayed stream check fires now, as its timer would after its wait.
void fireStreamCheck(TQRecordVideoPlayerLayout &player)
{
    QTimerEvent tick(player.streamCheckTimerId());
    QCoreApplication::sendEvent(&player, &tick);
}

using Layout = TQRecordVideoPlayerLayout;

} // namespace

class TestRecordVideoPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerClassQmlTypes(); }
    void reactionsByStartType_data();
    void reactionsByStartType();
    void stopsInARowBringOneCheck();
    void aDeadStreamIsAskedForLessAndLess_data();
    void aDeadStreamIsAskedForLessAndLess();
    void startLiveCarriesTheStream();
    void pageShowsAndRetries();
    void classWindowPassesStreamStates_data();
    void classWindowPassesStreamStates();
};

void TestRecordVideoPlayer::reactionsByStartType_data()
{
    QTest::addColumn<int>("startType");
    QTest::addColumn<QString>("call"); // "end" or "error"
    QTest::addColumn<int>("checksAtOnce");
    QTest::addColumn<bool>("delayedCheck");

    QTest::newRow("live class, stop") << int(Layout::kLiveClass) << "end" << 0 << false;
    QTest::newRow("live class, error") << int(Layout::kLiveClass) << "error" << 0 << false;
    QTest::newRow("recorded lesson, stop") << int(Layout::kRecordedLesson) << "end" << 0 << true;
    QTest::newRow("recorded lesson, error") << int(Layout::kRecordedLesson) << "error" << 0 << false;
    QTest::newRow("rehearsal, stop") << int(Layout::kRehearsal) << "end" << 0 << false;
    QTest::newRow("rehearsal, error") << int(Layout::kRehearsal) << "error" << 0 << false;
    QTest::newRow("big class, stop") << int(Layout::kBigClass) << "end" << 0 << true;
    QTest::newRow("big class, error") << int(Layout::kBigClass) << "error" << 0 << true;
}

void TestRecordVideoPlayer::reactionsByStartType()
{
    QFETCH(int, startType);
    QFETCH(QString, call);
    QFETCH(int, checksAtOnce);
    QFETCH(bool, delayedCheck);

    Layout player;
    player.setState(startType);
    QSignalSpy checks(&player, &Layout::checkLiveStreamInfo);
    if (call == QLatin1String("end"))
        player.onPlayEnd();
    else
        player.onPlayError();
    QCoreApplication::processEvents();
    QCOMPARE(checks.count(), checksAtOnce);
    QCOMPARE(player.isStreamCheckPending(), delayedCheck);
    if (!delayedCheck)
        return;
    // Nothing before the timer; one check when it fires, and none after.
    fireStreamCheck(player);
    QCOMPARE(checks.count(), 1);
    QVERIFY(!player.isStreamCheckPending());
    fireStreamCheck(player);
    QCOMPARE(checks.count(), 1);
}

void TestRecordVideoPlayer::stopsInARowBringOneCheck()
{
    // Stops and failures of a big class's stream while a check waits bring
    // no other, so a flapping stream does not pile up one request per stop.
    Layout player;
    player.setState(Layout::kBigClass);
    QSignalSpy checks(&player, &Layout::checkLiveStreamInfo);
    player.onPlayEnd();
    const int firstTimer = player.streamCheckTimerId();
    player.onPlayEnd();
    player.onPlayError();
    QVERIFY(player.isStreamCheckPending());
    // The first timer is gone: its event (were it still queued) does nothing.
    QTimerEvent stale(firstTimer);
    if (firstTimer != player.streamCheckTimerId()) {
        QCoreApplication::sendEvent(&player, &stale);
        QCOMPARE(checks.count(), 0);
    }
    fireStreamCheck(player);
    QCOMPARE(checks.count(), 1);
    QVERIFY(!player.isStreamCheckPending());
    QCOMPARE(int(Layout::kStreamCheckDelayMs), 40000);
}

void TestRecordVideoPlayer::aDeadStreamIsAskedForLessAndLess_data()
{
    QTest::addColumn<int>("startType");
    QTest::addColumn<int>("firstWaitMs");
    QTest::newRow("recorded lesson") << int(Layout::kRecordedLesson) << 2000;
    QTest::newRow("big class") << int(Layout::kBigClass) << 40000;
}

void TestRecordVideoPlayer::aDeadStreamIsAskedForLessAndLess()
{
    // The stream stops, the check's answer gives the same stream, it stops
    // again: each round waits twice as long, up to five minutes; another
    // stream starts again from the first wait.
    QFETCH(int, startType);
    QFETCH(int, firstWaitMs);
    Layout player;
    player.setState(startType);
    QSignalSpy checks(&player, &Layout::checkLiveStreamInfo);
    const QString stream = QStringLiteral("rtmp://127.0.0.1:1/live/dead");
    player.playLiveStream(stream, Layout::kLive);
    QList<int> waits;
    for (int round = 0; round < 10; ++round) {
        player.onPlayEnd();
        player.onPlayEnd();
        QVERIFY(player.isStreamCheckPending());
        waits << player.streamCheckDelayMs();
        fireStreamCheck(player);
        QCOMPARE(checks.count(), round + 1);
        player.playLiveStream(stream, Layout::kLive);
    }
    QList<int> expected;
    for (int round = 0; round < 10; ++round)
        expected << qMin<qint64>(Layout::kMaxStreamCheckDelayMs, qint64(firstWaitMs) << round);
    QCOMPARE(waits, expected);

    player.playLiveStream(QStringLiteral("rtmp://127.0.0.1:1/live/next"), Layout::kLive);
    player.onPlayEnd();
    QCOMPARE(player.streamCheckDelayMs(), firstWaitMs);
}

void TestRecordVideoPlayer::startLiveCarriesTheStream()
{
    Layout player;
    QSignalSpy starts(&player, &Layout::startLive);
    player.playLiveStream(QStringLiteral("rtmp://127.0.0.1/live/s"), Layout::kLive);
    player.playLiveStream(QString(), Layout::kEnded);
    QCOMPARE(starts.count(), 2);
    QCOMPARE(starts.at(0), (QList<QVariant>{QStringLiteral("rtmp://127.0.0.1/live/s"), 2, true}));
    QCOMPARE(starts.at(1), (QList<QVariant>{QString(), 3, true}));
}

void TestRecordVideoPlayer::pageShowsAndRetries()
{
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("stream.mp4"));
    QVERIFY(TestMedia::writeTestVideo(video, 1500, 320, 180));

    Layout player;
    player.setState(Layout::kRecordedLesson);
    QQuickView view;
    view.rootContext()->setContextProperty(QStringLiteral("recordVideoPlayer"), &player);
    QVERIFY(loadQmlScene(view, R"(
import QtQuick 2.12
import "qrc:/Qml"
Rectangle {
    width: 780; height: 480; color: "#2b2b2b"
    StudentLivePlayer { objectName: "studentLivePlayer"; anchors.fill: parent; visible: liveStatus > 0 }
}
)"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QQuickItem *page = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("studentLivePlayer"));
    QVERIFY(page);
    auto shadeText = [page] { return page->property("shadeText").toString(); };
    auto shadeShown = [page] { return page->property("shadeVisible").toBool(); };
    QVERIFY(!page->isVisible());
    QCOMPARE(shadeText(), QStringLiteral("直播还未开始"));

    player.playLiveStream(QString(), Layout::kNotStarted);
    QTRY_VERIFY(page->isVisible());
    QCOMPARE(shadeText(), QStringLiteral("直播未开始"));
    QVERIFY(shadeShown());

    // Live: the stream plays, the shade goes; its end asks for the stream
    // information after a short wait in a recorded lesson, and the shade
    // says the teacher is coming.
    QSignalSpy checks(&player, &Layout::checkLiveStreamInfo);
    player.playLiveStream(QUrl::fromLocalFile(video).toString(), Layout::kLive);
    QTRY_VERIFY_WITH_TIMEOUT(!shadeShown(), 10000);
    QQuickItem *media = page->findChild<QQuickItem *>(QStringLiteral("liveMediaPlayer"));
    QTRY_VERIFY_WITH_TIMEOUT(media->property("frameCount").toInt() > 3, 10000);
    const QImage playing = grabQuickView(&view);
    saveTestPicture(playing, QStringLiteral("studentliveplayer_playing"));
    QTRY_VERIFY_WITH_TIMEOUT(player.isStreamCheckPending(), 15000);
    fireStreamCheck(player);
    QCOMPARE(checks.count(), 1);
    QCOMPARE(shadeText(), QStringLiteral("老师正在赶来..."));
    QVERIFY(shadeShown());

    // A stop the page asks for ("not started" while it plays) is no end of
    // the stream: its shade stays and nothing is asked again.
    checks.clear();
    player.playLiveStream(QUrl::fromLocalFile(video).toString(), Layout::kLive);
    QTRY_VERIFY_WITH_TIMEOUT(!shadeShown(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(media->property("playbackState").toInt(), 1, 10000);
    player.playLiveStream(QString(), Layout::kNotStarted);
    QTRY_COMPARE(media->property("playbackState").toInt(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(shadeText(), QStringLiteral("直播未开始"));
    QVERIFY(shadeShown());
    QCOMPARE(checks.count(), 0);

    // A source that cannot be played: three more tries, then the native side
    // hears of the failure (a big class waits for its check) and the shade
    // says the teacher is coming.
    player.setState(Layout::kBigClass);
    player.playLiveStream(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.mp4"))).toString(),
                          Layout::kLive);
    QTRY_VERIFY_WITH_TIMEOUT(player.isStreamCheckPending(), 15000);
    QCOMPARE(shadeText(), QStringLiteral("老师正在赶来..."));
    QVERIFY(shadeShown());

    player.playLiveStream(QString(), Layout::kEnded);
    QTRY_COMPARE(shadeText(), QStringLiteral("直播已结束"));
    QCOMPARE(page->property("liveStatus").toInt(), 3);
    saveTestPicture(grabQuickView(&view), QStringLiteral("studentliveplayer_ended"));
}

void TestRecordVideoPlayer::classWindowPassesStreamStates_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stream");
    QTest::addColumn<int>("secondsToStart");
    QTest::addColumn<int>("expectedState");

    QTest::newRow("live with a stream") << 2 << "rtmp://127.0.0.1:1/live/s" << 0 << 2;
    QTest::newRow("not started") << 1 << "" << 600 << 1;
    QTest::newRow("ended") << 4 << "" << 0 << 3;
}

void TestRecordVideoPlayer::classWindowPassesStreamStates()
{
    QFETCH(int, status);
    QFETCH(QString, stream);
    QFETCH(int, secondsToStart);
    QFETCH(int, expectedState);

    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = harness.open(TQLiveBroadCastActivity::kLiveClass, QSize(1350, 800));
    QVERIFY(window);
    QQuickItem *livePage =
        window->quickView()->rootObject()->findChild<QQuickItem *>(QStringLiteral("studentLivePlayer"));
    QVERIFY(livePage);

    TQLiveStreamInfo info;
    info.course_schedule_status = status;
    info.stream = stream;
    info.seconds_to_start = secondsToStart;
    info.duration = 2700;
    window->onCourseLiveStreamInfoGet(info);
    QTRY_COMPARE(livePage->property("liveStatus").toInt(), expectedState);
    QVERIFY(livePage->isVisible());
}

QTEST_MAIN(TestRecordVideoPlayer)
#include "tst_recordvideoplayer.moc"
