/*
 * Gives the record its text form: one table sets the order of its four integer elements.
 */
#include "actions/drawing/TQDrawingActionSelectMaterial.h"

namespace {

using Select = TQDrawingActionSelectMaterial;

const TQIntElement<Select> kSelectElements[] = {
    {&Select::drawingIndex}, {&Select::type, false}, {&Select::materialId}, {&Select::pageIndex}};

} // namespace

TQIntLayout<TQDrawingActionSelectMaterial> TQDrawingActionSelectMaterial::textLayout()
{
    return kSelectElements;
}

TQDrawingActionSelectMaterial *TQDrawingActionSelectMaterial::selectMaterialFromString(std::string text)
{
    // drawingIndex, element 0, is read back but lies outside the checked range.
    return parse(text, 2, 3);
}
