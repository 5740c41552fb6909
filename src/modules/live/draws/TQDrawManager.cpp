/*
 * Queues drawing actions and applies them from the event loop in short slices. The queue methods
 * fill in an action and pass it to queueAction, which appends it and makes sure one wake-up event
 * is out. customEvent then takes actions from the front, and applyNextAction gives each to the
 * handler for its type; a further event is posted while some remain. The manager owns the queued
 * actions and the pending paths, while the temporal view merely points at paths, so they are
 * withdrawn from the view before they are deleted.
 */
#include "modules/live/draws/TQDrawManager.h"

#include "actions/drawing/TQDrawActionDrawCircle.h"
#include "actions/drawing/TQDrawActionEraseBlackBoard.h"
#include "actions/drawing/TQDrawingActionCleanPage.h"
#include "actions/drawing/TQDrawingActionDrawText.h"
#include "actions/drawing/TQDrawingActionLine.h"
#include "actions/drawing/TQDrawingActionMoveUpDown.h"
#include "actions/drawing/TQDrawingActionSave.h"
#include "common/CommonService.h"
#include "modules/coach/course/CourseService.h"
#include "modules/coach/material/MaterialService.h"
#include "modules/coach/material/TQLiveMaterialViewModel.h"
#include "modules/live/draws/TQDrawBackgroundLayout.h"
#include "modules/live/draws/TQDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawForegroundLayout.h"
#include "modules/live/draws/TQDrawShadeView.h"
#include "modules/live/draws/TQDrawSketchView.h"
#include "modules/live/draws/TQDrawTemporalView.h"
#include "modules/live/draws/TQInnerChalkContent.h"
#include "modules/live/draws/TQPath.h"
#include "modules/live/draws/TQPathLineChalkContent.h"
#include "modules/live/draws/TQPenFactory.h"
#include "modules/live/draws/TQPreSendingImage.h"
#include "modules/live/draws/TQQTActionEvent.h"
#include "modules/live/draws/TQShapeFreeDraw.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

TQDrawManager::TQDrawManager()
    : mPenFactory(new TQPenFactory)
    , mCurrentTool(new TQShapeFreeDraw)
    , mBrush(new TQBrushStyle(1, kBrushColorDefault, 3, 0))
{
}

TQDrawManager::~TQDrawManager()
{
    CLog::printf("TQDrawManager::~TQDrawManager");
    mTimer.stop();
    // Actions still waiting are dropped without being applied or published.
    for (TQDrawingAction *action : mActionQueue)
        delete action;
    mActionQueue.clear();
    // The views only point at the pending paths: let them forget first.
    if (mTemporalView)
        mTemporalView->setPaths({}, mTopOffset, mXOffset, mZoom);
    clearPending(mTemporalPaths);
    clearPending(mTemporalErasePaths);
    for (auto &entry : mPreSendingImages)
        delete entry.second;
    delete mCurrentTool;
}

void TQDrawManager::init(TQDrawDataSourceInterface *dataSource, TQDrawTemporalLayout *temporalLayout,
                         TQDrawShadeView *shadeView, TQDrawTemporalView *temporalView, TQDrawSketchView *sketchView,
                         TQDrawBackgroundLayout *backgroundLayout, TQDrawForegroundLayout *foregroundLayout,
                         QQuickItem *contentItem, QQuickItem *scrollItem, QSize visibleSize, float screensPerPage)
{
    // May run again on a used manager: the history, the pen factory, the images being sent and the
    // visit count start afresh, while the action queue and the pending paths are left as they are.
    mHistory.clear();
    // The old factory is destroyed here, so the views passed in must get the new pointer through
    // their init below.
    mPenFactory.reset(new TQPenFactory);
    for (auto &entry : mPreSendingImages)
        delete entry.second;
    mPreSendingImages.clear();
    mPageVisitCount = 0;
    mDataSource = dataSource;
    mTemporalLayout = temporalLayout;
    mShadeView = shadeView;
    mTemporalView = temporalView;
    mSketchView = sketchView;
    mBackgroundLayout = backgroundLayout;
    mForegroundLayout = foregroundLayout;
    mContentItem = contentItem;
    mScrollItem = scrollItem;
    // The waiting shade shows only while the board waits.
    if (mShadeView)
        mShadeView->setVisible(false);
    if (mTemporalView)
        mTemporalView->init(mPenFactory.get(), visibleSize);
    if (mSketchView)
        mSketchView->init(mPenFactory.get(), visibleSize);
    if (mBackgroundLayout)
        mBackgroundLayout->setContentSize(visibleSize);
    if (mForegroundLayout)
        mForegroundLayout->init(visibleSize);
    mVisibleSize = visibleSize;
    mCanvasSize = visibleSize;
    // Values below 1 are raised to 1; TQDrawLayout passes 23.
    mMaxNumberOfScreen = std::max(screensPerPage, 1.0f);
}

