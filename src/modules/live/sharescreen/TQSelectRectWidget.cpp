/*
 * Shows a frame around the part of the screen to share, lets the user move and size it, and during
 * a share lets the user draw inside it. Behaviour follows from a few flags: m_sharing, m_drawMode,
 * m_dragging and m_composited. updateMask turns them into the window's shape, its input region,
 * the input catcher and the compositor timer, so code that changes a flag has to call it
 * afterwards, usually with update() for the painting. Moves and resizes reach it through
 * updateRects. Tool bar clicks arrive as callbacks, and the share itself is left to the receivers
 * of the signals.
 */
#include "modules/live/sharescreen/TQSelectRectWidget.h"

#include "modules/live/sharescreen/CScreenRecordTool.h"
#include "platform/x11/X11InputCatcher.h"
#include "platform/x11/X11WindowShape.h"
#include "utils/log/CLog.h"
#include "utils/widgets/CustomLabel.h"
#include "utils/text/TextMetrics.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWindow>
#include <QtDebug>

namespace {

// The frame's size when first made: the share's frame width, and its height
// below the title bar.
constexpr int kInitialWidth = 820;
// The title bar's height is added to this in initUi, so the shared area starts at 820 x 520.
constexpr int kInitialShareHeight = 520;
// How often a share looks whether a compositor started or stopped.
constexpr int kCompositorCheckMs = 1000;

// Everything the frame's canvas may draw over: the whole desktop.
QSize desktopSize()
{
    // The virtual size spans all screens of the desktop, not just the primary one. Without a
    // screen the result is an invalid size.
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualSize() : QSize();
}

} // namespace

TQSelectRectWidget::TQSelectRectWidget(QWidget *classWindow, QWidget *parent)
    : QDialog(parent)
    , m_canvas(this)
    , m_pClassWindow(classWindow)
{
    initWindow();
    initUi();
    // Made after initUi, which already runs updateMask once; that is why updateMask tests this
    // pointer.
    m_pInputCatcher = new X11InputCatcher(this);
}

TQSelectRectWidget::~TQSelectRectWidget()
{
    qDebug() << "Destroy";
}

void TQSelectRectWidget::initWindow()
{
    // Gives the window an alpha channel, so with a compositor the unpainted inside shows the
    // desktop. Without one, updateMask has to cut the inside out instead.
    setAttribute(Qt::WA_TranslucentBackground, true);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowState(Qt::WindowActive);
}

void TQSelectRectWidget::initUi()
{
    buildUi();
    initDrawCanvas();
    // Needs the title bar from buildUi. Qt holds back the resize event of a hidden window until it
    // is shown, so the rectangles are worked out by hand on the next line.
    resize(kInitialWidth, m_pTitleBar->height() + kInitialShareHeight);
    updateRects();
}

