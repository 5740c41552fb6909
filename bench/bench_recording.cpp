// Cost of class recording on two cores (the program pins itself, and the
// ffmpeg it starts, to the first two it may use):
// - encode time per board picture: the recording writer turning 1280 x 720
//   BGRA pictures into H.264 in a fragmented MP4, against the ffmpeg program
//   encoding the same raw pictures with the same settings (libx264
//   superfast, GOP 50, no B-frames, 250 kbps, 10 frames a second, fragmented
//   MP4). Each side encodes 500 pictures (the 100 generated ones five times
//   over) and, apart, the first picture alone: the one-picture run is each
//   side's start (for ffmpeg the program's start, reading its input and
//   opening the encoder and the file), and the difference is the encoding
//   itself. Both ratios, ours / ffmpeg's per round, are printed: with the
//   starts (the whole runs) and without them (the differences);
// - the queues over a recording segment: a segment fed by a board producer
//   at 10 pictures a second and the engine's sound at about 47 blocks a
//   second, sampled every 10 ms.
//
// With --segment SECONDS [--stall SECONDS] it does only this instead: one
// segment of that length recorded as in a class, the board's pictures
// captured on the GUI thread every 100 ms and stamped with their capture
// time, the engine's sound from its own thread, and the GUI thread blocked
// for the stall in the middle; the file is read back with FFmpeg and the
// ends of its picture and sound are compared with each other and with the
// wall time the segment lasted.
#include "BenchBoard.h"
#include "BenchFigure.h"
#include "BenchHome.h"
#include "GeneratedSegment.h"

#include "TestMedia.h"

#include "modules/record/TQScreenRecord.h"
#include "modules/record/TQVideoWriter.h"
#include "utils/TimeUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
const int kFrames = bench::scaled(100, 10);
// The generated pictures are encoded this many times over in a long run.
constexpr int kLoops = 5;
const int kRounds = bench::scaled(5, 1);

void silent(QtMsgType, const QMessageLogContext &, const QString &) {}

// Seconds for the writer to encode and write `count` pictures (the
// generated ones, over and over).
double encodeWithWriter(const std::vector<QByteArray> &pictures, int count, const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    TQVideoWriter writer;
    writer.setVideoParams(kWidth, kHeight, kWidth, kHeight, 10);
    if (!writer.init(path) || !writer.addVideoStream() || !writer.writeHead())
        return -1;
    const auto drain = [&] {
        while (AVPacket *packet = writer.receiveVideoPacket()) {
            writer.writeFrame(packet);
            av_packet_free(&packet);
        }
    };
    for (int i = 0; i < count; ++i) {
        writer.encodeVideo(reinterpret_cast<const uint8_t *>(pictures[size_t(i) % pictures.size()].constData()));
        drain();
    }
    writer.flushVideo();
    drain();
    const bool ok = writer.writeEnd();
    writer.close();
    return ok ? clock.nsecsElapsed() / 1e9 : -1;
}

// Seconds for the ffmpeg program to encode the same `count` pictures, its
// start included.
double encodeWithFfmpeg(const QString &rawPath, int count, const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-y", "-v", "error", "-stream_loop", "-1", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "1280x720",
                  "-r", "10", "-i", rawPath, "-frames:v", QString::number(count), "-c:v", "libx264", "-preset",
                  "superfast", "-g", "50", "-bf", "0", "-b:v", "250k", "-pix_fmt", "yuv420p", "-movflags",
                  "frag_keyframe+empty_moov+default_base_moof", "-frag_duration", "1000000", path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e9;
}

