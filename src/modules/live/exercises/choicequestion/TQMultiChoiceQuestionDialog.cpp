/*
 * Binds the shared choice setting dialog to the multiple-choice panel and passes the teacher's
 * question to the base class's send, adding only the kind of question.
 */
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionDialog.h"

#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionLayout.h"

TQMultiChoiceQuestionDialog::TQMultiChoiceQuestionDialog(TQBroadCastMethodService *methodService,
                                                         TQLiveBroadCastContext *context)
    : TQChoiceSettingDialog(methodService, context)
{
    init(QStringLiteral("multiChoiceQuestionDialog"), QStringLiteral("qrc:///Qml/Panel/MultiAnswerMachineSetting.qml"));
}

TQMultiChoiceQuestionDialog::~TQMultiChoiceQuestionDialog()
{
    // liveContext() can give null here, so it is tested before the context's pointer to this
    // dialog is reached and given up.
    if (TQLiveBroadCastContext *context = liveContext())
        forget(context->m_pMultiChoiceQuestionDialog);
}

void TQMultiChoiceQuestionDialog::ok(QJsonArray correctAnswers, int optionsNumber, int timeSec,
                                     bool isNoticeAnswerCount)
{
    send(TQMultiChoiceQuestionLayout::kMultipleChoice, correctAnswers, optionsNumber, timeSec, isNoticeAnswerCount);
}
