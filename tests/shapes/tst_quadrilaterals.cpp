// The eight quadrilaterals as the draw manager drives them: made by the
// factory on a headless 1000 x 640 board (middle (500, 320)), corners dragged
// by touches, and the outlines the live data source received for sending.
#include "FigureTouches.h"
#include "ShapeHarness.h"

#include "actions/drawing/TQDrawingActionLine.h"
#include "shapes/TQShapeFactory.h"
#include "shapes/TQShapePoints.h"
#include "shapes/TQShapeRectangle.h"
#include "shapes/TQVertex.h"

#include <QtTest>

#include <cmath>

namespace {

// Used for the turn angles in radians, such as kPi / 6 for 30 degrees.
constexpr double kPi = 3.141592653589793;

using Points = std::vector<QPointF>;

// Sent points count in quarters of a view pixel, so the sent point (2200, 1680) is (550, 420) on
// the board. Dividing by 4.0 rather than 4 keeps the quarters.
QPointF viewPoint(const TQPointW &p)
{
    return QPointF(p.x / 4.0, p.y / 4.0);
}

Points viewPoints(const std::vector<TQPointW> &points)
{
    Points view;
    for (const TQPointW &p : points)
        view.push_back(viewPoint(p));
    return view;
}

// Two opposite corners are enough here, as the other two are derived. The side is 350, the centre
// (575, 395) and half the diagonal 175 times the square root of 2, which the turned square test
// relies on.
const Points kSquare{{400, 220}, {750, 570}};
// Left, top, right and bottom corner, with y growing downwards. The half diagonals are 130 and 70.
const Points kRhombus{{400, 370}, {530, 300}, {660, 370}, {530, 440}};
// Here and in the three figures below the order is bottom left, top left, top right, bottom right,
// so corners 0 and 3 span the bottom side and corners 1 and 2 the top.
const Points kParallelogram{{550, 420}, {600, 320}, {820, 320}, {770, 420}};
const Points kTrapezoid{{550, 420}, {600, 320}, {730, 320}, {770, 420}};
const Points kRightTrapezoid{{550, 420}, {550, 320}, {730, 320}, {770, 420}};
const Points kIsosceles{{550, 420}, {600, 320}, {720, 320}, {770, 420}};

// Zero when a and b are parallel, whether they point the same way or opposite ways.
double cross(QPointF a, QPointF b)
{
    return a.x() * b.y() - a.y() * b.x();
}

// Zero when a and b are at right angles.
double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data". Each run
// builds its own ShapeHarness, so no row sees the figure or the sent actions of another.
class TestQuadrilaterals : public QObject
{
    Q_OBJECT

private slots:
    void newFigure_data();
    void newFigure();
    void drag_data();
    void drag();
    void rectangleTurnedKeepsRightAngles();
    void turnedSquareDrag_data();
    void turnedSquareDrag();
    void rightAngleMark_data();
    void rightAngleMark();
};

// The entries of corners and grabbable follow the order of the figure's control points. Rectangle
// and square have two entries, the others four.
void TestQuadrilaterals::newFigure_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<Points>("corners");
    QTest::addColumn<QVector<bool>>("grabbable");

    QTest::newRow("four-edged") << 2306 << Points{{250, 320}, {500, 120}, {750, 270}, {750, 420}}
                                << QVector<bool>{true, true, true, true};
    // The second corner lies at two thirds of the board's width and height, 2000 / 3.0 being two
    // thirds of 1000.
    QTest::newRow("rectangle") << 2307 << Points{{500, 320}, {2000 / 3.0, 1280 / 3.0}} << QVector<bool>{true, true};
    QTest::newRow("square") << 2308 << kSquare << QVector<bool>{false, true};
    QTest::newRow("rhombus") << 2309 << kRhombus << QVector<bool>{false, false, true, true};
    QTest::newRow("parallelogram") << 2310 << kParallelogram << QVector<bool>{false, true, false, true};
    QTest::newRow("trapezoid") << 2311 << kTrapezoid << QVector<bool>{false, true, true, true};
    QTest::newRow("right trapezoid") << 2312 << kRightTrapezoid << QVector<bool>{false, true, true, true};
    QTest::newRow("isosceles trapezoid") << 2313 << kIsosceles << QVector<bool>{false, true, false, true};
}

