/*
 * Turns the touch samples of one pen stroke into line actions or into requests about the boards
 * lying on the page. The press decides the mode, which then holds until the next press; moves and
 * the release only follow it. In drawing mode the segments go straight to the draw manager's
 * queue, while for a board the answer travels back in the touch result.
 */
#include "modules/live/draws/TQShapeFreeDraw.h"

#include "modules/live/draws/TQBlackboardView.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQPointGeometry.h"
#include "modules/login/LoginManager.h"
#include "shapes/TQShapePoints.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

TQShapeFreeDraw::TQShapeFreeDraw(const TQShapeParams &params)
    : TQShapeAbstract(-1, params)
{
}

TQShapeTouchResult TQShapeFreeDraw::onTouch(const TQPointWF &point, int phase, TQDrawManager *context)
{
    switch (phase) {
    case 0:
        return press(point, context);
    case 1:
        return move(point, context);
    case 2:
        return release(point, context);
    default:
        return TQShapeTouchResult();
    }
}

TQShapeTouchResult TQShapeFreeDraw::press(const TQPointWF &point, TQDrawManager *context)
{
    points.clear();
    points.push_back(point);
    pressTime = currentTimeMillis();
    hitIndex = -1;
    mode = Drawing;
    const int x = int(point.x);
    const int y = int(point.y);
    // The blackboard is asked first, and its erase button before its body, so the first match wins
    // where areas overlap.
    if (const TQBlackboardView *blackboard = context->getBlackboardView()) {
        if (blackboard->isOnEraseButton(x, y))
            mode = BlackboardEraseButton;
        else if (blackboard->isOnBoard(x, y))
            mode = BlackboardBody;
    }
    // From here each test runs only while nothing was hit. A miss leaves hitIndex at -1, so it
    // names a cover board only in the three cover board modes.
    if (mode == Drawing && (hitIndex = context->hitCoverBoardCloseButton(x, y)) != -1)
        mode = CoverBoardCloseButton;
    if (mode == Drawing && (hitIndex = context->hitCoverBoardResizeHandle(x, y)) != -1)
        mode = CoverBoardResizeHandle;
    if (mode == Drawing && (hitIndex = context->hitCoverBoard(x, y)) != -1)
        mode = CoverBoardBody;
    return TQShapeTouchResult();
}

TQShapeTouchResult TQShapeFreeDraw::move(const TQPointWF &point, TQDrawManager *context)
{
    TQShapeTouchResult result;
    // A move without a press before it has no sample to start a segment from.
    if (points.empty())
        return result;
    if (points.size() == 2)
        points[0].pressure = points[1].pressure;
    // A coinciding sample is not stored, so the next movement is measured from the last one kept.
    if (pointsCoincide(point, points.back()))
        return result;
    points.push_back(point);
    switch (mode) {
    case Drawing:
        drawLastSegment(context);
        break;
    case BlackboardBody:
    case BlackboardEraseButton:
        result.code = TQShapeTouchResult::MoveBlackboard;
        break;
    case CoverBoardBody:
    case CoverBoardCloseButton:
        result.code = TQShapeTouchResult::MoveCoverBoard;
        result.index = hitIndex;
        break;
    case CoverBoardResizeHandle:
        result.code = TQShapeTouchResult::ResizeCoverBoard;
        result.index = hitIndex;
        break;
    default:
        break;
    }
    // A button held and dragged moves its board just as the body does; whether it was a click is
    // settled on release.
    if (result.code != TQShapeTouchResult::Nothing && points.size() >= 2) {
        // The new sample is already stored, so the one before it is second from the end.
        const TQPointWF &previous = points[points.size() - 2];
        result.dx = int(point.x - previous.x);
        result.dy = int(point.y - previous.y);
    }
    return result;
}

TQShapeTouchResult TQShapeFreeDraw::release(const TQPointWF &point, TQDrawManager *context)
{
    TQShapeTouchResult result;
    // Time alone decides: a button released after 100 ms counts as clicked even if it moved on the
    // way, after 250 ms it does not.
    const bool tap = currentTimeMillis() - pressTime < kTapMillis;
    if (mode == BlackboardEraseButton) {
        if (tap) {
            result.code = TQShapeTouchResult::EraseBlackboard;
            CLog::log(QStringLiteral("TQShapeFreeDraw enter is %1").arg(result.code));
        }
        return result;
    }
    if (mode == CoverBoardCloseButton) {
        if (tap) {
            result.code = TQShapeTouchResult::CloseCoverBoard;
            result.index = hitIndex;
        }
        return result;
    }
    // Releasing a board body or resize handle asks for nothing more, and a brush of type 7 gets
    // neither a last segment nor a save here.
    if (mode != Drawing || context->brush().isType7())
        return result;
    // Added without the coincidence test of move, so a press and release on one spot still make a
    // two-point line.
    points.push_back(point);
    if (points.size() >= 2)
        drawLastSegment(context);
    // Queued after the last segment and with the same stroke mark, so the save follows the line it
    // closes.
    context->queueSave(context->materialId(), context->pageIndex(), context->strokeMark(),
                       LoginManager::getUserID().toInt());
    return result;
}

void TQShapeFreeDraw::drawLastSegment(TQDrawManager *context)
{
    if (points.size() < 2)
        return;
    const float zoom = context->zoom();
    const float visibleWidth = context->visibleSize().width();
    const QSize canvas = context->canvasSize();
    std::vector<TQPointW> segment;
    for (size_t i = points.size() - 2; i < points.size(); ++i) {
        // View to canvas: with xOffset 20, zoom 2, visible width 410 and canvas width 820, x 100
        // becomes 60, then 120, and 480 in quarter units. y takes the same factors without the
        // offset, which keeps the proportions.
        const TQPointWF moved = points[i].offsetAndScale(float(context->xOffset()), 0, 1.0f / zoom);
        segment.push_back(toPointW(moved.rescale(visibleWidth, float(canvas.width()))));
    }
    // Canvas size and scroll offset are multiplied by 4 as well, since they must be in the same
    // quarter units as the points.
    const int top = context->topOffset() * 4;
    context->queueDrawLine(segment, canvas.width() * 4, canvas.height() * 4, top, top, context->materialId(),
                           context->pageIndex(), context->brush(), false, true, context->strokeMark(), 0, 0);
}
