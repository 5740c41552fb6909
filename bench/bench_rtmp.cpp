// Cost of publishing a big class's live stream on two cores (the program pins
// itself, and the RTMP server and ffmpeg it starts, to the first two it may
// use):
// - encoding against the ffmpeg program: the live stream's encoder and FLV
//   output turning 1280 x 720 BGRA board pictures at 25 a second and the
//   microphone's 44.1 kHz stereo sound into an FLV file, against ffmpeg
//   encoding the same pictures and sound into FLV with the same settings
//   (libx264 veryfast, zerolatency, GOP 50, no B-frames, 409.6 kbps, as
//   many encoder threads, bicubic conversion to YUV420P; AAC 40 kbps,
//   microsecond time bases); wall time and processor time (all threads) per
//   run, taking turns, the ratios ours / ffmpeg's being the medians over
//   the rounds. ffmpeg's own start-up (its run of one picture in the same
//   round) is taken off its figures;
// then, to a local nginx with its RTMP module:
// - sustained pictures a second: 1280 x 720 board pictures offered as fast as
//   the publisher takes them, with the microphone's sound, over 5 s;
// - end-to-end latency: at the class's 10 pictures a second, from a picture
//   entering the board queue to its packet having been written to the
//   server's socket.
#include "BenchBoard.h"
#include "BenchFigure.h"
#include "BenchHome.h"
#include "GeneratedCapture.h"
#include "RtmpTestServer.h"
#include "SineMicrophone.h"

#include "TestMedia.h"

#include "modules/record/CXMediaEncode.h"
#include "modules/record/CXRtmp.h"
#include "modules/record/RtmpPublisher.h"
#include "utils/TimeUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

extern char **environ;

namespace {

void silent(QtMsgType, const QMessageLogContext &, const QString &) {}

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrameRate = 25;
constexpr qint64 kPictureMicros = 1000000 / kFrameRate;
// Distinct pictures, shown in turn; the stream's pictures and rounds.
constexpr int kPictures = 25;
const int kStreamPictures = bench::scaled(1500, 50);
const int kRounds = bench::scaled(5, 1);
constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr int kBlockSamples = 1024;

// Wall time and processor time of one run, in seconds.
struct Cost
{
    double wall = -1;
    double processor = -1;
};

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The encoder and the output print their steps on the standard output;
// they would bury the figures.
class QuietStdout
{
public:
    QuietStdout()
    {
        std::fflush(stdout);
        mSaved = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::close(null);
        }
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        if (mSaved >= 0) {
            ::dup2(mSaved, STDOUT_FILENO);
            ::close(mSaved);
        }
    }
    QuietStdout(const QuietStdout &) = delete;
    QuietStdout &operator=(const QuietStdout &) = delete;

private:
    int mSaved = -1;
};

int soundBlocks()
{
    const qint64 streamMicros = qint64(kStreamPictures) * kPictureMicros;
    return int((streamMicros * kSampleRate + qint64(kBlockSamples) * 1000000 - 1) / (qint64(kBlockSamples) * 1000000));
}

qint64 blockMicros(int block)
{
    return qint64(block) * kBlockSamples * 1000000 / kSampleRate;
}

