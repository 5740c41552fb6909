#include "modules/live/draws/TQDrawBackgroundLayout.h"

#include "base/dialog/CDialogManager.h"
#include "modules/live/communications/binary/TQBinaryDownloadManager.h"
#include "modules/live/draws/TQDrawBackgroundDownloader.h"
#include "modules/live/draws/TQDrawBackgroundElementLayout.h"
#include "modules/live/draws/TQDrawDataSourceInterface.h"
#include "modules/live/draws/TQDrawingElement.h"
#include "modules/live/draws/TQVirtualImageView.h"
#include "utils/network/CFileDownloader.h"
#include "utils/log/CLog.h"
#include "utils/pictures/CPictureLoader.h"
#include "utils/storage/FileUtils.h"

#include <QPainter>

#include <algorithm>
#include <utility>

namespace {
const QString kBackgroundTag = QStringLiteral("TQDrawBackgroundLayout ");
constexpr int kNoticeMs = 3000;
} // namespace

TQDrawBackgroundLayout::TQDrawBackgroundLayout(QQuickItem *parent)
    : TQPaintedItem(parent)
    , mRoomWait([this] { retryWhereThereIsRoom(); })
{
    setDownloadManager(new TQBinaryDownloadManager);
}

TQDrawBackgroundLayout::~TQDrawBackgroundLayout()
{
    content.release();
    removeAllViews();
    delete mDownloadManager;
}

void TQDrawBackgroundLayout::setDownloadManager(TQDrawBackgroundDownloader *manager)
{
    if (manager == mDownloadManager)
        return;
    delete mDownloadManager;
    mDownloadManager = manager;
    if (manager) {
        connect(manager, &TQDrawBackgroundDownloader::bdManager_handleBinaryDownloaded_signal, this,
                &TQDrawBackgroundLayout::fileDownloaded_slot);
    }
}

void TQDrawBackgroundLayout::setContentSize(QSize s)
{
    size = s;
    contentSize = s;
    content.recreate(s, true);
}

bool TQDrawBackgroundLayout::scaledGeometry(const TQDrawingElement &e, int canvasWidth, float scale, QRect *rect,
                                            int *captionHeight)
{
    const int from = e.canvasWidth != 0 ? e.canvasWidth : e.width;
    if (from == 0)
        return false;
    const float k = float(canvasWidth) / float(from);
    *rect = QRect(int(e.x * k * scale), int(e.y * k * scale), int(e.width * k * scale), int(e.height * k * scale));
    *captionHeight = int(e.captionHeight * k * scale);
    return true;
}

void TQDrawBackgroundLayout::redrawBackgroundLayout(bool removeViews, int topOffset, float scale,
                                                    TQDrawDataSourceInterface *source, QSize size)
{
    redrawn = true;
    this->topOffset = topOffset;
    this->size = size;
    if (removeViews)
        removeAllViews();
    const QList<TQDrawingElement *> *elements = source ? source->reservoirBackgroundElements() : nullptr;
    CLog::log(QStringLiteral("start draw size %1, removeViews?%2").arg(elements ? elements->size() : 0).arg(removeViews),
              kBackgroundTag);
    // Pictures placed on the board are students'; a course page copied onto
    // it is still the teacher's.
    QSet<QString> pages;
    mPlacedPictures.clear();
    for (int i = 0; elements && i < elements->size(); ++i) {
        const TQDrawingElement *e = elements->at(i);
        if (e && e->kind == TQDrawingElement::PlacedImage)
            mPlacedPictures.insert(e->url);
        else if (e && e->kind == TQDrawingElement::PageImage)
            pages.insert(e->url);
    }
    mPlacedPictures.subtract(pages);
    for (int i = 0; elements && i < elements->size(); ++i) {
        const TQDrawingElement *e = elements->at(i);
        if (!e)
            continue;
        TQDrawBackgroundElementLayout *view = findViewByTag(e->tag);
        CLog::log(QStringLiteral("draw %1 element url is (%2):(%3), tag:%4")
                      .arg(i)
                      .arg(e->url, view ? view->url() : QStringLiteral("viewElement-null"))
                      .arg(e->tag),
                  kBackgroundTag);
        QRect rect;
        int captionHeight = 0;
        if (!scaledGeometry(*e, size.width(), scale, &rect, &captionHeight)) {
            CLog::log(QStringLiteral("skip element without width tag:%1").arg(e->tag), kBackgroundTag);
            continue;
        }
        if (view) {
            view->setGeometry(rect, captionHeight);
            continue;
        }
        view = new TQDrawBackgroundElementLayout();
        view->initWithUserNameAndUrl(e->caption, e->url, rect, captionHeight);
        view->tagText = QString::number(e->tag);
        addView(view);
        if (e->url.isEmpty())
            continue;
        if (e->kind == TQDrawingElement::LocalImage)
            setupBackgroundImage(e->url, view, true);
        else if (source->downloadBinaryFile(e->url))
            setupBackgroundImage(e->url, view, false);
    }
    updateInContent();
}

