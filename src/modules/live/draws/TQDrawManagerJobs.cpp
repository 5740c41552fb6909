// The one timer behind every deferred job, and the waiting shade it hides.
#include "modules/live/draws/TQDrawManager.h"

#include "actions/drawing/TQDrawingActionSave.h"
#include "actions/drawing/TQDrawingActionTurnPage.h"
#include "modules/live/draws/TQDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawShadeView.h"
#include "modules/live/draws/TQShapeAbstract.h"
#include "utils/TimeUtils.h"

#include <QTimerEvent>

#include <algorithm>

namespace {

// Lets several deferred jobs share one timer: startJob raises a job's flag and restarts the timer,
// a tick runs what is flagged, and the timer stops once no flag is left. Picture retries have a
// timer of their own and merely pass through the same event handler. The waiting shade disables
// drawing while it is up, and two tags tell a late tick whether the shade is still the one it was
// started for.
constexpr int kTurnPageJobMs = 2000;
constexpr int kMaxShadeMs = 20000;
constexpr int kShadeGraceMs = 100;
constexpr qint64 kPointerIdleMs = 300;

} // namespace

void TQDrawManager::startJob(bool &flag, int milliseconds)
{
    flag = true;
    // A later start replaces the interval: every flagged job runs at the next tick.
    mTimer.start(milliseconds, this);
}

void TQDrawManager::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == mPictureRetryTimer.timerId()) {
        retryPictures();
        return;
    }
    if (event->timerId() != mTimer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    if (mTurnPageJob) {
        // The flag falls before the work, so a job that starts itself again, as placeDuePastes
        // may, stays flagged and keeps the timer running.
        mTurnPageJob = false;
        commitPendingTurnPage();
    }
    if (mShadeJob) {
        mShadeJob = false;
        hideWaitingShade();
    }
    if (mToolInitJob) {
        mToolInitJob = false;
        mCurrentTool->initGraph(this);
    }
    if (mSendImageJob) {
        mSendImageJob = false;
        placeDuePastes();
    }
    // Until the pointer has rested for more than 300 ms the flag stays up, and the next tick looks
    // again.
    if (mPointerJob && currentTimeMillis() - mLastPointerTime > kPointerIdleMs) {
        showPointer(false, 0, 0, 0, 0, mPointerPosition);
        mPointerJob = false;
    }
    if (!mTurnPageJob && !mShadeJob && !mToolInitJob && !mSendImageJob && !mPointerJob)
        mTimer.stop();
}

void TQDrawManager::startTurnPageTimer()
{
    startJob(mTurnPageJob, kTurnPageJobMs);
}

void TQDrawManager::commitPendingTurnPage()
{
    const int user = signedInUserId();
    // Queued before the page turn, so that the save still belongs to the page being left.
    queueSave(mMaterialId, mPageIndex, 0, user);
    auto *turn = new TQDrawingActionTurnPage;
    turn->materialId = mPendingTurn[0];
    turn->pageIndex = mPendingTurn[1];
    turn->targetPage = mPendingTurn[2];
    turn->senderId = user;
    queueAction(turn);
    mTurnPending = false;
}

void TQDrawManager::showWaitingShade(bool show, int tag, const std::string &text, int milliseconds)
{
    if (show) {
        if (mShadeView && mShadeView->isVisible())
            return;
        mWaitingTag = tag;
        // The view gets whole seconds, the job the full time plus 100 ms: 4500 ms shows as 4 and
        // ends at 4600.
        const int ms = std::min(milliseconds, kMaxShadeMs);
        if (mShadeView) {
            mShadeView->show(QRect(), text, ms / 1000);
            mShadeView->setVisible(true);
        }
        if (mDataSource)
            mDataSource->setDrawingEnabled(false, "");
        mShadeTag = tag;
        startJob(mShadeJob, ms + kShadeGraceMs);
        return;
    }
    if (mShadeView)
        mShadeView->setVisible(false);
    if (mDataSource)
        mDataSource->setDrawingEnabled(true, "");
}

void TQDrawManager::hideWaitingShade()
{
    // A newer shade owns the view.
    if (mWaitingTag == mShadeTag)
        showWaitingShade(false, mShadeTag, std::string(), 0);
}
