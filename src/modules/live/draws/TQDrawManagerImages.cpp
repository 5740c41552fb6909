// Pictures, copied regions and cover boards on the board; the paste upload
// that comes before a pasted picture is placed; page images sent on once
// they are downloaded.
#include "modules/live/draws/TQDrawManager.h"

#include "actions/TQActionHelpers.h"
#include "actions/drawing/TQDrawActionCutImagePortion.h"
#include "actions/drawing/TQDrawActionDrawImage.h"
#include "actions/drawing/TQDrawingActionSave.h"
#include "modules/live/bean/CParticipantBean.h"
#include "modules/live/bean/CourseDetailBean.h"
#include "modules/live/bean/TQDataModelBean.h"
#include "modules/live/communications/binary/TQBinaryDownloadManager.h"
#include "modules/live/draws/TQDrawBackgroundLayout.h"
#include "modules/live/draws/TQDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawSketchView.h"
#include "modules/live/draws/TQDrawTemporalLayout.h"
#include "modules/live/draws/TQDrawTemporalView.h"
#include "modules/live/draws/TQDrawingElement.h"
#include "modules/live/draws/TQPathClearRect.h"
#include "modules/live/draws/TQPathImage.h"
#include "modules/live/draws/TQPreSendingImage.h"
#include "modules/live/draws/TQShapeAbstract.h"
#include "modules/login/LoginManager.h"
#include "utils/log/CLog.h"
#include "utils/network/CFileDownloader.h"
#include "utils/storage/FileUtils.h"
#include "utils/TimeUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// Brings pictures onto the board in two stages: queue functions pack a request into an action, and
// the internal functions later apply it, scaled from the author's canvas to ours. A paste is saved
// to a local file and uploaded, waits in mPasteUploads for the reply and in mUploadedPastes for
// its time, and is then placed according to the tool in use. A copied region whose picture is not
// cached is parked in mImageWaitingActions, fetched with growing pauses and queued again once the
// file is there.
constexpr int kPictureOnPage = 0;
constexpr int kImageShape = 1;
constexpr int kCoverBoard = 2;
constexpr int kToastType = 301;
constexpr int kCopyPasteTool = 101;
constexpr int kSmallBoardTool = 100;
constexpr int kFloatingImageTool = 102;
constexpr int kFreeDrawTool = -1;
constexpr int kPngKind = 4;
constexpr double kCaptionBand = 90.0;

const char *const kPageBottomToast = "已经到达本讲义页最低处，请换页讲解";

// A picture that does not come is asked for this many times in all, the
// pauses between the attempts doubling from the first one.
constexpr int kPictureAttempts = 5;
constexpr int kFirstPictureRetryMs = 1000;
// How often a waiting retry looks at the clock.
constexpr int kPictureRetryTickMs = 200;

// A saved paste is named after the current millisecond, which two quick
// pastes share: each upload gets a file of its own.
QString ownFile(const QString &saved)
{
    // The running number keeps names apart: 1700.jpg becomes 1700-1.jpg, and a second file of the
    // same name becomes 1700-2.jpg.
    static int count = 0;
    const QFileInfo file(saved);
    const QString own =
        file.dir().filePath(QStringLiteral("%1-%2.%3").arg(file.completeBaseName()).arg(++count).arg(file.suffix()));
    // QFile::rename does not overwrite, and the count starts over with each run, so a leftover
    // file of that name has to go first. Should the rename fail, the paste goes on under its saved
    // name.
    QFile::remove(own);
    return QFile::rename(saved, own) ? own : saved;
}

// The test is whether the resource file exists, not what it holds. Both the decision to wait and
// the judgement of a finished download rest on it.
bool hasCachedPicture(const QString &url)
{
    return QFileInfo::exists(FileUtils::getResourceFileFromUrl(url));
}

// A stepwise guess from the file size, with the limits inclusive: 200000 bytes give 4000 ms,
// 200001 bytes give 6000 ms, and anything above 800000 bytes gives 10000 ms.
int estimateWaitMs(qint64 bytes)
{
    if (bytes <= 200000)
        return 4000;
    if (bytes <= 400000)
        return 6000;
    if (bytes <= 800000)
        return 8000;
    return 10000;
}

} // namespace

