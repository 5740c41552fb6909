/*
 * Collects the lines and arcs of one figure, converts them to integer canvas units and queues them
 * as draw actions. The add methods store each item with the brush and space in force at that
 * moment, and note its kind in mOrder. convert must run before queue, which reads only the
 * converted lists. Conversion is all or nothing: one value that does not fit an int leaves those
 * lists empty.
 */
#include "shapes/TQShapeOutline.h"

#include "actions/TQActionHelpers.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQPointGeometry.h"

#include <QRectF>

#include <cmath>

namespace {

// A full turn in ten-thousandths of a radian, the unit convert gives arc angles in: 2 * pi * 10000
// is 62831.85, cut to an int.
constexpr int kOutlineFullTurn = 62831;

// Truncation toward zero of a value that has one; converting NaN, an infinity
// or a value beyond the int range to int is undefined.
bool truncated(double value, int &out)
{
    if (!std::isfinite(value) || value >= 2147483647.0 || value <= -2147483648.0)
        return false;
    out = int(value);
    return true;
}

// The point in canvas quarter units, as toPointW computes it.
bool quarterPoint(const TQPointWF &canvas, TQPointW &out)
{
    // x and y are thrown away: they only establish that both coordinates fit an int before
    // toPointW is called.
    int x = 0;
    int y = 0;
    if (!truncated(canvas.x * 4.0f, x) || !truncated(canvas.y * 4.0f, y))
        return false;
    out = toPointW(canvas);
    return true;
}

} // namespace

TQShapeOutline::TQShapeOutline(const TQBrushStyle &brush, int fill)
    : brush(brush)
    , fill(fill)
{
}

void TQShapeOutline::addLine(const std::vector<TQPointWF> &points, bool closed, bool shapeFlag)
{
    // Each add pushes one record and one flag in mOrder. queue picks the next line or arc by these
    // flags, so a record without its flag, or the reverse, would put the lists out of step.
    mLines.push_back({points, brush, shapeFlag, closed ? fill : 0, space, true});
    mOrder.push_back(false);
}

void TQShapeOutline::addGuideLine(const std::vector<TQPointWF> &points)
{
    mLines.push_back({points, brush, true, 0, space, false});
    mOrder.push_back(false);
}

void TQShapeOutline::addCircle(const TQPointWF &centre, float radius, bool filled)
{
    // The two zero angles are placeholders: with fullTurn set, convert writes 0 and
    // kOutlineFullTurn instead.
    mArcs.push_back({centre, radius, 0, 0, true, false, filled, brush, space});
    mOrder.push_back(true);
}

void TQShapeOutline::addCircleOfCanvasRadius(const TQPointWF &centre, float canvasRadius, bool filled)
{
    mArcs.push_back({centre, canvasRadius, 0, 0, true, true, filled, brush, space});
    mOrder.push_back(true);
}

void TQShapeOutline::addArc(const TQPointWF &centre, float radius, double startAngle, double endAngle, bool filled)
{
    mArcs.push_back({centre, radius, startAngle, endAngle, false, false, filled, brush, space});
    mOrder.push_back(true);
}

TQPointWF TQShapeOutline::canvasPoint(const TQDrawManager &context, const TQPointWF &p)
{
    return p.toCanvas(float(context.xOffset()), 0, 1.0f / context.zoom(), float(context.visibleSize().width()),
                      float(context.canvasSize().width()));
}

TQPointWF TQShapeOutline::rescaledPoint(const TQDrawManager &context, const TQPointWF &p)
{
    return p.rescale(float(context.visibleSize().width()), float(context.canvasSize().width()));
}