void queuesOverASegment(const QString &folder, double seconds)
{
    GeneratedSegment recording;
    GeneratedBoard &board = recording.board;
    GeneratedEngine &engine = recording.engine;
    TQScreenRecord &segment = recording.segment;
    while (!engine.hasAudioFrames())
        QThread::msleep(5);
    bool finished = false;
    QObject::connect(&segment, &TQScreenRecord::onRecordFinish, [&finished] { finished = true; });
    if (!segment.startRecord(folder + QStringLiteral("/segment.mp4"), false)) {
        std::printf("segment: could not start\n");
        return;
    }
    std::vector<double> pcm;
    std::vector<double> pictures;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        QThread::msleep(10);
        pcm.push_back(engine.queuedFrameCount());
        pictures.push_back(board.queuedFrameCount());
    }
    segment.stopRecord();
    QElapsedTimer tail;
    tail.start();
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const BenchFigure pcmQueue = BenchFigure::of(pcm);
    const BenchFigure pictureQueue = BenchFigure::of(pictures);
    std::printf("segment of %.0f s: %d pictures, %d PCM blocks delivered, finished %.0f ms after the stop\n", seconds,
                segment.frameCount(), engine.delivered(), double(tail.elapsed()));
    std::printf("  PCM queue length:     median %.0f, max %.0f blocks\n", pcmQueue.median, pcmQueue.max);
    std::printf("  board queue length:   median %.0f, max %.0f pictures\n", pictureQueue.median, pictureQueue.max);
}

