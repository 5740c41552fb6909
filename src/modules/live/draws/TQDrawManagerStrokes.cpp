// Strokes, calligraphy outlines, circles and texts: each becomes a pending
// path that replaces the pending path of the same stroke or element.
#include "modules/live/draws/TQDrawManager.h"

#include "actions/drawing/TQDrawActionDrawCircle.h"
#include "actions/drawing/TQDrawingActionDrawText.h"
#include "actions/drawing/TQDrawingActionLine.h"
#include "actions/drawing/TQDrawingActionMoveUpDown.h"
#include "modules/live/draws/CInplaceCalligraphyBackProcessor.h"
#include "modules/live/draws/TQDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawSketchView.h"
#include "modules/live/draws/TQPathCircle.h"
#include "modules/live/draws/TQPathLine.h"
#include "modules/live/draws/TQPathLineBrushContent.h"
#include "modules/live/draws/TQPathLineChalkContent.h"
#include "modules/live/draws/TQPathLinePenContent.h"
#include "modules/live/draws/TQPathText.h"
#include "utils/log/CLog.h"

#include <QList>

#include <cmath>

namespace {

// Angles arrive as radians times 10000, so this is 2π in that unit. It stays fractional because
// internalDrawCircle subtracts it from received angles, and degrees() there divides the 10000 out
// again.
constexpr double kFullTurn = 62831.853071795864;

// Chalk has no brush flag of its own in this test: it is recognised by exactly these three widths,
// multiples of 41. Eraser strokes may have the same widths, so the eraser colour rules them out
// first.
bool isChalkWidth(const TQBrushStyle &brush)
{
    return !brush.isEraserColour() && (brush.width == 41 || brush.width == 82 || brush.width == 123);
}

// Received canvases are untrusted: a width of 1 or less would blow the
// scale up (or divide by zero).
bool usableCanvasWidth(double width, const char *tag)
{
    if (width > 1.0)
        return true;
    CLog::error(QStringLiteral("refused action with canvas width %1").arg(width), QString::fromLatin1(tag) + ' ');
    return false;
}

// Newest match first. The dynamic_cast is part of the match: both pending lists hold mixed path
// types, and a path of another type with the same id is passed over rather than replaced. Null
// means this is the first piece of the stroke.
template <class PathType>
PathType *findFromBack(std::vector<TQPath *> &list, int pathId)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        auto *typed = dynamic_cast<PathType *>(*it);
        if (typed && typed->strokeId == pathId)
            return typed;
    }
    return nullptr;
}

// Same match as findFromBack, but the oldest entry wins. Circles and texts use it with their
// element id, which their paths carry in strokeId.
template <class PathType>
PathType *findFromFront(std::vector<TQPath *> &list, int pathId)
{
    for (TQPath *path : list) {
        auto *typed = dynamic_cast<PathType *>(path);
        if (typed && typed->strokeId == pathId)
            return typed;
    }
    return nullptr;
}

// Turns a received point, counted from the top of the author's view, into a local page point. The
// offset is added before scaling because both are in the author's units: y 100 with topOffset 500
// and scale 0.5 gives 300. The local canvas size is stored with the point as the reference its
// coordinates belong to.
TQPointWF pagePoint(const TQPointW &p, int topOffset, float scale, const QSize &canvas)
{
    // In double: a received offset plus a coordinate may leave the int range.
    TQPointWF point(float(p.x * double(scale)), float((double(p.y) + topOffset) * scale), p.cid, p.time, p.pressure, p.speed, p.phase);
    point.refWidth = canvas.width();
    point.refHeight = canvas.height();
    return point;
}

void raiseNegativesToZero(std::vector<TQPointW> &points)
{
    for (TQPointW &p : points) {
        p.x = std::max(p.x, 0);
        p.y = std::max(p.y, 0);
    }
}

} // namespace

// Takes ownership of the action: it is freed here on refusal, otherwise by the pen or calligraphy
// branch, so a caller must not touch it afterwards. The scale maps author units to local ones; a
// local canvas 1600 wide and an author canvas 800 wide give 2.
void TQDrawManager::internalDrawLine(TQDrawingActionLine *action)
{
    if (action->noAdjust == 0)
        adjustMaterialOrPage(*action);
    if (!usableCanvasWidth(action->canvasWidth, "TQDrawManager::internalDrawLine")) {
        delete action;
        return;
    }
    const float scale = float(mCanvasSize.width() * 1.0 / action->canvasWidth);
    const int top = authorOffsetInPage(*action, action->topOffset, scale);
    // The corrected offset is written back before anything else reads it, so the scroll, the page
    // points and the published copy agree on one value.
    if (top != action->topOffset)
        action->topOffset = action->secondOffset = top;
    followAuthorScroll(*action, action->topOffset, action->canvasWidth, action->canvasHeight, action->noAdjust,
                       scale);
    if (action->brush.isCalligraphy())
        internalDrawCalligraphyLine(action, scale);
    else
        internalDrawPenLine(action, scale);
}

