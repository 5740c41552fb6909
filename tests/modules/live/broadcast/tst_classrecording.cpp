// Recording and the live stream of the class window, through the class
// harness against the stand-in service and the stand-in real-time SDK: the
// record button's refusals per class type, its automatic retries while the
// media engine is not connected (the retry timer's 4000 ms checked, then run
// at once), the recorder's reports, the automatic start, the stream address
// fetched from the stand-in failing seven times in a row (and a success in
// between resetting the count), a publisher drop reported repeatedly from a
// thread of its own, a start that fails, closing while the stream's server is
// frozen (the stream goes to a local nginx RTMP server, the sound comes from
// a sine microphone), the board-frame list filled on the GUI thread while
// a consumer thread empties it, and a recording through the record button
// whose picture and sound keep pace with the clock while the GUI thread
// stalls for two seconds (the file read with FFmpeg), the button reading the
// running time while it records and the plain start label after.
#include "ClassHarness.h"
#include "RtmpTestServer.h"
#include "SineMicrophone.h"
#include "ToastTexts.h"
#include "TestClock.h"

#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/broadcast/TQBroadcastViewModel.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/broadcast/tempView.h"
#include "modules/record/RtmpPublisher.h"
#include "modules/record/RtmpPublisherInterface.h"
#include "modules/live/videoprocess/TQCaptureAudioAgoraThread.h"
#include "modules/record/TQLiveRecorderManager.h"
#include "modules/record/TQScreenRecord.h"
#include "platform/http/ApiPaths.h"
#include "utils/storage/FileUtils.h"
#include "utils/storage/GlobalConfig.h"
#include "TestMedia.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QQuickItem>
#include <QQuickView>
#include <QThread>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

const QString kRetryToast = QStringLiteral("当前音视频模块尚未连接成功, 无法开启录制, 稍后自动重试");
const QString kGiveUpToast = QStringLiteral("音视频模块连接失败，请稍后重新点击录制按钮，或退出重进后重试");
const QString kRtmpGiveUpToast = QStringLiteral("直播推流重连失败，请尝试退出重进");

// The bytes that wait unread in the sockets of the server listening on
// 127.0.0.1:port (the kernel's table: receive queue of each connection).
qint64 bytesUnreadAtServer(int port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return 0;
    const QString local = QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    qint64 unread = 0;
    table.readLine();
    while (!table.atEnd()) {
        // sl local remote state tx_queue:rx_queue ...
        const QStringList fields = QString::fromLatin1(table.readLine()).simplified().split(QLatin1Char(' '));
        if (fields.size() > 4 && fields.at(1) == local && fields.at(3) == QLatin1String("01"))
            unread += fields.at(4).section(QLatin1Char(':'), 1).toLongLong(nullptr, 16);
    }
    return unread;
}

// Runs the pending automatic record attempt now instead of in 4000 ms.
bool runRetryNow(TQLiveBroadCastActivity *window)
{
    QTimer *timer = window->recordRetryTimer();
    if (!timer->isActive() || timer->interval() != TQLiveBroadCastActivity::kRecordRetryMs)
        return false;
    QSignalSpy fired(timer, &QTimer::timeout);
    timer->start(0);
    return fired.wait(1000);
}

// The live stream's sound from a sine instead of the machine's microphone
// while alive; the publisher is stopped before it goes.
struct SineMicrophoneInUse
{
    SineMicrophone microphone;
    SineMicrophoneInUse() { RtmpPublisher::instance().setMicrophone(&microphone); }
    ~SineMicrophoneInUse()
    {
        RtmpPublisher::instance().StopThread();
        RtmpPublisher::instance().setMicrophone(nullptr);
    }
};

} // namespace

class TestClassRecording : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void recordRefusals_data();
    void recordRefusals();
    void recordRetries_data();
    void recordRetries();
    void recordStartsReportsAndStops();
    void autoRecordStartsALiveClassRecording();
    void rtmpAddressFailures();
    void publisherDropFromItsThread();
    void failedStartEntersTheReconnectPath_data();
    void failedStartEntersTheReconnectPath();
    void closeWhileTheServerIsFrozen();
    void frameListWithAConsumerThread();
    void frameListCap();
    void pictureAndSoundKeepPaceThroughAStall();
};

void TestClassRecording::init()
{
    delete TQDataModelBean::m_pOngoingCourse;
    TQDataModelBean::m_pOngoingCourse = nullptr;
}

