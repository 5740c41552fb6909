#pragma once

#include "modules/live/exercises/choicequestion/TQChoiceSettingDialog.h"

// The single-choice setting ("Panel/AnswerMachineSetting.qml" under
// "choiceQuestionDialog"): the time, 4 to 6 options and the one correct
// letter. While it lives it is the class context's single-choice dialog.
class TQChoiceQuestionDialog : public TQChoiceSettingDialog
{
    Q_OBJECT

public:
    TQChoiceQuestionDialog(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    ~TQChoiceQuestionDialog() override;

    // Sends a single-choice question; the students are never told a count.
    Q_INVOKABLE void ok(int singleRightAnswerIndex, int optionsNumber, int timeSec);
};
