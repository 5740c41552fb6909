// A recording segment on real threads and real FFmpeg: the board's pictures
// come from a producer thread at 10 a second and the engine's sound from
// another at about 47 blocks a second, as in a class; the segment's thread
// encodes and its muxer thread writes. What is checked is the file, with
// FFmpeg's tools and libraries: its streams, that every picture taken is in it (the tail
// too, after a stop), a decoded picture's colour and the sound's pitch; each
// picture placed by its capture time, a stall filled with the picture before
// it, no time used twice and the picture lasting until the stop; sound lost
// before the queue made up with silence, and an engine heard only after the
// start (its format learnt then) leading in with silence; at a cut, sound
// the engine delivers late kept in the segment it was played in; a full disk
// reported; and a segment killed with SIGKILL (a child process)
// still leaving a file that plays.
#include "GeneratedSegment.h"
#include "HangGuard.h"
#include "TestChildProcess.h"
#include "TestMedia.h"

#include "utils/TimeUtils.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

namespace {

bool colourNear(const QColor &actual, const QColor &expected, int tolerance = 8)
{
    return actual.isValid() && qAbs(actual.red() - expected.red()) <= tolerance
           && qAbs(actual.green() - expected.green()) <= tolerance
           && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

QString describe(const QColor &colour)
{
    return colour.isValid() ? colour.name() : QStringLiteral("none");
}

} // namespace

class TestScreenRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void segmentFromProducerThreads_data();
    void segmentFromProducerThreads();
    void stopKeepsTheTail();
    void picturesPlacedByCaptureTime_data();
    void picturesPlacedByCaptureTime();
    void lostSoundMadeUpWithSilence_data();
    void lostSoundMadeUpWithSilence();
    void engineHeardAfterTheStart_data();
    void engineHeardAfterTheStart();
    void soundAtACut_data();
    void soundAtACut();
    void startRefusals_data();
    void startRefusals();
    void fullDiskIsReported();
    void killedSegmentStillPlays();

private:
    // Waits for the segment's end; false when it did not come.
    static bool finish(TQScreenRecord &segment, QSignalSpy &finished);

    QTemporaryDir m_dir;
};

void TestScreenRecord::initTestCase()
{
    QVERIFY2(TestMedia::toolsAvailable(), "ffprobe and ffmpeg are needed (Debian package ffmpeg)");
    QVERIFY(m_dir.isValid());
    // The encoders' reports would bury the test's own output.
    av_log_set_level(AV_LOG_ERROR);
    // A write into a pipe nobody reads must fail, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
}

bool TestScreenRecord::finish(TQScreenRecord &segment, QSignalSpy &finished)
{
    segment.stopRecord();
    // The muxer notices the end at once; writing the rest takes what it takes.
    if (finished.isEmpty() && !finished.wait(30000))
        return false;
    return finished.size() == 1 && finished.first().at(0).value<TQScreenRecord *>() == &segment
           && !segment.isRecording();
}

void TestScreenRecord::segmentFromProducerThreads_data()
{
    QTest::addColumn<bool>("engineHeard");
    QTest::addColumn<int>("minFrames");
    // Three seconds of class, sound and pictures.
    QTest::newRow("with sound") << true << 30;
    // The engine has not delivered any sound yet when the segment starts,
    // nor later: the file still has its sound track, silent.
    QTest::newRow("engine silent") << false << 10;
}

