/*
 * Turns mouse drags and typed text into shapes kept in drawing order, and shows them through three
 * transparent layers. The stroke layer holds what is being drawn or moved, the result layer the
 * finished shapes, and the copy layer a pen stroke as it stood one move earlier. A press makes the
 * current shape, moves extend or rebuild its path, and the release hands it to m_shapes and the
 * result layer. Undo drops the last shape and rebuilds the result layer from that list. Mouse
 * input draws nothing until initCanvas has made the layers.
 */
#include "utils/screenShot/CScreenDraw.h"

#include "utils/log/CLog.h"
#include "utils/screenShot/CScreenDrawTool.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPenWidth = 2;
constexpr int kEraserWidth = 20;
constexpr int kInnerInset = 4;
constexpr int kRoundness = 10;

// The style is set before each drawing because shapes with different pens and composition modes
// share a layer's painter.
void drawShape(QPainter *painter, const CScreenDrawShape &shape)
{
    shape.applyStyle(painter);
    shape.drawOn(painter);
}

// A rounded rectangle whose corner radii are `roundness` percent of the
// shorter side, the same on both axes.
void addRoundedRect(QPainterPath *path, const QRectF &r, int roundness)
{
    qreal xRnd = roundness;
    qreal yRnd = roundness;
    // Qt::RelativeSize takes percentages of half of each side, so the longer side gets the smaller
    // number: 200 x 100 with 10 gives 5 and 10, which is 5 px on both axes. The height check keeps
    // an empty rectangle from dividing by zero.
    if (r.width() > r.height())
        xRnd = int(roundness * r.height() / r.width());
    else if (r.height() > 0)
        yRnd = int(roundness * r.width() / r.height());
    path->addRoundedRect(r, xRnd, yRnd, Qt::RelativeSize);
}

// Pen and eraser strokes: a path with no element yet starts at the last
// point. The eraser's press already moved its path to the press point, and a
// path holding only that move must not restart at where an earlier stroke
// ended.
void extendPolyline(QPainterPath *path, const QPoint &lastPoint, const QPoint &pos)
{
    if (path->elementCount() == 0)
        path->moveTo(lastPoint);
    path->lineTo(pos);
}

// A wedge-shaped shaft from the press point to the cursor and a two-barbed
// head a little beyond the cursor.
void addArrow(QPainterPath *path, const QPointF &from, const QPointF &to)
{
    // The angle points from the cursor back to the press, so adding along(theta, ...) goes
    // backwards and subtracting goes beyond the cursor. From (0,0) to (100,0) theta is pi, the tip
    // lies at (106,0), the notch at (94,0), and the shaft widens from a point to 8 at the cursor.
    const qreal theta = std::atan2(from.y() - to.y(), from.x() - to.x());
    const auto along = [](qreal angle, qreal length) {
        return QPointF(length * std::cos(angle), length * std::sin(angle));
    };

    const QPolygonF shaft({from, to + along(theta - M_PI / 2, 4), to + along(theta + M_PI / 2, 4), from});
    const QPointF tip = to - along(theta, 6);
    const QPointF notch = to + along(theta, 6);
    const QPolygonF head({tip, tip + along(theta + 0.6, 20), notch, tip + along(theta - 0.6, 20), tip});

    // Shaft and head overlap; the default odd-even rule could leave holes where they do.
    path->setFillRule(Qt::WindingFill);
    path->addPolygon(shaft);
    path->addPolygon(head);
}

} // namespace

