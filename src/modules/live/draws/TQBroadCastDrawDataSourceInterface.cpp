/*
 * Gives the drawing code access to the page being shown, found through the ongoing course and its
 * ongoing material at the time of the call, so the answers follow a page or material change. A
 * page has owned lists, which keep its items alive, and visible lists, which are cleared and
 * refilled without deleting anything. Window work goes through activity(), sending and downloads
 * through the context. Where one of these is absent, calls fall back to a default or do nothing. A
 * page turn is bracketed by prepareTurnPage(true) and prepareTurnPage(false).
 */
#include "modules/live/draws/TQBroadCastDrawDataSourceInterface.h"

#include "actions/TQActionHelpers.h"
#include "actions/TQDrawingAction.h"
#include "base/dialog/CDialogManager.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/draws/TQDrawingElement.h"
#include "modules/live/draws/TQPath.h"
#include "modules/live/takepicture/TQTakePictureLayout.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"

#include <QSet>

namespace {

const char kTurnPageShadeText[] = "暂时收回学生写板书的权限";
const int kTurnPageShadeTag = 3;

// The page keeps everything it shows in its owned lists, so that it frees
// each item once, with itself, whatever the visible lists and the undo
// snapshots still point at.
template <typename T>
void adoptAll(QList<T *> &owned, const QList<T *> &items)
{
    // The lookup set is built only for several items; a single one, as when an element is added,
    // is searched for directly. Nulls are skipped and repeats adopted once: with A and B owned,
    // the items B, C, C add just one C.
    QSet<const T *> known;
    if (items.size() > 1) {
        for (const T *item : qAsConst(owned))
            known.insert(item);
    }
    for (T *item : items) {
        if (!item)
            continue;
        const bool isKnown = items.size() > 1 ? known.contains(item) : owned.contains(item);
        if (!isKnown) {
            owned.append(item);
            known.insert(item);
        }
    }
}

// Items are adopted before they are shown, so nothing visible lacks an owner, and those no longer
// shown stay owned. `items` must not be the `shown` list itself, which is cleared before the
// copying; the setters take their lists by value, so even a copy of the visible list works. A
// repeated item is shown twice but owned once.
template <typename T>
void replaceWith(QList<T *> &shown, QList<T *> &owned, const QList<T *> &items)
{
    adoptAll(owned, items);
    shown.clear();
    for (T *item : items) {
        if (item)
            shown.append(item);
    }
}

} // namespace

TQBroadCastDrawDataSourceInterface::~TQBroadCastDrawDataSourceInterface() = default;

CourseDetailBean *TQBroadCastDrawDataSourceInterface::course()
{
    return TQDataModelBean::m_pOngoingCourse;
}

// A null anywhere in the chain is passed down: no course means no material, and no material means
// no page.
MaterialDetailBean *TQBroadCastDrawDataSourceInterface::material()
{
    CourseDetailBean *c = course();
    return c ? c->m_pOngoingMaterial : nullptr;
}

FileBean *TQBroadCastDrawDataSourceInterface::page()
{
    MaterialDetailBean *m = material();
    return m ? m->m_pOngoingPage : nullptr;
}

TQBroadCastDrawDataSourceInterface::Activity *TQBroadCastDrawDataSourceInterface::activity() const
{
    return methodService ? methodService->getActivity() : nullptr;
}

int TQBroadCastDrawDataSourceInterface::getDrawingActionCount()
{
    CourseDetailBean *c = course();
    return c ? c->getDrawingActionCount() : 0;
}

// False means no download was requested, because the url is shorter than two characters or there
// is no download manager, or else it is the manager's own answer.
bool TQBroadCastDrawDataSourceInterface::downloadBinaryFile(QString url)
{
    if (url.size() < 2 || !context || !context->downloadManager)
        return false;
    return context->downloadManager->downloadUrl(url);
}

// The caller gives the action up in either case: with no manager to hand it to, it is deleted
// here.
void TQBroadCastDrawDataSourceInterface::sendDrawingAction(TQDrawingAction *action)
{
    if (!action)
        return;
    if (context && context->realTimeManager)
        context->realTimeManager->addDrawingAction(action);
    else
        delete action;
}

int TQBroadCastDrawDataSourceInterface::getPageCount()
{
    MaterialDetailBean *m = material();
    return m ? int(m->mFileItems.size()) : 0;
}

void TQBroadCastDrawDataSourceInterface::changeOngoingPage(int index)
{
    MaterialDetailBean *m = material();
    // The index is recorded only after the material has accepted the change, so a refused one
    // leaves the old index in place.
    if (m && m->changeOngoingPage(index))
        m->mOngoingPageIndex = index;
}