// Several parameters get their meaning from the field they fill: sourceA is the caption height,
// sourceC the owner's user id, and sourceE the placement that internalDrawImage switches on.
// Positions and sizes are in units of the canvasWidth passed along with them, not of the receiving
// board.
void TQDrawManager::queueDrawImage(int materialId, int pageIndex, std::string url, int canvasWidth, int canvasHeight,
                                   int width, int height, int sourceA, int topOffset, int sourceB, int sourceC,
                                   int sourceD, int sourceE, int toStudentCode, int rotation, int x, int y,
                                   int elementId, bool scrollTo, std::string caption)
{
    auto *image = new TQDrawActionDrawImage;
    image->materialId = materialId;
    image->pageIndex = pageIndex;
    image->url = std::move(url);
    image->canvasWidth = canvasWidth;
    image->canvasHeight = canvasHeight;
    image->width = width;
    image->height = height;
    image->captionHeight = sourceA;
    image->topOffset = topOffset;
    image->sourceB = sourceB;
    image->ownerUserId = sourceC;
    image->sourceD = sourceD;
    image->placement = sourceE;
    image->toStudentCode = toStudentCode;
    image->rotation = rotation;
    image->x = x;
    image->y = y;
    image->elementId = elementId;
    image->scrollTo = scrollTo;
    image->caption = std::move(caption);
    queueAction(image);
}

// Positions and sizes are in units of the given canvasWidth, as for a picture. regionA, regionB
// and sourceTime travel with the action; internalCutImagePortion does not read them.
void TQDrawManager::queueCutImagePortion(int materialId, int pageIndex, int x, int y, int width, int height,
                                         int regionA, int regionB, int canvasWidth, int canvasHeight, int topOffset,
                                         bool smallBoard, qint64 sourceTime, int senderId, int tag, std::string url)
{
    auto *region = new TQDrawActionCutImagePortion;
    region->materialId = materialId;
    region->pageIndex = pageIndex;
    region->x = x;
    region->y = y;
    region->width = width;
    region->height = height;
    region->regionA = regionA;
    region->regionB = regionB;
    region->canvasWidth = canvasWidth;
    region->canvasHeight = canvasHeight;
    region->topOffset = topOffset;
    region->smallBoard = smallBoard;
    region->sourceTime = sourceTime;
    region->senderId = senderId;
    region->tag = tag;
    region->url = std::move(url);
    queueAction(region);
}

// The first source that answers wins: the caption sent with the picture, the display name of the
// participant who owns it, our own nickname with a prefix, then a general label. As the
// participant list is asked before the signed-in user, the prefix appears only when the list has
// no entry for us.
QString TQDrawManager::pictureCaption(const TQDrawActionDrawImage &image) const
{
    if (!image.caption.empty())
        return QString::fromStdString(image.caption);
    if (CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse) {
        if (CParticipantBean *author = course->getParticipant(image.ownerUserId))
            return QString::fromStdString(author->getDisplayName());
    }
    if (image.ownerUserId == signedInUserId())
        return QStringLiteral("讲课老师:") + LoginManager::getNickName();
    return QStringLiteral("上课同学");
}

