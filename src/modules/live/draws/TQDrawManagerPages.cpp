// Which material and page the board shows: selecting a material (with a
// blank placeholder until its pages arrive), turning pages, pushing page
// images to the students ahead of time, and following a received action to
// its page.
#include "modules/live/draws/TQDrawManager.h"

#include "actions/drawing/TQDrawingActionSelectMaterial.h"
#include "actions/drawing/TQDrawingActionTurnPage.h"
#include "common/CommonService.h"
#include "modules/coach/course/CourseService.h"
#include "modules/coach/material/MaterialService.h"
#include "modules/coach/material/TQLiveMaterialViewModel.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/MaterialDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/draws/TQDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawingElement.h"
#include "modules/live/draws/TQPreSendingImage.h"
#include "modules/live/draws/TQShapeAbstract.h"
#include "utils/network/CFileDownloader.h"
#include "utils/log/CLog.h"
#include "utils/pictures/CPictureLoader.h"
#include "utils/log/SenderLog.h"
#include "utils/storage/FileUtils.h"

#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>
#include <memory>

namespace {

const char kDownloadHintToast[] = "学生正在下载本页讲义，大约需要3到5秒";
constexpr int kDownloadHintToastType = 301;
constexpr int kDownloadHintToastMs = 2000;
// The first turns of a class: the students have no page images yet.
constexpr int kEarlyTurns = 2;
constexpr int kPagesPushedAhead = 3;

// The cached copy of a url is there and at least `expectedSize` bytes long.
bool hasLocalCopy(const std::string &url, int expectedSize)
{
    const QFileInfo file(FileUtils::getResourceFileFromUrl(QString::fromStdString(url)));
    return file.exists() && file.size() >= expectedSize;
}

void logBackground(const FileBean *page, const char *format)
{
    if (!page)
        return;
    for (const TQDrawingElement *e : page->mReservoirBackgroundElements)
        CLog::print(QString::fromLatin1(format).arg(e->tag).arg(e->url));
}

MaterialDetailBean *findPlaceholder(const CourseDetailBean &course, qint64 materialId)
{
    for (MaterialDetailBean *m : course.course_materials) {
        if (m->materialId == materialId && m->mIsBlankPlaceholder)
            return m;
    }
    return nullptr;
}

// Something the teacher put on a page: strokes, pictures beside the page's
// own image, cover boards or drawn frames.
bool holdsDrawings(const FileBean &page)
{
    return !page.mOwnedPaths.isEmpty() || page.mReservoirBackgroundElements.size() > 1
           || !page.mReservoirForegroundElements.isEmpty() || !page.mPageState.records.empty();
}

// What was drawn on `blank` goes to `page`, which shows its own image: the
// visible strokes, the pictures beside the blank image, the cover boards, the
// scroll position and the drawn frames. The lists that own strokes and
// elements move along, so that the undo snapshots and the sketch view, which
// point at them, stay valid once the placeholder is gone.
void moveDrawings(FileBean &blank, FileBean &page)
{
    page.mVisiblePaths = blank.mVisiblePaths;
    blank.mVisiblePaths.clear();
    page.mOwnedPaths.append(blank.mOwnedPaths);
    blank.mOwnedPaths.clear();
    for (TQDrawingElement *e : qAsConst(blank.mReservoirBackgroundElements)) {
        if (e && e->kind != TQDrawingElement::PageImage)
            page.mReservoirBackgroundElements.append(e);
    }
    page.mReservoirForegroundElements.append(blank.mReservoirForegroundElements);
    page.mOwnedBackgroundElements.append(blank.mOwnedBackgroundElements);
    blank.mOwnedBackgroundElements.clear();
    page.mOwnedForegroundElements.append(blank.mOwnedForegroundElements);
    blank.mOwnedForegroundElements.clear();
    blank.mReservoirBackgroundElements.clear();
    blank.mReservoirForegroundElements.clear();
    page.mPageState = std::move(blank.mPageState);
    blank.mPageState = FileBean::PageState();
}

// The real material takes the placeholder's place, and each of its pages
// what was drawn on the blank page of the same number. A real material with
// fewer pages keeps the blank pages past its end up to the last one drawn on
// or shown, as blank pages of its own, so that nothing drawn is lost and the
// board need not move.
void replacePlaceholder(CourseDetailBean &course, MaterialDetailBean *placeholder, MaterialDetailBean *real)
{
    const size_t realPages = real->mFileItems.size();
    const size_t common = std::min(placeholder->mFileItems.size(), realPages);
    for (size_t i = 0; i < common; ++i)
        moveDrawings(placeholder->mFileItems[i], real->mFileItems[i]);
    const bool shown = course.m_pOngoingMaterial == placeholder;
    size_t kept = realPages;
    for (size_t i = realPages; i < placeholder->mFileItems.size(); ++i) {
        if (holdsDrawings(placeholder->mFileItems[i]) || (shown && int(i) == placeholder->mOngoingPageIndex))
            kept = i + 1;
    }
    for (size_t i = realPages; i < kept; ++i) {
        FileBean &blank = placeholder->mFileItems[i];
        real->mFileItems.emplace_back();
        FileBean &page = real->mFileItems.back();
        // The blank page image comes along: its tag is the one the students know.
        for (TQDrawingElement *e : qAsConst(blank.mReservoirBackgroundElements)) {
            if (e && e->kind == TQDrawingElement::PageImage) {
                page.mReservoirBackgroundElements.append(e);
                break;
            }
        }
        moveDrawings(blank, page);
    }
    if (kept > realPages)
        CLog::print(
            QStringLiteral("material %1 keeps %2 blank pages drawn on").arg(real->materialId).arg(kept - realPages));
    const int index = placeholder->mOngoingPageIndex;
    if (real->changeOngoingPage(index))
        real->mOngoingPageIndex = index;
    const int at = course.course_materials.indexOf(placeholder);
    if (at >= 0)
        course.course_materials[at] = real;
    else
        course.course_materials.append(real);
    if (shown)
        course.m_pOngoingMaterial = real;
    delete placeholder;
}

} // namespace

