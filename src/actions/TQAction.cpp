/*
 * Supplies the text and kind of records that do not override them.
 */
#include "actions/TQAction.h"

void TQAction::toString(std::string &out) const
{
    out = "TQAction";
}

int TQAction::kind() const
{
    return (type < 0 || type >= 100) ? 3 : 0;
}
