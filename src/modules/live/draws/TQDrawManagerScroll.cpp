// The scroll position within the page: the scroll requests of the window, the
// scroll handler every board follows, and the sizes of the content and the
// visible area.
#include "modules/live/draws/TQDrawManager.h"

#include "actions/TQActionHelpers.h"
#include "actions/drawing/TQDrawingActionMoveUpDown.h"
#include "actions/drawing/TQDrawingActionSave.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/draws/TQDrawBackgroundLayout.h"
#include "modules/live/draws/TQDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawForegroundLayout.h"
#include "modules/live/draws/TQDrawShadeView.h"
#include "modules/live/draws/TQDrawSketchView.h"
#include "modules/live/draws/TQDrawTemporalLayout.h"
#include "modules/live/draws/TQDrawTemporalView.h"
#include "modules/live/draws/TQDrawingElement.h"
#include "modules/live/draws/TQPathCalligraphy.h"
#include "modules/live/draws/TQPathCircle.h"
#include "modules/live/draws/TQPathImage.h"
#include "modules/live/draws/TQPathLine.h"
#include "shapes/TQShapeGeneric.h"
#include "utils/log/CLog.h"

#include <QQuickItem>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Shown in two places: scrollDown raises it when a requested step passes the limit,
// internalDrawUpDown when an applied action still asks for more than the page has.
const char kScrollBottomToast[] = "已经到达本讲义页最低处，请换页讲解";
constexpr int kPageBottomToastType = 301;
constexpr int kBoardLimitToastMs = 2000;

// A received offset times a scale may leave the int range: limit in double.
int limitedInt(double value, int low, int high)
{
    // Written as a negated comparison so that NaN, which compares false with everything, ends at
    // low instead of reaching the cast.
    if (!(value > low))
        return low;
    // Converting a double beyond the int range is undefined in C++, so the limit has to come
    // before the cast below.
    if (value >= high)
        return high;
    return int(value);
}

QString textOf(const TQDrawingAction &action)
{
    std::string text;
    action.toString(text);
    return QString::fromStdString(text);
}

// Lowest point of a stroke, rounded up so that a partly covered row counts: 99.2 gives 100. The
// search starts at 0, so an empty list, or one with only negative y values, gives 0.
int bottomOf(const std::vector<TQPointWF> &points)
{
    float bottom = 0;
    for (const TQPointWF &p : points)
        bottom = std::max(bottom, p.y);
    return limitedInt(std::ceil(bottom), 0, INT_MAX);
}

int bottomOf(const QList<TQDrawingElement *> *elements)
{
    // Summed in 64 bits because y plus height can exceed the int range; the result is cut to
    // INT_MAX on return.
    qint64 bottom = 0;
    if (elements) {
        for (const TQDrawingElement *e : *elements) {
            if (e)
                bottom = std::max(bottom, qint64(e->y) + e->height);
        }
    }
    return int(std::min<qint64>(bottom, INT_MAX));
}

} // namespace

// Largest scroll offset that still leaves one canvas height of page below it, in units before
// zoom. With a canvas 800 high and 5 screens, zoom 1 gives (4000 - 800) / 1 = 3200 and zoom 2
// gives (8000 - 800) / 2 = 3600.
int TQDrawManager::maxTopOffset() const
{
    const double height = mCanvasSize.height();
    return int((height * mMaxNumberOfScreen * mZoom - height) / mZoom);
}

