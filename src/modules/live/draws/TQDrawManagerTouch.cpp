// The pen's way in: touch samples through the current tool, the tool switch,
// hit tests and the shape style box.
#include "modules/live/draws/TQDrawManager.h"

#include "actions/TQActionHelpers.h"
#include "actions/drawing/TQDrawActionDrawImage.h"
#include "actions/drawing/TQDrawActionEraseBlackBoard.h"
#include "actions/drawing/TQDrawingActionLine.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/draws/TQBlackboardView.h"
#include "modules/live/draws/TQDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawForegroundLayout.h"
#include "modules/live/draws/TQDrawShadeView.h"
#include "modules/live/draws/TQDrawSketchView.h"
#include "modules/live/draws/TQDrawTemporalLayout.h"
#include "modules/live/draws/TQDrawingElement.h"
#include "modules/live/draws/TQEditHandleInfo.h"
#include "modules/live/draws/TQShapeFreeDraw.h"
#include "shapes/TQShapeFactory.h"
#include "shapes/TQShapeGeneric.h"
#include "shapes/TQVertex.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <QQuickItem>

namespace {

// The pen brushes a geometric shape cannot draw with.
bool unfitForShapes(const TQBrushStyle &brush)
{
    return brush.isType7() || brush.width == 41 || brush.width == 82 || brush.width == 123 ||
           brush.isEraserColour() || brush.isCalligraphy();
}

} // namespace

// Passes one sample to the current tool. Tools draw through the manager pointer they are given;
// what comes back in the result are only the moves of the blackboard and cover boards, which are
// carried out here.
void TQDrawManager::drawLineAddPoint(float x, float y, int phase, qint64 time)
{
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    // The result handling below writes to the course, so a sample that arrives before course,
    // material and page are all set is dropped before the tool sees it.
    if (!course || !course->m_pOngoingMaterial || !course->m_pOngoingMaterial->m_pOngoingPage) {
        CLog::error(QStringLiteral("TQDataModelBean::m_pOngoingCourse not prepared"),
                    QStringLiteral("TQDrawManager::drawLineAddPoint "));
        return;
    }
    const TQPointWF point(x * 4.0f / 4.0f, y * 4.0f / 4.0f, 0, time, 0, 0, phase);
    const TQShapeTouchResult result = mCurrentTool->onTouch(point, phase, this);
    switch (result.code) {
    case TQShapeTouchResult::MoveBlackboard:
        // getBlackboardView returns null without a temporal layout, so this test covers the use of
        // mTemporalLayout as well. The position is read back after the move, so the course stores
        // where the board really ended up.
        if (TQBlackboardView *blackboard = getBlackboardView()) {
            mTemporalLayout->moveBlackboard(result.dx);
            course->mSmallBlackBoardValue = blackboard->x();
            ++course->mClassroomChangeCount;
        }
        break;
    case TQShapeTouchResult::EraseBlackboard: {
        auto *erase = new TQDrawActionEraseBlackBoard;
        erase->eraseTime = secondsSinceReferenceDate();
        queueAction(erase);
        break;
    }
    case TQShapeTouchResult::MoveCoverBoard:
    case TQShapeTouchResult::ResizeCoverBoard:
    case TQShapeTouchResult::CloseCoverBoard: {
        // -1 is the "nothing hit" value of the hitCoverBoard functions. Any other index is an
        // element tag, not a position in a list.
        if (result.index == -1)
            break;
        const TQDrawingElement *e = findCoverBoard(result.index);
        if (!e)
            break;
        const int w = mCanvasSize.width();
        const int h = mCanvasSize.height();
        // Finger distances are in zoomed view units and are divided down to page units: 30 at zoom
        // 2 moves the board by 15.
        const float dx = result.dx / mZoom;
        const float dy = result.dy / mZoom;
        if (result.code == TQShapeTouchResult::MoveCoverBoard) {
            // The element is not changed directly. An image action with the same tag is queued
            // with the new place. mTopOffset is subtracted from y because it travels separately as
            // the top argument.
            queueCoverBoardImage(int(e->x + dx), int(e->y - mTopOffset + dy), mTopOffset, e->width, e->height, w, h,
                                 e->sourceValue, e->tag, false);
        } else if (result.code == TQShapeTouchResult::ResizeCoverBoard) {
            // Both sides must stay larger than a tenth of the canvas, 160 by 90 on one of 1600 by
            // 900. A step that breaks this for either side is dropped whole, and the resize time
            // is not updated.
            if (e->width + dx > w / 10 && e->height + dy > h / 10) {
                mLastCoverResizeTime = currentTimeMillis();
                queueCoverBoardImage(e->x, e->y - mTopOffset, mTopOffset, int(e->width + dx), int(e->height + dy), w,
                                     h, e->sourceValue, e->tag, false);
            }
        } else {
            // Moved off the page.
            queueCoverBoardImage(3 * w, int(e->y - mTopOffset + dy), mTopOffset, e->width, e->height, w, h,
                                 e->sourceValue, e->tag, true);
        }
        break;
    }
    default:
        break;
    }
}

