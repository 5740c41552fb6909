// The live-stream publisher against a real RTMP server on 127.0.0.1 (nginx
// with its RTMP module, which records what it receives), fed by a generated
// board and a sine microphone on their own threads: what arrives, sound and
// pictures that come too late for the stream's start, a server that dies or
// freezes, and servers that never answer at the start.
#include "modules/record/CXRtmp.h"
#include "modules/record/RtmpPublisher.h"
#include "modules/record/RtmpPublisherInterface.h"

#include "GeneratedCapture.h"
#include "RtmpTestServer.h"
#include "SineMicrophone.h"
#include "TestLogCapture.h"
#include "TestMedia.h"
#include "utils/TimeUtils.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstdio>

namespace {

// The owner's side: counts the reconnection requests and notes whether any
// came on the GUI thread (they must come from the publisher's own).
class CountingOwner : public RtmpPublisherInterface
{
public:
    std::atomic<int> requests{0};
    std::atomic<bool> onGuiThread{false};

    void handleRtmpDisconnect() override
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            onGuiThread = true;
        ++requests;
    }
};

bool strictlyIncreasing(const QList<double> &times)
{
    for (int i = 1; i < times.size(); ++i)
        if (times[i] <= times[i - 1])
            return false;
    return !times.isEmpty();
}

// The times around the first that does not increase (a whole list is cut
// short in a failure's message).
QString timesText(const QList<double> &times)
{
    int at = 1;
    while (at < times.size() && times[at] > times[at - 1])
        ++at;
    QStringList texts;
    for (int i = qMax(0, at - 3); i < qMin(int(times.size()), at + 3); ++i)
        texts << QString::number(times[i], 'f', 3);
    return QStringLiteral("packet %1 of %2 in: %3").arg(at).arg(times.size()).arg(texts.join(QLatin1Char(' ')));
}

CXRtmp *output()
{
    return static_cast<CXRtmp *>(XRtmp::Instance(0));
}

// Network waits of the stream's output given up at their time-out.
int timedOutWaits()
{
    return output()->timedOutWaits();
}

// How far apart two colours are, summed over red, green and blue.
int colourDistance(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

} // namespace

class TestRtmpPublisher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void publishReachesTheServer();
    void soundAloneWithoutBoardFrames();
    void pictureTakenLateKeepsItsCaptureTime();
    void mediaBeforeTheStreamStart_data();
    void mediaBeforeTheStreamStart();
    void soundWaitingGoesBeforeThePictures();
    void pictureOlderThanTheLastLeftOut();
    void serverKilledMidStream();
    void stopWhileTheServerIsFrozen();
    void failedConnection_data();
    void failedConnection();
    void noMicrophone();

private:
    RtmpPublisher &publisher() { return RtmpPublisher::instance(); }
    bool publishUntil(int video, int audio, int timeoutMs = 30000);

    SineMicrophone *mMicrophone = nullptr;
    GeneratedBoard *mBoard = nullptr;
    CountingOwner *mOwner = nullptr;
};

void TestRtmpPublisher::initTestCase()
{
    QVERIFY2(RtmpTestServer::available(), "nginx and libnginx-mod-rtmp are needed (scripts/install-deps)");
    QVERIFY2(TestMedia::toolsAvailable(), "ffprobe and ffmpeg are needed");
}

void TestRtmpPublisher::init()
{
    mMicrophone = new SineMicrophone;
    mBoard = new GeneratedBoard;
    mBoard->setClockStamps(true);
    mOwner = new CountingOwner;
    publisher().setMicrophone(mMicrophone);
    publisher().setCaptureSource(mBoard);
    publisher().setInterface(mOwner);
}

void TestRtmpPublisher::cleanup()
{
    publisher().StopThread();
    QVERIFY(!mOwner->onGuiThread);
    publisher().setMicrophone(nullptr);
    publisher().setCaptureSource(nullptr);
    publisher().setInterface(nullptr);
    delete mOwner;
    delete mBoard;
    delete mMicrophone;
}

bool TestRtmpPublisher::publishUntil(int video, int audio, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] { return publisher().sentVideoPackets() >= video && publisher().sentAudioPackets() >= audio; },
        timeoutMs);
}

