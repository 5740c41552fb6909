/*
 * Supplies the default text, copy and merge behaviour of drawing actions; a merge result is seeded
 * by startMergeFrom().
 */
#include "actions/TQDrawingAction.h"

void TQDrawingAction::toString(std::string &out) const
{
    out = "TQDrawingAction";
}

TQDrawingAction *TQDrawingAction::mergeWith(const TQDrawingAction *) const
{
    return nullptr;
}

TQDrawingAction *TQDrawingAction::clone() const
{
    // The code goes in through the constructor because copyTo() leaves it out.
    TQDrawingAction *copy = new TQDrawingAction(type);
    copyTo(copy);
    return copy;
}

void TQDrawingAction::copyTo(TQDrawingAction *target) const
{
    if (!target)
        return;
    target->drawingIndex = drawingIndex;
    target->senderId = senderId;
    target->materialId = materialId;
    target->pageIndex = pageIndex;
    target->publish = publish;
    target->receivedAt = receivedAt;
}

void TQDrawingAction::startMergeFrom(const TQDrawingAction &earlier)
{
    // senderId, publish, receivedAt and refresh are not taken over; the merged action keeps its
    // own values.
    receiver = earlier.receiver;
    type = earlier.type;
    drawingIndex = earlier.drawingIndex;
    materialId = earlier.materialId;
    pageIndex = earlier.pageIndex;
}