// Brings the local board to the author's scroll position before the stroke or circle is added, by
// running a synthetic move action through internalDrawUpDown. The caller keeps its own action;
// only the page, sender and publish settings are copied from it.
void TQDrawManager::followAuthorScroll(const TQDrawingAction &action, int topOffset, int canvasWidth,
                                       int canvasHeight, int noAdjust, float scale)
{
    // Both sides are compared in local units, and a difference of up to one is ignored so that
    // rounding does not cause a scroll. With topOffset 300 and scale 2 the target is 600: a board
    // at 601 stays, one at 602 moves.
    if (std::fabs(double(topOffset) * scale - mTopOffset) <= 1.0)
        return;
    auto *move = new TQDrawingActionMoveUpDown;
    move->materialId = action.materialId;
    move->pageIndex = action.pageIndex;
    move->senderId = action.senderId;
    move->topOffset = topOffset;
    move->secondOffset = topOffset;
    move->canvasWidth = canvasWidth;
    move->canvasHeight = canvasHeight;
    move->noAdjust = noAdjust;
    move->publish = action.publish;
    move->standalone = false;
    internalDrawUpDown(move);
}

// Last owner of a non-calligraphy line. The new piece is merged with the pending path of the same
// stroke into one longer path, which then takes the old one's place.
void TQDrawManager::internalDrawPenLine(TQDrawingActionLine *action, float scale)
{
    const TQBrushStyle &brush = action->brush;
    // Must come before publishClone, so that the published copy and the local path hold the same
    // raised coordinates.
    if ((brush.isType7() || isChalkWidth(brush)) && !brush.isEraserColour())
        raiseNegativesToZero(action->points);
    publishClone(action);
    // A type 7 brush leaves no path at all; such a line only moves the pointer further down.
    // Eraser strokes have a pending list of their own, so the search for the earlier piece must
    // use the same list that addLinePath will add to.
    if (!brush.isType7()) {
        std::vector<TQPath *> &pending = brush.isEraserColour() ? mTemporalErasePaths : mTemporalPaths;
        std::vector<TQPointWF> points;
        TQPathLine *previous = findFromBack<TQPathLine>(pending, action->strokeId);
        // A growing stroke is copied whole at every piece: one allocation.
        points.reserve((previous ? previous->points.size() : 0) + action->points.size());
        if (previous) {
            for (const TQPointWF &p : previous->points) {
                // Only the position and its reference size are carried over. Time, pressure, speed
                // and phase of earlier pieces fall back to the constructor's defaults.
                TQPointWF kept(p.x, p.y);
                kept.refWidth = p.refWidth;
                kept.refHeight = p.refHeight;
                points.push_back(kept);
            }
            // Only unlinks the old path. Its memory has to outlive addLinePath, so the delete
            // waits until after that call.
            removePending(pending, previous);
        }
        // A continuing piece gives up its first point: 10 earlier points and a piece of 5 make 14,
        // and a piece of one point adds nothing. A first piece is taken whole.
        for (size_t i = previous ? 1 : 0; i < action->points.size(); ++i)
            points.push_back(pagePoint(action->points[i], action->topOffset, scale, mCanvasSize));
        addLinePath(action, points);
        // Only now: the views were handed the longer path and no longer
        // point at the shorter one.
        delete previous;
    }
    if (action->refresh)
        updatePointerAfterLine(*action, scale);
    // Freed whether or not the layers were refreshed: nothing else holds it.
    delete action;
}

// Places the pointer at the last point of the piece. The action's topOffset is left out on
// purpose, unlike in pagePoint, because the pointer lives in the visible area and not on the page.
// An empty piece leaves the pointer where it was.
void TQDrawManager::updatePointerAfterLine(const TQDrawingActionLine &action, float scale)
{
    if (action.points.empty())
        return;
    const TQBrushStyle &brush = action.brush;
    const TQPointW &last = action.points.back();
    const TQPointWF visible = TQPointWF(last.x * scale, last.y * scale)
                                  .offsetAndScale(float(-mXOffset), 0, 1.0f)
                                  .rescale(float(mCanvasSize.width()), float(mVisibleSize.width()));
    QPoint at(int(visible.x), int(visible.y));
    const QPoint atLeastZero(std::max(at.x(), 0), std::max(at.y(), 0));
    // The order matters, since a type 7 brush is tested before its colour. Eraser and chalk
    // pointers take their size from mBrush, the local brush, not from the brush of the action. The
    // eraser position may go negative while the others stop at zero. Other pens do not touch the
    // pointer.
    if (brush.isType7())
        showPointer(true, 0, brush.colour, 0, 0, atLeastZero);
    else if (brush.isEraserColour())
        showPointer(true, mBrush->width, 0, 0, 0, at);
    else if (isChalkWidth(brush))
        showPointer(true, 0, 0, mBrush->width, mBrush->colour, atLeastZero);
}