// Applies a picture in this board's units: from an author's canvas 800 wide to ours of 1200 the
// scale is 1.5, and an x of 100 lands at 150. The action is owned here and freed on every return,
// which is why a clone is published.
void TQDrawManager::internalDrawImage(TQDrawingAction *action)
{
    std::unique_ptr<TQDrawActionDrawImage> a(static_cast<TQDrawActionDrawImage *>(action));
    if (!TQDataModelBean::m_pOngoingCourse)
        return;
    adjustMaterialOrPage(*a);
    // The width is the divisor of the scale, so a canvas without one is refused before anything is
    // scrolled or published.
    if (a->canvasWidth < 1)
        return;
    const int ourWidth = mCanvasSize.width();
    const float scale = float(ourWidth * 1.0 / a->canvasWidth);
    // The adjusted offset replaces the received one before publishClone, so the clone carries it
    // too.
    a->topOffset = authorOffsetInPage(*a, a->topOffset, scale);
    // The offset is scaled to our units before it is compared. A difference of one pixel can come
    // from cutting off the fraction and is not worth a scroll.
    if (a->scrollTo && std::abs(int(a->topOffset * scale) - mTopOffset) > 1)
        followAuthorScroll(*a, a->topOffset, a->canvasWidth, a->canvasHeight, 0, scale);
    publishClone(a.get());
    if (!mDataSource)
        return;

    switch (a->placement) {
    case kPictureOnPage: {
        // The picture keeps its aspect at page width; a received width of 0
        // has none.
        if (a->width < 1) {
            CLog::error(QStringLiteral("picture without width refused"), QStringLiteral("TQDrawManager::internalDrawImage "));
            return;
        }
        auto *e = new TQDrawingElement(nextSequenceNumber(true));
        e->kind = TQDrawingElement::PlacedImage;
        e->x = int(a->x * scale);
        e->y = int((a->y + a->topOffset) * scale);
        e->width = ourWidth;
        // The product is taken in 64 bits, because page width times a received height may exceed
        // an int. A 600 by 300 picture on a page 1200 wide becomes 600 high.
        e->height = int(qint64(ourWidth) * a->height / a->width);
        e->url = QString::fromStdString(a->url);
        e->caption = pictureCaption(*a);
        e->captionHeight = int(a->captionHeight * scale);
        e->canvasWidth = ourWidth;
        e->canvasHeight = mCanvasSize.height();
        CLog::printf("TQDrawManager::internalDrawImage for text:(%s) x:%d,y:%d,w:%d,h:%d",
                     e->caption.toUtf8().constData(), e->x, e->y, e->width, e->height);
        mDataSource->addToReservoirBackgroundElements(e);
        if (a->refresh)
            redrawBackground(false);
        break;
    }
    case kImageShape: {
        // An image shape is sent again under the same elementId when it changes, so the pending
        // one is taken out before the new one is added. The loop must end right after the
        // deletion, since the list it walks has changed.
        for (TQPath *p : mTemporalPaths) {
            if (p->strokeId == a->elementId && dynamic_cast<TQPathImage *>(p)) {
                deletePending(mTemporalPaths, p);
                break;
            }
        }
        // mTopOffset is already in our units and is added after the scaling; the other two
        // placements scale the author's offset together with y.
        const QRectF rect(a->x * scale, a->y * scale + mTopOffset, a->width * scale, a->height * scale);
        // The rotation travels as a whole number of ten-thousandths: 15000 becomes 1.5.
        auto *path = new TQPathImage(TQBrushStyle(1, kBrushColorDefault, 3, 0), a->elementId, rect,
                                     a->toStudentCode, float(a->rotation / 10000.0),
                                     QByteArray::fromStdString(a->url));
        path->setCanvasSize(ourWidth, mCanvasSize.height());
        mTemporalPaths.push_back(path);
        if (a->refresh)
            repaintTemporal();
        break;
    }
    case kCoverBoard: {
        // Moving, resizing and closing all replace the board of that tag.
        const QList<TQDrawingElement *> *foreground = mDataSource->reservoirForegroundElements();
        for (int i = 0; foreground && i < foreground->size(); ++i) {
            if (foreground->at(i)->tag == a->elementId) {
                mDataSource->eraseForegroundElement(i);
                break;
            }
        }
        auto *e = new TQDrawingElement(a->elementId);
        e->kind = TQDrawingElement::PlacedImage;
        e->x = int(a->x * scale);
        e->y = int((a->y + a->topOffset) * scale);
        e->width = int(a->width * scale);
        e->height = int(a->height * scale);
        e->url = QString::fromStdString(a->url);
        e->sourceValue = a->toStudentCode;
        e->flag1 = 1;
        e->flag2 = 1;
        e->canvasWidth = ourWidth;
        e->canvasHeight = mCanvasSize.height();
        mDataSource->addToReservoirForegroundElements(e);
        if (a->refresh)
            redrawForeground(false);
        break;
    }
    default:
        break;
    }
}