void TestScreenRecord::segmentFromProducerThreads()
{
    QFETCH(bool, engineHeard);
    QFETCH(int, minFrames);
    GeneratedSegment recording(true, engineHeard);
    GeneratedBoard &board = recording.board;
    TQScreenRecord &segment = recording.segment;
    if (engineHeard)
        QTRY_VERIFY(recording.engine.hasAudioFrames());
    QSignalSpy finished(&segment, &TQScreenRecord::onRecordFinish);
    const QString path = m_dir.filePath(QStringLiteral("threads %1.mp4").arg(QTest::currentDataTag()));

    const qint64 started = currentTimeMicros();
    QVERIFY(segment.startRecord(path, false));
    // The segment's start is within the start call (which opens the encoders).
    const double startedBy = (currentTimeMicros() - started) / 1e6;
    QVERIFY(segment.isRecording());
    QVERIFY(segment.hasAudio());
    QVERIFY(board.capturing());
    // A ceiling, not a wait: a thread-checked build encodes several times slower.
    QTRY_VERIFY_WITH_TIMEOUT(segment.frameCount() >= minFrames, 120000);
    const double beforeStop = (currentTimeMicros() - started) / 1e6;
    segment.stopRecord();
    const double afterStop = (currentTimeMicros() - started) / 1e6;
    QVERIFY(finish(segment, finished));
    QCOMPARE(finished.first().at(1).toString(), path);
    QVERIFY(segment.fileComplete());
    QVERIFY(!board.capturing());

    const TestMedia::Probe probe = TestMedia::probe(path);
    QVERIFY2(probe.ok, qPrintable(probe.error));
    QCOMPARE(probe.streams.size(), 2);
    QCOMPARE(probe.stream("video")->codec, QStringLiteral("h264"));
    QCOMPARE(probe.stream("video")->width, 1280);
    // Every picture taken is in the file, in the order it was queued.
    const int frames = segment.frameCount();
    QCOMPARE(TestMedia::packetTimes(path, "v").size(), frames);
    const int last = frames - 1;
    QVERIFY2(colourNear(TestMedia::frameMean(path, last), TestMedia::pictureColour(last)),
             qPrintable(describe(TestMedia::frameMean(path, last))));
    QCOMPARE(probe.stream("audio")->sampleRate, 48000);
    if (!engineHeard) {
        // Silence from the start to the stop (the muxer adds the sound
        // encoder's priming, 21 ms).
        const TestMedia::Span audio = TestMedia::streamSpan(path, "a");
        QVERIFY(audio.ok);
        QVERIFY2(audio.end >= beforeStop - startedBy - 0.1 && audio.end <= afterStop + 0.13,
                 qPrintable(QStringLiteral("%1 s of sound, stopped %2 to %3 s after the start")
                                .arg(audio.end)
                                .arg(beforeStop - startedBy)
                                .arg(afterStop)));
        const QVector<qint16> silence = TestMedia::audioChannel(path);
        QVERIFY(!silence.isEmpty());
        QVERIFY(std::all_of(silence.cbegin(), silence.cend(), [](qint16 v) { return qAbs(v) <= 1; }));
        return;
    }
    const QVector<qint16> sound = TestMedia::audioChannel(path);
    QVERIFY(sound.size() > 48000);
    const double pitch = TestMedia::toneFrequency(sound, 48000);
    QVERIFY2(qAbs(pitch - 1000) < 10, qPrintable(QString::number(pitch)));
}

void TestScreenRecord::stopKeepsTheTail()
{
    // Everything queued when the stop comes, and everything the encoders
    // still hold, goes into the file.
    GeneratedSegment recording(false, false);
    GeneratedBoard &board = recording.board;
    GeneratedEngine &engine = recording.engine;
    TQScreenRecord &segment = recording.segment;
    engine.deliver(); // the engine has been heard
    QSignalSpy finished(&segment, &TQScreenRecord::onRecordFinish);
    const QString path = m_dir.filePath("tail.mp4");

    QVERIFY(segment.startRecord(path, false));
    constexpr int kPictures = 20;
    constexpr int kBlocks = 100;
    for (int i = 0; i < kPictures; ++i)
        QVERIFY(board.queuePicture(i));
    for (int i = 0; i < kBlocks; ++i)
        engine.deliver();
    QVERIFY(finish(segment, finished));
    QVERIFY(segment.fileComplete());
    QCOMPARE(segment.frameCount(), kPictures);

    const TestMedia::Probe probe = TestMedia::probe(path);
    QVERIFY2(probe.ok, qPrintable(probe.error));
    QCOMPARE(TestMedia::packetTimes(path, "v").size(), kPictures);
    QVERIFY2(colourNear(TestMedia::frameMean(path, kPictures - 1), TestMedia::pictureColour(kPictures - 1)),
             qPrintable(describe(TestMedia::frameMean(path, kPictures - 1))));
    const QVector<qint16> sound = TestMedia::audioChannel(path);
    QVERIFY2(qAbs(sound.size() - kBlocks * GeneratedEngine::kBlockSamples) <= GeneratedEngine::kBlockSamples,
             qPrintable(QString::number(sound.size())));
}

