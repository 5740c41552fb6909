/*
 * Lists the grade record's five elements in text order for the inherited parse, whose numeric
 * check covers the code, the target and the grade but stops before the homework id.
 */
#include "actions/control/TQControlGradeOnsiteHomework.h"

namespace {

using GradeRecord = TQControlGradeOnsiteHomework;

const TQIntElement<GradeRecord> kGradeElements[] = {
    intLiteral<GradeRecord>(-1), {&GradeRecord::type, false}, {&GradeRecord::targetUserId}, {&GradeRecord::mGrade},
    {&GradeRecord::mHomeworkID},
};

} // namespace

TQIntLayout<TQControlGradeOnsiteHomework> TQControlGradeOnsiteHomework::textLayout()
{
    return kGradeElements;
}

TQControlGradeOnsiteHomework *TQControlGradeOnsiteHomework::gradeOnsiteHomeworkFromString(std::string text)
{
    return parse(text, 1, 3);
}
