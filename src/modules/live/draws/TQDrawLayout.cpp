/*
 * Connects the board's layer views to a draw manager and composes frames into one lasting image.
 * getContentBitmap tries the full-screen camera, then a screen share, then a grab of the board
 * item, and otherwise repeats the last frame. A grab is asynchronous: its size and frame id are
 * stored until saveGrabBitmap paints the result, resets the changed flags and emits. Frames leave
 * through emitFrame, which copies the pixels for the receiver. The capture image is first created
 * in the board step, so the camera and share steps emit nothing before that.
 */
#include "modules/live/draws/TQDrawLayout.h"

#include "modules/live/draws/TQDrawBackgroundLayout.h"
#include "modules/live/draws/TQDrawForegroundLayout.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQDrawShadeView.h"
#include "modules/live/draws/TQDrawSketchView.h"
#include "modules/live/draws/TQDrawTemporalLayout.h"
#include "modules/live/draws/TQDrawTemporalView.h"
#include "modules/live/draws/TQDrawTouchView.h"
#include "utils/log/CLog.h"
#include "utils/TimedLock.h"

#include <QMetaMethod>
#include <QPainter>
#include <QQuickItem>
#include <QQuickItemGrabResult>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

const QString kCaptureTag = QStringLiteral("TQDrawLayout::getContentBitmap ");
// Large enough for any screen; keeps width x height x 4 within int.
constexpr int kMaxFrameSide = 16384;

// The frame's pixels in the memory order B, G, R, A whatever the image's
// native format and the host's byte order.
QImage bgraImage(const QImage &image)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // ARGB32 is one 32-bit number with alpha in the top byte, so little-endian memory reads B, G,
    // R, A.
    return image.convertToFormat(QImage::Format_ARGB32);
#else
    // RGBA8888 has a fixed byte order; exchanging red and blue turns it into B, G, R, A.
    return image.convertToFormat(QImage::Format_RGBA8888).rgbSwapped();
#endif
}

} // namespace

TQDrawLayout::TQDrawLayout()
{
    CLog::printf("TQDrawLayout::TQDrawLayout");
}

TQDrawLayout::~TQDrawLayout()
{
    // The two items were made by the board's QML scene; the guards keep a
    // scene that went first from being deleted twice.
    delete mShadeView.data();
    delete mTemporalLayout.data();
    delete mDrawManager;
    // The painter is open on the image and has to go before it.
    delete mCapturePainter;
    delete mCaptureImage;
}

void TQDrawLayout::init(TQDrawDataSourceInterface *dataSource, TQDrawTemporalView *temporalView,
                        TQDrawSketchView *sketchView, TQDrawShadeView *shadeView,
                        TQDrawTemporalLayout *temporalLayout, TQDrawTouchView *touchView, QSize boardSize,
                        TQDrawBackgroundLayout *backgroundLayout, TQDrawForegroundLayout *foregroundLayout,
                        QQuickItem *containerItem, QQuickItem *boardContainer, QQuickItem *drawLayoutItem)
{
    CLog::printf("TQDrawLayout::init QSize=(%d, %d)", boardSize.width(), boardSize.height());
    mDataSource = dataSource;
    mTemporalView = temporalView;
    mSketchView = sketchView;
    mShadeView = shadeView;
    mTemporalLayout = temporalLayout;
    mTouchView = touchView;
    mBoardSize = boardSize;
    mBackgroundLayout = backgroundLayout;
    mForegroundLayout = foregroundLayout;
    mContainerItem = containerItem;
    mBoardContainer = boardContainer;
    mDrawLayoutItem = drawLayoutItem;
    // A repeated init starts over with a new manager, and the touch view passed in is given the
    // new pointer below.
    delete mDrawManager;
    mDrawManager = new TQDrawManager;
    mDrawManager->init(dataSource, temporalLayout, shadeView, temporalView, sketchView, backgroundLayout,
                       foregroundLayout, containerItem, boardContainer, boardSize, kScreensPerPage);
    if (mTouchView)
        mTouchView->init(mDrawManager, boardSize.width(), boardSize.height(), false);
}

void TQDrawLayout::adjustViewSize(QSize size)
{
    mBoardSize = size;
    CLog::printf("TQDrawLayout::adjustViewSize w=%d,h=%d", size.width(), size.height());
    if (mDrawManager)
        mDrawManager->adjustVisibleSize(size);
    if (mTouchView)
        mTouchView->setViewSize(size.width(), size.height());
}

void TQDrawLayout::setDrawingEnabled(bool enabled, const std::string &hint)
{
    if (mTouchView)
        mTouchView->setDrawingEnabled(enabled, hint);
}

void TQDrawLayout::notifyPageTurnState(bool)
{
}

void TQDrawLayout::tickShadeCountdown()
{
    // The guarded pointer reads as null once the scene has destroyed the item. A hidden shade is
    // not ticked.
    if (mShadeView && mShadeView->isVisible())
        mShadeView->tick();
}