// May see the same action twice: without its picture in the cache the action goes to
// waitForPicture, and imageDownloaded_slot queues it again once the file exists. Scrolling,
// publishing and changes to the page's content come after that check, so they happen on the second
// pass only.
void TQDrawManager::internalCutImagePortion(TQDrawingAction *action)
{
    auto *c = static_cast<TQDrawActionCutImagePortion *>(action);
    adjustMaterialOrPage(*c);
    if (c->canvasWidth <= 1) {
        delete c;
        return;
    }
    const QString url = QString::fromStdString(c->url);
    if (!url.isEmpty() && !hasCachedPicture(url)) {
        waitForPicture(c, url);
        return;
    }
    // Ownership is taken only past the wait, because waitForPicture keeps or deletes the action
    // itself.
    std::unique_ptr<TQDrawActionCutImagePortion> owned(c);
    const int ourWidth = mCanvasSize.width();
    const float scale = float(ourWidth * 1.0 / c->canvasWidth);
    c->topOffset = authorOffsetInPage(*c, c->topOffset, scale);
    followAuthorScroll(*c, c->topOffset, c->canvasWidth, c->canvasHeight, 0, scale);
    if (!mDataSource)
        return;
    if (c->smallBoard) {
        if (CourseDetailBean *course = TQDataModelBean::m_pOngoingCourse)
            course->mCutImagePortionValue = mDataSource->getDrawingActionCount();
    }
    const bool refresh = c->refresh;
    publishClone(c);

    const int visibleWidth = mVisibleSize.width();
    if (c->smallBoard) {
        if (refresh && mTemporalLayout) {
            const int x = TQDataModelBean::m_pOngoingCourse ? TQDataModelBean::m_pOngoingCourse->mSmallBlackBoardValue
                                                             : 0;
            // Scaling to our canvas and dividing by our width leaves the region's share of the
            // author's canvas: 400 of 1600 on a view 1000 wide gives 250. The height uses the same
            // width ratio, which keeps the aspect.
            mTemporalLayout->showBlackboard(c->url, int(visibleWidth * c->width / double(ourWidth) * scale),
                                            int(visibleWidth * c->height / double(ourWidth) * scale), visibleWidth, x);
        }
        // A small board ends here, so it adds no path and no background element to the page and
        // takes no snapshot.
        return;
    }
    // x and y count from the top of what the author had in view, so the author's offset is added
    // before scaling. The clearing path and the background element share this rectangle and must
    // stay in step.
    const QRectF rect(c->x * scale, (c->y + c->topOffset) * scale, c->width * scale, c->height * scale);
    auto *clear = new TQPathClearRect(*mBrush, 0, rect);
    clear->setCanvasSize(ourWidth, mCanvasSize.height());
    mDataSource->addPagePath(clear);
    if (refresh && mSketchView) {
        const QList<TQPath *> *page = mDataSource->getPagePaths();
        mSketchView->redrawPaths(std::vector<TQPath *>(page->begin(), page->end()), mTopOffset, true, true, mXOffset,
                                 mZoom);
    }
    auto *e = new TQDrawingElement(nextSequenceNumber(true));
    e->kind = TQDrawingElement::BoardRegion;
    e->x = int(rect.x());
    e->y = int(rect.y());
    e->width = int(rect.width());
    e->height = int(rect.height());
    e->url = url;
    e->canvasWidth = ourWidth;
    e->canvasHeight = mCanvasSize.height();
    mDataSource->addToReservoirBackgroundElements(e);
    if (refresh)
        redrawBackground(false);
    // Comes last so that the snapshot holds both the clearing path and the region's element; an
    // undo then takes them back together. The save also commits the strokes still pending.
    saveNow(refresh, true);
}

// Takes the action over: it is either deleted here or kept under its address until
// imageDownloaded_slot queues or drops it.
void TQDrawManager::waitForPicture(TQDrawingAction *action, const QString &url)
{
    // Only a web address can be fetched; anything else would wait for ever.
    if (!url.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
        CLog::error(QStringLiteral("picture %1 cannot be downloaded: action %2 dropped").arg(url).arg(action->type),
                    QStringLiteral("TQDrawManager::waitForPicture "));
        delete action;
        return;
    }
    if (!mDownloadManager) {
        // Created at the first need and connected just once; a connection for each picture would
        // run the slot several times for one report.
        mDownloadManager = new TQBinaryDownloadManager(this);
        connect(mDownloadManager, &TQBinaryDownloadManager::bdManager_handleBinaryDownloaded_signal, this,
                &TQDrawManager::imageDownloaded_slot);
    }
    // The index operator creates an empty entry for a new address, so whether a download is under
    // way has to be read before the action is stored. A replacing action inherits the attempts
    // already counted and any pause still running.
    PictureWait &wait = mImageWaitingActions[url];
    const bool underWay = wait.action != nullptr;
    // A second action for the same file replaces the first and waits for the
    // same download.
    wait.action.reset(action);
    if (!underWay)
        fetchPicture(url);
}

