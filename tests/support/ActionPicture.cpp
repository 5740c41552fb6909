/*
 * Paints board actions into an image. renderActions first replays the list to find which lines and
 * circles remain after the saves and restores, then hands each to the painter for its type. Both
 * painters scale from the action's own canvas width to the image width and share the same pen and
 * fill rules.
 */
#include "ActionPicture.h"

#include "actions/TQBrushColor.h"
#include "actions/TQDrawingAction.h"
#include "actions/drawing/TQDrawActionDrawCircle.h"
#include "actions/drawing/TQDrawingActionLine.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace {

QPen penFor(const TQBrushStyle &brush)
{
    QPen pen(QColor(QString::fromStdString("#" + brushColorToArgbString(brush.colour))), 2);
    if (brush.type == 0)
        pen.setStyle(Qt::DashLine);
    else if (brush.type == TQBrushStyle::kEraserTextType)
        pen.setStyle(Qt::DotLine);
    return pen;
}

// The alpha is replaced whatever the table gives: 0xCC is 204 of 255, so fills let 20 percent of
// what lies below show through.
QColor fillFor(const TQBrushStyle &brush)
{
    QColor colour(QString::fromStdString("#" + brushColorToArgbString(brush.colour)));
    colour.setAlpha(0xCC);
    return colour;
}

void paintLine(QPainter &p, const TQDrawingActionLine &line, double width)
{
    // Without a canvas width there is no scale, and the division below would be by zero.
    if (line.canvasWidth <= 0)
        return;
    const double scale = width / line.canvasWidth;
    QPolygonF polygon;
    for (const TQPointW &point : line.points)
        polygon << QPointF(point.x * scale, (double(point.y) + line.topOffset) * scale);
    p.setPen(penFor(line.brush));
    if (line.alphaFlag) {
        p.setBrush(fillFor(line.brush));
        p.drawPolygon(polygon);
    } else {
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(polygon);
    }
}

void paintCircle(QPainter &p, const TQDrawActionDrawCircle &circle, double width)
{
    if (circle.canvasWidth <= 0)
        return;
    constexpr double kFullTurn = 62831.853071795864;
    const double scale = width / circle.canvasWidth;
    const QRectF rect((double(circle.centreX) - circle.radius) * scale,
                      (double(circle.centreY) - circle.radius + circle.topOffset) * scale, 2.0 * circle.radius * scale,
                      2.0 * circle.radius * scale);
    // Angles grow clockwise on the screen; Qt's grow anticlockwise. The board
    // sweeps from the start anticlockwise on the screen to the end (a sweep
    // of 0 or less), 62831 at the end being the full turn.
    double sweep = double(circle.endAngle) - circle.startAngle;
    // From 0 to 15708, a positive difference, becomes 15708 - 62831.85 = -47123.85, three quarters
    // of a turn; from 15708 to 0 stays -15708, one quarter.
    if (circle.endAngle == 62831)
        sweep = -kFullTurn;
    else if (sweep > 0)
        sweep -= kFullTurn;
    // Qt takes angles in sixteenths of a degree: 15708 is 90 degrees, so 1440. The minus signs at
    // the calls reverse the direction.
    const auto sixteenths = [](double value) { return int(value / 10000 * 180 / 3.141592653589793 * 16); };
    p.setPen(penFor(circle.brush));
    p.setBrush(circle.filled ? QBrush(fillFor(circle.brush)) : QBrush(Qt::NoBrush));
    // As the board paints it: a full filled turn is an ellipse, without the
    // radius line a pie just short of 360 degrees would have.
    if (circle.filled && std::fabs(sweep) >= 62831)
        p.drawEllipse(rect);
    else if (circle.filled)
        p.drawPie(rect, -sixteenths(circle.startAngle), -sixteenths(sweep));
    else
        p.drawArc(rect, -sixteenths(circle.startAngle), -sixteenths(sweep));
}

} // namespace

QImage renderActions(const std::vector<TQDrawingAction *> &actions, QSize size)
{
    std::vector<const TQDrawingAction *> committed;
    std::vector<const TQDrawingAction *> shown;
    // Line, save, circle, restore leaves the line. A restore before any save empties the picture,
    // since committed starts empty.
    for (const TQDrawingAction *a : actions) {
        if (a->type == 0 || a->type == 1)
            shown.push_back(a);
        else if (a->type == 2)
            committed = shown;
        else if (a->type == 3)
            shown = committed;
    }
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Only types 0 and 1 got into shown, so the else branch always holds a circle. Later actions
    // cover earlier ones.
    for (const TQDrawingAction *a : shown) {
        if (a->type == 0)
            paintLine(p, *static_cast<const TQDrawingActionLine *>(a), size.width());
        else
            paintCircle(p, *static_cast<const TQDrawActionDrawCircle *>(a), size.width());
    }
    return image;
}
