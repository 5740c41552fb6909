/*
 * Turns the frames a player presents into a picture painted by a Qt Quick item. The player calls
 * the surface, which copies each frame and passes it to the view; the view stores it and asks for
 * a repaint, and paint draws whatever is stored then. A stop takes the same route to the view's
 * thread, where the stored picture is dropped or kept.
 */
#include "modules/live/player/TQVideoFrameView.h"

#include <QMetaObject>
#include <QPainter>
#include <QVideoSurfaceFormat>

// The surface a player renders into: it copies each frame to an image and
// hands it to the view on the view's thread.
class TQVideoFrameSurface : public QAbstractVideoSurface
{
public:
    explicit TQVideoFrameSurface(TQVideoFrameView *view)
        : mView(view)
    {
    }

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override
    {
        // Only frames in plain memory are offered, because present maps the pixels and copies
        // them; a texture handle gets an empty list.
        if (type != QAbstractVideoBuffer::NoHandle)
            return {};
        return {QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32, QVideoFrame::Format_ARGB32_Premultiplied};
    }

    bool present(const QVideoFrame &frame) override
    {
        // map is not const, so it needs its own QVideoFrame; this copy shares the buffer and costs
        // no pixels.
        QVideoFrame copy(frame);
        if (!copy.map(QAbstractVideoBuffer::ReadOnly))
            return false;
        const QImage::Format format = QVideoFrame::imageFormatFromPixelFormat(copy.pixelFormat());
        QImage image;
        // The inner QImage only borrows the mapped memory, so the deep copy must be made before
        // unmap.
        if (format != QImage::Format_Invalid)
            image = QImage(copy.bits(), copy.width(), copy.height(), copy.bytesPerLine(), format).copy();
        copy.unmap();
        if (image.isNull())
            return false;
        // Runs at once on the view's thread and is queued from any other, so the view may be gone
        // by then; the guarded pointer is tested inside the call.
        QMetaObject::invokeMethod(mView, [view = mView, image] {
            if (view)
                view->takeFrame(image);
        });
        return true;
    }

    void stop() override
    {
        QAbstractVideoSurface::stop();
        QMetaObject::invokeMethod(mView, [view = mView] {
            if (view)
                view->surfaceStopped();
        });
    }

private:
    QPointer<TQVideoFrameView> mView;
};

TQVideoFrameView::TQVideoFrameView(QQuickItem *parent)
    : TQPaintedItem(parent)
    , mSurface(new TQVideoFrameSurface(this))
{
    setFlag(ItemHasContents, true);
}

TQVideoFrameView::~TQVideoFrameView()
{
    if (mSurface->isActive())
        mSurface->stop();
    delete mSurface;
}

QAbstractVideoSurface *TQVideoFrameView::videoSurface() const
{
    return mSurface;
}

void TQVideoFrameView::setKeepLastFrame(bool keep)
{
    if (mKeepLastFrame == keep)
        return;
    mKeepLastFrame = keep;
    emit keepLastFrameChanged();
}

void TQVideoFrameView::clear()
{
    // The frame count stays as it is; frameShown is emitted because hasFrame notifies through it
    // too.
    mFrame = QImage();
    update();
    emit frameShown();
}

void TQVideoFrameView::takeFrame(const QImage &frame)
{
    mFrame = frame;
    ++mFrameCount;
    update();
    emit frameShown();
}

void TQVideoFrameView::surfaceStopped()
{
    if (!mKeepLastFrame)
        clear();
}

void TQVideoFrameView::paint(QPainter *painter)
{
    if (mFrame.isNull())
        return;
    // A 1920x1080 frame in an 800x600 item scales to 800x450 and is drawn at y = 75, leaving equal
    // bands above and below.
    QSizeF size = mFrame.size();
    size.scale(width(), height(), Qt::KeepAspectRatio);
    const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, mFrame);
}