void TestScreenRecord::picturesPlacedByCaptureTime_data()
{
    // Capture times in ms after the segment's start (-1: a stamp that is no
    // time, as the generated board's index stamps); the stop in ms; the
    // slots (tenths of a second) of the pictures and of the repeats of the
    // picture before them.
    QTest::addColumn<QList<int>>("capturedMs");
    QTest::addColumn<int>("stopMs");
    QTest::addColumn<QList<int>>("pictureSlots");
    QTest::addColumn<int>("repeats");

    QTest::newRow("steady") << QList<int>{0, 100, 200, 300} << 400 << QList<int>{0, 1, 2, 3} << 0;
    // A GUI thread busy for two seconds: slots 2 to 22 show picture 1.
    QTest::newRow("two second stall") << QList<int>{0, 100, 2300, 2400} << 2500 << QList<int>{0, 1, 23, 24} << 21;
    // Two pictures in one slot: the second is left out (-1), never stamped
    // twice or shown late.
    QTest::newRow("two in one slot") << QList<int>{0, 100, 130, 300} << 400 << QList<int>{0, 1, -1, 3} << 1;
    // The first picture came late: it opens the file all the same.
    QTest::newRow("late first picture") << QList<int>{240, 300, 400} << 500 << QList<int>{0, 3, 4} << 2;
    // Nothing captured in the last second: the picture lasts until the stop.
    QTest::newRow("quiet end") << QList<int>{0, 100} << 1000 << QList<int>{0, 1} << 8;
    // A stop within a slot: the picture ends at the slot boundary nearest to
    // it, never a whole slot past it.
    QTest::newRow("stop early in a slot") << QList<int>{0, 100, 200, 300} << 430 << QList<int>{0, 1, 2, 3} << 0;
    QTest::newRow("stop late in a slot") << QList<int>{0, 100, 200, 300} << 470 << QList<int>{0, 1, 2, 3} << 1;
    // The last picture, captured just before the stop, would round to the
    // slot past the file's end; the slot before is taken: it is left out.
    QTest::newRow("picture just before the stop") << QList<int>{0, 100, 200, 260} << 340 << QList<int>{0, 1, 2, -1} << 0;
    // A board catching up queues two pictures for the slot past the end
    // before the stop is known: neither takes it.
    QTest::newRow("two for the slot past the stop") << QList<int>{0, 100, 200, 260, 270} << 300 << QList<int>{0, 1, 2, -1, -1} << 0;
    QTest::newRow("no times") << QList<int>{-1, -1, -1} << 5000 << QList<int>{0, 1, 2} << 0;
}

