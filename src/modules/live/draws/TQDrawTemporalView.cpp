/*
 * Keeps a picture of the pending board paths and repaints as little of it as it can. setPaths
 * stores the list and calls updateInContent, which throttles, decides whether the same stroke is
 * still growing and sets the point its drawing starts from. drawPending then compares the paths
 * with the record of what the content pixmap shows and goes through drawAll or drawChanges. Both
 * use drawPath, whose bounds feed the next comparison and whose times tune the freeze limit. paint
 * only copies the two pixmaps, the frozen part below the content. Paths are drawn only once init
 * has supplied a pen factory.
 */
#include "modules/live/draws/TQDrawTemporalView.h"

#include "modules/live/draws/TQDrawSketchView.h"
#include "modules/live/draws/TQLayerPainting.h"
#include "modules/live/draws/TQPath.h"
#include "modules/live/draws/TQPathCalligraphy.h"
#include "modules/live/draws/TQPathCircle.h"
#include "modules/live/draws/TQPathLine.h"
#include "modules/live/draws/TQPathText.h"
#include "modules/live/draws/TQPenFactory.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <typeinfo>
#include <unordered_map>

namespace {

const QString kTemporalPaintTag = QStringLiteral("TQDrawTemporalView::paint ");

// Shared by updateInContent's helpers, so freezing, drawing and adapting all log under this one
// name.
const QString kUpdateTag = QStringLiteral("TQDrawTemporalView::updateInContent ");

// The longer of the two lists counts: 120 points with 80 raw points give 120. The path must not be
// null.
int pointCountOf(const TQPath *path)
{
    return int(qMax(path->points.size(), path->rawPoints.size()));
}

} // namespace

TQDrawTemporalView::TQDrawTemporalView(QQuickItem *parent)
    : TQPaintedItem(parent)
{
}

TQDrawTemporalView::~TQDrawTemporalView()
{
    deletePixmaps();
}

// One differing part is enough for drawPending to start from scratch. The base belongs here
// because a freeze changes which points of the stroke the content pixmap shows, even when the
// board has not moved.
bool TQDrawTemporalView::View::operator==(const View &other) const
{
    return topOffset == other.topOffset && xOffset == other.xOffset && zoom == other.zoom && size == other.size
           && base == other.base;
}

void TQDrawTemporalView::deletePixmaps()
{
    // Each painter before its pixmap.
    delete m_pContentPainter;
    // Nulled because updateContentPainterSize deletes and creates again, and because the other
    // methods test these pointers.
    m_pContentPainter = nullptr;
    delete m_pContentPixmap;
    m_pContentPixmap = nullptr;
    delete m_pUncompletedContentPainter;
    m_pUncompletedContentPainter = nullptr;
    delete uncompletedPixmap;
    uncompletedPixmap = nullptr;
}

void TQDrawTemporalView::init(TQPenFactory *factory, const QSize &visibleSize)
{
    // Only borrowed: the destructor leaves the factory alone.
    penFactory = factory;
    size = visibleSize;
    updateContentPainterSize(qMax(0, visibleSize.width()), qMax(0, visibleSize.height()));
}

void TQDrawTemporalView::setVisibleSize(const QSize &visibleSize)
{
    size = visibleSize;
    updateContentPainterSize(visibleSize.width(), visibleSize.height());
}

void TQDrawTemporalView::updateContentPainterSize(int width, int height)
{
    // Both pixmaps are replaced together and get the same size; paint relies on this when it uses
    // one rectangle for both. Negative sizes become 0.
    deletePixmaps();
    width = qMax(0, width);
    height = qMax(0, height);
    m_pContentPixmap = new QPixmap(width, height);
    m_pContentPixmap->fill(Qt::transparent);
    m_pContentPainter = new QPainter(m_pContentPixmap);
    m_pContentPainter->setRenderHint(QPainter::Antialiasing, true);
    uncompletedPixmap = new QPixmap(width, height);
    uncompletedPixmap->fill(Qt::transparent);
    m_pUncompletedContentPainter = new QPainter(uncompletedPixmap);
    m_pUncompletedContentPainter->setRenderHint(QPainter::Antialiasing, true);
    // Blank pixmaps: the next drawing starts from scratch.
    mDrawn.clear();
    // An empty record alone would not do: drawPending would then take each path for a new one and
    // skip the clearing.
    mRedrawAll = true;
    mUncompletedBlank = true;
    CLog::log(QStringLiteral("resize content pixmap size w=%1,h=%2").arg(width).arg(height),
              QStringLiteral("TQDrawTemporalView::updateContentPainterSize "));
}

