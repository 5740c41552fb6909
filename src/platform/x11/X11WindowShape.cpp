/*
 * Sets and clears a widget's input shape through the X server's shape extension. Both setters take
 * their connection from shapeConnection() and do nothing when it is null, and each flushes its
 * request at once.
 */
#include "platform/x11/X11WindowShape.h"

#include <QRegion>
#include <QWidget>
#include <QtX11Extras/QX11Info>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <vector>

namespace {

// Null off X11, without a connection or without the extension. The extension data is cached by xcb
// and belongs to the connection, so it is not freed here.
xcb_connection_t *shapeConnection()
{
    if (!QX11Info::isPlatformX11())
        return nullptr;
    xcb_connection_t *connection = QX11Info::connection();
    if (!connection)
        return nullptr;
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(connection, &xcb_shape_id);
    return shape && shape->present ? connection : nullptr;
}

} // namespace

bool X11WindowShape::isAvailable()
{
    return shapeConnection() != nullptr;
}

bool X11WindowShape::compositorRunning()
{
    return QX11Info::isPlatformX11() && QX11Info::isCompositingManagerRunning();
}

void X11WindowShape::setInputRegion(QWidget *window, const QRegion &region)
{
    xcb_connection_t *connection = shapeConnection();
    // winId() would create a native window as a side effect, so a widget without one is left
    // alone.
    if (!connection || !window || !window->testAttribute(Qt::WA_WState_Created))
        return;
    // The server counts device pixels.
    const qreal ratio = window->devicePixelRatioF();
    std::vector<xcb_rectangle_t> rects;
    for (const QRect &rect : region) {
        // Edges are rounded rather than sizes, so touching rectangles stay touching: at ratio 1.5,
        // one covering 0 to 2 ends before 5, and its neighbour from 3 starts at 5.
        const QRect device(QPoint(qRound(rect.x() * ratio), qRound(rect.y() * ratio)),
                           QPoint(qRound((rect.right() + 1) * ratio) - 1, qRound((rect.bottom() + 1) * ratio) - 1));
        rects.push_back(xcb_rectangle_t{int16_t(device.x()), int16_t(device.y()), uint16_t(device.width()),
                                        uint16_t(device.height())});
    }
    // An empty region sends no rectangles, which leaves the window with no input at all.
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(window->winId()), 0, 0, uint32_t(rects.size()), rects.data());
    // Now, not when the event loop next runs: a press may already be on its
    // way.
    xcb_flush(connection);
}

void X11WindowShape::resetInputRegion(QWidget *window)
{
    xcb_connection_t *connection = shapeConnection();
    if (!connection || !window || !window->testAttribute(Qt::WA_WState_Created))
        return;
    // A mask of None removes the input shape, unlike an empty one.
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, xcb_window_t(window->winId()), 0, 0,
                   XCB_NONE);
    xcb_flush(connection);
}