void TestRtmpPublisher::publishReachesTheServer()
{
    RtmpTestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorLog()));
    publisher().setStreamAddress(server.url(QStringLiteral("30001")).toStdString());
    // The stream can hold no more than the time from the start to the end
    // of the stop, and should hold most of the time from the connection to
    // the stop's request: opening and closing (long on a loaded machine)
    // count in the first only.
    QElapsedTimer whole;
    whole.start();
    const qint64 startedAt = currentTimeMicros();
    QVERIFY(publisher().StartThread());
    QTRY_VERIFY_WITH_TIMEOUT(publisher().isConnected(), 5000);
    const qint64 connectedSeen = currentTimeMicros();
    QVERIFY(mBoard->capturing());
    // About two seconds of board and sound.
    QVERIFY(publishUntil(18, 80));
    publisher().StopThread();
    const double wholeSeconds = whole.elapsed() / 1000.0;

    // Stopping ends the capture and empties the board queue, so the next
    // start sends nothing stale.
    QVERIFY(!mBoard->capturing());
    QCOMPARE(mBoard->queuedFrameCount(), 0);
    QVERIFY(!mMicrophone->isRunning());
    QVERIFY(!publisher().isRunning());
    QCOMPARE(mOwner->requests.load(), 0);
    QVERIFY(publisher().errorText().empty());

    QTRY_COMPARE(server.recordings().size(), 1);
    const QString recording = server.recordings().first();
    TestMedia::Probe probe;
    QTRY_VERIFY_WITH_TIMEOUT((probe = TestMedia::probe(recording)).ok, 5000);
    const TestMedia::Stream *video = probe.stream(QStringLiteral("video"));
    const TestMedia::Stream *audio = probe.stream(QStringLiteral("audio"));
    QVERIFY2(video && audio, qPrintable(recording));
    QCOMPARE(video->codec, QStringLiteral("h264"));
    QCOMPARE(video->width, 1280);
    QCOMPARE(video->height, 720);
    QCOMPARE(audio->codec, QStringLiteral("aac"));
    QCOMPARE(audio->sampleRate, 44100);
    QCOMPARE(audio->channels, 2);
    const QList<double> videoTimes = TestMedia::packetTimes(recording, QStringLiteral("v"));
    const QList<double> audioTimes = TestMedia::packetTimes(recording, QStringLiteral("a"));
    QVERIFY(videoTimes.size() >= 15);
    QVERIFY(audioTimes.size() >= 70);
    QVERIFY(strictlyIncreasing(videoTimes));
    QVERIFY2(strictlyIncreasing(audioTimes), qPrintable(timesText(audioTimes)));
    // Board time is real time: each picture is placed at its capture, and
    // the generator's pictures come 100 ms apart, late and in bursts on a
    // loaded machine. The first picture sent is the first the board took
    // after the connection, however late that was (none taken after it is
    // left out), and it follows the sound's start by no more than the
    // board's own delay since the start was asked for.
    const double videoSpan = videoTimes.last() - videoTimes.first();
    QVERIFY2(videoSpan < wholeSeconds + 0.5,
             qPrintable(QStringLiteral("%1 s, started %2 s before the stop's end").arg(videoSpan).arg(wholeSeconds)));
    const QColor firstColour = TestMedia::frameMean(recording, 0);
    QVERIFY(firstColour.isValid());
    int first = 0;
    const auto distance = [&](int index) { return colourDistance(TestMedia::pictureColour(index), firstColour); };
    for (int index = 1; index < mBoard->produced(); ++index)
        if (distance(index) < distance(first))
            first = index;
    QVERIFY2(distance(first) < 30, qPrintable(firstColour.name()));
    const qint64 firstStamp = mBoard->stampOf(first);
    QVERIFY2(firstStamp >= startedAt, qPrintable(QString::number(first)));
    QVERIFY2(first == 0 || mBoard->stampOf(first - 1) < connectedSeen, qPrintable(QString::number(first)));
    const double boardLate = (firstStamp - startedAt) / 1e6;
    std::fprintf(stderr, "first picture %d taken %.3f s after the start; video from %.3f s, sound from %.3f s\n", first,
                 boardLate, videoTimes.first(), audioTimes.first());
    QVERIFY2(videoTimes.first() - audioTimes.first() < boardLate + 0.05,
             qPrintable(QStringLiteral("video from %1 s, sound from %2 s, first picture taken %3 s after the start")
                            .arg(videoTimes.first())
                            .arg(audioTimes.first())
                            .arg(boardLate)));
    // The clocks are read one after the other as a picture is taken out:
    // a tenth of a second allows for the publisher being put aside there.
    for (int i = 1; i < videoTimes.size(); ++i) {
        const qint64 stamp = mBoard->stampOf(first + i);
        QVERIFY(stamp >= 0);
        const double captured = (stamp - firstStamp) / 1e6;
        QVERIFY2(qAbs(videoTimes[i] - videoTimes.first() - captured) < 0.1,
                 qPrintable(QStringLiteral("picture %1 at %2 s, captured %3 s after the first")
                                .arg(i)
                                .arg(videoTimes[i] - videoTimes.first())
                                .arg(captured)));
    }
}

