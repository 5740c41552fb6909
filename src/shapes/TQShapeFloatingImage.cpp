/*
 * Keeps a picture as a box between two opposite corners and sends it as an image action at each
 * draw, next to whatever outline the base class queues. The type code splits the behaviour: code
 * 102 takes its box from params.rect, shows a frame while it is edited and ends as a copied
 * portion, while other codes start as a square and are sent as a drawn image every time. Touch
 * handling stays in the base, which calls back into the overrides for placing, drawing, turning
 * and resizing. With fewer than two corners no image is sent.
 */
#include "shapes/TQShapeFloatingImage.h"

#include "actions/TQActionHelpers.h"
#include "modules/live/draws/TQBoardSize.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/login/LoginManager.h"
#include "shapes/TQShapeOutline.h"
#include "shapes/TQVertex.h"
#include "utils/log/CLog.h"

#include <cmath>

namespace {

// A picture is never made narrower (a region never lower) than this.
constexpr float kMinimumSize = 20.0f;
const TQBrushStyle kRegionFrameBrush(0, 1, 3, 0);

// Fixed when the program starts, from the board height it starts with.
const float kDefaultPictureSize = float(boardHeight() / 2);

// Image actions take positions and sizes in quarters of a canvas unit: 10.3 gives 41. The range
// check comes before the cast because an int cannot hold every float; values that fail it become
// 0.
int imageQuarter(float v)
{
    const double q = std::trunc(double(v) * 4);
    return std::isfinite(q) && std::fabs(q) < 1e9 ? int(q) : 0;
}

int imageUserId()
{
    return LoginManager::getUserID().toInt();
}

} // namespace

TQShapeFloatingImage::TQShapeFloatingImage()
    : TQShapeGeneric(2100, true, true, false, false)
{
}

float TQShapeFloatingImage::defaultPictureSize()
{
    return kDefaultPictureSize;
}

// Corner 0 is the top left and corner 1 the bottom right; resizeBy and the image sizes in draw
// rely on this order.
void TQShapeFloatingImage::placeVertices(TQDrawManager *context)
{
    const QSize visible = context->visibleSize();
    if (!isPastedRegion()) {
        const TQPointWF topLeft(float(visible.width()) / 3, float(visible.height()) / 3);
        addVertex(topLeft, false);
        addVertex(TQPointWF(topLeft.x + kDefaultPictureSize, topLeft.y + kDefaultPictureSize), false);
        return;
    }
    if (params.rect.isNull()) {
        CLog::printf("TQShapeFloatingImage::initGraph kShapeFloatingImage does not have rect");
        // Leaves the shape without corners, so a later initGraph tries the placing again.
        return;
    }
    rotatable = false;
    // The region comes in canvas coordinates.
    const int canvasWidth = context->canvasSize().width();
    // The ratio of the widths serves both axes. With 960 visible on a canvas of 1280 it is 0.75,
    // and a left edge of 101 becomes 75.
    const float k = canvasWidth > 0 ? float(visible.width()) / float(canvasWidth) : 1.0f;
    const auto toView = [k](int v) { return int(std::trunc(double(float(v) * k))); };
    const QRect &r = params.rect;
    // Overwrites the canvas rectangle with view coordinates, so a second pass would scale it
    // twice; the base calls this method only while there are no corners.
    params.rect = QRect(QPoint(toView(r.left()), toView(r.top())), QPoint(toView(r.right()), toView(r.bottom())));
    addVertex(TQPointWF(float(params.rect.left()), float(params.rect.top())), false);
    addVertex(TQPointWF(float(params.rect.right()), float(params.rect.bottom())), false);
    params.toStudentCode = 0;
}

void TQShapeFloatingImage::initGraph(TQDrawManager *context)
{
    // The base must run first, since it places the corners that the frame below is computed from.
    TQShapeGeneric::initGraph(context);
    if (!isPastedRegion() || vertices.size() < 2)
        return;
    // Exactly on the region: shown with the draw's frame a unit outside it
    // until the next draw replaces both.
    frameAround(TQShapeOutline::canvasPoint(*context, vertices[0]->position),
                TQShapeOutline::canvasPoint(*context, vertices[1]->position), 0);
    queueRegionFrame(false, context);
}

void TQShapeFloatingImage::frameAround(const TQPointWF &c0, const TQPointWF &c1, float margin)
{
    frameCorners = {{TQPointWF(c0.x - margin, c0.y - margin), TQPointWF(c1.x + margin, c0.y - margin),
                     TQPointWF(c1.x + margin, c1.y + margin), TQPointWF(c0.x - margin, c1.y + margin)}};
}