// Describes a cover board as an image action and queues it. x and y are relative to the visible
// top, with the scroll position given separately in top.
void TQDrawManager::queueCoverBoardImage(int x, int y, int top, int width, int height, int canvasWidth,
                                         int canvasHeight, int toStudentCode, int elementId, bool noClamp)
{
    if (!noClamp) {
        // Keeps the board inside the canvas: height 300 on a canvas of 900 limits y to 600. The
        // inner max keeps the upper bound from dropping below zero when the board is larger than
        // the canvas, since qBound needs its minimum not to exceed its maximum; such a board is
        // pinned to 0.
        y = qBound(0, y, std::max(0, canvasHeight - height));
        x = qBound(0, x, std::max(0, canvasWidth - width));
    }
    auto *image = new TQDrawActionDrawImage;
    image->materialId = mMaterialId;
    image->pageIndex = mPageIndex;
    image->url = "NoURL";
    image->canvasWidth = canvasWidth;
    image->canvasHeight = canvasHeight;
    image->width = width;
    image->height = height;
    image->captionHeight = 0;
    image->topOffset = top;
    image->sourceB = 0;
    image->ownerUserId = signedInUserId();
    image->sourceD = signedInUserId();
    image->placement = 2;
    image->toStudentCode = toStudentCode;
    image->rotation = 0;
    image->x = x;
    image->y = y;
    image->elementId = elementId;
    image->scrollTo = true;
    queueAction(image);
}

// Zero stands for "no open mark": a consumed stroke resets it, otherwise a fresh sequence number
// is drawn and returned.
int TQDrawManager::updateStrokeMark(bool consumed)
{
    mStrokeMark = consumed ? 0 : nextSequenceNumber(true);
    return mStrokeMark;
}

// Builds the tool for a code and installs it. Fill, line type and colour of the outgoing shape are
// saved first, because installShapeTool deletes that shape and then applies the saved values to
// its successor.
void TQDrawManager::selectShapeTool(int code, const TQShapeParams &params)
{
    if (auto *shape = dynamic_cast<TQShapeGeneric *>(mCurrentTool)) {
        // A shape is drawn at least once before the tool may change.
        if (!shape->wasDrawn())
            return;
        // Only properties the shape really has are saved, so passing through a shape without a
        // fill does not lose the fill chosen earlier.
        if (shape->isFillable())
            mCarriedFill = shape->fill;
        if (shape->hasLineType())
            mCarriedLineType = shape->brush.type;
        mCarriedColor = shape->brush.colour;
    }
    TQShapeAbstract *tool = createShape(code, params);
    // A code that createShape does not know ends in free drawing, so there is a current tool in
    // every case.
    if (!tool)
        tool = new TQShapeFreeDraw(params);
    installShapeTool(tool);
}