void TestRtmpPublisher::soundAloneWithoutBoardFrames()
{
    RtmpTestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorLog()));
    // A board that produces nothing by itself.
    GeneratedBoard still(false);
    publisher().setCaptureSource(&still);
    publisher().setStreamAddress(server.url(QStringLiteral("sound")).toStdString());
    QVERIFY(publisher().StartThread());
    QVERIFY(publishUntil(0, 20));
    QCOMPARE(publisher().sentVideoPackets(), 0);
    QCOMPARE(mOwner->requests.load(), 0);
    publisher().StopThread();
    publisher().setCaptureSource(mBoard);
}

void TestRtmpPublisher::pictureTakenLateKeepsItsCaptureTime()
{
    // A loop that fell behind takes a picture seconds after its capture:
    // the stream places it at its capture, beside the sound of that moment.
    RtmpTestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorLog()));
    GeneratedBoard board(false);
    publisher().setCaptureSource(&board);
    publisher().setStreamAddress(server.url(QStringLiteral("late")).toStdString());
    QElapsedTimer started;
    started.start();
    QVERIFY(publisher().StartThread());
    QTRY_VERIFY_WITH_TIMEOUT(publisher().isConnected(), 5000);
    QElapsedTimer connected;
    connected.start();
    // Three seconds of sound sent: the stream has run at least that long.
    QVERIFY(publishUntil(0, 130));
    const QByteArray pixels = TestMedia::boardPicture(board.captureWidth(), board.captureHeight(), 1);
    // Read around the picture's stamp: at it or before, at it or after.
    const double pushedAt = connected.elapsed() / 1000.0;
    const qint64 stamp = currentTimeMicros() - 2000000;
    const double pushedSinceStart = started.elapsed() / 1000.0;
    QVERIFY(board.pushFrame(TQFrameData(pixels.constData(), pixels.size(), stamp)));
    QVERIFY(publishUntil(1, 0));
    publisher().StopThread();
    publisher().setCaptureSource(mBoard);

    QTRY_COMPARE(server.recordings().size(), 1);
    const QString recording = server.recordings().first();
    QList<double> videoTimes;
    QTRY_VERIFY_WITH_TIMEOUT((videoTimes = TestMedia::packetTimes(recording, QStringLiteral("v"))).size() == 1, 5000);
    const QList<double> audioTimes = TestMedia::packetTimes(recording, QStringLiteral("a"));
    QVERIFY(!audioTimes.isEmpty());
    // The sound starts at the connection; the picture two seconds before it
    // was taken. The connection is seen here a little late (by how much
    // depends on the machine's load), never early, and never before the
    // start was asked for.
    const double expected = audioTimes.first() + pushedAt - 2.0;
    const double latest = audioTimes.first() + pushedSinceStart - 2.0;
    QVERIFY2(videoTimes.first() >= expected - 0.1 && videoTimes.first() < latest + 0.05,
             qPrintable(QStringLiteral("picture at %1 s, captured at %2 s, at the latest %3 s")
                            .arg(videoTimes.first())
                            .arg(expected)
                            .arg(latest)));
}