// Builds the pending path and hands it to the list that matches the brush, which holds it from
// then on. The action is only read here and stays with internalDrawPenLine.
void TQDrawManager::addLinePath(TQDrawingActionLine *action, const std::vector<TQPointWF> &points)
{
    // The alpha flag (a filled figure) goes last: that is where the views read it.
    auto *path = new TQPathLine(action->brush, action->strokeId, 0, 0, 0, action->straight, 0, 0, action->alphaFlag);
    path->setPoints(points);
    if (action->brush.isEraserColour()) {
        // An eraser stroke must be painted over the committed strokes, which
        // only the sketch view holds.
        path->dirty = true;
        mTemporalErasePaths.push_back(path);
        // The list is a throwaway copy of pointers: the committed paths in their order, then the
        // eraser stroke, so that it is painted last. Without a sketch view or data source the path
        // is still kept as pending.
        if (mSketchView && mDataSource) {
            std::vector<TQPath *> shown;
            for (TQPath *p : *mDataSource->getPagePaths())
                shown.push_back(p);
            shown.push_back(path);
            mSketchView->redrawPaths(shown, mTopOffset, false, true, mXOffset, mZoom);
        }
        return;
    }
    mTemporalPaths.push_back(path);
    // The view still points at a replaced path until it gets the new list.
    repaintTemporal();
}

// Counterpart of internalDrawPenLine for calligraphy brushes, and likewise the owner of the
// action. There is no publishClone here: what gets sent is the computed outline, through
// sendCalligraphyLine. A calligraphy brush in the eraser colour draws and sends nothing.
void TQDrawManager::internalDrawCalligraphyLine(TQDrawingActionLine *action, float scale)
{
    if (action->brush.isEraserColour()) {
        delete action;
        return;
    }
    std::vector<TQPointWF> points;
    bool continued = false;
    if (TQPathCalligraphy *previous = findFromBack<TQPathCalligraphy>(mTemporalPaths, action->strokeId)) {
        // The raw input is copied before deletePending frees its owner. Raw points are needed, not
        // the derived ones, because the new path is computed from the entire stroke again; the
        // first point of a continuing piece is skipped as for pen lines.
        points = previous->rawPoints;
        // Taking the stroke out takes its inner chalk layer with it.
        deletePending(mTemporalPaths, previous);
        continued = true;
    }
    for (size_t i = continued ? 1 : 0; i < action->points.size(); ++i)
        points.push_back(pagePoint(action->points[i], action->topOffset, scale, mCanvasSize));
    addCalligraphyPath(action, points);
}

// Creates the path class for the brush type, lets it work out its outline, queues it and finally
// frees the action.
void TQDrawManager::addCalligraphyPath(TQDrawingActionLine *action, const std::vector<TQPointWF> &points)
{
    TQPathCalligraphy *path = nullptr;
    TQPathLineChalkContent *chalk = nullptr;
    switch (action->brush.type) {
    case 2:
    case 4:
        path = new TQPathLinePenContent(action->brush, action->strokeId);
        break;
    case 3:
        path = new TQPathLineBrushContent(action->brush, action->strokeId);
        break;
    case 5:
        // The typed pointer is kept as well, because inner() is needed further down and path only
        // has the base type.
        path = chalk = new TQPathLineChalkContent(action->brush, action->strokeId);
        break;
    default:
        path = new TQPathCalligraphy(action->brush, action->strokeId);
        break;
    }
    // The processor has to be in place before setPoints, since the outline computed there is what
    // it passes on to sendCalligraphyLine. It holds the raw action pointer and this.
    path->set(new CInplaceCalligraphyBackProcessor(
        [this](TQDrawingActionLine *line, const std::vector<TQPointW> &outline) { sendCalligraphyLine(line, outline); },
        action));
    path->setPoints(points);
    // The action goes below; the processor must never reach it again.
    path->set(nullptr);
    mTemporalPaths.push_back(path);
    // The inner layer of chalk is a pending entry of its own, placed directly after its outer
    // path, so one chalk stroke takes two entries in the list.
    if (chalk)
        mTemporalPaths.push_back(chalk->inner());
    repaintTemporal();
    delete action;
}

// Sends a copy of the action whose input points are replaced by the outline. The original is left
// unchanged, as addCalligraphyPath still owns and frees it. Without the publish flag or a data
// source nothing goes out.
void TQDrawManager::sendCalligraphyLine(TQDrawingActionLine *action, const std::vector<TQPointW> &outline)
{
    if (!action->publish || !mDataSource)
        return;
    auto *copy = static_cast<TQDrawingActionLine *>(action->clone());
    copy->points = outline;
    // The outline was computed from page points, which already include topOffset. It is taken off
    // again because the drawing side adds it in pagePoint; otherwise the offset would count twice.
    copy->translate(0, -action->topOffset);
    mDataSource->sendDrawingAction(copy);
}