// Takes ownership of the tool and makes it current; null is ignored. The tool must not be the one
// already installed, because that one is deleted here.
void TQDrawManager::installShapeTool(TQShapeAbstract *tool)
{
    if (!tool)
        return;
    // finish has to run while the old tool still exists and is still current. mCurrentTool is used
    // unchecked, here and on each touch, so it must never be null.
    mCurrentTool->finish(this);
    delete mCurrentTool;
    mCurrentTool = tool;
    // Applied before any initGraph call below, so the first drawing already has the carried style.
    if (auto *shape = dynamic_cast<TQShapeGeneric *>(tool)) {
        if (shape->isFillable())
            shape->fill = mCarriedFill;
        if (shape->hasLineType())
            shape->brush.type = mCarriedLineType;
        shape->brush.colour = mCarriedColor;
    }
    if (dynamic_cast<TQShapeFreeDraw *>(tool) && mDataSource)
        mDataSource->restoreStudentWriting();

    const int code = tool->type;
    // Codes in this range cannot draw with chalk, eraser, calligraphy or type 7 brushes. The
    // shared mBrush itself is overwritten in that case, so the default pen remains after the tool
    // is left.
    if (code >= 2000 && code <= 2518) {
        if (unfitForShapes(*mBrush))
            *mBrush = TQBrushStyle(1, kBrushColorDefault, 3, 0);
        // When suspendStudentWriting returns true, initGraph is not called here: the shade is
        // shown and mToolInitJob is started with the same 2000 ms. Otherwise the tool draws at
        // once.
        if (mDataSource && mDataSource->suspendStudentWriting(2)) {
            showWaitingShade(true, 3, "暂时收回学生写板书的权限", 2000);
            startJob(mToolInitJob, 2000);
        } else {
            tool->initGraph(this);
        }
        return;
    }
    // These codes also show the shade, but unlike the range above they do not wait: initGraph
    // follows immediately below.
    if (code >= 100 && code <= 102) {
        if (mDataSource && mDataSource->suspendStudentWriting(code == 100 ? 3 : 10))
            showWaitingShade(true, 3, "暂时收回学生写板书的权限", 2000);
    }
    tool->initGraph(this);
}

void TQDrawManager::reinitCurrentTool()
{
    // Drawn now, the tool would carry the material being left, and its
    // actions, applied after the switch, would take the board back there.
    if (switchQueued()) {
        mReinitToolAfterSwitch = true;
        return;
    }
    mCurrentTool->initGraph(this);
}

// The items are kept as plain pointers and may be null; showShapeEditHandles tests each before
// use.
void TQDrawManager::setStyleBoxItems(QQuickItem *colorButton, QQuickItem *fillButton, QQuickItem *lineTypeButton)
{
    mColorButton = colorButton;
    mFillButton = fillButton;
    mLineTypeButton = lineTypeButton;
}

// Updates two things from one call: the shade with its style buttons, and the handles drawn by the
// temporal layout. The layout is also told when hiding, through info.hide, so the call must not
// stop after the first part.
void TQDrawManager::showShapeEditHandles(const std::vector<TQVertex *> &vertices, QRect bounds,
                                         const TQPointWF &rotationHandle, const TQPointWF &rotationHandleAtPress,
                                         bool rotatable, bool resizable, bool copyable,
                                         bool showStyleBox, bool fillButton, bool lineTypeButton, bool hide)
{
    if (hide) {
        if (mShadeView)
            mShadeView->setVisible(false);
        if (mColorButton)
            mColorButton->setVisible(false);
    } else {
        if (mShadeView) {
            mShadeView->show(bounds, std::string(), 0);
            mShadeView->setVisible(true);
        }
        if (showStyleBox && mColorButton) {
            // The button sits above the shape near its right edge: right 400, top 200 and a button
            // height of 30 give x 360 and y 165.
            mColorButton->setX(bounds.right() - 40);
            mColorButton->setY(bounds.top() - mColorButton->height() - 5);
            mColorButton->setVisible(true);
            if (mFillButton)
                mFillButton->setVisible(fillButton);
            if (mLineTypeButton)
                mLineTypeButton->setVisible(lineTypeButton);
        }
    }
    if (!mTemporalLayout)
        return;
    TQEditHandleInfo info;
    info.vertices.reserve(vertices.size());
    // Positions are copied and cut to whole pixels, so the info holds no pointers to the tool's
    // vertices.
    for (const TQVertex *v : vertices)
        info.vertices.push_back({int(v->position.x), int(v->position.y), v->enabled});
    info.bounds = bounds;
    info.rotationAnchor = QPoint(int(rotationHandle.x), int(rotationHandle.y));
    info.rotationBaseCentre = QPoint(int(rotationHandleAtPress.x), int(rotationHandleAtPress.y));
    info.rotatable = rotatable;
    info.resizable = resizable;
    info.copyable = copyable;
    info.hide = hide;
    mTemporalLayout->showEditHandles(info);
}

