/*
 * Turns the page's paths into pixels in an off-screen pixmap and copies a slice of it to the item.
 * redrawPaths() is the one place where paths enter the buffer; scrollTo() and resizeBufferBitmap()
 * end there when the present pixels no longer serve. It decides where in the list to start, then
 * draws a shifted copy of each path it needs. init() has to come first, because it fixes the page
 * size on which the conversions between page and buffer rows rest.
 */
#include "modules/live/draws/TQDrawSketchView.h"

#include "modules/live/draws/TQLayerPainting.h"
#include "modules/live/draws/TQPath.h"
#include "modules/live/draws/TQPathCalligraphy.h"
#include "modules/live/draws/TQPathCircle.h"
#include "modules/live/draws/TQPathClearRect.h"
#include "modules/live/draws/TQPathImage.h"
#include "modules/live/draws/TQPathLine.h"
#include "modules/live/draws/TQPathText.h"
#include "utils/log/CLog.h"
#include "utils/TimeUtils.h"

#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <typeinfo>

namespace {

const QString kPaintTag = QStringLiteral("TQDrawSketchView::paint ");

const QString kRedrawTag = QStringLiteral("TQDrawSketchView::redrawPaths ");

} // namespace

TQDrawSketchView::TQDrawSketchView(QQuickItem *parent)
    : TQPaintedItem(parent)
{
    setMipmap(true);
}

TQDrawSketchView::~TQDrawSketchView()
{
    deleteBuffer();
}

// Sizes the buffer from the item's width and height, not from mVisibleSize: an 800 x 600 item gets
// 800 x 1800 pixels. The new buffer is empty, so the paths have to be drawn again afterwards.
void TQDrawSketchView::makeBuffer()
{
    deleteBuffer();
    m_pBufferPageBitmap = new QPixmap(int(width()), int(height() * kScreensInBuffer));
    // A new QPixmap holds undefined pixels, and it must be filled before a painter is open on it.
    m_pBufferPageBitmap->fill(Qt::transparent);
    m_pBufferPagePainter = new QPainter(m_pBufferPageBitmap);
    m_pBufferPagePainter->setRenderHint(QPainter::Antialiasing, true);
}

void TQDrawSketchView::deleteBuffer()
{
    // The painter first: it still works on the buffer.
    delete m_pBufferPagePainter;
    m_pBufferPagePainter = nullptr;
    delete m_pBufferPageBitmap;
    m_pBufferPageBitmap = nullptr;
}

void TQDrawSketchView::clearBuffer()
{
    fillTransparent(m_pBufferPagePainter, m_pBufferPageBitmap);
}

void TQDrawSketchView::init(TQPenFactory *factory, QSize visibleSize)
{
    penFactory = factory;
    mXOffset = 0;
    mZoom = 1.0f;
    mVisibleSize = visibleSize;
    // Page and visible size start out equal, so conversions are 1:1 until setVisibleSize() changes
    // only the visible one.
    mOriPointSize = visibleSize;
    makeBuffer();
    const QString tag = QStringLiteral("TQDrawSketchView::init ");
    CLog::log(QString::asprintf("TQDrawSketchView::init visibleSize(%d, %d)", visibleSize.width(), visibleSize.height()),
              tag);
    CLog::log(QString::asprintf("TQDrawSketchView::init m_pBufferPageBitmap Size(%d, %d)",
                                m_pBufferPageBitmap->width(), m_pBufferPageBitmap->height()),
              tag);
}

void TQDrawSketchView::setVisibleSize(QSize size, float zoom, int xOffset)
{
    mVisibleSize = size;
    mZoom = zoom;
    mXOffset = xOffset;
    changed = true;
    // The item takes its new size before the buffer is handled, since resizeBufferBitmap() and
    // makeBuffer() read width() and height().
    setSize(QSizeF(size));
    resizeBufferBitmap(zoom, xOffset);
}

// Going from 800 to 1000 wide allocates a new buffer; going back to 800 keeps the wider one, of
// which paint() then reads the first 800 columns.
void TQDrawSketchView::resizeBufferBitmap(float zoom, int xOffset)
{
    const int bufferWidth = m_pBufferPageBitmap ? m_pBufferPageBitmap->width() : 0;
    if (!m_pBufferPageBitmap || int(width()) > bufferWidth) {
        CLog::log(QStringLiteral("resize buffer pixmap %1,%2").arg(int(width())).arg(bufferWidth),
                  QStringLiteral("TQDrawSketchView::resizeBufferBitmap "));
        makeBuffer();
    } else {
        // The buffer never shrinks; a taller item alone does not enlarge it.
        clearBuffer();
    }
    mXOffset = xOffset;
    mZoom = zoom;
    const std::vector<TQPath *> paths = drawnPaths;
    // Without force, redrawPaths() would see an unchanged offset and zoom, return early and leave
    // the buffer just cleared empty.
    redrawPaths(paths, mTopOffset, true, true, xOffset, zoom);
}

