/*
 * Lists the redo record's four elements in text order for the inherited parse, which here requires
 * numbers in the code, the target and the homework id alike.
 */
#include "actions/control/TQControlRedoOnsiteHomework.h"

namespace {

using RedoRecord = TQControlRedoOnsiteHomework;

const TQIntElement<RedoRecord> kRedoElements[] = {
    intLiteral<RedoRecord>(-1), {&RedoRecord::type, false}, {&RedoRecord::targetUserId}, {&RedoRecord::mHomeworkID},
};

} // namespace

TQIntLayout<TQControlRedoOnsiteHomework> TQControlRedoOnsiteHomework::textLayout()
{
    return kRedoElements;
}

TQControlRedoOnsiteHomework *TQControlRedoOnsiteHomework::redoOnsiteHomeworkFromString(std::string text)
{
    return parse(text, 1, 3);
}