void TestScreenRecord::picturesPlacedByCaptureTime()
{
    QFETCH(QList<int>, capturedMs);
    QFETCH(int, stopMs);
    QFETCH(QList<int>, pictureSlots);
    QFETCH(int, repeats);
    GeneratedSegment recording(false, false);
    TQScreenRecord &segment = recording.segment;
    QSignalSpy finished(&segment, &TQScreenRecord::onRecordFinish);
    const QString path = m_dir.filePath(QStringLiteral("placed %1.mp4").arg(QTest::currentDataTag()));
    const qint64 start = 1700000000000000LL;

    QVERIFY(segment.startRecord(path, false, start));
    for (int i = 0; i < capturedMs.size(); ++i)
        QVERIFY(recording.board.queuePictureAt(i, capturedMs.at(i) < 0 ? i : start + capturedMs.at(i) * 1000LL));
    // Every picture is taken before the stop, as in a class.
    QTRY_COMPARE(recording.board.queuedFrameCount(), 0);
    segment.stopRecord(start + stopMs * 1000LL);
    QVERIFY(finish(segment, finished));
    QVERIFY(segment.fileComplete());
    QCOMPARE(segment.frameCount(), capturedMs.size());
    QCOMPARE(segment.repeatedFrames(), repeats);
    const int dropped = int(pictureSlots.count(-1));
    QCOMPARE(segment.droppedFrames(), dropped);

    // Every slot once, in order, from the first picture to the last. The
    // file has a (silent) sound track, so the muxer moves both streams by the
    // sound encoder's priming: the pictures from the second on sit that much
    // later, the first one still opens the file.
    const QList<double> times = TestMedia::packetTimes(path, "v");
    QCOMPARE(times.size(), capturedMs.size() - dropped + repeats);
    const double shift = times.size() > 1 ? times.at(1) - 0.1 : 0.0;
    QVERIFY2(shift > -0.001 && shift < 0.03, qPrintable(QString::number(shift)));
    QVERIFY2(times.first() <= shift + 0.001, qPrintable(QString::number(times.first())));
    for (int i = 1; i < times.size(); ++i)
        QVERIFY2(qAbs(times.at(i) - shift - i * 0.1) < 0.001,
                 qPrintable(QStringLiteral("packet %1 at %2").arg(i).arg(times.at(i))));
    const TestMedia::Span video = TestMedia::streamSpan(path, "v");
    QVERIFY(video.ok);
    const double expectedEnd = capturedMs.last() < 0 ? capturedMs.size() * 0.1 : qRound(stopMs / 100.0) * 0.1;
    QVERIFY2(qAbs(video.end - shift - expectedEnd) < 0.001, qPrintable(QString::number(video.end)));
    // Each picture shows in its own slot; a repeat shows the one before it.
    int previous = -1;
    for (int i = 0; i < pictureSlots.size(); ++i) {
        const int slot = pictureSlots.at(i);
        if (slot < 0)
            continue;
        const QColor shown = TestMedia::frameMean(path, slot);
        QVERIFY2(colourNear(shown, TestMedia::pictureColour(i)), qPrintable(describe(shown)));
        if (previous >= 0 && slot > pictureSlots.at(previous) + 1) {
            const QColor repeated = TestMedia::frameMean(path, slot - 1);
            QVERIFY2(colourNear(repeated, TestMedia::pictureColour(previous)), qPrintable(describe(repeated)));
        }
        previous = i;
    }
}

void TestScreenRecord::lostSoundMadeUpWithSilence_data()
{
    // Blocks of 1024 samples at 48 kHz arrive every 21.3 ms; from block 20 on
    // the rows leave blocks out (as a queue refusing them or an engine
    // falling behind would), or deliver them late, all at once.
    QTest::addColumn<int>("lostBlocks");
    QTest::addColumn<int>("lateBlocks");
    QTest::addColumn<int>("silentBlocks");

    QTest::newRow("nothing lost") << 0 << 0 << 0;
    QTest::newRow("ten blocks lost") << 10 << 0 << 10;
    // Less than a tenth of a second lost is left as it is.
    QTest::newRow("three blocks lost") << 3 << 0 << 0;
    // An engine thread 0.2 s late that then delivers what it owes: nothing lost.
    QTest::newRow("late, then a burst") << 0 << 10 << 0;
}