void TQDrawManager::requestTurnPage(int materialId, int fromPage, int toPage, int userId)
{
    // One turn at a time.
    if (mTurnPending)
        return;
    mTurnPending = true;
    mPendingTurn[0] = materialId;
    mPendingTurn[1] = fromPage;
    mPendingTurn[2] = toPage;
    mPendingTurn[3] = userId;
    // The source either commits at once or shades the board and starts the
    // turn timer while the students drop their pens.
    if (mDataSource)
        mDataSource->prepareTurnPage(true);
    else
        commitPendingTurnPage();
}

void TQDrawManager::queueSelectMaterialInstruction(qint64 materialId, int page, int userId, bool publish)
{
    CLog::printf("TQDrawManager::queueSelectMaterialInstruction materialId=%lld page=%d uid=%d",
                 static_cast<long long>(materialId), page, userId);
    auto *select = new TQDrawingActionSelectMaterial;
    select->materialId = int(materialId);
    select->senderId = userId;
    select->publish = publish;
    queueAction(select);
    auto *turn = new TQDrawingActionTurnPage;
    turn->materialId = int(materialId);
    turn->targetPage = page;
    turn->senderId = userId;
    turn->publish = publish;
    queueAction(turn);
}

namespace {

// A student's writing (it carries the time it arrived) never chooses what
// the board shows: only the teacher steers the class.
bool refusedFromStudent(const TQDrawingAction &action, const char *what)
{
    if (action.receivedAt == 0)
        return false;
    SenderLog::write(CLog::LEVEL_ERROR, QStringLiteral("TQDrawManager "), action.senderId,
                     QStringLiteral("board moves refused"), 0,
                     QStringLiteral("%1 to material %2 page %3 from student %4 refused")
                         .arg(QLatin1String(what))
                         .arg(action.materialId)
                         .arg(action.pageIndex)
                         .arg(action.senderId));
    return true;
}

} // namespace

void TQDrawManager::adjustMaterialOrPage(const TQDrawingAction &action)
{
    if (action.materialId != mMaterialId || action.pageIndex != mPageIndex) {
        if (refusedFromStudent(action, "a move"))
            return;
    }
    if (action.materialId <= 0) {
        CLog::error(QStringLiteral("get error material ID:%1").arg(action.materialId),
                    QStringLiteral("TQDrawManager::adjustMaterialOrPage "));
        return;
    }
    if (action.materialId != mMaterialId) {
        auto *select = new TQDrawingActionSelectMaterial;
        select->materialId = action.materialId;
        select->senderId = action.senderId;
        internalSelectMaterial(select);
    }
    if (action.pageIndex == mPageIndex)
        return;
    auto *turn = new TQDrawingActionTurnPage;
    turn->materialId = action.materialId;
    turn->pageIndex = mPageIndex;
    turn->targetPage = action.pageIndex;
    turn->senderId = action.senderId;
    internalDrawTurnPage(turn);
}

