/*
 * Emits the chosen question at most once and closes. mSent blocks a second question and tells the
 * destructor whether the answering spans still have to be ended.
 */
#include "modules/live/exercises/choicequestion/TQChoiceSettingDialog.h"

#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionLayout.h"

TQChoiceSettingDialog::TQChoiceSettingDialog(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context)
    : TQClassroomDialog(methodService, context)
{
}

TQChoiceSettingDialog::~TQChoiceSettingDialog()
{
    // Done on destruction, so that cancel() and any other way of closing share one path.
    if (!mSent)
        TQMultiChoiceQuestionLayout::answeringSpans(TQDataModelBean::m_pOngoingCourse, false);
}

void TQChoiceSettingDialog::cancel()
{
    close();
}

void TQChoiceSettingDialog::send(int kind, const QJsonArray &correctAnswers, int optionsNumber, int timeSec,
                                 bool isNoticeAnswerCount)
{
    if (mSent)
        return;
    // Set before the signal, so that a slot leading back into send() cannot emit a second
    // question.
    mSent = true;
    emit startMultiChoiceQuestion_signal(kind, correctAnswers, optionsNumber, timeSec, isNoticeAnswerCount);
    close();
}
