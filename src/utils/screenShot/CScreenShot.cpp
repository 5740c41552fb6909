/*
 * Freezes the desktop as a picture, lets the user pull out a selection and annotate it, and hands
 * over the result. The constructor grabs the picture before the window is shown; open() then
 * covers the screen with it. A left press is classified into m_selectionHit and m_textBoxHit, and
 * the moves and the release that follow act on those values: they resize the selection, move a
 * text or pass the event to the drawing base. Completion flattens the annotations into
 * m_background, cuts the selection out and emits it. Closing deletes the object, so it must be
 * created with new.
 */
#include "utils/screenShot/CScreenShot.h"

#include "utils/log/CLog.h"
#include "utils/screenShot/CScreenShotTextEdit.h"
#include "utils/screenShot/CScreenShotTool.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {

constexpr int kMinSelectionSide = 10;
constexpr int kToolBarGap = 10;
// How far the text box's outline lies outside the box.
constexpr int kTextOutline = 4;
// How close to the selection's edge the text box may be moved or stretched.
constexpr int kTextMargin = 4;
constexpr int kMinTextWidth = 100;
const QColor kSelectionGreen(0, 255, 0, 127);

// The primary screen's picture. Window 0 is the whole desktop; the size is
// given so that platforms without a desktop window grab the window that
// covers it.
QPixmap grabPrimaryScreen(const QSize &desktopSize)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // The null pixmap returned here is what open() later tests before it refuses to show the tool.
    if (!screen || desktopSize.isEmpty())
        return QPixmap();
    return screen->grabWindow(0, 0, 0, desktopSize.width(), desktopSize.height());
}

CScreenShot::DesktopGrabber &desktopGrabber()
{
    static CScreenShot::DesktopGrabber grabber;
    return grabber;
}

} // namespace

// The constructor takes the picture, so a grabber has to be set before the tool is created. An
// empty one brings back grabPrimaryScreen().
void CScreenShot::setDesktopGrabber(DesktopGrabber grabber)
{
    desktopGrabber() = std::move(grabber);
}

CScreenShot::CScreenShot(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , CScreenDraw(this)
    , m_pSizeLabel(new QLabel)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QSize desktop = screen ? screen->geometry().size() : QSize();
    m_screenWidth = desktop.width();
    m_screenHeight = desktop.height();
    m_background = desktopGrabber() ? desktopGrabber()(desktop) : grabPrimaryScreen(desktop);
    setMouseTracking(true);

    // The order matters: initSelection() sets the pen colour that initUi() gives to the text box,
    // and the grab above must be there before initBackground() darkens it and initUi() creates the
    // canvas layers.
    initSelection();
    initBackground();
    initUi();
}

// Cancelling, completing and a failed open() all end in deletion, so the signal sent here reports
// the end of the tool in each case. After a completed grab it comes later than
// screenshot_grabDone_signal.
CScreenShot::~CScreenShot()
{
    CLog::printf("CScreenShot::~CScreenShot");
    emit screenshot_colsed_signal();
}

// On failure the object schedules its own deletion, so the caller must drop its pointer when this
// returns false.
bool CScreenShot::open()
{
    if (m_background.isNull()) {
        CLog::error(QStringLiteral("no picture of the desktop"), QStringLiteral("%1 ").arg(QStringLiteral("CScreenShot::open")));
        deleteLater();
        return false;
    }
    show();
    // Escape must reach the tool, whatever had the keyboard.
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    return true;
}

void CScreenShot::initSelection()
{
    // An empty rectangle off the desktop stands for "no selection yet": paintEvent() skips it,
    // Return replaces it with the whole desktop, and its handles lie out of the mouse's reach, so
    // the first left press counts as outside and starts a selection.
    m_selectRect = QRect(-10, -10, 0, 0);
    m_penColor = Qt::red;
}

void CScreenShot::initBackground()
{
    if (!m_background.isNull())
        m_backgroundImage = darkenImage(m_background.toImage());
    resize(m_screenWidth, m_screenHeight);
    move(0, 0);
}