void TQDrawTemporalView::setPaths(const std::vector<TQPath *> &newPaths, int newTopOffset, int newXOffset, float newZoom)
{
    paths = newPaths;
    topOffset = newTopOffset;
    xOffset = newXOffset;
    zoom = newZoom;
    changed = true;
    mPathsUsable = true;
    updateInContent();
}

void TQDrawTemporalView::releasePaths()
{
    // mDrawn stays, since it holds serials and rectangles, not pointers. The next hand-over can
    // therefore still be compared with the picture on screen.
    paths.clear();
    mPathsUsable = false;
}

// Borrows the frozen-stroke pixmap, which paint puts below the content. Nothing happens before the
// pixmaps exist or when the picture is null.
void TQDrawTemporalView::showPastePreview(QPixmap *picture, QRect target)
{
    if (!uncompletedPixmap || !picture)
        return;
    fillTransparent(m_pUncompletedContentPainter, uncompletedPixmap);
    if (m_pUncompletedContentPainter && m_pUncompletedContentPainter->isActive())
        m_pUncompletedContentPainter->drawPixmap(target, *picture);
    // Marks the pixmap as used, so that the next update without a frozen part wipes the preview.
    mUncompletedBlank = false;
    update();
}

// Called with mLastPointCount still at the previous update's count, the one the content pixmap
// shows. With the limit at 500, a stroke going from 498 to 503 points freezes the picture of 498;
// the base becomes 497 for a plain line and 494 for other paths.
void TQDrawTemporalView::freezeStroke(const TQPath *first)
{
    // The stroke's current picture moves to the frozen pixmap; from now on
    // only the points from a little before the last seen count are drawn.
    if (!m_pUncompletedContentPainter)
        CLog::log(QStringLiteral("m_pUncompletedContentPainter is null"), kUpdateTag);
    else if (!m_pUncompletedContentPainter->isActive())
        CLog::log(QStringLiteral("m_pUncompletedContentPainter is not active now"), kUpdateTag);
    else if (m_pContentPixmap) {
        // Drawn over what earlier freezes left there, so the frozen part of a long stroke builds
        // up piece by piece.
        m_pUncompletedContentPainter->drawPixmap(0, 0, *m_pContentPixmap);
        mUncompletedBlank = false;
    }
    // A calligraphy outline needs more overlap than a line.
    mDrawnBase = mLastPointCount - (typeid(*first) == typeid(TQPathLine) ? 1 : 4);
}

// Works out the stroke state for the list now held and leaves the pixels of the content pixmap to
// drawPending. Only the first path is looked at to tell whether a stroke is growing.
void TQDrawTemporalView::updateInContent()
{
    const int n = int(paths.size());
    const TQPath *first = paths.empty() ? nullptr : paths.front();
    // Longer strokes are refreshed less often: 50 ms apart above 100 points, otherwise 30 ms.
    const qint64 interval = first && pointCountOf(first) > 100 ? 50 : 30;
    const qint64 now = currentTimeMillis();
    // A changed number of paths gets past the throttle, so a path that was added or removed shows
    // without waiting. With 120 points and 40 ms since the last update, the same number of paths
    // returns here.
    if (now - lastUpdateTime < interval && n == mStrokePathCount)
        return;
    lastUpdateTime = now;

    bool growing = false;
    if (n == 0 || !first) {
        mStrokeId = 0;
        mStrokePathCount = 0;
        mDrawnBase = 0;
        mLastPointCount = 0;
    } else if (first->strokeId == mStrokeId && n == mStrokePathCount && typeid(*first) != typeid(TQPathCircle)
               && typeid(*first) != typeid(TQPathText)) {
        // Circles and texts never count as growing, so they are never split into a frozen part and
        // a tail.
        growing = true;
        const int count = pointCountOf(first);
        if (count - mDrawnBase > mMaxPointsPerLine)
            freezeStroke(first);
        else
            mLastPointCount = count;
    } else {
        // Another stroke or another number of paths: the first path is drawn whole again and its
        // points are counted anew.
        mDrawnBase = 0;
        mLastPointCount = 0;
        mStrokeId = first->strokeId;
        mStrokePathCount = n;
    }

    // Without a frozen part the lower pixmap must be empty, or an earlier stroke or a paste
    // preview would show through under the content. The flag saves clearing it again on every
    // update.
    if (mDrawnBase < 1 && !mUncompletedBlank) {
        fillTransparent(m_pUncompletedContentPainter, uncompletedPixmap);
        mUncompletedBlank = true;
    }
    mDrawPending = true;
    // The next update of a growing stroke may freeze the picture this one
    // draws: it must be there by then.
    if (growing)
        drawPending();
    else
        scheduleDrawing();
}