void TQDrawManager::fetchPicture(const QString &url)
{
    const auto found = mImageWaitingActions.find(url);
    if (found == mImageWaitingActions.end())
        return;
    // The attempt is counted and the retry time cleared before the download starts. A failure
    // reported at once sets a new retry time, which clearing it afterwards would wipe out.
    ++found->second.attempts;
    found->second.retryAt = 0;
    // May report at once, the entry gone or due again when it returns.
    mDownloadManager->downloadUrl(url);
}

void TQDrawManager::retryPictures()
{
    const qint64 now = currentTimeMillis();
    // The due addresses are collected first, because fetchPicture can lead to an entry being
    // erased, which must not happen while the map is walked.
    QStringList due;
    for (const auto &entry : mImageWaitingActions) {
        if (entry.second.retryAt != 0 && entry.second.retryAt <= now)
            due << entry.first;
    }
    for (const QString &url : qAsConst(due))
        fetchPicture(url);
    // Asked anew after the fetches, since one of them may have failed at once and be waiting
    // again. Entries with a retry time of 0 are downloading and need no ticks; a failure starts
    // the timer again.
    const bool waiting = std::any_of(mImageWaitingActions.begin(), mImageWaitingActions.end(),
                                     [](const auto &entry) { return entry.second.retryAt != 0; });
    if (!waiting)
        mPictureRetryTimer.stop();
}

void TQDrawManager::imageDownloaded_slot(QString url)
{
    auto found = mImageWaitingActions.find(url);
    if (found == mImageWaitingActions.end())
        return;
    // The downloader reports failures too: only a file counts.
    if (!hasCachedPicture(url)) {
        PictureWait &wait = found->second;
        // Erasing the entry frees its action, so the log line has to read the type first.
        if (wait.attempts >= kPictureAttempts) {
            CLog::error(QStringLiteral("picture %1 not downloaded after %2 attempts: action %3 dropped")
                            .arg(url)
                            .arg(wait.attempts)
                            .arg(wait.action->type),
                        QStringLiteral("TQDrawManager::imageDownloaded_slot "));
            mImageWaitingActions.erase(found);
            return;
        }
        // fetchPicture has counted the attempt, so the shift starts at 0: failures one to four
        // pause 1000, 2000, 4000 and 8000 ms, and the fifth drops the action.
        const int pause = kFirstPictureRetryMs << (wait.attempts - 1);
        wait.retryAt = currentTimeMillis() + pause;
        CLog::log(QStringLiteral("picture %1 not downloaded, attempt %2 in %3 ms")
                      .arg(url)
                      .arg(wait.attempts + 1)
                      .arg(pause),
                  QStringLiteral("TQDrawManager::imageDownloaded_slot "));
        if (!mPictureRetryTimer.isActive())
            mPictureRetryTimer.start(kPictureRetryTickMs, this);
        return;
    }
    // Released before the erase, as the entry would otherwise delete the action that is about to
    // be queued again.
    TQDrawingAction *action = found->second.action.release();
    mImageWaitingActions.erase(found);
    const bool image = action->type == 10;
    // Read before queueAction takes the action over.
    const int strokeId = image ? static_cast<TQDrawActionDrawImage *>(action)->elementId : 0;
    queueAction(action);
    if (image) {
        auto *save = new TQDrawingActionSave;
        save->materialId = mMaterialId;
        save->pageIndex = mPageIndex;
        save->strokeId = strokeId;
        save->senderId = signedInUserId();
        internalDrawSave(save, true);
    }
}

// Sends a page image on if one was waiting for this file. The map holds plain pointers, so the
// image is deleted as well as erased, even when there is no data source to send it. The background
// layout hears of every file, waited for or not.
void TQDrawManager::handleBinaryDownloaded(QString url)
{
    const auto found = mPreSendingImages.find(url.toStdString());
    if (found != mPreSendingImages.end()) {
        TQPreSendingImage *image = found->second;
        if (mDataSource)
            sendPageFile(*image);
        delete image;
        mPreSendingImages.erase(found);
    }
    if (mBackgroundLayout)
        mBackgroundLayout->setupBackgroundImage(url, nullptr, false);
}

