/*
 * Gives the page turn its text form: one table sets the order of its six integer elements.
 */
#include "actions/drawing/TQDrawingActionTurnPage.h"

namespace {

using TurnPage = TQDrawingActionTurnPage;

// targetPage is element 3 and pageIndex comes last, as element 5.
const TQIntElement<TurnPage> kTurnPageElements[] = {
    {&TurnPage::drawingIndex}, {&TurnPage::type, false}, {&TurnPage::materialId},
    {&TurnPage::targetPage},   {&TurnPage::senderId},    {&TurnPage::pageIndex},
};

} // namespace

TQIntLayout<TQDrawingActionTurnPage> TQDrawingActionTurnPage::textLayout()
{
    return kTurnPageElements;
}

TQDrawingActionTurnPage *TQDrawingActionTurnPage::turnPageFromString(std::string text)
{
    return parse(text, 2, 5);
}