void TQSelectRectWidget::buildUi()
{
    // One unit sets nearly all sizes below. m_unit keeps its earlier value when the layout unit
    // has no height.
    const int u = layoutUnit().height() > 0 ? layoutUnit().height() : m_unit;
    m_unit = u;
    m_minSide = 30 * u;
    const QSize desktop = desktopSize();
    // The size limits are read once, here, and are used only when the grip is dragged.
    m_maxWidth = desktop.width();
    m_maxHeight = desktop.height() - 3 * u;

    m_pTitleBar = new QWidget(this);
    m_pTitleBar->setFixedHeight(3 * u);
    // A plain widget paints its style sheet's background only when told to.
    m_pTitleBar->setAttribute(Qt::WA_StyledBackground, true);
    m_pTitleBar->setStyleSheet(QStringLiteral("background-color:qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, "
                                              "stop:0 #729BCB,stop:1 #3E629B)"));
    m_pDot = new QLabel(m_pTitleBar);
    m_pDot->setFixedSize(u, u);
    m_pDot->setStyleSheet(QStringLiteral("border-radius:%1px;border:none;background-color:#ff6321").arg(u / 2));
    m_pHint = new QLabel(QStringLiteral("蓝框中的内容将被共享"), m_pTitleBar);
    m_pHint->setStyleSheet(QStringLiteral("color:white"));
    m_pQuitIcon = new CustomLabel(m_pTitleBar);
    m_pQuitIcon->setScaledContents(true);
    m_pQuitIcon->setFixedSize(int(1.5 * u), int(1.5 * u));
    m_pQuitIcon->setPixmap(QPixmap(QStringLiteral(":/res/screen_share_menu/ic_quit.png")));
    m_pQuitIcon->setStyleSheet(QStringLiteral("background-color:#00000000"));
    m_pQuitText = new CustomLabel(m_pTitleBar);
    m_pQuitText->setText(QStringLiteral("退出共享"));
    m_pQuitText->setStyleSheet(QStringLiteral("background-color:#00000000;color:red"));
    // As wide as its text in the font it is drawn with, whenever that is set.
    m_pQuitText->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_pQuitIcon, &CustomLabel::clicked, this, &TQSelectRectWidget::onStopShareClick);
    connect(m_pQuitText, &CustomLabel::clicked, this, &TQSelectRectWidget::onStopShareClick);
    // The frame is the tool's callback, and the canvas is given the same tool, so both follow one
    // row of buttons.
    m_pTool = new CScreenRecordTool(this, m_pTitleBar);
    m_canvas.setDrawTool(m_pTool);

    auto *titleLayout = new QHBoxLayout(m_pTitleBar);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->addSpacing(u);
    titleLayout->addWidget(m_pDot);
    titleLayout->addWidget(m_pHint);
    titleLayout->addWidget(m_pTool);
    titleLayout->addWidget(m_pQuitIcon);
    titleLayout->addWidget(m_pQuitText);
    // The same margin at the right edge as before the dot at the left.
    titleLayout->addSpacing(u);

    m_pStartButton = new QPushButton(QStringLiteral("开始屏幕共享"), this);
    m_pStartButton->setFont(QFont(QStringLiteral("Microsoft YaHei"), 15));
    m_pStartButton->setFlat(true);
    m_pStartButton->setStyleSheet(
        QStringLiteral("background-color:#3A78E6;color:white;border:none;padding:%1px %2px").arg(u / 2).arg(u));
    connect(m_pStartButton, &QPushButton::clicked, this, &TQSelectRectWidget::onStartShareClick);

    m_pResizeGrip = new QLabel(this);
    m_pResizeGrip->setFixedSize(3 * u / 2, 3 * u / 2);
    m_pResizeGrip->setStyleSheet(QStringLiteral("border-image:url(:/res/live_menu/type_input_scale.png)"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTitleBar, 0, Qt::AlignTop);
    layout->addWidget(m_pStartButton, 0, Qt::AlignCenter);
    layout->addWidget(m_pResizeGrip, 0, Qt::AlignRight | Qt::AlignBottom);

    // Drawing needs a running share: mousePressEvent starts a stroke only while m_sharing is set.
    // onStartShareClick brings the item back.
    m_pTool->hideStartDraw();
}

void TQSelectRectWidget::initDrawCanvas()
{
    // Strokes are kept in screen coordinates, so the canvas covers the desktop rather than the
    // frame, and a drawing keeps its place on the screen when the frame moves.
    m_canvas.setCanvasSize(desktopSize());
    m_canvas.setPenColor(Qt::blue);
    m_canvas.initCanvas();
}

void TQSelectRectWidget::updateRects()
{
    if (!m_pTitleBar)
        return;
    const int title = m_pTitleBar->height();
    // The same area twice: m_innerRect in the window's coordinates for painting and masks,
    // m_shareRect in the screen's. A frame at (100, 50) of 820 x 562 with a 42 px title bar gives
    // (0, 42) and (100, 92), both 820 x 520.
    m_innerRect = QRect(0, title, width(), height() - title);
    m_shareRect = QRect(geometry().left(), geometry().top() + title, width(), height() - title);
    updateMask();
}

QRegion TQSelectRectWidget::edgeRegion() const
{
    constexpr int kLine = 2;
    QRegion shape(rect());
    // Cuts out the inside but leaves 2 px along its edge, the inner half of the 4 px line
    // paintEvent draws there. An 820 x 520 area loses 816 x 516. Button and grip lie in the hole
    // and are added back.
    shape -= m_innerRect.adjusted(kLine, kLine, -kLine, -kLine);
    if (m_pStartButton->isVisible())
        shape += m_pStartButton->geometry();
    shape += m_pResizeGrip->geometry();
    return shape;
}

