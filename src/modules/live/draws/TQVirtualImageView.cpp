/*
 * Loads a picture from its path on the first visible paint or image() call, keeps it, and draws
 * the whole of it stretched to the view's rectangle.
 */
#include "modules/live/draws/TQVirtualImageView.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

TQVirtualImageView::TQVirtualImageView(TQVirtualView *parent)
    : TQVirtualView(parent)
{
}

TQVirtualImageView::~TQVirtualImageView() = default;

void TQVirtualImageView::setImagePath(const QString &path)
{
    mImagePath = path;
    // Dropping the picture is what makes image() load again, so setting the same path once more
    // also rereads it.
    mImage.reset();
}

void TQVirtualImageView::setImage(const QString &path, const QImage &picture)
{
    mImagePath = path;
    mImage = std::make_unique<QImage>(picture);
}

QString TQVirtualImageView::fileVersionKey(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return QString();
    return QStringLiteral("%1|%2|%3").arg(path).arg(file.size()).arg(file.lastModified().toMSecsSinceEpoch());
}

QImage *TQVirtualImageView::image()
{
    // Only a missing object triggers a load. A failed one leaves a null QImage here, which spares
    // a bad path from being read at every paint.
    if (!mImage)
        mImage = std::make_unique<QImage>(mImagePath);
    return mImage.get();
}

void TQVirtualImageView::paint(QPainter *painter, int yOffset)
{
    // Tested before image() is called, so that painting a hidden view does not load its picture.
    if (!mVisible)
        return;
    const QImage *picture = image();
    if (!picture || picture->isNull())
        return;
    painter->drawImage(QRectF(paintRect(yOffset)), *picture, QRectF(0, 0, picture->width(), picture->height()),
                       Qt::ColorOnly);
}