void TestQuadrilaterals::newFigure()
{
    QFETCH(int, code);
    QFETCH(Points, corners);
    QFETCH(QVector<bool>, grabbable);

    ShapeHarness h;
    h.install(createShape(code, TQShapeParams()));
    TQShapeGeneric *shape = h.shape();
    QVERIFY(shape);
    QCOMPARE(shape->type, code);
    QVERIFY(shape->rotatable && !shape->resizable && !shape->copyable && shape->isFillable());
    COMPARE_POINTS(h.controlPoints(), corners, 0.001);
    for (int i = 0; i < grabbable.size(); ++i)
        QCOMPARE(shape->vertices[size_t(i)]->enabled, grabbable[i]);

    // Shown at once and sent: a closed outline through the four corners
    // (the derived ones for rectangle and square), after the right angle's
    // mark where there is one.
    const auto lines = h.board.sent<TQDrawingActionLine>(0);
    QCOMPARE(h.sentCodes().size(), size_t(code == 2312 ? 2 : 1));
    const Points outline = viewPoints(lines.back()->points);
    QCOMPARE(outline.size(), size_t(5));
    QCOMPARE(outline.front(), outline.back());
    // Rectangle and square list two control points but send four corners, so their outline is not
    // compared here. The tolerance is one sent unit, a quarter of a pixel.
    if (corners.size() == 4)
        COMPARE_POINTS(Points(outline.begin(), outline.end() - 1), corners, 0.25);
    // Turned about the mean of the corners.
    QPointF mean;
    // For the figures with two control points this is the middle of the diagonal, (575, 395) for
    // the square, which is the centre of the whole figure too.
    for (const QPointF &p : corners)
        mean += p / corners.size();
    COMPARE_POINTS((Points{{shape->anchor.x, shape->anchor.y}}), Points{mean}, 0.01);
}