void CScreenShot::initUi()
{
    m_pSizeLabel->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_pSizeLabel->setAttribute(Qt::WA_TranslucentBackground);
    // Readable over the darkened desktop.
    m_pSizeLabel->setStyleSheet(QStringLiteral("QLabel { color: white; }"));
    const QFontMetrics metrics = m_pSizeLabel->fontMetrics();
    const QString widest = QStringLiteral("10000x10000");
    // Sized once for a very wide text, so updateSizeLabel() can change the numbers without
    // resizing the label.
    m_pSizeLabel->resize(metrics.horizontalAdvance(widest), 2 * metrics.height());

    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);

    m_pTextBox = new CScreenShotTextEdit(this);
    m_pTextBox->resize(100, 40);
    QFont font = m_pTextBox->font();
    font.setPointSize(14);
    m_pTextBox->setFont(font);
    // The palette keeps the colour when the box is emptied for a new text.
    QPalette ink = m_pTextBox->palette();
    ink.setColor(QPalette::Text, m_penColor);
    m_pTextBox->setPalette(ink);
    m_pTextBox->setTextColor(m_penColor);
    m_pTextBox->hide();
    m_pTextEdit = m_pTextBox;

    m_pTool = new CScreenShotTool(this);
    m_pDrawTool = m_pTool;
    connect(m_pTool, &CScreenShotTool::screenShotClose_signal, this, &CScreenShot::screenshot_grabClose_slot);
    connect(m_pTool, &CScreenShotTool::screenShotComplete_signal, this, &CScreenShot::screenshot_grabComplete_slot);
    connect(m_pTool, &CScreenShotTool::screenShotMoveBack_signal, this, &CScreenShot::moveBack_slot);
    connect(m_pTool, &CScreenShotTool::screenShotDrawRectangle_signal, this, &CScreenShot::screenshot_drawRectangle_slot);
    connect(m_pTool, &CScreenShotTool::screenShotDrawEllipse_signal, this, &CScreenShot::screenshot_drawEllipse_slot);
    connect(m_pTool, &CScreenShotTool::screenShotDrawLine_signal, this, &CScreenShot::screenshot_drawLine_slot);
    connect(m_pTool, &CScreenShotTool::screenShotDrawEraser_signal, this, &CScreenShot::screenshot_drawEraser_slot);
    connect(m_pTool, &CScreenShotTool::screenShotDrawArrow_signal, this, &CScreenShot::screenshot_drawArrow_slot);
    connect(m_pTool, &CScreenShotTool::screenShotDrawText_signal, this, &CScreenShot::screenshot_drawText_slot);
    m_pTool->hide();

    initCanvas();
}

// Scales each colour channel to 60 percent, so 200 becomes 120, and makes every pixel opaque. The
// conversion to ARGB32 comes first because the loop reads each scan line as an array of QRgb.
QImage CScreenShot::darkenImage(const QImage &image)
{
    QImage dark = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < dark.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(dark.scanLine(y));
        for (int x = 0; x < dark.width(); ++x) {
            const QRgb pixel = line[x];
            line[x] = qRgba(int(qRed(pixel) * 0.6), int(qGreen(pixel) * 0.6), int(qBlue(pixel) * 0.6), 255);
        }
    }
    return dark;
}

// The two-point QRect constructor includes both corners, so the handle is 5 pixels wide: a centre
// at x = 100 covers 98 to 102.
QRect CScreenShot::handleRect(const QPoint &centre)
{
    return QRect(centre - QPoint(2, 2), centre + QPoint(2, 2));
}

// Unlike QRect::contains(), this accepts x + width and y + height too. The selection's right and
// bottom handles are centred on exactly those coordinates, so the edge belongs to the rectangle
// here.
bool CScreenShot::containsPoint(const QRect &rect, const QPoint &point)
{
    return point.x() >= rect.x() && point.x() <= rect.x() + rect.width() && point.y() >= rect.y()
           && point.y() <= rect.y() + rect.height();
}

// The order is a contract: hitTestSelection() returns the index, and updateCursor() and
// moveSelection() switch on it. 0 to 3 are the corners clockwise from the top left, 4 to 7 the
// edge middles clockwise from the top.
std::array<QRect, 8> CScreenShot::selectionHandles() const
{
    const int x = m_selectRect.x();
    const int y = m_selectRect.y();
    const int w = m_selectRect.width();
    const int h = m_selectRect.height();
    return {handleRect({x, y}),
            handleRect({x + w, y}),
            handleRect({x + w, y + h}),
            handleRect({x, y + h}),
            handleRect({x + w / 2, y}),
            handleRect({x + w, y + h / 2}),
            handleRect({x + w / 2, y + h}),
            handleRect({x, y + h / 2})};
}