void TQDrawLayout::setVideoCardVisible(bool visible)
{
    CLog::log(QStringLiteral("video card player visible %1").arg(visible),
              QStringLiteral("TQDrawLayout::setVideoCardVisible "));
    mVideoCardVisible = visible;
}

void TQDrawLayout::setPPTAnimationVisibleHeight(int height)
{
    CLog::log(QStringLiteral("ppt player height %1").arg(height),
              QStringLiteral("TQDrawLayout::setPPTAnimationVisibleHeight "));
    const int visibleHeight = mDrawManager ? mDrawManager->visibleSize().height() : 0;
    // Converts from the manager's visible height to the board's: a height of 360 with 720 visible
    // and a board 1440 high gives 720. The product is taken in 64 bits and clamped, so it cannot
    // overflow int.
    if (visibleHeight > 0 && height != 0) {
        const qint64 scaled = qint64(height) * mBoardSize.height() / visibleHeight;
        mPptPlayerHeight = int(qBound<qint64>(INT_MIN, scaled, INT_MAX));
    } else {
        // Reached for a height of 0 or when no visible height is known. The absolute value of
        // INT_MIN does not fit an int, so INT_MAX stands in for it.
        mPptPlayerHeight = height == INT_MIN ? INT_MAX : std::abs(height);
    }
}

bool TQDrawLayout::hasFrame() const
{
    return mCaptureImage && !mCaptureImage->isNull();
}

bool TQDrawLayout::boardNeedsGrab() const
{
    const bool layerChanged = (mBackgroundLayout && mBackgroundLayout->isChanged()) ||
                              (mSketchView && mSketchView->isChanged()) ||
                              (mTemporalView && mTemporalView->isChanged()) ||
                              (mForegroundLayout && mForegroundLayout->isChanged()) ||
                              (mTemporalLayout && mTemporalLayout->isChanged());
    // The PPT animation player is still in view while its bottom lies below the top offset.
    const bool pptInView = mDrawManager && mPptPlayerHeight > mDrawManager->topOffset();
    // A share frame has been painted over the composed board, so a new grab is needed even if no
    // layer changed. A visible video card or a player in view asks for a grab whatever the layer
    // flags say.
    return layerChanged || mShareFrameCaptured || mVideoCardVisible || pptInView;
}

void TQDrawLayout::clearChangedFlags()
{
    if (mBackgroundLayout)
        mBackgroundLayout->setChanged(false);
    if (mSketchView)
        mSketchView->setChanged(false);
    if (mTemporalView)
        mTemporalView->setChanged(false);
    if (mForegroundLayout)
        mForegroundLayout->setChanged(false);
    if (mTemporalLayout)
        mTemporalLayout->setChanged(false);
    mShareFrameCaptured = false;
}

void TQDrawLayout::drawThumbnail()
{
    if (!mPreviewView)
        return;
    // Callers check hasFrame first, because the painter exists only together with the capture
    // image. A null picture leaves the earlier thumbnail in place.
    const QImage picture = mPreviewView->currentPicture();
    if (!picture.isNull())
        mCapturePainter->drawImage(QRect(0, 0, kThumbnailSize, kThumbnailSize), picture);
}

