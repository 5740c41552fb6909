#pragma once

#include "modules/live/popover/TQBasePopupWindowPanel.h"

// The classroom tools popover: each tool the teacher picks becomes its
// response code for the panel's user. No class page shows it yet.
class TQClassroomToolsPanel : public TQBasePopupWindowPanel
{
    Q_OBJECT

public:
    TQClassroomToolsPanel();

    Q_INVOKABLE void choiceQuestionClicked();
    Q_INVOKABLE void pictureTheAnswerClicked();
    Q_INVOKABLE void randomSelectionClicked();
    Q_INVOKABLE void mathButtonClicked();
    Q_INVOKABLE void physicsButtonClicked();
    Q_INVOKABLE void chemistryButtonClicked();
    Q_INVOKABLE void baffleClicked();
};
