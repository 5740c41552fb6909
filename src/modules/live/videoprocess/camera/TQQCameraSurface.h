#pragma once

#include <QAbstractVideoSurface>
#include <QVideoFrame>

// The Qt camera's viewfinder: takes only pixel formats QImage can hold and
// hands every presented frame on.
class TQQCameraSurface : public QAbstractVideoSurface
{
    Q_OBJECT

public:
    explicit TQQCameraSurface(QObject *parent = nullptr);

    QList<QVideoFrame::PixelFormat>
    supportedPixelFormats(QAbstractVideoBuffer::HandleType handleType = QAbstractVideoBuffer::NoHandle) const override;
    bool isFormatSupported(const QVideoSurfaceFormat &format) const override;
    bool start(const QVideoSurfaceFormat &format) override;
    void stop() override;
    bool present(const QVideoFrame &frame) override;

signals:
    // A copy of the presented frame, from the presenting thread.
    void frameAvailable(const QVideoFrame &frame);
};