// The column "by" is the whole way of the finger and "steps" the number of moves it is split into.
// The split matters because a single move that is too large is ignored.
void TestQuadrilaterals::drag_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("corner");
    QTest::addColumn<QPointF>("by");
    QTest::addColumn<int>("steps");
    QTest::addColumn<Points>("expected");

    // Only the horizontal movement counts, on both axes, and the corner keeps
    // to the diagonal.
    QTest::newRow("square along its diagonal") << 2308 << 1 << QPointF(40, 200) << 1 << Points{{400, 220}, {790, 610}};
    QTest::newRow("square straight down: nothing") << 2308 << 1 << QPointF(0, 100) << 1 << kSquare;
    // The jump is judged on what counts for the square: the first row's step of (40, 200) is
    // longer than this one and is still followed.
    QTest::newRow("square, a jump ignored") << 2308 << 1 << QPointF(200, 0) << 1 << kSquare;
    // Ten moves of 20 pixels are each followed, so the corner goes the full 200 on both axes, from
    // (750, 570) to (950, 770).
    QTest::newRow("square, the same jump in steps")
        << 2308 << 1 << QPointF(200, 0) << 10 << Points{{400, 220}, {950, 770}};
    QTest::newRow("four-edged corner follows")
        << 2306 << 2 << QPointF(-30, 25) << 1 << Points{{250, 320}, {500, 120}, {720, 295}, {750, 420}};
    QTest::newRow("rectangle corner follows")
        << 2307 << 1 << QPointF(20, -30) << 1 << Points{{500, 320}, {2000 / 3.0 + 20, 1280 / 3.0 - 30}};
    // The dragged diagonal scales about the centre (530, 370), both of its
    // ends alike, so the diagonals keep halving each other (a rhombus, not a
    // kite); the other one stays.
    QTest::newRow("rhombus, corner 2 outward")
        << 2309 << 2 << QPointF(40, 0) << 1 << Points{{360, 370}, {530, 300}, {700, 370}, {530, 440}};
    QTest::newRow("rhombus, corner 3 downward")
        << 2309 << 3 << QPointF(0, 30) << 1 << Points{{400, 370}, {530, 270}, {660, 370}, {530, 470}};
    QTest::newRow("rhombus, one large step")
        << 2309 << 2 << QPointF(150, 0) << 1 << Points{{250, 370}, {530, 300}, {810, 370}, {530, 440}};
    // The half diagonal shrinks from 70 to 20, which puts corners 1 and 3 at 370 - 20 and 370 +
    // 20.
    QTest::newRow("rhombus, corner 3 inward")
        << 2309 << 3 << QPointF(0, -50) << 1 << Points{{400, 370}, {530, 350}, {660, 370}, {530, 390}};
    // Together with the accepted step of 150 above, this brackets the rhombus's jump limit between
    // 150 and 170.
    QTest::newRow("rhombus, a jump ignored") << 2309 << 2 << QPointF(170, 0) << 1 << kRhombus;
    // Corner 2 takes the same step as corner 3, while corners 0 and 1 stay, so opposite sides
    // remain parallel and equal.
    QTest::newRow("parallelogram, corner 3")
        << 2310 << 3 << QPointF(30, 20) << 1 << Points{{550, 420}, {600, 320}, {850, 340}, {800, 440}};
    QTest::newRow("parallelogram, corner 1")
        << 2310 << 1 << QPointF(-20, -30) << 1 << Points{{550, 420}, {580, 290}, {800, 290}, {770, 420}};
    // Corner 2 moves along with corner 1, so the top side keeps its length of 130 and stays level.
    QTest::newRow("trapezoid, the top side moves")
        << 2311 << 1 << QPointF(10, -20) << 1 << Points{{550, 420}, {610, 300}, {740, 300}, {770, 420}};
    // The finger ends at (760, 360), and its distance from corner 1, hypot(160, 40) or about
    // 164.9, becomes the new length of the top side. Its height has no other effect.
    QTest::newRow("trapezoid, corner 2 slides on the top")
        << 2311 << 2 << QPointF(30, 40) << 1
        << Points{{550, 420}, {600, 320}, {600 + std::hypot(160, 40), 320}, {770, 420}};
    // The same rule on the bottom side, measured from corner 0: the finger at (730, 450) gives a
    // length of hypot(180, 30), about 182.5.
    QTest::newRow("trapezoid, corner 3 slides on the bottom")
        << 2311 << 3 << QPointF(-40, 30) << 1
        << Points{{550, 420}, {600, 320}, {730, 320}, {550 + std::hypot(180, 30), 420}};
    QTest::newRow("trapezoid, a jump ignored") << 2311 << 2 << QPointF(0, 161) << 1 << kTrapezoid;
    QTest::newRow("right trapezoid, the top follows corner 1")
        << 2312 << 1 << QPointF(0, -50) << 1 << Points{{550, 420}, {550, 270}, {730, 270}, {770, 420}};
    // The leg's new length is the finger's distance from corner 0, hypot(40, 150) or about 155.2.
    // Corners 1 and 2 both end at y = 420 - 155.2 = 264.8, so the top stays level and the leg
    // upright.
    QTest::newRow("right trapezoid, corner 1 keeps to the leg")
        << 2312 << 1 << QPointF(40, -50) << 1
        << Points{{550, 420}, {550, 420 - std::hypot(40, 150)}, {730, 320 - std::hypot(40, 150) + 100}, {770, 420}};
    QTest::newRow("right trapezoid, corner 2 slides on the top")
        << 2312 << 2 << QPointF(20, 15) << 1
        << Points{{550, 420}, {550, 320}, {550 + std::hypot(200, 15), 320}, {770, 420}};
    // Corner 2 moves by the same 30, so the overhang of 50 at each end of the bottom stays equal.
    QTest::newRow("isosceles, corner 3 outward carries corner 2")
        << 2313 << 3 << QPointF(30, 0) << 1 << Points{{550, 420}, {600, 320}, {750, 320}, {800, 420}};
    // Corner 1 now stands 30 in from the left end of the bottom, so corner 2 is placed 30 in from
    // the right end, at 770 - 30 = 740, and at the same height.
    QTest::newRow("isosceles, corner 2 mirrors corner 1")
        << 2313 << 1 << QPointF(-20, -10) << 1 << Points{{550, 420}, {580, 310}, {740, 310}, {770, 420}};
}

void TestQuadrilaterals::drag()
{
    QFETCH(int, code);
    QFETCH(int, corner);
    QFETCH(QPointF, by);
    QFETCH(int, steps);
    QFETCH(Points, expected);

    ShapeHarness h;
    h.install(createShape(code, TQShapeParams()));
    dragControlPoint(h, size_t(corner), by, steps);
    COMPARE_POINTS(h.controlPoints(), expected, 0.01);
    // The outline sent last is the figure as it now stands.
    const Points outline = viewPoints(h.board.sent<TQDrawingActionLine>(0).back()->points);
    if (expected.size() == 4)
        COMPARE_POINTS(Points(outline.begin(), outline.end() - 1), expected, 0.25);
}

