#include "modules/live/takepicture/TQTakePictureLayout.h"

#include "modules/live/communications/binary/TQBinaryDownloadManager.h"
#include "modules/live/exercises/onsitehomework/TQHomeworkImage.h"
#include "modules/live/takepicture/TQTakePictureInterface.h"
#include "utils/network/CFileDownloader.h"
#include "utils/network/CStudentFileCache.h"
#include "utils/log/CLog.h"
#include "utils/pictures/CPictureLoader.h"
#include "utils/storage/FileUtils.h"
#include "utils/text/OutsideText.h"

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <memory>

namespace {

const char kTakePictureTag[] = "TQTakePictureLayout ";

} // namespace

TQTakePictureLayout::TQTakePictureLayout(QObject *parent)
    : QObject(parent)
    , mDownloader(new TQBinaryDownloadManager)
{
    connect(mDownloader, &TQBinaryDownloadManager::bdManager_handleBinaryDownloaded_signal, this,
            [this](const QString &url) {
                if (url.toStdString() == mPhotoUrl)
                    mFetching = false;
                binaryDownloaded(url);
            });
}

TQTakePictureLayout::~TQTakePictureLayout()
{
    delete mDownloader;
    dropImages();
}

void TQTakePictureLayout::dropImages()
{
    // A turn still being made belongs to the images that go.
    ++mGeneration;
    for (TQHomeworkImage *image : mImages)
        delete image;
    mImages.clear();
    CStudentFileCache::unpin(mPinnedFile);
    mPinnedFile.clear();
}

void TQTakePictureLayout::startTakePicture(TQTakePictureInterface *interface, int requestId, int userId,
                                           std::string userName)
{
    mTurnIndex = 0;
    mRequestId = requestId;
    mUserId = userId;
    mUserName = std::move(userName);
    mInterface = interface;
    mAwaitedIds = {requestId};
    mCompletePending = false;
    mPhotoUrl.clear();
    mDownloadedUrl.clear();
    mFailedUrl.clear();
    mFetching = false;
    dropImages();
    emit showTakePictureLayout_signal();
}

void TQTakePictureLayout::startTakePicture(const QString &userId, int sequenceNumber, const QString &name)
{
    startTakePicture(mInterface, sequenceNumber, userId.toInt(), name.toStdString());
}

void TQTakePictureLayout::pictureUrlReceived(const QString &userId, const QString &url, const QString &name)
{
    if (mUserId <= 0 || userId.toInt() != mUserId || url.isEmpty())
        return;
    mPhotoUrl = url.toStdString();
    if (!name.isEmpty())
        mUserName = name.toStdString();
    // A newer photo address of his supersedes the one still downloading.
    // The report may come before the call returns.
    mFetching = true;
    if (!mDownloader->downloadStudentUrl(url, userId, QStringLiteral("photo")))
        mFetching = false;
    CLog::log(QStringLiteral("LiveBroadcast: user %1-%2 urlString %3").arg(mUserId).arg(OutsideText::quoted(name), OutsideText::quoted(url)), QLatin1String(kTakePictureTag));
}

bool TQTakePictureLayout::hasStudent(long userId) const
{
    return mUserId > 0 && mUserId == userId;
}

void TQTakePictureLayout::imageViewSizeChanged(int width, int height)
{
    mViewSize = QSize(width, height);
}

QSize TQTakePictureLayout::showImage(const QString &path, const CPictureLoader::Result &header)
{
    if (path.size() < 2)
        return QSize(0, 0);
    const QSize size = header.fullSize;
    if (header.outcome == CPictureLoader::Outcome::Unreadable && !header.unreadablePicture())
        return QSize(0, 0);
    if (header.outcome != CPictureLoader::Outcome::Decoded) {
        CLog::error(QStringLiteral("photo %1 refused: %2").arg(path, header.describe()), QLatin1String(kTakePictureTag));
        if (mInterface)
            mInterface->showToast(header.outcome == CPictureLoader::Outcome::WrongFormat ? "学生的图片格式不支持，无法显示"
                                  : header.unreadablePicture()                          ? "学生的图片无法打开"
                                                                                        : "学生的图片太大，无法显示",
                                  301, 3000);
        return QSize(-1, -1);
    }
    return showSized(path, size);
}

QSize TQTakePictureLayout::showSized(const QString &path, QSize size)
{
    // The view decodes the picture on its own thread, at the size it shows it.
    if (path.size() < 2 || size.width() < 2)
        return QSize(0, 0);
    const int viewWidth = mViewSize.width() > 0 ? mViewSize.width() : size.width();
    const int height = int(qint64(size.height()) * viewWidth / size.width());
    CLog::printf("image size %d,%d bitmap %d,%d newHeight %d", mViewSize.width(), mViewSize.height(), size.width(),
                 size.height(), height);
    emit updateTakePictureLayout(viewWidth, height, path);
    return size;
}