void TQSelectRectWidget::updateMask()
{
    // Read afresh on every call; timerEvent compares against this value to notice a change.
    m_composited = X11WindowShape::compositorRunning();
    // Before a share the whole window is wanted, and with a compositor its transparency is enough;
    // only a share without one needs the cut shape.
    if (!m_sharing || m_composited) {
        clearMask();
    } else {
        // The title bar, the frame's blue line (4 px on the shared area's
        // edge), the grip, and what is drawn.
        QRegion shape = edgeRegion();
        // Left out during a drag, as in paintEvent, so shape and painting agree. mouseReleaseEvent
        // puts the drawing back.
        if (m_drawMode && !m_dragging)
            shape += m_canvas.paintedRegion(geometry()) & m_innerRect;
        setMask(shape);
    }
    // The bounding shape bounds the input too; within it, the shared area
    // lets presses through unless the teacher draws.
    if (m_sharing && !m_drawMode)
        X11WindowShape::setInputRegion(this, edgeRegion());
    else
        X11WindowShape::resetInputRegion(this);
    if (m_pInputCatcher) {
        // In this state the mask leaves the undrawn part of the shared area outside the window,
        // where presses cannot reach it. The catcher covers that area; with a compositor the
        // window is whole and needs no help.
        if (m_sharing && m_drawMode && !m_composited && isVisible() && X11WindowShape::isAvailable()) {
            m_pInputCatcher->setGeometry(m_shareRect);
            m_pInputCatcher->show();
        } else {
            m_pInputCatcher->hide();
        }
    }
    if (m_sharing && isVisible()) {
        // updateMask runs often, so a timer already going is kept. An id of 0 means none is
        // running.
        if (!m_compositorCheckTimer)
            m_compositorCheckTimer = startTimer(kCompositorCheckMs);
    } else if (m_compositorCheckTimer) {
        killTimer(m_compositorCheckTimer);
        m_compositorCheckTimer = 0;
    }
}

void TQSelectRectWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_compositorCheckTimer) {
        QDialog::timerEvent(event);
        return;
    }
    // A compositor that started or stopped changes whether a mask is needed at all, so shape and
    // painting are both renewed. Nothing is done on ticks without a change.
    if (X11WindowShape::compositorRunning() != m_composited) {
        updateMask();
        update();
    }
}

void TQSelectRectWidget::updateStrokeMask(const QPoint &globalPos)
{
    // An empty mask means the window is uncut, and painting alone shows the stroke; only the last
    // point is then noted.
    if (!mask().isEmpty()) {
        // Only where the last piece of the stroke went: the whole drawing
        // is too much to look at on every move. Wide enough for the eraser.
        constexpr int kReach = 12;
        // For a piece from (200, 300) to (210, 305) the box runs from (188, 288) to (222, 317).
        const QRect box =
            QRect(m_lastStrokePoint, globalPos).normalized().adjusted(-kReach, -kReach, kReach, kReach);
        const QRect local = box.translated(-geometry().topLeft());
        const QRegion painted = m_canvas.paintedRegion(box).translated(local.topLeft()) & m_innerRect;
        // The box is first taken out of the old mask, so that erased pixels disappear, then
        // refilled with what is painted there now. The edge is added again because the box may
        // have cut into the line or the grip.
        setMask((mask() - (local & m_innerRect)) + painted + edgeRegion());
    }
    // Kept up to date without a mask too, so the next piece starts at the right point if a mask
    // appears in mid-stroke.
    m_lastStrokePoint = globalPos;
}