void TQDrawManager::internalSelectMaterial(TQDrawingAction *action)
{
    if (!action || action->materialId <= 0 || refusedFromStudent(*action, "a material selection")) {
        CLog::error(QString::asprintf("get error material %p", static_cast<void *>(action)));
        delete action;
        return;
    }
    const int materialId = action->materialId;
    CLog::printf("TQDrawManager::internalSelectMaterial materialID=%ld pageNum=%d", long(materialId), mPageIndex);
    // What is pending was drawn on the page being left.
    if (hasPendingStrokes())
        saveNow(action->refresh);
    publishItself(action);
    mMaterialId = materialId;
    mPageIndex = 0;
    if (mDataSource) {
        const bool loaded = mDataSource->isMaterialDetailLoaded(materialId);
        const bool ready = mDataSource->isFirstMaterialReady();
        if (!(loaded && ready))
            requestMaterialDetail(materialId);
        mDataSource->changeOngoingMaterial(mMaterialId);
    }
}

void TQDrawManager::requestMaterialDetail(int materialId)
{
    if (!mMaterialViewModel) {
        mMaterialService.reset(new MaterialService);
        mCourseService.reset(new CourseService);
        mCommonService.reset(new CommonService);
        mMaterialViewModel.reset(
            new TQLiveMaterialViewModel(mMaterialService.get(), mCourseService.get(), mCommonService.get()));
        connect(mMaterialViewModel.get(), &TQLiveMaterialViewModel::requestMaterialDetailSuccess_signal, this,
                &TQDrawManager::handleMaterialDetail_slot);
    }
    mMaterialViewModel->requestMaterialDetail(materialId, 0);

    // Until the pages arrive the teacher draws on blank ones.
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (!course)
        return;
    bool hasPages = false;
    if (!mDataSource->isFirstMaterialReady()) {
        for (int i = course->course_materials.size() - 1; i >= 0; --i) {
            MaterialDetailBean *m = course->course_materials.at(i);
            if (m->materialId != materialId || m->mIsBlankPlaceholder)
                continue;
            // A material with pages is converted already, and its pages hold
            // what the board shows and the undo history points at.
            if (!m->mFileItems.empty()) {
                hasPages = true;
                continue;
            }
            CLog::print(QStringLiteral("remove unconverted material %1").arg(materialId));
            course->course_materials.removeAt(i);
            if (course->m_pOngoingMaterial == m)
                course->m_pOngoingMaterial = nullptr;
            delete m;
        }
    }
    // A placeholder made before keeps what was drawn on it: no second one.
    if (hasPages || findPlaceholder(*course, materialId))
        return;
    auto *placeholder = new MaterialDetailBean;
    placeholder->materialId = materialId;
    placeholder->initWithBlankPages();
    course->course_materials.append(placeholder);
}

void TQDrawManager::handleMaterialDetail_slot(QJsonObject &json)
{
    auto *real = new MaterialDetailBean(json);
    CLog::print(QStringLiteral("get new real material %1").arg(real->materialId));
    CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse;
    if (real->materialId <= 0 || !course || (mDataSource && mDataSource->isMaterialDetailLoaded(real->materialId))) {
        delete real;
        return;
    }
    // Only a placeholder is replaced; the current material, when it has this
    // id, is one.
    MaterialDetailBean *placeholder = findPlaceholder(*course, real->materialId);
    if (!placeholder) {
        delete real;
        return;
    }
    real->resetToFirstPage();
    for (size_t i = 0; i < real->mFileItems.size(); ++i) {
        int tag = 0;
        if (i < placeholder->mFileItems.size()) {
            const FileBean &blank = placeholder->mFileItems[i];
            // The page image takes over the element tag the students know.
            if (blank.fileUrl.empty() && blank.mReservoirBackgroundElements.size() == 1) {
                tag = blank.mReservoirBackgroundElements.front()->tag;
                CLog::print(QStringLiteral("get existTag:%1").arg(tag));
            }
        }
        real->mFileItems[i].resetDrawings(tag);
    }
    logBackground(real->m_pOngoingPage, "origin tag:%1,url:%2");

    const bool wasCurrent = placeholder == course->m_pOngoingMaterial;
    replacePlaceholder(*course, placeholder, real);
    CLog::print(QStringLiteral("update cur material info"));
    logBackground(real->m_pOngoingPage, "now tag:%1,url:%2");
    CLog::print(QStringLiteral("material change from placeholder to real material materialID:%1,cur url:%2")
                    .arg(real->materialId)
                    .arg(real->m_pOngoingPage ? QString::fromStdString(real->m_pOngoingPage->fileUrl) : QString()));
    if (!wasCurrent)
        return;
    // Rebuild the page with its real image; the students have it already.
    // Should the board have to move, that turn is one the students follow.
    auto *turn = new TQDrawingActionTurnPage;
    turn->materialId = mMaterialId;
    turn->pageIndex = mPageIndex;
    turn->targetPage = real->mOngoingPageIndex;
    turn->senderId = 0;
    turn->publish = turn->targetPage != mPageIndex;
    turn->refresh = true;
    internalDrawTurnPage(turn);
}

