/*
 * Describes a scroll's text as a table of nine integer members and joins two queued scrolls into
 * one. A merge builds a new action and leaves both of its sources as they were.
 */
#include "actions/drawing/TQDrawingActionMoveUpDown.h"


#include <typeinfo>

namespace {

using Scroll = TQDrawingActionMoveUpDown;

const TQIntElement<Scroll> kScrollElements[] = {
    {&Scroll::drawingIndex}, {&Scroll::type, false}, {&Scroll::materialId},
    {&Scroll::pageIndex},    {&Scroll::topOffset},   {&Scroll::secondOffset},
    {&Scroll::canvasWidth},  {&Scroll::canvasHeight}, {&Scroll::senderId},
};

} // namespace

TQIntLayout<TQDrawingActionMoveUpDown> TQDrawingActionMoveUpDown::textLayout()
{
    return kScrollElements;
}

TQDrawingActionMoveUpDown *TQDrawingActionMoveUpDown::moveUpDownFromString(std::string text)
{
    return parse(text, 2, 8);
}

TQDrawingAction *TQDrawingActionMoveUpDown::mergeWith(const TQDrawingAction *next) const
{
    // The exact type is compared, so an object of a derived class is not reduced to a plain
    // scroll.
    if (!next || typeid(*next) != typeid(TQDrawingActionMoveUpDown))
        return nullptr;
    const auto *later = static_cast<const TQDrawingActionMoveUpDown *>(next);
    if (later->materialId != materialId || later->pageIndex != pageIndex || later->canvasWidth != canvasWidth
        || standalone || later->standalone)
        return nullptr;
    // Only what the board needs to reach the later position is kept; the
    // sender and the values the draw manager sets afterwards start afresh.
    auto *merged = new TQDrawingActionMoveUpDown;
    merged->startMergeFrom(*this);
    // Offsets are positions, not distances, so the later one replaces the earlier: 400 followed by
    // 1000 gives 1000, not 1400.
    merged->topOffset = later->topOffset;
    merged->secondOffset = later->secondOffset;
    merged->canvasWidth = canvasWidth;
    merged->canvasHeight = canvasHeight;
    merged->valueB = valueB;
    // This is false here, since standalone scrolls were turned away above.
    merged->standalone = standalone;
    return merged;
}
