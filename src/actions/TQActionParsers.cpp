/*
 * Maps an action code to the parser that turns a record's text into a TQAction.
 * actionParserForCode searches a constant table sorted by code and hands back the parser it finds;
 * it neither sees nor parses the text, which the caller passes to that parser afterwards. Code 0
 * goes through parseLine, which works on the caller's view directly, and every other code goes
 * through parseAs, which adapts a class's own parser to the table's signature. The table does not
 * change at run time, so lookups from several threads need no lock.
 */
#include "actions/TQActionParsers.h"

#include "actions/control/TQControlAnswerMachineAnswer.h"
#include "actions/control/TQControlBulkMessage.h"
#include "actions/control/TQControlClearAll.h"
#include "actions/control/TQControlDisableWriting.h"
#include "actions/control/TQControlEnableWriting.h"
#include "actions/control/TQControlEndOnsiteWork.h"
#include "actions/control/TQControlGradeOnsiteHomework.h"
#include "actions/control/TQControlMuteAll.h"
#include "actions/control/TQControlMuteVideo.h"
#include "actions/control/TQControlRaiseHand.h"
#include "actions/control/TQControlRandomSelectExit.h"
#include "actions/control/TQControlRandomSelectIDsAndRolls.h"
#include "actions/control/TQControlRandomSelectPick.h"
#include "actions/control/TQControlRandomSelectSetUp.h"
#include "actions/control/TQControlRedoOnsiteHomework.h"
#include "actions/control/TQControlReloadHomeworkImage.h"
#include "actions/control/TQControlRequestBulkData.h"
#include "actions/control/TQControlSendMedal.h"
#include "actions/control/TQControlSilence.h"
#include "actions/control/TQControlStartOnsiteWork.h"
#include "actions/control/TQControlStudentEnterBackground.h"
#include "actions/control/TQControlStudentEnterForeground.h"
#include "actions/control/TQControlStudentJoinClass.h"
#include "actions/control/TQControlStudentLeaveClass.h"
#include "actions/control/TQControlStudentOffStage.h"
#include "actions/control/TQControlStudentOnStage.h"
#include "actions/control/TQControlStudentPermissionInfo.h"
#include "actions/control/TQControlTeacherOffStage.h"
#include "actions/control/TQControlTeacherOnStage.h"
#include "actions/control/TQControlTeacherVideoScreenMode.h"
#include "actions/control/TQControlUnMuteAll.h"
#include "actions/control/TQControlUnSilence.h"
#include "actions/control/TQControlUnmuteVideo.h"
#include "actions/drawing/TQDrawActionCutImagePortion.h"
#include "actions/drawing/TQDrawActionDrawCircle.h"
#include "actions/drawing/TQDrawActionDrawImage.h"
#include "actions/drawing/TQDrawActionEraseBlackBoard.h"
#include "actions/drawing/TQDrawingActionCleanPage.h"
#include "actions/drawing/TQDrawingActionDrawText.h"
#include "actions/drawing/TQDrawingActionLine.h"
#include "actions/drawing/TQDrawingActionMoveUpDown.h"
#include "actions/drawing/TQDrawingActionNone.h"
#include "actions/drawing/TQDrawingActionRestore.h"
#include "actions/drawing/TQDrawingActionSave.h"
#include "actions/drawing/TQDrawingActionSelectMaterial.h"
#include "actions/drawing/TQDrawingActionTurnPage.h"
#include "actions/status/TQPPTPlayStatus.h"
#include "actions/status/TQSessionStatus.h"
#include "actions/status/TQStatusActionCameraVideo.h"
#include "actions/status/TQStatusFallback.h"
#include "actions/status/TQStatusUserResponse.h"
#include "actions/status/TQVideoCardStatus.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// A class's own parser seen as a parser of actions.
template <class Action, Action *(*Parse)(std::string)>
TQAction *parseAs(std::string_view text)
{
    // Parse takes its string by value, so the view is copied here and the parser works on its own
    // text, not on the caller's buffer. The result is converted from Action to its base TQAction,
    // so a row compiles only while its class derives from TQAction; a null result stays null.
    // Class and parser are both template arguments, which gives each row a separate function
    // without any state to carry along.
    return Parse(std::string(text));
}