std::array<QRect, 2> CScreenShot::textHandles() const
{
    const QRect outline = textBoxRect(kTextOutline);
    const int middle = outline.y() + outline.height() / 2;
    return {handleRect({outline.x(), middle}), handleRect({outline.x() + outline.width(), middle})};
}

// Handles are tested before the interior because their inner halves overlap it. The result is a
// handle index, kInside or kOutside; mouseMoveEvent() relies on the indices being smaller than
// kInside.
int CScreenShot::hitTestSelection(const QPoint &point) const
{
    const std::array<QRect, 8> handles = selectionHandles();
    for (int i = 0; i < int(handles.size()); ++i) {
        if (containsPoint(handles[i], point))
            return i;
    }
    return containsPoint(m_selectRect, point) ? kInside : kOutside;
}

int CScreenShot::hitTestTextBox(const QPoint &point) const
{
    if (!m_pTextBox->isVisible())
        return kNoTextBox;
    const std::array<QRect, 2> handles = textHandles();
    if (containsPoint(handles[0], point))
        return kTextLeftHandle;
    if (containsPoint(handles[1], point))
        return kTextRightHandle;
    // The border is a band from 5 pixels outside the box to its very edge. For a box at x = 100
    // with width 100, x from 95 to 100 and from 200 to 205 count as border at mid-height, once the
    // handles have been ruled out.
    if (containsPoint(textBoxRect(5), point) && !containsPoint(textBoxRect(-1), point))
        return kTextBorder;
    return kNoTextBox;
}

QRect CScreenShot::textBoxRect(int grow) const
{
    return m_pTextBox->geometry().adjusted(-grow, -grow, grow, grow);
}

// Tests the whole text rectangle, not the glyphs. Where texts overlap, the one stored first wins.
// The pointer still belongs to m_shapes.
CScreenDrawShape *CScreenShot::textShapeAt(const QPoint &point) const
{
    for (const auto &shape : m_shapes) {
        if (shape->type == DRAW_TEXT && shape->path->contains(QPointF(point)))
            return shape.get();
    }
    return nullptr;
}