void TQTakePictureLayout::pictureNotShown()
{
    CLog::error(QStringLiteral("photo %1 not shown").arg(OutsideText::quoted(mDownloadedUrl)), QLatin1String(kTakePictureTag));
    if (mInterface)
        mInterface->showToast("学生的图片无法显示", 301, 3000);
}

void TQTakePictureLayout::binaryDownloaded(const QString &url)
{
    const std::string address = url.toStdString();
    if (address != mPhotoUrl) {
        CLog::error(QStringLiteral("binary donwloaded error %1 != %2").arg(OutsideText::quoted(url), OutsideText::quoted(mPhotoUrl)), QLatin1String(kTakePictureTag));
        return;
    }
    // Two downloaders may report the same photo (the class's and this
    // one): the turns made since the first report stay.
    if (address == mDownloadedUrl && !mImages.empty())
        return;
    // The student's file; a picture of the teacher's own opened from the
    // board is the class's file of its address. Its scans are walked on the
    // loader's thread, in the student's turn: their count is his to choose.
    const QString local = TQBinaryDownloadManager::studentPictureFile(url);
    CPictureLoader::examineFileLater(
        local, this, [this, url, local](const CPictureLoader::Result &header) { photoExamined(url, local, header); },
        QString::number(mUserId));
}

void TQTakePictureLayout::photoExamined(const QString &url, const QString &local, const CPictureLoader::Result &header)
{
    // A newer photo asked for meanwhile, or this one shown from another
    // report: nothing more of this one.
    const std::string address = url.toStdString();
    if (address != mPhotoUrl || (address == mDownloadedUrl && !mImages.empty()))
        return;
    const QSize size = showImage(local, header);
    // A refused photo is neither shown nor turned nor pasted.
    if (size == QSize(-1, -1))
        return;
    // A failed download, or a body that is no picture, is no photo: nothing
    // is recorded as taken, the teacher hears of it once, and the student's
    // next notice of the address fetches it again.
    if (size.width() < 2) {
        CLog::error(QStringLiteral("photo %1 did not arrive").arg(OutsideText::quoted(url)), QLatin1String(kTakePictureTag));
        // Its own download, with its retries, still runs: its end tells.
        if (mFetching)
            return;
        if (mFailedUrl != address && mInterface)
            mInterface->showToast(mDownloader->proxyAskedForPassword(url) ? "学生的照片下载失败：代理服务器需要密码"
                                                                          : "学生的照片下载失败",
                                  301, 3000);
        mFailedUrl = address;
        return;
    }
    mFailedUrl.clear();
    mDownloadedUrl = mPhotoUrl;
    mTurnIndex = 0;
    dropImages();
    // Open, it is in use until the next photo or the end of this one.
    CStudentFileCache::pin(local);
    mPinnedFile = local;
    mImages.push_back(new TQHomeworkImage(mDownloadedUrl, local.toStdString(), size, 0, mRequestId, mUserId,
                                          mUserName, std::string()));
    for (int angle : {90, 180, 270})
        mImages.push_back(new TQHomeworkImage({}, {}, QSize(0, 0), angle, mRequestId, mUserId, mUserName, {}));
    emit pictureShown(url, QString::fromStdString(mUserName));
}

void TQTakePictureLayout::onRotate()
{
    if (mImages.size() < 4 || mImages[0]->url.size() < 2) {
        if (mInterface)
            mInterface->showToast("还没有图片可以旋转", 301, 3000);
        return;
    }
    TQHomeworkImage *current = mImages[size_t(mTurnIndex)];
    if (current->localFile.size() < 2) {
        CLog::printf("TQTakePictureLayout::onRotate angle %d %p local addr %s", mTurnIndex, static_cast<void *>(current),
                     current->localFile.c_str());
        CLog::error(QStringLiteral("roate image get file addr %1 error").arg(mTurnIndex), QLatin1String(kTakePictureTag));
        return;
    }
    const int nextIndex = (mTurnIndex + 1) % 4;
    TQHomeworkImage *next = mImages[size_t(nextIndex)];
    if (next->url.size() > 2) {
        mTurnIndex = nextIndex;
        const QString cached = CFileDownloader::getDownloadedFile(QString::fromStdString(next->url));
        showSized(cached.isEmpty() ? QString::fromStdString(next->localFile) : cached, next->size);
        return;
    }
    if (next->localFile.size() < 2) {
        // The turn moves on only once its copy exists: a failed save leaves
        // the photo as it was, and still turnable and pasteable. The photo
        // is decoded off the GUI thread; clicks meanwhile wait for it.
        if (mTurning)
            return;
        mTurning = true;
        const int generation = mGeneration;
        CPictureLoader::decodeFileLater(QString::fromStdString(current->localFile), QSize(), this,
                                        [this, generation, nextIndex](const CPictureLoader::Result &result) {
                                            mTurning = false;
                                            if (generation == mGeneration && mImages.size() == 4)
                                                saveTurn(nextIndex, result.picture);
                                        },
                                        CPictureLoader::Lane::Shared, QString::number(mUserId));
        return;
    }
    showTurn(nextIndex);
}