// The live stream's encoder and output, opened as the publisher opens them,
// writing the stream to a file; threads: the video encoder's thread count.
Cost encodeWithPublisherParts(const std::vector<QByteArray> &pictures, const QByteArray &sound, const QString &path,
                              int *threads)
{
    QuietStdout quiet;
    QElapsedTimer wall;
    wall.start();
    const double processor = processSeconds();
    CXMediaEncode encoder;
    CXRtmp output;
    int videoIndex = -1;
    int audioIndex = -1;
    if (!encoder.OpenScaler() || !encoder.OpenResampler() || !encoder.OpenAudioEncoder()
        || !encoder.OpenVideoEncoder() || !output.OpenOutput(path.toUtf8().constData())
        || (videoIndex = output.AddOutputStream(encoder.vc)) < 0
        || (audioIndex = output.AddOutputStream(encoder.ac)) < 0 || !output.WriteHeader())
        return {};
    *threads = encoder.vc->thread_count;
    const int blocks = soundBlocks();
    const int blockBytes = kBlockSamples * kChannels * 2;
    int block = 0;
    const auto sendBlock = [&] {
        TQFrameData samples(sound.constData() + qint64(block) * blockBytes, blockBytes, blockMicros(block));
        TQFrameData packet = encoder.EncodeAudioFrame(encoder.ConvertPcm(samples));
        samples.drop();
        if (packet.size > 0)
            output.SendFrame(packet, audioIndex);
        ++block;
    };
    for (int i = 0; i < kStreamPictures; ++i) {
        const qint64 pts = i * kPictureMicros;
        const QByteArray &pixels = pictures[size_t(i % kPictures)];
        TQFrameData picture(pixels.constData(), pixels.size(), pts);
        TQFrameData packet = encoder.EncodeVideoFrame(encoder.ConvertPicture(picture));
        picture.drop();
        if (packet.size > 0)
            output.SendFrame(packet, videoIndex);
        while (block < blocks && blockMicros(block) < pts + kPictureMicros)
            sendBlock();
    }
    while (block < blocks)
        sendBlock();
    encoder.ReleaseAll();
    output.CloseOutput();
    return {wall.nsecsElapsed() / 1e9, processSeconds() - processor};
}

// The ffmpeg program encoding the same pictures (looped from a raw file)
// and sound into FLV with the same settings; pictures and blocks: how many
// of each to encode.
Cost encodeWithFfmpeg(const QString &rawPictures, const QString &rawSound, const QString &path, int threads,
                      int pictures, int blocks)
{
    const QStringList arguments{
        "ffmpeg", "-nostdin", "-y", "-v", "error",
        "-f", "rawvideo", "-pix_fmt", "bgra", "-video_size", QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
        "-framerate", QString::number(kFrameRate), "-stream_loop", "-1", "-i", rawPictures,
        "-f", "s16le", "-ar", QString::number(kSampleRate), "-ac", QString::number(kChannels), "-i", rawSound,
        "-map", "0:v", "-map", "1:a", "-frames:v", QString::number(pictures),
        "-frames:a", QString::number(blocks),
        "-sws_flags", "bicubic", "-pix_fmt", "yuv420p",
        "-c:v", "libx264", "-preset", "veryfast", "-tune", "zerolatency", "-threads:v", QString::number(threads),
        "-b:v", QString::number(CXMediaEncode::kVideoBitRate), "-g", QString::number(CXMediaEncode::kGopSize),
        "-bf", "0", "-enc_time_base:v", "1:1000000",
        "-c:a", "aac", "-b:a", QString::number(CXMediaEncode::kAudioBitRate),
        "-f", "flv", path};
    std::vector<QByteArray> texts;
    for (const QString &argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    // ffmpeg's picture buffers (3.6 MB each) would otherwise be mapped and
    // unmapped by the allocator for every picture, a cost of its pipeline,
    // not of encoding, that ours does not pay: the reference is spared it,
    // which can only make it faster.
    std::vector<QByteArray> environment;
    for (char **entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "GLIBC_TUNABLES=", 15) != 0)
            environment.emplace_back(*entry);
    }
    environment.emplace_back(
        "GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456");
    std::vector<char *> envp;
    for (QByteArray &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    QElapsedTimer wall;
    wall.start();
    pid_t child = 0;
    if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, argv.data(), envp.data()) != 0)
        return {};
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    const double seconds = wall.nsecsElapsed() / 1e9;
    const auto toSeconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds, toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime)};
}

