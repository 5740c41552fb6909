/*
 * Gives the restore record its text form: one table sets the order of its six integer elements.
 */
#include "actions/drawing/TQDrawingActionRestore.h"

namespace {

using Restore = TQDrawingActionRestore;

const TQIntElement<Restore> kRestoreElements[] = {
    {&Restore::drawingIndex}, {&Restore::type, false}, {&Restore::snapshotId},
    {&Restore::senderId},     {&Restore::materialId},  {&Restore::pageIndex},
};

} // namespace

TQIntLayout<TQDrawingActionRestore> TQDrawingActionRestore::textLayout()
{
    return kRestoreElements;
}

TQDrawingActionRestore *TQDrawingActionRestore::restoreFromString(std::string text)
{
    // The check starts at element 0, so a non-numeric type refuses the text although it is not
    // stored.
    return parse(text, 0, 5);
}