void TestRtmpPublisher::mediaBeforeTheStreamStart_data()
{
    QTest::addColumn<bool>("picturesFirst");
    // The pictures go out while the sound is held up, as behind a loop busy
    // with pictures on a loaded machine; the sound taken before them comes
    // after them.
    QTest::newRow("sound behind the first pictures") << true;
    // The sound starts late (an input slow to start) and goes out first;
    // pictures taken before it come after it.
    QTest::newRow("pictures behind the first sound") << false;
}

void TestRtmpPublisher::mediaBeforeTheStreamStart()
{
    QFETCH(bool, picturesFirst);
    // The stream starts with the first packet written, and its output takes
    // nothing earlier. What comes later but was taken before is left out,
    // never sent to be refused: the connection is healthy, and its owner is
    // not asked to reconnect.
    RtmpTestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorLog()));
    GeneratedBoard board(false);
    // Small pictures: a loaded machine encodes them before the microphone's
    // queue, which the held sound fills meanwhile, runs over.
    board.setCaptureSize(320, 180);
    publisher().setCaptureSource(&board);
    publisher().setStreamAddress(server.url(QStringLiteral("early")).toStdString());
    const auto stop = qScopeGuard([this] {
        publisher().StopThread();
        publisher().setCaptureSource(mBoard);
    });
    // Nothing of the microphone's reaches the publisher until it is let go.
    mMicrophone->hold();
    const int lateBefore = output()->latePackets();
    const int refusedBefore = output()->refusedPackets();
    TestLogCapture log;
    QVERIFY(publisher().StartThread());
    QTRY_VERIFY_WITH_TIMEOUT(publisher().isConnected(), 5000);
    const qint64 connected = currentTimeMicros();
    // What was held before is stale; the microphone's queue takes at most
    // two seconds and a bit of it.
    mMicrophone->hold();
    const int madeAtConnection = mMicrophone->blocksMade();

    int pictures = 1;
    int firstPicture = 0;
    if (picturesFirst) {
        // Twelve blocks of sound made since the connection, all stamped
        // before the first picture's time.
        QTRY_VERIFY_WITH_TIMEOUT(mMicrophone->blocksMade() >= madeAtConnection + 12, 10000);
        const qint64 first = currentTimeMicros();
        // Taken 150 ms apart: more than the output waits for sound.
        QTRY_VERIFY_WITH_TIMEOUT(currentTimeMicros() >= first + 150000, 5000);
        pictures = 2;
        for (int i = 0; i < pictures; ++i)
            QVERIFY(board.queuePictureAt(i, first + i * 150000));
        QVERIFY(publishUntil(pictures, 0));
        mMicrophone->letGo();
        QVERIFY(publishUntil(pictures, 20));
        QCOMPARE(publisher().sentVideoPackets(), pictures);
        // The sound taken before the first picture was dropped by the output.
        QVERIFY(output()->latePackets() > lateBefore);
    } else {
        // The input delivers from 0.6 s after the connection on.
        QTRY_VERIFY_WITH_TIMEOUT(currentTimeMicros() >= connected + 600000, 5000);
        mMicrophone->letGo(false);
        QVERIFY(publishUntil(0, 20));
        for (int i = 0; i < 3; ++i)
            QVERIFY(board.queuePictureAt(i, connected + (i + 1) * 100000));
        firstPicture = 3;
        const int soundBefore = publisher().sentAudioPackets();
        QVERIFY(board.queuePictureAt(firstPicture, currentTimeMicros()));
        // Sent, and written out once the sound after it has come: a stop
        // ends the stream with what the output holds back for interleaving.
        QVERIFY(publishUntil(1, soundBefore + 10));
        // The early pictures were left out before the encoder, and the
        // picture after them is the first the students get, a whole one.
        QCOMPARE(publisher().sentVideoPackets(), 1);
        QCOMPARE(output()->latePackets(), lateBefore);
    }
    QCOMPARE(output()->refusedPackets(), refusedBefore);
    QVERIFY2(log.messages().filter(QStringLiteral("CXRtmp::SendFrame error")).isEmpty(),
             qPrintable(log.messages().filter(QStringLiteral("CXRtmp::SendFrame")).join(QLatin1Char('\n'))));
    QCOMPARE(mOwner->requests.load(), 0);
    publisher().StopThread();

    QTRY_COMPARE(server.recordings().size(), 1);
    const QString recording = server.recordings().first();
    QList<double> videoTimes;
    QTRY_VERIFY_WITH_TIMEOUT((videoTimes = TestMedia::packetTimes(recording, QStringLiteral("v"))).size() == pictures,
                             5000);
    const QList<double> audioTimes = TestMedia::packetTimes(recording, QStringLiteral("a"));
    QVERIFY(strictlyIncreasing(videoTimes));
    QVERIFY2(strictlyIncreasing(audioTimes), qPrintable(timesText(audioTimes)));
    // The stream starts with what went out first; nothing of the other
    // kind comes before it.
    if (picturesFirst)
        QVERIFY2(audioTimes.first() >= videoTimes.first(),
                 qPrintable(QStringLiteral("sound from %1 s, pictures from %2 s")
                                .arg(audioTimes.first())
                                .arg(videoTimes.first())));
    else
        QVERIFY2(videoTimes.first() >= audioTimes.first(),
                 qPrintable(QStringLiteral("pictures from %1 s, sound from %2 s")
                                .arg(videoTimes.first())
                                .arg(audioTimes.first())));
    const QColor shown = TestMedia::frameMean(recording, 0);
    QVERIFY(shown.isValid());
    QVERIFY2(colourDistance(shown, TestMedia::pictureColour(firstPicture)) < 30, qPrintable(shown.name()));
}

