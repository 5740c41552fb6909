#pragma once

#include "modules/live/exercises/TQClassroomDialog.h"

#include <QJsonArray>

// What the single- and multiple-choice setting dialogs share: the question
// they send, at most once, and their end. The answering spans opened for the
// online students when the dialog opened are closed again when it goes
// without sending a question (cancelled, or closed with the class). Made anew
// for each opening, deleted on close. GUI thread only.
class TQChoiceSettingDialog : public TQClassroomDialog
{
    Q_OBJECT

public:
    TQChoiceSettingDialog(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context);
    ~TQChoiceSettingDialog() override;

    Q_INVOKABLE void cancel();

signals:
    // The question to start: kind 1 single, 2 multiple choice.
    void startMultiChoiceQuestion_signal(int answerMachinType, QJsonArray correctAnswers, int optionsNumber,
                                         int timeSec, bool isNoticeAnswerCount);

protected:
    // Sends the question (once) and closes.
    void send(int kind, const QJsonArray &correctAnswers, int optionsNumber, int timeSec, bool isNoticeAnswerCount);

private:
    bool mSent = false;
};