// The selection's handles and a committed text take precedence; only the remaining values of
// m_selectionHit let the text box decide the cursor.
void CScreenShot::updateCursor()
{
    switch (m_selectionHit) {
    case 0:
    case 2:
        setCursor(Qt::SizeFDiagCursor);
        return;
    case 1:
    case 3:
        setCursor(Qt::SizeBDiagCursor);
        return;
    case 4:
    case 6:
        setCursor(Qt::SizeVerCursor);
        return;
    case 5:
    case 7:
        setCursor(Qt::SizeHorCursor);
        return;
    case kTextShape:
        setCursor(Qt::SizeAllCursor);
        return;
    default:
        break;
    }
    switch (m_textBoxHit) {
    case kTextLeftHandle:
    case kTextRightHandle:
        setCursor(Qt::SizeHorCursor);
        break;
    case kTextBorder:
        setCursor(Qt::SizeAllCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

void CScreenShot::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    if (event->button() == Qt::RightButton) {
        // A right click cancels the tool only outside the selection; inside it or on a handle it
        // does nothing more.
        m_selectionHit = hitTestSelection(pos);
        if (m_selectionHit == kOutside)
            closeAll();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;

    m_pressed = true;
    m_selectionHit = hitTestSelection(pos);
    if (m_selectionHit == kOutside) {
        // A new selection, pulled out by its bottom-right corner; what was
        // drawn stays on the canvas.
        m_selectRect = QRect(pos.x(), pos.y(), 1, 1);
        m_selectionHit = 2;
    }
    m_textBoxHit = hitTestTextBox(pos);
    updateCursor();

    if (m_selectionHit == kInside) {
        m_lastPoint = pos;
        // A committed text under the pointer comes first, then the border of the open text box,
        // and only then does a stroke begin. A press on a text therefore moves it whatever the
        // draw type is.
        if (CScreenDrawShape *text = textShapeAt(pos)) {
            m_selectionHit = kTextShape;
            m_pMovingShape = text;
        } else if (m_textBoxHit != kNoTextBox) {
            m_textBoxAtPress = m_pTextBox->geometry();
        } else {
            onMousePress(event);
        }
        return;
    }
    // moveSelection() computes from this copy, so it has to be taken after a new selection has
    // replaced the old one.
    m_selectionAtPress = m_selectRect;
    updateSizeLabel();
}

void CScreenShot::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    // Without a pressed button the move only reclassifies the point for the cursor, which works
    // because the constructor turned mouse tracking on. During a drag the classification of the
    // press is kept, so a fast pointer cannot lose its handle.
    if (!m_pressed) {
        m_selectionHit = hitTestSelection(pos);
        if (m_selectionHit == kInside) {
            if (textShapeAt(pos))
                m_selectionHit = kTextShape;
            else
                m_textBoxHit = hitTestTextBox(pos);
        }
        updateCursor();
        return;
    }

    CLog::log(QStringLiteral("mouse move after pressed %1,%2").arg(m_selectionHit).arg(m_textBoxHit),
              QStringLiteral("%1 ").arg(QStringLiteral("CScreenShot::mouseMoveEvent")));
    if (m_selectionHit >= 0 && m_selectionHit < kInside)
        moveSelection(pos);
    else if (m_selectionHit == kInside && m_textBoxHit != kNoTextBox)
        moveTextBox(pos);
    else if (m_selectionHit == kInside)
        onMouseMove(event);
    else if (m_selectionHit == kTextShape)
        moveTextShape(pos);
    update();
    updateSizeLabel();
}

void CScreenShot::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    if (m_selectionHit == kInside || m_selectionHit == kTextShape) {
        onMouseRelease(event);
        return;
    }
    // A plain click outside leaves a selection of 1x1, which grows to 10x10 here, to the right and
    // down from the clicked point.
    if (m_selectRect.width() < kMinSelectionSide)
        m_selectRect.setWidth(kMinSelectionSide);
    if (m_selectRect.height() < kMinSelectionSide)
        m_selectRect.setHeight(kMinSelectionSide);
    update();
    updateSizeLabel();
    placeToolBar();
}

// Qt sends press, release, double click and release. m_pressed stays false here, so the last
// release returns early and leaves this selection alone. On a 1600x900 desktop it is 800x450 at
// (400, 225).
void CScreenShot::mouseDoubleClickEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    m_selectRect = QRect(width() / 4, height() / 4, width() / 2, height() / 2);
    update();
    updateSizeLabel();
    placeToolBar();
}

void CScreenShot::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        closeAll();
        break;
    case Qt::Key_Shift:
        setShiftPressed(true);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The keyboard's way to the drawing area; before any selection it
        // takes the whole desktop.
        if (m_selectRect.width() <= 0 || m_selectRect.height() <= 0)
            m_selectRect = rect();
        screenshot_grabComplete_slot(false);
        break;
    default:
        QWidget::keyPressEvent(event);
        break;
    }
}

void CScreenShot::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift)
        setShiftPressed(false);
    else
        QWidget::keyReleaseEvent(event);
}

// The table of the eight handles: which two points span the new selection.
void CScreenShot::moveSelection(const QPoint &pos)
{
    // Each case pairs the dragged point with the fixed opposite corner of the selection as it was
    // at the press. With a selection of 200x100 at (100, 100), dragging handle 1 to (350, 80)
    // spans (350, 80) and (100, 200). Edge handles take only one coordinate from the pointer.
    // Because nothing accumulates, a drag past the opposite corner can be taken back.
    const QRect &s = m_selectionAtPress;
    const QPoint topLeft(s.x(), s.y());
    const QPoint bottomRight(s.x() + s.width(), s.y() + s.height());
    QPoint a;
    QPoint b;
    switch (m_selectionHit) {
    case 0:
        a = pos;
        b = bottomRight;
        break;
    case 1:
        a = pos;
        b = QPoint(s.x(), bottomRight.y());
        break;
    case 2:
        a = pos;
        b = topLeft;
        break;
    case 3:
        a = pos;
        b = QPoint(bottomRight.x(), s.y());
        break;
    case 4:
        a = QPoint(s.x(), pos.y());
        b = bottomRight;
        break;
    case 5:
        a = topLeft;
        b = QPoint(pos.x(), bottomRight.y());
        break;
    case 6:
        a = topLeft;
        b = QPoint(bottomRight.x(), pos.y());
        break;
    case 7:
        a = QPoint(pos.x(), s.y());
        b = bottomRight;
        break;
    default:
        return;
    }
    m_selectRect = getRect(a, b, false);
}