// Limits an offset without leaving the author's units: it is scaled to this board, limited to
// 0..maxTopOffset() and scaled back. With scale 0.5 and a limit of 3200, an offset of 8000 would
// land at 4000 and is kept at 3200 / 0.5 = 6400. Rounding down keeps the result from passing the
// limit again when it is scaled. An offset already in range, or a scale that is not positive,
// returns the input unchanged.
int TQDrawManager::authorOffsetInPage(const TQDrawingAction &action, int topOffset, double scale) const
{
    const double wanted = topOffset * scale;
    const int maxTop = maxTopOffset();
    if (!(scale > 0) || (wanted >= 0 && wanted <= maxTop))
        return topOffset;
    // The last offset of the author's units that still lies in the page.
    const int kept = limitedInt(std::floor(limitedInt(wanted, 0, maxTop) / scale), 0, INT_MAX);
    CLog::error(QStringLiteral("action %1 of %2 at offset %3 beyond the page, kept at %4")
                    .arg(action.type)
                    .arg(action.senderId)
                    .arg(topOffset)
                    .arg(kept),
                QStringLiteral("TQDrawManager::authorOffsetInPage "));
    return kept;
}

int TQDrawManager::getMaxContentHeight() const
{
    return int(mCanvasSize.height() * mMaxNumberOfScreen);
}

// A negative from means the current offset, and a step of 0 or less means a quarter of the canvas
// height. From offset 100 with a canvas 800 high, the default step of 200 stops at 0. The return
// value is the offset asked for; the board itself moves when the queued action is applied.
int TQDrawManager::scrollUp(int step, int from)
{
    if (step <= 0)
        step = mCanvasSize.height() / 4;
    const int top = int(std::max<qint64>(0, qint64(from >= 0 ? from : mTopOffset) - step));
    updateTopOffset(top, false);
    return top;
}

int TQDrawManager::scrollDown(int step, int from)
{
    if (step < 1)
        step = mCanvasSize.height() / 4;
    const int maxTop = maxTopOffset();
    const qint64 wanted = qint64(from >= 0 ? from : mTopOffset) + step;
    // Landing exactly on the limit is an ordinary scroll; the toast is for a step that had to be
    // cut short.
    if (maxTop < wanted) {
        CLog::printf("TQDrawManager::scrollDown reach yMaxTopOffsetLimit(%d), mMaxNumberOfScreen(%.1f).", maxTop,
                     double(mMaxNumberOfScreen));
        if (mDataSource)
            mDataSource->showToast(QString::fromUtf8(kScrollBottomToast), kPageBottomToastType, kBoardLimitToastMs);
    }
    const int top = int(std::min<qint64>(maxTop, wanted));
    updateTopOffset(top, false);
    return top;
}

// Maps a scroll bar position to a page offset as a share of the full content height. With a canvas
// 800 high, 5 screens and zoom 1, position 25 of 100 gives 1000, while position 95 gives 3800 and
// is limited to 3200. The leading double keeps the product from overflowing int.
int TQDrawManager::scrollToY(int position, int range)
{
    const int maxTop = maxTopOffset();
    // A scroll bar without a range has nowhere to go.
    const double y = range == 0 ? 0.0
                                : double(mCanvasSize.height()) * mMaxNumberOfScreen * position * mZoom / range;
    const int top = limitedInt(y, 0, maxTop);
    CLog::debug(QStringLiteral("height %1 scroll param %2,%3, yMax%4, get y%5")
                    .arg(mCanvasSize.height())
                    .arg(position)
                    .arg(range)
                    .arg(maxTop)
                    .arg(limitedInt(y, INT_MIN, INT_MAX)),
                QStringLiteral("TQDrawManager::scrollToY "));
    updateTopOffset(top, false);
    return top;
}

// Does nothing unless the current tool is a generic shape. Otherwise the shape is drawn in its
// final form and a shape tool is selected again under a new sequence number, so that the next
// shape does not share the finished one's id.
void TQDrawManager::finishShapeInProgress()
{
    if (auto *shape = dynamic_cast<TQShapeGeneric *>(mCurrentTool)) {
        shape->draw(this, true, true);
        TQShapeParams params;
        params.id = nextSequenceNumber(true);
        selectShapeTool(-1, params);
    }
}

