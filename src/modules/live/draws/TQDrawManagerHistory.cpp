// Undo and redo: every save takes a snapshot of the page, and stepping back
// or forward queues a restore of a snapshot that every board applies alike.
#include "modules/live/draws/TQDrawManager.h"

#include "actions/drawing/TQDrawingActionRestore.h"
#include "modules/live/draws/TQDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawSketchView.h"
#include "modules/live/draws/TQPath.h"
#include "modules/live/draws/TQSavedImage.h"
#include "utils/log/CLog.h"

// Moving through the history leaves the page alone at first: undo and redo shift the history's
// position, queue a restore that names a snapshot by id and refresh the two buttons. When the
// queued action is applied, internalDrawRestore looks the id up, drops the pending strokes, then
// puts back the snapshot's paths, background elements and scroll offset, redrawing only where they
// differ from the page.
void TQDrawManager::undo()
{
    if (const TQSavedImage *entry = mHistory.stepBack()) {
        queueRestore(entry->id, true);
        updateBackForwardButtons();
    }
}

void TQDrawManager::redo()
{
    if (const TQSavedImage *entry = mHistory.stepForward()) {
        queueRestore(entry->id, true);
        updateBackForwardButtons();
    }
}

void TQDrawManager::queueRestoreCurrent(bool publish)
{
    const TQSavedImage *entry = mHistory.current();
    // With no current entry the id is -1. A restore whose id finds no entry still drops the
    // pending strokes but leaves the committed page as it is.
    queueRestore(entry ? entry->id : -1, publish);
}

void TQDrawManager::queueRestore(int snapshotId, bool publish)
{
    auto *restore = new TQDrawingActionRestore;
    restore->materialId = mMaterialId;
    restore->pageIndex = mPageIndex;
    restore->snapshotId = snapshotId;
    restore->publish = publish;
    restore->senderId = signedInUserId();
    queueAction(restore);
}

void TQDrawManager::updateBackForwardButtons()
{
    const TQSavedImage *entry = mHistory.current();
    if (mDataSource)
        mDataSource->enableBackForwardButton(entry && !entry->first, entry && !entry->last);
}

void TQDrawManager::internalDrawRestore(TQDrawingAction *action)
{
    auto *restore = dynamic_cast<TQDrawingActionRestore *>(action);
    if (!restore) {
        delete action;
        return;
    }
    showPointer(false, 0, 0, 0, 0, mPointerPosition);
    // publishItself takes the action over, so the values needed afterwards are copied out first.
    const int snapshotId = restore->snapshotId;
    const bool refresh = restore->refresh;
    publishItself(restore);
    const TQSavedImage *entry = mHistory.find(snapshotId);
    // Uncommitted strokes are dropped; the view lets go of them at once.
    clearPending(mTemporalPaths);
    repaintTemporal();
    if (!entry || !mDataSource)
        return;

    const QList<TQPath *> *page = mDataSource->getPagePaths();
    // Equal length and an equal last strokeId count as the same page and spare the redraw. The
    // isEmpty test keeps back() from being called on empty lists.
    const bool samePaths = int(entry->paths.size()) == page->size()
                           && (page->isEmpty() || entry->paths.back()->strokeId == page->back()->strokeId);
    mDataSource->setPagePaths(QList<TQPath *>(entry->paths.begin(), entry->paths.end()));
    updatePageRecords();
    if (!samePaths && refresh && mSketchView)
        mSketchView->redrawPaths(entry->paths, entry->topOffset, true, true, mXOffset, mZoom);

    const QList<TQDrawingElement *> elements(entry->backgroundElements.begin(), entry->backgroundElements.end());
    if (mDataSource->backgroundElementsDiffer(elements)) {
        CLog::print(QStringLiteral("restore background elements"));
        mDataSource->mergeBackgroundElementUrls(elements);
        mDataSource->setBackgroundElements(elements);
        redrawBackground(true);
    }
    if (entry->topOffset == mTopOffset)
        return;
    applyOwnScroll(entry->topOffset, true, refresh);
}