void TQDrawLayout::getContentBitmap(int width, int height, qlonglong frameId)
{
    // At the limit a frame takes 16384 x 16384 x 4 = 1073741824 bytes, which still fits the int
    // sizes used in emitFrame.
    if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) {
        CLog::error(QStringLiteral("refused frame size %1 x %2").arg(width).arg(height), kCaptureTag);
        return;
    }
    // 1. The camera in full screen.
    if (mPreviewView && mPreviewView->isFullScreen()) {
        const QImage picture = mPreviewView->currentPicture();
        // Without a camera picture the request falls through to the share and board steps.
        if (!picture.isNull()) {
            if (hasFrame()) {
                mCapturePainter->fillRect(mCaptureImage->rect(), Qt::white);
                // A 4:3 picture centred in the 1280 x 720 frame, with 160 pixels left free on
                // either side.
                mCapturePainter->drawImage(QRect(160, 0, 960, 720), picture);
                emitFrame(width, height, frameId);
            } else {
                CLog::log(QStringLiteral("get bit map null"), kCaptureTag);
            }
            return;
        }
    }
    // 2. A screen share, when its frame can be had in time.
    std::mutex *shareMutex = mShareScreenManager ? mShareScreenManager->frameMutex() : nullptr;
    if (shareMutex && mShareScreenManager->isSharing()) {
        // The lock is created open so that lockWithin can limit the wait to kShareLockMs; on a
        // timeout the frame is null and the board step takes over. Once taken, it is held to the
        // end of this block, so the frame is painted before the capture thread can get the mutex
        // again.
        std::unique_lock<std::mutex> lock(*shareMutex, std::defer_lock);
        const QImage frame = lockWithin(lock, kShareLockMs) ? mShareScreenManager->lastFrame() : QImage();
        if (!frame.isNull()) {
            if (hasFrame()) {
                mCapturePainter->fillRect(mCaptureImage->rect(), Qt::black);
                // Centred as well: 72 + 1136 + 72 = 1280.
                mCapturePainter->drawImage(QRect(72, 0, 1136, 720), frame);
                mShareFrameCaptured = true;
                emitFrame(width, height, frameId);
            } else {
                CLog::log(QStringLiteral("get bit map null"), kCaptureTag);
            }
            // The share picture starts at x = 72 and so reaches into the left column, which a
            // board grab does not cover. The flag has saveGrabBitmap whiten that column below the
            // thumbnail.
            mClearCameraColumn = true;
            return;
        }
    }
    // 3. The board, grabbed from the scene when something changed.
    if (boardNeedsGrab() && mGrabResult.isNull() && mDrawLayoutItem) {
        // Made once, at the size of the first request that gets here, and kept. The painter stays
        // open on it for all later frames.
        if (!mCaptureImage) {
            mCaptureImage = new QImage(width, height, QImage::Format_RGB32);
            mCaptureImage->fill(Qt::white);
            mCapturePainter = new QPainter(mCaptureImage);
            mCapturePainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        }
        QSharedPointer<QQuickItemGrabResult> grab = mDrawLayoutItem->grabToImage();
        if (grab) {
            // Holding the result keeps the grab alive until it is ready, and a non-null pointer
            // stops a second grab from starting meanwhile.
            mGrabResult = grab;
            mGrabWidth = width;
            mGrabHeight = height;
            mGrabFrameId = frameId;
            connect(grab.data(), &QQuickItemGrabResult::ready, this, &TQDrawLayout::saveGrabBitmap);
            // This request is answered later, from saveGrabBitmap, with the size and id stored
            // above.
            return;
        }
        // Not in a shown window: send what there is.
        CLog::error(QStringLiteral("grabToImage refused"), kCaptureTag);
    }
    // 4. Nothing changed, or a grab is on its way: the last frame again.
    if (!hasFrame()) {
        CLog::log(QStringLiteral("get bit map null"), kCaptureTag);
        return;
    }
    // A request that comes in during a grab is served here, so its id can be emitted before the
    // older one the grab carries.
    drawThumbnail();
    emitFrame(width, height, frameId);
}

void TQDrawLayout::saveGrabBitmap()
{
    // Being a public slot, this may be called with no grab under way.
    if (mGrabResult.isNull() || !hasFrame())
        return;
    try {
        const QImage grabbed = mGrabResult->image();
        // The board fills the frame to the right of the thumbnail column: 144 + 1136 = 1280.
        mCapturePainter->drawImage(QRect(kThumbnailSize, 0, 1136, 720), grabbed);
        drawThumbnail();
        if (mClearCameraColumn) {
            // The whole column below the thumbnail, down to the frame's last row.
            mCapturePainter->fillRect(QRect(0, kThumbnailSize, kThumbnailSize, 720 - kThumbnailSize), Qt::white);
            mClearCameraColumn = false;
        }
        // The result is released and the flags are reset before the emit, so a directly connected
        // receiver that asks for another frame finds no grab pending.
        mGrabResult.clear();
        clearChangedFlags();
        emitFrame(mGrabWidth, mGrabHeight, mGrabFrameId);
    } catch (...) {
        CLog::error(QStringLiteral("some trouble in grabToImage"), QStringLiteral("TQDrawLayout::saveGrabBitmap "));
    }
}

void TQDrawLayout::emitFrame(int width, int height, qlonglong frameId)
{
    // Nobody would free the buffer.
    if (!isSignalConnected(QMetaMethod::fromSignal(&TQDrawLayout::captureFrame)))
        return;
    // RGB32 holds B, G, R, 0xff in memory on little-endian hosts; another
    // size or byte order takes a converted copy.
    const QImage *frame = mCaptureImage;
    // Declared outside the if because frame may point to it until the rows are copied.
    QImage converted;
    if (mCaptureImage->size() != QSize(width, height) || Q_BYTE_ORDER != Q_LITTLE_ENDIAN) {
        // The image keeps the size of the first capture: another size is
        // scaled to, never read past.
        converted = bgraImage(mCaptureImage->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        frame = &converted;
    }
    const int rowBytes = width * 4;
    const int size = rowBytes * height;
    auto *data = static_cast<char *>(std::malloc(size_t(size)));
    if (!data) {
        CLog::error(QStringLiteral("no memory for a frame of %1 bytes").arg(size), kCaptureTag);
        return;
    }
    // Copying row by row packs the buffer tightly whatever the image's bytes per line. At 1280 x
    // 720 a row is 5120 bytes and the buffer 3686400.
    for (int y = 0; y < height; ++y)
        std::memcpy(data + qsizetype(y) * rowBytes, frame->constScanLine(y), size_t(rowBytes));
    emit captureFrame(data, size, frameId);
}
