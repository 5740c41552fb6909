/*
 * Draws a straight figure between two control points, with the type code choosing the line style
 * and the end marks. placeVertices sets the points in view coordinates; buildOutline takes them to
 * the canvas first and adds the marks there, so a tick or dot keeps its size at any zoom.
 */
#include "shapes/TQShapeLine.h"

#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQPointGeometry.h"
#include "shapes/TQShapeOutline.h"
#include "shapes/TQShapePoints.h"
#include "shapes/TQVertex.h"

#include <cmath>

namespace {

// Half the length of a segment's end tick, canvas units.
constexpr float kTickReach = 16.0f;

} // namespace

TQShapeLine::TQShapeLine()
    : TQShapeGeneric(2201, true, false, false, true)
{
}

TQPointWF TQShapeLine::anchorPoint() const
{
    return meanOfVertices(2);
}

bool TQShapeLine::isFillable() const
{
    return false;
}

bool TQShapeLine::hasLineType() const
{
    return type != 2202;
}

void TQShapeLine::placeVertices(TQDrawManager *context)
{
    const float w = float(context->visibleSize().width());
    const float h = float(context->visibleSize().height());
    addVertex(TQPointWF(w / 4, h / 4));
    addVertex(TQPointWF(3 * w / 4, 3 * h / 4));
}

void TQShapeLine::buildOutline(TQShapeOutline &outline, TQDrawManager *context)
{
    if (vertices.size() < 2)
        return;
    const TQPointWF a = TQShapeOutline::canvasPoint(*context, vertices[0]->position);
    const TQPointWF b = TQShapeOutline::canvasPoint(*context, vertices[1]->position);
    outline.space = TQShapeOutline::Canvas;
    // addLine copies the outline's brush, so this change reaches the line added next and ends when
    // the shape's own brush is put back.
    if (type == 2202)
        outline.brush.type = 0;
    outline.addLine({a, b});
    outline.brush = brush;

    if (type == 2204)
        outline.addCircle(a, 3.0f, true);
    if (type != 2203)
        return;
    const float length = pointDistance(a, b);
    // Ends on one spot have no direction to put the ticks across.
    if (length < 1)
        return;
    // t lies 16 units from a towards b, and a quarter turn each way about a gives the tick's two
    // ends. With a (0, 0) and b (100, 0), t is (16, 0) and the tick joins (0, 16) and (0, -16).
    const TQPointWF t(a.x + kTickReach * (b.x - a.x) / length, a.y + kTickReach * (b.y - a.y) / length);
    outline.addLine({rotatePointAround(t, a, M_PI / 2), rotatePointAround(t, a, -M_PI / 2)});
    const TQPointWF u(b.x + kTickReach * (a.x - b.x) / length, b.y + kTickReach * (a.y - b.y) / length);
    outline.addLine({rotatePointAround(u, b, M_PI / 2), rotatePointAround(u, b, -M_PI / 2)});
}