// Handles stretch the box, at least 100 wide and not past the selection;
// the border moves it, keeping its grip inside the selection.
void CScreenShot::moveTextBox(const QPoint &pos)
{
    const QRect &t = m_textBoxAtPress;
    const QRect &l = m_selectRect;
    switch (m_textBoxHit) {
    case kTextLeftHandle: {
        int left = qMax(pos.x(), l.x() + kTextMargin);
        int width = t.x() + t.width() - left;
        // The right edge stays fixed, and the minimum width wins over the pointer. A box at x =
        // 200 with width 150 dragged to 280 would be 70 wide, so it becomes 100 wide at x = 250.
        if (width < kMinTextWidth) {
            left = t.x() + t.width() - kMinTextWidth;
            width = kMinTextWidth;
        }
        m_pTextBox->move(left, t.y());
        m_pTextBox->fitToWidth(width);
        break;
    }
    case kTextRightHandle: {
        const int right = qMin(pos.x(), l.x() + l.width() - kTextMargin);
        m_pTextBox->fitToWidth(qMax(right - t.x(), kMinTextWidth));
        break;
    }
    case kTextBorder: {
        const int x = qMin(qMax(pos.x(), l.x() + kTextMargin), l.x() + l.width() - kTextMargin);
        const int y = qMin(qMax(pos.y(), l.y() + kTextMargin), l.y() + l.height() - kTextMargin);
        // m_lastPoint is still the press point, so the offset applies to the box as it was then. A
        // box at (200, 200) gripped at (210, 198) and dragged to (230, 198) lands at (220, 200).
        m_pTextBox->move(t.topLeft() + QPoint(x, y) - m_lastPoint);
        break;
    }
    default:
        break;
    }
}

void CScreenShot::moveTextShape(const QPoint &pos)
{
    if (!m_pMovingShape)
        return;
    const QPointF delta = pos - m_lastPoint;
    m_pMovingShape->path->translate(delta);
    if (m_pMovingShape->innerPath)
        m_pMovingShape->innerPath->translate(delta);
    // The path itself was shifted, so the next move must measure from here; keeping the press
    // point would add the earlier distance again.
    m_lastPoint = pos;
    redraw(true);
}

// Converts the selection from desktop points to pixels of the grab. With a grab 3840 wide on a
// desktop of 1920 points the factor is 2, and 300x200 at (100, 50) becomes 600x400 at (200, 100).
// A desktop width of zero gives factor 1 instead of a division by zero.
QRect CScreenShot::scaledSelection() const
{
    const float scale = m_screenWidth > 0 ? float(m_background.width()) / float(m_screenWidth) : 1.0f;
    return QRect(int(m_selectRect.x() * scale), int(m_selectRect.y() * scale), int(m_selectRect.width() * scale),
                 int(m_selectRect.height() * scale));
}