// Nothing is drawn here. The stroke's data waits in the action until its turn in the queue, like
// that of the other queue methods.
void TQDrawManager::queueDrawLine(const std::vector<TQPointW> &points, int canvasWidth, int canvasHeight,
                                  int topOffset, int secondOffset, int materialId, int pageIndex,
                                  const TQBrushStyle &brush, bool straight, bool publish, int strokeId, int senderId,
                                  int alphaFlag)
{
    auto *line = new TQDrawingActionLine;
    line->points = points;
    line->canvasWidth = canvasWidth;
    line->canvasHeight = canvasHeight;
    line->topOffset = topOffset;
    line->secondOffset = secondOffset;
    line->materialId = materialId;
    line->pageIndex = pageIndex;
    line->brush = brush;
    line->straight = straight;
    line->publish = publish;
    line->strokeId = strokeId;
    line->senderId = senderId;
    line->alphaFlag = alphaFlag;
    queueAction(line);
}

void TQDrawManager::queueDrawCircle(int centreX, int centreY, const QRectF &, int radius, bool filled,
                                    int startAngle, int endAngle, int topOffset, int secondOffset, int materialId,
                                    int pageIndex, int canvasWidth, int canvasHeight, const TQBrushStyle &brush,
                                    bool publish, int elementId, int senderId)
{
    auto *circle = new TQDrawActionDrawCircle;
    circle->centreX = centreX;
    circle->centreY = centreY;
    circle->radius = radius;
    circle->filled = filled;
    circle->startAngle = startAngle;
    circle->endAngle = endAngle;
    circle->topOffset = topOffset;
    circle->secondOffset = secondOffset;
    circle->materialId = materialId;
    circle->pageIndex = pageIndex;
    circle->canvasWidth = canvasWidth;
    circle->canvasHeight = canvasHeight;
    circle->brush = brush;
    circle->publish = publish;
    circle->elementId = elementId;
    circle->senderId = senderId;
    queueAction(circle);
}

void TQDrawManager::queueDrawText(const TextRecord &record)
{
    auto *text = new TQDrawingActionDrawText;
    text->materialId = record.materialId;
    text->pageIndex = record.pageIndex;
    text->x = record.x;
    text->y = record.y;
    text->topOffset = record.topOffset;
    text->width = record.width;
    text->height = record.height;
    text->canvasWidth = record.canvasWidth;
    text->canvasHeight = record.canvasHeight;
    text->fontSize = record.fontSize;
    text->elementId = record.elementId;
    text->publish = record.publish;
    text->senderId = record.senderId;
    // toStdString gives UTF-8, so lengths of these strings count bytes, not characters.
    text->text = record.text.toStdString();
    text->colour = record.colour.toStdString();
    text->fontFamily = record.fontFamily.toStdString();
    queueAction(text);
}

// A save takes its place in the same queue as the strokes, so it is applied after the line actions
// queued ahead of it.
void TQDrawManager::queueSave(int materialId, int pageIndex, int strokeId, int senderId)
{
    auto *save = new TQDrawingActionSave;
    save->materialId = materialId;
    save->pageIndex = pageIndex;
    save->strokeId = strokeId;
    save->senderId = senderId;
    queueAction(save);
}