void TQTakePictureLayout::saveTurn(int index, QImage picture)
{
    // Turned copies are never larger than the picture limit's side.
    const QString file = CFileDownloader::getTempFilePath(QStringLiteral(".jpg"), 0);
    CLog::log(QStringLiteral("LiveBroadcast: %1=>%2").arg(QString::fromStdString(mImages[size_t(mTurnIndex)]->localFile), file),
              QLatin1String(kTakePictureTag));
    if (!picture.isNull())
        picture = picture.transformed(QTransform().rotate(-90), Qt::FastTransformation);
    if (picture.isNull() || !picture.save(file)) {
        CLog::error(QStringLiteral("LiveBroadcast: TQTakePictureLayout onRotate failed %1").arg(file),
                    QLatin1String(kTakePictureTag));
        if (mInterface)
            mInterface->showToast("系统原因，图片旋转失败", 301, 3000);
        return;
    }
    TQHomeworkImage *next = mImages[size_t(index)];
    next->localFile = file.toStdString();
    next->size = picture.size();
    CLog::printf("TQTakePictureLayout::onRotate angle %d %p local addr %s", index, static_cast<void *>(next),
                 next->localFile.c_str());
    showTurn(index);
}

void TQTakePictureLayout::showTurn(int index)
{
    TQHomeworkImage *next = mImages[size_t(index)];
    mTurnIndex = index;
    showSized(QString::fromStdString(next->localFile), next->size);
    const int key = mTurnIndex * 1000 + mRequestId;
    mAwaitedIds.push_back(key);
    if (mInterface)
        mInterface->uploadPictureImage(mUserId, next->localFile, mTurnIndex, key);
}

void TQTakePictureLayout::pictureTakingUploaded(const QString &localFile, const QString &url)
{
    CLog::log(QStringLiteral("picture taking uploaded done %1=>%2").arg(localFile, OutsideText::quoted(url)), QLatin1String(kTakePictureTag));
    if (url.size() < 2)
        return;
    mUploadedUrl = url;
    const std::string file = localFile.toStdString();
    for (TQHomeworkImage *image : mImages) {
        CLog::log(QStringLiteral("compare with %1").arg(QString::fromStdString(image->localFile)), QLatin1String(kTakePictureTag));
        if (image->localFile.empty() || image->localFile != file)
            continue;
        CLog::log(QStringLiteral("compare with %1 ok").arg(QString::fromStdString(image->localFile)), QLatin1String(kTakePictureTag));
        image->url = url.toStdString();
        CFileDownloader::copyLocalFileToResourceUrl(localFile, url);
        if (mCompletePending)
            onComplete();
        return;
    }
}

TQHomeworkImage *TQTakePictureLayout::findProperImage() const
{
    if (mImages.size() < 4)
        return nullptr;
    const TQHomeworkImage *shown = mImages[size_t(mTurnIndex)];
    if (shown->url.size() < 4)
        return nullptr;
    return new TQHomeworkImage(shown->url, shown->localFile, shown->size, 0, mRequestId, mUserId, mUserName,
                               std::string());
}

void TQTakePictureLayout::onComplete()
{
    const std::unique_ptr<TQHomeworkImage> image(findProperImage());
    if (image) {
        mCompletePending = false;
        // Pasted, the student's photo is the class's: the board holds its
        // own copy instead of fetching his address again.
        CStudentFileCache::adopt(QString::fromStdString(image->url));
        if (mInterface)
            mInterface->completeOnTakingPicture(image.get());
        return;
    }
    CLog::error(QStringLiteral("findProperImage error get null image"), QLatin1String(kTakePictureTag));
    // The turn shown is a copy on its way up: its paste follows the upload,
    // the photo stays open meanwhile.
    if (mImages.size() == 4 && mImages[size_t(mTurnIndex)]->localFile.size() >= 2) {
        mCompletePending = true;
        return;
    }
    mCompletePending = false;
    // No photo yet: the photo stays open for it, and the teacher is told.
    if (mImages.empty()) {
        if (mInterface)
            mInterface->showToast("还没有照片可以贴到讲义区", 301, 3000);
        return;
    }
    if (mInterface)
        mInterface->completeOnTakingPicture(nullptr);
}

void TQTakePictureLayout::onCancel()
{
    const std::unique_ptr<TQHomeworkImage> image(findProperImage());
    if (mInterface)
        mInterface->confirmStopTakingPicture(image != nullptr);
}