// The product is formed in 64 bits so that a long page can't overflow it. With a page 1000 wide
// shown at 500, buffer row 300 is page row 600.
int TQDrawSketchView::visibleToPage(int value) const
{
    if (mVisibleSize.width() < 1)
        return value;
    return int(qint64(value) * mOriPointSize.width() / mVisibleSize.width());
}

// Both conversions truncate, so a round trip can lose rows: with 1000 page units shown at 300,
// page row 5 becomes 1, which converts back to 3.
int TQDrawSketchView::pageToVisible(int value) const
{
    if (mOriPointSize.width() < 1)
        return value;
    return int(qint64(value) * mVisibleSize.width() / mOriPointSize.width());
}

// mBufferTopOffset is kept in visible pixels, while the result is a page row like mTopOffset.
// Without a usable visible width the buffer counts as starting at the current offset, which makes
// the distance used by paint() 0.
int TQDrawSketchView::bufferTop() const
{
    if (mVisibleSize.width() < 1)
        return mTopOffset;
    return visibleToPage(mBufferTopOffset);
}

QSize TQDrawSketchView::bufferSize() const
{
    return m_pBufferPageBitmap ? m_pBufferPageBitmap->size() : QSize();
}

QImage TQDrawSketchView::bufferImage() const
{
    return m_pBufferPageBitmap ? m_pBufferPageBitmap->toImage() : QImage();
}

void TQDrawSketchView::scrollTo(int topOffset, int xOffset, float zoom)
{
    const int bufferHeight = m_pBufferPageBitmap ? m_pBufferPageBitmap->height() : 0;
    // With page and view both 800 x 600 and the buffer starting at 0, the buffer ends at row 1800,
    // so offsets up to 1200 need no drawing.
    if (topOffset >= bufferTop() && visibleToPage(bufferHeight + mBufferTopOffset) >= topOffset + mOriPointSize.height()) {
        // The visible window lies inside the buffer: only the slice moves.
        mTopOffset = topOffset;
        update();
        return;
    }
    // Puts the window in the middle of the buffer, with equal spare rows above and below. In the
    // same 800 x 600 case, offset 1300 gives 1300 - (1800 - 600) / 2 = 700. Near the page's top
    // the start is held at 0.
    mBufferTopOffset = qMax(0, pageToVisible(topOffset) - (bufferHeight - mVisibleSize.height()) / 2);
    const std::vector<TQPath *> paths = drawnPaths;
    // The buffer's start has just moved, but redrawPaths() compares only topOffset. Without force
    // a short move could return early and show old pixels at the new place.
    redrawPaths(paths, topOffset, true, true, xOffset, zoom);
}

// The dynamic_cast also accepts classes derived from TQPathCalligraphy, whereas typeid wants the
// exact class: a subclass of TQPathLine comes out as NotDrawn. The path must not be null, since
// typeid on a dereferenced null pointer throws; both callers check first.
TQDrawSketchView::Kind TQDrawSketchView::kindOf(const TQPath *path)
{
    if (dynamic_cast<const TQPathCalligraphy *>(path))
        return Calligraphy;
    const std::type_info &type = typeid(*path);
    if (type == typeid(TQPathLine))
        return Line;
    if (type == typeid(TQPathCircle))
        return Circle;
    if (type == typeid(TQPathImage))
        return Image;
    if (type == typeid(TQPathClearRect))
        return ClearRect;
    if (type == typeid(TQPathText))
        return Text;
    return NotDrawn;
}

// Tests rows only, in page units. With the buffer covering 700 to 2500, a stroke with minY 2500 or
// maxY 700 is left out, while maxY 701 is drawn. Kinds other than strokes are cast to TQPathRect,
// so the caller must rule out NotDrawn before calling.
bool TQDrawSketchView::insideBuffer(const TQPath *path, Kind kind) const
{
    const int bufferPageHeight = visibleToPage(m_pBufferPageBitmap->height());
    const int top = bufferTop();
    if (kind == Calligraphy || kind == Line)
        return qint64(path->minY) - top < bufferPageHeight && qint64(path->maxY) - top >= 1;
    const QRectF &rect = static_cast<const TQPathRect *>(path)->rect;
    return rect.top() - top < bufferPageHeight && rect.bottom() - top > 0;
}

