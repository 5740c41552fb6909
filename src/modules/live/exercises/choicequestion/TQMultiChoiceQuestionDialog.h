#pragma once

#include "modules/live/exercises/choicequestion/TQChoiceSettingDialog.h"

// The multiple-choice setting ("Panel/MultiAnswerMachineSetting.qml" under
// "multiChoiceQuestionDialog"): the time, 4 to 8 options, the correct letters
// and whether the students are told how many are correct. While it lives it
// is the class context's multiple-choice dialog.
class TQMultiChoiceQuestionDialog : public TQChoiceSettingDialog
{
    Q_OBJECT

public:
    TQMultiChoiceQuestionDialog(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    ~TQMultiChoiceQuestionDialog() override;

    // Sends a multiple-choice question with the panel's values unchanged.
    Q_INVOKABLE void ok(QJsonArray correctAnswers, int optionsNumber, int timeSec, bool isNoticeAnswerCount);
};
