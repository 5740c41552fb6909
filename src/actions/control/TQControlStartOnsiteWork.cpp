/*
 * Lists the start record's six elements in text order for the inherited parse. The leading -1 is
 * outside the numeric check; the code and the four homework fields are inside it.
 */
#include "actions/control/TQControlStartOnsiteWork.h"

namespace {

using StartWorkRecord = TQControlStartOnsiteWork;

const TQIntElement<StartWorkRecord> kStartWorkElements[] = {
    intLiteral<StartWorkRecord>(-1), {&StartWorkRecord::type, false}, {&StartWorkRecord::mMaterialID}, {&StartWorkRecord::mPageIndex},
    {&StartWorkRecord::mOnsiteParam}, {&StartWorkRecord::mHomeworkID},
};

} // namespace

TQIntLayout<TQControlStartOnsiteWork> TQControlStartOnsiteWork::textLayout()
{
    return kStartWorkElements;
}

TQControlStartOnsiteWork *TQControlStartOnsiteWork::startOnsiteWorkFromString(std::string text)
{
    return parse(text, 1, 5);
}