// The figure is turned before the drag, so the corners that are derived from the dragged one must
// be worked out in the turned frame and not along the screen's axes.
void TestQuadrilaterals::rectangleTurnedKeepsRightAngles()
{
    ShapeHarness h;
    h.install(createShape(2307, TQShapeParams()));
    turnFigure(h, kPi / 6);
    dragControlPoint(h, 1, QPointF(25, -40), 3);
    auto *rectangle = static_cast<TQShapeRectangle *>(h.shape());
    QVERIFY(std::abs(rectangle->angle - kPi / 6) < 1e-6);

    Points corners;
    for (const TQPointWF &p : rectangle->cornerPolygon())
        corners.emplace_back(p.x, p.y);
    QCOMPARE(corners.size(), size_t(5));
    for (int i = 0; i < 4; ++i) {
        const QPointF side = corners[size_t(i + 1)] - corners[size_t(i)];
        // The polygon is closed, so corner 4 repeats corner 0. For i = 3 the index wraps to 1, and
        // the last side is checked against the first.
        const QPointF next = corners[size_t((i + 1) % 4 + 1)] - corners[size_t(i + 1)];
        // Scaling by both lengths makes this a limit on the cosine of the angle, about 0.06
        // degrees off a right angle whatever the size of the rectangle.
        QVERIFY2(std::abs(dot(side, next)) < 1e-3 * std::hypot(side.x(), side.y()) * std::hypot(next.x(), next.y()),
                 qPrintable(QString("corner %1").arg(i + 1)));
    }
    // The sides run along the turned frame: the first one, turned back, is upright.
    const QPointF first = corners[1] - corners[0];
    // The upward direction (0, -1) turned clockwise by 30 degrees in the y-down frame, (0.5,
    // -0.866).
    const QPointF turnedUp(std::sin(kPi / 6), -std::cos(kPi / 6));
    QVERIFY(std::abs(cross(first, turnedUp)) < 1e-3 * std::hypot(first.x(), first.y()));
    // And that is what the students got.
    COMPARE_POINTS(viewPoints(h.board.sent<TQDrawingActionLine>(0).back()->points), corners, 0.25);
}

// The column "growth" is the signed way of the free corner along the diagonal, negative towards
// the fixed corner. An own step of (-50, -50) gives about -70.7.
void TestQuadrilaterals::turnedSquareDrag_data()
{
    QTest::addColumn<double>("turn");
    QTest::addColumn<QPointF>("ownStep");
    QTest::addColumn<double>("growth");

    // The finger's step in the square's own frame (x along its unturned
    // horizontal); only that x counts, on both of its own axes, so the free
    // corner moves along the diagonal by x times the square root of 2.
    const double root2 = std::sqrt(2.0);
    QTest::newRow("quarter turn, dragged inward") << kPi / 2 << QPointF(-50, -50) << -50 * root2;
    QTest::newRow("quarter turn, dragged outward") << kPi / 2 << QPointF(40, 40) << 40 * root2;
    QTest::newRow("quarter turn, along its own vertical: nothing") << kPi / 2 << QPointF(0, 80) << 0.0;
    QTest::newRow("half turn, dragged inward") << kPi << QPointF(-60, -60) << -60 * root2;
    QTest::newRow("turned 30 degrees, dragged inward") << kPi / 6 << QPointF(-30, -30) << -30 * root2;
    QTest::newRow("turned 30 degrees, its own vertical ignored") << kPi / 6 << QPointF(40, -25) << 40 * root2;
}