int TQDrawManager::placedImageHeight(const QSize &size) const
{
    // A picture without width has no height on the page either.
    if (size.width() < 1)
        return -1;
    // k brings the picture to page width. Dividing the band by k and multiplying it back keeps it
    // at 90 of our units for any picture: 600 by 300 on a page 1200 wide has k = 2 and gives (300
    // + 45) * 2 = 690.
    const double k = mCanvasSize.width() * 1.0 / size.width();
    return int((size.height() + kCaptionBand / k) * k);
}

bool TQDrawManager::imageFitsOnPage(const QSize &size) const
{
    const int h = placedImageHeight(size);
    // Measured from the current scroll offset: at 500, a picture 690 high needs a maxTopOffset of
    // at least 1190. A height of -1 never fits.
    return h >= 0 && mTopOffset + h <= maxTopOffset();
}

// Returns true when the picture has been queued, not when it is drawn. The refusals come before
// finishShapeInProgress, so a picture that is turned down leaves a paste still on offer untouched.
bool TQDrawManager::placeImageOnBoard(const ImageRecord &image, int top, bool scrollTo)
{
    const int ourWidth = mCanvasSize.width();
    const int h = placedImageHeight(image.size);
    if (h < 0)
        return false;
    if (!imageFitsOnPage(image.size)) {
        if (mDataSource)
            mDataSource->showToast(QString::fromUtf8(kPageBottomToast), kToastType, 2000);
        return false;
    }
    // A paste still offered for placing goes on the page first: its next
    // drawing would take the page back to before this picture, at the
    // teacher's and at every student's.
    finishShapeInProgress();
    const double k = ourWidth * 1.0 / image.size.width();
    const double band = kCaptionBand / k;
    const int user = signedInUserId();
    // Our own canvas size is sent as the author's, so this board applies the picture at scale 1.
    // The height already includes the caption band, x and y are 0, and image.valueB becomes the
    // owner whose name is shown when the caption is empty.
    queueDrawImage(mMaterialId, mPageIndex, image.url.toStdString(), ourWidth, mCanvasSize.height(), ourWidth, h,
                   int(band * k), top, image.valueA, image.valueB, user, kPictureOnPage, 0, 0, 0, 0,
                   nextSequenceNumber(true), scrollTo, image.caption.toStdString());
    return true;
}

// Takes the picture from the request or, failing that, from a file. The paste is recorded with its
// rectangle so that the upload's reply can find it and place it later.
void TQDrawManager::uploadPasteArea(const PasteRequest &r)
{
    if (!r.picture && r.filePath.isEmpty())
        return;
    const int w = mCanvasSize.width();
    const int h = mCanvasSize.height();
    QPixmap fromFile;
    const QPixmap *picture = r.picture;
    QRect rect = r.rect;
    if (picture && rect.isNull()) {
        // Without a rectangle the picture is centred at its own size: 300 wide on a canvas of 1200
        // starts at 450.
        rect = QRect((w - picture->width()) / 2, (h - picture->height()) / 2, picture->width(), picture->height());
    } else if (!picture) {
        if (!fromFile.load(r.filePath))
            return;
        picture = &fromFile;
        // A picture from a file takes the full page width and starts one canvas height below the
        // scroll offset: with h = 800 and an offset of 100 it begins at 900. A file no wider than
        // 1 keeps the requested rectangle, and a null one ends the paste below.
        if (fromFile.width() > 1)
            rect = QRect(0, h + mTopOffset, w, int(fromFile.height() * w * 1.0 / fromFile.width()));
    }
    if (rect.isNull())
        return;
    QString saved = FileUtils::saveBitmapToLocal(*picture, r.kind == kPngKind ? "PNG" : "JPG");
    if (saved.isEmpty()) {
        CLog::log(QStringLiteral("LiveBroadcast: file creation failure uploadPasteArea"));
        if (mDataSource)
            mDataSource->showToast(QStringLiteral("保存图片失败，请检查磁盘空间是否用完，或反馈给Veltro客服人员"),
                                   kToastType, 3000);
        return;
    }
    // Renamed before the path is recorded and uploaded, because replies are matched to pastes by
    // this path.
    saved = ownFile(saved);
    PasteUpload paste;
    paste.path = saved;
    paste.rect = rect;
    paste.kind = r.kind;
    paste.fromFile = r.fromFile;
    paste.tag = r.tag;
    paste.waitMs = estimateWaitMs(QFileInfo(saved).size());
    // The estimate is halved for a picture from a file, so 300000 bytes give 3000 ms instead of
    // 6000. A requested wait of 0 or more then overrides it, and 0 means that no shade is shown.
    if (!r.filePath.isEmpty() && r.fromFile)
        paste.waitMs /= 2;
    if (r.waitMs >= 0)
        paste.waitMs = r.waitMs;
    // Recorded before the upload starts, so that even an immediate reply finds its paste.
    mPasteUploads.push_back(paste);
    if (mDataSource)
        mDataSource->uploadImageFile(saved, r.kind, r.extra);
    if (paste.waitMs > 0)
        showWaitingShade(true, r.tag, "正在传输给学生.", paste.waitMs);
    if (r.preview && mTemporalView && w > 0) {
        // The rectangle is in canvas units while the preview is drawn in those of the visible
        // area, hence the conversion.
        const double s = mVisibleSize.width() * 1.0 / w;
        QPixmap shown = *picture;
        mTemporalView->showPastePreview(&shown, QRect(int(rect.x() * s), int(rect.y() * s), int(rect.width() * s),
                                                      int(rect.height() * s)));
    }
}

