/*
 * Replaces the starting corners and the drag rule of the right triangle, and inherits its outline
 * and rotation centre.
 */
#include "shapes/TQShapeTriangleIsoscelesRight.h"

#include "modules/live/draws/TQDrawManager.h"
#include "shapes/TQShapePoints.h"
#include "shapes/TQVertex.h"

#include <cmath>

namespace {


} // namespace

void TQShapeTriangleIsoscelesRight::adjustVertex(float dx, float dy)
{
    if (!dragThirdCorner(dx, dy))
        return;
    // The turn keeps the distance to point 1, so the legs match: point 2 at 200 to its right puts
    // point 0 at 200 above.
    vertices[0]->position = rotatePointAround(vertices[2]->position, vertices[1]->position, -M_PI / 2);
    refreshHandles();
}

void TQShapeTriangleIsoscelesRight::placeVertices(TQDrawManager *context)
{
    const int w = context->visibleSize().width();
    const int h = context->visibleSize().height();
    addVertex(TQPointWF(float(w / 2 + 50), float(h / 2 - 150)), false);
    addVertex(TQPointWF(float(w) / 2 + 50, float(h) / 2 + 50), false);
    addVertex(TQPointWF(float(w) / 2 + 250, float(h) / 2 + 50));
}
