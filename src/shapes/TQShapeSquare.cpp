#include "shapes/TQShapeSquare.h"

#include "shapes/TQShapePoints.h"
#include "shapes/TQVertex.h"

TQShapeSquare::TQShapeSquare()
    : TQShapeRectangle(2308)
{
}

void TQShapeSquare::placeVertices(TQDrawManager *context)
{
    placeAroundMiddle(context, {{-100, -100, false}, {250, 250, true}});
}

void TQShapeSquare::adjustVertex(float dx, float dy)
{
    if (!hasAllCorners() || selectedVertex != 1)
        return;
    // Only the movement along the square's own horizontal counts, on both of
    // its own axes: measured on the screen's axes instead, a turned square
    // (a quarter turn puts its diagonal across the screen's) would grow
    // whichever way the finger went.
    const TQPointWF origin(0, 0);
    const float along = rotatePointAround(TQPointWF(dx, dy), origin, -angle).x;
    const TQPointWF step = rotatePointAround(TQPointWF(along, along), origin, angle);
    TQVertex *corner = vertices[1];
    const TQPointWF target(corner->pressPosition.x + step.x, corner->pressPosition.y + step.y);
    if (slideTowards(anchorPoint(), corner->position, target, corner->position))
        refreshHandles();
}