// polish() leads to updatePolish before the next frame. Without a window that would not come, and
// drawWithoutFrames does the work instead.
void TQDrawTemporalView::scheduleDrawing()
{
    update();
    if (window())
        polish();
}

void TQDrawTemporalView::updatePolish()
{
    drawPending();
}

void TQDrawTemporalView::drawWithoutFrames()
{
    if (!window())
        drawPending();
}

// Brings the content pixmap up to date with the paths. After releasePaths it returns with the
// pending flag still set, because the stored work can only be done with a new list.
void TQDrawTemporalView::drawPending()
{
    if (!mDrawPending || !mPathsUsable)
        return;
    mDrawPending = false;
    if (!m_pContentPixmap)
        return;
    // A painter is needed only when there is something to draw or something drawn earlier to
    // remove.
    if ((!paths.empty() && penFactory) || !mDrawn.empty()) {
        if (!m_pContentPainter) {
            CLog::log(QStringLiteral("TQDrawTemporalView::updateInContent m_pContentPainter is nullptr."), kUpdateTag);
            return;
        }
        if (!m_pContentPainter->isActive()) {
            CLog::log(QStringLiteral("m_pContentPainter is not active"), kUpdateTag);
            return;
        }
    }

    // Everything besides the paths that shaped the pixels. If it differs from the last drawing,
    // the recorded bounds and the pixels no longer fit and cannot be reused.
    const View view{topOffset, xOffset, zoom, size, mDrawnBase};
    bool fromScratch = mRedrawAll || !(view == mDrawnView) || !penFactory;
    std::vector<TQPath *> added;
    std::vector<std::pair<TQPath *, QRect>> kept;
    QRegion damage;
    if (!fromScratch) {
        // The paths that stay keep their order and every new one comes after
        // them (the manager only removes paths and appends them); anything
        // else is drawn from scratch.
        std::unordered_map<quint64, size_t> drawnAt;
        // Paths are matched by serial, not by address, as the objects drawn last time may be gone
        // by now.
        for (size_t i = 0; i < mDrawn.size(); ++i)
            drawnAt.emplace(mDrawn[i].serial, i);
        std::vector<bool> stays(mDrawn.size(), false);
        size_t lastKept = 0;
        for (TQPath *path : paths) {
            if (!path)
                continue;
            const auto found = drawnAt.find(path->serial());
            if (found == drawnAt.end()) {
                added.push_back(path);
                continue;
            }
            // With A, B, C drawn, the list A, C, D keeps A and C, adds D and damages the area of
            // B. The list A, D, C meets C after the new D, and C, A runs backwards; both would
            // stack wrongly if drawn on top, so they start from scratch.
            if (!added.empty() || (!kept.empty() && found->second < lastKept)) {
                fromScratch = true;
                break;
            }
            lastKept = found->second;
            stays[found->second] = true;
            kept.emplace_back(path, mDrawn[found->second].bounds);
        }
        // Overlapping rectangles count twice here. On a picture of 1000 by 800, a removed path of
        // 900 by 500 gives 450000 pixels, more than half of 800000, so all is drawn again.
        qint64 area = 0;
        for (size_t i = 0; i < mDrawn.size() && !fromScratch; ++i) {
            if (!stays[i] && !mDrawn[i].bounds.isEmpty()) {
                damage += mDrawn[i].bounds;
                area += qint64(mDrawn[i].bounds.width()) * mDrawn[i].bounds.height();
            }
        }
        // Clearing most of the picture costs as much as clearing all of it.
        const QRect all = m_pContentPixmap->rect();
        if (area * 2 > qint64(all.width()) * all.height())
            fromScratch = true;
    }

    // -1 stands for no path drawn. drawPath overwrites it, and without that the limit is not
    // adapted below.
    mLastCopyMs = mLastDrawMs = -1;
    if (fromScratch)
        drawAll();
    else
        drawChanges(added, damage, kept);
    mDrawnView = view;
    mRedrawAll = false;
    update();
    if (mLastCopyMs >= 0)
        adaptToDrawingTimes(mLastCopyMs, mLastDrawMs, mLastCopyPoints);
}