void TestClassRecording::cleanup()
{
    clearAllToasts();
    GlobalConfig(nullptr).switchAutoRecord(false);
}

void TestClassRecording::recordRefusals_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("priceType");
    QTest::addColumn<QString>("toast");

    QTest::newRow("recorded lesson") << 1 << 0 << QStringLiteral("录播课下不能录制视频");
    QTest::newRow("rehearsal") << 2 << 0 << QStringLiteral("磨课状态下不能录制视频");
    QTest::newRow("password big class") << 3 << 3 << QStringLiteral("口令大班课不能录制视频");
    QTest::newRow("wechat big class") << 3 << 4 << QStringLiteral("微信大班课不能录制视频");
    QTest::newRow("other big class") << 3 << 0 << QString();
    QTest::newRow("unknown type") << 7 << 0 << QString();
}

void TestClassRecording::recordRefusals()
{
    QFETCH(int, type);
    QFETCH(int, priceType);
    QFETCH(QString, toast);

    ClassHarness harness;
    QVERIFY(harness.isReady());
    // A big class that has not ended yet.
    if (type == TQLiveBroadCastActivity::kRtmpBigClass) {
        QJsonObject detail = harness.courseDetailWithStream();
        detail.insert(QStringLiteral("course_end_time"),
                      QDateTime::currentDateTime().addSecs(3600).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        harness.setCourseDetail(detail);
    }
    TQLiveBroadCastActivity *window = harness.open(type, QSize(1350, 800));
    QVERIFY(window);
    QTRY_VERIFY(TQDataModelBean::m_pOngoingCourse);
    TQDataModelBean::m_pOngoingCourse->price_type = priceType;
    // Refused whether the engine is connected or not.
    window->context()->mediaConnected = false;
    clearAllToasts();

    window->startRecordVideo();
    QCOMPARE(allToastTexts(), toast.isEmpty() ? QStringList() : QStringList{toast});
    QVERIFY(!window->isRecording());
    QVERIFY(!window->recordRetryTimer()->isActive());
    QCOMPARE(window->recordRetryTimes(), -1);
}

void TestClassRecording::recordRetries_data()
{
    QTest::addColumn<int>("connectBeforeRetry");
    QTest::addColumn<int>("retryToasts");
    QTest::addColumn<bool>("records");

    // Pressed about three seconds before the engine connects: the first
    // retry finds it connected.
    QTest::newRow("connected at the first retry") << 1 << 1 << true;
    QTest::newRow("connected at the sixth retry") << 6 << 6 << true;
    QTest::newRow("never connected") << 0 << 6 << false;
}

void TestClassRecording::recordRetries()
{
    QFETCH(int, connectBeforeRetry);
    QFETCH(int, retryToasts);
    QFETCH(bool, records);

    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    bool &mediaConnected = window->context()->mediaConnected;
    mediaConnected = false;
    clearAllToasts();
    QSignalSpy state(window, &TQLiveBroadCastActivity::recordVideoRecordState_signal);

    window->startRecordVideo();
    QCOMPARE(window->recordRetryTimes(), TQLiveBroadCastActivity::kRecordRetryBudget);
    for (int retry = 1; retry <= TQLiveBroadCastActivity::kRecordRetryBudget; ++retry) {
        if (retry == connectBeforeRetry)
            mediaConnected = true;
        QVERIFY2(runRetryNow(window), qPrintable(QStringLiteral("retry %1").arg(retry)));
        if (window->isRecording())
            break;
    }
    QVERIFY(!window->recordRetryTimer()->isActive());
    QCOMPARE(window->isRecording(), records);
    QCOMPARE(allToastTexts().count(kRetryToast), retryToasts);
    QCOMPARE(allToastTexts().count(kGiveUpToast), records ? 0 : 1);
    QCOMPARE(state.count(), records ? 1 : 0);
    if (records) {
        QCOMPARE(window->captureIntervalMs(), 100);
        window->stopRecordVideo();
        return;
    }
    // Given up: the budget is whole again for the next press.
    QCOMPARE(window->recordRetryTimes(), -1);
    window->startRecordVideo();
    QCOMPARE(window->recordRetryTimes(), TQLiveBroadCastActivity::kRecordRetryBudget);
    QVERIFY(window->recordRetryTimer()->isActive());
}

void TestClassRecording::recordStartsReportsAndStops()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    QVERIFY(window->context()->mediaConnected);
    clearAllToasts();
    QSignalSpy state(window, &TQLiveBroadCastActivity::recordVideoRecordState_signal);
    QSignalSpy seconds(window, &TQLiveBroadCastActivity::recordVideoTimeUpdate_signal);

    window->startRecordVideo();
    QVERIFY(window->isRecording());
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.at(0).at(0).toBool(), true);
    // The recording takes board frames. (Counted where the recording takes
    // them: the queue between board and recorder is emptied as soon as it is
    // filled, so its length is mostly 0 whatever the recording does.)
    TQLiveRecorderManager *recorder = window->liveRecorderManager();
    QVERIFY(recorder && recorder->currentSegment());
    QTRY_VERIFY(recorder->currentSegment()->frameCount() > 0);
    QVERIFY(seconds.wait(2000));
    QCOMPARE(seconds.at(0).at(0).toInt(), 1);

    window->startRecordVideo();
    QCOMPARE(allToastTexts(), QStringList{QStringLiteral("已经开始录屏")});
    QCOMPARE(state.count(), 1);

    window->stopRecordVideo();
    QCOMPARE(state.count(), 2);
    // Recording until the segment's file is finished.
    QTRY_VERIFY_WITH_TIMEOUT(!window->isRecording(), 30000);
    QCOMPARE(state.at(1).at(0).toBool(), false);
    window->releaseFrames();
}