void TQDrawBackgroundLayout::relayoutViews(int topOffset, float scale, TQDrawDataSourceInterface *source, QSize size)
{
    this->topOffset = topOffset;
    this->size = size;
    const QList<TQDrawingElement *> *elements = source ? source->reservoirBackgroundElements() : nullptr;
    for (int i = 0; elements && i < elements->size(); ++i) {
        const TQDrawingElement *e = elements->at(i);
        TQDrawBackgroundElementLayout *view = e ? findViewByTag(e->tag) : nullptr;
        QRect rect;
        int captionHeight = 0;
        if (view && scaledGeometry(*e, size.width(), scale, &rect, &captionHeight))
            view->setGeometry(rect, captionHeight);
    }
    content.recreate(size, true);
    updateInContent();
}

void TQDrawBackgroundLayout::addView(TQDrawBackgroundElementLayout *view)
{
    CLog::log(QStringLiteral("add tag:%1 url:%2").arg(view->tagText, view->url()), kBackgroundTag);
    views.append(view);
}

void TQDrawBackgroundLayout::removeAllViews()
{
    const QList<TQDrawBackgroundElementLayout *> old = views;
    views.clear();
    qDeleteAll(old);
}

TQDrawBackgroundElementLayout *TQDrawBackgroundLayout::findViewByTag(int tag) const
{
    const QString text = QString::number(tag);
    for (TQDrawBackgroundElementLayout *view : views) {
        if (view->tagText == text)
            return view;
    }
    return nullptr;
}

void TQDrawBackgroundLayout::setupBackgroundImage(const QString &url, TQDrawBackgroundElementLayout *view,
                                                  bool localPath)
{
    QList<TQDrawBackgroundElementLayout *> targets;
    if (view) {
        targets.append(view);
    } else {
        for (TQDrawBackgroundElementLayout *candidate : qAsConst(views)) {
            if (candidate->url().compare(url, Qt::CaseInsensitive) == 0)
                targets.append(candidate);
        }
    }
    // One request per call however many views show the url: each request
    // counts against the download manager's retries of that url.
    bool redownloadAsked = false;
    for (TQDrawBackgroundElementLayout *target : qAsConst(targets)) {
        if (localPath && !url.isEmpty() && !url.startsWith(QLatin1String("http"))) {
            target->setImage(url);
            continue;
        }
        const QString local = mDownloadManager ? mDownloadManager->cachePathOf(url) : FileUtils::getResourceFileFromUrl(url);
        if (showCachedFile(target, url, local))
            continue;
        CLog::log(QStringLiteral("imageFile error url=%1  localFile=%2  fileSize=%3")
                      .arg(url, local)
                      .arg(FileUtils::getFileSize(local)),
                  kBackgroundTag);
        if (redownloadAsked)
            continue;
        redownloadAsked = true;
        redownload(url);
    }
    updateInContent();
}

void TQDrawBackgroundLayout::unreadable(const QString &url, const QString &key, const CPictureLoader::Result &result)
{
    if (result.unreadablePicture()) {
        refusePicture(url, key, result);
        return;
    }
    // A body that is no picture (an error page): another download may bring
    // the picture.
    redownload(url);
}

void TQDrawBackgroundLayout::redownload(const QString &url)
{
    if (mDownloadManager && mDownloadManager->redownloadUrl(url))
        return;
    if (!mDownloadManager)
        CLog::error(QStringLiteral("no download manager for %1").arg(url), kBackgroundTag);
    // No download brings it any more: the teacher is told, once.
    if (mToldUnopened.contains(url))
        return;
    mToldUnopened.insert(url);
    CLog::error(QStringLiteral("picture %1 not fetched again, not shown").arg(url), kBackgroundTag);
    CDialogManager::toast(nullptr, CPictureRoomWait::notice(QStringLiteral("图片"), CPictureLoader::Outcome::Unreadable),
                          kNoticeMs, 0);
}