// Works in stages: return if the buffer still serves, clear it if needed, find the first path to
// draw, then draw. To add paths at an unchanged position the caller passes force, because
// otherwise the scroll test returns before the list is looked at.
void TQDrawSketchView::redrawPaths(const std::vector<TQPath *> &paths, int topOffset, bool shouldCompleteRefresh,
                                   bool force, int xOffset, float zoom)
{
    if (!m_pBufferPageBitmap) {
        CLog::error(QStringLiteral("m_pBufferPageBitmap is null errrrrrrrrrr"), kRedrawTag);
        return;
    }
    if (mVisibleSize.width() < 0 || mVisibleSize.height() < 0) {
        CLog::error(QStringLiteral("mVisibleSize:width=%1,height=%2 errrrrrrrrrr")
                        .arg(mVisibleSize.width()).arg(mVisibleSize.height()),
                    kRedrawTag);
        return;
    }
    changed = true;
    bool refresh = shouldCompleteRefresh;

    if (!force && std::fabs(zoom - mZoom) < 0.01f && xOffset == mXOffset && mVisibleSize.width() > 0
        && mOriPointSize.width() > 0) {
        // A scroll of less than the buffer's spare screen on either side: the
        // buffer still holds the visible window.
        const float d = std::fabs(float(topOffset - mTopOffset)) / float(mVisibleSize.width());
        // For a page and view of 800 x 600 at zoom 1 the limit is 600 * 2 / 2 / 800 = 0.75. A move
        // of 500 gives 0.625 and returns; a move of 600 gives 0.75 and goes on.
        const float limit = (float(mOriPointSize.height()) * (kScreensInBuffer - 1) / 2.0f / mZoom)
                            / float(mOriPointSize.width());
        if (d < limit) {
            CLog::log(QStringLiteral("redraw path return for (%1-%2)/%3<(%4*(%5-1))/2/%6")
                          .arg(topOffset).arg(mTopOffset).arg(mVisibleSize.width())
                          .arg(mOriPointSize.height()).arg(kScreensInBuffer).arg(mZoom),
                      kRedrawTag);
            return;
        }
    }
    // Pixels in the buffer were drawn for the old position, so a change turns an incremental call
    // into a full one. The new values are stored before the drawing below reads them. A zoom
    // difference of 0.01 or less does not count as a change by itself.
    if (topOffset != mTopOffset || xOffset != mXOffset || std::fabs(zoom - mZoom) > 0.01f) {
        refresh = true;
        mTopOffset = topOffset;
        mXOffset = xOffset;
        mZoom = zoom;
    }
    if (refresh)
        clearBuffer();

    if (width() <= 1.0 || height() <= 1.0) {
        CLog::log(QStringLiteral("error happened for size %1,%2").arg(width()).arg(height()), kRedrawTag);
        return;
    }
    if (m_pBufferPageBitmap->width() <= 1 || m_pBufferPageBitmap->height() <= 1) {
        CLog::log(QStringLiteral("error happened for pixmap size %1,%2")
                      .arg(m_pBufferPageBitmap->width()).arg(m_pBufferPageBitmap->height()),
                  kRedrawTag);
        return;
    }
    if (!m_pBufferPagePainter || !m_pBufferPagePainter->isActive()) {
        CLog::log(QStringLiteral("m_pBufferPagePainter is not active"), kRedrawTag);
        return;
    }

    // Incremental rule: the same first stroke means the list only grew (or
    // its last path changed); another first stroke means another page.
    size_t first = 0;
    if (!drawnPaths.empty()) {
        const TQPath *firstNew = paths.empty() ? nullptr : paths.front();
        const TQPath *firstDrawn = drawnPaths.front();
        if (!firstNew || (firstDrawn && firstNew->strokeId == firstDrawn->strokeId)) {
            // With 5 paths drawn, a list of 7 starts at index 5, while a list of 5 starts at index
            // 4 to draw the last one again. A refresh keeps 0. Neither an empty list nor another
            // first stroke wipes pixels by itself, so a page change needs shouldCompleteRefresh.
            const size_t oldCount = drawnPaths.size();
            if (!refresh)
                first = paths.size() > oldCount ? oldCount : oldCount - 1;
        } else {
            CLog::log(QStringLiteral("clear all path"), kRedrawTag);
            drawnPaths.clear();
        }
    }
    drawnPaths = paths;

    const QSize target = mVisibleSize;
    const int top = bufferTop();
    for (size_t i = first; i < drawnPaths.size(); ++i) {
        TQPath *path = drawnPaths[i];
        // Set anew for each path: an eraser stroke or cleared rectangle leaves the painter in
        // Clear mode, and the next stroke would then erase instead of draw.
        m_pBufferPagePainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // After a refresh the buffer is empty, so paths that aren't dirty must be drawn too.
        if (!path || (!refresh && !path->dirty))
            continue;
        const Kind kind = kindOf(path);
        if (kind != NotDrawn && insideBuffer(path, kind)) {
            // The page's own path keeps its coordinates. The copy belongs to this loop and is
            // deleted right after drawing.
            TQPath *copy = path->copyShifted(float(-mXOffset), float(-top), target, mZoom);
            drawPathCopy(m_pBufferPagePainter, copy, penFactory, true);
            delete copy;
        }
        // Cleared even for a path outside the buffer: scrolling to it makes a full refresh, which
        // ignores the flag.
        path->dirty = false;
    }
    update();
}

