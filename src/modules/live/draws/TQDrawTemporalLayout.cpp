/*
 * Shows the board's passing items (edit handles, pointer, blackboard) as virtual child views drawn
 * into one off-screen picture, which paint() puts on screen. A change usually finds a child by its
 * tag, adds, moves or removes it, and then calls updateInContent() to render the children afresh.
 * Tags are therefore the children's identity and must be unique. setVisibleSize() creates the
 * picture through createContent(); while there is no content painter, an update only logs an
 * error.
 */
#include "modules/live/draws/TQDrawTemporalLayout.h"

#include "modules/live/draws/TQBlackboardView.h"
#include "modules/live/draws/TQBoardSize.h"
#include "modules/live/draws/TQLayerPainting.h"
#include "modules/live/draws/TQPointW.h"
#include "modules/live/draws/TQVirtualImageView.h"
#include "utils/log/CLog.h"

#include <QPainter>

#include <algorithm>

namespace {

// A pointer's resource path, the side of its square, and an id by which updatePointer() notices a
// change of picture. Ids must differ between pictures; 0 stands for none.
struct PointerPicture
{
    const char *path;
    int id;
    int side;
};

// The code changes only the size: on a board 1600 wide, 41 gives 80, 27 gives 94 and an unlisted
// code 20. The id stays the same, so a new width doesn't reload the picture.
PointerPicture eraserPicture(int widthCode, int w)
{
    int side = w / 80;
    if (widthCode == 3 || widthCode == 41)
        side = w / 20;
    else if (widthCode == 20)
        side = w / 15;
    else if (widthCode == 27)
        side = w / 17;
    else if (widthCode == 82)
        side = w / 40;
    return {":/res/live_class_pointer_rubber", 9000, side};
}

// Kinds share one size, 80 on a board 1600 wide; an unlisted kind gets the orange pen.
PointerPicture laserPicture(int kind, int w)
{
    switch (kind) {
    case 108: return {":/res/live_class_pointer_red", 9001, w / 20};
    case 109: return {":/res/live_class_pointer_green", 9002, w / 20};
    case 110: return {":/res/live_class_pointer_blue", 9003, w / 20};
    case 111: return {":/res/live_class_pointer_yellow", 9004, w / 20};
    case 112: return {":/res/live_class_pointer_red_arrow", 9005, w / 20};
    case 113: return {":/res/live_class_pointer_white_arrow", 9006, w / 20};
    case 114: return {":/res/live_class_pointer_white_hand", 9007, w / 20};
    default: return {":/res/live_class_pointer_orange_pen", 9008, w / 20};
    }
}

// The width code sets the size and the colour code the picture. A colour other than 117 or 118
// gives the red pen, including the 0 passed when no colour is given.
PointerPicture penPicture(int widthCode, int colourCode, int w)
{
    int side = w / 60;
    if (widthCode == 3 || widthCode == 41)
        side = w / 20;
    else if (widthCode == 82)
        side = w / 40;
    if (colourCode == 117)
        return {":/res/live_class_pointer_pen_green_draw", 90010, side};
    if (colourCode == 118)
        return {":/res/live_class_pointer_pen_yellow_draw", 9009, side};
    return {":/res/live_class_pointer_pen_red_draw", 90011, side};
}

} // namespace

TQDrawTemporalLayout::TQDrawTemporalLayout(QQuickItem *parent)
    : TQPaintedItem(parent)
    , size(boardWidth(), boardHeight())
{
}

TQDrawTemporalLayout::~TQDrawTemporalLayout()
{
    content.release();
    mBlackboardView = nullptr; // deleted with the other children by the frame layout
}

void TQDrawTemporalLayout::paint(QPainter *painter)
{
    content.drawInto(painter);
}

