/*
 * Creates a 1x1 input-only child of the root window, then moves, maps and unmaps it on request,
 * and turns the pointer events reported for it into QMouseEvents for the target. Those events
 * arrive through the application's native event filter, which picks them out by window id. A zero
 * m_window means there was no X11 connection at construction; the methods that talk to the server
 * then return early. Coordinates are multiplied by the target's device pixel ratio on the way to
 * the server and divided by it on the way back.
 */
#include "platform/x11/X11InputCatcher.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QtX11Extras/QX11Info>

#include <xcb/xcb.h>

namespace {

Qt::MouseButton buttonOf(quint8 detail)
{
    switch (detail) {
    case 1:
        return Qt::LeftButton;
    case 2:
        return Qt::MiddleButton;
    case 3:
        return Qt::RightButton;
    default:
        // The wheel (4 to 7) and extra buttons: not a press of a pen.
        return Qt::NoButton;
    }
}

// The buttons held and the modifiers in a core event's state, as they were
// before the event.
Qt::MouseButtons buttonsOf(quint16 state)
{
    Qt::MouseButtons buttons;
    if (state & XCB_BUTTON_MASK_1)
        buttons |= Qt::LeftButton;
    if (state & XCB_BUTTON_MASK_2)
        buttons |= Qt::MiddleButton;
    if (state & XCB_BUTTON_MASK_3)
        buttons |= Qt::RightButton;
    return buttons;
}

Qt::KeyboardModifiers modifiersOf(quint16 state)
{
    Qt::KeyboardModifiers modifiers;
    if (state & XCB_MOD_MASK_SHIFT)
        modifiers |= Qt::ShiftModifier;
    if (state & XCB_MOD_MASK_CONTROL)
        modifiers |= Qt::ControlModifier;
    if (state & XCB_MOD_MASK_1)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

} // namespace

X11InputCatcher::X11InputCatcher(QWidget *target)
    : QObject(target)
    , m_target(target)
{
    if (!QX11Info::isPlatformX11() || !QX11Info::connection())
        return;
    xcb_connection_t *connection = QX11Info::connection();
    m_window = xcb_generate_id(connection);
    // Values in the order of their mask bits.
    const quint32 values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
                                     | XCB_EVENT_MASK_BUTTON_MOTION};
    // The protocol demands depth 0 and border 0 of an input-only window. It starts unmapped, so it
    // catches nothing until show().
    xcb_create_window(connection, 0, m_window, xcb_window_t(QX11Info::appRootWindow()), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11InputCatcher::~X11InputCatcher()
{
    if (!m_window)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    xcb_connection_t *connection = QX11Info::connection();
    xcb_destroy_window(connection, m_window);
    xcb_flush(connection);
}

void X11InputCatcher::setGeometry(const QRect &global)
{
    if (global == m_geometry)
        return;
    m_geometry = global;
    configure();
}

void X11InputCatcher::configure()
{
    // An empty rectangle is remembered but not sent: the window keeps its last place and size, and
    // its mapping does not change.
    if (!m_window || m_geometry.isEmpty())
        return;
    const qreal ratio = m_target ? m_target->devicePixelRatioF() : 1.0;
    // At ratio 1.5 a width of 101 becomes 152 device pixels. Sizes stay at least 1 because the
    // server rejects 0; a negative x or y wraps in quint32 and is read back as signed.
    const quint32 values[] = {quint32(qRound(m_geometry.x() * ratio)), quint32(qRound(m_geometry.y() * ratio)),
                              quint32(qMax(1, qRound(m_geometry.width() * ratio))),
                              quint32(qMax(1, qRound(m_geometry.height() * ratio)))};
    xcb_connection_t *connection = QX11Info::connection();
    xcb_configure_window(connection, m_window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                             | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection);
}

void X11InputCatcher::show()
{
    if (!m_window || m_shown)
        return;
    m_shown = true;
    xcb_connection_t *connection = QX11Info::connection();
    // Raised at each show, since other windows may have been stacked above it while it was hidden.
    const quint32 above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection, m_window, XCB_CONFIG_WINDOW_STACK_MODE, above);
    xcb_map_window(connection, m_window);
    xcb_flush(connection);
}

void X11InputCatcher::hide()
{
    if (!m_window || !m_shown)
        return;
    m_shown = false;
    xcb_connection_t *connection = QX11Info::connection();
    xcb_unmap_window(connection, m_window);
    xcb_flush(connection);
}

bool X11InputCatcher::nativeEventFilter(const QByteArray &eventType, void *message, long *result)
{
    Q_UNUSED(result)
    if (!m_window || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only marks events sent by another client; without the mask those would match no
    // kind.
    const quint8 kind = event->response_type & 0x7f;
    if (kind != XCB_BUTTON_PRESS && kind != XCB_BUTTON_RELEASE && kind != XCB_MOTION_NOTIFY)
        return false;
    // Press, release and motion events share one layout.
    const auto *pointer = reinterpret_cast<const xcb_button_press_event_t *>(event);
    if (pointer->event != m_window)
        return false;
    if (!m_target)
        return true;

    // For a left press the state holds no button yet, so Left is added below; for its release the
    // state still holds Left, so it is taken out, as Qt expects.
    Qt::MouseButtons buttons = buttonsOf(pointer->state);
    Qt::MouseButton button = Qt::NoButton;
    QEvent::Type type = QEvent::MouseMove;
    if (kind != XCB_MOTION_NOTIFY) {
        button = buttonOf(pointer->detail);
        // Consumed without reaching the target, so the wheel does nothing over the covered area.
        if (button == Qt::NoButton)
            return true;
        type = kind == XCB_BUTTON_PRESS ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
        if (kind == XCB_BUTTON_PRESS)
            buttons |= button;
        else
            buttons &= ~button;
    }
    const qreal ratio = m_target->devicePixelRatioF();
    // At ratio 2 a root position of (300, 200) is (150, 100) in Qt; with the target's corner at
    // (100, 50), local is (50, 50).
    const QPointF global(pointer->root_x / ratio, pointer->root_y / ratio);
    const QPointF local = global - QPointF(m_target->mapToGlobal(QPoint(0, 0)));
    QMouseEvent mouse(type, local, local, global, button, buttons, modifiersOf(pointer->state));
    QCoreApplication::sendEvent(m_target, &mouse);
    return true;
}