void TestRtmpPublisher::soundWaitingGoesBeforeThePictures()
{
    // A loop put aside for a second on a busy machine finds a second of
    // sound and the board's pictures of that second waiting. It sends all
    // the sound before the next picture: one block a picture would leave
    // the sound half a second behind the pictures the server gets, and
    // further behind each time it happens.
    RtmpTestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorLog()));
    GeneratedBoard board(false);
    board.setCaptureSize(320, 180);
    publisher().setCaptureSource(&board);
    publisher().setStreamAddress(server.url(QStringLiteral("behind")).toStdString());
    const auto stop = qScopeGuard([this] {
        mMicrophone->resumeReader();
        publisher().StopThread();
        publisher().setCaptureSource(mBoard);
    });
    QVERIFY(publisher().StartThread());
    // The stream has started, with sound.
    QVERIFY(publishUntil(0, 10));

    mMicrophone->hold();
    const qint64 held = currentTimeMicros();
    QTRY_VERIFY_WITH_TIMEOUT(currentTimeMicros() >= held + 1000000, 10000);
    mMicrophone->pauseReader();
    QTRY_VERIFY_WITH_TIMEOUT(mMicrophone->readerWaiting(), 5000);
    // Twenty pictures of the held second, and its sound, wait together.
    constexpr int kPictures = 20;
    for (int i = 0; i < kPictures; ++i)
        QVERIFY(board.queuePictureAt(i, held + i * 50000));
    const int made = mMicrophone->blocksMade();
    mMicrophone->letGo();
    QTRY_VERIFY_WITH_TIMEOUT(mMicrophone->blocksQueued() >= made, 5000);
    const int soundBefore = publisher().sentAudioPackets();
    mMicrophone->resumeReader();
    QVERIFY(publishUntil(kPictures, soundBefore + 60));
    QCOMPARE(mOwner->requests.load(), 0);
    publisher().StopThread();

    QTRY_COMPARE(server.recordings().size(), 1);
    const QString recording = server.recordings().first();
    QList<TestMedia::Packet> packets;
    QTRY_VERIFY_WITH_TIMEOUT((packets = TestMedia::packetsInOrder(recording)).size() > kPictures + 60, 5000);
    // How far the pictures the server had got were ahead of each block of
    // sound it got after them. The output waits 0.1 s for sound before it
    // sends a picture on.
    double videoSoFar = -1;
    double furthest = 0;
    int pictures = 0;
    for (const TestMedia::Packet &packet : packets) {
        if (packet.type == QLatin1String("v")) {
            videoSoFar = qMax(videoSoFar, packet.time);
            ++pictures;
        } else if (videoSoFar >= 0) {
            furthest = qMax(furthest, videoSoFar - packet.time);
        }
    }
    QCOMPARE(pictures, kPictures);
    QVERIFY2(furthest < 0.15, qPrintable(QStringLiteral("sound %1 s behind the pictures").arg(furthest)));
}