void TestClassRecording::autoRecordStartsALiveClassRecording()
{
    GlobalConfig(nullptr).switchAutoRecord(true);
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    // The class start scheduled the check 2000 ms after the start.
    QTRY_VERIFY_WITH_TIMEOUT(window->isRecording(), 5000);
    QVERIFY(allToastTexts().contains(QStringLiteral("已启用自动录屏")));
    window->stopRecordVideo();
}

void TestClassRecording::rtmpAddressFailures()
{
    SineMicrophoneInUse sound;
    RtmpTestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorLog()));
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    StandInService &service = harness.service();
    TQBroadcastViewModel *viewModel = window->getBroadcastViewModel();
    clearAllToasts();
    const auto fetch = [&](const StandInService::Reply &reply) {
        const int before = service.requestsTo(ApiPaths::kGetScheduleUpStream).size();
        service.queueReply(ApiPaths::kGetScheduleUpStream, reply);
        viewModel->getRtmpUrl(ClassHarness::kCourseScheduleID);
        return QTest::qWaitFor([&] { return service.requestsTo(ApiPaths::kGetScheduleUpStream).size() > before; });
    };
    const StandInService::Reply failure = StandInService::Reply::failure(500, QStringLiteral("no stream"));

    // Three failures, then an address: the count starts again.
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(fetch(failure));
        QTRY_COMPARE(window->rtmpUrlFailures(), i);
        QCOMPARE(window->reconnectRtmpTimeLeft(), TQLiveBroadCastActivity::kRtmpReconnectTicks);
        QVERIFY(window->isPostDelayTimerActive());
    }
    const QString url = server.url(QStringLiteral("30001"));
    QVERIFY(fetch(StandInService::Reply::ok(QJsonObject{{"rtmp", url}})));
    QTRY_COMPARE(window->rtmpUrlFailures(), 0);
    QCOMPARE(window->reconnectRtmpTimeLeft(), -1);
    QCOMPARE(QString::fromStdString(RtmpPublisher::instance().streamAddress()), url);
    // The board goes out to that address.
    QTRY_VERIFY_WITH_TIMEOUT(RtmpPublisher::instance().sentVideoPackets() > 0, 30000);
    QCOMPARE(window->reconnectRtmpTimeLeft(), -1);

    for (int i = 1; i <= 7; ++i) {
        QVERIFY(fetch(failure));
        QTRY_COMPARE(window->rtmpUrlFailures(), i);
        QCOMPARE(allToastTexts().count(kRtmpGiveUpToast), i == 7 ? 1 : 0);
    }
    // The seventh gives up: the count-down of the sixth is left to run out.
    QVERIFY(window->reconnectRtmpTimeLeft() <= TQLiveBroadCastActivity::kRtmpReconnectTicks);
}