void TQDrawManager::showPointer(bool show, int eraserWidth, int brushColour, int chalkWidth, int chalkColour,
                                QPoint position)
{
    // Stored before the layout check, so the position is current even when there is no layout to
    // show it.
    mPointerPosition = position;
    if (!mTemporalLayout)
        return;
    // A zero code means the caller has no such pointer; the first given one wins.
    const TQPointW at(position.x(), position.y());
    // The pointers refer to parameters and a local, so they are valid only during this call.
    // chalkColour is passed even when it is zero; whether chalk is meant is told by chalkWidth
    // alone.
    mTemporalLayout->updatePointer(show, eraserWidth ? &eraserWidth : nullptr, brushColour ? &brushColour : nullptr,
                                   chalkWidth ? &chalkWidth : nullptr, &chalkColour, show ? &at : nullptr);
}

TQBlackboardView *TQDrawManager::getBlackboardView() const
{
    return mTemporalLayout ? mTemporalLayout->blackboardView() : nullptr;
}

// Converts the scroll offset from canvas units to zoomed view units for the hit tests: 600 on a
// canvas of 1600 shown 800 wide at zoom 1.5 gives 450.
int TQDrawManager::coverBoardTopOffset() const
{
    // Received sizes are untrusted; a canvas narrower than 2 px gives no offset.
    if (mCanvasSize.width() <= 1)
        return 0;
    return int(mTopOffset * float(mVisibleSize.width()) / mCanvasSize.width() * mZoom);
}

// Like the two hit tests below, answers -1 without a foreground layout, the value drawLineAddPoint
// treats as no cover board.
int TQDrawManager::hitCoverBoardCloseButton(int x, int y) const
{
    return mForegroundLayout ? mForegroundLayout->hitCloseButton(x, y, mXOffset, coverBoardTopOffset()) : -1;
}

int TQDrawManager::hitCoverBoardResizeHandle(int x, int y) const
{
    return mForegroundLayout ? mForegroundLayout->hitExpandButton(x, y, mXOffset, coverBoardTopOffset()) : -1;
}

int TQDrawManager::hitCoverBoard(int x, int y) const
{
    return mForegroundLayout ? mForegroundLayout->hitCoverBoard(x, y, mXOffset, coverBoardTopOffset()) : -1;
}

// Looks a board up by tag; the first match wins and null entries are skipped. The element remains
// in the data source's list, so callers must not delete it.
TQDrawingElement *TQDrawManager::findCoverBoard(int tag) const
{
    if (!mDataSource)
        return nullptr;
    for (TQDrawingElement *e : *mDataSource->reservoirForegroundElements()) {
        if (e && e->tag == tag)
            return e;
    }
    return nullptr;
}

void TQDrawManager::setSketchVisibleSize()
{
    if (mSketchView)
        mSketchView->setVisibleSize(mCanvasSize, mZoom, mXOffset);
}

// True for actions that are not lines and for lines without points. For the rest a single point
// past the left, right or bottom edge is enough for false.
bool TQDrawManager::isLineInsideVisibleArea(const TQDrawingAction *action) const
{
    const auto *line = dynamic_cast<const TQDrawingActionLine *>(action);
    if (!line)
        return true;
    // A canvas width of 1 or less falls back to scale 1 instead of dividing by it. With canvas
    // 1600, visible width 800, zoom 2 and mXOffset 100, x 500 lands at 400 and is inside, while x
    // 1000 lands at 900 and is outside.
    const float scale = line->canvasWidth > 1 ? float(mVisibleSize.width()) / line->canvasWidth : 1.0f;
    for (const TQPointW &p : line->points) {
        const float x = p.x * scale * mZoom - mXOffset;
        const float y = p.y * scale * mZoom;
        if (x < 0 || x > mVisibleSize.width() || y > mVisibleSize.height())
            return false;
    }
    return true;
}

void TQDrawManager::saveSketchPages()
{
    if (mSketchView)
        mSketchView->test();
}
