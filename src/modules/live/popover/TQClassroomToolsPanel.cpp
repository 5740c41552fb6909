/*
 * Maps each tool button to one fixed response code, which the base class sends with the panel's
 * popover type and user id.
 */
#include "modules/live/popover/TQClassroomToolsPanel.h"

// The null interface makes every click a no-op until showSelf supplies a real one.
TQClassroomToolsPanel::TQClassroomToolsPanel()
    : TQBasePopupWindowPanel(0, nullptr, 0, nullptr)
{
}

void TQClassroomToolsPanel::choiceQuestionClicked()
{
    sendResponse(20, mUserId);
}

void TQClassroomToolsPanel::pictureTheAnswerClicked()
{
    sendResponse(14, mUserId);
}

void TQClassroomToolsPanel::randomSelectionClicked()
{
    sendResponse(15, mUserId);
}

void TQClassroomToolsPanel::mathButtonClicked()
{
    sendResponse(16, mUserId);
}

void TQClassroomToolsPanel::physicsButtonClicked()
{
    sendResponse(17, mUserId);
}

void TQClassroomToolsPanel::chemistryButtonClicked()
{
    sendResponse(18, mUserId);
}

void TQClassroomToolsPanel::baffleClicked()
{
    sendResponse(19, mUserId);
}