void TQDrawTemporalLayout::setVisibleSize(QSize newSize)
{
    // Read before size is overwritten: going from 800 to 1000 scales the blackboard by 1.25.
    const int oldWidth = size.width();
    size = newSize;
    setEdges(0, 0, newSize.width(), newSize.height());
    // A board that had no width gives no scale to keep the blackboard in.
    if (oldWidth > 0)
        scaleBlackboard(float(newSize.width()) / float(oldWidth));
    // Comes last because it renders the children, and the blackboard must already have its new
    // scale.
    createContent(newSize.width(), newSize.height());
}

void TQDrawTemporalLayout::createContent(int width, int height)
{
    content.recreate(QSize(width, height));
    updateInContent();
}

void TQDrawTemporalLayout::updateInContent()
{
    // The picture is wiped before each rendering, or a moved pointer would leave its old image
    // behind.
    fillTransparent(content.painter(), content.pixmap());
    if (!content.painter()) {
        CLog::error(QStringLiteral("get null m_pContentPainter"), QStringLiteral("TQDrawTemporalLayout::updateInContent "));
        return;
    }
    // The qualified call draws the child views; this class's own paint() only outputs the finished
    // picture.
    TQVirtualFrameLayout::paint(content.painter(), 0);
    update();
    changed = true;
}

QImage TQDrawTemporalLayout::contentImage() const
{
    return content.image();
}

TQVirtualView *TQDrawTemporalLayout::findView(int tag) const
{
    for (int i = 0; i < viewCount(); ++i) {
        if (viewAt(i)->tag == tag)
            return viewAt(i);
    }
    return nullptr;
}

// The picture is set only when the view is created, so a tag must stand for the same picture each
// time. The cast also requires that the tag belongs to an image view, which rules out
// BlackboardTag.
TQVirtualImageView *TQDrawTemporalLayout::imageViewFor(int tag, const char *picture)
{
    if (TQVirtualView *found = findView(tag))
        return static_cast<TQVirtualImageView *>(found);
    auto *view = new TQVirtualImageView(this);
    view->tag = tag;
    view->setImagePath(QString::fromLatin1(picture));
    addView(view);
    return view;
}

