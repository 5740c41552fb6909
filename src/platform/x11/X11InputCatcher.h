#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

// An invisible X window (class InputOnly, not managed by the window manager)
// over a part of the screen: it shows nothing and hides nothing, so the
// screen and any grab of it show what lies below, yet the pointer's presses,
// drags and releases there go to the target widget, as mouse events in the
// target's coordinates (to the target itself, not its children). A press
// keeps the pointer until its release, wherever the pointer goes meanwhile.
//
// It serves a translucent window without a compositing manager, which can
// only see through where its bounding shape leaves holes, and the X server
// never sends presses into those holes. Off X11 it does nothing.
class X11InputCatcher : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // The target owns the catcher.
    explicit X11InputCatcher(QWidget *target);
    ~X11InputCatcher() override;

    // The covered area in global (Qt) coordinates.
    void setGeometry(const QRect &global);
    QRect geometry() const { return m_geometry; }
    // Covers the area above every window there is; hide lets the pointer
    // through again.
    void show();
    void hide();
    bool isShown() const { return m_shown; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

private:
    void configure();

    QPointer<QWidget> m_target;
    quint32 m_window = 0;
    QRect m_geometry;
    bool m_shown = false;
};
