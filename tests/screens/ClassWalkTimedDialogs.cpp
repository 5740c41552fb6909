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

QQuickWidget *panelOf(QWidget *dialog)
{
    return dialog ? dialog->findChild<QQuickWidget *>() : nullptr;
}

// A click on a named item of a dialog's panel, as the mouse does it.
bool clickOn(QWidget *dialog, const char *name)
{
    QQuickWidget *panel = panelOf(dialog);
    QQuickItem *item = panel && panel->rootObject() ? find(panel->rootObject(), QString::fromUtf8(name)) : nullptr;
    if (!item || !item->isVisible()) {
        fail(QStringLiteral("no %1 on the dialog").arg(QString::fromUtf8(name)));
        return false;
    }
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    return true;
}

// The dialog once it is up, pictured under `name`.
template <class Dialog>
bool saveDialog(const QPointer<Dialog> &dialog, const QString &name)
{
    if (!waitFor([&] { return dialog && dialog->isVisible() && panelOf(dialog); }, qPrintable(name)))
        return false;
    QTest::qWait(400);
    save(panelOf(dialog)->grabFramebuffer(), name);
    return true;
}

void walkCountDown(ClassWalk &walk, TQLiveBroadCastContext *context)
{
    walk.click(QStringLiteral("countDownItem"));
    QPointer<TQCountDownSettingDialog> setting = context->m_pCountDownSettingDialog;
    if (!saveDialog(setting, QStringLiteral("class_countdown_setting")))
        return;
    clickOn(setting, "title_课堂小考");
    clickOn(setting, "okButton");
    waitFor([&] { return setting.isNull(); }, "the count-down setting to close");
    QPointer<TQCountDownLayout> running = context->m_pCountDownLayout;
    if (!saveDialog(running, QStringLiteral("class_countdown_paused")))
        return;
    clickOn(running, "startPauseButton");
    walk.students->waitForLine(QStringLiteral("count-down state 1"), 1, 15000);
    QTest::qWait(2200);
    saveDialog(running, QStringLiteral("class_countdown_running"));
    clickOn(running, "endButton");
    waitFor([&] { return running.isNull(); }, "the count-down to end");
}

void walkSignIn(ClassWalk &walk, TQLiveBroadCastContext *context)
{
    walk.click(QStringLiteral("signInItem"));
    QPointer<TQSignInCreateDialog> create = context->m_pSignInCreateDialog;
    if (!saveDialog(create, QStringLiteral("class_signin_create")))
        return;
    clickOn(create, "startButton");
    waitFor([&] { return create.isNull(); }, "the sign-in to start");
    QPointer<TQSignInRunningDialog> running = context->m_pRunningSignIn;
    waitFor([&] { return running && running->signedInIds().size() >= ClassWalk::kStudents; },
            "every student to sign in");
    saveDialog(running, QStringLiteral("class_signin_running"));
    // The teacher waits for the time to run out, then closes it.
    waitFor([&] { return running && running->remainingSeconds() <= 0; }, "the sign-in's time", 45000);
    QTest::qWait(300);
    saveDialog(running, QStringLiteral("class_signin_out"));
    clickOn(running, "bottomButton");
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
    clickOn(question, "tab_usmt");
    clickOn(question, "tab_B");
    saveDialog(question, name + QStringLiteral("_option_b"));
    clickOn(question, "endButton");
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
    clickOn(single, "options_5");
    clickOn(single, "time_60");
    if (!saveDialog(single, QStringLiteral("class_choice_single_setting")))
        return;
    clickOn(single, "okButton");
    runQuestion(context, QStringLiteral("class_choice_single_result"));

    // Multiple choice, A and C correct: the students who answer A alone
    // are not counted correct.
    walk.click(QStringLiteral("multiChoiceQuestionItem"));
    QPointer<TQMultiChoiceQuestionDialog> multi = context->m_pMultiChoiceQuestionDialog;
    if (!multi) {
        fail(QStringLiteral("no multiple-choice setting"));
        return;
    }
    clickOn(multi, "options_6");
    clickOn(multi, "answer_A");
    clickOn(multi, "answer_C");
    if (!saveDialog(multi, QStringLiteral("class_choice_multi_setting")))
        return;
    clickOn(multi, "okButton");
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
