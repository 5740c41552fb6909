#pragma once

#include "utils/widgets/TQPaintedItem.h"

#include <QAbstractVideoSurface>
#include <QImage>
#include <QPointer>

class TQVideoFrameSurface;

// Shows the frames of a Qt Multimedia player (QML: MediaPlayer's
// videoOutput), scaled to fit, on any scene graph back-end, the software one
// included. The last frame stays when the player stops unless it is told
// to clear (keepLastFrame false). GUI thread; the player's frames may come
// from its own thread.
class TQVideoFrameView : public TQPaintedItem
{
    Q_OBJECT
    // What a player takes as its output.
    Q_PROPERTY(QAbstractVideoSurface *videoSurface READ videoSurface CONSTANT)
    Q_PROPERTY(bool keepLastFrame READ keepLastFrame WRITE setKeepLastFrame NOTIFY keepLastFrameChanged)
    // The frames shown so far; a test waits on it.
    Q_PROPERTY(int frameCount READ frameCount NOTIFY frameShown)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY frameShown)

public:
    explicit TQVideoFrameView(QQuickItem *parent = nullptr);
    ~TQVideoFrameView() override;

    QAbstractVideoSurface *videoSurface() const;
    bool keepLastFrame() const { return mKeepLastFrame; }
    void setKeepLastFrame(bool keep);
    int frameCount() const { return mFrameCount; }
    bool hasFrame() const { return !mFrame.isNull(); }

    // Drops the picture shown.
    Q_INVOKABLE void clear();
    // The picture shown, as the player gave it.
    QImage currentFrame() const { return mFrame; }

    void paint(QPainter *painter) override;

signals:
    void keepLastFrameChanged();
    void frameShown();

private:
    friend class TQVideoFrameSurface;
    void takeFrame(const QImage &frame);
    void surfaceStopped();

    TQVideoFrameSurface *mSurface = nullptr; // owned
    QImage mFrame;
    bool mKeepLastFrame = false;
    int mFrameCount = 0;
};
