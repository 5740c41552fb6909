/*
 * Describes the record as a table of five integers and reads it through the inherited parse.
 */
#include "actions/control/TQControlEndOnsiteWork.h"

namespace {

using EndWorkRecord = TQControlEndOnsiteWork;

const TQIntElement<EndWorkRecord> kEndWorkElements[] = {
    intLiteral<EndWorkRecord>(-1), {&EndWorkRecord::type, false}, {&EndWorkRecord::mMaterialID}, {&EndWorkRecord::mPageIndex},
    {&EndWorkRecord::mHomeworkID},
};

} // namespace

TQIntLayout<TQControlEndOnsiteWork> TQControlEndOnsiteWork::textLayout()
{
    return kEndWorkElements;
}

TQControlEndOnsiteWork *TQControlEndOnsiteWork::endOnsiteWorkFromString(std::string text)
{
    // Elements 1 to 4 run from type to mHomeworkID, the table's last entry.
    return parse(text, 1, 4);
}