TQDrawingActionMoveUpDown *TQDrawManager::queueMoveUpDown(int materialId, int pageIndex, int canvasWidth, int canvasHeight, int topOffset,
                                    int secondOffset, int valueA, int valueB, bool standalone, int senderId)
{
    auto *move = new TQDrawingActionMoveUpDown;
    move->materialId = materialId;
    move->pageIndex = pageIndex;
    move->canvasWidth = canvasWidth;
    move->canvasHeight = canvasHeight;
    move->topOffset = topOffset;
    move->secondOffset = secondOffset;
    move->valueA = valueA;
    move->valueB = valueB;
    move->standalone = standalone;
    move->senderId = senderId;
    queueAction(move);
    // The queue owns the action; the pointer is lent. Queueing applies nothing by itself, so the
    // caller can still set fields, but only before it returns to the event loop or to a running
    // slice, after which a handler may have freed the action.
    return move;
}

void TQDrawManager::queueCleanPage(qint64 materialId, int pageIndex)
{
    auto *clean = new TQDrawingActionCleanPage;
    clean->materialId = int(materialId);
    clean->pageIndex = pageIndex;
    queueAction(clean);
}

// Takes ownership, so the action must come from new. Order is first in, first out, and a null
// action is ignored. A handler may queue further actions; they join the end and can still be
// applied in the running slice.
void TQDrawManager::queueAction(TQDrawingAction *action)
{
    if (!action)
        return;
    mActionQueue.push_back(action);
    postActionEvent();
}

void TQDrawManager::postActionEvent()
{
    // One event is out at a time and the next is posted after it was
    // delivered: events posted together are delivered in one batch, with no
    // input, paint or timer between them, however long the queue.
    if (mActionEventPosted)
        return;
    mActionEventPosted = true;
    QCoreApplication::postEvent(this, new TQQTActionEvent);
}

void TQDrawManager::customEvent(QEvent *event)
{
    if (event->type() != TQQTActionEvent::eventType()) {
        event->ignore();
        return;
    }
    // Lowered before the handlers run. If one of them queues an action, that posts the next event
    // and raises the flag again, and the postActionEvent call below then adds no second one.
    mActionEventPosted = false;
    // A slice of actions per event: each posted event wakes the event loop
    // (twice: the post, and the delivery that finds a new one), which cost a
    // long replay as much as drawing it. Input, paint and timers still run
    // between slices.
    QElapsedTimer slice;
    slice.start();
    // Raised for as long as handlers run. Counting up and down keeps the value right even if one
    // slice were entered from within another.
    ++mApplyingSlices;
    // At least one action is applied per event, so the queue moves on however slow the drawing is.
    // The time is checked between actions, which means that one long action can overrun
    // kApplySliceMs.
    do
        applyNextAction();
    while (!mActionQueue.empty() && slice.elapsed() < kApplySliceMs);
    --mApplyingSlices;
    logSaves();
    // The temporal view gets its closing call once the queue has run empty, not after each slice.
    if (!mActionQueue.empty())
        postActionEvent();
    else if (mTemporalView)
        mTemporalView->drawWithoutFrames();
    event->accept();
}