void TestClassRecording::publisherDropFromItsThread()
{
    SineMicrophoneInUse sound;
    RtmpTestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorLog()));
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    // A started publish hands the window's adapter to the publisher.
    window->lbca_onGetRtmpUrl(server.url(QStringLiteral("30001")));
    RtmpPublisherInterface *adapter = RtmpPublisher::instance().publisherInterface();
    QVERIFY(adapter);
    QTRY_VERIFY_WITH_TIMEOUT(RtmpPublisher::instance().isConnected(), 5000);
    clearAllToasts();

    // The publisher's loop asks again on every cycle until it is stopped.
    std::atomic<bool> done{false};
    std::thread publisherThread([adapter, &done] {
        for (int i = 0; i < 5; ++i)
            adapter->handleRtmpDisconnect();
        done = true;
    });
    publisherThread.join();
    QVERIFY(done);
    QVERIFY(allToastTexts().isEmpty());

    QTRY_COMPARE(allToastTexts(), QStringList{QStringLiteral("直播推流失败")});
    QTest::qWait(100);
    QCOMPARE(allToastTexts().size(), 1);
    QCOMPARE(window->reconnectRtmpTimeLeft(), TQLiveBroadCastActivity::kRtmpReconnectTicks);
    QVERIFY(window->isPostDelayTimerActive());
    // The window stopped the publisher for the count-down.
    QVERIFY(!RtmpPublisher::instance().isRunning());
}

void TestClassRecording::failedStartEntersTheReconnectPath_data()
{
    QTest::addColumn<bool>("microphone");
    // Refused by the server on the publisher's thread; without a microphone
    // the stream starts all the same, with silence for sound.
    QTest::newRow("no microphone") << false;
    QTest::newRow("closed port") << true;
}

void TestClassRecording::failedStartEntersTheReconnectPath()
{
    QFETCH(bool, microphone);
    SineMicrophoneInUse sound;
    sound.microphone.setPresent(microphone);
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    clearAllToasts();

    window->lbca_onGetRtmpUrl(QStringLiteral("rtmp://127.0.0.1:1/live/30001"));
    const QString silent = QStringLiteral("麦克风不可用，直播暂时没有声音");
    const QStringList expected = microphone ? QStringList() : QStringList{silent};
    QCOMPARE(allToastTexts(), expected);
    QCOMPARE(RtmpPublisher::instance().isSoundSilent(), !microphone);
    // The teacher is told once, and the count-down to a fresh address runs.
    QTRY_COMPARE(allToastTexts().filter(QStringLiteral("直播推流失败")).size(), 1);
    QCOMPARE(window->reconnectRtmpTimeLeft(), TQLiveBroadCastActivity::kRtmpReconnectTicks);
    QVERIFY(window->isPostDelayTimerActive());
    QTRY_VERIFY(!RtmpPublisher::instance().isRunning());
    QVERIFY(!sound.microphone.isRunning());
    QTest::qWait(200);
    QCOMPARE(allToastTexts().filter(QStringLiteral("直播推流失败")).size(), 1);
    QVERIFY(allToastTexts().filter(silent).size() <= 1);
}

void TestClassRecording::closeWhileTheServerIsFrozen()
{
    SineMicrophoneInUse sound;
    RtmpTestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorLog()));
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    window->lbca_onGetRtmpUrl(server.url(QStringLiteral("30001")));
    QTRY_VERIFY_WITH_TIMEOUT(RtmpPublisher::instance().sentVideoPackets() > 0, 30000);

    server.freeze();
    // The close is to meet a stream the server no longer reads: packets
    // sent after the freeze, lying unread at the server.
    const int sentAtFreeze = RtmpPublisher::instance().sentVideoPackets();
    QTRY_VERIFY_WITH_TIMEOUT(RtmpPublisher::instance().sentVideoPackets() > sentAtFreeze
                                 && bytesUnreadAtServer(server.port()) > 0,
                             30000);
    // The window's close does not wait for the server: a close that did
    // would never end, as the server thaws only after it.
    QVERIFY(harness.close());
    QVERIFY(!RtmpPublisher::instance().isRunning());
    server.thaw();
}

void TestClassRecording::frameListWithAConsumerThread()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    TestClock &clock = harness.clock();
    window->releaseFrames();

    constexpr int kFrames = 400;
    std::atomic<bool> producing{true};
    std::atomic<int> taken{0};
    std::vector<qint64> stamps;
    std::thread consumer([window, &producing, &taken, &stamps] {
        while (producing || window->queuedFrameCount() > 0) {
            TQFrameData frame = window->popFrame();
            if (!frame.data) {
                std::this_thread::yield();
                continue;
            }
            // Each frame carries its own bytes.
            if (frame.size == 16 && frame.data[0] == frame.data[15])
                ++taken;
            stamps.push_back(frame.timestamp);
            std::free(frame.data);
        }
    });
    for (int i = 0; i < kFrames; ++i) {
        clock.advance(100);
        char *data = static_cast<char *>(std::malloc(16));
        std::memset(data, i % 128, 16);
        window->onCaptureFrame(data, 16, i);
        QVERIFY(window->queuedFrameCount() <= TQCaptureVideoMainThread::kMaxQueuedFrames);
    }
    producing = false;
    consumer.join();

    // Frames taken in order, stamped in microseconds of the product clock.
    QVERIFY(taken > 0);
    QCOMPARE(int(stamps.size()), taken.load());
    for (size_t i = 1; i < stamps.size(); ++i) {
        QVERIFY(stamps[i] > stamps[i - 1]);
        QCOMPARE((stamps[i] - stamps[i - 1]) % 100000, qint64(0));
    }
    QVERIFY(stamps.back() <= clock.now() * 1000);
}

