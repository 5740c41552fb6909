// The timed classroom dialogs from the top menu: a count-down set, started
// and ended; a sign-in the simulated students answer, closed when its time
// is out; a single- and a multiple-choice question, set on their panels,
// answered by the simulated students (some right, some wrong) and ended
// with "结束答题". Each panel is pictured as the teacher sees it.
#include "ClassWalk.h"

#include "ChildProgram.h"
#include "ScreensWalk.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/exercises/choicequestion/TQChoiceQuestionDialog.h"
#include "modules/live/exercises/choicequestion/TQChoiceTally.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionDialog.h"
#include "modules/live/exercises/choicequestion/TQMultiChoiceQuestionLayout.h"
#include "modules/live/exercises/countdown/TQCountDownLayout.h"
#include "modules/live/exercises/countdown/TQCountDownSettingDialog.h"
#include "modules/live/exercises/signin/TQSignInCreateDialog.h"
#include "modules/live/exercises/signin/TQSignInRunningDialog.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>

using namespace ScreensWalk;

namespace {

void walkCountDown(ClassWalk &walk, TQLiveBroadCastContext *context)
{
    walk.click(QStringLiteral("countDownItem"));
    QPointer<TQCountDownSettingDialog> setting = context->m_pCountDownSettingDialog;
    if (!saveDialog(setting, QStringLiteral("class_countdown_setting")))
        return;
    clickOnDialog(setting, "title_课堂小考");
    clickOnDialog(setting, "okButton");
    waitFor([&] { return setting.isNull(); }, "the count-down setting to close");
    QPointer<TQCountDownLayout> running = context->m_pCountDownLayout;
    if (!saveDialog(running, QStringLiteral("class_countdown_paused")))
        return;
    clickOnDialog(running, "startPauseButton");
    walk.students->waitForLine(QStringLiteral("count-down state 1"), 1, 15000);
    QTest::qWait(2200);
    saveDialog(running, QStringLiteral("class_countdown_running"));
    clickOnDialog(running, "endButton");
    waitFor([&] { return running.isNull(); }, "the count-down to end");
}

void walkSignIn(ClassWalk &walk, TQLiveBroadCastContext *context)
{
    walk.click(QStringLiteral("signInItem"));
    QPointer<TQSignInCreateDialog> create = context->m_pSignInCreateDialog;
    if (!saveDialog(create, QStringLiteral("class_signin_create")))
        return;
    clickOnDialog(create, "startButton");
    waitFor([&] { return create.isNull(); }, "the sign-in to start");
    QPointer<TQSignInRunningDialog> running = context->m_pRunningSignIn;
    waitFor([&] { return running && running->signedInIds().size() >= ClassWalk::kStudents; },
            "every student to sign in");
    saveDialog(running, QStringLiteral("class_signin_running"));
    // The teacher waits for the time to run out, then closes it.
    waitFor([&] { return running && running->remainingSeconds() <= 0; }, "the sign-in's time", 45000);
    QTest::qWait(300);
    saveDialog(running, QStringLiteral("class_signin_out"));
    clickOnDialog(running, "bottomButton");
    waitFor([&] { return running.isNull(); }, "the sign-in to close");
}

// Runs the question the setting sends until every student answered, then
// pictures and ends it.
void runQuestion(TQLiveBroadCastContext *context, const QString &name)
{
    QPointer<TQMultiChoiceQuestionLayout> question = context->m_pRunningMultiChoice;
    if (!waitFor([&] { return question && question->tally()->submitted() >= ClassWalk::kStudents; },
                 "every student to answer"))
        return;
    saveDialog(question, name);
    clickOnDialog(question, "tab_usmt");
    clickOnDialog(question, "tab_B");
    saveDialog(question, name + QStringLiteral("_option_b"));
    clickOnDialog(question, "endButton");
    waitFor([&] { return question.isNull(); }, "the question to end");
}

void walkChoiceQuestions(ClassWalk &walk, TQLiveBroadCastContext *context)
{
    // Single choice, A correct (as set at first), five options.
    walk.click(QStringLiteral("choiceQuestionItem"));
    QPointer<TQChoiceQuestionDialog> single = context->m_pChoiceQuestionDialog;
    if (!single) {
        fail(QStringLiteral("no single-choice setting"));
        return;
    }
    clickOnDialog(single, "options_5");
    clickOnDialog(single, "time_60");
    if (!saveDialog(single, QStringLiteral("class_choice_single_setting")))
        return;
    clickOnDialog(single, "okButton");
    runQuestion(context, QStringLiteral("class_choice_single_result"));

    // Multiple choice, A and C correct: the students who answer A alone
    // are not counted correct.
    walk.click(QStringLiteral("multiChoiceQuestionItem"));
    QPointer<TQMultiChoiceQuestionDialog> multi = context->m_pMultiChoiceQuestionDialog;
    if (!multi) {
        fail(QStringLiteral("no multiple-choice setting"));
        return;
    }
    clickOnDialog(multi, "options_6");
    clickOnDialog(multi, "answer_A");
    clickOnDialog(multi, "answer_C");
    if (!saveDialog(multi, QStringLiteral("class_choice_multi_setting")))
        return;
    clickOnDialog(multi, "okButton");
    runQuestion(context, QStringLiteral("class_choice_multi_result"));
}

} // namespace

void walkTimedDialogs(ClassWalk &walk)
{
    TQLiveBroadCastContext *context = walk.live ? walk.live->context() : nullptr;
    if (!context) {
        fail(QStringLiteral("no class for the timed dialogs"));
        return;
    }
    walkCountDown(walk, context);
    walkSignIn(walk, context);
    walkChoiceQuestions(walk, context);
}
