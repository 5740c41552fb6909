// The picture files behind the review: a student's picture arriving, the
// marked copy, the quarter turns and their uploads.
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkLayout.h"

#include "base/dialog/CDialogManager.h"
#include "modules/live/draws/TQDrawManager.h"
#include "modules/live/draws/TQPathLine.h"
#include "modules/live/draws/TQPenFactory.h"
#include "modules/live/exercises/onsitehomework/TQHomeworkImage.h"
#include "modules/live/exercises/onsitehomework/TQOnsiteHomeworkInterface.h"
#include "modules/live/exercises/onsitehomework/TQSingleOnsiteData.h"
#include "utils/CFileDownloader.h"
#include "utils/CLog.h"
#include "utils/CPictureLoader.h"

#include <QPainter>
#include <QPixmap>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Decodes a picture of the review no larger than the picture limit's side.
QImage loadBounded(const QString &path)
{
    return CPictureLoader::decodeFile(path, QSize()).picture;
}

// Scales a made picture down to the side limit, width first.
QImage capped(QImage image, int limit, const char *heightWord)
{
    if (image.width() > limit) {
        CLog::log(QStringLiteral("width %1 overflow, so scale to %2").arg(image.width()).arg(limit));
        image = image.scaledToWidth(limit, Qt::SmoothTransformation);
    }
    if (image.height() > limit) {
        CLog::log(QStringLiteral("height %1 overflow, so %3 to %2").arg(image.height()).arg(limit).arg(heightWord));
        image = image.scaledToHeight(limit, Qt::SmoothTransformation);
    }
    return image;
}

} // namespace

QSize TQOnsiteHomeworkLayout::imageFileSize(const std::string &path)
{
    if (path.size() < 2)
        return QSize(0, 0);
    // The header only: a sender's picture is never decoded to be measured.
    const QSize size = CPictureLoader::headerSize(QString::fromStdString(path));
    if (!size.isValid() || size.width() <= 1)
        return QSize(0, 0);
    return size;
}

QString TQOnsiteHomeworkLayout::newPictureFile()
{
    return CFileDownloader::getTempFilePath(QStringLiteral(".jpg"), 0);
}

void TQOnsiteHomeworkLayout::binaryFileDownloaded(QString urlString)
{
    const std::string url = urlString.toStdString();
    TQSingleOnsiteData *record = nullptr;
    for (TQSingleOnsiteData *candidate : mStudents)
        if (candidate->homeworkUrl == url)
            record = candidate;
    if (!record)
        return;
    if (mCallbacks)
        mCallbacks->refreshStudentVideoList();
    if (!mPenChosen) {
        onRedClick();
        mPenChosen = true;
    }
    const QString local = CFileDownloader::getDownloadedFile(urlString);
    if (local.isEmpty())
        return;
    record->currentImageUrl = record->homeworkUrl;
    if (!record->paths.isEmpty() && mCallbacks)
        mCallbacks->showHomeworkMessage(
            QStringLiteral("%1来了新的作业，原来的评语被擦除了").arg(QString::fromStdString(record->userName)).toStdString(), 301, 2000);
    record->clearPaths();
    record->rotationCount = 0;
    const QSize size = imageFileSize(local.toStdString());
    CLog::log(QStringLiteral("binaryFileDownloaded file %1=>%2 size %3,%4")
                  .arg(urlString, local)
                  .arg(size.width())
                  .arg(size.height()));
    record->resetVersions(record->currentImageUrl, local.toStdString(), size, mHomeworkId);
    record->clearCritiqued();
    if (mBoardRect.width() < 2)
        return;
    if (record->userID == mCurrentStudentId) {
        refreshBackgroundWith(urlString.toStdString(), mCurrentStudentId);
        // The row says "已查看" from now on; so must the record, or the
        // next update of the row would take it back.
        record->isHaveToSee = true;
        emit userImageHaveSee_signal(record->userID);
    }
}