void TQDrawTemporalLayout::showEditHandles(const TQEditHandleInfo &info)
{
    if (info.hide) {
        clearEditHandles();
        updateInContent();
        return;
    }
    // A vertex's index is its tag, so the named tags must lie outside the range of vertex indices.
    for (int i = 0; i < int(info.vertices.size()); ++i) {
        const TQEditHandleInfo::Vertex &v = info.vertices[size_t(i)];
        if (!v.shown)
            continue;
        imageViewFor(i, ":/res/live_class_shape_circle_vertex")->setEdges(v.x - 10, v.y - 10, v.x + 10, v.y + 10);
    }
    const QRect &b = info.bounds;
    if (info.rotatable) {
        const int w = int(b.width() * 0.8);
        const int h = int(b.height() * 0.2);
        const int cx = info.rotationBaseCentre.x();
        const int cy = info.rotationBaseCentre.y();
        imageViewFor(RotationBaseTag, ":/res/live_class_shape_rotation_base")
            ->setEdges(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
        // The knob's side is 12% of the width, held between 18 and 40: widths 100, 200 and 500
        // give 18, 24 and 40. With side 24 and the anchor at (300, 100) it starts at (288, 64), so
        // its lower edge is 12 above the anchor. The max with 0 keeps it from crossing the top or
        // left edge.
        const int e = std::min(std::max(18, int(b.width() * 0.12)), 40);
        const int x = std::max(0, int(info.rotationAnchor.x() - e * 0.5));
        const int y = std::max(0, int(info.rotationAnchor.y() - e * 1.5));
        imageViewFor(RotationKnobTag, ":/res/live_class_shape_rotation")->setEdges(x, y, x + e, y + e);
    }
    if (info.resizable) {
        const int e = std::min(std::max(18, int(b.width() * 0.08)), 40);
        imageViewFor(ResizeKnobTag, ":/res/live_class_shape_expand_icon")
            ->setEdges(b.right() - e, b.bottom() - e, b.right(), b.bottom());
    }
    if (info.copyable) {
        // The buttons are 18 high and end 3 above the bounds. They span left + 12 to left + 85 and
        // left + 97 to left + 170, 12 apart.
        const int top = b.top() - 21;
        imageViewFor(CopyToBlackboardTag, ":/res/live_class_shape_copy_blackboard")
            ->setEdges(b.left() + 12, top, b.left() + 12 + 73, top + 18);
        imageViewFor(CopyPasteTag, ":/res/live_class_shape_copy_paste")
            ->setEdges(b.left() + 73 + 24, top, b.left() + 73 + 24 + 73, top + 18);
    }
    updateInContent();
}

// Whatever is neither blackboard nor pointer counts as a handle, so a new lasting child needs its
// tag excluded here. Rendering is left to the caller.
void TQDrawTemporalLayout::clearEditHandles()
{
    // Collected first, because removing views during the index loop would shift the ones not yet
    // visited.
    QList<TQVirtualView *> handles;
    for (int i = 0; i < viewCount(); ++i) {
        if (viewAt(i)->tag != BlackboardTag && viewAt(i)->tag != PointerTag)
            handles.append(viewAt(i));
    }
    for (TQVirtualView *view : qAsConst(handles))
        removeView(view);
}

// A null code means that tool is not in use. The first one given, in the order eraser, pointer
// kind, pen, decides the picture.
void TQDrawTemporalLayout::updatePointer(bool show, const int *eraserWidthCode, const int *pointerKind,
                                         const int *penWidthCode, const int *penColourCode, const TQPointW *position)
{
    TQVirtualView *existing = findView(PointerTag);
    if (existing && !show) {
        removeView(existing);
        updateInContent();
        return;
    }
    if (!position)
        return;

    const int w = TQVirtualFrameLayout::width();
    PointerPicture picture{"", 0, w / 40};
    if (eraserWidthCode)
        picture = eraserPicture(*eraserWidthCode, w);
    else if (pointerKind)
        picture = laserPicture(*pointerKind, w);
    else if (penWidthCode)
        picture = penPicture(*penWidthCode, penColourCode ? *penColourCode : 0, w);

    auto *pointer = static_cast<TQVirtualImageView *>(existing);
    if (!pointer) {
        pointer = new TQVirtualImageView(this);
        pointer->tag = PointerTag;
        addView(pointer);
        // Forgets the last id so that a new view loads its picture even if the previous pointer
        // showed the same one.
        mPointerImageId = 0;
    }
    if (picture.id != mPointerImageId) {
        pointer->setImagePath(QString::fromLatin1(picture.path));
        mPointerImageId = picture.id;
    }
    // The position is the picture's top left corner, not its centre.
    pointer->setEdges(position->x, position->y, position->x + picture.side, position->y + picture.side);
    updateInContent();
}

void TQDrawTemporalLayout::showBlackboard(const std::string &url, int width, int height, int boardWidth, int x)
{
    // The old one goes first: findView() returns the first match, so two views with BlackboardTag
    // would leave the newer one out of reach.
    if (mBlackboardView)
        removeBlackboard();
    auto *blackboard = new TQBlackboardView(this);
    blackboard->tag = BlackboardTag;
    blackboard->setContent(QString::fromStdString(url), width, height, boardWidth, x);
    mBlackboardView = blackboard;
    addView(blackboard);
    updateInContent();
}

void TQDrawTemporalLayout::moveBlackboard(int dx)
{
    if (auto *blackboard = static_cast<TQBlackboardView *>(findView(BlackboardTag)))
        blackboard->moveBy(dx);
    updateInContent();
}

void TQDrawTemporalLayout::removeBlackboard()
{
    mBlackboardView = nullptr;
    if (TQVirtualView *blackboard = findView(BlackboardTag))
        removeView(blackboard);
    updateInContent();
}

// Doesn't render; setVisibleSize() does so afterwards through createContent().
void TQDrawTemporalLayout::scaleBlackboard(float factor)
{
    if (auto *blackboard = static_cast<TQBlackboardView *>(findView(BlackboardTag)))
        blackboard->rescale(factor);
}
