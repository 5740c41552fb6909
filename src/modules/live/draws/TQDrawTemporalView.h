#pragma once

#include "utils/widgets/TQPaintedItem.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <vector>

class QPixmap;
class TQPath;
class TQPenFactory;

// The board layer that shows what is being drawn and not yet committed: the
// draw manager's pending paths, handed over whole after every change. Long
// strokes stay cheap: the older part of the current stroke is frozen into a
// second pixmap and only the tail is drawn again; how many points may pile up
// before the next freeze follows the measured drawing times.
//
// A hand-over only says what changed; the drawing waits for the next frame
// (the polish of the window's next frame; without a window, until the draw
// manager ran out of actions), so a burst of hand-overs is drawn once. Paths that stay are not drawn again: a new path
// is drawn on top, and where a path went only its area is cleared and drawn
// again. Everything is drawn again after a scroll, a zoom or a freeze. The
// growing stroke is drawn at once, as the throttle lets it, so that a freeze
// takes the picture of the last update.
// The paths belong to the draw manager. GUI thread only.
class TQDrawTemporalView : public TQPaintedItem
{
    Q_OBJECT

public:
    static constexpr int kInitialMaxPointsPerLine = 500;
    static constexpr int kLeastMaxPointsPerLine = 30;

    explicit TQDrawTemporalView(QQuickItem *parent = nullptr);
    ~TQDrawTemporalView() override;

    void init(TQPenFactory *penFactory, const QSize &size);
    void setVisibleSize(const QSize &size);
    void updateContentPainterSize(int width, int height);
    void setPaths(const std::vector<TQPath *> &paths, int topOffset, int xOffset, float zoom);
    // The paths handed over last are about to be deleted without a new list:
    // nothing is drawn from them; the picture stays until the next hand-over.
    void releasePaths();
    // Shows `picture` scaled into `target` while a pasted picture uploads.
    void showPastePreview(QPixmap *picture, QRect target);
    void updateInContent();
    // Draws what the hand-overs since the last drawing changed.
    void drawPending();
    // Without a window there are no frames: the manager calls this when it
    // applied every action it had.
    void drawWithoutFrames();
    void paint(QPainter *painter) override;

    // Adjusts maxPointsPerLine from the times (ms) the last path took to copy
    // and to draw; `pointCount` is that copy's point count, for the log.
    void adaptToDrawingTimes(qint64 copyMs, qint64 drawMs, int pointCount);

    bool isChanged() const { return changed; }
    void setChanged(bool value) { changed = value; }

    int drawnBase() const { return mDrawnBase; }
    int lastPointCount() const { return mLastPointCount; }
    int maxPointsPerLine() const { return mMaxPointsPerLine; }
    int strokeId() const { return mStrokeId; }
    int strokePathCount() const { return mStrokePathCount; }
    // How often the content was drawn from scratch.
    int drawingsFromScratch() const { return mDrawingsFromScratch; }
    // The pictures as they are now (pending drawing done first).
    QImage contentImage() const;
    QImage uncompletedImage() const;

protected:
    void updatePolish() override;

private:
    // A path drawn into the content pixmap: which object, and the pixels its
    // drawing may have touched.
    struct Drawn
    {
        quint64 serial = 0;
        QRect bounds;
    };
    // What the drawn pixels depend on besides the paths.
    struct View
    {
        int topOffset = 0;
        int xOffset = 0;
        float zoom = 1.0f;
        QSize size;
        int base = 0;
        bool operator==(const View &other) const;
    };

    void deletePixmaps();
    void freezeStroke(const TQPath *first);
    void scheduleDrawing();
    // Draws from scratch, or only what changed since the last drawing.
    void drawAll();
    void drawChanges(const std::vector<TQPath *> &added, const QRegion &damage,
                     const std::vector<std::pair<TQPath *, QRect>> &kept);
    // Draws one path as it shows now; the pixels it may have touched.
    QRect drawPath(TQPath *path);
    QRect boundsOf(TQPath *copy) const;

    std::vector<TQPath *> paths;
    TQPenFactory *penFactory = nullptr;
    int topOffset = 0;
    int xOffset = 0;
    float zoom = 1.0f;
    QSize size;
    QPixmap *m_pContentPixmap = nullptr;
    QPainter *m_pContentPainter = nullptr;
    QPixmap *uncompletedPixmap = nullptr;
    QPainter *m_pUncompletedContentPainter = nullptr;
    int inactivePaintCount = 0;
    qint64 lastUpdateTime = 0;
    int mStrokeId = 0;
    int mStrokePathCount = 0;
    int mDrawnBase = 0;
    int mLastPointCount = 0;
    int mMaxPointsPerLine = kInitialMaxPointsPerLine;
    bool changed = true;

    // The paths the content pixmap shows, in drawing order, and for which view.
    std::vector<Drawn> mDrawn;
    View mDrawnView;
    // The content must be drawn from scratch (new pixmaps, a freeze).
    bool mRedrawAll = true;
    // Hand-overs wait to be drawn.
    bool mDrawPending = false;
    // False between releasePaths and the next hand-over.
    bool mPathsUsable = true;
    // Nothing was drawn on the uncompleted pixmap since it was cleared.
    bool mUncompletedBlank = true;
    // Times of the last path drawn, for the adaptation.
    qint64 mLastCopyMs = 0;
    qint64 mLastDrawMs = 0;
    int mLastCopyPoints = 0;
    int mDrawingsFromScratch = 0;
};