void TQShapeFloatingImage::addRegionFrame(TQShapeOutline &outline, bool send) const
{
    outline.space = TQShapeOutline::Canvas;
    outline.brush = kRegionFrameBrush;
    // The first corner is repeated to close the frame.
    const std::vector<TQPointWF> corners{frameCorners[0], frameCorners[1], frameCorners[2], frameCorners[3],
                                         frameCorners[0]};
    if (send)
        outline.addLine(corners);
    else
        outline.addGuideLine(corners);
    // Puts the shape's own brush back, so that lines added later do not inherit the frame's.
    outline.brush = brush;
}

void TQShapeFloatingImage::queueRegionFrame(bool send, TQDrawManager *context)
{
    if (vertices.size() < 2)
        return;
    // A separate outline, queued past the base's draw: it leaves the pace and lastOutlineIds as
    // they were.
    TQShapeOutline outline(brush, 0);
    addRegionFrame(outline, send);
    if (outline.convert(*context))
        outline.queue(context, send, imageUserId());
}

void TQShapeFloatingImage::buildOutline(TQShapeOutline &outline, TQDrawManager *context)
{
    if (vertices.size() < 2)
        return;
    // The corners are refreshed for catalogue pictures too, although no line is added for them.
    frameAround(TQShapeOutline::canvasPoint(*context, vertices[0]->position),
                TQShapeOutline::canvasPoint(*context, vertices[1]->position), 1);
    if (isPastedRegion() && !mFinalDraw)
        addRegionFrame(outline, false);
}

void TQShapeFloatingImage::draw(TQDrawManager *context, bool markTime, bool final)
{
    // Must be set before the base draws, because buildOutline is called from there and has no
    // other way to know that the frame has to be left out.
    mFinalDraw = final;
    TQShapeGeneric::draw(context, markTime, final);
    if (vertices.size() < 2)
        return;
    const TQPointWF c0 = TQShapeOutline::canvasPoint(*context, vertices[0]->position);
    const TQPointWF c1 = TQShapeOutline::canvasPoint(*context, vertices[1]->position);
    // Taken once and then kept, so that later draws address the same element.
    if (elementId == -1)
        elementId = nextSequenceNumber(true);
    const std::string url = params.imageUrl.empty() ? std::string("ImageURL") : params.imageUrl;
    const int canvasWidth = context->canvasSize().width() * 4;
    const int canvasHeight = context->canvasSize().height() * 4;
    const int top = context->topOffset() * 4;
    const int user = imageUserId();
    // The picture travels at every draw, whatever the pace of the outline.
    if (isPastedRegion() && final) {
        // Source and destination are the same spot: the region is copied onto the place where it
        // now lies.
        context->queueCutImagePortion(context->materialId(), context->pageIndex(), imageQuarter(c0.x), imageQuarter(c0.y),
                                      imageQuarter(c1.x - c0.x), imageQuarter(c1.y - c0.y), imageQuarter(c0.x), imageQuarter(c0.y),
                                      canvasWidth, canvasHeight, top, false, 0, user, elementId, url);
        return;
    }
    // The angle travels as radians times 10000, cut to an integer: a quarter turn is 15707.
    context->queueDrawImage(context->materialId(), context->pageIndex(), url, canvasWidth, canvasHeight,
                            imageQuarter(c1.x - c0.x), imageQuarter(c1.y - c0.y), 0, top, nextSequenceNumber(true), user, user, 1,
                            params.toStudentCode, int(std::trunc(double(angle) * 10000)), imageQuarter(c0.x), imageQuarter(c0.y),
                            elementId, true, std::string());
}

TQPointWF TQShapeFloatingImage::anchorPoint() const
{
    return meanOfVertices(2);
}

bool TQShapeFloatingImage::isFillable() const
{
    return false;
}

bool TQShapeFloatingImage::hasLineType() const
{
    return false;
}

// The base version would turn the corners as well, and the box would no longer be upright.
void TQShapeFloatingImage::rotateBy(float angleDelta, float dx, float dy)
{
    angle = angleAtPress + angleDelta;
    rotationHandle = TQPointWF(rotationHandleAtPress.x + dx, rotationHandleAtPress.y + dy);
}

void TQShapeFloatingImage::resizeBy(float dx, float)
{
    if (vertices.size() < 2)
        return;
    const TQPointWF p0 = vertices[0]->position;
    const TQPointWF q = vertices[1]->pressPosition;
    // A drag that goes too far is ignored, not clamped, so the last accepted size stays. With the
    // left edge at 100 and the right at 400 on press, dx = -290 would leave a width of 10 and is
    // dropped.
    if (p0.x + kMinimumSize > q.x + dx)
        return;
    // The region's height grows with the same horizontal part of the drag.
    if (isPastedRegion() && p0.y + kMinimumSize > q.y + dx)
        return;
    // Counted from the press position, as dx is the whole drag so far. A catalogue picture starts
    // square and so stays square, which is why the width check alone is enough for it.
    vertices[1]->position = TQPointWF(q.x + dx, q.y + dx);
    refreshHandles();
}
