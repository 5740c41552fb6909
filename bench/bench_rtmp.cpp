// Cost of publishing a big class's live stream on two cores (the program pins
// itself, and the RTMP server it starts, to the first two it may use), to a
// local nginx with its RTMP module:
// - sustained pictures a second: 1280 x 720 board pictures offered as fast as
//   the publisher takes them, with the microphone's sound, over 5 s;
// - end-to-end latency: at the class's 10 pictures a second, from a picture
//   entering the board queue to its packet having been written to the
//   server's socket.
#include "BenchFigure.h"
#include "BenchHome.h"
#include "GeneratedCapture.h"
#include "RtmpTestServer.h"
#include "SineMicrophone.h"

#include "modules/record/RtmpPublisher.h"
#include "utils/TimeUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <vector>

namespace {

void silent(QtMsgType, const QMessageLogContext &, const QString &) {}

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
    while (!publisher.isConnected() && wait.elapsed() < 5000)
        QThread::msleep(10);
    if (!publisher.isConnected()) {
        std::printf("no connection: %s\n", publisher.errorText().c_str());
        return 1;
    }

    // Latency first, at the class's pace, before the flood leaves a backlog.
    const std::vector<double> delays = latencies(publisher, board, 100);
    std::vector<double> rates;
    for (int round = 0; round < 3; ++round)
        rates.push_back(sustainedRate(publisher, board, 5.0));
    const int sound = publisher.sentAudioPackets();
    publisher.StopThread();
    publisher.setMicrophone(nullptr);
    publisher.setCaptureSource(nullptr);

    std::printf("sustained pictures a second (3 runs of 5 s): %s\n", BenchFigure::of(rates).text().c_str());
    std::printf("queue-to-server latency at 10 pictures a second, ms (%zu pictures): %s\n", delays.size(),
                BenchFigure::of(delays).text().c_str());
    std::printf("sound packets sent meanwhile: %d\n", sound);
    return 0;
}