// An empty file name matches no paste, so the callers get end() and do nothing.
std::deque<TQDrawManager::PasteUpload>::iterator TQDrawManager::pasteUploadOf(const QString &file)
{
    return std::find_if(mPasteUploads.begin(), mPasteUploads.end(),
                        [&file](const PasteUpload &p) { return !file.isEmpty() && p.path == file; });
}

void TQDrawManager::handleUploadFileSuccess(const QString &file, QString url)
{
    // A smaller picture pasted later may be uploaded first: the reply is
    // the paste's that was saved as its file.
    const auto running = pasteUploadOf(file);
    if (url.size() < 2 || running == mPasteUploads.end())
        return;
    // Copied before the erase, which makes the iterator invalid.
    PasteUpload paste = *running;
    mPasteUploads.erase(running);
    // The file is copied for its address before the local one is removed; the other order would
    // leave nothing to copy.
    CFileDownloader::copyLocalFileToResourceUrl(paste.path, url);
    FileUtils::removeFile(paste.path);
    paste.path.clear();
    if (mDataSource)
        mDataSource->sendImageFileForUrl(url.toStdString(), paste.kind, true, false);
    // The tool in use now counts, not the one at the time of the paste. A picture from a file is
    // placed without delay unless one of the two paste tools is active; otherwise half the
    // estimate passes, at least 1000 ms: 6000 gives 3000, 1500 gives 1000.
    const int tool = mCurrentTool ? mCurrentTool->type : kFreeDrawTool;
    const bool placeAtOnce = tool != kSmallBoardTool && tool != kCopyPasteTool && paste.fromFile;
    const int wait = placeAtOnce ? 0 : std::max(1000, paste.waitMs / 2);
    paste.url = url;
    paste.placeAt = QDeadlineTimer(wait);
    mUploadedPastes.push_back(paste);
    startJob(mSendImageJob, wait);
}

void TQDrawManager::placeDuePastes()
{
    // Pastes are placed in the order of their replies, so one that is due still waits behind an
    // earlier one that is not. The loop ends because sendPastedImage erases the entry, and it
    // takes the address by value, so the erase does not pull it away.
    while (!mUploadedPastes.empty() && mUploadedPastes.front().placeAt.hasExpired())
        sendPastedImage(mUploadedPastes.front().url);
    // A coarse timer may fire a little early, and a later paste has its own wait.
    if (!mUploadedPastes.empty())
        startJob(mSendImageJob, int(std::max<qint64>(0, mUploadedPastes.front().placeAt.remainingTime())));
}

