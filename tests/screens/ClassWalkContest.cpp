// The competitive answer and the random pick from the top menu: "抢答" opens
// the contest, "15秒" starts it, the simulated students race to press and the
// first one's name shows, and three seconds later he is on the stage;
// "随机选" rolls the names of the online students, "停止" stops on one and
// "上讲台" puts that one on the stage; "全部下台" then clears the stage. Each
// panel is pictured as the teacher sees it, and the class page with the
// students on the stage.
#include "ClassWalk.h"

#include "ChildProgram.h"
#include "ScreensWalk.h"

#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/exercises/competitiveanswer/TQCompetitiveAnswerDialog.h"
#include "modules/live/exercises/randomselect/TQRandomSelectLayout.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>

using namespace ScreensWalk;

namespace {

void walkContest(ClassWalk &walk, TQLiveBroadCastContext *context)
{
    walk.click(QStringLiteral("competitiveAnswerItem"));
    QPointer<TQCompetitiveAnswerDialog> contest = context->m_pCompetitiveAnswerDialog;
    if (!saveDialog(contest, QStringLiteral("class_contest_choose")))
        return;
    clickOnDialog(contest, "duration_15");
    saveDialog(contest, QStringLiteral("class_contest_running"));
    if (!waitFor([&] { return !contest || contest->winnerId() > 0; }, "a student to win the contest"))
        return;
    const int winner = contest ? contest->winnerId() : 0;
    saveDialog(contest, QStringLiteral("class_contest_winner"));
    waitFor([&] { return contest.isNull(); }, "the contest to close");
    if (!walk.students->waitForLine(QStringLiteral("student %1 moved to the stage").arg(winner), 1, 15000))
        fail(QStringLiteral("the winner did not hear he is on the stage"));
    walk.settle();
    walk.savePage(QStringLiteral("class_contest_winner_on_stage"));
}

void walkRandomPick(ClassWalk &walk, TQLiveBroadCastContext *context)
{
    walk.click(QStringLiteral("randomSelectItem"));
    QPointer<TQRandomSelectLayout> pick = context->m_pRunningRandomSelect;
    if (!saveDialog(pick, QStringLiteral("class_pick_open")))
        return;
    clickOnDialog(pick, "startButton");
    // A few steps of the roll, then stop on the name shown.
    waitFor([&] { return !pick || pick->rollCounter() >= 5; }, "the roll to run");
    saveDialog(pick, QStringLiteral("class_pick_rolling"));
    clickOnDialog(pick, "stopButton");
    if (!waitFor([&] { return !pick || pick->rollState() == TQRandomSelectLayout::kStopped; }, "the roll to stop"))
        return;
    const int picked = pick->currentId();
    saveDialog(pick, QStringLiteral("class_pick_stopped"));
    clickOnDialog(pick, "upstageButton");
    waitFor([&] { return pick.isNull(); }, "the pick to close");
    // He may have been on the stage already (the contest's winner): the
    // stage move says so in a toast and the pick ends all the same.
    walk.students->waitForLine(QStringLiteral("student %1 received [-1,125,0]").arg(picked), 1, 15000);
    walk.settle();
    walk.savePage(QStringLiteral("class_pick_on_stage"));

    // "全部下台" (offered with two on the stage) leaves the stage as it was.
    QQuickItem *allOff = walk.item(QStringLiteral("allOffStageButton"));
    if (allOff && allOff->isVisible()) {
        clickIn(walk.view(), allOff);
        if (!walk.students->waitForLine(QStringLiteral("student %1 left the stage").arg(picked), 1, 15000))
            fail(QStringLiteral("the picked student did not hear he left the stage"));
    }
}

} // namespace

void walkContestAndPick(ClassWalk &walk)
{
    TQLiveBroadCastContext *context = walk.live ? walk.live->context() : nullptr;
    if (!context) {
        fail(QStringLiteral("no class for the contest and the pick"));
        return;
    }
    walkContest(walk, context);
    walkRandomPick(walk, context);
}
