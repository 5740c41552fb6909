/*
 * Builds a stroke as a polyline and makes scaled copies of it. setPoints feeds the painter path,
 * the point list and the extent together. The three copy methods only work out factor and offsets;
 * pointCopy transforms the points and feeds them into whatever emptyCopy returns, so a derived
 * kind rebuilds itself through its own setPoints.
 */
#include "modules/live/draws/TQPath.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

quint64 nextSerial()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

} // namespace

TQPath::Serial::Serial()
    : value(nextSerial())
{
}

TQPath::Serial::Serial(const Serial &)
    : value(nextSerial())
{
}

TQPath::Serial &TQPath::Serial::operator=(const Serial &)
{
    value = nextSerial();
    return *this;
}

TQPath::TQPath(int brushType, TQBrushColor colour, int width, int extra, int strokeId)
    : brush(brushType, colour, width, extra)
    , strokeId(strokeId)
{
}

TQPath::TQPath(const TQBrushStyle &brush, int strokeId)
    : brush(brush)
    , strokeId(strokeId)
{
}

TQPath::~TQPath() = default;

void TQPath::setPoints(const std::vector<TQPointWF> &newPoints)
{
    for (const TQPointWF &p : newPoints) {
        if (points.empty())
            moveTo(p.x, p.y);
        else
            lineTo(p.x, p.y);
        // Recorded after drawing, because the empty test above must still hold for the first
        // point. A later feed joins on with a line.
        recordPoint(p);
    }
}

TQPath *TQPath::emptyCopy() const
{
    return new TQPath(brush, strokeId);
}

TQPath *TQPath::pointCopy(size_t first, float fx, float ex, float dy, const QSize &reference) const
{
    std::vector<TQPointWF> moved;
    // The min keeps the unsigned subtraction from wrapping when first lies past the end; the copy
    // is then empty.
    moved.reserve(points.size() - std::min(first, points.size()));
    for (size_t i = first; i < points.size(); ++i) {
        const TQPointWF &p = points[i];
        TQPointWF q(p.x * fx + ex, (p.y + dy) * fx);
        q.refWidth = reference.isValid() ? reference.width() : p.refWidth;
        q.refHeight = reference.isValid() ? reference.height() : p.refHeight;
        moved.push_back(q);
    }
    TQPath *copy = emptyCopy();
    copy->setPoints(moved);
    return copy;
}

TQPath *TQPath::copyShifted(float dx, float dy, const QSize &target, float scale) const
{
    // From a canvas 800 wide to one 1600 wide at scale 1.5 the factor is 3: (10, 10) shifted by
    // (5, 5) goes to (35, 45), as dx is added after scaling and dy before.
    const float k = points.empty() ? 1 : canvasFactor(points.front().refWidth, target);
    return pointCopy(0, scale * k, dx, dy, target);
}

TQPath *TQPath::copyFromDrawn(float dx, float dy, float scale, const QSize &target)
{
    // A negative count cast to size_t would lie far past the end and copy nothing.
    drawnCount = std::max(0, drawnCount);
    const float k = points.empty() || !target.isValid() ? 1 : canvasFactor(points.front().refWidth, target);
    return pointCopy(size_t(drawnCount), scale * k, dx, dy, target);
}

TQPath *TQPath::copyRescaled(const QSize &target) const
{
    const float k = points.empty() ? 1 : canvasFactor(points.front().refWidth, target);
    return pointCopy(0, k, 0, 0, target);
}

void TQPath::recordPoint(const TQPointWF &p)
{
    TQPointWF copy(p.x, p.y);
    copy.refWidth = p.refWidth;
    copy.refHeight = p.refHeight;
    points.push_back(copy);
    trackExtent(p);
}

void TQPath::trackExtent(const TQPointWF &p)
{
    lastX = p.x;
    lastY = p.y;
    // Received coordinates are untrusted: keep the int conversion defined.
    const float clamped = std::max(float(INT_MIN / 2), std::min(float(INT_MAX / 2), p.y));
    const int y = static_cast<int>(clamped);
    // Half the int range leaves room for this 1. A y of 10.7 truncates to 10 and gives 9 and 11.
    minY = std::min(minY, y - 1);
    maxY = std::max(maxY, y + 1);
}

float TQPath::canvasFactor(int fromWidth, const QSize &target)
{
    if (fromWidth <= 0 || target.width() <= 0)
        return 1;
    return float(target.width()) / float(fromWidth);
}