// Common end of the window's scroll requests. It does not touch mTopOffset: it queues a move and a
// save, and internalDrawUpDown sets the offset when the move is applied.
void TQDrawManager::updateTopOffset(int y, bool standalone)
{
    // The shape is finished where it is before the page moves under it.
    finishShapeInProgress();
    if (mMaterialId <= 0) {
        CLog::error(QStringLiteral("get error materialID : %1").arg(mMaterialId),
                    QStringLiteral("TQDrawManager::updateTopOffset "));
        return;
    }
    const int user = signedInUserId();
    // Quarter units, as every drawing action carries them; kept in range.
    const auto quarter = [](double v) { return limitedInt(v * 4, INT_MIN, INT_MAX); };
    // At zoom 1 the factor cancels out on arrival: on a canvas 1280 wide, y = 800 travels as 3200
    // with width 5120, and internalDrawUpDown scales by 1280 / 5120 = 0.25 back to 800.
    const int top = quarter(y);
    TQDrawingActionMoveUpDown *move =
        queueMoveUpDown(mMaterialId, mPageIndex, quarter(int(mCanvasSize.width() * mZoom)),
                        quarter(int(mCanvasSize.height() * mZoom)), top, top, 0, 0, standalone, user);
    // The ids given above are provisional. A turn queued earlier may change the page first, so
    // internalDrawUpDown replaces them with the page shown when the move is applied.
    move->ofShownPage = true;
    // Queued behind the move, so that the save follows the scroll it belongs to.
    queueSave(mMaterialId, mPageIndex, mStrokeMark, user);
}