bool TQDrawBackgroundLayout::showCachedFile(TQDrawBackgroundElementLayout *target, const QString &url,
                                            const QString &local)
{
    const QString key = TQVirtualImageView::fileVersionKey(local);
    if (key.isEmpty())
        return false;
    if (const QImage *picture = mPictures.object(key)) {
        target->setImage(local, *picture);
        return true;
    }
    // Refused for good, or on its way: its views show the placeholder.
    if (mRefused.contains(key) || mDecoding.contains(key)) {
        target->setImage(local, QImage());
        return true;
    }
    // Not decoded before: the header tells whether the file is a picture the
    // class takes, how large, and what decoding it takes, without decoding it
    // (nor reading more of it than its header's first bytes: its scans are
    // counted where it is decoded).
    const CPictureLoader::Result header = CPictureLoader::examineFileHeader(local);
    if (header.outcome == CPictureLoader::Outcome::Unreadable && !header.unreadablePicture())
        return false;
    target->setImage(local, QImage());
    if (header.outcome == CPictureLoader::Outcome::Unjudged) {
        examineLater(url, local, key);
        return true;
    }
    headerJudged(url, local, key, header);
    return true;
}

void TQDrawBackgroundLayout::examineLater(const QString &url, const QString &local, const QString &key)
{
    // On its way meanwhile: its other views wait for the same answer.
    mDecoding.insert(key);
    CPictureLoader::examineFileLater(local, this, [this, url, local, key](const CPictureLoader::Result &header) {
        mDecoding.remove(key);
        if (header.outcome == CPictureLoader::Outcome::Unreadable && !header.unreadablePicture()) {
            CLog::log(QStringLiteral("imageFile error url=%1  localFile=%2: %3").arg(url, local, header.describe()),
                      kBackgroundTag);
            unreadable(url, key, header);
            return;
        }
        headerJudged(url, local, key, header);
    });
}

void TQDrawBackgroundLayout::headerJudged(const QString &url, const QString &local, const QString &key,
                                          const CPictureLoader::Result &header)
{
    if (header.outcome == CPictureLoader::Outcome::TimedOut) {
        // Its header not read in time on a busy machine: it is tried again
        // when the page is built again.
        CLog::log(QStringLiteral("picture %1 not shown this time: %2").arg(url, header.describe()), kBackgroundTag);
        return;
    }
    if (header.outcome != CPictureLoader::Outcome::Decoded) {
        // Refused for good: asking for the file again would bring the same.
        refusePicture(url, key, header);
        return;
    }
    // Never on the GUI thread, however small: the decoder's time is the
    // sender's to choose.
    decodeLater(url, local, key, header.fullSize);
}

QSize TQDrawBackgroundLayout::shownSize(QSize full) const
{
    // Pictures are drawn at most the board's width; tall pages keep their
    // height, within the decoded pixel bound.
    const int width = size.width() > 0 ? std::min(size.width(), full.width()) : full.width();
    return QSize(width, full.height());
}

void TQDrawBackgroundLayout::decodeLater(const QString &url, const QString &local, const QString &key, QSize full)
{
    mDecoding.insert(key);
    // The lane follows whose picture it is, not which board shows it.
    const bool students = mShowsStudentsWork || mPlacedPictures.contains(url);
    CPictureLoader::decodeFileLater(
        local, shownSize(full), this,
        [this, url, local, key](const CPictureLoader::Result &result) { pictureDecoded(url, local, key, result); },
        students ? CPictureLoader::Lane::Shared : CPictureLoader::Lane::TeacherPages);
}

void TQDrawBackgroundLayout::pictureDecoded(const QString &url, const QString &local, const QString &key,
                                            const CPictureLoader::Result &result)
{
    mDecoding.remove(key);
    // Each outcome below writes its own line.
    switch (result.outcome) {
    case CPictureLoader::Outcome::WrongFormat:
    case CPictureLoader::Outcome::TooLarge:
        refusePicture(url, key, result);
        return;
    case CPictureLoader::Outcome::TimedOut:
        retryAfterTimeOut(url, key, result);
        return;
    case CPictureLoader::Outcome::OverBudget:
        // No room now is no broken file: it stays, its views keep the placeholder.
        awaitRoom(url, result);
        return;
    case CPictureLoader::Outcome::Unreadable:
    case CPictureLoader::Outcome::Decoded:
    case CPictureLoader::Outcome::Unjudged: // never a decode's
        break;
    }
    const QImage &picture = result.picture;
    if (picture.isNull()) {
        CLog::log(QStringLiteral("imageFile error url=%1  localFile=%2  fileSize=%3: %4")
                      .arg(url, local)
                      .arg(FileUtils::getFileSize(local))
                      .arg(result.describe()),
                  kBackgroundTag);
        unreadable(url, key, result);
        return;
    }
    mRoomWait.forgetTimeOuts(key);
    rememberPicture(key, picture);
    for (TQDrawBackgroundElementLayout *view : qAsConst(views)) {
        if (view->imageView() && view->imageView()->imagePath() == local)
            view->setImage(local, picture);
    }
    updateInContent();
}