void TQDrawSketchView::paint(QPainter *painter)
{
    if (!m_pBufferPageBitmap)
        return;
    const float scale = mOriPointSize.width() > 0 ? float(mVisibleSize.width()) / float(mOriPointSize.width()) : 1.0f;
    // The half row is added before the cast truncates. With a page 800 wide shown at 400, zoom 1,
    // offset 1300 and buffer top 700, this is 0.5 * 600.5 = 300.25, so row 300.
    const int sourceY = int(scale * ((float(mTopOffset - bufferTop()) + 0.5f) * mZoom));
    if (!painter->isActive())
        logPaintProblem(inactivePaintCount, QStringLiteral("painter is not active, count:%1"), kPaintTag);
    if (m_pBufferPagePainter && m_pBufferPagePainter->isActive()) {
        painter->drawPixmap(mXOffset, 0, int(width()), int(height()), *m_pBufferPageBitmap, 0, sourceY, int(width()),
                            int(height()));
    } else {
        logPaintProblem(inactivePaintCount, QStringLiteral("m_pBufferPagePainter is not active, count:%1"), kPaintTag);
    }
}

void TQDrawSketchView::test()
{
    const QString tag = QStringLiteral("TQDrawSketchView::test ");
    CLog::log(QStringLiteral("size %1,%2, topoffset %3").arg(width()).arg(height()).arg(mTopOffset), tag);
    if (!m_pBufferPageBitmap) {
        CLog::log(QStringLiteral("buffer pixmap null"), tag);
        return;
    }
    CLog::log(QStringLiteral("buffer pixmap %1,%2, path size %3, is null %4, isActive %5")
                  .arg(m_pBufferPageBitmap->width()).arg(m_pBufferPageBitmap->height())
                  .arg(drawnPaths.size()).arg(m_pBufferPageBitmap->isNull())
                  .arg(m_pBufferPagePainter && m_pBufferPagePainter->isActive()),
              tag);
    // This line goes into the live buffer, not into a copy, and stays there until the buffer is
    // next cleared.
    if (m_pBufferPagePainter && m_pBufferPagePainter->isActive())
        m_pBufferPagePainter->drawLine(10, 0, 300, 400);

    const QString folder = QFileInfo(CLog::currentLogPath()).absolutePath();
    // One stamp names both pictures, so the buffer and its slice can be paired in the folder.
    const QString stamp = QString::number(currentTimeMillis());
    const QString path = QStringLiteral("%1/%2.png").arg(folder, stamp);
    if (m_pBufferPageBitmap->save(path, "PNG")) {
        CLog::log(QStringLiteral("save sketch view pixmpa %1 success").arg(path), tag);
    } else {
        CLog::log(QStringLiteral("save sketch view pximap %1 failed").arg(path), tag);
        const QImage image = m_pBufferPageBitmap->toImage();
        CLog::log(QStringLiteral("try image %1,%2...isNull %3").arg(image.width()).arg(image.height()).arg(image.isNull()),
                  tag);
        CLog::log(image.save(path, "PNG") ? QStringLiteral("save ok finally") : QStringLiteral("save error again"), tag);
    }

    // White shows the strokes that would otherwise lie on transparency. The inner block ends the
    // painter before the pixmap is saved.
    QPixmap slice{int(width()), int(height())};
    slice.fill(Qt::white);
    {
        QPainter painter(&slice);
        painter.drawPixmap(0, 0, *m_pBufferPageBitmap, 0, pageToVisible(mTopOffset - bufferTop()), slice.width(),
                           slice.height());
    }
    const QString miniPath = QStringLiteral("%1/%2_mini.png").arg(folder, stamp);
    CLog::log(slice.save(miniPath, "PNG") ? QStringLiteral("save temp sketch view pixmpa %1 success").arg(miniPath)
                                          : QStringLiteral("save temp sketch view pixmap %1 fialed").arg(miniPath),
              tag);
}