void TQDrawManager::handleUploadFileFailure(const QString &file)
{
    // Without that upload in flight there is nothing to tell.
    const auto running = pasteUploadOf(file);
    if (running == mPasteUploads.end())
        return;
    // The tag is read before the entry is erased, as it selects the message below.
    const int tag = running->tag;
    FileUtils::removeFile(running->path);
    mPasteUploads.erase(running);
    switch (tag) {
    case 0:
        if (mDataSource)
            mDataSource->showToast(QStringLiteral("由于网络问题，小黑板的内容没有传输给学生。"), kToastType, 3000);
        break;
    case 1:
        // This board goes back to its current snapshot without publishing the restore. Tag 2 does
        // the same, while tag 0 only shows a message.
        queueRestoreCurrent(false);
        if (mDataSource)
            mDataSource->showToast(QStringLiteral("由于网络问题，划定区域的内容没有传输给学生。"), kToastType, 3000);
        break;
    case 2:
        queueRestoreCurrent(false);
        if (mDataSource)
            mDataSource->showToast(QStringLiteral("由于网络问题，拍摄/照片的内容没有传输给学生。"), kToastType, 3000);
        break;
    default:
        break;
    }
}

// Ends the wait and places the paste by the current tool: as a floating shape that can still be
// adjusted, as a small board, or as a picture followed by a save.
void TQDrawManager::sendPastedImage(QString url)
{
    // A shade job still due compares this with mShadeTag; with -1 it no longer matches a tag such
    // as 0, 1 or 2 and leaves the shade alone.
    mWaitingTag = -1;
    showWaitingShade(false, 0, std::string(), 0);
    const int tool = mCurrentTool ? mCurrentTool->type : kFreeDrawTool;
    const int user = signedInUserId();
    PasteUpload paste;
    const auto found = std::find_if(mUploadedPastes.begin(), mUploadedPastes.end(),
                                    [&](const PasteUpload &p) { return p.url == url; });
    if (found != mUploadedPastes.end()) {
        paste = *found;
        mUploadedPastes.erase(found);
    }
    const QRect r = paste.rect;
    // An address that is not in the list leaves the rectangle null, and then neither the floating
    // shape nor the plain picture is made.
    const bool remembered = !r.isNull();
    if (tool == kCopyPasteTool) {
        if (!remembered)
            return;
        TQShapeParams params;
        params.id = nextSequenceNumber(true);
        params.rect = r;
        params.imageUrl = url.toStdString();
        selectShapeTool(kFloatingImageTool, params);
        return;
    }
    // Canvas and positions are all sent four times as large, which leaves their ratio alone but
    // keeps quarters that whole numbers would lose: 1001 at zoom 1.25 is 1251.25 and travels as
    // 5005. A factor changed in one place must change in all of them.
    const int canvasW4 = int(mCanvasSize.width() * mZoom * 4);
    const int canvasH4 = int(mCanvasSize.height() * mZoom * 4);
    const int top4 = int(mTopOffset * mZoom * 4);
    if (tool == kSmallBoardTool) {
        // The horizontal scroll is added into x, while the vertical one travels separately as
        // top4.
        const int x = (r.left() + mXOffset) * 4;
        const int y = r.top() * 4;
        queueCutImagePortion(mMaterialId, mPageIndex, x, y, r.width() * 4, r.height() * 4, x, y, canvasW4, canvasH4,
                             top4, true, secondsSinceReferenceDate(), user, nextSequenceNumber(true),
                             url.toStdString());
        selectShapeTool(kFreeDrawTool, TQShapeParams());
        return;
    }
    if (!remembered)
        return;
    if (paste.fromFile) {
        if (mDataSource)
            mDataSource->updateTakePictureImage(url, QStringLiteral("来自任课教师"));
    } else {
        queueDrawImage(mMaterialId, mPageIndex, url.toStdString(), canvasW4, canvasH4, r.width() * 4, r.height() * 4, 0, top4, nextSequenceNumber(true), user, user, kImageShape, 0, 0,
                       (r.left() + mXOffset) * 4, r.top() * 4, nextSequenceNumber(true), true, std::string());
    }
    // Queued behind the picture, so that the save follows the drawing it is meant to record.
    queueSave(mMaterialId, mPageIndex, 0, user);
    selectShapeTool(kFreeDrawTool, TQShapeParams());
}