// Owns and frees the action. The preparation follows internalDrawLine, but a circle arrives
// complete each time, so an earlier version with the same element id is discarded rather than
// extended.
void TQDrawManager::internalDrawCircle(TQDrawActionDrawCircle *action)
{
    adjustMaterialOrPage(*action);
    if (!usableCanvasWidth(action->canvasWidth, "TQDrawManager::internalDrawCircle")) {
        delete action;
        return;
    }
    const float scale = float(mCanvasSize.width() * 1.0 / action->canvasWidth);
    const int top = authorOffsetInPage(*action, action->topOffset, scale);
    if (top != action->topOffset)
        action->topOffset = action->secondOffset = top;
    followAuthorScroll(*action, action->topOffset, action->canvasWidth, action->canvasHeight, 0, scale);
    publishClone(action);
    if (TQPathCircle *previous = findFromFront<TQPathCircle>(mTemporalPaths, action->elementId))
        deletePending(mTemporalPaths, previous);

    // Bounding square of the circle in page units, computed in double so that extreme received
    // values cannot overflow an int. Centre (100, 80), radius 50, topOffset 300 and scale 2 give x
    // 100, y 660 and a side of 200.
    const QRectF rect((double(action->centreX) - action->radius) * scale,
                      (double(action->centreY) - action->radius + action->topOffset) * scale, 2.0 * action->radius * scale,
                      2.0 * action->radius * scale);
    // Positive angles are moved back one turn, so ordinary input ends up between minus one turn
    // and zero. 62831 is a full turn cut to an integer: subtracting kFullTurn would leave about
    // -0.85 and an almost empty arc, so it becomes -62831 instead.
    double end = action->endAngle;
    if (action->endAngle == 62831)
        end = -62831;
    else if (action->endAngle > 0)
        end = action->endAngle - kFullTurn;
    const double start = action->startAngle > 0 ? action->startAngle - kFullTurn : action->startAngle;
    // The sweep must not be positive, so an end beyond the start loses one more turn. Start 15708
    // and end 0 become -47123.85 and 0; the difference of 47123.85 less a turn is -15708, or -90
    // degrees.
    const double sweep = end > start ? end - start - kFullTurn : end - start;
    const auto degrees = [](double value) { return float(value / 10000 * 180 / M_PI); };

    auto *path = new TQPathCircle(action->brush, action->elementId, rect, degrees(start), degrees(sweep), false,
                                  action->filled);
    path->setCanvasSize(mCanvasSize.width(), mCanvasSize.height());
    mTemporalPaths.push_back(path);
    repaintTemporal();
    delete action;
}

// Owns and frees the action. Publishing comes before the sender check, so the user's own text
// still goes out although no path is made for it here.
void TQDrawManager::internalDrawText(TQDrawingActionDrawText *action)
{
    adjustMaterialOrPage(*action);
    publishClone(action);
    // The teacher's own text is on the board already, as the text editor.
    if (action->senderId == signedInUserId()) {
        delete action;
        return;
    }
    if (TQPathText *previous = findFromFront<TQPathText>(mTemporalPaths, action->elementId))
        deletePending(mTemporalPaths, previous);
    // The old version is already gone at this point. An action without refresh, or with an
    // unusable canvas width, therefore removes the text and puts nothing in its place.
    if (action->refresh && usableCanvasWidth(action->canvasWidth, "TQDrawManager::internalDrawText")) {
        const float scale = float(mCanvasSize.width() * 1.0 / action->canvasWidth);
        const QRectF rect(action->x * scale, (double(action->y) + action->topOffset) * scale, action->width * scale,
                          action->height * scale);
        // The brush is a fixed filler; the visible colour is the string taken from the action.
        // Position, size and font size are all scaled, so the text keeps its proportions on the
        // local canvas.
        auto *path = new TQPathText(TQBrushStyle(1, kBrushColorDefault, 3, 0), action->elementId,
                                    QString::fromStdString(action->text), QString::fromStdString(action->colour),
                                    QString::fromStdString(action->fontFamily), rect, action->fontSize * scale);
        path->setCanvasSize(mCanvasSize.width(), mCanvasSize.height());
        path->dirty = true;
        CLog::log(QStringLiteral("before push draw text, not committed path size %1").arg(mTemporalPaths.size()),
                  QStringLiteral("TQDrawManager::internalDrawText "));
        mTemporalPaths.push_back(path);
    }
    // Runs even when no path was added, so that a removed text disappears from the view too.
    repaintTemporal();
    delete action;
}