void TestRtmpPublisher::pictureOlderThanTheLastLeftOut()
{
    // A clock put forward makes a picture still in the queue look older than
    // the last one sent. It is left out before the encoder, which would take
    // it out of its order: sent out of its time, or dropped with the
    // pictures after it referring to one the students never got.
    RtmpTestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorLog()));
    GeneratedBoard board(false);
    board.setCaptureSize(320, 180);
    publisher().setCaptureSource(&board);
    publisher().setStreamAddress(server.url(QStringLiteral("older")).toStdString());
    const auto stop = qScopeGuard([this] {
        publisher().StopThread();
        publisher().setCaptureSource(mBoard);
    });
    QVERIFY(publisher().StartThread());
    // A second of sound: the older picture still comes after the start.
    QVERIFY(publishUntil(0, 44));
    const int lateBefore = output()->latePackets();
    const qint64 now = currentTimeMicros();
    QVERIFY(board.queuePictureAt(0, now));
    QVERIFY(publishUntil(1, 0));
    QVERIFY(board.queuePictureAt(1, now - 300000));
    QVERIFY(board.queuePictureAt(2, currentTimeMicros()));
    QVERIFY(publishUntil(2, 0));
    QTRY_COMPARE(board.queuedFrameCount(), 0);
    QCOMPARE(publisher().sentVideoPackets(), 2);
    QCOMPARE(output()->latePackets(), lateBefore);
    // Sent on with the sound after it.
    QVERIFY(publishUntil(2, publisher().sentAudioPackets() + 10));
    publisher().StopThread();

    QTRY_COMPARE(server.recordings().size(), 1);
    const QString recording = server.recordings().first();
    QTRY_COMPARE(TestMedia::packetTimes(recording, QStringLiteral("v")).size(), 2);
    const QColor shown = TestMedia::frameMean(recording, 1);
    QVERIFY(shown.isValid());
    QVERIFY2(colourDistance(shown, TestMedia::pictureColour(2)) < 30, qPrintable(shown.name()));
}

void TestRtmpPublisher::serverKilledMidStream()
{
    RtmpTestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorLog()));
    publisher().setStreamAddress(server.url(QStringLiteral("drop")).toStdString());
    QVERIFY(publisher().StartThread());
    QVERIFY(publishUntil(5, 20));

    server.kill();
    QTRY_VERIFY_WITH_TIMEOUT(mOwner->requests > 0, 10000);
    // One request for the whole failure, however many cycles the loop runs.
    QTest::qWait(500);
    QCOMPARE(mOwner->requests.load(), 1);

    // The owner reconnects as the class window does: stop, then start again
    // once the server is back. The stop waits for no network time-out: the
    // dead connection fails at once, the closing trailer too.
    const int timedOutBefore = timedOutWaits();
    publisher().StopThread();
    QVERIFY(!publisher().isRunning());
    QCOMPARE(timedOutWaits(), timedOutBefore);
    QVERIFY2(server.start(), qPrintable(server.errorLog()));
    QVERIFY(publisher().StartThread());
    QVERIFY(publishUntil(5, 20));
    QCOMPARE(mOwner->requests.load(), 1);
    publisher().StopThread();
    QTRY_COMPARE(server.recordings().size(), 2);
}

void TestRtmpPublisher::stopWhileTheServerIsFrozen()
{
    RtmpTestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorLog()));
    publisher().setStreamAddress(server.url(QStringLiteral("frozen")).toStdString());
    QVERIFY(publisher().StartThread());
    QVERIFY(publishUntil(3, 10));

    server.freeze();
    // The stop meets a stream the server no longer reads: pictures sent
    // after the freeze. At this stream's rate the socket's buffers take
    // longer than a test to fill, so its writes may still go through.
    const int sentAtFreeze = publisher().sentVideoPackets();
    QTRY_VERIFY_WITH_TIMEOUT(publisher().sentVideoPackets() > sentAtFreeze, 30000);
    const int timedOutBefore = timedOutWaits();
    publisher().StopThread();
    QVERIFY(!publisher().isRunning());
    // The stop broke the waiting write off; only the closing trailer, which
    // a frozen server never takes, may have waited for its own short bound.
    QVERIFY2(timedOutWaits() - timedOutBefore <= 1, qPrintable(QString::number(timedOutWaits() - timedOutBefore)));

    // A start to the frozen server: the connection waits on the publisher's
    // thread, never here, and a stop breaks it off before its time-out.
    QVERIFY(publisher().StartThread());
    QVERIFY(!publisher().isConnected());
    const int timedOutConnecting = timedOutWaits();
    publisher().StopThread();
    QVERIFY(!publisher().isRunning());
    QVERIFY(!publisher().isConnected());
    QCOMPARE(timedOutWaits(), timedOutConnecting);
    server.thaw();
}