void CScreenShot::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // The grab may hold more pixels than the desktop has points.
    painter.drawImage(rect(), m_backgroundImage);

    if (m_selectRect.width() != 0 && m_selectRect.height() != 0) {
        // The bright original goes over the darkened picture, then the frame and handles, then the
        // annotations, so strokes cover the frame.
        painter.drawPixmap(m_selectRect, m_background, scaledSelection());
        painter.setPen(QPen(kSelectionGreen, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_selectRect);
        for (const QRect &handle : selectionHandles())
            painter.fillRect(handle, kSelectionGreen);
        if (m_resultLayer.pixmap) {
            for (const Layer *layer : {&m_resultLayer, &m_copyLayer, &m_strokeLayer}) {
                if (layer->pixmap)
                    painter.drawPixmap(m_selectRect, *layer->pixmap, m_selectRect);
            }
        }
    }

    if (m_pTextBox->isVisible()) {
        painter.setPen(QPen(Qt::red, 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(textBoxRect(kTextOutline));
        for (const QRect &handle : textHandles())
            painter.fillRect(handle, kSelectionGreen);
    }
}

void CScreenShot::updateSizeLabel()
{
    const QRect &l = m_selectRect;
    m_pSizeLabel->setText(QStringLiteral("%1x%2").arg(l.width()).arg(l.height()));
    const int labelHeight = m_pSizeLabel->height();
    // The label sits above the selection, or inside its top edge when there is no room. With a
    // label 30 high, a selection at y = 100 puts it at 70, one at y = 20 puts it at 20.
    m_pSizeLabel->move(l.x(), l.y() < labelHeight ? l.y() : l.y() - labelHeight);
    m_pSizeLabel->show();
}

// Centred under the selection; inside it, above its bottom edge, when the
// desktop has no room below.
void CScreenShot::placeToolBar()
{
    m_pTool->show();
    m_pTool->setFocus();
    const QRect &l = m_selectRect;
    int x = l.x() + l.width() / 2 - m_pTool->width() / 2;
    if (x <= 0)
        x = 0;
    int y = l.y() + l.height() + kToolBarGap;
    // With a height of 1080 and a bar 40 high, the limit is 1040. A selection ending at 1000 gives
    // 1020 and keeps the bar below, at 1010; one ending at 1030 gives 1050 and moves the bar
    // inside, to 980.
    if (l.y() + l.height() + 2 * kToolBarGap > height() - m_pTool->height())
        y = l.y() + l.height() - m_pTool->height() - kToolBarGap;
    m_pTool->move(x, y);
}

// The size label is a window without a parent, so closing the tool would not take it along. The
// final close() triggers the deletion through WA_DeleteOnClose.
void CScreenShot::closeAll()
{
    m_pTool->close();
    m_pSizeLabel->close();
    close();
}

void CScreenShot::grabSelection()
{
    // A selection reaching past the grab (a click at the desktop's edge)
    // takes what the grab has.
    const QRect source = scaledSelection() & m_background.rect();
    CLog::print(QStringLiteral("save: %1,%2\nsize: %3x%4")
                    .arg(m_selectRect.x())
                    .arg(m_selectRect.y())
                    .arg(m_selectRect.width())
                    .arg(m_selectRect.height()));
    // Returning here leaves m_result untouched; the completion slot sends its signal only if
    // m_result holds a picture.
    if (source.isEmpty()) {
        CLog::error(QStringLiteral("nothing of the desktop selected"),
                    QStringLiteral("%1 ").arg(QStringLiteral("CScreenShot::grabSelection")));
        return;
    }
    m_result = m_background.copy(source);
}

void CScreenShot::screenshot_grabClose_slot()
{
    closeAll();
}

// The open text has to be committed before paintTo() flattens the shapes, and paintTo() has to run
// before grabSelection(), which copies from m_background. Otherwise the text or all annotations
// would be missing from the result.
void CScreenShot::screenshot_grabComplete_slot(bool pasteInBlackBoard)
{
    commitText();
    paintTo();
    // Closing only schedules the deletion, so the result outlives the call.
    closeAll();
    grabSelection();
    // The signal carries a pointer to a member that dies with this object, so a receiver that
    // needs the picture longer must copy it.
    if (!m_result.isNull())
        emit screenshot_grabDone_signal(&m_result, pasteInBlackBoard);
}

void CScreenShot::moveBack_slot()
{
    undo();
}

void CScreenShot::screenshot_drawRectangle_slot()
{
    setDrawType(DRAW_RECT);
}

void CScreenShot::screenshot_drawEllipse_slot()
{
    setDrawType(DRAW_ELLIPSE);
}

void CScreenShot::screenshot_drawLine_slot()
{
    setDrawType(DRAW_LINE);
}

void CScreenShot::screenshot_drawEraser_slot()
{
    setDrawType(DRAW_ERASER);
}

void CScreenShot::screenshot_drawArrow_slot()
{
    setDrawType(DRAW_ARROW);
}

void CScreenShot::screenshot_drawText_slot()
{
    setDrawType(DRAW_TEXT);
}
