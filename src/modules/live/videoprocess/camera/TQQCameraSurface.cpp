/*
 * Receives the frames a video producer presents and passes them on through a signal. start()
 * admits a stream only if QImage has a matching format and the frame size is not empty. After that
 * present() emits each valid frame, while an invalid one stops the surface.
 */
#include "modules/live/videoprocess/camera/TQQCameraSurface.h"

#include <QDebug>
#include <QVideoSurfaceFormat>

TQQCameraSurface::TQQCameraSurface(QObject *parent)
    : QAbstractVideoSurface(parent)
{
}

QList<QVideoFrame::PixelFormat> TQQCameraSurface::supportedPixelFormats(QAbstractVideoBuffer::HandleType handleType) const
{
    // Only frames in plain memory are offered; any other handle type gets an empty list.
    if (handleType != QAbstractVideoBuffer::NoHandle)
        return {};
    return {QVideoFrame::Format_RGB32,  QVideoFrame::Format_ARGB32,  QVideoFrame::Format_ARGB32_Premultiplied,
            QVideoFrame::Format_RGB565, QVideoFrame::Format_RGB555,  QVideoFrame::Format_CameraRaw,
            QVideoFrame::Format_NV12,   QVideoFrame::Format_YUYV,    QVideoFrame::Format_NV21,
            QVideoFrame::Format_IMC1,   QVideoFrame::Format_BGR555,  QVideoFrame::Format_BGR565,
            QVideoFrame::Format_BGR24,  QVideoFrame::Format_BGRA32_Premultiplied};
}

bool TQQCameraSurface::isFormatSupported(const QVideoSurfaceFormat &format) const
{
    return QVideoFrame::imageFormatFromPixelFormat(format.pixelFormat()) != QImage::Format_Invalid;
}

bool TQQCameraSurface::start(const QVideoSurfaceFormat &format)
{
    // Being listed above is not enough: Format_NV12 has no QImage format, so it is refused here.
    if (QVideoFrame::imageFormatFromPixelFormat(format.pixelFormat()) == QImage::Format_Invalid
        || format.frameSize().isEmpty())
        return false;
    return QAbstractVideoSurface::start(format);
}

void TQQCameraSurface::stop()
{
    QAbstractVideoSurface::stop();
}

bool TQQCameraSurface::present(const QVideoFrame &frame)
{
    if (!frame.isValid()) {
        qDebug() << "get invalid frame";
        stop();
        return false;
    }
    // Runs in the caller's thread, so directly connected slots finish before present() returns.
    emit frameAvailable(frame);
    return true;
}