TQPreSendingImage *TQBroadCastDrawDataSourceInterface::createPreSendingImage(int index)
{
    MaterialDetailBean *m = material();
    return m ? m->createPageBackgroundElement(index) : nullptr;
}

bool TQBroadCastDrawDataSourceInterface::hasBinaryTransfer(std::string url)
{
    // Without a transporter the base class answers instead.
    if (!context || !context->transporter)
        return TQDrawDataSourceInterface::hasBinaryTransfer(url);
    return context->transporter->isUrlTransported(url);
}

void TQBroadCastDrawDataSourceInterface::raiseSendLevel(int seconds)
{
    if (context && context->realTimeManager)
        context->realTimeManager->pauseDrawingSending(seconds);
}

// Only a manager that reports it cannot carry to the class makes this false; with no context or no
// manager the answer is true.
bool TQBroadCastDrawDataSourceInterface::canReachStudents()
{
    return !context || !context->realTimeManager || context->realTimeManager->canCarryToClass();
}

bool TQBroadCastDrawDataSourceInterface::changeOngoingMaterial(int materialId)
{
    CourseDetailBean *c = course();
    return c ? c->changeOngoingMaterial(materialId) : false;
}

bool TQBroadCastDrawDataSourceInterface::isMaterialDetailLoaded(qint64 materialId)
{
    CourseDetailBean *c = course();
    if (!c)
        return false;
    for (const MaterialDetailBean *m : qAsConst(c->course_materials)) {
        // A blank placeholder with this id does not count as loaded, and the search goes on past
        // it.
        if (m->materialId == materialId && !m->mIsBlankPlaceholder)
            return true;
    }
    return false;
}

// Asks about the first material in the course's list, which need not be the ongoing one.
bool TQBroadCastDrawDataSourceInterface::isFirstMaterialReady()
{
    CourseDetailBean *c = course();
    if (!c || c->course_materials.isEmpty())
        return false;
    return c->course_materials.first()->isFileProcessed();
}

int TQBroadCastDrawDataSourceInterface::getPageTopOffset()
{
    FileBean *p = page();
    return p ? p->mPageState.topOffset : 0;
}

void TQBroadCastDrawDataSourceInterface::setPageTopOffset(int topOffset)
{
    if (FileBean *p = page())
        p->mPageState.topOffset = topOffset;
}

void TQBroadCastDrawDataSourceInterface::setPageCanvasSize(int width, int height)
{
    if (FileBean *p = page()) {
        p->mPageState.canvasWidth = width;
        p->mPageState.canvasHeight = height;
    }
}

QSize TQBroadCastDrawDataSourceInterface::getPageCanvasSize()
{
    FileBean *p = page();
    return p ? QSize(p->mPageState.canvasWidth, p->mPageState.canvasHeight) : QSize(0, 0);
}

// The pointer leads to the page's own visible list, so changes through it take effect directly,
// and it should be fetched again after a page turn. Without a page a spare member list is
// returned, emptied on each call so that nothing added to it earlier reappears.
QList<TQPath *> *TQBroadCastDrawDataSourceInterface::getPagePaths()
{
    FileBean *p = page();
    if (!p) {
        emptyPaths.clear();
        return &emptyPaths;
    }
    return &p->mVisiblePaths;
}

void TQBroadCastDrawDataSourceInterface::addPagePath(TQPath *path)
{
    FileBean *p = page();
    // A material without pages keeps nothing: what it was handed goes.
    if (!p) {
        delete path;
        return;
    }
    if (!path)
        return;
    // The page owns a path once, however often it is added, because a second entry would mean a
    // second delete. The visible list takes it each time.
    if (!p->mOwnedPaths.contains(path))
        p->mOwnedPaths.append(path);
    p->mVisiblePaths.append(path);
}

// Only the visible list is emptied. The paths stay owned by the page, so undo snapshots that point
// at them remain valid.
void TQBroadCastDrawDataSourceInterface::clearPagePaths()
{
    if (FileBean *p = page())
        p->mVisiblePaths.clear();
}

void TQBroadCastDrawDataSourceInterface::setPagePaths(QList<TQPath *> paths)
{
    if (FileBean *p = page())
        replaceWith(p->mVisiblePaths, p->mOwnedPaths, paths);
}

TQDrawingAction *TQBroadCastDrawDataSourceInterface::getDrawingActionAt(int index)
{
    CourseDetailBean *c = course();
    // An index outside the course's actions gives null, so callers can pass one without checking
    // it first.
    if (!c || index < 0 || index >= c->getDrawingActionCount())
        return nullptr;
    return c->drawingActionAt(index);
}