bool TQShapeOutline::convert(const TQDrawManager &context)
{
    // Cleared before the first check, so that after any early return queue finds an empty order
    // instead of the previous figure.
    mCanvasLines.clear();
    mCanvasArcs.clear();
    mCanvasOrder.clear();
    if (mUndefined)
        return false;
    const float scale = 1.0f / context.zoom();
    const float fromWidth = float(context.visibleSize().width());
    const float toWidth = float(context.canvasSize().width());
    const auto toCanvas = [&](const TQPointWF &p, Space space) {
        switch (space) {
        case Canvas:
            return TQPointWF(p.x, p.y);
        case Rescaled:
            return rescaledPoint(context, p);
        case View:
        default:
            return canvasPoint(context, p);
        }
    };

    // Results gather in local lists and move to the members only when everything has converted, so
    // a bad value in the last arc also holds back the lines before it.
    std::vector<CanvasLine> lines;
    for (const Line &line : mLines) {
        CanvasLine converted{{}, line.brush, line.shapeFlag, line.fill, line.sent};
        converted.points.reserve(line.points.size());
        for (const TQPointWF &p : line.points) {
            TQPointW q;
            if (!quarterPoint(toCanvas(p, line.space), q))
                return false;
            converted.points.push_back(q);
        }
        lines.push_back(std::move(converted));
    }
    std::vector<CanvasArc> arcs;
    for (const Arc &arc : mArcs) {
        CanvasArc converted;
        converted.filled = arc.filled;
        converted.brush = arc.brush;
        // A length converts like a point's distance from the canvas origin.
        const float radius = (arc.radiusOnCanvas || arc.space == Canvas) ? arc.radius
            : arc.space == Rescaled ? TQPointWF(arc.radius, 0).rescale(fromWidth, toWidth).x
                                    : TQPointWF(arc.radius, 0).toCanvas(0, 0, scale, fromWidth, toWidth).x;
        if (!quarterPoint(toCanvas(arc.centre, arc.space), converted.centre)
            || !truncated(radius * 4.0f, converted.radius))
            return false;
        // Other arcs have their radians multiplied by 10000 and cut toward zero: pi / 2 becomes
        // 15707, and -pi / 2 becomes -15707.
        if (arc.fullTurn) {
            converted.startAngle = 0;
            converted.endAngle = kOutlineFullTurn;
        } else if (!truncated(arc.startAngle * 10000, converted.startAngle)
                   || !truncated(arc.endAngle * 10000, converted.endAngle)) {
            return false;
        }
        arcs.push_back(converted);
    }
    mCanvasLines = std::move(lines);
    mCanvasArcs = std::move(arcs);
    mCanvasOrder = mOrder;
    return true;
}

// Leaves the converted lists as they are, so the same figure can be queued again without another
// convert; each call takes its ids from nextSequenceNumber.
std::vector<int> TQShapeOutline::queue(TQDrawManager *context, bool publish, int senderId) const
{
    std::vector<int> ids;
    ids.reserve(mCanvasOrder.size());
    // The points are in quarter units, so the canvas size and the offset are multiplied by 4 to
    // match: a width of 1280 goes out as 5120.
    const int canvasWidth = context->canvasSize().width() * 4;
    const int canvasHeight = context->canvasSize().height() * 4;
    const int top = context->topOffset() * 4;
    auto line = mCanvasLines.begin();
    auto arc = mCanvasArcs.begin();
    // Each iterator advances only for its own kind, which restores the order of adding: flags
    // false, true, false give the first line, the first arc, then the second line.
    for (const bool isArc : mCanvasOrder) {
        const int id = nextSequenceNumber(true);
        ids.push_back(id);
        if (isArc) {
            context->queueDrawCircle(arc->centre.x, arc->centre.y, QRectF(), arc->radius, arc->filled,
                                     arc->startAngle, arc->endAngle, top, top, context->materialId(),
                                     context->pageIndex(), canvasWidth, canvasHeight, arc->brush, publish, id,
                                     senderId);
            ++arc;
        } else {
            // A guide line is queued and takes an id like the others, but with publishing off even
            // when publish is true.
            context->queueDrawLine(line->points, canvasWidth, canvasHeight, top, top, context->materialId(),
                                   context->pageIndex(), line->brush, line->shapeFlag, publish && line->sent, id,
                                   senderId, line->fill);
            ++line;
        }
    }
    return ids;
}