void TestScreenRecord::lostSoundMadeUpWithSilence()
{
    QFETCH(int, lostBlocks);
    QFETCH(int, lateBlocks);
    QFETCH(int, silentBlocks);
    GeneratedSegment recording(false, false);
    GeneratedEngine &engine = recording.engine;
    TQScreenRecord &segment = recording.segment;
    engine.deliver(); // the engine has been heard
    QSignalSpy finished(&segment, &TQScreenRecord::onRecordFinish);
    const QString path = m_dir.filePath(QStringLiteral("sound %1.mp4").arg(QTest::currentDataTag()));
    constexpr int kBlocks = 60;
    const auto arrival = [](int block) { return qint64(block) * GeneratedEngine::kBlockSamples * 1000 / GeneratedEngine::kRate; };

    QVERIFY(segment.startRecord(path, false));
    QVERIFY(recording.board.queuePicture(0));
    for (int i = 0; i < kBlocks; ++i) {
        if (i >= 20 && i < 20 + lostBlocks)
            continue;
        const bool late = i >= 20 && i < 20 + lateBlocks;
        engine.deliver(1000 + arrival(late ? 20 + lateBlocks : i));
    }
    QTRY_COMPARE(engine.queuedFrameCount(), 0);
    QVERIFY(finish(segment, finished));
    QVERIFY(segment.fileComplete());

    const qint64 samples = TestMedia::audioChannel(path).size();
    const qint64 expected = qint64(kBlocks - lostBlocks + silentBlocks) * GeneratedEngine::kBlockSamples;
    QVERIFY2(qAbs(samples - expected) <= GeneratedEngine::kBlockSamples,
             qPrintable(QStringLiteral("%1 samples, %2 expected").arg(samples).arg(expected)));
    QVERIFY2(qAbs(segment.silenceSamples() - qint64(silentBlocks) * GeneratedEngine::kBlockSamples) <= 48,
             qPrintable(QString::number(segment.silenceSamples())));
}

void TestScreenRecord::engineHeardAfterTheStart_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("firstBlockMs");
    // The format assumed until the engine is heard.
    QTest::newRow("stereo, heard at 0.5 s") << 2 << 500;
    // Another format than the one assumed: learnt from the engine.
    QTest::newRow("mono, heard at 0.5 s") << 1 << 500;
    // Heard within a block of the start: no silence needed.
    QTest::newRow("stereo, heard at once") << 2 << 20;
}

void TestScreenRecord::engineHeardAfterTheStart()
{
    QFETCH(int, channels);
    QFETCH(int, firstBlockMs);
    // The engine has delivered nothing when the segment starts; its blocks,
    // stamped with the product clock, come from `firstBlockMs` on until the
    // stop two seconds after the start.
    GeneratedBoard board(false);
    GeneratedEngine engine(false, channels);
    TQScreenRecord segment;
    segment.setCaptureSource(&board);
    segment.setAudioSource(&engine);
    QSignalSpy finished(&segment, &TQScreenRecord::onRecordFinish);
    const QString path = m_dir.filePath(QStringLiteral("heard %1.mp4").arg(QTest::currentDataTag()));
    const qint64 startMs = 1700000000000LL;
    constexpr int kStopMs = 2000;

    QVERIFY(segment.startRecord(path, false, startMs * 1000));
    QVERIFY(segment.hasAudio());
    for (int i = 0; i < kStopMs / 100; ++i)
        QVERIFY(board.queuePictureAt(i, (startMs + i * 100) * 1000));
    const qint64 blockMs = 1000LL * GeneratedEngine::kBlockSamples / GeneratedEngine::kRate;
    int blocks = 0;
    for (qint64 arrival = firstBlockMs; arrival + blockMs <= kStopMs; arrival += blockMs, ++blocks)
        engine.deliver(startMs + arrival);
    QTRY_COMPARE(engine.queuedFrameCount(), 0);
    QTRY_COMPARE(board.queuedFrameCount(), 0);
    segment.stopRecord((startMs + kStopMs) * 1000);
    QVERIFY(finish(segment, finished));
    QVERIFY(segment.fileComplete());

    // The sound lasts from the start to the stop, as the picture does, and
    // the engine's sound in it is whole and in tune.
    const TestMedia::Span video = TestMedia::streamSpan(path, "v");
    const TestMedia::Span audio = TestMedia::streamSpan(path, "a");
    QVERIFY(video.ok && audio.ok);
    QVERIFY2(qAbs(audio.end - video.end) <= 0.1, qPrintable(QStringLiteral("%1 %2").arg(audio.end).arg(video.end)));
    const qint64 lead = qMax<qint64>(0, (firstBlockMs - blockMs) * GeneratedEngine::kRate / 1000);
    const qint64 expectedSilence = lead > GeneratedEngine::kRate / 10 ? lead : 0;
    QVERIFY2(qAbs(segment.silenceSamples() - expectedSilence) <= GeneratedEngine::kBlockSamples,
             qPrintable(QString::number(segment.silenceSamples())));
    int fileChannels = 0;
    const QVector<qint16> sound = TestMedia::audioChannel(path, &fileChannels);
    QCOMPARE(fileChannels, 2);
    const qint64 heard = qint64(blocks) * GeneratedEngine::kBlockSamples;
    // Decoded: the encoder's priming and its last frame filled up on top.
    QVERIFY2(qAbs(sound.size() - expectedSilence - heard) <= 2 * GeneratedEngine::kBlockSamples,
             qPrintable(QString::number(sound.size())));
    // The tone alone: past the encoder's priming and the tone's onset, short
    // of the end (the encoder's last frame is filled up with silence).
    const QVector<qint16> tone = sound.mid(int(expectedSilence) + 4 * GeneratedEngine::kBlockSamples,
                                           int(heard) - 8 * GeneratedEngine::kBlockSamples);
    const double pitch = TestMedia::toneFrequency(tone, 48000);
    QVERIFY2(qAbs(pitch - 1000) < 10, qPrintable(QString::number(pitch)));
}