// Picks the background or foreground list of the ongoing page. A missing course, material or page
// is logged under the caller's tag and answered with the spare list, emptied first, so the result
// is never null.
QList<TQDrawingElement *> *TQBroadCastDrawDataSourceInterface::pageElementList(bool background, const QString &tag)
{
    CourseDetailBean *c = course();
    MaterialDetailBean *m = material();
    if (!c || !m) {
        CLog::error(QString::asprintf("error reservoir for %p", static_cast<void *>(c)), tag);
    } else if (FileBean *p = m->m_pOngoingPage) {
        return background ? &p->mReservoirBackgroundElements : &p->mReservoirForegroundElements;
    } else {
        CLog::error(QStringLiteral("error onGoingSingleMaterial"), tag);
    }
    emptyElements.clear();
    return &emptyElements;
}

QList<TQDrawingElement *> *TQBroadCastDrawDataSourceInterface::reservoirBackgroundElements()
{
    return pageElementList(true, QStringLiteral("TQBroadCastDrawDataSourceInterface::reservoirBackgroundElements "));
}

void TQBroadCastDrawDataSourceInterface::addToReservoirBackgroundElements(TQDrawingElement *element)
{
    // Logged before the null test below, so a call with a null element still leaves a trace, with
    // tag -404 in place of its own.
    CLog::log(QStringLiteral("add background element tag:%1 url:%2")
                  .arg(element ? element->tag : -404)
                  .arg(element ? element->url : QStringLiteral("pDrawElement-null")),
              QStringLiteral("TQBroadCastDrawDataSourceInterface::addToReservoirBackgroundElements "));
    FileBean *p = page();
    if (!p || !element)
        return;
    adoptAll(p->mOwnedBackgroundElements, {element});
    p->mReservoirBackgroundElements.append(element);
}

void TQBroadCastDrawDataSourceInterface::clearBackgroundElements()
{
    if (FileBean *p = page())
        p->mReservoirBackgroundElements.clear();
}

void TQBroadCastDrawDataSourceInterface::setBackgroundElements(QList<TQDrawingElement *> elements)
{
    if (FileBean *p = page())
        replaceWith(p->mReservoirBackgroundElements, p->mOwnedBackgroundElements, elements);
}

// Fills in missing urls in the given elements, not in the page. Elements are matched by position,
// so lists of different length are left alone, and a url is copied only where the tags agree. A
// given element with tag 5 and no url takes the url of the current one at its position if that
// also has tag 5.
void TQBroadCastDrawDataSourceInterface::mergeBackgroundElementUrls(QList<TQDrawingElement *> elements)
{
    FileBean *p = page();
    if (!p || elements.size() != p->mReservoirBackgroundElements.size())
        return;
    for (int i = 0; i < elements.size(); ++i) {
        TQDrawingElement *given = elements.at(i);
        const TQDrawingElement *current = p->mReservoirBackgroundElements.at(i);
        if (given && current && given->url.isEmpty() && !current->url.isEmpty() && given->tag == current->tag)
            given->url = current->url;
    }
}

bool TQBroadCastDrawDataSourceInterface::backgroundElementsDiffer(QList<TQDrawingElement *> elements)
{
    FileBean *p = page();
    const QList<TQDrawingElement *> &current = p ? p->mReservoirBackgroundElements : emptyElements;
    // Two empty lists count as different, so an empty page is always drawn afresh.
    if (elements.size() != current.size() || elements.isEmpty())
        return true;
    for (int i = 0; i < elements.size(); ++i) {
        const TQDrawingElement *a = elements.at(i);
        const TQDrawingElement *b = current.at(i);
        // The same object, or two nulls, counts as equal without a closer look. Otherwise the
        // contents are compared, so a copy with equal values is no difference, while a null
        // against an element is.
        if (a != b && (!a || !b || *a != *b))
            return true;
    }
    return false;
}

QList<TQDrawingElement *> *TQBroadCastDrawDataSourceInterface::reservoirForegroundElements()
{
    return pageElementList(false, QStringLiteral("TQBroadCastDrawDataSourceInterface::reservoirForegroundElements "));
}

// Adds in two steps like its background counterpart: owned once, shown at the end of the list.
void TQBroadCastDrawDataSourceInterface::addToReservoirForegroundElements(TQDrawingElement *element)
{
    FileBean *p = page();
    if (!p || !element)
        return;
    adoptAll(p->mOwnedForegroundElements, {element});
    p->mReservoirForegroundElements.append(element);
}

void TQBroadCastDrawDataSourceInterface::clearForegroundElements()
{
    if (FileBean *p = page())
        p->mReservoirForegroundElements.clear();
}

void TQBroadCastDrawDataSourceInterface::setForegroundElements(QList<TQDrawingElement *> elements)
{
    if (FileBean *p = page())
        replaceWith(p->mReservoirForegroundElements, p->mOwnedForegroundElements, elements);
}

