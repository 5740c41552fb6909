#include "utils/screenShot/CScreenShot.h"

#include "utils/CLog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

// Until the selection tool exists, the picture goes onto the drawing area.
constexpr bool kPasteInBlackBoard = false;

} // namespace

CScreenShot::CScreenShot(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
}

CScreenShot::~CScreenShot()
{
    CLog::printf("CScreenShot::~CScreenShot");
    emit screenshot_colsed_signal();
}

void CScreenShot::open()
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        // Window 0 is the whole desktop; the size is given so that platforms
        // without a desktop window grab the window that covers it.
        mDesktop = screen->grabWindow(0, 0, 0, desktop.width(), desktop.height());
        setGeometry(desktop);
    }
    show();
    // Escape and Enter must reach the tool, whatever had the keyboard.
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void CScreenShot::screenshot_grabClose_slot()
{
    close();
}

void CScreenShot::screenshot_grabComplete_slot(bool pasteInBlackBoard)
{
    CLog::print(QStringLiteral("save: %1,%2\nsize: %3x%4").arg(0).arg(0).arg(mDesktop.width()).arg(mDesktop.height()));
    mResult = mDesktop.copy();
    // Closing only schedules the deletion, so the result outlives the call.
    close();
    // A desktop that could not be grabbed has nothing to paste.
    if (mResult.isNull()) {
        CLog::printf("CScreenShot::screenshot_grabComplete_slot no picture of the desktop");
        return;
    }
    emit screenshot_grabDone_signal(&mResult, pasteInBlackBoard);
}

void CScreenShot::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        screenshot_grabClose_slot();
        return;
    }
    mLeftPressed = event->button() == Qt::LeftButton;
}

void CScreenShot::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !mLeftPressed)
        return;
    mLeftPressed = false;
    screenshot_grabComplete_slot(kPasteInBlackBoard);
}

void CScreenShot::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        screenshot_grabClose_slot();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        screenshot_grabComplete_slot(kPasteInBlackBoard);
        break;
    default:
        QWidget::keyPressEvent(event);
        break;
    }
}

void CScreenShot::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    if (mDesktop.isNull())
        painter.fillRect(rect(), QColor(0x98, 0xA4, 0xAF));
    else
        painter.drawPixmap(rect(), mDesktop);
    paintHint(painter);
}

// Without a tool bar yet, a line at the top says how to leave the frozen
// picture.
void CScreenShot::paintHint(QPainter &painter)
{
    QFont font = painter.font();
    font.setPointSize(14);
    painter.setFont(font);
    const QString hint = QStringLiteral("单击或按回车：截取整个屏幕，贴到讲义区　　按Esc或右键：退出截图");
    const QFontMetrics metrics(font);
    const int line = metrics.height();
    QRect band(0, 0, metrics.horizontalAdvance(hint) + 2 * line, 2 * line);
    band.moveCenter(QPoint(width() / 2, 2 * line));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 160));
    painter.drawRoundedRect(band, line / 2, line / 2);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, hint);
}