// Clears first and records second, so without a pen factory the result is an empty picture with an
// empty record that matches it.
void TQDrawTemporalView::drawAll()
{
    ++mDrawingsFromScratch;
    fillTransparent(m_pContentPainter, m_pContentPixmap);
    mDrawn.clear();
    if (!penFactory || !m_pContentPainter || !m_pContentPainter->isActive())
        return;
    for (TQPath *path : paths) {
        if (path)
            mDrawn.push_back({path->serial(), drawPath(path)});
    }
}

void TQDrawTemporalView::drawChanges(const std::vector<TQPath *> &added, const QRegion &damage,
                                     const std::vector<std::pair<TQPath *, QRect>> &kept)
{
    QPainter *painter = m_pContentPainter;
    std::vector<Drawn> drawn;
    drawn.reserve(kept.size() + added.size());
    if (!damage.isEmpty()) {
        // Where paths went: cleared, and the paths that stay drawn there again
        // in their order, as a drawing from scratch would leave it.
        painter->save();
        // The clip keeps the redrawing inside the damage: blending antialiased edges a second time
        // outside it would make them heavier.
        painter->setClipRegion(damage);
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->fillRect(damage.boundingRect(), Qt::transparent);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (const auto &entry : kept) {
            if (damage.intersects(entry.second))
                drawPath(entry.first);
        }
        painter->restore();
    }
    // Kept paths carry their old bounds over, which still hold because the view is unchanged. New
    // ones follow, so the record stays in drawing order.
    for (const auto &entry : kept)
        drawn.push_back({entry.first->serial(), entry.second});
    for (TQPath *path : added)
        drawn.push_back({path->serial(), drawPath(path)});
    mDrawn = std::move(drawn);
}

// Needs a pen factory and an active content painter; its callers see to both. The path itself is
// not moved or scaled: three copies in turn bring it to the visible area, and all are deleted
// here.
QRect TQDrawTemporalView::drawPath(TQPath *path)
{
    // Set only while copying, to tell the copy where to start, and put back to 0 afterwards.
    path->drawnCount = mDrawnBase > 0 ? mDrawnBase : 0;
    const qint64 copyStart = currentTimeMillis();
    TQPath *scrolled = path->copyFromDrawn(0, float(-topOffset), zoom);
    TQPath *panned = scrolled->copyFromDrawn(float(-xOffset), 0, 1.0f);
    TQPath *copy = panned->copyRescaled(size);
    delete scrolled;
    delete panned;
    path->drawnCount = 0;
    const qint64 drawStart = currentTimeMillis();
    TQDrawSketchView::drawPathCopy(m_pContentPainter, copy, penFactory, false);
    const qint64 drawEnd = currentTimeMillis();
    // Overwritten by each path, so after a drawing these are the times of the last one.
    mLastCopyMs = drawStart - copyStart;
    mLastDrawMs = drawEnd - drawStart;
    mLastCopyPoints = pointCountOf(copy);
    const QRect bounds = boundsOf(copy);
    delete copy;
    return bounds;
}

