// What one move event costs while a teacher edits the heaviest figures: each
// figure on the real draw manager of a headless 1000 x 640 board (the tests'
// shape harness), one of its control points dragged round a small circle,
// one move every 16 ms of the product's clock so that the figure sends at its
// own pace. A move event is the touch handed to the manager plus everything
// it queues being applied (restore, the outline, sending). The same drag is
// repeated kRuns times. Prints the median, the 99th percentile and the worst
// move over all repeats, and the steady worst: each move's least time over
// the repeats, worst over the moves. The goal (1 or less against a frame of
// 60 Hz) applies to the steady worst and the percentile; a figure whose class
// is not built yet is skipped and said. Then the same for a marked number
// line whose end is thrown far off the board, which must stay as cheap as one
// on it. A move is timed in processor time of the thread: on a shared machine
// the wall clock's worst move is the longest time another program held the
// processor, not what the move cost; and on a virtual machine even the
// thread's processor time counts time the host took, now and then, for any
// one move. A move that is slow in every repeat is slow by its own work.
#include "BenchFigure.h"
#include "ShapeHarness.h"

#include "actions/TQDrawingAction.h"
#include "shapes/TQShapeFactory.h"
#include "shapes/TQShapeGeneric.h"
#include "shapes/TQVertex.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ctime>
#include <vector>