// Applies one scroll action and owns it: each path out deletes it. The order matters: follow the
// action's page, save pending strokes, convert and limit the offset, publish, then store and
// repaint. With a course and material present the action must not be null.
void TQDrawManager::internalDrawUpDown(TQDrawingActionMoveUpDown *action)
{
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course || !course->m_pOngoingMaterial) {
        CLog::error(QString::asprintf("TQDataModelBean::m_pOngoingCourse is %p m_pOngoingMaterial is null, but get updown action",
                                      static_cast<void *>(course)));
        if (action)
            CLog::error(QStringLiteral("updown=> materialID:%1,page:%2,offset:%3")
                            .arg(action->materialId)
                            .arg(action->pageIndex)
                            .arg(action->topOffset));
        delete action;
        return;
    }
    // Has to come before the comparison and adjustMaterialOrPage below, which then find nothing to
    // change and cause no page turn.
    if (action->ofShownPage) {
        action->materialId = mMaterialId;
        action->pageIndex = mPageIndex;
    }
    // Taken before adjustMaterialOrPage, which may update mMaterialId and so hide the change from
    // the redraws at the end.
    const bool materialChanged = action->materialId != mMaterialId;
    CLog::print(QStringLiteral("pDrawUpDown=>mTopOffset=%1,totoal=%2,source=%3,delta=%4,deltaY=%5,height=%6,width=%7,"
                               "visible width=%8")
                    .arg(action->topOffset)
                    .arg(action->secondOffset)
                    .arg(action->noAdjust)
                    .arg(action->standalone)
                    .arg(action->valueB)
                    .arg(action->canvasHeight)
                    .arg(action->canvasWidth)
                    .arg(mCanvasSize.width()));
    // This can turn the page, and the turn calls back into this method through applyOwnScroll.
    // That inner action names the page already shown, so the nesting stops there.
    if (action->noAdjust == 0)
        adjustMaterialOrPage(*action);
    // These strokes were made under the old offset, so they are saved before mTopOffset changes
    // and before the pending list is cleared below.
    if (hasPendingStrokes()) {
        CLog::printf("TQDrawManager::internalDrawUpDown 1-uncommited path count %d", int(mTemporalPaths.size()));
        saveNow(action->refresh);
        CLog::printf("TQDrawManager::internalDrawUpDown 2-uncommited path count %d", int(mTemporalPaths.size()));
    }
    // The width is the divisor of the scale: zero would make it meaningless and a negative one
    // would turn the scroll around.
    if (action->canvasWidth <= 1) {
        CLog::error(QStringLiteral("refused action with canvas width %1").arg(action->canvasWidth),
                    QStringLiteral("TQDrawManager::internalDrawUpDown "));
        delete action;
        return;
    }
    // Only widths set the scale. An action with width 7680 on a canvas 1280 wide gives 1/6, so its
    // offset 2400 becomes 400 here.
    const double scale = mCanvasSize.width() * 1.0 / action->canvasWidth;
    const int maxTop = maxTopOffset();
    const double wanted = action->topOffset * scale;
    // Every board stays within the page, whoever asked: a follower's scroll
    // (a student's stroke) is limited as well, only without the toast.
    const int newTop = limitedInt(wanted, 0, maxTop);
    if (wanted > maxTop && action->noAdjust == 0 && mDataSource)
        mDataSource->showToast(QString::fromUtf8(kScrollBottomToast), kPageBottomToastType, kBoardLimitToastMs);
    // The limited offset goes back in the author's units, so that the published copy carries it
    // too. With scale 0.25 and a limit of 3200, a request for 16000 (4000 here) is rewritten to
    // 12800.
    action->topOffset = action->secondOffset = limitedInt(newTop / scale, INT_MIN, INT_MAX);
    action->standalone = false;
    action->valueA = action->valueB = 0;
    CLog::print(QStringLiteral("before relay draw up down %1").arg(textOf(*action)));
    if (action->publish) {
        CLog::print(QStringLiteral("relay draw up down %1").arg(textOf(*action)));
        publishClone(action);
    }
    mTopOffset = newTop;
    if (mDataSource) {
        // Stored with the page as well, because a page turn resets mTopOffset to 0 and then reads
        // this value to return to where the page was scrolled.
        mDataSource->setPageTopOffset(mTopOffset);
        mDataSource->setPageCanvasSize(mCanvasSize.width(), mCanvasSize.height());
    }
    clearPending(mTemporalPaths);
    // Without refresh only the stored state changes and nothing is repainted here.
    if (action->refresh) {
        repaintTemporal();
        if (mSketchView)
            mSketchView->scrollTo(mTopOffset, mXOffset, mZoom);
        redrawBackground(materialChanged);
        redrawForeground(materialChanged);
    }
    delete action;
    updateContentSize();
}

void TQDrawManager::applyOwnScroll(int top, bool publish, bool refresh)
{
    auto *move = new TQDrawingActionMoveUpDown;
    move->materialId = mMaterialId;
    move->pageIndex = mPageIndex;
    move->topOffset = move->secondOffset = limitedInt(top * 4.0, 0, INT_MAX);
    move->canvasWidth = mCanvasSize.width() * 4;
    move->canvasHeight = mCanvasSize.height() * 4;
    move->standalone = false;
    move->senderId = signedInUserId();
    move->publish = publish;
    move->refresh = refresh;
    internalDrawUpDown(move);
}

// Resizes the content and its layers together, but only when the zoomed visible size exceeds the
// content in at least one direction. Both sides are then taken over: content of 1000x800 stays for
// 900x600 but becomes 1200x600 for 1200x600. The offset is reported on each call, resized or not.
void TQDrawManager::updateContentSize()
{
    const int top = mDataSource ? std::max(mTopOffset, mDataSource->getPageTopOffset()) : mTopOffset;
    const int width = int(mVisibleSize.width() * mZoom);
    const int height = int(mVisibleSize.height() * mZoom);
    if (mContentItem && (width > mContentItem->width() || height > mContentItem->height())) {
        const QSizeF size(width, height);
        for (QQuickItem *item : std::initializer_list<QQuickItem *>{mContentItem, mBackgroundLayout, mSketchView,
                                                                     mTemporalView, mForegroundLayout}) {
            if (item)
                item->setSize(size);
        }
        if (mBackgroundLayout)
            mBackgroundLayout->updateInContent();
        if (mSketchView)
            mSketchView->update();
        if (mTemporalView)
            mTemporalView->update();
        if (mForegroundLayout)
            mForegroundLayout->updateInContent();
    }
    if (mDataSource)
        mDataSource->notifyTopOffsetChanged(top);
}