bool TQOnsiteHomeworkLayout::saveDrawingsImmediate(bool selecting)
{
    TQSingleOnsiteData *record = shownRecord();
    if (!record) {
        CLog::log(QStringLiteral("find user %1 failed").arg(mCurrentStudentId));
        return false;
    }
    if (record->paths.isEmpty()) {
        CLog::log(QStringLiteral("path size 0 no need save"));
        return false;
    }
    if (record->images.empty()) {
        CLog::log(QStringLiteral("rotate images 0 no need save"));
        return false;
    }
    if (record->paths.size() == record->savedPathCount) {
        CDialogManager::toast(nullptr, QStringLiteral("已发送，请勿重复发送"), 3000, 0);
        return false;
    }
    const std::unique_ptr<TQHomeworkImage> img(record->currentRotatedImage(mHomeworkId));
    if (!img) {
        CLog::log(QStringLiteral("find homeword ID failed %1").arg(mHomeworkId));
        return false;
    }
    if (img->size.width() < 1) {
        CLog::log(QStringLiteral("imageSize error %1").arg(img->size.width()));
        return false;
    }
    record->touchedSinceSave = false;

    const int w = mBoardRect.width();
    const int pictureHeight = int(qint64(img->size.height()) * w / img->size.width());
    int h = pictureHeight;
    for (const TQPath *path : record->paths)
        if (dynamic_cast<const TQPathLine *>(path))
            h = std::max(h, int(std::ceil(path->boundingRect().bottom())));
    CLog::log(QStringLiteral("draw layout width:%1,height:%2 drawcount %3")
                  .arg(mBoardRect.width())
                  .arg(mBoardRect.height())
                  .arg(record->paths.size()));
    if (w < 1 || h < 1)
        return false;

    const QString background = CFileDownloader::getDownloadedFile(QString::fromStdString(img->url));
    const QImage picture = loadBounded(background.isEmpty() ? QString::fromStdString(img->localFile) : background);
    CLog::log(QStringLiteral("background %1 width:%2,height:%3").arg(background).arg(picture.width()).arg(picture.height()));

    // The marks on a layer of their own, so that the eraser clears marks
    // and never the picture under them.
    QImage marks(w, h, QImage::Format_ARGB32_Premultiplied);
    marks.fill(Qt::transparent);
    {
        QPainter painter(&marks);
        painter.setRenderHint(QPainter::Antialiasing);
        TQPenFactory pens;
        for (const TQPath *path : record->paths) {
            if (!dynamic_cast<const TQPathLine *>(path))
                continue;
            QPen pen = pens.penForBrush(path->brush);
            if (pen.color().alpha() == 0) {
                painter.setCompositionMode(QPainter::CompositionMode_Clear);
                pen.setCapStyle(Qt::RoundCap);
            } else {
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(*path);
        }
    }
    QImage merged(w, h, QImage::Format_RGB32);
    merged.fill(QColor(255, 255, 255, 255));
    {
        QPainter painter(&merged);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!picture.isNull())
            painter.drawImage(QRect(0, 0, w, pictureHeight), picture);
        painter.drawImage(QRect(0, 0, w, h), marks);
    }
    const QString file = newPictureFile();
    CLog::log(QStringLiteral("save image as %1, width:%2,height:%3").arg(file).arg(w).arg(h));
    merged = capped(merged, CPictureLoader::kMaxSide, "scale");
    if (merged.isNull())
        CLog::log(QStringLiteral("errorrrrrrrr mergeBitmap.isNull()"));
    if (merged.isNull() || !merged.save(file, "jpg", -1)) {
        CLog::log(QStringLiteral("LiveBroadcast: loadComboImage failed"));
        if (mCallbacks)
            mCallbacks->showHomeworkMessage("系统问题，评语保存不成功，抱歉。", 301, 3000);
        return false;
    }
    record->critiquedImageUrl.clear();
    record->critiquedImageFile = file.toStdString();
    record->critiquedImageSize = merged.size();
    if (mCallbacks)
        mCallbacks->uploadHomeworkImage(record->critiquedImageFile, mCurrentStudentId, 1, mHomeworkId, false);
    if (!selecting)
        record->savedPathCount = record->paths.size();
    return true;
}

void TQOnsiteHomeworkLayout::rotateImageImmediate()
{
    TQSingleOnsiteData *record = shownRecord();
    if (!record || record->images.size() != 4)
        return;
    TQHomeworkImage *cur = record->images[size_t(record->versionIndex())];
    if (cur->localFile.size() < 2)
        return;
    const int nextCount = (record->rotationCount + 1) % 4;
    TQHomeworkImage *next = record->images[size_t(nextCount)];

    // The turn advances only once its version exists: a failed save leaves
    // the picture as it was and usable.
    if (next->localFile.size() < 2) {
        CLog::log(QStringLiteral("LiveBroadcast: %1").arg(QString::fromStdString(cur->localFile)));
        QImage turned = loadBounded(QString::fromStdString(cur->localFile));
        if (!turned.isNull())
            turned = turned.transformed(QTransform().rotate(-90), Qt::FastTransformation);
        turned = capped(turned, CPictureLoader::kMaxSide, "cale");
        if (turned.isNull())
            CLog::log(QStringLiteral("errorrrrrr newBitmap.isNull()"));
        const QString file = newPictureFile();
        if (turned.isNull() || !turned.save(file, nullptr, -1)) {
            CLog::log(QStringLiteral("LiveBroadcast: rotateHomeworkImage failed"));
            if (mCallbacks)
                mCallbacks->showHomeworkMessage("系统问题，旋转不成功，抱歉。", 301, 3000);
            return;
        }
        next->localFile = file.toStdString();
    }
    record->rotationCount = nextCount;
    if (next->url.size() > 2)
        refreshBackgroundWith(next->url, mCurrentStudentId);
    next->size = imageFileSize(next->localFile);
    record->clearCritiqued();
    record->clearPaths();
    if (mCallbacks)
        mCallbacks->uploadHomeworkImage(next->localFile, mCurrentStudentId, 1, mHomeworkId, false);
}

void TQOnsiteHomeworkLayout::binaryUploaded(const QString &localFile, const QString &url)
{
    // An address this short is no upload.
    if (url.size() < 2)
        return;
    mUploadedFile = localFile;
    mUploadedUrl = url;
    const std::string file = localFile.toStdString();
    for (TQSingleOnsiteData *record : mStudents) {
        if (!record->critiquedImageFile.empty() && record->critiquedImageFile == file) {
            record->critiquedImageUrl = url.toStdString();
            CFileDownloader::copyLocalFileToResourceUrl(localFile, url);
            if (record->isSelected && mCallbacks)
                mCallbacks->sendHomeworkImageToStudents(record->critiquedImageUrl, 1);
            return;
        }
        for (TQHomeworkImage *version : record->images) {
            if (version->localFile.empty() || version->localFile != file)
                continue;
            version->url = url.toStdString();
            CFileDownloader::copyLocalFileToResourceUrl(localFile, url);
            const QString cached = CFileDownloader::getDownloadedFile(url);
            if (!cached.isEmpty())
                version->localFile = cached.toStdString();
            version->size = imageFileSize(version->localFile);
            CLog::log(QStringLiteral("binaryUploaded file %1=>%2 size %3,%4")
                          .arg(localFile, url)
                          .arg(version->size.width())
                          .arg(version->size.height()));
            if (version->userId == mCurrentStudentId)
                refreshBackgroundWith(version->url, mCurrentStudentId);
            return;
        }
    }
}
