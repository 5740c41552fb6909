/*
 * Answers the drawing board's requests for page content from the record of the student shown at
 * that moment. Each lookup goes from the class context to the running layout and on to its shown
 * record, so choosing another student redirects the next call without copying anything. With a
 * layout but nobody shown, the board gets the layout's empty lists; with no layout, it gets the
 * lists kept here. Paging, scroll offset and canvas size have fixed answers, and their setters do
 * nothing.
 */
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeWorkDrawDataSourceInterface.h"

#include "actions/TQDrawingAction.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQDrawingElement.h"
#include "modules/live/draws/TQPath.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"
#include "modules/live/exercises/onsitehomework/TQSingleOnsiteData.h"

TQOnsiteHomeWorkDrawDataSourceInterface::TQOnsiteHomeWorkDrawDataSourceInterface(TQBroadCastMethodService *methodService,
                                                                                 TQLiveBroadCastContext *context)
    : TQLiveClassAccess(methodService, context)
{
}

TQOnsiteHomeworkLayout *TQOnsiteHomeWorkDrawDataSourceInterface::layout() const
{
    // Null without a context, and also once the layout has taken itself out of it, which it does
    // when the homework is hidden or the layout is destroyed.
    return liveContext() ? liveContext()->m_pRunningOnsiteHomework : nullptr;
}

TQSingleOnsiteData *TQOnsiteHomeWorkDrawDataSourceInterface::shown() const
{
    TQOnsiteHomeworkLayout *l = layout();
    return l ? l->shownRecord() : nullptr;
}

int TQOnsiteHomeWorkDrawDataSourceInterface::getDrawingActionCount()
{
    const TQSingleOnsiteData *record = shown();
    return record ? record->drawingActionCount : 0;
}

bool TQOnsiteHomeWorkDrawDataSourceInterface::downloadBinaryFile(QString)
{
    // The layout downloads the pictures itself.
    return true;
}

void TQOnsiteHomeWorkDrawDataSourceInterface::sendDrawingAction(TQDrawingAction *action)
{
    // With nobody shown the action goes uncounted, but it is still freed below because the caller
    // has handed it over.
    if (TQSingleOnsiteData *record = shown())
        record->drawingActionCount += 1;
    delete action;
}

int TQOnsiteHomeWorkDrawDataSourceInterface::getPageCount()
{
    return 1;
}

void TQOnsiteHomeWorkDrawDataSourceInterface::changeOngoingPage(int) {}

bool TQOnsiteHomeWorkDrawDataSourceInterface::changeOngoingMaterial(int)
{
    return false;
}

int TQOnsiteHomeWorkDrawDataSourceInterface::getPageTopOffset()
{
    return 0;
}

void TQOnsiteHomeWorkDrawDataSourceInterface::setPageTopOffset(int) {}

void TQOnsiteHomeWorkDrawDataSourceInterface::setPageCanvasSize(int, int) {}

QSize TQOnsiteHomeWorkDrawDataSourceInterface::getPageCanvasSize()
{
    return QSize(0, 0);
}

QList<TQPath *> *TQOnsiteHomeWorkDrawDataSourceInterface::getPagePaths()
{
    // The board gets the record's own list, not a copy, so the pointer must not be kept past the
    // release of the records.
    if (TQSingleOnsiteData *record = shown())
        return &record->paths;
    if (TQOnsiteHomeworkLayout *l = layout())
        return l->emptyPaths();
    // Emptied on each call, so entries a caller left in this shared list do not turn up as page
    // content.
    mNoPaths.clear();
    return &mNoPaths;
}

void TQOnsiteHomeWorkDrawDataSourceInterface::addPagePath(TQPath *path)
{
    TQSingleOnsiteData *record = shown();
    if (!record) {
        // The page takes ownership; with no page nobody would free it.
        delete path;
        return;
    }
    record->addPath(path);
    // A new mark makes an earlier marked copy out of date: the layout flags the record and, if the
    // student is selected, queues a fresh copy.
    if (TQOnsiteHomeworkLayout *l = layout())
        l->markSaved(record);
}

void TQOnsiteHomeWorkDrawDataSourceInterface::clearPagePaths()
{
    if (TQSingleOnsiteData *record = shown())
        record->clearPaths();
}

void TQOnsiteHomeWorkDrawDataSourceInterface::setPagePaths(QList<TQPath *> paths)
{
    if (TQSingleOnsiteData *record = shown())
        record->setPaths(paths);
}

QList<TQDrawingElement *> *TQOnsiteHomeWorkDrawDataSourceInterface::reservoirBackgroundElements()
{
    if (TQSingleOnsiteData *record = shown())
        return &record->backgroundElements;
    if (TQOnsiteHomeworkLayout *l = layout())
        return l->emptyElements();
    mNoElements.clear();
    return &mNoElements;
}

void TQOnsiteHomeWorkDrawDataSourceInterface::setBackgroundElements(QList<TQDrawingElement *> elements)
{
    if (TQSingleOnsiteData *record = shown())
        record->setBackgroundElements(elements);
}

QList<TQDrawingElement *> *TQOnsiteHomeWorkDrawDataSourceInterface::reservoirForegroundElements()
{
    // No foreground is kept for a student, so the list is empty even while a record is shown.
    if (TQOnsiteHomeworkLayout *l = layout())
        return l->emptyElements();
    mNoElements.clear();
    return &mNoElements;
}

void TQOnsiteHomeWorkDrawDataSourceInterface::setForegroundElements(QList<TQDrawingElement *>) {}

FileBean::PageState *TQOnsiteHomeWorkDrawDataSourceInterface::getPageExtraState()
{
    return nullptr;
}

void TQOnsiteHomeWorkDrawDataSourceInterface::onBoardTouched()
{
    if (TQOnsiteHomeworkLayout *l = layout())
        l->boardTouched();
}

QImage TQOnsiteHomeWorkDrawDataSourceInterface::getImage(int, int, int, int)
{
    return QImage();
}

void TQOnsiteHomeWorkDrawDataSourceInterface::enableBackForwardButton(bool, bool) {}
void TQOnsiteHomeWorkDrawDataSourceInterface::setDrawingEnabled(bool, std::string) {}

bool TQOnsiteHomeWorkDrawDataSourceInterface::suspendStudentWriting(int)
{
    return false;
}

void TQOnsiteHomeWorkDrawDataSourceInterface::restoreStudentWriting() {}
void TQOnsiteHomeWorkDrawDataSourceInterface::showToast(QString, int, int) {}
void TQOnsiteHomeWorkDrawDataSourceInterface::notifyPageTurnState(bool) {}
void TQOnsiteHomeWorkDrawDataSourceInterface::updateTakePictureImage(QString, QString) {}

void TQOnsiteHomeWorkDrawDataSourceInterface::prepareTurnPage(bool begin)
{
    TQOnsiteHomeworkLayout *l = layout();
    // Only the beginning of a turn is acted on; the closing call, or a turn begun before the board
    // has a controller, does nothing.
    if (begin && l && l->boardController())
        l->boardController()->commitPendingTurnPage();
}