// Lines are read in place, without a copy (and here without a memo of the
// line before: the envelope reader passes one itself).
TQAction *parseLine(std::string_view text)
{
    // No copy is made here, so the buffer behind text has to stay alive and unchanged until the
    // call returns. The wrapper gives lines the same signature as the other rows: one view in, one
    // TQAction pointer out.
    return TQDrawingActionLine::lineFromText(text);
}

// One row of the lookup table. The rows are brace-initialized by position, so the code has to stay
// the first member and the parser the second.
struct ParserEntry
{
    // The search key. Codes have to rise from row to row; gaps are allowed and mean that there is
    // no parser, as for 7, 13 and 100.
    int code;
    // Takes the record's text as a view, whether the row reads it in place or copies it first.
    TQActionParser parse;
};

// Sorted by code.
const ParserEntry kParsers[] = {
    // Most of what arrives: read without a copy.
    {0, &parseLine},
    {1, &parseAs<TQDrawActionDrawCircle, &TQDrawActionDrawCircle::drawCircleFromString>},
    {2, &parseAs<TQDrawingActionSave, &TQDrawingActionSave::saveFromString>},
    {3, &parseAs<TQDrawingActionRestore, &TQDrawingActionRestore::restoreFromString>},
    {4, &parseAs<TQDrawingActionTurnPage, &TQDrawingActionTurnPage::turnPageFromString>},
    {5, &parseAs<TQDrawingActionMoveUpDown, &TQDrawingActionMoveUpDown::moveUpDownFromString>},
    {6, &parseAs<TQDrawingActionSelectMaterial, &TQDrawingActionSelectMaterial::selectMaterialFromString>},
    {8, &parseAs<TQDrawingActionCleanPage, &TQDrawingActionCleanPage::cleanPageFromString>},
    {9, &parseAs<TQDrawingActionNone, &TQDrawingActionNone::noneFromString>},
    {10, &parseAs<TQDrawActionDrawImage, &TQDrawActionDrawImage::drawImageFromString>},
    {11, &parseAs<TQDrawActionCutImagePortion, &TQDrawActionCutImagePortion::cutImagePortionFromString>},
    {12, &parseAs<TQDrawActionEraseBlackBoard, &TQDrawActionEraseBlackBoard::eraseBlackBoardFromString>},
    {14, &parseAs<TQDrawingActionDrawText, &TQDrawingActionDrawText::drawTextFromString>},
    {101, &parseAs<TQControlSilence, &TQControlSilence::silenceFromString>},
    {102, &parseAs<TQControlUnSilence, &TQControlUnSilence::unSilenceFromString>},
    {103, &parseAs<TQControlMuteVideo, &TQControlMuteVideo::muteVideoFromString>},
    {104, &parseAs<TQControlUnmuteVideo, &TQControlUnmuteVideo::unmuteVideoFromString>},
    {105, &parseAs<TQControlEnableWriting, &TQControlEnableWriting::enableWritingFromString>},
    {106, &parseAs<TQControlDisableWriting, &TQControlDisableWriting::disableWritingFromString>},
    {107, &parseAs<TQControlRequestBulkData, &TQControlRequestBulkData::requestBulkDataFromString>},
    {108, &parseAs<TQControlBulkMessage, &TQControlBulkMessage::bulkMessageFromString>},
    {109, &parseAs<TQSessionStatus, &TQSessionStatus::classStatusFromString>},
    {110, &parseAs<TQControlRaiseHand, &TQControlRaiseHand::raiseHandFromString>},
    {111, &parseAs<TQControlStudentOnStage, &TQControlStudentOnStage::studentOnStageFromString>},
    {112, &parseAs<TQControlStartOnsiteWork, &TQControlStartOnsiteWork::startOnsiteWorkFromString>},
    {113, &parseAs<TQControlEndOnsiteWork, &TQControlEndOnsiteWork::endOnsiteWorkFromString>},
    {116, &parseAs<TQControlAnswerMachineAnswer, &TQControlAnswerMachineAnswer::answerMachineAnswerFromString>},
    {117, &parseAs<TQControlSendMedal, &TQControlSendMedal::sendMedalFromString>},
    {119, &parseAs<TQControlClearAll, &TQControlClearAll::clearAllFromString>},
    {121, &parseAs<TQControlStudentOffStage, &TQControlStudentOffStage::studentOffStageFromString>},
    {122, &parseAs<TQControlRandomSelectSetUp, &TQControlRandomSelectSetUp::randomSelectSetUpFromString>},
    {123, &parseAs<TQControlRandomSelectIDsAndRolls,
                   &TQControlRandomSelectIDsAndRolls::randomSelectIDsAndRollsFromString>},
    {124, &parseAs<TQControlRandomSelectPick, &TQControlRandomSelectPick::randomSelectPickFromString>},
    {125, &parseAs<TQControlRandomSelectExit, &TQControlRandomSelectExit::randomSelectExitFromString>},
    {127, &parseAs<TQControlStudentJoinClass, &TQControlStudentJoinClass::joinClassFromString>},
    {128, &parseAs<TQControlStudentLeaveClass, &TQControlStudentLeaveClass::leaveClassFromString>},
    {147, &parseAs<TQControlMuteAll, &TQControlMuteAll::muteAllFromString>},
    {148, &parseAs<TQControlUnMuteAll, &TQControlUnMuteAll::unMuteAllFromString>},
    {149, &parseAs<TQControlRedoOnsiteHomework, &TQControlRedoOnsiteHomework::redoOnsiteHomeworkFromString>},
    {150, &parseAs<TQControlGradeOnsiteHomework, &TQControlGradeOnsiteHomework::gradeOnsiteHomeworkFromString>},
    {151, &parseAs<TQControlReloadHomeworkImage, &TQControlReloadHomeworkImage::reloadHomeworkImageFromString>},
    {152, &parseAs<TQControlStudentEnterBackground, &TQControlStudentEnterBackground::enterBackgroundFromString>},
    {153, &parseAs<TQControlStudentEnterForeground, &TQControlStudentEnterForeground::enterForegroundFromString>},
    {154, &parseAs<TQControlTeacherOnStage, &TQControlTeacherOnStage::teacherOnStageFromString>},
    {155, &parseAs<TQControlTeacherOffStage, &TQControlTeacherOffStage::teacherOffStageFromString>},
    {156, &parseAs<TQControlStudentPermissionInfo,
                   &TQControlStudentPermissionInfo::studentPermissionInfoFromString>},
    {157, &parseAs<TQStatusUserResponse, &TQStatusUserResponse::userResponseFromString>},
    {158, &parseAs<TQControlTeacherVideoScreenMode,
                   &TQControlTeacherVideoScreenMode::teacherVideoScreenModeFromString>},
    {159, &parseAs<TQStatusFallback, &TQStatusFallback::fallbackFromString>},
    {164, &parseAs<TQVideoCardStatus, &TQVideoCardStatus::videoCardStatusFromString>},
    {165, &parseAs<TQPPTPlayStatus, &TQPPTPlayStatus::pptPlayStatusFromString>},
    {166, &parseAs<TQStatusActionCameraVideo, &TQStatusActionCameraVideo::cameraVideoFromString>},
};

} // namespace

// Returns null for a code without a row, so the caller has to check the result before calling it.
// Negative codes sort before the first row and codes above 166 after the last, and both give null.
// A new record type needs a row at the place its code sorts to; if a code were listed twice, the
// first of the two rows would be used, because the search stops at the first match.
TQActionParser actionParserForCode(int code)
{
    // A binary search for the first row whose code is not below the wanted one. It relies on the
    // order of the table: with a row out of place, the search can turn away from the half that
    // holds the wanted code, and a listed code would then be reported as unknown. Nothing checks
    // the order at build time or at run time here.
    const auto it = std::lower_bound(std::begin(kParsers), std::end(kParsers), code,
                                     [](const ParserEntry &entry, int wanted) { return entry.code < wanted; });
    // The end test comes first because a code such as 167 leaves the iterator past the last row,
    // where there is nothing to read. The comparison is needed because the search also stops at
    // the next higher code: 7 stops at the row for 8 and 126 at the row for 127, and both give
    // null, while 14 stops at its own row and yields the parser for drawn text.
    return (it != std::end(kParsers) && it->code == code) ? it->parse : nullptr;
}