void TestQuadrilaterals::turnedSquareDrag()
{
    QFETCH(double, turn);
    QFETCH(QPointF, ownStep);
    QFETCH(double, growth);

    ShapeHarness h;
    h.install(createShape(2308, TQShapeParams()));
    turnFigure(h, turn);
    const Points turned = h.controlPoints();
    const QPointF centre = (turned[0] + turned[1]) / 2;
    const QPointF half = turned[1] - centre;
    const double halfDiagonal = std::hypot(half.x(), half.y());
    // Turning must not change the size, so the half diagonal is still that of the new square,
    // about 247.5.
    QVERIFY(std::abs(halfDiagonal - 175 * std::sqrt(2.0)) < 0.01);

    // The finger's step on the screen: the own step turned with the square.
    const QPointF step(ownStep.x() * std::cos(turn) - ownStep.y() * std::sin(turn),
                       ownStep.y() * std::cos(turn) + ownStep.x() * std::sin(turn));
    // At a quarter turn the own step (-50, -50) becomes (50, -50) on the screen. One move is
    // enough, as the rows stay small.
    dragControlPoint(h, 1, step, 1);
    // Corner 0 stays put and the free corner moves along the line from the old centre. A growth of
    // -70.7 scales half by 176.8 / 247.5, about 0.71.
    const Points expected{turned[0], centre + half * ((halfDiagonal + growth) / halfDiagonal)};
    COMPARE_POINTS(h.controlPoints(), expected, 0.01);
    // Still a square in its turned frame: four equal sides at right angles.
    const Points outline = viewPoints(h.board.sent<TQDrawingActionLine>(0).back()->points);
    QCOMPARE(outline.size(), size_t(5));
    // The new diagonal is twice the old half plus the growth, and the side is that divided by the
    // square root of 2. An own step of -50 gives 175 + 125 = 300.
    const double side = (halfDiagonal + growth) * std::sqrt(2.0) / 2 + halfDiagonal * std::sqrt(2.0) / 2;
    for (int i = 0; i < 4; ++i) {
        const QPointF a = outline[size_t(i + 1)] - outline[size_t(i)];
        const QPointF b = outline[size_t((i + 1) % 4 + 1)] - outline[size_t(i + 1)];
        QVERIFY2(std::abs(std::hypot(a.x(), a.y()) - side) < 0.5, qPrintable(QString("side %1").arg(i)));
        QVERIFY(std::abs(dot(a, b)) < 0.01 * side * side);
    }
}

// The rows stand on both sides of the shortest side that still gets a mark, 25 pixels. The leg is
// 100 long at first, so 75 down leaves 25; the bottom is 220 long, so 195 inward leaves 25.
void TestQuadrilaterals::rightAngleMark_data()
{
    QTest::addColumn<int>("corner");
    QTest::addColumn<QPointF>("by");
    QTest::addColumn<bool>("marked");

    QTest::newRow("new") << 1 << QPointF() << true;
    QTest::newRow("left leg 25 long") << 1 << QPointF(0, 75) << true;
    QTest::newRow("left leg 24 long") << 1 << QPointF(0, 76) << false;
    QTest::newRow("bottom 25 long") << 3 << QPointF(-195, 0) << true;
    QTest::newRow("bottom 24 long") << 3 << QPointF(-196, 0) << false;
}

void TestQuadrilaterals::rightAngleMark()
{
    QFETCH(int, corner);
    QFETCH(QPointF, by);
    QFETCH(bool, marked);

    ShapeHarness h;
    h.install(createShape(2312, TQShapeParams()));
    if (!by.isNull()) {
        // Drops what the new figure sent, whose mark would otherwise be counted along with the
        // drag's lines.
        h.clearSent();
        // In steps: each is within the jump limit.
        dragControlPoint(h, size_t(corner), by, 2);
    }
    const auto lines = h.board.sent<TQDrawingActionLine>(0);
    const size_t perDraw = marked ? 2 : 1;
    QVERIFY(lines.size() >= perDraw);
    // The outline comes last whether or not there is a mark; the mark itself has three points.
    QCOMPARE(lines.back()->points.size(), size_t(5));
    if (!marked) {
        QVERIFY(h.sentCodes().size() >= 2);
        // A redraw sends code 3 before its lines. A 3 directly before the last outline therefore
        // shows that no mark came between them, as a mark would put a 0 there.
        QCOMPARE(h.sentCodes()[h.sentCodes().size() - 2], 3);
        return;
    }
    // 16 canvas pixels up the leg, across the corner's diagonal, and 16 along
    // the bottom, from corner 0 at (550, 420); not filled.
    const TQDrawingActionLine *mark = lines[lines.size() - 2];
    COMPARE_POINTS(viewPoints(mark->points), (Points{{550, 404}, {566, 404}, {566, 420}}), 0.3);
    QCOMPARE(mark->alphaFlag, 0);
}

// Supplies main() for this test program. The class is declared in a source file, so the moc output
// has to be included below it.
QTEST_MAIN(TestQuadrilaterals)
#include "tst_quadrilaterals.moc"
