/*
 * Turns two opposite corners and a rotation angle into a cylinder of two straight sides and four
 * half ellipses. Bounds and outline both begin with updateCorners, which turns the vertices back
 * about their middle, spans an upright box there and turns that box forward again. The bounds stay
 * in the vertices' coordinates, while the outline works on copies converted to canvas coordinates.
 */
#include "shapes/TQShapeCylinder.h"

#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQPointGeometry.h"
#include "shapes/TQShapeOutline.h"
#include "shapes/TQShapePoints.h"
#include "shapes/TQVertex.h"

namespace {

const TQPointWF kCylinderOrigin(0, 0);

// How far the bounds reach beyond the middle of the top and the bottom side,
// as a share of the width: the rims bulge out there.
constexpr float kRimDepthShare = 0.15f;

enum { TopLeft, TopRight, BottomRight, BottomLeft };

} // namespace

TQShapeCylinder::TQShapeCylinder()
    : TQShapeSolid(2403, 2)
    , boxCorners{kCylinderOrigin, kCylinderOrigin, kCylinderOrigin, kCylinderOrigin}
    , turnedCorners{kCylinderOrigin, kCylinderOrigin, kCylinderOrigin, kCylinderOrigin}
{
}

void TQShapeCylinder::placeVertices(TQDrawManager *context)
{
    // A visible area of 800 by 600 puts the two starting corners at (400, 250) and (570, 480).
    const int w = context->visibleSize().width();
    const int h = context->visibleSize().height();
    addVertex(TQPointWF(float(w / 2), h / 2.0f - 50));
    addVertex(TQPointWF(float(3 * w / 4.0 - 30), float(4 * h / 5.0)));
}

TQPointWF TQShapeCylinder::anchorPoint() const
{
    return hasAllPoints() ? meanOfVertices(2) : TQPointWF(0, 0);
}

int TQShapeCylinder::redrawIntervalMs() const
{
    // Four long half ellipses a draw: sent at a slower pace.
    return 1500;
}

void TQShapeCylinder::updateCorners()
{
    // The middle of two points does not move when they turn about it, so the same centre serves
    // for turning back by -angle and forward by angle. Both vertices must exist here.
    const TQPointWF a = anchorPoint();
    boxCorners = uprightBox(rotatePointAround(vertices[0]->position, a, -angle),
                            rotatePointAround(vertices[1]->position, a, -angle));
    for (size_t i = 0; i < boxCorners.size(); ++i)
        turnedCorners[i] = rotatePointAround(boxCorners[i], a, angle);
}

std::vector<TQPointWF> TQShapeCylinder::boundingPoints()
{
    updateCorners();
    const TQPointWF top = midpointOf(turnedCorners[TopLeft], turnedCorners[TopRight]);
    const TQPointWF bottom = midpointOf(turnedCorners[BottomLeft], turnedCorners[BottomRight]);
    const float h = pointDistance(top, bottom);
    const float w = pointDistance(turnedCorners[TopLeft], turnedCorners[TopRight]);
    // For a height of 1 or less these stay plain corners, already in the list, so they add nothing
    // to the bounds and the division by h is skipped.
    TQPointWF above = turnedCorners[TopLeft];
    TQPointWF below = turnedCorners[BottomLeft];
    if (h > 1) {
        // The share is converted from the width to the height: w 200 and h 100 give 0.3.
        above = beyond(top, bottom, w * kRimDepthShare / h);
        below = beyond(bottom, top, w * kRimDepthShare / h);
    }
    std::vector<TQPointWF> points(turnedCorners.begin(), turnedCorners.end());
    points.push_back(above);
    points.push_back(below);
    return points;
}

void TQShapeCylinder::buildOutline(TQShapeOutline &outline, TQDrawManager *context)
{
    if (!hasAllPoints())
        return;
    updateCorners();
    outline.space = TQShapeOutline::Canvas;
    std::array<TQPointWF, 4> own = boxCorners;
    std::array<TQPointWF, 4> turned = turnedCorners;
    for (size_t i = 0; i < own.size(); ++i) {
        own[i] = TQShapeOutline::canvasPoint(*context, own[i]);
        turned[i] = TQShapeOutline::canvasPoint(*context, turned[i]);
    }
    const TQPointWF centre = TQShapeOutline::canvasPoint(*context, anchorPoint());
    addEdge(outline, {turned[TopLeft], turned[BottomLeft]});
    addEdge(outline, {turned[TopRight], turned[BottomRight]});
    // The rims are a quarter as high as they are wide; the bottom one is the
    // top one moved down the figure's own vertical.
    const float w = own[TopRight].x - own[TopLeft].x;
    const float height = own[BottomRight].y - own[TopRight].y;
    // Both corners are measured from the box's top side: with w 200 the rim's box reaches 25 above
    // and 25 below it.
    const TQPointWF boxTopLeft(own[TopLeft].x, own[TopLeft].y - w / 8);
    const TQPointWF boxBottomRight(own[TopRight].x, own[TopRight].y + w / 8);
    addEdge(outline, turnedHalfEllipse(boxTopLeft, boxBottomRight, true, centre));
    addEdge(outline, turnedHalfEllipse(boxTopLeft, boxBottomRight, true, centre, height), true);
    addEdge(outline, turnedHalfEllipse(boxTopLeft, boxBottomRight, false, centre));
    addEdge(outline, turnedHalfEllipse(boxTopLeft, boxBottomRight, false, centre, height));
}
