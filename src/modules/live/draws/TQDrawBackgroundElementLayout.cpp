/*
 * Lays out and paints one background element from up to three child views: the image and, with a
 * caption, a separator line and a text. initWithUserNameAndUrl must run first: without the image
 * view, setGeometry stores just the outer rectangle, and setImage and drawSelf do nothing. Child
 * rectangles are relative to the element; drawSelf shifts them by the element's left and top, less
 * the scroll offset.
 */
#include "modules/live/draws/TQDrawBackgroundElementLayout.h"

#include "modules/live/draws/TQVirtualImageView.h"
#include "modules/live/draws/TQVirtualLineView.h"
#include "modules/live/draws/TQVirtualTextView.h"
#include "utils/log/CLog.h"
#include "utils/text/OutsideText.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

// Measuring in setGeometry and painting in drawSelf share this font; with different ones the text
// would not fit its rectangle.
QFont captionFont()
{
    QFont font;
    font.setPixelSize(TQDrawBackgroundElementLayout::kCaptionPixelSize);
    return font;
}

} // namespace

TQDrawBackgroundElementLayout::TQDrawBackgroundElementLayout() = default;

TQDrawBackgroundElementLayout::~TQDrawBackgroundElementLayout() = default;

const QImage &TQDrawBackgroundElementLayout::placeholderImage()
{
    static const QImage placeholder(QStringLiteral(":/res/bg_default_live_class"));
    return placeholder;
}

void TQDrawBackgroundElementLayout::initWithUserNameAndUrl(const QString &caption, const QString &url,
                                                           const QRect &rect, int captionHeight)
{
    mCaption = caption;
    mUrl = url;
    CLog::printf("TQDrawBackgroundElementLayout::initWithUserNameAndUrl for text:(%s) url:%s left:%d,top:%d,width:%d,height:%d",
                 OutsideText::quoted(caption).toUtf8().constData(), OutsideText::quoted(url).toUtf8().constData(),
                 rect.left(), rect.top(), rect.width(),
                 rect.height());
    mImageView = std::make_unique<TQVirtualImageView>(this);
    if (!caption.isEmpty()) {
        mLineView = std::make_unique<TQVirtualLineView>(this);
        mLineView->setColor(Qt::gray);
        mTextView = std::make_unique<TQVirtualTextView>(this);
    }
    // Comes after the child views are made, because setGeometry places just those that exist.
    setGeometry(rect, captionHeight);
}

void TQDrawBackgroundElementLayout::setGeometry(const QRect &rect, int captionHeight)
{
    mWidth = rect.width();
    mHeight = rect.height();
    TQVirtualView::setRect(rect);
    if (!mImageView)
        return;
    if (!mLineView) {
        mImageView->setEdges(0, 0, mWidth, mHeight);
        return;
    }
    const float c = float(captionHeight);
    const float r = kCaptionRatio;
    // The line runs through the middle of the text band: a caption height of 100 gives text from
    // 20 to 100 and the line at 60.
    const int line = int(c * r + c * (1 - r) / 2);
    mLineView->setEdges(0, line, mWidth, line + 1);
    const int w = QFontMetrics(captionFont()).horizontalAdvance(mCaption);
    // Negative when the caption is wider than the element: width 100 and text 140 give -20 to 120.
    const int x = int(mWidth / 2.0 - w / 2.0);
    mTextView->setEdges(x, int(c * r), x + w, int(c * r + c * (1 - r)));
    mTextView->setText(mCaption);
    mImageView->setEdges(0, captionHeight, mWidth, mHeight);
}

void TQDrawBackgroundElementLayout::setImage(const QString &path)
{
    if (mImageView && !path.isEmpty())
        mImageView->setImagePath(path);
}

void TQDrawBackgroundElementLayout::setImage(const QString &path, const QImage &picture)
{
    // The path is set even with a null picture, because the background layer finds waiting views
    // by it once decoding ends.
    if (mImageView && !path.isEmpty())
        mImageView->setImage(path, picture);
}

bool TQDrawBackgroundElementLayout::isVisibleIn(int y, int height) const
{
    const int t = top;
    const int b = top + mHeight;
    // The first two tests are strict, so the last one catches an element that fills the band
    // exactly or reaches past both ends.
    return (y < b && b < y + height) || (y < t && t < y + height) || (t <= y && b >= y + height);
}

void TQDrawBackgroundElementLayout::drawSelf(QPainter *painter, int yOffset)
{
    if (!mImageView)
        return;
    const QPoint shift(left, top - yOffset);
    CLog::printf("TQDrawBackgroundElementLayout::drawSelf mImageSrc=%s", mImageView->imagePath().toUtf8().constData());
    const QImage *image = mImageView->image();
    const QRectF imageRect(mImageView->rect().translated(shift));
    if (!image || image->isNull()) {
        CLog::printf("TQDrawBackgroundElementLayout::drawSelf image isNull path=%s",
                     mImageView->imagePath().toUtf8().constData());
        painter->drawImage(imageRect, placeholderImage());
    } else {
        painter->drawImage(imageRect, *image);
    }
    if (mLineView)
        mLineView->paint(painter, yOffset);
    if (mTextView) {
        const QRect textRect = mTextView->rect().translated(shift);
        painter->save();
        // White hides the separator behind the text, leaving it visible on both sides, so the line
        // has to be painted first.
        painter->fillRect(textRect, Qt::white);
        painter->setPen(Qt::black);
        painter->setFont(captionFont());
        painter->drawText(textRect, Qt::AlignCenter, mCaption);
        painter->restore();
    }
}