void CScreenDraw::Layer::create(const QSize &size, bool antialiased)
{
    release();
    pixmap.reset(new QPixmap(size));
    pixmap->fill(Qt::transparent);
    painter.reset(new QPainter(pixmap.get()));
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

void CScreenDraw::Layer::release()
{
    // The painter has to end before the pixmap it paints on is destroyed.
    painter.reset();
    pixmap.reset();
}

// The layer keeps its painter open, and a pixmap cannot be filled while it is
// painted on, so it is cleared through that painter.
void CScreenDraw::Layer::clear()
{
    if (!painter)
        return;
    painter->save();
    // Source mode replaces the pixels, whereas blending transparent over them would change
    // nothing. The save and restore around it keep the pen and mode that a shape's style left on
    // the painter.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(pixmap->rect(), Qt::transparent);
    painter->restore();
}

CScreenDraw::CScreenDraw(QWidget *owner)
    : m_pOwner(owner)
{
}

CScreenDraw::~CScreenDraw()
{
    clearAll();
    releaseCanvas();
}

void CScreenDraw::initCanvas()
{
    // The layers are in desktop points; the background may hold more pixels.
    const QSize size = m_screenWidth > 0 && m_screenHeight > 0 ? QSize(m_screenWidth, m_screenHeight)
                                                               : m_background.size();
    m_strokeLayer.create(size, false);
    m_copyLayer.create(size, false);
    m_resultLayer.create(size, true);
}

// Only the layers go; m_shapes stays, so initCanvas followed by redraw(true) brings the drawing
// back. Until then presses and moves return early for want of a painter.
void CScreenDraw::releaseCanvas()
{
    CLog::log(QStringLiteral("release canvas"), QStringLiteral("%1 ").arg(QStringLiteral("CScreenDraw::releaseCanvas")));
    m_copyLayer.release();
    m_strokeLayer.release();
    m_resultLayer.release();
}

// Leaving the text tool commits what was typed. Choosing it while the editor is already open
// changes nothing in the editor, so text being typed is kept.
void CScreenDraw::setDrawType(int type)
{
    m_drawType = type;
    if (type != DRAW_TEXT) {
        commitText();
        return;
    }
    if (!m_pTextEdit) {
        CLog::error(QStringLiteral("text tool without a text editor"),
                    QStringLiteral("%1 ").arg(QStringLiteral("CScreenDraw::setDrawType")));
        return;
    }
    if (m_pTextEdit->isVisible())
        return;
    m_pTextEdit->clear();
    m_pTextEdit->move(m_selectRect.center());
    m_pTextEdit->show();
    m_pTextEdit->setFocus();
    repaintOwner();
}

void CScreenDraw::setShiftPressed(bool pressed)
{
    m_shiftPressed = pressed;
}

void CScreenDraw::onMousePress(QMouseEvent *event)
{
    if (!m_strokeLayer.painter)
        return;
    // Global positions are used directly as layer coordinates, so a layer's (0,0) stands for the
    // global origin.
    const QPoint pos = event->globalPos();
    switch (m_drawType) {
    case DRAW_RECT:
    case DRAW_ELLIPSE:
    case DRAW_LINE:
    case DRAW_ARROW:
        m_pCurrentShape.reset(new CScreenDrawShape(m_penColor, m_drawType, m_drawType == DRAW_ARROW, kPenWidth,
                                                   QPainter::CompositionMode_SourceOver));
        m_pCurrentShape->applyStyle(m_strokeLayer.painter.get());
        // The path stays empty here: this point is where the first move starts a line, and the
        // fixed corner or tail of the other shapes.
        m_lastPoint = pos;
        break;
    case DRAW_ERASER:
        m_pCurrentShape.reset(
            new CScreenDrawShape(Qt::transparent, DRAW_ERASER, false, kEraserWidth, QPainter::CompositionMode_Clear));
        m_pCurrentShape->applyStyle(m_resultLayer.painter.get());
        m_pCurrentShape->path->moveTo(pos);
        break;
    case DRAW_TEXT:
        // Pressing outside the editor ends the text and goes over to the pen, but this press
        // itself starts no stroke, as no current shape is made.
        commitText();
        setDrawType(DRAW_LINE);
        break;
    default:
        break;
    }
}

void CScreenDraw::onMouseMove(QMouseEvent *event)
{
    if (!m_pCurrentShape || !m_strokeLayer.painter)
        return;
    CScreenDrawShape *shape = m_pCurrentShape.get();
    const QPoint pos = event->globalPos();
    switch (shape->type) {
    case DRAW_RECT:
    case DRAW_ELLIPSE: {
        QRect inner;
        const QRect r = getRect(m_lastPoint, pos, m_shiftPressed, &inner);
        // Rebuilt from the press point at every move, which is why m_lastPoint is not advanced for
        // rectangles, ellipses and arrows as it is for pen and eraser.
        shape->path.reset(new QPainterPath);
        shape->innerPath.reset(new QPainterPath);
        if (shape->type == DRAW_RECT) {
            addRoundedRect(shape->path.get(), r, kRoundness);
            addRoundedRect(shape->innerPath.get(), inner, kRoundness);
        } else {
            shape->path->addEllipse(r);
            shape->innerPath->addEllipse(inner);
        }
        redraw(false);
        break;
    }
    case DRAW_LINE: {
        QPainterPath *path = shape->path.get();
        extendPolyline(path, m_lastPoint, pos);
        QPainter *copy = m_copyLayer.painter.get();
        copy->save();
        // Source mode copies transparent pixels too, so the copy layer becomes exactly the stroke
        // layer before the new segment. Only that segment is then drawn, so the work of a move
        // does not grow with the stroke.
        copy->setCompositionMode(QPainter::CompositionMode_Source);
        copy->drawPixmap(0, 0, *m_strokeLayer.pixmap);
        copy->restore();
        const int n = path->elementCount();
        if (n > 1) {
            shape->applyStyle(m_strokeLayer.painter.get());
            m_strokeLayer.painter->drawLine(QPointF(path->elementAt(n - 2)), QPointF(path->elementAt(n - 1)));
        }
        m_lastPoint = pos;
        repaintOwner();
        break;
    }
    case DRAW_ERASER: {
        extendPolyline(shape->path.get(), m_lastPoint, pos);
        // Erasing works on the result layer because the finished shapes are there. What it clears
        // comes back only when that layer is rebuilt from m_shapes.
        drawShape(m_resultLayer.painter.get(), *shape);
        redraw(false);
        m_lastPoint = pos;
        repaintOwner();
        break;
    }
    case DRAW_ARROW:
        shape->path.reset(new QPainterPath);
        addArrow(shape->path.get(), m_lastPoint, pos);
        redraw(false);
        break;
    default:
        break;
    }
}

void CScreenDraw::onMouseRelease(QMouseEvent *event)
{
    Q_UNUSED(event)
    if (m_pMovingShape) {
        // Reset before the redraw, so that the full rebuild runs and takes the moved shape back
        // into the result layer at its place in the order.
        m_pMovingShape = nullptr;
        redraw(true);
    }
    m_copyLayer.clear();
    if (!m_pCurrentShape)
        return;

    const QPainterPath &path = *m_pCurrentShape->path;
    // A pen stroke of one move from (10,10) to (11,10) has 2 elements and length 1 and is dropped;
    // a second move makes 3 elements and keeps it, however short.
    if (path.length() < 2 && path.elementCount() < 3) {
        // A click without a drag draws nothing. A tiny pen or eraser stroke
        // already touched the stroke or result layer: rebuild them without it.
        const bool touchedLayers = path.elementCount() > 1;
        // `path` refers into the shape freed here, so nothing may read it from this point on.
        m_pCurrentShape.reset();
        if (touchedLayers)
            redraw(true);
        return;
    }

    // The move leaves m_pCurrentShape null, so the redraw(false) after a pen stroke just clears
    // the stroke layer, the stroke now being on the result layer.
    m_shapes.push_back(std::move(m_pCurrentShape));
    const CScreenDrawShape &shape = *m_shapes.back();
    if (m_resultLayer.painter)
        drawShape(m_resultLayer.painter.get(), shape);
    repaintOwner();
    if (shape.type == DRAW_LINE)
        redraw(false);
    if (m_pDrawTool)
        m_pDrawTool->setUndoEnabled(true);
}

void CScreenDraw::undo()
{
    if (!m_shapes.empty()) {
        // Forgotten while the pointer is still valid, before pop_back deletes the shape.
        forgetShape(m_shapes.back().get());
        m_shapes.pop_back();
    }
    redraw(true);
    if (m_shapes.empty() && m_pDrawTool)
        m_pDrawTool->setUndoEnabled(false);
}

void CScreenDraw::clearAll()
{
    for (const auto &shape : m_shapes)
        forgetShape(shape.get());
    m_shapes.clear();
    m_strokeLayer.clear();
    m_resultLayer.clear();
    m_copyLayer.clear();
    repaintOwner();
}

void CScreenDraw::redraw(bool all)
{
    m_strokeLayer.clear();
    // While one shape is moved, the first full redraw builds the result layer without it and
    // records that in m_pRebuiltWithout. Later calls for the same shape skip the rebuild and
    // redraw only the stroke layer: with 50 shapes, 49 drawings once, then one for each move.
    if (all && m_resultLayer.painter
        && !(m_pMovingShape && m_pMovingShape == m_pRebuiltWithout)) {
        m_resultLayer.clear();
        // The order matters: an eraser stroke is a shape as well, and clears only what was drawn
        // before it.
        for (const auto &shape : m_shapes) {
            if (shape.get() != m_pMovingShape)
                drawShape(m_resultLayer.painter.get(), *shape);
        }
        m_pRebuiltWithout = m_pMovingShape;
    }
    if (m_strokeLayer.painter) {
        if (m_pCurrentShape && !m_pCurrentShape->path->isEmpty())
            drawShape(m_strokeLayer.painter.get(), *m_pCurrentShape);
        if (m_pMovingShape && !m_pMovingShape->path->isEmpty())
            drawShape(m_strokeLayer.painter.get(), *m_pMovingShape);
    }
    repaintOwner();
}

void CScreenDraw::commitText()
{
    // A hidden editor means there is nothing to commit, so repeated calls add no second shape.
    if (!m_pTextEdit || !m_pTextEdit->isVisible())
        return;

    const QString text = m_pTextEdit->toPlainText();
    if (!text.trimmed().isEmpty()) {
        std::unique_ptr<CScreenDrawShape> shape(
            new CScreenDrawShape(m_penColor, DRAW_TEXT, false, kPenWidth, QPainter::CompositionMode_SourceOver));
        QFont font = m_pTextEdit->font();
        // The point size is negative for a font sized in pixels; the editor's own font size then
        // stands.
        const qreal pointSize = m_pTextEdit->currentFont().pointSizeF();
        if (pointSize > 0)
            font.setPointSizeF(pointSize);
        shape->font = font;
        // The document margin is taken off so that the text lands where the editor showed it: a
        // 200 x 60 editor at (100,50) with margin 4 gives a box of 192 x 52 at (104,54).
        const int m = int(m_pTextEdit->document()->documentMargin());
        const QRect box(m_pTextEdit->x() + m, m_pTextEdit->y() + m, m_pTextEdit->width() - 2 * m,
                        m_pTextEdit->height() - 2 * m);
        shape->path->addRect(box);
        shape->text = text;
        m_shapes.push_back(std::move(shape));
        if (m_resultLayer.painter)
            drawShape(m_resultLayer.painter.get(), *m_shapes.back());
    }
    m_pTextEdit->hide();
    repaintOwner();
    if (m_pDrawTool)
        m_pDrawTool->onTextCommitted();
}

// Draws into m_background itself, and from the result layer alone: text still in the editor has to
// be committed first to appear.
void CScreenDraw::paintTo()
{
    if (!m_resultLayer.pixmap || m_background.isNull())
        return;
    // Over the whole picture, however many pixels it has per point.
    QPainter painter(&m_background);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter works in points on a pixmap with a pixel ratio: 3840 x 2160 at ratio 2 gives a
    // target of 1920 x 1080, which covers all the pixels.
    const QSizeF target = QSizeF(m_background.size()) / m_background.devicePixelRatioF();
    painter.drawPixmap(QRectF(QPointF(0, 0), target), *m_resultLayer.pixmap, QRectF(m_resultLayer.pixmap->rect()));
}

// Sides are coordinate differences, and shift cuts both to the shorter. From (10,10) to (110,60)
// with shift the result is 50 x 50 at (10,10), with an inner rectangle of 42 x 42 at (14,14). A
// drag with no width or height gets an empty inner rectangle.
QRect CScreenDraw::getRect(const QPoint &p0, const QPoint &p1, bool shift, QRect *inner)
{
    int width = std::abs(p1.x() - p0.x());
    int height = std::abs(p1.y() - p0.y());
    if (shift)
        width = height = std::min(width, height);
    const QRect r(std::min(p0.x(), p1.x()), std::min(p0.y(), p1.y()), width, height);
    if (inner) {
        *inner = (width > 0 && height > 0)
                     ? QRect(r.x() + kInnerInset, r.y() + kInnerInset, width - 2 * kInnerInset, height - 2 * kInnerInset)
                     : QRect(-1, -1, 0, 0);
    }
    return r;
}

void CScreenDraw::paintLayers(QPainter *painter) const
{
    // Drawn bottom to top, so the stroke in progress covers the finished shapes. Before initCanvas
    // there are no pixmaps and nothing is painted.
    for (const Layer *layer : {&m_resultLayer, &m_copyLayer, &m_strokeLayer}) {
        if (layer->pixmap)
            painter->drawPixmap(0, 0, *layer->pixmap);
    }
}

void CScreenDraw::paintLayers(QPainter *painter, const QRect &source, const QRect &target) const
{
    for (const Layer *layer : {&m_resultLayer, &m_copyLayer, &m_strokeLayer}) {
        if (layer->pixmap)
            painter->drawPixmap(target, *layer->pixmap, source);
    }
}

QRegion CScreenDraw::paintedRegion(const QRect &source) const
{
    QRegion region;
    // The copy layer is left out, as it holds an earlier state of the stroke layer.
    for (const Layer *layer : {&m_resultLayer, &m_strokeLayer}) {
        if (!layer->pixmap)
            continue;
        // The region counts from the top left of `source`: with `source` at (100,50), a pixel at
        // (110,60) appears at (10,10). An empty `source` copies the whole layer.
        const QImage part = layer->pixmap->copy(source).toImage();
        if (part.isNull())
            continue;
        // Mask pixels are set where the picture is opaque enough.
        region += QRegion(QBitmap::fromImage(part.createAlphaMask()));
    }
    return region;
}

// Existing layers keep their size; initCanvas has to follow for them to take this one.
void CScreenDraw::setCanvasSize(const QSize &size)
{
    m_screenWidth = size.width();
    m_screenHeight = size.height();
    m_background = QPixmap(size);
    m_background.fill(Qt::transparent);
}

// A shape about to be deleted must not stay referenced as the moving shape.
void CScreenDraw::forgetShape(const CScreenDrawShape *shape)
{
    if (m_pMovingShape == shape)
        m_pMovingShape = nullptr;
    // A new shape could be allocated at the freed address, and redraw would then take the result
    // layer as already built without it.
    if (m_pRebuiltWithout == shape)
        m_pRebuiltWithout = nullptr;
}

// update() only schedules a paint, so several calls while handling one event end in a single
// repaint.
void CScreenDraw::repaintOwner()
{
    if (m_pOwner)
        m_pOwner->update();
}