// Ours against ffmpeg's over kRounds rounds; false when either failed.
bool compareWithFfmpeg(const QString &folder)
{
    std::vector<QByteArray> pictures;
    QFile raw(folder + QStringLiteral("/board.bgra"));
    if (!raw.open(QIODevice::WriteOnly))
        return false;
    for (int i = 0; i < kPictures; ++i) {
        pictures.push_back(writtenBoard(kWidth, kHeight, i, BoardGrowth{200, 30, 1100, 30}));
        raw.write(pictures.back());
    }
    raw.close();
    TestMedia::Sine sine(kChannels, kSampleRate);
    const QByteArray sound = sine.next(soundBlocks() * kBlockSamples);
    QFile pcm(folder + QStringLiteral("/sound.s16"));
    if (!pcm.open(QIODevice::WriteOnly) || pcm.write(sound) != sound.size())
        return false;
    pcm.close();

    const QString ours = folder + QStringLiteral("/ours.flv");
    const QString theirs = folder + QStringLiteral("/theirs.flv");
    std::vector<double> ourWall, ourProcessor, theirWall, theirProcessor, wallRatios, processorRatios, startUps;
    int threads = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Taking turns to go first, so that neither always finds the caches warm.
        Cost a;
        Cost b;
        if (round % 2 == 0) {
            a = encodeWithPublisherParts(pictures, sound, ours, &threads);
            b = encodeWithFfmpeg(raw.fileName(), pcm.fileName(), theirs, threads, kStreamPictures, soundBlocks());
        } else {
            b = encodeWithFfmpeg(raw.fileName(), pcm.fileName(), theirs, std::max(threads, 1), kStreamPictures,
                                 soundBlocks());
            a = encodeWithPublisherParts(pictures, sound, ours, &threads);
        }
        // What ffmpeg costs before and after its pictures: one picture, one block.
        const Cost startUp = encodeWithFfmpeg(raw.fileName(), pcm.fileName(), theirs, std::max(threads, 1), 1, 1);
        if (a.wall < 0 || b.wall < 0 || startUp.wall < 0) {
            std::printf("round %d failed: %s\n", round, a.wall < 0 ? "the stream's encoder" : "ffmpeg");
            return false;
        }
        // ffmpeg's start-up is not encoding: its one-picture run of the
        // same round is taken off. That run also opens the encoders and
        // encodes a picture, which ours still pays: the reference gains.
        b.wall -= startUp.wall;
        b.processor -= startUp.processor;
        ourWall.push_back(a.wall);
        ourProcessor.push_back(a.processor);
        theirWall.push_back(b.wall);
        theirProcessor.push_back(b.processor);
        wallRatios.push_back(a.wall / b.wall);
        processorRatios.push_back(a.processor / b.processor);
        startUps.push_back(startUp.wall);
    }
    std::printf("FLV of %d pictures %dx%d at %d a second with sound, %d video encoder threads, %d rounds, s:\n",
                kStreamPictures, kWidth, kHeight, kFrameRate, threads, kRounds);
    std::printf("  stream encoder wall:       %s\n", BenchFigure::of(ourWall).text(1, 2).c_str());
    std::printf("  ffmpeg program wall:       %s (its start-up taken off)\n", BenchFigure::of(theirWall).text(1, 2).c_str());
    std::printf("  stream encoder processor:  %s\n", BenchFigure::of(ourProcessor).text(1, 2).c_str());
    std::printf("  ffmpeg program processor:  %s\n", BenchFigure::of(theirProcessor).text(1, 2).c_str());
    std::printf("  ffmpeg start-up (1 picture): %s wall\n", BenchFigure::of(startUps).text(1, 3).c_str());
    std::printf("  ratio wall ours/ffmpeg:      %s (goal <= 1.05)\n", BenchFigure::of(wallRatios).text(1, 3).c_str());
    std::printf("  ratio processor ours/ffmpeg: %s\n", BenchFigure::of(processorRatios).text(1, 3).c_str());
    return true;
}