bool TQDrawManager::switchQueued() const
{
    return std::any_of(mActionQueue.begin(), mActionQueue.end(), [](const TQDrawingAction *queued) {
        return dynamic_cast<const TQDrawingActionSelectMaterial *>(queued)
               || dynamic_cast<const TQDrawingActionTurnPage *>(queued);
    });
}

void TQDrawManager::headedPage(int &materialId, int &pageIndex) const
{
    materialId = mMaterialId;
    pageIndex = mPageIndex;
    for (const TQDrawingAction *queued : mActionQueue) {
        // A student's move is refused when applied, and so is a turn that
        // names no material: neither moves the board.
        if (queued->receivedAt != 0)
            continue;
        if (dynamic_cast<const TQDrawingActionSelectMaterial *>(queued) && queued->materialId > 0) {
            materialId = queued->materialId;
            pageIndex = 0;
        } else if (const auto *turn = dynamic_cast<const TQDrawingActionTurnPage *>(queued)) {
            if (turn->materialId > 0) {
                materialId = turn->materialId;
                pageIndex = turn->targetPage;
            }
        }
    }
}

void TQDrawManager::reinitToolAfterSwitch()
{
    if (!mReinitToolAfterSwitch || switchQueued())
        return;
    mReinitToolAfterSwitch = false;
    mCurrentTool->initGraph(this);
}

void TQDrawManager::internalDrawTurnPage(TQDrawingAction *action)
{
    auto *turn = dynamic_cast<TQDrawingActionTurnPage *>(action);
    if (!turn) {
        delete action;
    } else {
        CLog::debug(QStringLiteral("turn page %1,%2....from %3,%4")
                        .arg(turn->materialId)
                        .arg(turn->pageIndex)
                        .arg(mMaterialId)
                        .arg(mPageIndex));
        if (refusedFromStudent(*turn, "a page turn"))
            delete turn;
        else if (turn->materialId < 1)
            refuseTurn(turn);
        else
            internalDrawTurnPageForTeacherApp(turn);
    }
    // Carried out or refused, the board stands where the tool is drawn now.
    reinitToolAfterSwitch();
}

void TQDrawManager::internalDrawTurnPageForTeacherApp(TQDrawingActionTurnPage *turn)
{
    CLog::printf("TQDrawManager::internalDrawTurnPageForTeacherApp materialId=%d, toMaterialId=%d, current pageNum=%d,",
                 mMaterialId, turn->materialId, mPageIndex);
    // What is pending was drawn on the page being left.
    if (hasPendingStrokes())
        saveNow(turn->refresh);
    if (turn->materialId != mMaterialId) {
        auto *select = new TQDrawingActionSelectMaterial;
        select->materialId = turn->materialId;
        select->senderId = turn->senderId;
        internalSelectMaterial(select);
    }
    // A received page number is checked against the material, so the board
    // never shows a page the page model does not have.
    const int pageCount = mDataSource ? mDataSource->getPageCount() : 0;
    if (pageCount > 0 && (turn->targetPage < 0 || turn->targetPage >= pageCount)) {
        CLog::error(QStringLiteral("refused turn to page %1 of %2").arg(turn->targetPage).arg(pageCount),
                    QStringLiteral("TQDrawManager::internalDrawTurnPage "));
        refuseTurn(turn);
        return;
    }
    const int fromPage = mPageIndex;
    const int toPage = turn->targetPage;
    const bool publish = turn->publish;
    turn->pageIndex = fromPage;
    mPageIndex = toPage;
    mTopOffset = 0;
    mZoom = 1.0f;
    mXOffset = 0;
    ++mPageVisitCount;

    if (mDataSource) {
        if (TQPreSendingImage *image = mDataSource->createPreSendingImage(mPageIndex)) {
            const bool withheld = mWithheldPages.count(image->url) > 0;
            if (!withheld && (!mDataSource->hasBinaryTransfer(image->url) || mPageVisitCount <= kEarlyTurns)) {
                const int seconds = hasLocalCopy(image->url, image->expectedSize) ? 3 : 5;
                // While the class channel is down no student downloads
                // anything: she is not told they do.
                if (mDataSource->canReachStudents())
                    mDataSource->showToast(QString::fromUtf8(kDownloadHintToast), kDownloadHintToastType,
                                           kDownloadHintToastMs);
                mDataSource->raiseSendLevel(seconds);
            }
            delete image;
        }
    }
    // The source may keep or free the action: nothing reads it after this.
    publishItself(turn);
    if (!mDataSource)
        return;
    if (fromPage != toPage)
        mDataSource->notifyPageTurnState(fromPage < toPage);
    mDataSource->changeOngoingPage(mPageIndex);
    mDataSource->notifyPageTurned(mMaterialId, mPageIndex);
    CLog::print(QStringLiteral("peerSendingUrl for page %1").arg(mPageIndex));
    pushPageImagesAhead();

    updateContentSize();
    redrawBackground(true);
    redrawForeground(true);
    const QList<TQDrawingElement *> *background = mDataSource->reservoirBackgroundElements();
    mDataSource->reservedHookE((background && background->size() > 1) || !mDataSource->getPagePaths()->isEmpty());

    // Back to where this page was scrolled.
    applyOwnScroll(mDataSource->getPageTopOffset(), publish, true);

    // The new page's first snapshot; its image may still be on its way.
    saveNow(true, true);
    mDataSource->prepareTurnPage(false);
}