// Must not come out too small: pixels outside the rectangle would stay behind when the path is
// removed. Whatever cannot be bounded cheaply gets the whole pixmap.
QRect TQDrawTemporalView::boundsOf(TQPath *copy) const
{
    const QRect all = m_pContentPixmap ? m_pContentPixmap->rect() : QRect();
    QRectF shape;
    if (dynamic_cast<const TQPathCalligraphy *>(copy) || typeid(*copy) == typeid(TQPathLine))
        shape = copy->controlPointRect();
    else if (typeid(*copy) == typeid(TQPathCircle))
        shape = static_cast<const TQPathCircle *>(copy)->rect;
    else
        return all; // pictures and texts: their extent is not worth working out
    if (copy->brush.isEraserColour())
        return all;
    // Half the pen on every side, a miter twice as far, and the smoothing.
    const qreal width = qMax<qreal>(1.0, penFactory->penForBrush(copy->brush).widthF());
    // A pen 4 wide gives a margin of 10 pixels on each side.
    const qreal margin = 2 * width + 2;
    const QRectF reach = shape.adjusted(-margin, -margin, margin, margin);
    if (!std::isfinite(reach.left()) || !std::isfinite(reach.right()) || !std::isfinite(reach.top())
        || !std::isfinite(reach.bottom()))
        return all;
    // A path wholly outside the picture gets an empty rectangle, which drawPending leaves out of
    // the damage. Rounding goes outwards to whole pixels.
    const QRectF limited = reach.intersected(QRectF(all));
    return limited.isEmpty() ? QRect() : limited.toAlignedRect();
}

// Lowers the freeze limit when copying or drawing took more than 10 ms; it is never raised again.
void TQDrawTemporalView::adaptToDrawingTimes(qint64 copyMs, qint64 drawMs, int pointCount)
{
    if (copyMs <= 10 && drawMs <= 10)
        return;
    // Whole tens of milliseconds: 25 ms gives 2 and takes 10 points off, 35 ms gives 3 and halves
    // the limit, say from 500 to 250.
    const qint64 m = qMax(copyMs / 10, drawMs / 10);
    if (m <= 2)
        mMaxPointsPerLine -= 10;
    else
        mMaxPointsPerLine /= 2;
    CLog::log(QStringLiteral("test temp draw time %1,%2, point count %3, reset max point per line %4")
                  .arg(copyMs).arg(drawMs).arg(pointCount).arg(mMaxPointsPerLine),
              kUpdateTag);
    if (mMaxPointsPerLine < kLeastMaxPointsPerLine)
        mMaxPointsPerLine = kLeastMaxPointsPerLine;
}

// Does no pending drawing itself; it shows the pixmaps as they stand.
void TQDrawTemporalView::paint(QPainter *painter)
{
    if (!m_pContentPixmap)
        return;
    if (!painter->isActive())
        logPaintProblem(inactivePaintCount, QStringLiteral("painter is not active, count:%1"), kTemporalPaintTag);
    if (m_pUncompletedContentPainter && m_pUncompletedContentPainter->isActive())
        painter->drawPixmap(m_pContentPixmap->rect(), *uncompletedPixmap);
    else
        logPaintProblem(inactivePaintCount, QStringLiteral("m_pUncompletedContentPainter is not active, count:%1"), kTemporalPaintTag);
    if (m_pContentPainter && m_pContentPainter->isActive())
        painter->drawPixmap(m_pContentPixmap->rect(), *m_pContentPixmap);
    else
        logPaintProblem(inactivePaintCount, QStringLiteral("m_pContentPixmap is not active, count:%1"), kTemporalPaintTag);
}

// Finishes pending drawing first, hence the cast: the picture changes, though the method is const.
// Null image before the pixmaps exist.
QImage TQDrawTemporalView::contentImage() const
{
    const_cast<TQDrawTemporalView *>(this)->drawPending();
    return m_pContentPixmap ? m_pContentPixmap->toImage() : QImage();
}

QImage TQDrawTemporalView::uncompletedImage() const
{
    const_cast<TQDrawTemporalView *>(this)->drawPending();
    return uncompletedPixmap ? uncompletedPixmap->toImage() : QImage();
}
