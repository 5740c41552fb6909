/*
 * Binds the single-choice panel to the dialog and passes its input to the base's send(), which
 * emits the question once and closes.
 */
#include "modules/live/exercises/choicequestion/TQChoiceQuestionDialog.h"

#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionLayout.h"

TQChoiceQuestionDialog::TQChoiceQuestionDialog(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context)
    : TQChoiceSettingDialog(methodService, context)
{
    init(QStringLiteral("choiceQuestionDialog"), QStringLiteral("qrc:///Qml/Panel/AnswerMachineSetting.qml"));
}

TQChoiceQuestionDialog::~TQChoiceQuestionDialog()
{
    // forget() clears the entry only if it still points here, so a newer dialog's entry survives
    // the late deletion of an older one.
    if (TQLiveBroadCastContext *context = liveContext())
        forget(context->m_pChoiceQuestionDialog);
}

void TQChoiceQuestionDialog::ok(int singleRightAnswerIndex, int optionsNumber, int timeSec)
{
    // Wrapped in an array because send() takes the correct answers of both kinds of question that
    // way.
    send(TQMultiChoiceQuestionLayout::kSingleChoice, QJsonArray{singleRightAnswerIndex}, optionsNumber, timeSec, false);
}
