/*
 * Lists the screen mode record's three elements in text order for the inherited parse, which here
 * requires numbers in the code and the mode.
 */
#include "actions/control/TQControlTeacherVideoScreenMode.h"

namespace {

using ScreenModeRecord = TQControlTeacherVideoScreenMode;

const TQIntElement<ScreenModeRecord> kScreenModeElements[] = {intLiteral<ScreenModeRecord>(-1), {&ScreenModeRecord::type, false}, {&ScreenModeRecord::mScreenMode}};

} // namespace

// Also the default constructor, as the header gives screenMode a default of 0.
TQControlTeacherVideoScreenMode::TQControlTeacherVideoScreenMode(int screenMode)
    : mScreenMode(screenMode)
{
}

TQIntLayout<TQControlTeacherVideoScreenMode> TQControlTeacherVideoScreenMode::textLayout()
{
    return kScreenModeElements;
}

TQControlTeacherVideoScreenMode *TQControlTeacherVideoScreenMode::teacherVideoScreenModeFromString(std::string text)
{
    return parse(text, 1, 2);
}
