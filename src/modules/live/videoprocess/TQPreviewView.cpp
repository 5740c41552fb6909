#include "modules/live/videoprocess/TQPreviewView.h"

#include <QPainter>

TQPreviewView::TQPreviewView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void TQPreviewView::paint(QPainter *painter)
{
    if (!mPicture.isNull())
        painter->drawImage(QRectF(0, 0, width(), height()), mPicture);
}

void TQPreviewView::deliverVideoFrame(const QImage &videoFrame)
{
    if (!isVisible())
        setVisible(true);
    mPicture = videoFrame.copy();
    update();
}
