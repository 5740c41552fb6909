#pragma once

class QRegion;
class QWidget;

// The X server's input shape of a top-level window, apart from its bounding
// shape (QWidget::setMask), and whether a compositing manager runs. On other
// platforms there is no X server: nothing is set and nothing composites.
namespace X11WindowShape {

// The application runs on X11 and the server has the shape extension.
bool isAvailable();
// A compositing manager owns the screen's selection, so a translucent window
// shows what lies under it. False off X11.
bool compositorRunning();
// Presses reach the window only within region (widget coordinates); outside
// it they go to the windows below. The window must already be created.
void setInputRegion(QWidget *window, const QRegion &region);
// Input everywhere the window's bounding shape is.
void resetInputRegion(QWidget *window);

} // namespace X11WindowShape