void TestRtmpPublisher::failedConnection_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("closed port") << false;
    QTest::newRow("silent listener") << true;
}

void TestRtmpPublisher::failedConnection()
{
    QFETCH(bool, listening);
    // A listener that never answers a byte; or its port, closed again.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    const quint16 port = silent.serverPort();
    if (!listening)
        silent.close();
    publisher().setStreamAddress(QStringLiteral("rtmp://127.0.0.1:%1/live/1").arg(port).toStdString());

    const int timedOutBefore = timedOutWaits();
    QVERIFY(publisher().StartThread());
    // The connection waits on the publisher's thread, never here.
    if (listening)
        QCOMPARE(timedOutWaits(), timedOutBefore);
    // The publisher's thread gives up and asks for a reconnection, once: at
    // once on a closed port, at the connection's time-out on a silent
    // listener.
    QTRY_VERIFY_WITH_TIMEOUT(mOwner->requests > 0, 10000);
    QCOMPARE(timedOutWaits() - timedOutBefore, listening ? 1 : 0);
    QCOMPARE(QString::fromStdString(publisher().errorText()), QStringLiteral("10 发送封装头失败!"));
    QVERIFY(!publisher().isConnected());
    QTRY_VERIFY(!publisher().isRunning());
    QCOMPARE(mOwner->requests.load(), 1);
    // The microphone and the board run until the owner stops.
    QVERIFY(mBoard->capturing());
    QVERIFY(mMicrophone->isRunning());
    publisher().StopThread();
    QVERIFY(!mBoard->capturing());
    QVERIFY(!mMicrophone->isRunning());
}

void TestRtmpPublisher::noMicrophone()
{
    // No microphone: the board goes out with a silent sound track.
    RtmpTestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorLog()));
    mMicrophone->setPresent(false);
    publisher().setStreamAddress(server.url(QStringLiteral("silent")).toStdString());
    QVERIFY(publisher().StartThread());
    QVERIFY(publisher().isSoundSilent());
    QVERIFY(publisher().errorText().empty());
    QVERIFY(!mMicrophone->isRunning());
    QVERIFY(publishUntil(10, 40));
    publisher().StopThread();
    QCOMPARE(mOwner->requests.load(), 0);

    QTRY_COMPARE(server.recordings().size(), 1);
    const QString recording = server.recordings().first();
    TestMedia::Probe probe;
    QTRY_VERIFY_WITH_TIMEOUT((probe = TestMedia::probe(recording)).ok, 5000);
    const TestMedia::Stream *audio = probe.stream(QStringLiteral("audio"));
    QVERIFY2(probe.stream(QStringLiteral("video")) && audio, qPrintable(recording));
    QCOMPARE(audio->codec, QStringLiteral("aac"));
    const QList<double> audioTimes = TestMedia::packetTimes(recording, QStringLiteral("a"));
    QVERIFY(audioTimes.size() >= 35);
    QVERIFY2(strictlyIncreasing(audioTimes), qPrintable(timesText(audioTimes)));

    // The next start (a reconnection) finds the microphone back.
    mMicrophone->setPresent(true);
    QVERIFY(publisher().StartThread());
    QVERIFY(!publisher().isSoundSilent());
    QVERIFY(mMicrophone->isRunning());
    QVERIFY(publishUntil(1, 20));
}

QTEST_GUILESS_MAIN(TestRtmpPublisher)
#include "tst_rtmppublisher.moc"