void TQDrawBackgroundLayout::retryAfterTimeOut(const QString &url, const QString &key,
                                               const CPictureLoader::Result &result)
{
    // A busy moment is no broken file: the file stays and its views keep the
    // placeholder. It is decoded again at once, its decode waiting until a
    // thread of its lane is free, until it has run out of time a few times
    // in a row: then the teacher is told, and the page decodes again when
    // it is built again.
    if (!mRoomWait.retryAfterTimeOut(key)) {
        CLog::error(QStringLiteral("picture %1 given up: %2").arg(url, result.describe()), kBackgroundTag);
        CDialogManager::toast(nullptr, CPictureRoomWait::notice(QStringLiteral("图片"), result.outcome), kNoticeMs,
                              0);
        return;
    }
    CLog::log(QStringLiteral("picture %1 not shown this time, decoded again: %2").arg(url, result.describe()),
              kBackgroundTag);
    setupBackgroundImage(url, nullptr, false);
}

void TQDrawBackgroundLayout::awaitRoom(const QString &url, const CPictureLoader::Result &result)
{
    CLog::log(QStringLiteral("picture %1 waits for room: %2").arg(url, result.describe()), kBackgroundTag);
    waitForRoom(url, result.decoderBytes);
}

void TQDrawBackgroundLayout::waitForRoom(const QString &url, qint64 neededBytes)
{
    mAwaitingRoom.insert(url, neededBytes);
    mRoomWait.untilRoomFor(neededBytes);
}

void TQDrawBackgroundLayout::retryWhereThereIsRoom()
{
    // Those that fit now are decoded again; the others wait on.
    const QHash<QString, qint64> waiting = std::exchange(mAwaitingRoom, {});
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
        if (CPictureRoomWait::hasRoomFor(it.value()))
            setupBackgroundImage(it.key(), nullptr, false);
        else
            waitForRoom(it.key(), it.value());
    }
}

void TQDrawBackgroundLayout::refusePicture(const QString &url, const QString &key,
                                           const CPictureLoader::Result &refusal)
{
    if (mRefused.contains(key))
        return;
    mRefused.insert(key);
    mRoomWait.forgetTimeOuts(key);
    CLog::error(QStringLiteral("picture %1 refused: %2").arg(url, refusal.describe()), kBackgroundTag);
    CDialogManager::toast(nullptr, CPictureRoomWait::notice(QStringLiteral("图片"), refusal.outcome), kNoticeMs, 0);
}

void TQDrawBackgroundLayout::rememberPicture(const QString &key, const QImage &picture)
{
    mPictures.insert(key, new QImage(picture), int(std::max<qint64>(1, picture.sizeInBytes() / 1024)));
}

void TQDrawBackgroundLayout::fileDownloaded_slot(QString fileUrl)
{
    const auto first = std::find_if(views.cbegin(), views.cend(),
                                    [&](const TQDrawBackgroundElementLayout *view) { return view->url() == fileUrl; });
    if (first == views.cend())
        return;
    if (CFileDownloader::getDownloadedFile(fileUrl).isEmpty()) {
        CLog::error(QStringLiteral("file %1 download failed").arg(fileUrl), kBackgroundTag);
        return;
    }
    CLog::log(QStringLiteral("file %1 download for background success").arg(fileUrl), kBackgroundTag);
    // The file may be new under the same name: its old picture goes.
    const QString prefix = FileUtils::getResourceFileFromUrl(fileUrl) + QLatin1Char('|');
    for (const QString &key : mPictures.keys()) {
        if (key.startsWith(prefix))
            mPictures.remove(key);
    }
    setupBackgroundImage(fileUrl, nullptr, false);
}

void TQDrawBackgroundLayout::updateInContent()
{
    QPainter *painter = content.painter();
    if (!painter) {
        CLog::error(QStringLiteral("get m_pContentPainter null"), kBackgroundTag);
        update();
        return;
    }
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(content.pixmap()->rect(), Qt::white);
    painter->restore();
    // The top offset is kept in pixels of the board's first size.
    const int y0 = contentSize.width() > 0 ? int(float(topOffset) / float(contentSize.width()) * float(size.width()))
                                           : topOffset;
    for (TQDrawBackgroundElementLayout *view : qAsConst(views)) {
        if (view->isVisibleIn(y0, size.height()))
            view->drawSelf(painter, y0);
    }
    changed = true;
    update();
}

void TQDrawBackgroundLayout::paint(QPainter *painter)
{
    content.drawInto(painter);
}

QImage TQDrawBackgroundLayout::contentImage() const
{
    return content.image();
}