// A position outside the list is ignored. The element only leaves the visible list; the page still
// owns it.
void TQBroadCastDrawDataSourceInterface::eraseForegroundElement(int position)
{
    FileBean *p = page();
    if (p && position >= 0 && position < p->mReservoirForegroundElements.size())
        p->mReservoirForegroundElements.removeAt(position);
}

// The state is the page's own, not a copy, so writing through the pointer changes the page. Null
// when there is no page.
FileBean::PageState *TQBroadCastDrawDataSourceInterface::getPageExtraState()
{
    FileBean *p = page();
    return p ? &p->mPageState : nullptr;
}

void TQBroadCastDrawDataSourceInterface::enableBackForwardButton(bool canUndo, bool canRedo)
{
    if (Activity *a = activity())
        a->enableBackForwardButton(canUndo, canRedo);
}

void TQBroadCastDrawDataSourceInterface::uploadImageFile(QString path, int kind, int value)
{
    if (Activity *a = activity())
        a->uploadImageFile(path, kind, value);
}

void TQBroadCastDrawDataSourceInterface::sendImageFileForUrl(std::string url, int value, bool first, bool second)
{
    if (context && context->transporter)
        context->transporter->sendImageFileForUrl(url, value, -1, first, second);
}

void TQBroadCastDrawDataSourceInterface::setDrawingEnabled(bool enabled, std::string hint)
{
    // Recorded even when there is no window or layout to pass it to.
    drawingEnabled = enabled;
    Activity *a = activity();
    if (DrawLayout *layout = a ? a->getDrawLayout() : nullptr)
        layout->setDrawingEnabled(enabled, hint);
}

bool TQBroadCastDrawDataSourceInterface::suspendStudentWriting(int reason)
{
    return methodService ? methodService->suspendAllStudentWriting(reason) : false;
}

void TQBroadCastDrawDataSourceInterface::restoreStudentWriting()
{
    if (methodService)
        methodService->restoreStudentWriting();
}

void TQBroadCastDrawDataSourceInterface::showToast(QString text, int type, int ms)
{
    // The order of arguments changes here: the duration comes second in the call, and the fixed
    // style 3 goes last.
    showToastMessage(text, ms, type, 3);
}

void TQBroadCastDrawDataSourceInterface::showToastMessage(QString text, int ms, int, int style)
{
    Activity *a = activity();
    CDialogManager::toast(a ? a->widget() : nullptr, text, ms, style);
}

void TQBroadCastDrawDataSourceInterface::notifyPageTurnState(bool turning)
{
    Activity *a = activity();
    if (DrawLayout *layout = a ? a->getDrawLayout() : nullptr)
        layout->notifyPageTurnState(turning);
}

void TQBroadCastDrawDataSourceInterface::updateTakePictureImage(QString url, QString name)
{
    Activity *a = activity();
    if (!a || !context)
        return;
    // Stored in the context before the null test, so the context then holds whatever the window
    // returned, null included.
    context->photoLayout = a->takePictureLayout();
    TQTakePictureLayout *layout = context->photoLayout;
    if (!layout)
        return;
    const QString self = LoginManager::getUserID();
    // The picture is entered under the user's own id with a fresh sequence number first; the url
    // and the finished download are then reported for that entry, in this order.
    layout->startTakePicture(self, nextSequenceNumber(true), name);
    layout->pictureUrlReceived(self, url, name);
    layout->binaryDownloaded(url);
}

void TQBroadCastDrawDataSourceInterface::prepareTurnPage(bool begin)
{
    if (!begin) {
        restoreStudentWriting();
        return;
    }
    // Tested before the students are suspended, so that writing is not taken away when there is no
    // draw manager to carry the turn through.
    DrawManager *manager = methodService ? methodService->getDrawManager() : nullptr;
    if (!manager)
        return;
    // When the suspension takes effect, the shade goes up and the timer is started instead of
    // turning at once. When it returns false there is nothing to wait for, and the pending turn is
    // committed straight away.
    if (suspendStudentWriting(kTurnPageSuspendReason)) {
        // The students need a moment to drop their pens before the page goes.
        manager->showWaitingShade(true, kTurnPageShadeTag, kTurnPageShadeText, kTurnPageShadeMs);
        manager->startTurnPageTimer();
    } else {
        manager->commitPendingTurnPage();
    }
}

void TQBroadCastDrawDataSourceInterface::notifyTopOffsetChanged(int y)
{
    if (Activity *a = activity())
        a->updateTopOffset(y);
}

void TQBroadCastDrawDataSourceInterface::notifyPageTurned(int a, int b)
{
    // The window is not called `a` as in the other methods, because that name belongs to a
    // parameter here.
    if (Activity *window = activity())
        window->handleDrawLayoutTurnPage(a, b);
}