void TestScreenRecord::soundAtACut_data()
{
    // Blocks of 1024 samples arrive every 21.3 ms; a cut two seconds in, the
    // stop two seconds later. The blocks due in the 0.2 s before the cut
    // come 20 ms after it, all at once (an engine thread that was held up),
    // or never (lost).
    QTest::addColumn<bool>("lost");
    QTest::newRow("held up over the cut") << false;
    QTest::newRow("lost before the cut") << true;
}

void TestScreenRecord::soundAtACut()
{
    QFETCH(bool, lost);
    GeneratedBoard board(false);
    GeneratedEngine engine(false);
    TQScreenRecord first;
    TQScreenRecord second;
    for (TQScreenRecord *segment : {&first, &second}) {
        segment->setCaptureSource(&board);
        segment->setAudioSource(&engine);
    }
    engine.deliver(); // the engine has been heard
    QSignalSpy firstDone(&first, &TQScreenRecord::onRecordFinish);
    QSignalSpy secondDone(&second, &TQScreenRecord::onRecordFinish);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const QStringList paths = {m_dir.filePath(QStringLiteral("cut 1 %1.mp4").arg(tag)),
                               m_dir.filePath(QStringLiteral("cut 2 %1.mp4").arg(tag))};
    // Ahead of the clock, so that the late blocks come within the time the
    // segment before waits for them however slowly the test runs.
    const qint64 startMs = currentTimeMillis() + 60000;
    const qint64 cutMs = startMs + 2000;
    const qint64 stopMs = cutMs + 2000;
    const auto arrival = [&](int block) {
        return startMs + qint64(block + 1) * GeneratedEngine::kBlockSamples * 1000 / GeneratedEngine::kRate;
    };
    int block = 0;
    int delivered = 0;
    // Delivers the blocks due up to `untilMs`, at `atMs` (-1: when due).
    const auto deliverUpTo = [&](qint64 untilMs, qint64 atMs) {
        for (; arrival(block) <= untilMs; ++block, ++delivered)
            engine.deliver(atMs >= 0 ? atMs : arrival(block));
    };

    QVERIFY(first.startRecord(paths.at(0), false, startMs * 1000));
    for (int i = 0; i < 20; ++i)
        QVERIFY(board.queuePictureAt(i, (startMs + i * 100) * 1000));
    deliverUpTo(cutMs - 200, -1);
    QTRY_COMPARE(engine.queuedFrameCount(), 0);
    QVERIFY(second.continueRecord(paths.at(1), cutMs * 1000, first.handOver(cutMs * 1000)));
    if (lost) {
        while (arrival(block) <= cutMs + 20)
            ++block;
    } else {
        deliverUpTo(cutMs + 20, cutMs + 20);
    }
    deliverUpTo(stopMs, -1);
    for (int i = 20; i < 40; ++i)
        QVERIFY(board.queuePictureAt(i, (startMs + i * 100) * 1000));
    // Ceilings, not waits: a thread-checked build encodes several times slower.
    QTRY_VERIFY_WITH_TIMEOUT(firstDone.size() == 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(engine.queuedFrameCount(), 0, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(board.queuedFrameCount(), 0, 30000);
    second.stopRecord(stopMs * 1000);
    QVERIFY(finish(second, secondDone));
    QVERIFY(first.fileComplete() && second.fileComplete());

    // Each segment's sound lasts as long as the segment (the muxer adds the
    // sound encoder's priming, 21 ms); what was delivered is all there, and
    // only what was lost is made up with silence.
    qint64 samples = 0;
    for (const QString &path : paths) {
        const TestMedia::Span audio = TestMedia::streamSpan(path, "a");
        QVERIFY(audio.ok);
        QVERIFY2(qAbs(audio.end - 2.02) <= 0.05, qPrintable(QStringLiteral("%1: %2 s").arg(path).arg(audio.end)));
        samples += TestMedia::audioChannel(path).size();
    }
    const qint64 silence = first.silenceSamples() + second.silenceSamples();
    const qint64 lostSamples = lost ? qint64(block - delivered) * GeneratedEngine::kBlockSamples : 0;
    QVERIFY2(qAbs(silence - lostSamples) <= GeneratedEngine::kBlockSamples,
             qPrintable(QStringLiteral("%1 + %2 samples of silence").arg(first.silenceSamples()).arg(second.silenceSamples())));
    // Decoded: each file's priming and last frame filled up on top.
    const qint64 expected = qint64(delivered) * GeneratedEngine::kBlockSamples + silence;
    QVERIFY2(samples >= expected && samples <= expected + 4 * GeneratedEngine::kBlockSamples,
             qPrintable(QStringLiteral("%1 samples, %2 expected").arg(samples).arg(expected)));
}

void TestScreenRecord::startRefusals_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("empty name") << QString();
    QTest::newRow("folder missing") << "missing/segment.mp4";
    QTest::newRow("no such container") << "segment.nosuchformat";
}

void TestScreenRecord::startRefusals()
{
    QFETCH(QString, fileName);
    const QString path = fileName.isEmpty() ? QString() : m_dir.filePath(fileName);
    GeneratedBoard board(false);
    TQScreenRecord segment;
    segment.setCaptureSource(&board);
    QSignalSpy finished(&segment, &TQScreenRecord::onRecordFinish);

    // Nothing runs, nothing is captured, no file is left.
    QVERIFY(!segment.startRecord(path, false));
    QVERIFY(!segment.isRecording());
    QVERIFY(!segment.isRunning());
    QVERIFY(!board.capturing());
    QVERIFY(path.isEmpty() || !QFile::exists(path));

    // The same segment records afterwards, and refuses a second start while
    // it does.
    const QString good = m_dir.filePath(QStringLiteral("after %1.mp4").arg(QTest::currentDataTag()));
    QVERIFY(segment.startRecord(good, false));
    QVERIFY(!segment.startRecord(m_dir.filePath("second.mp4"), false));
    QVERIFY(board.queuePicture(0));
    QVERIFY(finish(segment, finished));
    QVERIFY(segment.fileComplete());
    QCOMPARE(finished.first().at(1).toString(), good);
    QVERIFY(!QFile::exists(m_dir.filePath("second.mp4")));
    QVERIFY(TestMedia::probe(good).ok);
}

void TestScreenRecord::fullDiskIsReported()
{
    // Full from the start: the segment does not start.
    const QString full = m_dir.filePath("full.mp4");
    QVERIFY(QFile::link("/dev/full", full));
    GeneratedSegment recording;
    GeneratedBoard &board = recording.board;
    TQScreenRecord &segment = recording.segment;
    QTRY_VERIFY(recording.engine.hasAudioFrames());
    QVERIFY(!segment.startRecord(full, false));
    QVERIFY(!segment.isRecording());
    QVERIFY(!board.capturing());

    // Full after the first 16 KiB: a pipe whose reader goes away, so every
    // later write fails as on a disk that has run full.
    const QString filling = m_dir.filePath("filling.mp4");
    QCOMPARE(::mkfifo(QFile::encodeName(filling).constData(), 0600), 0);
    std::atomic<qint64> taken{0};
    std::thread disk([&] {
        const int fd = ::open(QFile::encodeName(filling).constData(), O_RDONLY);
        char buffer[4096];
        while (fd >= 0 && taken < 16 * 1024) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            taken += n;
        }
        if (fd >= 0)
            ::close(fd);
    });
    QSignalSpy failed(&segment, &TQScreenRecord::onRecordError);
    QSignalSpy finished(&segment, &TQScreenRecord::onRecordFinish);
    const bool started = segment.startRecord(filling, false);
    if (!started) // the reader must be let go
        ::close(::open(QFile::encodeName(filling).constData(), O_WRONLY | O_NONBLOCK));
    disk.join();
    QVERIFY(started);
    // Reported as soon as it happens, while still recording.
    QVERIFY(failed.wait(20000));
    QCOMPARE(failed.first().at(0).value<TQScreenRecord *>(), &segment);
    QVERIFY(segment.isRecording());
    QVERIFY(finish(segment, finished));
    QVERIFY(!segment.fileComplete());
    QCOMPARE(failed.size(), 1);
}