void TQDrawManager::refuseTurn(TQDrawingActionTurnPage *turn)
{
    delete turn;
    // A requested turn withdrew the students' writing before it came here;
    // the board stays where it is, and so must their pens.
    if (mDataSource)
        mDataSource->prepareTurnPage(false);
}

void TQDrawManager::sendPageFile(const TQPreSendingImage &image, const std::vector<std::string> &extras)
{
    // Students get the file as it is: one the teacher's own board refuses
    // (an SVG that draws other files, a decoder's worth of memory or time)
    // would cost each of them the same, or show them what it names. Once
    // handed over whole, a file is not looked at again.
    if (mDataSource->hasBinaryTransfer(image.url)) {
        handOverPageFile(image, extras, CPictureLoader::Result());
        return;
    }
    const QString local = CFileDownloader::getDownloadedFile(QString::fromStdString(image.url));
    auto header = std::make_shared<CPictureLoader::Result>();
    CPictureLoader::runLater([local, header] { *header = CPictureLoader::examineFile(local); }, this,
                             [this, image, extras, header] { handOverPageFile(image, extras, *header); },
                             CPictureLoader::Lane::TeacherPages);
}

void TQDrawManager::handOverPageFile(const TQPreSendingImage &image, const std::vector<std::string> &extras,
                                     const CPictureLoader::Result &header)
{
    if (!mDataSource)
        return;
    if (header.outcome == CPictureLoader::Outcome::WrongFormat || header.outcome == CPictureLoader::Outcome::TooLarge) {
        CLog::error(QStringLiteral("page %1 not sent to the students: %2")
                        .arg(QString::fromStdString(image.url), header.describe()),
                    QStringLiteral("TQDrawManager::sendPageFile "));
        mWithheldPages.insert(image.url);
    } else {
        mWithheldPages.erase(image.url);
        mDataSource->sendImageFileForUrl(image.url, image.sendValue, image.currentPage, image.earlyTurn);
    }
    for (const std::string &extra : extras)
        mDataSource->sendImageFileForUrl(extra, 0, image.currentPage, image.earlyTurn);
}

void TQDrawManager::pushPageImagesAhead()
{
    for (int i = 0; i < kPagesPushedAhead; ++i) {
        TQPreSendingImage *image = mDataSource->createPreSendingImage(mPageIndex + i);
        if (!image)
            continue;
        image->currentPage = i == 0;
        image->earlyTurn = mPageVisitCount <= kEarlyTurns;
        if (!hasLocalCopy(image->url, image->expectedSize)) {
            // Sent once its download finished.
            auto &slot = mPreSendingImages[image->url];
            delete slot;
            slot = image;
            continue;
        }
        CLog::print(QStringLiteral("peerSendingUrl for url %1").arg(QString::fromStdString(image->url)));
        std::vector<std::string> extras;
        for (const std::string &extra : image->extraUrls) {
            if (hasLocalCopy(extra, 0))
                extras.push_back(extra);
        }
        sendPageFile(*image, extras);
        delete image;
    }
}
