/*
 * Supplies the behaviour of a data source that overrides nothing: an empty course with no pages,
 * no history and no elements, whose commands mostly do nothing. Yes-or-no queries answer with a
 * fixed value, whatever the argument. Setters keep nothing, so a getter returns its default even
 * after the matching setter was called. The exceptions that do work are the sending of an action,
 * which frees it, and the list getters, which empty a member list before handing it out.
 */
#include "modules/live/draws/TQDrawDataSourceInterface.h"

#include "actions/TQDrawingAction.h"

TQDrawDataSourceInterface::~TQDrawDataSourceInterface() = default;

// Zero means an empty history, in keeping with getDrawingActionAt, which gives null for any index.
int TQDrawDataSourceInterface::getDrawingActionCount()
{
    return 0;
}

bool TQDrawDataSourceInterface::downloadBinaryFile(QString)
{
    return false;
}

void TQDrawDataSourceInterface::sendDrawingAction(TQDrawingAction *action)
{
    // Nobody sends it: the copy handed over would leak otherwise.
    delete action;
}

int TQDrawDataSourceInterface::getPageCount()
{
    return 0;
}

void TQDrawDataSourceInterface::changeOngoingPage(int) {}

TQPreSendingImage *TQDrawDataSourceInterface::createPreSendingImage(int)
{
    return nullptr;
}

bool TQDrawDataSourceInterface::hasBinaryTransfer(std::string)
{
    return true;
}

void TQDrawDataSourceInterface::raiseSendLevel(int) {}

bool TQDrawDataSourceInterface::canReachStudents()
{
    return true;
}

bool TQDrawDataSourceInterface::changeOngoingMaterial(int)
{
    return false;
}

bool TQDrawDataSourceInterface::isMaterialDetailLoaded(qint64)
{
    return true;
}

bool TQDrawDataSourceInterface::isFirstMaterialReady()
{
    return true;
}

int TQDrawDataSourceInterface::getPageTopOffset()
{
    return 0;
}

void TQDrawDataSourceInterface::setPageTopOffset(int) {}

void TQDrawDataSourceInterface::setPageCanvasSize(int, int) {}

// A default QSize is -1 by -1, not 0 by 0, so isValid() is false and a caller can tell that no
// canvas size is known.
QSize TQDrawDataSourceInterface::getPageCanvasSize()
{
    return QSize();
}

// Never null, so callers can iterate without a check. The list is writable, hence the clear:
// whatever a caller appended after an earlier call is dropped here. Only the pointers go; the
// paths they point to aren't deleted.
QList<TQPath *> *TQDrawDataSourceInterface::getPagePaths()
{
    mNoPaths.clear();
    return &mNoPaths;
}

void TQDrawDataSourceInterface::addPagePath(TQPath *) {}

void TQDrawDataSourceInterface::clearPagePaths() {}

void TQDrawDataSourceInterface::setPagePaths(QList<TQPath *>) {}

TQDrawingAction *TQDrawDataSourceInterface::getDrawingActionAt(int)
{
    return nullptr;
}

// Shares its list with reservoirForegroundElements: both return the same address, and a call to
// either empties what the other handed out.
QList<TQDrawingElement *> *TQDrawDataSourceInterface::reservoirBackgroundElements()
{
    mNoElements.clear();
    return &mNoElements;
}

void TQDrawDataSourceInterface::addToReservoirBackgroundElements(TQDrawingElement *) {}

void TQDrawDataSourceInterface::clearBackgroundElements() {}

void TQDrawDataSourceInterface::setBackgroundElements(QList<TQDrawingElement *>) {}

void TQDrawDataSourceInterface::mergeBackgroundElementUrls(QList<TQDrawingElement *>) {}

// Nothing is compared: even an empty list counts as different from a page without elements.
bool TQDrawDataSourceInterface::backgroundElementsDiffer(QList<TQDrawingElement *>)
{
    return true;
}

QList<TQDrawingElement *> *TQDrawDataSourceInterface::reservoirForegroundElements()
{
    mNoElements.clear();
    return &mNoElements;
}

void TQDrawDataSourceInterface::addToReservoirForegroundElements(TQDrawingElement *) {}

void TQDrawDataSourceInterface::clearForegroundElements() {}

void TQDrawDataSourceInterface::setForegroundElements(QList<TQDrawingElement *>) {}

void TQDrawDataSourceInterface::eraseForegroundElement(int) {}

// Unlike the list getters this one does return null, so callers have to check before they
// dereference it.
FileBean::PageState *TQDrawDataSourceInterface::getPageExtraState()
{
    return nullptr;
}

void TQDrawDataSourceInterface::onBoardTouched() {}

void TQDrawDataSourceInterface::reservedHookA() {}

void TQDrawDataSourceInterface::reservedHookB(int) {}

void TQDrawDataSourceInterface::reservedHookC(int) {}

void TQDrawDataSourceInterface::reservedHookD(int, int) {}

QImage TQDrawDataSourceInterface::getImage(int, int, int, int)
{
    return QImage();
}

void TQDrawDataSourceInterface::enableBackForwardButton(bool, bool) {}

void TQDrawDataSourceInterface::uploadImageFile(QString, int, int) {}

void TQDrawDataSourceInterface::sendImageFileForUrl(std::string, int, bool, bool) {}

void TQDrawDataSourceInterface::setDrawingEnabled(bool, std::string) {}

void TQDrawDataSourceInterface::reservedHookE(int) {}

// False tells the caller that no writing right was withdrawn, which fits restoreStudentWriting
// having nothing to give back.
bool TQDrawDataSourceInterface::suspendStudentWriting(int)
{
    return false;
}

void TQDrawDataSourceInterface::restoreStudentWriting() {}

void TQDrawDataSourceInterface::showToast(QString, int, int) {}

void TQDrawDataSourceInterface::notifyPageTurnState(bool) {}

void TQDrawDataSourceInterface::updateTakePictureImage(QString, QString) {}

void TQDrawDataSourceInterface::prepareTurnPage(bool) {}

void TQDrawDataSourceInterface::reservedHookF(int, int, int, QString) {}

void TQDrawDataSourceInterface::notifyTopOffsetChanged(int) {}

void TQDrawDataSourceInterface::notifyPageTurned(int, int) {}