namespace {

constexpr int kMovesPerRun = 120;
const int kRuns = bench::scaled(15, 1);
constexpr qint64 kFrameMs = 16;
// The reference: one frame at 60 Hz (goal: the worst move within it).
constexpr double kFrameBudgetMs = 1000.0 / 60;
constexpr double kPi = 3.141592653589793;

void silent(QtMsgType, const QMessageLogContext &, const QString &) {}

// Milliseconds of processor time this thread has used.
double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Move times of several repeats of one drag, summed up.
struct DragFigure
{
    double median = 0;
    double percentile99 = 0;
    double worst = 0;
    // Each move's least time over the repeats, worst over the moves.
    double steadyWorst = 0;
};

DragFigure summarise(const std::vector<std::vector<double>> &repeats)
{
    std::vector<double> all;
    std::vector<double> least;
    for (const std::vector<double> &ms : repeats) {
        all.insert(all.end(), ms.begin(), ms.end());
        least.resize(std::max(least.size(), ms.size()), std::numeric_limits<double>::infinity());
        for (size_t i = 0; i < ms.size(); ++i)
            least[i] = std::min(least[i], ms[i]);
    }
    DragFigure f;
    if (all.empty())
        return f;
    const BenchFigure spread = BenchFigure::of(all);
    f.median = spread.median;
    f.worst = spread.max;
    std::sort(all.begin(), all.end());
    f.percentile99 = all[std::min(all.size() - 1, size_t(std::ceil(0.99 * double(all.size()))) - 1)];
    f.steadyWorst = *std::max_element(least.begin(), least.end());
    return f;
}

struct Figure
{
    const char *name;
    int code;
    TQShapeParams params;
};

std::vector<Figure> figures()
{
    TQShapeParams table;
    table.rows = 10;
    table.columns = 12;
    TQShapeParams sixteen;
    sixteen.edgeCount = 16;
    return {
        {"ellipse", 2317, {}},
        {"cone", 2404, {}},
        {"cylinder", 2403, {}},
        {"globe", 2402, {}},
        {"tangent graph", 2508, {}},
        {"tight coordinate grid", 2005, {}},
        {"tight first-quadrant grid", 2009, {}},
        {"table 10 x 12", 2101, table},
        {"16-gon", 2314, sixteen},
    };
}

// The last control point a finger can grab, -1 for none.
int lastDraggable(const TQShapeGeneric *shape)
{
    for (int i = int(shape->vertices.size()) - 1; i >= 0; --i) {
        if (shape->vertices[size_t(i)]->enabled)
            return i;
    }
    return -1;
}

// Milliseconds of every move event of one drag.
std::vector<double> timeOneDrag(const Figure &figure, int &sends)
{
    ShapeHarness h;
    h.install(createShape(figure.code, figure.params));
    TQShapeGeneric *shape = h.shape();
    const int index = lastDraggable(shape);
    // Grab a point, or the figure itself where it has none to drag.
    const QPointF grip = index >= 0 ? h.controlPoints()[size_t(index)]
                                    : QPointF(shape->bounds.center().x(), shape->bounds.center().y());
    h.clearSent();
    h.touch(grip, 0);
    std::vector<double> ms;
    ms.reserve(kMovesPerRun);
    for (int i = 1; i <= kMovesPerRun; ++i) {
        const double a = 2 * kPi * i / 60;
        const QPointF at = grip + QPointF(30 * std::sin(a), 30 * (1 - std::cos(a)));
        h.clock.advance(kFrameMs);
        const double start = threadMs();
        h.touch(at, 1);
        ms.push_back(threadMs() - start);
    }
    h.clock.advance(kFrameMs);
    h.touch(grip, 2);
    sends += int(h.sentCodes().size());
    return ms;
}

// Milliseconds of each move of a marked number line whose right end a touch
// throws some ten million pixels off the board, each move late enough that
// the line redraws; ticks counts the tick actions its last draw sent.
std::vector<double> timeFarNumberLine(int &ticks)
{
    constexpr int kFarMoves = 10;
    constexpr qint64 kRedrawMs = 600;
    ShapeHarness h;
    h.install(createShape(2001, TQShapeParams()));
    const QPointF grip = h.controlPoints()[1];
    h.touch(grip, 0);
    std::vector<double> ms;
    for (int i = 0; i < kFarMoves; ++i) {
        h.clock.advance(kRedrawMs);
        h.clearSent();
        const double start = threadMs();
        h.touch(QPointF(1e7 + 37 * i, grip.y()), 1);
        ms.push_back(threadMs() - start);
    }
    // The line, its arrow head, then the ticks.
    ticks = std::max(0, int(h.board.sent<TQDrawingAction>(0).size()) - 2);
    h.clock.advance(kRedrawMs);
    h.touch(QPointF(1e7, grip.y()), 2);
    return ms;
}

void printFarNumberLine()
{
    std::vector<std::vector<double>> repeats;
    int ticks = 0;
    for (int run = 0; run < kRuns; ++run)
        repeats.push_back(timeFarNumberLine(ticks));
    const DragFigure f = summarise(repeats);
    std::printf("\nA marked number line dragged to x = 1e7 px (a redraw per move, %d repeats)\n", kRuns);
    std::printf("%-28s %6s %10s %10s %10s %12s %12s\n", "figure", "code", "median ms", "p99 ms", "worst ms",
                "steady worst", "ticks sent");
    std::printf("%-28s %6d %10.3f %10.3f %10.3f %12.3f %12d\n", "far number line", 2001, f.median, f.percentile99,
                f.worst, f.steadyWorst, ticks);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(silent);

    std::printf("Move events while dragging a figure (%d moves x %d repeats, a move every %lld ms of the clock, "
                "processor time of the thread)\n",
                kMovesPerRun, kRuns, static_cast<long long>(kFrameMs));
    std::printf("steady worst: each move's least time over the repeats, worst over the moves; the goal (1 or less "
                "against a frame of 60 Hz) applies to it and to the 99th percentile\n");
    std::printf("%-28s %6s %10s %10s %10s %12s %8s %12s %10s\n", "figure", "code", "median ms", "p99 ms", "worst ms",
                "steady worst", "sent", "steady/frame", "p99/frame");
    for (const Figure &figure : figures()) {
        TQShapeAbstract *probe = createShape(figure.code, figure.params);
        if (!probe) {
            std::printf("%-28s %6d   skipped: %s is not built yet\n", figure.name, figure.code,
                        shapeClassForCode(figure.code));
            continue;
        }
        delete probe;
        std::vector<std::vector<double>> repeats;
        int sends = 0;
        for (int run = 0; run < kRuns; ++run)
            repeats.push_back(timeOneDrag(figure, sends));
        const DragFigure f = summarise(repeats);
        std::printf("%-28s %6d %10.3f %10.3f %10.3f %12.3f %8d %12.2f %10.2f\n", figure.name, figure.code, f.median,
                    f.percentile99, f.worst, f.steadyWorst, sends / kRuns, f.steadyWorst / kFrameBudgetMs,
                    f.percentile99 / kFrameBudgetMs);
    }
    printFarNumberLine();
    return 0;
}