// Takes a new window size and drops any zoom first, since the layers are sized and placed with it.
// mCanvasSize, on which the scroll limit depends, is not set here.
void TQDrawManager::adjustVisibleSize(QSize size)
{
    if (mZoom != 1.0f) {
        mZoom = 1.0f;
        mXOffset = 0;
    }
    CLog::printf("TQDrawManager::adjustVisibleSize (w,h)=(%d, %d) mTopOffset=%d", size.width(), size.height(),
                 mTopOffset);
    mVisibleSize = size;
    if (mTemporalLayout) {
        mTemporalLayout->setVisibleSize(size);
        mTemporalLayout->setSize(size);
    }
    if (mShadeView)
        mShadeView->setSize(size);
    if (mTemporalView)
        mTemporalView->setVisibleSize(size);
    if (mSketchView)
        mSketchView->setVisibleSize(size, mZoom, mXOffset);
    updateContentSize();
    if (mBackgroundLayout)
        mBackgroundLayout->relayoutViews(mTopOffset, mZoom, mDataSource, mVisibleSize);
    if (mForegroundLayout)
        mForegroundLayout->reposition(mTopOffset, mZoom, mDataSource, mVisibleSize);
    // Asks for the current offset again, so that it passes through the limits and repaint of
    // internalDrawUpDown.
    updateTopOffset(mTopOffset, false);
}

void TQDrawManager::redrawBackground(bool materialChanged)
{
    if (mBackgroundLayout)
        mBackgroundLayout->redrawBackgroundLayout(materialChanged, mTopOffset, mZoom, mDataSource, mVisibleSize);
    updateContentSize();
}

void TQDrawManager::redrawForeground(bool materialChanged)
{
    // Runs before the rebuild, so that the foreground is laid out in content of the current size.
    updateContentSize();
    if (mForegroundLayout)
        mForegroundLayout->rebuild(materialChanged, mTopOffset, mZoom, mDataSource, mVisibleSize);
}

int TQDrawManager::backgroundBottom() const
{
    return mDataSource ? bottomOf(mDataSource->reservoirBackgroundElements()) : 0;
}

int TQDrawManager::foregroundBottom() const
{
    return mDataSource ? bottomOf(mDataSource->reservoirForegroundElements()) : 0;
}

// Lowest edge of the background elements and the strokes on the page, 0 without a data source. A
// background ending at 900 and a line reaching 1200.4 give 1201. Foreground elements are not
// included; foregroundBottom reports those.
int TQDrawManager::getContentBottom() const
{
    if (!mDataSource)
        return 0;
    int bottom = backgroundBottom();
    if (const QList<TQPath *> *paths = mDataSource->getPagePaths()) {
        for (const TQPath *path : *paths) {
            // Lines and calligraphy are measured by their points, circles and images by their
            // rectangle. Other path types add nothing to the result.
            if (dynamic_cast<const TQPathLine *>(path) || dynamic_cast<const TQPathCalligraphy *>(path))
                bottom = std::max(bottom, bottomOf(path->points));
            else if (auto *circle = dynamic_cast<const TQPathCircle *>(path))
                bottom = std::max(bottom, limitedInt(std::ceil(circle->rect.bottom()), 0, INT_MAX));
            else if (auto *image = dynamic_cast<const TQPathImage *>(path))
                bottom = std::max(bottom, limitedInt(std::ceil(image->rect.bottom()), 0, INT_MAX));
        }
    }
    return bottom;
}