// A board whose pictures the benchmark queues itself.
class BenchBoard : public GeneratedBoard
{
public:
    BenchBoard() : GeneratedBoard(false) { setClockStamps(true); }
};

// Pictures a second while the queue is never empty.
double sustainedRate(RtmpPublisher &publisher, BenchBoard &board, double seconds)
{
    QElapsedTimer clock;
    clock.start();
    const int before = publisher.sentVideoPackets();
    int index = 0;
    while (clock.elapsed() < seconds * 1000) {
        if (board.queuedFrameCount() < 5)
            board.queuePicture(index++);
        else
            QThread::usleep(500);
    }
    return (publisher.sentVideoPackets() - before) / (clock.nsecsElapsed() / 1e9);
}

// Milliseconds from a picture being queued to its packet being sent, one
// picture every 100 ms.
std::vector<double> latencies(RtmpPublisher &publisher, BenchBoard &board, int pictures)
{
    std::vector<double> samples;
    for (int i = 0; i < pictures; ++i) {
        const int before = publisher.sentVideoPackets();
        QElapsedTimer clock;
        clock.start();
        board.queuePicture(i);
        while (publisher.sentVideoPackets() == before && clock.elapsed() < 2000)
            QThread::usleep(100);
        if (publisher.sentVideoPackets() > before)
            samples.push_back(clock.nsecsElapsed() / 1e6);
        QThread::msleep(std::max<qint64>(0, 100 - clock.elapsed()));
    }
    return samples;
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(silent);
    av_log_set_level(AV_LOG_ERROR);
    QCoreApplication app(argc, argv);
    const int cores = BenchHome::pinToTwoCores();
    std::printf("live stream on %d cores (home %s)\n", cores, BenchHome::path());
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        std::printf("the ffmpeg program is not installed: no reference\n");
    else if (!compareWithFfmpeg(QString::fromLocal8Bit(BenchHome::path())))
        return 1;
    if (!RtmpTestServer::available()) {
        std::printf("nginx with its RTMP module is not installed (scripts/install-deps)\n");
        return 1;
    }
    RtmpTestServer server;
    if (!server.start()) {
        std::printf("the RTMP server did not start\n");
        return 1;
    }
    SineMicrophone microphone;
    BenchBoard board;
    RtmpPublisher &publisher = RtmpPublisher::instance();
    publisher.setMicrophone(&microphone);
    publisher.setCaptureSource(&board);
    publisher.setStreamAddress(server.url(QStringLiteral("bench")).toStdString());
    if (!publisher.StartThread()) {
        std::printf("the publisher did not start: %s\n", publisher.errorText().c_str());
        return 1;
    }
    QElapsedTimer wait;
    wait.start();
    while (!publisher.isConnected() && wait.elapsed() < 30000)
        QThread::msleep(10);
    if (!publisher.isConnected()) {
        std::printf("no connection: %s\n", publisher.errorText().c_str());
        return 1;
    }

    // Latency first, at the class's pace, before the flood leaves a backlog.
    const std::vector<double> delays = latencies(publisher, board, bench::scaled(100, 5));
    std::vector<double> rates;
    const int rateRuns = bench::scaled(3, 1);
    const double rateSeconds = bench::quick() ? 0.5 : 5.0;
    for (int round = 0; round < rateRuns; ++round)
        rates.push_back(sustainedRate(publisher, board, rateSeconds));
    const int sound = publisher.sentAudioPackets();
    publisher.StopThread();
    publisher.setMicrophone(nullptr);
    publisher.setCaptureSource(nullptr);

    std::printf("sustained pictures a second (%d runs of %.1f s): %s\n", rateRuns, rateSeconds,
                BenchFigure::of(rates).text().c_str());
    std::printf("queue-to-server latency at 10 pictures a second, ms (%zu pictures): %s\n", delays.size(),
                BenchFigure::of(delays).text().c_str());
    std::printf("sound packets sent meanwhile: %d\n", sound);
    return 0;
}