// The segment with a blocked GUI thread; 0 when the figures are within the
// goal (0.2 s).
int segmentWithStall(const QString &folder, double seconds, double stall)
{
    GeneratedSegment recording(false, true);
    GeneratedBoard &board = recording.board;
    GeneratedEngine &engine = recording.engine;
    TQScreenRecord &segment = recording.segment;
    engine.setClockStamps(true);
    board.setClockStamps(true);
    segment.setFrameRate(10);
    while (!engine.hasAudioFrames())
        QThread::msleep(5);
    QEventLoop loop;
    QObject::connect(&segment, &TQScreenRecord::onRecordFinish, &loop, &QEventLoop::quit);
    const QString path = folder + QStringLiteral("/stalled.mp4");
    const qint64 startMicros = currentTimeMicros();
    if (!segment.startRecord(path, false, startMicros)) {
        std::printf("segment: could not start\n");
        return 1;
    }
    // The class window's board tick, on the GUI thread.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    int picture = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (board.capturing())
            board.queuePicture(picture++);
    });
    tick.start(100);
    QElapsedTimer blocked;
    QTimer::singleShot(int(seconds * 500 - stall * 500), [&] {
        blocked.start();
        QThread::msleep(ulong(stall * 1000));
        std::printf("GUI thread blocked for %.3f s at %.1f s\n", blocked.nsecsElapsed() / 1e9,
                    (currentTimeMicros() - startMicros) / 1e6 - stall);
        std::fflush(stdout);
    });
    qint64 stopMicros = 0;
    QTimer::singleShot(int(seconds * 1000), [&] {
        stopMicros = currentTimeMicros();
        tick.stop();
        segment.stopRecord(stopMicros);
    });
    loop.exec();

    const double wall = (stopMicros - startMicros) / 1e6;
    const TestMedia::Span video = TestMedia::streamSpan(path, QStringLiteral("v"));
    const TestMedia::Span audio = TestMedia::streamSpan(path, QStringLiteral("a"));
    if (!video.ok || !audio.ok) {
        std::printf("segment: the file lacks a stream (video %d, audio %d)\n", int(video.ok), int(audio.ok));
        return 1;
    }
    const double av = std::abs(video.end - audio.end);
    const double vw = std::abs(video.end - wall);
    const double aw = std::abs(audio.end - wall);
    std::printf("segment of %.0f s with a %.0f s GUI stall in the middle (read back with FFmpeg):\n", seconds, stall);
    std::printf("  wall time %.3f s, video %.3f-%.3f s (%d pictures), audio %.3f-%.3f s\n", wall, video.start, video.end,
                video.packets, audio.start, audio.end);
    std::printf("  pictures taken %d, slots repeated %d, left out %d; silence made up %.3f s\n", segment.frameCount(),
                segment.repeatedFrames(), segment.droppedFrames(), segment.silenceSamples() / 48000.0);
    std::printf("  |video end - audio end| %.3f s, |video end - wall| %.3f s, |audio end - wall| %.3f s (goal <= 0.2)\n",
                av, vw, aw);
    return av <= 0.2 && vw <= 0.2 && aw <= 0.2 ? 0 : 2;
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(silent);
    av_log_set_level(AV_LOG_ERROR);
    QCoreApplication app(argc, argv);
    const int cores = BenchHome::pinToTwoCores();
    std::printf("recording on %d cores (home %s)\n", cores, BenchHome::path());
    const QString folder = QString::fromLocal8Bit(BenchHome::path());

    const QStringList args = app.arguments();
    const int segmentAt = args.indexOf(QStringLiteral("--segment"));
    if (segmentAt > 0) {
        const double seconds = args.value(segmentAt + 1).toDouble();
        const int stallAt = args.indexOf(QStringLiteral("--stall"));
        const double stall = stallAt > 0 ? args.value(stallAt + 1).toDouble() : 0;
        if (seconds <= 0 || stall < 0 || stall >= seconds) {
            std::printf("usage: bench_recording [--segment SECONDS [--stall SECONDS]]\n");
            return 1;
        }
        return segmentWithStall(folder, seconds, stall);
    }

    std::vector<QByteArray> pictures;
    QFile raw(folder + QStringLiteral("/board.bgra"));
    if (!raw.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 0; i < kFrames; ++i) {
        pictures.push_back(writtenBoard(kWidth, kHeight, i, BoardGrowth{0, 12, 1000, 9}));
        raw.write(pictures.back());
    }
    raw.close();

    const bool haveFfmpeg = !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
    const int count = kFrames * kLoops;
    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> ratios;
    std::vector<double> oursStart;
    std::vector<double> theirsStart;
    std::vector<double> fairRatios;
    const QString oursPath = folder + QStringLiteral("/ours.mp4");
    const QString theirsPath = folder + QStringLiteral("/theirs.mp4");
    for (int round = 0; round < kRounds; ++round) {
        // Taking turns to go first, so that neither always finds the caches warm.
        double a = 0;
        double a1 = 0;
        double b = -1;
        double b1 = -1;
        const auto runOurs = [&] {
            a1 = encodeWithWriter(pictures, 1, oursPath);
            a = encodeWithWriter(pictures, count, oursPath);
        };
        const auto runTheirs = [&] {
            if (!haveFfmpeg)
                return;
            b1 = encodeWithFfmpeg(raw.fileName(), 1, theirsPath);
            b = encodeWithFfmpeg(raw.fileName(), count, theirsPath);
        };
        if (round % 2 == 0) {
            runOurs();
            runTheirs();
        } else {
            runTheirs();
            runOurs();
        }
        if (a < 0 || a1 < 0)
            return 1;
        ours.push_back((a - a1) / (count - 1));
        oursStart.push_back(a1);
        if (b > 0 && b1 > 0) {
            theirs.push_back((b - b1) / (count - 1));
            theirsStart.push_back(b1);
            ratios.push_back(a / b);
            fairRatios.push_back((a - a1) / (b - b1));
        }
    }
    std::printf("encode per picture, %d pictures of %dx%d (%d generated, looped), %d rounds:\n", count, kWidth, kHeight,
                kFrames, kRounds);
    std::printf("  recording writer:     %s ms, its start (one picture) %s ms\n", BenchFigure::of(ours).text(1000, 2).c_str(),
                BenchFigure::of(oursStart).text(1000, 1).c_str());
    if (!theirs.empty()) {
        std::printf("  ffmpeg program:       %s ms, its start (one picture) %s ms\n",
                    BenchFigure::of(theirs).text(1000, 2).c_str(), BenchFigure::of(theirsStart).text(1000, 1).c_str());
        std::printf("  ratio writer/ffmpeg, starts included:  %s\n", BenchFigure::of(ratios).text(1, 2).c_str());
        std::printf("  ratio writer/ffmpeg, starts excluded:  %s (goal <= 1.1)\n", BenchFigure::of(fairRatios).text(1, 2).c_str());
    } else {
        std::printf("  ffmpeg program: not installed, no ratio\n");
    }

    queuesOverASegment(folder, 10);
    return 0;
}