QRect TQSelectRectWidget::screenGeometry() const
{
    // There is no window handle until the native window exists; the primary screen stands in for
    // it.
    QScreen *screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

void TQSelectRectWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Three looks for the inside: a faint dark fill and the drawing in drawing mode, a blue tint
    // before a share, and nothing at all during a share without drawing, so the desktop stays
    // clear.
    if (m_sharing && m_drawMode) {
        painter.setPen(QPen(Qt::red, 2, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        painter.setBrush(QColor(0, 0, 0, 30));
        painter.drawRect(m_innerRect);
        if (!m_dragging && m_canvas.hasLayers())
            m_canvas.paintLayers(&painter, geometry(), rect());
    } else if (!m_sharing) {
        painter.setPen(QPen(Qt::red, 2, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        painter.setBrush(QColor(28, 50, 84, 76));
        painter.drawRect(m_innerRect);
    }
    // Drawn last in every state, so the blue line covers the red outline of the rectangles above.
    painter.setPen(QPen(QColor(55, 127, 255, 255), 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(m_innerRect.topLeft(), m_innerRect.topRight());
    painter.drawLine(m_innerRect.bottomLeft(), m_innerRect.bottomRight());
    painter.drawLine(m_innerRect.topLeft(), m_innerRect.bottomLeft());
    painter.drawLine(m_innerRect.topRight(), m_innerRect.bottomRight());
    painter.end();
    QDialog::paintEvent(event);
}

void TQSelectRectWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Moves and resizes are computed from these two values for the whole gesture, so rounding or
    // limits in one step do not add up over the next ones.
    m_pressPos = event->globalPos();
    m_pressTopLeft = geometry().topLeft();
    const QPoint local = m_pressPos - m_pressTopLeft;
    // Strict comparisons: the grip's leftmost column and top row move the
    // frame.
    if (local.x() > width() - m_pResizeGrip->width() && local.y() > height() - m_pResizeGrip->height()) {
        // The grip is tested before drawing, so the frame can be resized in drawing mode too. With
        // a width of 820 and a grip of 21, x = 800 can resize and x = 799 cannot.
        m_resizing = true;
    } else if (m_drawMode && m_sharing && local.y() > m_pTitleBar->height()) {
        m_canvas.setPressed(true);
        m_canvas.setPressPoint(event->globalPos());
        m_lastStrokePoint = event->globalPos();
        m_canvas.onMousePress(event);
    } else {
        // Everything else moves the frame: the title bar at any time, and before a share the
        // inside as well.
        m_moving = true;
    }
}

void TQSelectRectWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_moving && !m_resizing && !m_drawMode)
        return;
    if (m_moving) {
        // Set on the first move, not on the press, so a plain click does not hide the drawing. Set
        // before move(), whose event leads to updateMask.
        m_dragging = true;
        QPoint topLeft = m_pressTopLeft + (event->globalPos() - m_pressPos);
        const QRect screen = screenGeometry();
        topLeft.setX(qMin(qMax(topLeft.x(), 0), screen.width() - width()));
        topLeft.setY(qMin(qMax(topLeft.y(), 0), screen.height() - height()));
        move(topLeft);
        update();
    } else if (m_resizing) {
        const QPoint size = event->globalPos() - m_pressTopLeft;
        // The pointer's distance from the frame's top left corner becomes the size, held between
        // m_minSide and the maximum. Width and height are those of the whole frame, title bar
        // included.
        int w = qMax(qMin(size.x(), m_maxWidth), m_minSide);
        int h = qMax(qMin(size.y(), m_maxHeight), m_minSide);
        // A frame too narrow for its height loses height, one too wide loses width. Both
        // corrections only shrink a side, so the maximum sizes still hold.
        if (float(w) / float(h) < m_minAspect)
            h = int(w / m_minAspect);
        if (float(w) / float(h) > m_maxAspect)
            w = int(h * m_maxAspect);
        // The resize event then runs updateRects, which renews rectangles and mask.
        resize(w, h);
    } else if (m_canvas.isPressed()) {
        m_canvas.onMouseMove(event);
        updateStrokeMask(event->globalPos());
    }
}

void TQSelectRectWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_moving = false;
        m_resizing = false;
    }
    const bool wasDragging = m_dragging;
    // Cleared before updateMask below, which would otherwise still leave the drawing out; the old
    // value is kept to know whether a drag has just ended.
    m_dragging = false;
    if (m_canvas.isPressed())
        m_canvas.onMouseRelease(event);
    // Builds the full mask again after the piecewise changes updateStrokeMask made during the
    // stroke.
    if (m_sharing && m_drawMode) {
        update();
        updateMask();
    } else if (wasDragging) {
        updateMask();
    }
    m_canvas.setPressed(false);
}

void TQSelectRectWidget::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    updateRects();
}

void TQSelectRectWidget::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    updateRects();
}

void TQSelectRectWidget::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_pStartButton->show();
    // The window is reused, so each showing starts as a fresh, unshared frame.
    m_sharing = false;
    m_resizing = false;
    m_moving = false;
    updateMask();
    if (m_pClassWindow) {
        // A nudge of one pixel, alternately wider and narrower, makes the
        // class window lay itself out again beside the frame.
        m_pClassWindow->move(0, 0);
        // The change is in the height. The sign flips each time, so a second showing takes back
        // what the first added.
        m_pClassWindow->setFixedSize(m_pClassWindow->width(), m_pClassWindow->height() + m_sizeToggle);
        m_sizeToggle = -m_sizeToggle;
    }
}

void TQSelectRectWidget::onStartShareClick()
{
    CLog::log(QStringLiteral("start screen share clicked"), CLog::tag("TQSelectRectWidget::onStartShareClick"));
    // The flag is set and the button hidden before updateMask, because edgeRegion would keep a
    // visible button in the shape. The signal goes last, when the frame already has its sharing
    // look.
    m_sharing = true;
    m_pStartButton->hide();
    m_pTool->showStartDraw();
    updateMask();
    update();
    emit startShare();
}