void TestClassRecording::frameListCap()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    window->releaseFrames();
    for (int i = 0; i <= TQCaptureVideoMainThread::kMaxQueuedFrames; ++i)
        window->onCaptureFrame(static_cast<char *>(std::malloc(64)), 64, i);
    // The 51st was freed (the leak checker sees it), the first 50 wait.
    QCOMPARE(window->queuedFrameCount(), TQCaptureVideoMainThread::kMaxQueuedFrames);
    window->releaseFrames();
    QCOMPARE(window->queuedFrameCount(), 0);
}

void TestClassRecording::pictureAndSoundKeepPaceThroughAStall()
{
    ClassHarness harness;
    QVERIFY(harness.isReady());
    TQLiveBroadCastActivity *window = harness.openTeaching();
    QVERIFY(window);
    TQLiveRecorderManager *recorder = window->liveRecorderManager();
    QVERIFY(recorder);
    // The class is heard, so the recording has sound.
    QTRY_VERIFY(recorder->audioCapture() && recorder->audioCapture()->hasAudioFrames());
    QQuickView *view = window->quickView();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QQuickItem *button = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("recordButton"));
    QVERIFY(button && button->isVisible());
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QSignalSpy seconds(window, &TQLiveBroadCastActivity::recordVideoTimeUpdate_signal);
    QObject *label = button->findChild<QObject *>(QStringLiteral("recordText"));
    QVERIFY(label);
    QCOMPARE(label->property("text").toString(), QStringLiteral("开始录像"));

    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre);
    QTRY_VERIFY(window->isRecording());
    const QString file = recorder->currentSegment()->fileName();
    QVERIFY(recorder->currentSegment()->hasAudio());
    QVERIFY(seconds.wait(3000));
    // The GUI thread busy for two seconds: the board captures nothing.
    QThread::msleep(2000);
    QTRY_VERIFY_WITH_TIMEOUT(seconds.size() >= 5, 10000);
    QCOMPARE(label->property("text").toString(),
             QStringLiteral("00:%1 停止录像").arg(seconds.last().first().toInt(), 2, 10, QLatin1Char('0')));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre);
    const qint64 stoppedMs = currentTimeMillis();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isRecording(), 30000);
    // Stopped, it offers a new recording, without the last one's time.
    QTRY_COMPARE(label->property("text").toString(), QStringLiteral("开始录像"));

    // Handed on to the uploader, uploaded or not yet.
    const QString name = QFileInfo(file).fileName();
    QString path;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 for (const QString &dir : {FileUtils::getRecordDir(), FileUtils::getRecordCacheDir()})
                                     if (QFileInfo::exists(dir + '/' + name))
                                         path = dir + '/' + name;
                                 return !path.isEmpty();
                             }()),
                             30000);
    const double wall = (stoppedMs - name.section('_', 3).section('.', 0, 0).toLongLong()) / 1000.0;
    const TestMedia::Span video = TestMedia::streamSpan(path, "v");
    const TestMedia::Span audio = TestMedia::streamSpan(path, "a");
    QVERIFY(video.ok && audio.ok);
    std::printf("recorded %.3f s: video ends at %.3f s, audio at %.3f s\n", wall, video.end, audio.end);
    std::fflush(stdout);
    QVERIFY2(qAbs(video.end - audio.end) <= 0.2 && qAbs(video.end - wall) <= 0.2 && qAbs(audio.end - wall) <= 0.2,
             qPrintable(QStringLiteral("wall %1 s, video %2 s, audio %3 s").arg(wall).arg(video.end).arg(audio.end)));
    window->releaseFrames();
}

QTEST_MAIN(TestClassRecording)
#include "tst_classrecording.moc"
