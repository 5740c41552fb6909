#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

#include "modules/live/draws/TQDrawLayout.h"
#include "utils/widgets/TQPaintedItem.h"

// The teacher's camera preview ("videoPreview") and the students' pictures
// in image mode ("videoBitmapWidget"): the last picture delivered (a camera
// frame, a profile picture or the placeholder), stretched to the item. The
// board reads the current picture for its thumbnail and, while the camera
// fills the students' screens, for the whole frame. GUI thread only.
class TQPreviewView : public TQPaintedItem, public TQDrawLayout::CameraPreview
{
    Q_OBJECT

public:
    // The built-in picture shown when the camera is off.
    static constexpr const char *kPlaceholder = ":/res/icon_men";
    // Only this many delivered frames of an item are logged.
    static constexpr int kLoggedFrames = 30;

    explicit TQPreviewView(QQuickItem *parent = nullptr);
    ~TQPreviewView() override;
    TQPreviewView(const TQPreviewView &) = delete;
    TQPreviewView &operator=(const TQPreviewView &) = delete;

    void paint(QPainter *painter) override;

    // TQDrawLayout::CameraPreview.
    QImage currentPicture() const override;
    bool isFullScreen() const override { return mFullScreen; }
    // Set by the window while the camera fills the students' screens.
    void setFullScreen(bool fullScreen) { mFullScreen = fullScreen; }

    int deliveredFrames() const { return mDeliveredFrames; }

public slots:
    // Shows a copy of the picture (its pixels may be freed after the call)
    // and makes a hidden item visible.
    void deliverVideoFrame(const QImage &videoFrame);
    // The picture behind an address, from the resource cache or once it is
    // downloaded there, as a square of the current picture's width. A failed
    // download leaves the current picture.
    void showImageFromUrl(const QString &url);
    void showDefaultImage();

private:
    // Shows the cached file of `url` when it is there; false when it is not.
    bool showCachedImage(const QString &url);

    QPixmap *m_pPixmap = nullptr; // owned
    int mDeliveredFrames = 0;
    // Counts what was put on screen: a cached picture decoded meanwhile on a
    // worker thread does not replace a later frame.
    int mShownGeneration = 0;
    bool mFullScreen = false;
};