void TQSelectRectWidget::onStopShareClick()
{
    CLog::log(QStringLiteral("stop screen share clicked"), CLog::tag("TQSelectRectWidget::onStopShareClick"));
    // Runs the tool bar's own close handler, which calls back into onExitDrawClick: the drawing is
    // cleared, drawing mode ends and the buttons return to idle.
    m_pTool->itemCloseDrawClicked_slot();
    // QDialog answers close() on a visible dialog by calling reject(), which leads back here. The
    // flag makes that inner call hide the dialog; without it the two would call each other without
    // end.
    m_stopping = true;
    close();
    m_stopping = false;
    // stopShare is sent only if a share was running, while closeShareDialog below is sent either
    // way. m_sharing is still true while stopShare's receivers run.
    if (m_sharing) {
        emit stopShare();
        m_sharing = false;
    }
    updateMask();
    emit closeShareDialog();
}

void TQSelectRectWidget::reject()
{
    // Escape and a close request from the window system also arrive here and so take the full stop
    // path, the same as the quit button.
    if (m_stopping)
        QDialog::reject();
    else
        onStopShareClick();
}

void TQSelectRectWidget::changeDrawMode()
{
    CLog::log(QStringLiteral("change mode from %1").arg(m_drawMode ? 1 : 0), CLog::tag("TQSelectRectWidget::changeDrawMode"));
    // A toggle, so the caller has to check the mode first, as onRubberClick does.
    m_drawMode = !m_drawMode;
    updateMask();
    update();
}

void TQSelectRectWidget::onPenClick(bool red)
{
    CLog::log(QStringLiteral("clicked %1").arg(red ? 1 : 0), CLog::tag("TQSelectRectWidget::onPenClick"));
    // The eraser may have been the last tool, so the line type is set along with the colour.
    m_canvas.setDrawType(CScreenDraw::DRAW_LINE);
    m_canvas.setPenColor(red ? Qt::red : Qt::blue);
}

void TQSelectRectWidget::onStartDrawClick()
{
    CLog::log(QStringLiteral("clicked draw"), CLog::tag("TQSelectRectWidget::onStartDrawClick"));
    // Sets the mode instead of toggling it, so a repeated call changes nothing.
    m_drawMode = true;
    updateMask();
    update();
}

void TQSelectRectWidget::onExitDrawClick()
{
    CLog::log(QStringLiteral("clicked exit draw"), CLog::tag("TQSelectRectWidget::onExitDrawClick"));
    // Cleared before updateMask, so the old strokes do not enter the new shape.
    m_canvas.clearAll();
    m_drawMode = false;
    updateMask();
    update();
}

void TQSelectRectWidget::onRubberClick()
{
    CLog::log(QStringLiteral("clicked rubber"), CLog::tag("TQSelectRectWidget::onRubberClick"));
    // Erasing needs the mouse inside the frame, which only drawing mode gives.
    if (!m_drawMode)
        changeDrawMode();
    m_canvas.setDrawType(CScreenDraw::DRAW_ERASER);
}

void TQSelectRectWidget::onClearScreenClick()
{
    CLog::print(QStringLiteral("onClearScreenClick"));
    m_canvas.clearAll();
    // Drawing mode stays on; the shape is renewed because the cleared strokes may have been part
    // of it.
    updateMask();
    update();
}

void TQSelectRectWidget::onSingleChoiceClick()
{
    CLog::log(QStringLiteral("clicked single choice"), CLog::tag("TQSelectRectWidget::onSingleChoiceClick"));
    // The number tells the receiver which dialog is wanted: 1 single choice, 2 multiple choice, 3
    // count-down.
    emit openDialog(1);
}

void TQSelectRectWidget::onMutileChoiceClick()
{
    CLog::log(QStringLiteral("clicked multi choice"), CLog::tag("TQSelectRectWidget::onMutileChoiceClick"));
    emit openDialog(2);
}

void TQSelectRectWidget::onCountDownClick()
{
    CLog::log(QStringLiteral("clicked count down"), CLog::tag("TQSelectRectWidget::onCountDownClick"));
    emit openDialog(3);
}

void TQSelectRectWidget::onFullscreenClick()
{
    CLog::log(QStringLiteral("clicked full screen"), CLog::tag("TQSelectRectWidget::onFullscreenClick"));
    const QRect screen = screenGeometry();
    // A strip as high as the start button stays free above the frame. With a button 40 high, a
    // 1920 x 1080 screen gives a frame of 1920 x 1040. The limits of the resize grip do not apply
    // here.
    const int h = m_pStartButton->height();
    move(0, h);
    resize(screen.width(), screen.height() - h);
}