void TestScreenRecord::killedSegmentStillPlays()
{
    const QString path = m_dir.filePath("killed.mp4");
    QProcess child;
    TestChildProcess::start(child, QStringLiteral("record:") + path);
    QVERIFY(child.waitForStarted());
    // Killed once ten pictures can be read back from the file: the frames
    // the child has encoded reach the file only with their fragment, which a
    // loaded machine writes later.
    QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning || TestMedia::packetTimes(path, "v").size() >= 10,
                             kHangGuardMs);
    QCOMPARE(child.state(), QProcess::Running);
    child.kill(); // SIGKILL: no trailer, no clean-up
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const TestMedia::Probe probe = TestMedia::probe(path);
    QVERIFY2(probe.ok, qPrintable(probe.error));
    QVERIFY(probe.stream("video"));
    QVERIFY(probe.stream("audio"));
    const QList<double> times = TestMedia::packetTimes(path, "v");
    QVERIFY2(times.size() >= 10, qPrintable(QString::number(times.size())));
    QVERIFY2(colourNear(TestMedia::frameMean(path, 9), TestMedia::pictureColour(9)),
             qPrintable(describe(TestMedia::frameMean(path, 9))));
}

namespace {

// The killed child: records from generated sources until it is killed.
int childMain(const QString &mode)
{
    if (!mode.startsWith(QLatin1String("record:")))
        return 2;
    av_log_set_level(AV_LOG_ERROR);
    GeneratedSegment recording;
    while (!recording.engine.hasAudioFrames())
        QThread::msleep(5);
    if (!recording.segment.startRecord(mode.mid(7), false))
        return 3;
    for (;;)
        QThread::msleep(100);
}

} // namespace

VELTRO_TEST_MAIN_WITH_CHILD(TestScreenRecord, childMain)
#include "tst_screenrecord.moc"
