/*
 * Gives the save record its text form: one table sets the order of its seven integer elements.
 */
#include "actions/drawing/TQDrawingActionSave.h"

namespace {

using Save = TQDrawingActionSave;

// valueA is written but not read back.
const TQIntElement<Save> kSaveElements[] = {
    {&Save::drawingIndex}, {&Save::type, false}, {&Save::materialId}, {&Save::valueA, false},
    {&Save::pageIndex},    {&Save::senderId},    {&Save::strokeId},
};

} // namespace

TQIntLayout<TQDrawingActionSave> TQDrawingActionSave::textLayout()
{
    return kSaveElements;
}

TQDrawingActionSave *TQDrawingActionSave::saveFromString(std::string text)
{
    // Element 3, valueA, lies inside the checked range: a non-numeric one refuses the text.
    return parse(text, 2, 6);
}
