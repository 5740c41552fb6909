/*
 * Lays out the text of a page clearing as a table of its members in element order, which
 * textLayout hands out.
 */
#include "actions/drawing/TQDrawingActionCleanPage.h"

namespace {

using Clean = TQDrawingActionCleanPage;

const TQIntElement<Clean> kCleanElements[] = {
    {&Clean::drawingIndex}, {&Clean::type, false}, {&Clean::materialId}, {&Clean::pageIndex}};

} // namespace

TQIntLayout<TQDrawingActionCleanPage> TQDrawingActionCleanPage::textLayout()
{
    return kCleanElements;
}

TQDrawingActionCleanPage *TQDrawingActionCleanPage::cleanPageFromString(std::string text)
{
    // The drawing index, element 0, lies outside the range that must be numeric.
    return parse(text, 2, 3);
}
