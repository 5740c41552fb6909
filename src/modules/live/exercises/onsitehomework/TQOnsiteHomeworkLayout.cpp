/*
 * Runs the teacher's review of homework pictures: it keeps the students' records, shows the chosen
 * student's picture on a drawing board and hands the selected pictures to the class at the end. A
 * hand-in creates or updates a record and starts a download; choosing a student puts that picture
 * on the board through a requested page turn; marks drawn there make a selected record want a new
 * marked copy. Ending waits for a limited time while such a copy is on its way. Releasing the
 * records raises a generation number, so queued work for an earlier set does nothing.
 */
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"

#include "actions/TQActionHelpers.h"
#include "base/dialog/CDialogManager.h"
#include "modules/live/broadcast/TQLiveBroadCastActivity.h"
#include "modules/live/broadcast/TQLiveBroadCastContext.h"
#include "modules/live/communications/binary/TQBinaryDownloadManager.h"
#include "modules/live/draws/TQBrushStyle.h"
#include "modules/live/draws/TQDrawBackgroundLayout.h"
#include "modules/live/draws/TQDrawBoardItems.h"
#include "modules/live/draws/TQDrawForegroundLayout.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQDrawShadeView.h"
#include "modules/live/draws/TQDrawSketchView.h"
#include "modules/live/draws/TQDrawTemporalLayout.h"
#include "modules/live/draws/TQDrawTemporalView.h"
#include "modules/live/draws/TQDrawTouchView.h"
#include "modules/live/draws/TQDrawingElement.h"
#include "modules/live/exercises/onsitehomework/TQHomeworkImage.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkInterface.h"
#include "modules/live/exercises/onsitehomework/TQSingleOnsiteData.h"
#include "modules/login/LoginManager.h"
#include "utils/network/CStudentFileCache.h"
#include "utils/log/CLog.h"
#include "utils/text/OutsideText.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

const char kHomeworkLayoutTag[] = "TQOnsiteHomeworkLayout ";

// The review board is 23 board heights tall, like the class board.
constexpr float kScreensPerPage = 23.0f;

const TQBrushStyle kRedPen(1, 102, 3, 0);
const TQBrushStyle kBluePen(1, 104, 3, 0);
const TQBrushStyle kEraser(1, 100, 41, 0);

