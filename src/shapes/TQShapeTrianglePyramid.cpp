/*
 * Draws a solid with four freely placed corners and decides from their flat positions which edges
 * are dotted. The front face is drawn solid first; the three edges at point 3 then depend on
 * whether that point falls inside the face and, if not, on the angles at which it sees the other
 * corners.
 */
#include "shapes/TQShapeTrianglePyramid.h"

#include "modules/live/draws/TQDrawManager.h"
#include "shapes/TQShapeOutline.h"
#include "shapes/TQShapePoints.h"
#include "shapes/TQVertex.h"

TQShapeTrianglePyramid::TQShapeTrianglePyramid()
    : TQShapeSolid(2405, 4)
{
}

void TQShapeTrianglePyramid::placeVertices(TQDrawManager *context)
{
    const int w = context->visibleSize().width();
    const int h = context->visibleSize().height();
    addVertex(TQPointWF(float(w / 2), float(h / 2 - 100)));
    addVertex(TQPointWF(float(w / 3), float(h / 2 + 100)));
    addVertex(TQPointWF(float(w / 2 + 100), float(h / 2 + 100)));
    addVertex(TQPointWF(float(w / 2 + 120), float(h / 2 + 50)));
}

int TQShapeTrianglePyramid::redrawIntervalMs() const
{
    return 200;
}

TQPointWF TQShapeTrianglePyramid::anchorPoint() const
{
    if (!hasAllPoints())
        return TQPointWF(0, 0);
    size_t topmost = 0;
    float x = 0;
    float y = 0;
    for (size_t i = 0; i < 4; ++i) {
        const TQPointWF &p = vertices[i]->position;
        // The strict comparison leaves a tie with the lower index.
        if (p.y < vertices[topmost]->position.y)
            topmost = i;
        x += p.x;
        y += p.y;
    }
    const TQPointWF &apex = vertices[topmost]->position;
    // Taking the topmost corner out of the sum of four leaves three to average.
    return TQPointWF((x - apex.x) / 3, (y - apex.y) / 3);
}

void TQShapeTrianglePyramid::buildOutline(TQShapeOutline &outline, TQDrawManager *)
{
    if (!hasAllPoints())
        return;
    const TQPointWF p[4] = {vertices[0]->position, vertices[1]->position, vertices[2]->position,
                            vertices[3]->position};
    addEdge(outline, {p[0], p[1], p[2], p[0]});
    if (pointInTriangle(p[3], p[0], p[1], p[2])) {
        // Each hidden edge once: a dotted edge traced there and back again
        // has its dots fill each other's gaps and looks solid.
        addEdge(outline, {p[0], p[3], p[1]}, true);
        addEdge(outline, {p[3], p[2]}, true);
        return;
    }
    // The pair of corners seen from point 3 under the widest angle bounds the
    // figure; the third corner lies between them.
    const double a01 = angleAtVertex(p[0], p[3], p[1]);
    // In a view of 600 by 600 the starting points give about 64 degrees for a01, 120 for a02 and
    // 55 for a12, so points 0 and 2 bound the figure and point 1 lies between.
    const double a02 = angleAtVertex(p[0], p[3], p[2]);
    const double a12 = angleAtVertex(p[1], p[3], p[2]);
    int first = 1;
    int second = 2;
    int between = 0;
    if (a01 >= a02 && a01 >= a12) {
        first = 0;
        second = 1;
        between = 2;
    } else if (a02 >= a12) {
        first = 0;
        second = 2;
        between = 1;
    }
    addEdge(outline, {p[first], p[3], p[second]});
    // The middle edge is solid only if its corner lies inside the triangle of point 3 and the two
    // bounding corners; at the starting points it does not, so the edge from 3 to 1 is dotted.
    addEdge(outline, {p[3], p[between]}, !pointInTriangle(p[between], p[3], p[first], p[second]));
}