void TQDrawManager::applyNextAction()
{
    if (mActionQueue.empty())
        return;
    // Taken off the queue before its handler runs, so a handler that adds to the queue does not
    // disturb the action in hand.
    TQDrawingAction *action = mActionQueue.front();
    mActionQueue.pop_front();
    // From here the handler owns the action: it either hands it on or frees it.
    switch (action->type) {
    // The casts rest on the type number alone and nothing checks them at run time: a number must
    // be carried only by objects of the class its case casts to. Cases without a cast pass the
    // base pointer on.
    case 0:
        internalDrawLine(static_cast<TQDrawingActionLine *>(action));
        break;
    case 1:
        internalDrawCircle(static_cast<TQDrawActionDrawCircle *>(action));
        break;
    case 2:
        internalDrawSave(static_cast<TQDrawingActionSave *>(action), false);
        break;
    case 3:
        internalDrawRestore(action);
        break;
    case 4:
        internalDrawTurnPage(action);
        break;
    case 5:
        internalDrawUpDown(static_cast<TQDrawingActionMoveUpDown *>(action));
        break;
    case 6:
        internalSelectMaterial(action);
        break;
    case 8:
        internalCleanPage(static_cast<TQDrawingActionCleanPage *>(action));
        break;
    case 10:
        internalDrawImage(action);
        break;
    case 11:
        internalCutImagePortion(action);
        break;
    case 12:
        internalEraseBlackBoard(static_cast<TQDrawActionEraseBlackBoard *>(action));
        break;
    case 14:
        internalDrawText(static_cast<TQDrawingActionDrawText *>(action));
        break;
    default:
        // No handler: nothing on the board depends on it.
        delete action;
        break;
    }
}

// For handlers that still need the action: the data source gets a copy and the original stays with
// the caller. Nothing is sent for an action not marked for publishing.
void TQDrawManager::publishClone(const TQDrawingAction *action)
{
    if (action->publish && mDataSource)
        mDataSource->sendDrawingAction(action->clone());
}

// Ends the caller's ownership either way: the action goes to the data source or is deleted here.
// The caller must not touch it afterwards.
void TQDrawManager::publishItself(TQDrawingAction *action)
{
    if (action->publish && mDataSource)
        mDataSource->sendDrawingAction(action);
    else
        delete action;
}

int TQDrawManager::signedInUserId() const
{
    // toInt gives 0 when the id is not a number, so 0 can stand for no usable id.
    return LoginManager::getUserID().toInt();
}

// The view keeps the list and offsets it was last handed, so a change to mTemporalPaths, the
// offsets or the zoom shows only after this call.
void TQDrawManager::repaintTemporal()
{
    if (mTemporalView)
        mTemporalView->setPaths(mTemporalPaths, mTopOffset, mXOffset, mZoom);
}

// The address comparison tells which list is meant. The view is handed mTemporalPaths alone, so
// changes to mTemporalErasePaths need no release.
void TQDrawManager::releaseShownPaths(const std::vector<TQPath *> &list)
{
    // The temporal view draws the list it was handed at its next frame; a
    // path deleted before a new list reaches it must not be drawn.
    if (mTemporalView && &list == &mTemporalPaths)
        mTemporalView->releasePaths();
}

// Unlinks without deleting, so the path then belongs to the caller. A path that is not in the list
// changes nothing.
void TQDrawManager::removePending(std::vector<TQPath *> &list, TQPath *path)
{
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    // The inner layer of a chalk stroke leaves the list with its stroke.
    if (auto *chalk = dynamic_cast<TQPathLineChalkContent *>(path))
        list.erase(std::remove(list.begin(), list.end(), static_cast<TQPath *>(chalk->inner())), list.end());
}

void TQDrawManager::deletePending(std::vector<TQPath *> &list, TQPath *path)
{
    releaseShownPaths(list);
    // Has to come before the delete, since it inspects the path's type and asks a chalk stroke for
    // its inner layer.
    removePending(list, path);
    // An inner layer is owned by its chalk stroke and would be freed twice if deleted here;
    // passing one in just takes it off the list.
    if (!dynamic_cast<TQInnerChalkContent *>(path))
        delete path;
}

void TQDrawManager::clearPending(std::vector<TQPath *> &list)
{
    // Sort out the owners while every entry is alive: deleting a chalk
    // stroke deletes its inner layer, which may come later in the list.
    releaseShownPaths(list);
    // For a list of chalk stroke, its inner layer and a plain line, owned receives the stroke and
    // the line; deleting the stroke frees the inner layer with it.
    std::vector<TQPath *> owned;
    for (TQPath *path : list) {
        if (!dynamic_cast<TQInnerChalkContent *>(path))
            owned.push_back(path);
    }
    // Emptied before the deletes, so the list holds no dangling pointer while the destructors run.
    list.clear();
    for (TQPath *path : owned)
        delete path;
}
