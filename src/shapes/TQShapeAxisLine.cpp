/*
 * Draws a horizontal line with an open arrow head, a middle dot and, for type 2001, ticks.
 * buildOutline() turns the two vertices into whole quarter units of the canvas, does its layout in
 * integers and converts back through fromQuarter() when adding lines. Height comes from the first
 * vertex alone, which works because both are placed level and adjustVertex() changes only x.
 */
#include "shapes/TQShapeAxisLine.h"

#include "modules/live/draws/TQDrawManager.h"
#include "shapes/TQShapeOutline.h"
#include "shapes/TQVertex.h"

#include <algorithm>
#include <cmath>

namespace {

// Lengths in canvas quarter units.
constexpr int kHeadLength = 80;
constexpr int kHeadHalfWidth = 40;
constexpr int kTickLength = 40;
constexpr float kDotRadius = 5.0f;

// A canvas value in quarter units, truncated; 0 where it has none.
int quarter(float v)
{
    // Truncation is toward zero: 10.3 becomes 41, which fromQuarter() turns back into 10.25. The
    // limit of 1e9 also keeps the sum of two results within an int, as the middle dot needs.
    const double q = std::trunc(double(v) * 4);
    return std::isfinite(q) && std::fabs(q) < 1e9 ? int(q) : 0;
}

TQPointWF fromQuarter(int x, int y)
{
    return TQPointWF(float(x) / 4, float(y) / 4);
}

} // namespace

TQShapeAxisLine::TQShapeAxisLine()
    : TQShapeGeneric(2000, false, false, false, true)
{
}

TQPointWF TQShapeAxisLine::anchorPoint() const
{
    return meanOfVertices(2);
}

int TQShapeAxisLine::redrawIntervalMs() const
{
    return type == 2001 ? 500 : 300;
}

bool TQShapeAxisLine::isFillable() const
{
    return false;
}

void TQShapeAxisLine::adjustVertex(float dx, float)
{
    if (selectedVertex < 0 || selectedVertex >= int(vertices.size()))
        return;
    // The line stays horizontal.
    TQVertex *v = vertices[size_t(selectedVertex)];
    // dx counts from the press position, so repeated calls in one drag do not add up.
    v->position.x = v->pressPosition.x + dx;
    refreshHandles();
}

void TQShapeAxisLine::placeVertices(TQDrawManager *context)
{
    const float w = float(context->visibleSize().width());
    const float h = float(context->visibleSize().height());
    addVertex(TQPointWF(w / 4, h / 2));
    addVertex(TQPointWF(3 * w / 4, h / 2));
}

std::vector<int> TQShapeAxisLine::tickPositions(int left, int right, int canvasWidth)
{
    std::vector<int> ticks;
    const long long step0 = (long long)canvasWidth * 4 / 20;
    // A canvas narrower than 5 has no step to count with.
    if (step0 < 1)
        return ticks;
    const long long len = (long long)right - left;
    const long long count = len < 2 * step0 ? 3 : len / step0;
    // The ticks start and end about half a step inside the line. For a canvas 1000 wide, step0 is
    // 200; a line from 1000 to 3000 has count 10 and spacing 180, giving 11 ticks from 1100 to
    // 2900. The minimum of 1 keeps the division and the loop below from meeting a zero or negative
    // spacing on short lines.
    const long long spacing = std::max((len - step0) / count, 1LL);
    // Only the ticks on the page are drawn: a line dragged far past the
    // canvas would otherwise queue a tick every step of its whole length.
    const long long pageRight = (long long)canvasWidth * 4;
    long long x = left + step0 / 2;
    // Skips whole spacings, rounded up, so the remaining ticks keep their places on the line: -500
    // with spacing 180 moves by 540 to 40.
    if (x < 0)
        x += (-x + spacing - 1) / spacing * spacing;
    for (; x < right && x <= pageRight; x += spacing)
        ticks.push_back(int(x));
    return ticks;
}

void TQShapeAxisLine::buildOutline(TQShapeOutline &outline, TQDrawManager *context)
{
    if (vertices.size() < 2)
        return;
    const TQPointWF c0 = TQShapeOutline::canvasPoint(*context, vertices[0]->position);
    const TQPointWF c1 = TQShapeOutline::canvasPoint(*context, vertices[1]->position);
    const int y = quarter(c0.y);
    // The ends may be dragged past each other; sorting them keeps the head on the right.
    const int left = quarter(std::min(c0.x, c1.x));
    const int right = quarter(std::max(c0.x, c1.x));
    outline.space = TQShapeOutline::Canvas;
    outline.addLine({fromQuarter(left, y), fromQuarter(right, y)});
    outline.addLine({fromQuarter(right - kHeadLength, y - kHeadHalfWidth), fromQuarter(right, y),
                     fromQuarter(right - kHeadLength, y + kHeadHalfWidth)});
    outline.addCircleOfCanvasRadius(fromQuarter((left + right) / 2, y), kDotRadius, true);
    if (type != 2001)
        return;
    for (int x : tickPositions(left, right, context->canvasSize().width()))
        outline.addLine({fromQuarter(x, y - kTickLength), fromQuarter(x, y)});
}