template <class T>
T *findUnder(QObject *under, const char *name)
{
    // The search covers the whole subtree below the parent. A null parent gives null, so lookups
    // can be chained and tested once at the end.
    return under ? under->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

TQOnsiteHomeworkLayout::TQOnsiteHomeworkLayout(TQBroadCastMethodService *methodService, TQLiveBroadCastContext *context)
    : TQLiveClassAccess(methodService, context)
    , mDownloadManager(new TQBinaryDownloadManager)
    , mEndWait(new QTimer(this))
{
    // Single shot, so one wait ends in one verdict; a later request to end starts a new wait.
    mEndWait->setSingleShot(true);
    mEndWait->setInterval(kEndWaitMs);
    connect(mEndWait, &QTimer::timeout, this, [this] {
        if (!mEndPending)
            return;
        // The teacher may have let go of the pictures still on their way.
        if (!chosenCopyPending()) {
            endIfReady();
            return;
        }
        cancelEnd("批改的图片还在上传，作业还没有结束，请稍后再结束");
    });
    connect(mDownloadManager, &TQBinaryDownloadManager::bdManager_handleBinaryDownloaded_signal, this,
            &TQOnsiteHomeworkLayout::binaryFileDownloaded);
}

TQOnsiteHomeworkLayout::~TQOnsiteHomeworkLayout()
{
    // The board's data source finds this layout through the context, so the pointer is cleared
    // before anything is torn down. Another layout may have taken the place by now, and its entry
    // must stay.
    if (TQLiveBroadCastContext *context = liveContext()) {
        if (context->m_pRunningOnsiteHomework == this)
            context->m_pRunningOnsiteHomework = nullptr;
    }
    // Already null if the panel was destroyed first, and then this delete does nothing.
    delete mBoardController;
    delete mDownloadManager;
    releaseUserOnsiteData();
    CLog::log(QStringLiteral("TQOnsiteHomeworkLayout::~TQOnsiteHomeworkLayout"));
}

TQSingleOnsiteData *TQOnsiteHomeworkLayout::findRecord(long userId) const
{
    // The current student id is 0 while nobody is chosen, so 0 must not match a record.
    if (userId == 0)
        return nullptr;
    for (TQSingleOnsiteData *record : mStudents)
        if (record->userID == userId)
            return record;
    return nullptr;
}

QList<TQPath *> *TQOnsiteHomeworkLayout::emptyPaths()
{
    // The caller gets a writable list and may have filled it last time, so it is emptied before it
    // is handed out again.
    mEmptyPaths.clear();
    return &mEmptyPaths;
}

QList<TQDrawingElement *> *TQOnsiteHomeworkLayout::emptyElements()
{
    mEmptyElements.clear();
    return &mEmptyElements;
}

// Starting and ending -----------------------------------------------------------------

void TQOnsiteHomeworkLayout::initWithRect(QRect rect, TQOnsiteHomeworkInterface *callbacks, long homeworkId,
                                          TQDrawDataSourceInterface *dataSource, QSize size)
{
    Q_UNUSED(rect)
    Q_UNUSED(size)
    mHomeworkId = homeworkId;
    // Ids below 1 are not noted, and a homework opened twice is noted once.
    if (homeworkId >= 1 && !mHomeworkIds.contains(homeworkId))
        mHomeworkIds.append(homeworkId);
    mBoardDataSource = dataSource;
    // Once the panel is built, a later call changes only the stored homework id and data source;
    // the board and the first callbacks stay. A build that failed leaves the panel unset, so the
    // next call tries again.
    if (mPanelItem)
        return;
    mCallbacks = callbacks;
    buildBoard();
}

void TQOnsiteHomeworkLayout::buildBoard()
{
    QObject *panel = findUnder<QObject>(mQmlRoot, "onsiteHomeWork");
    auto *boardItem = findUnder<QQuickItem>(panel, "onsiteHomeWorkDrawLayout");
    if (!panel || !boardItem) {
        CLog::error(QStringLiteral("no homework board on the class page"), QLatin1String(kHomeworkLayoutTag));
        return;
    }
    // The size is read once, at this moment, and later placements of pictures are worked out from
    // it.
    const int width = int(boardItem->width());
    const int height = int(boardItem->height());
    mBoardRect = QRect(0, 0, width, height);

    const TQDrawBoardItems items = TQDrawBoardItems::findUnder(panel);
    const QQuickItem *firstFive[] = {items.temporalView, items.sketchView, items.shadeView, items.temporalLayout,
                                     items.touchView};
    for (const QQuickItem *item : firstFive)
        if (item)
            qDebug() << item->objectName() << item->width() << item->height();
    if (!items.complete()) {
        CLog::error(QStringLiteral("homework board layers missing"), QLatin1String(kHomeworkLayoutTag));
        return;
    }
    // Each of these layers gets the size that the controller is also given below, so a point means
    // the same place in all of them.
    for (QQuickItem *item : {items.containerItem, static_cast<QQuickItem *>(items.temporalView),
                             static_cast<QQuickItem *>(items.sketchView),
                             static_cast<QQuickItem *>(items.backgroundLayout),
                             static_cast<QQuickItem *>(items.foregroundLayout),
                             static_cast<QQuickItem *>(items.temporalLayout)})
        item->setSize(QSizeF(width, height));
    items.touchView->setDrawLayoutItem(panel);
    items.shadeView->setVisible(false);
    // The review's board shows a student's homework.
    items.backgroundLayout->setShowsStudentsWork(true);
    mContainerItem = items.containerItem;
    mBoardContainer = items.boardContainer;

    // The board shows what students sent: their own files, which the class
    // never removes or fetches again. The board owns its manager.
    auto *pictures = new TQBinaryDownloadManager;
    pictures->showStudentsPictures();
    items.backgroundLayout->setDownloadManager(pictures);
    mBoardController = new TQDrawManager;
    // The size passed is that of one screen, and the last argument makes the page taller: a board
    // 600 high has a page of 23 * 600 = 13800 pixels.
    mBoardController->init(mBoardDataSource, items.temporalLayout, items.shadeView, items.temporalView,
                           items.sketchView, items.backgroundLayout, items.foregroundLayout, items.containerItem,
                           items.boardContainer, QSize(width, height), kScreensPerPage);
    items.touchView->init(mBoardController, width, height, false);
    items.touchView->setWheelScrollEnabled(true);
    // The controller draws into the panel's items: it goes when they go (the
    // page may be deleted before this layout). The panel's children are
    // still whole while its destroyed signal runs.
    mPanelItem = panel;
    // With this layout as the connection's context, the handler is dropped when the layout is
    // destroyed and cannot run on a deleted object.
    connect(panel, &QObject::destroyed, this, [this] {
        delete mBoardController;
        mBoardController = nullptr;
    });
    mMinimised = false;
}

void TQOnsiteHomeworkLayout::showOnsiteHomework(bool show)
{
    // Showing as well as hiding starts from an empty student list, so students must be added after
    // this call; records added before it are deleted here.
    releaseUserOnsiteData();
    mCurrentStudentId = 0;
    // A pending end belongs to the records just released and must not carry over to the next
    // homework.
    mEndPending = false;
    mEndWait->stop();
    emit showOnsiteHomework_signal(show);
    if (show) {
        mMinimised = false;
    } else if (TQLiveBroadCastContext *context = liveContext()) {
        if (context->m_pRunningOnsiteHomework == this)
            context->m_pRunningOnsiteHomework = nullptr;
    }
}

void TQOnsiteHomeworkLayout::addSingleHomework(long userId, std::string userName)
{
    // A second call for the same student keeps the record with its pictures and marks, and the
    // name given now is not taken over.
    if (findRecord(userId)) {
        CLog::log(QStringLiteral("TQOnsiteHomeworkLayout::addSingleHomework %1 already in place").arg(userId));
        return;
    }
    CLog::printf("TQOnsiteHomeworkLayout::addSingleHomework add single homework %ld %s", userId,
                 OutsideText::quoted(userName).toUtf8().constData());
    mStudents.append(new TQSingleOnsiteData(userId, std::move(userName)));
}

void TQOnsiteHomeworkLayout::releaseUserOnsiteData()
{
    qDeleteAll(mStudents);
    mStudents.clear();
    // Lets a copy request still in the event queue be recognised as belonging to the deleted
    // records, even if the same student has a new record by then.
    ++mGeneration;
}

void TQOnsiteHomeworkLayout::homeworkSubmitted(long userId, std::string userName, std::string url)
{
    // A hand-in may come from a student who is not in the list yet; he is added on the spot.
    if (!findRecord(userId))
        addSingleHomework(userId, userName);
    TQSingleOnsiteData *record = findRecord(userId);
    // The same address again is ignored while it downloads or once it is
    // here; after a failed download it is fetched again.
    if (!record || (url == record->homeworkUrl && (record->downloading || record->currentImageUrl == url)))
        return;
    // Address and flag are set before the download is started, so a report that arrives during the
    // call finds them in place.
    record->homeworkUrl = url;
    record->downloading = true;
    emit setCurrentStudentOnsiteHomework_signal(record->toJson());
    // His newer picture supersedes the one still downloading. The report
    // may come before the call returns.
    if (!mDownloadManager->downloadStudentUrl(QString::fromStdString(url), QString::number(userId),
                                              QStringLiteral("homework"))) {
        // Looked up afresh, because a report handled during the call may have led to the records
        // being released, and the earlier pointer would then dangle.
        if (TQSingleOnsiteData *again = findRecord(userId))
            again->downloading = false;
    }
}

bool TQOnsiteHomeworkLayout::selectStudentHomework(long userId, std::string userName)
{
    TQSingleOnsiteData *record = findRecord(userId);
    if (!record) {
        if (mCallbacks)
            mCallbacks->notifyStudentNotOnline(userName);
        return false;
    }
    if (userId == mCurrentStudentId)
        return true;
    // Set before the board is refreshed, since the check for the shown student in
    // refreshBackgroundWith depends on it.
    mCurrentStudentId = userId;
    mCurrentStudentName = userName;
    const QString name = QString::fromStdString(userName);
    emit setBackgroundText_signal(QStringLiteral("%1 的作业正在下载中").arg(name));

    std::string address;
    if (!record->images.empty()) {
        address = record->images[size_t(record->versionIndex())]->url;
        // An address of fewer than two characters counts as missing. The first picture is then
        // tried with the rotation count back at 0, and if that has no address either, the student
        // is treated as not having handed in.
        if (address.size() < 2) {
            record->rotationCount = 0;
            address = record->images[0]->url;
            if (address.size() < 2)
                address.clear();
        }
    }
    if (address.empty()) {
        emit setBackgroundText_signal(QStringLiteral("%1 的作业还没提交").arg(name));
        CLog::printf("%ld-%s urlString is empty", userId, OutsideText::quoted(userName).toUtf8().constData());
        emit setUserImageVisible_signal(false);
    } else {
        emit setBackgroundText_signal(QStringLiteral("%1 的作业正在下载中").arg(name));
        // Counted as seen only here, where there is a picture to look at.
        record->isHaveToSee = true;
        emit setUserImageVisible_signal(true);
        refreshBackgroundWith(address, mCurrentStudentId);
        emit userImageHaveSee_signal(userId);
    }
    emit setCurrentStudentOnsiteHomework_signal(record->toJson());
    // Also true for a student without a picture; false means only that there is no record for this
    // id.
    return true;
}

QVector<TQHomeworkImage *> TQOnsiteHomeworkLayout::selectedImages(bool logThem) const
{
    QVector<TQHomeworkImage *> selected;
    for (const TQSingleOnsiteData *record : mStudents) {
        // Null means this student adds nothing, so the list has no gaps and follows the order of
        // the records. The pictures belong to the caller, who must delete them.
        TQHomeworkImage *image = record->getSelectedHomeworkImage(mHomeworkId);
        if (!image)
            continue;
        if (logThem)
            CLog::log(QStringLiteral("completeHomeworkImmediate get file %1=>%2 size %3,%4")
                          .arg(QString::fromStdString(image->url), QString::fromStdString(image->localFile))
                          .arg(image->size.width())
                          .arg(image->size.height()));
        selected.append(image);
    }
    return selected;
}

void TQOnsiteHomeworkLayout::completeHomeworkImmediate()
{
    QVector<TQHomeworkImage *> selected = selectedImages(true);
    // Pasted, a student's picture is the class's: the board holds its own
    // copy instead of fetching his address again.
    for (const TQHomeworkImage *image : qAsConst(selected))
        CStudentFileCache::adopt(QString::fromStdString(image->url));
    if (mCallbacks)
        mCallbacks->completeOnSiteHomework(selected);
    // The callback only borrows the pictures: they are deleted as soon as it returns, so the class
    // must copy what it needs later.
    qDeleteAll(selected);
    releaseUserOnsiteData();
}

bool TQOnsiteHomeworkLayout::chosenCopyPending() const
{
    // Only selected students count: a copy still on its way for anyone else will not be pasted and
    // must not hold up the end.
    for (const TQSingleOnsiteData *record : mStudents)
        if (record->isSelected && record->markedCopyPending())
            return true;
    return false;
}

void TQOnsiteHomeworkLayout::endHomework()
{
    // The first call with a copy on its way starts the wait and tells the teacher. Further calls
    // return without restarting the timer, so the limit runs from the first request.
    if (chosenCopyPending()) {
        if (!mEndPending) {
            mEndPending = true;
            mEndWait->start();
            CLog::log(QStringLiteral("homework %1 ends once its marked pictures are up").arg(mHomeworkId));
            if (mCallbacks)
                mCallbacks->showHomeworkMessage("批改的图片正在上传，上传后结束本次课堂作业", 301, 3000);
        }
        return;
    }
    // Cleared before completion runs, so a call to endIfReady from inside it cannot end the
    // homework a second time.
    mEndPending = false;
    mEndWait->stop();
    // The pictures must be handed over before the panel is hidden, because hiding releases the
    // records they are taken from.
    completeHomeworkImmediate();
    showOnsiteHomework(false);
}

void TQOnsiteHomeworkLayout::endIfReady()
{
    // With two selected students whose copies are on their way, the call after the first copy
    // still finds one pending and does nothing; the call after the second ends the homework.
    if (mEndPending && !chosenCopyPending())
        endHomework();
}

void TQOnsiteHomeworkLayout::cancelEnd(const std::string &message)
{
    // Only the request to end is withdrawn. Records and selections stay, so the teacher can go on
    // and end again later.
    mEndPending = false;
    mEndWait->stop();
    CLog::error(QStringLiteral("homework %1 not ended: a marked picture did not reach the service").arg(mHomeworkId),
                QLatin1String(kHomeworkLayoutTag));
    if (mCallbacks)
        mCallbacks->showHomeworkMessage(message, 301, 3000);
}

void TQOnsiteHomeworkLayout::onTimerTick(int tick)
{
    Q_UNUSED(tick)
}

// The board -----------------------------------------------------------------------------

void TQOnsiteHomeworkLayout::choosePen(const TQBrushStyle &brush)
{
    // A pen chosen while there is no board is dropped, not remembered for later.
    if (mBoardController)
        mBoardController->setBrush(brush);
}

void TQOnsiteHomeworkLayout::onRedClick()
{
    choosePen(kRedPen);
}

void TQOnsiteHomeworkLayout::onBlueClick()
{
    choosePen(kBluePen);
}

void TQOnsiteHomeworkLayout::onEraserClick()
{
    choosePen(kEraser);
}

void TQOnsiteHomeworkLayout::refreshBackgroundWith(std::string url, long userId)
{
    CLog::log(QStringLiteral("refreshBackgroundWith %1").arg(QString::fromStdString(url)));
    if (url.empty())
        return;
    TQSingleOnsiteData *record = findRecord(userId);
    if (!record) {
        CLog::log(QStringLiteral("find student failed %1").arg(userId));
        return;
    }
    // Its size as it was judged when it came (a hand-in, its whole file
    // examined on the loader's thread and refused there if the class does
    // not take it) or made (a turned copy, the class's own): nothing of the
    // file is read on the GUI thread. The board decodes it on a lane.
    QSize size(0, 0);
    // The size comes from the version with this very address. An address that matches none leaves
    // 0 by 0 and is refused below.
    for (const TQHomeworkImage *version : record->images) {
        if (version->url == url) {
            size = version->size;
            break;
        }
    }
    // A picture that is not there never leaves the board showing the one
    // before it.
    if (size.width() < 2 || size.height() < 1) {
        CLog::log(QStringLiteral("error image size %1,%2").arg(size.width()).arg(size.height()));
        // The refresh may be for a student who is not on the board, and that must not hide the
        // picture of the one who is.
        if (userId == mCurrentStudentId)
            emit setUserImageVisible_signal(false);
        return;
    }
    auto *element = new TQDrawingElement(nextSequenceNumber(true));
    element->kind = TQDrawingElement::PageImage;
    // In board pixels: the teacher sees the whole picture without scrolling,
    // a portrait photo as well as a landscape one.
    const QRect placed = pictureRectOnBoard(size, mBoardRect.size());
    element->x = placed.x();
    element->y = placed.y();
    element->width = placed.width();
    element->height = placed.height();
    element->url = QString::fromStdString(url);
    // Falls back to the placed picture's width when the board has none yet, so the canvas width is
    // not 0.
    element->canvasWidth = mBoardRect.width() > 0 ? mBoardRect.width() : placed.width();
    // Stored in the record before the turn is requested, because the data source gives the board
    // the background elements of the shown record.
    record->setBackgroundElements({element});
    CLog::log(QStringLiteral("queue turn page"));
    if (mBoardController)
        mBoardController->requestTurnPage(element->tag, 0, 0, LoginManager::getUserID().toInt());
    emit setUserImageVisible_signal(true);
}

QRect TQOnsiteHomeworkLayout::pictureRectOnBoard(QSize picture, QSize board)
{
    if (picture.width() < 1 || picture.height() < 1)
        return QRect();
    // A board not laid out yet: the picture's own size.
    if (board.width() < 1 || board.height() < 1)
        return QRect(QPoint(0, 0), picture);
    // The largest size that fits with the proportions kept, centred across and set at the top. On
    // a board of 800 by 600, a 3000 by 4000 photo becomes 450 by 600 at x = (800 - 450) / 2 = 175,
    // and a 4000 by 2000 one becomes 800 by 400 at x = 0.
    const QSize fitted = picture.scaled(board, Qt::KeepAspectRatio);
    // A very narrow picture can round down to nothing: 2 by 5000 on a board 600 high gives a width
    // of 0, which is raised to 1.
    const QSize shown(std::max(1, fitted.width()), std::max(1, fitted.height()));
    return QRect(QPoint((board.width() - shown.width()) / 2, 0), shown);
}

void TQOnsiteHomeworkLayout::boardTouched()
{
    TQSingleOnsiteData *record = shownRecord();
    if (!record)
        return;
    // The three flags go together: the touched flag makes the next selection save a new copy,
    // while clearing the other two keeps an end from waiting for this student.
    record->touchedSinceSave = true;
    record->isSelected = false;
    record->copyWanted = false;
    emit userImageSelected_signal(record->userID, false);
}

void TQOnsiteHomeworkLayout::markSaved(TQSingleOnsiteData *record)
{
    // Set for an unselected student too, so that selecting him later saves a new copy instead of
    // sending the earlier one.
    record->touchedSinceSave = true;
    // One queued request is enough. If a stroke brings three paths, the first sets the wish and
    // queues the call, and the other two return here.
    if (!record->isSelected || record->copyWanted)
        return;
    // Wanted from now on, so that an end waits; made once the save that
    // brought the mark is through (a stroke may bring more than one path).
    record->copyWanted = true;
    // The queued call carries the id and generation instead of the record pointer, because the
    // record may be deleted before it runs.
    const long userId = record->userID;
    const int generation = mGeneration;
    QMetaObject::invokeMethod(this, [this, userId, generation] { makeWantedCopy(userId, generation); },
                              Qt::QueuedConnection);
}

void TQOnsiteHomeworkLayout::makeWantedCopy(long userId, int generation)
{
    TQSingleOnsiteData *record = generation == mGeneration ? findRecord(userId) : nullptr;
    // While a copy is already being made, the wish stays set and this call leaves it alone, so an
    // end goes on waiting.
    if (!record || !record->copyWanted || record->makingCopy)
        return;
    // If the student is no longer selected or the copy cannot be started, the wish is given up.
    // That may have been the last thing an end was waiting for, so it is tried again.
    if (!record->isSelected || !startMarkedCopy(record, true)) {
        record->copyWanted = false;
        endIfReady();
    }
}

// The panel's controls ------------------------------------------------------------------

void TQOnsiteHomeworkLayout::onUserClicked(QString userID, QString userName)
{
    // Text that is not a number converts to 0, which matches no record, so such a click is
    // answered with the notice that the student is not online.
    selectStudentHomework(userID.toLong(), userName.toStdString());
}

void TQOnsiteHomeworkLayout::onMinisize()
{
    mMinimised = true;
}

void TQOnsiteHomeworkLayout::onShowNormal()
{
    mMinimised = false;
}

TQSingleOnsiteData *TQOnsiteHomeworkLayout::shownWithPicture() const
{
    TQSingleOnsiteData *record = shownRecord();
    // Null stands for two cases, nobody shown and a shown student without a picture, and only the
    // second brings a notice. Callers just return on null.
    if (!record || record->currentImageUrl.size() >= 2)
        return record;
    if (mCallbacks)
        mCallbacks->notifyHomeworkNotSubmitted(record->userName);
    return nullptr;
}

void TQOnsiteHomeworkLayout::onSelect()
{
    if (TQSingleOnsiteData *record = shownRecord())
        CLog::log(QStringLiteral("onSelect %1").arg(quintptr(record), 0, 16));
    TQSingleOnsiteData *record = shownWithPicture();
    if (!record)
        return;
    record->isSelected = !record->isSelected;
    emit userImageSelected_signal(record->userID, record->isSelected);
    // Taking the selection back also withdraws the wish for a copy, and nothing is sent.
    if (!record->isSelected) {
        record->copyWanted = false;
        return;
    }
    // The marks have changed since the last save, so a stored marked copy is out of date: a new
    // save is started and the old file is not sent.
    if (record->touchedSinceSave) {
        saveDrawingsImmediate(true);
        return;
    }
    // The students hold the file before it is pasted: the marked copy when
    // that is what will be pasted.
    if (!record->critiquedImageUrl.empty()) {
        if (mCallbacks)
            mCallbacks->sendHomeworkImageToStudents(record->critiquedImageUrl, 1);
        return;
    }
    TQHomeworkImage *image = record->currentRotatedImage(mHomeworkId);
    if (image && image->url.size() > 2 && mCallbacks) {
        // Passed on to the class, his picture is the class's: a copy the
        // class sends from.
        CStudentFileCache::adopt(QString::fromStdString(image->url));
        mCallbacks->sendHomeworkImageToStudents(image->url, 1);
    }
    // The record hands out a separate picture that belongs to this method, so it is freed whether
    // or not it was sent; deleting null does nothing.
    delete image;
}

void TQOnsiteHomeworkLayout::onCritique()
{
    TQSingleOnsiteData *record = shownWithPicture();
    if (!record)
        return;
    QWidget *window = activity();
    // "sent" is said when the upload succeeds (binaryUploaded).
    if (!record->paths.isEmpty()) {
        saveDrawingsImmediate(false);
    } else {
        // The question runs a nested event loop in which the class may close.
        const QPointer<TQOnsiteHomeworkLayout> self(this);
        const int button = CDialogManager::twoButtonDialog(
            window, QString(), QStringLiteral("当前图片还没批改，是否将未批改的图片发送给学生？"),
            QStringLiteral("发送"), QStringLiteral("取消"));
        // Tested before anything of this object is used again, since the layout may have been
        // deleted while the question was open.
        if (!self)
            return;
        // Button 0 is 发送; any other answer leaves the picture unsent.
        if (button == 0)
            saveDrawingsImmediate(false);
    }
}

void TQOnsiteHomeworkLayout::onRotate()
{
    TQSingleOnsiteData *record = shownWithPicture();
    if (!record)
        return;
    // With marks on the picture nothing is turned here. The class puts the question to the
    // teacher, and this call ends without waiting for a result.
    if (!record->paths.isEmpty()) {
        if (mCallbacks)
            mCallbacks->confirmRotateCritiqued(record->userName);
        return;
    }
    rotateImageImmediate();
}

void TQOnsiteHomeworkLayout::onComplete()
{
    // These are separate pictures made for the question, so the list stays valid even if the
    // callback ends the homework and the records are released. Nothing is logged, and no file is
    // adopted at this stage.
    QVector<TQHomeworkImage *> selected = selectedImages(false);
    if (mCallbacks)
        mCallbacks->confirmCompleteHomework(selected);
    qDeleteAll(selected);
}
