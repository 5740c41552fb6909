// Ink through the board against plain QPainter: 5,000 received strokes (four
// pieces of 8 points, then the save that commits the stroke) queued at once
// on the draw manager of a headless 1000 x 640 board with real temporal and
// sketch views, and drained through the event loop; against QPainter stroking
// the same smoothed curves (quadratic segments through the midpoints, the
// stroke's own pen with round caps, antialiased) into a transparent image of
// the board's size. Both sides are timed in the same rounds, taking turns to
// go first, in processor time of the thread; the ratio is per round. Prints
// median (min-max).
#include "BenchFigure.h"

#include "actions/drawing/TQDrawingActionSelectMaterial.h"
#include "modules/live/draws/TQBoardSize.h"
#include "modules/live/draws/TQDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQDrawShadeView.h"
#include "modules/live/draws/TQDrawSketchView.h"
#include "modules/live/draws/TQDrawTemporalView.h"
#include "modules/live/draws/TQPath.h"
#include "modules/live/draws/TQPenFactory.h"
#include "modules/live/draws/TQQTActionEvent.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

namespace {

const int kStrokes = bench::scaled(5000, 500);
constexpr int kPieces = 4;
constexpr int kPiecePoints = 8;
const int kRounds = bench::scaled(7, 3);
const QSize kBoard(1000, 640);
// Received coordinates are in quarter units of a 4000 x 2560 canvas.
constexpr int kQuarter = 4;
const TQBrushStyle kBrush(1, 101, 3, 0);
constexpr int kStudent = 20002;
constexpr int kMaterial = 501;

void silent(QtMsgType, const QMessageLogContext &, const QString &) {}

// Processor time of this thread: both sides run on it alone, and other work
// on the machine weighs less than in wall time.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Every stroke's points in quarter units: a wandering pen inside the board.
std::vector<std::vector<TQPointW>> makeStrokes()
{
    std::mt19937 random(20191012);
    const int count = kPieces * (kPiecePoints - 1) + 1;
    std::vector<std::vector<TQPointW>> strokes(kStrokes);
    for (auto &stroke : strokes) {
        int x = 200 + int(random() % 3600);
        int y = 200 + int(random() % 2160);
        for (int i = 0; i < count; ++i) {
            x = qBound(0, x + int(random() % 41) - 20, kBoard.width() * kQuarter - 1);
            y = qBound(0, y + int(random() % 41) - 20, kBoard.height() * kQuarter - 1);
            stroke.emplace_back(x, y, 0);
        }
    }
    return strokes;
}

// The page and the sending as the board needs them, in memory.
class MemorySource : public TQDrawDataSourceInterface
{
public:
    ~MemorySource() override { qDeleteAll(page); }
    void sendDrawingAction(TQDrawingAction *action) override { delete action; }
    QList<TQPath *> *getPagePaths() override { return &page; }
    void addPagePath(TQPath *path) override { page.append(path); }
    int getDrawingActionCount() override { return page.size(); }
    QList<TQPath *> page;
};

// A board with every stroke queued, ready to drain.
struct Board
{
    explicit Board(const std::vector<std::vector<TQPointW>> &strokes)
    {
        temporal.setSize(QSizeF(kBoard));
        sketch.setSize(QSizeF(kBoard));
        manager = std::make_unique<TQDrawManager>();
        manager->init(&source, nullptr, &shade, &temporal, &sketch, nullptr, nullptr, nullptr, nullptr, kBoard, 23.0f);
        auto *select = new TQDrawingActionSelectMaterial;
        select->materialId = kMaterial;
        select->publish = false;
        manager->queueAction(select);
        QCoreApplication::sendPostedEvents();
        int strokeId = 1;
        for (const std::vector<TQPointW> &stroke : strokes) {
            for (int piece = 0; piece < kPieces; ++piece) {
                const auto first = stroke.begin() + piece * (kPiecePoints - 1);
                manager->queueDrawLine({first, first + kPiecePoints}, kBoard.width() * kQuarter,
                                       kBoard.height() * kQuarter, 0, 0, kMaterial, 0, kBrush, false, true, strokeId,
                                       kStudent, 0);
            }
            manager->queueSave(kMaterial, 0, strokeId, kStudent);
            ++strokeId;
        }
    }
    ~Board() { manager.reset(); }

    // Seconds until the queue is empty and everything it posted was delivered.
    double drain()
    {
        const double start = threadSeconds();
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (manager->queuedActionCount() == 0)
                loop.quit();
        });
        poll.start(0);
        loop.exec();
        QCoreApplication::sendPostedEvents();
        return threadSeconds() - start;
    }

    MemorySource source;
    TQDrawShadeView shade;
    TQDrawTemporalView temporal;
    TQDrawSketchView sketch;
    std::unique_ptr<TQDrawManager> manager;
};

QPainterPath smoothed(const std::vector<TQPointW> &stroke)
{
    auto at = [&](size_t i) { return QPointF(stroke[i].x / double(kQuarter), stroke[i].y / double(kQuarter)); };
    QPainterPath path(at(0));
    const size_t n = stroke.size();
    path.lineTo((at(0) + at(1)) / 2);
    for (size_t i = 1; i + 1 < n; ++i)
        path.quadTo(at(i), (at(i) + at(i + 1)) / 2);
    path.lineTo(at(n - 1));
    return path;
}

// Seconds to stroke every curve into a transparent image of the board's size.
double paintReference(const std::vector<std::vector<TQPointW>> &strokes, const QPen &pen, QImage *image)
{
    image->fill(Qt::transparent);
    const double start = threadSeconds();
    QPainter painter(image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(pen);
    for (const std::vector<TQPointW> &stroke : strokes)
        painter.drawPath(smoothed(stroke));
    painter.end();
    return threadSeconds() - start;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(silent);
    setBoardSize(kBoard.width(), kBoard.height());

    const std::vector<std::vector<TQPointW>> strokes = makeStrokes();
    TQPenFactory pens;
    QPen pen = pens.penForBrush(kBrush);
    pen.setCapStyle(Qt::RoundCap);
    QImage image(kBoard, QImage::Format_ARGB32_Premultiplied);

    std::vector<double> references, subjects, ratios;
    for (int round = 0; round < kRounds; ++round) {
        double reference = 0;
        double subject = 0;
        const auto board = [&] {
            Board b(strokes);
            subject = b.drain();
        };
        if (round % 2 == 0) {
            reference = paintReference(strokes, pen, &image);
            board();
        } else {
            board();
            reference = paintReference(strokes, pen, &image);
        }
        references.push_back(reference);
        subjects.push_back(subject);
        ratios.push_back(subject / reference);
    }
    std::printf("Ink: %d strokes of %d pieces x %d points and a save each, board %d x %d, %d rounds, median "
                "(min-max)\n",
                kStrokes, kPieces, kPiecePoints, kBoard.width(), kBoard.height(), kRounds);
    std::printf("  QPainter, the same smoothed curves  %s ms\n", BenchFigure::of(references).text(1e3).c_str());
    std::printf("  draw manager, applied and drawn     %s ms\n", BenchFigure::of(subjects).text(1e3).c_str());
    std::printf("  ratio to QPainter                   %s  (goal: 2 or less)\n",
                BenchFigure::of(ratios).text(1.0, 2).c_str());
    return 0;
}
