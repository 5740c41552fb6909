#include "utils/screenShot/CScreenShot.h"

#include "utils/CLog.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

CScreenShot::CScreenShot(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

CScreenShot::~CScreenShot()
{
    CLog::printf("CScreenShot::~CScreenShot");
    emit screenshot_colsed_signal();
}

void CScreenShot::open()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen) {
        mDesktop = screen->grabWindow(0);
        setGeometry(screen->geometry());
    }
    show();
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
    emit screenshot_grabDone_signal(&mResult, pasteInBlackBoard);
}

void CScreenShot::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.drawPixmap(rect(), mDesktop);
}
